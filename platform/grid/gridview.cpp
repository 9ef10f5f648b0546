#include "gridview.h"

#include "format.h"
#include "griddelegate.h"
#include "gridmodel.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace grid {

// ---- the tree widget inside the view

class GridTree : public QTreeView {
public:
    static constexpr int kIndent = 16;   // width of one grouping level

    explicit GridTree(GridView* view) : QTreeView(view), view_(view) {}

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override
    {
        QTreeView::currentChanged(current, previous);
        view_->currentIndexChanged(current);
    }

    void keyPressEvent(QKeyEvent* e) override
    {
        const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
        if (enter && state() != EditingState && view_->enterNext_ &&
            RowKind(currentIndex().data(RowKindRole).toInt()) == RowKind::Data) {
            view_->moveToNextCell();
            e->accept();
            return;
        }
        if (enter && RowKind(currentIndex().data(RowKindRole).toInt()) == RowKind::Group) {
            toggle(currentIndex());
            e->accept();
            return;
        }
        QTreeView::keyPressEvent(e);
    }

    void mousePressEvent(QMouseEvent* e) override
    {
        QModelIndex index = indexAt(e->position().toPoint());
        if (index.isValid() && e->button() == Qt::LeftButton &&
            RowKind(index.data(RowKindRole).toInt()) == RowKind::Group &&
            branchRect(index, visualRect(index)).contains(e->position().toPoint())) {
            toggle(index);
        }
        bool redirected = false;
        if (index.isValid() && RowKind(index.data(RowKindRole).toInt()) == RowKind::Data) {
            const Column* col = view_->logicalColumn(index.column());
            if (!col || (view_->cellSelect_ && !col->isFocusable())) {
                // The row takes the focus; the cell focus stays on a focusable column.
                const QModelIndex cur = currentIndex();
                const Column* curCol = cur.isValid() ? view_->logicalColumn(cur.column()) : nullptr;
                int target = curCol && curCol->isFocusable() ? cur.column() : view_->firstFocusableColumn();
                index = target >= 0 ? index.sibling(index.row(), target) : index;
                redirected = true;
            }
            if (index != currentIndex())
                setCurrentIndex(index);
        }
        QPointer<GridTree> self(this);
        emit view_->mousePressed(e->button());
        if (!self)
            return;
        if (redirected) {
            e->accept();
            return;
        }
        QTreeView::mousePressEvent(e);
    }

    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        const QModelIndex index = indexAt(e->position().toPoint());
        if (e->button() == Qt::LeftButton && index.isValid() &&
            RowKind(index.data(RowKindRole).toInt()) == RowKind::Data) {
            QPointer<GridTree> self(this);
            const int row = index.data(DataRowRole).toInt();
            emit view_->cellDoubleClicked(view_->logicalColumn(index.column()), row);
            if (!self)
                return;
            emit view_->doubleClicked();
            if (!self)
                return;
        }
        QTreeView::mouseDoubleClickEvent(e);
    }

    // Expansion is kept by the row's first column.
    void toggle(const QModelIndex& group)
    {
        const QModelIndex first = group.sibling(group.row(), 0);
        setExpanded(first, !isExpanded(first));
    }

    // Group rows span the whole row: an expand button at their level in the
    // indent column, then their text.
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (RowKind(index.data(RowKindRole).toInt()) != RowKind::Group) {
            QTreeView::drawRow(painter, option, index);
            return;
        }
        const QRect row = groupRowRect(option.rect);
        const bool current = currentIndex().isValid() && currentIndex().row() == index.row() &&
                             currentIndex().parent() == index.parent();
        const QPalette::ColorGroup cg = hasFocus() ? QPalette::Active : QPalette::Inactive;
        painter->fillRect(row, current ? option.palette.brush(cg, QPalette::Highlight)
                                       : index.data(Qt::BackgroundRole).value<QBrush>());
        QStyleOption arrow;
        arrow.initFrom(this);
        arrow.rect = branchRect(index, option.rect);
        arrow.state = QStyle::State_Item | QStyle::State_Children | (isExpanded(index) ? QStyle::State_Open : QStyle::State_None);
        style()->drawPrimitive(QStyle::PE_IndicatorBranch, &arrow, painter, this);
        painter->setPen(option.palette.color(cg, current ? QPalette::HighlightedText : QPalette::Text));
        const QRect textRect(arrow.rect.right() + 3, row.top(), row.right() - arrow.rect.right() - 3, row.height());
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, index.data(Qt::DisplayRole).toString());
    }

    QRect groupRowRect(const QRect& rowRect) const
    {
        QHeaderView* h = header();
        int right = 0;
        for (int v = h->count() - 1; v >= 0; --v) {
            const int logical = h->logicalIndex(v);
            if (!h->isSectionHidden(logical)) {
                right = h->sectionViewportPosition(logical) + h->sectionSize(logical);
                break;
            }
        }
        const int left = h->sectionViewportPosition(h->logicalIndex(0));
        return QRect(left, rowRect.top(), right - left, rowRect.height());
    }

    QRect branchRect(const QModelIndex& group, const QRect& rowRect) const
    {
        const int level = view_->model_->groupNode(group)->level;
        const int left = header()->sectionViewportPosition(header()->logicalIndex(0));
        return QRect(left + kIndent * level, rowRect.top(), kIndent, rowRect.height());
    }

    void contextMenuEvent(QContextMenuEvent* e) override
    {
        if (view_->popupMenu_)
            view_->popupMenu_->exec(e->globalPos());
        else
            QTreeView::contextMenuEvent(e);
    }

    void keyboardSearch(const QString& search) override
    {
        if (view_->incSearch_)
            QTreeView::keyboardSearch(search);
    }

    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override
    {
        const QModelIndex cur = currentIndex();
        const bool sideways = action == MoveLeft || action == MoveRight;
        const bool onData = cur.isValid() && RowKind(cur.data(RowKindRole).toInt()) == RowKind::Data;
        if (sideways && view_->cellSelect_ && onData)
            return sideStep(cur, action == MoveRight ? 1 : -1);
        QModelIndex next = QTreeView::moveCursor(action, modifiers);
        // Coming from a group row, a data row takes the focus on a real column.
        if (next.isValid() && RowKind(next.data(RowKindRole).toInt()) == RowKind::Data && !view_->logicalColumn(next.column())) {
            const int column = view_->logicalColumn(view_->focusColumn_) ? view_->focusColumn_ : view_->firstFocusableColumn();
            if (column >= 0)
                next = next.sibling(next.row(), column);
        }
        return next;
    }

    // Left and right step over hidden columns and cells that take no focus.
    QModelIndex sideStep(const QModelIndex& cur, int step) const
    {
        QHeaderView* h = header();
        for (int v = h->visualIndex(cur.column()) + step; v >= 0 && v < h->count(); v += step) {
            const int logical = h->logicalIndex(v);
            const Column* col = view_->logicalColumn(logical);
            if (!h->isSectionHidden(logical) && col && col->isFocusable())
                return cur.sibling(cur.row(), logical);
        }
        return cur;
    }

    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override
    {
        const bool next = hint == QAbstractItemDelegate::SubmitModelCache && view_->enterNext_;
        QTreeView::closeEditor(editor, next ? QAbstractItemDelegate::NoHint : hint);
        if (next)
            view_->moveToNextCell();
    }

public:
    bool isEditing() const { return state() == EditingState; }

    // Posts what the open editor holds and closes it.
    void finishEditing()
    {
        QWidget* editor = view_->delegate_->openEditor();
        if (state() == EditingState && editor) {
            commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }

protected:
    void scrollContentsBy(int dx, int dy) override
    {
        QTreeView::scrollContentsBy(dx, dy);
        if (dx)
            view_->updateFooter();
    }

private:
    GridView* view_;
};

// ---- the footer below the rows, aligned with the header's sections

class FooterBar : public QWidget {
public:
    explicit FooterBar(GridView* view) : QWidget(view), view_(view)
    {
        setObjectName(QStringLiteral("footer"));
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override { return QSize(100, fontMetrics().height() + 8); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Window));
        QTreeView* tree = view_->tree_;
        QHeaderView* h = tree->header();
        const int x0 = tree->viewport()->geometry().left() + tree->geometry().left();
        p.setClipRect(QRect(x0, 0, tree->viewport()->width(), height()));
        for (int v = 0; v < h->count(); ++v) {
            const int logical = h->logicalIndex(v);
            const Column* col = view_->logicalColumn(logical);
            if (h->isSectionHidden(logical) || !col || col->footerKind() == SummaryKind::None)
                continue;
            const QRect cell(x0 + h->sectionViewportPosition(logical) + 1, 2, h->sectionSize(logical) - 2, height() - 4);
            p.setPen(palette().color(QPalette::Mid));
            p.fillRect(cell, palette().color(QPalette::Base));
            p.drawRect(cell.adjusted(0, 0, -1, -1));
            p.setPen(palette().color(QPalette::WindowText));
            p.drawText(cell.adjusted(3, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter, view_->footerText(col));
        }
    }

private:
    GridView* view_;
};

// ---- construction

GridView::GridView(QWidget* parent) : QWidget(parent)
{
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    tree_ = new GridTree(this);
    tree_->setObjectName(QStringLiteral("rows"));
    model_ = new GridModel(this);
    delegate_ = new GridDelegate(this);
    footer_ = new FooterBar(this);
    box->addWidget(tree_, 1);
    box->addWidget(footer_);
    footer_->setVisible(false);
    setFocusProxy(tree_);

    tree_->setModel(model_);
    tree_->setItemDelegate(delegate_);
    tree_->setUniformRowHeights(true);
    tree_->setIndentation(0);   // levels are shown by the indent column
    tree_->setRootIsDecorated(false);
    tree_->setAllColumnsShowFocus(false);
    tree_->setSelectionMode(QAbstractItemView::SingleSelection);
    // The focused row is always shown selected; with cell selection the
    // focused cell stands out within it (see GridDelegate::paint).
    tree_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree_->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked);
    tree_->setExpandsOnDoubleClick(true);
    tree_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    QHeaderView* h = tree_->header();
    h->setStretchLastSection(false);
    h->setSectionsMovable(true);
    h->setSectionsClickable(true);
    h->setSortIndicatorShown(false);
    h->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(h, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        Column* c = logicalColumn(logical);
        if (c && size > 0 && !tree_->header()->isSectionHidden(logical))
            c->width_ = size;
        updateFooter();
    });
    connect(h, &QHeaderView::sectionMoved, this, [this](int logical, int, int to) {
        // The indent column stays first.
        if (!arranging_ && (logical == model_->indentColumn() || to == 0))
            applyColumnSections(columns());
        updateFooter();
    });
    connect(h, &QHeaderView::sectionClicked, this, &GridView::headerClicked);
    connect(h, &QHeaderView::customContextMenuRequested, this, &GridView::showHeaderMenu);
    connect(tree_->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { updateFooter(); });
    applyPalette();
}

GridView::~GridView()
{
    // The model stops observing the data set in its destructor; make sure it
    // goes before the columns it reads.
    tree_->setModel(nullptr);
    delete model_;
    model_ = nullptr;
}

void GridView::setDataSet(data::DataSet* ds)
{
    ds_ = ds;
    model_->setDataSet(ds);
}

// ---- columns

Column* GridView::addColumn(const QString& fieldName, const QString& caption, const QString& name)
{
    const QList<Column*> order = columns();
    auto* c = new Column(this, fieldName, caption.isEmpty() ? fieldName : caption);
    c->setObjectName(name);
    columns_.push_back(c);
    model_->rebuild();   // the column count changes now, also inside beginUpdate
    applyColumnSections(QList<Column*>(order) << c);
    return c;
}

void GridView::removeColumn(Column* column)
{
    auto it = std::find(columns_.begin(), columns_.end(), column);
    if (it == columns_.end())
        return;
    QList<Column*> order = columns();
    order.removeAll(column);
    for (auto& g : summaryGroups_)
        g->forget(column);
    columns_.erase(it);
    column->view_ = nullptr;
    delete column;
    model_->rebuild();
    applyColumnSections(order);
}

void GridView::clearColumns()
{
    while (!columns_.empty())
        removeColumn(columns_.back());
}

Column* GridView::column(int index) const
{
    const QList<Column*> cols = columns();
    return index >= 0 && index < cols.size() ? cols[index] : nullptr;
}

QList<Column*> GridView::columns() const
{
    QList<Column*> out(columns_.begin(), columns_.end());
    const QHeaderView* h = tree_->header();
    if (h->count() == int(columns_.size()) + 1)
        std::stable_sort(out.begin(), out.end(),
                         [&](Column* a, Column* b) { return h->visualIndex(modelColumn(a)) < h->visualIndex(modelColumn(b)); });
    return out;
}

Column* GridView::columnByName(const QString& name) const
{
    for (Column* c : columns_)
        if (c->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return nullptr;
}

Column* GridView::columnByField(const QString& field) const
{
    for (Column* c : columns())
        if (c->fieldName().trimmed().compare(field.trimmed(), Qt::CaseInsensitive) == 0)
            return c;
    return nullptr;
}

int GridView::modelColumn(const Column* column) const
{
    auto it = std::find(columns_.begin(), columns_.end(), column);
    return it == columns_.end() ? -1 : int(it - columns_.begin());
}

Column* GridView::logicalColumn(int logical) const
{
    return logical >= 0 && logical < int(columns_.size()) ? columns_[size_t(logical)] : nullptr;
}

int GridView::firstFocusableColumn() const
{
    for (Column* c : columns())
        if (c->isVisible() && c->groupIndex() < 0 && c->isFocusable())
            return modelColumn(c);
    return -1;
}

// Puts the header's sections in the given order after the indent column and
// applies each column's width and visibility (a grouped column is shown in
// its group rows only).
void GridView::applyColumnSections(const QList<Column*>& visualOrder)
{
    QHeaderView* h = tree_->header();
    if (h->count() != int(columns_.size()) + 1)
        return;
    ++arranging_;
    const int indent = model_->indentColumn();
    if (h->visualIndex(indent) != 0)
        h->moveSection(h->visualIndex(indent), 0);
    for (int v = 0; v < visualOrder.size(); ++v) {
        const int logical = modelColumn(visualOrder[v]);
        if (logical >= 0 && h->visualIndex(logical) != v + 1)
            h->moveSection(h->visualIndex(logical), v + 1);
    }
    for (Column* c : columns_) {
        const int logical = modelColumn(c);
        h->setSectionResizeMode(logical, QHeaderView::Interactive);
        h->resizeSection(logical, c->width_);
        tree_->setColumnHidden(logical, !c->visible_ || c->groupIndex_ >= 0);
    }
    const int levels = int(groupedColumns().size());
    h->setSectionResizeMode(indent, QHeaderView::Fixed);
    h->resizeSection(indent, GridTree::kIndent * (levels + 1));
    tree_->setColumnHidden(indent, levels == 0);
    tree_->setTreePosition(indent);
    --arranging_;
    updateFooter();
}

void GridView::columnChanged(Column* column, Change what)
{
    const int logical = modelColumn(column);
    if (logical < 0)
        return;
    switch (what) {
    case CaptionChange:
        emit model_->headerDataChanged(Qt::Horizontal, logical, logical);
        break;
    case VisibleChange:
        tree_->setColumnHidden(logical, !column->visible_ || column->groupIndex_ >= 0);
        updateFooter();
        break;
    case WidthChange:
        tree_->header()->resizeSection(logical, column->width_);
        break;
    case LookChange:
        tree_->viewport()->update();
        break;
    case SummaryChange:
        summariesChanged();
        break;
    case BindingChange:
        requestRebuild();
        break;
    }
}

void GridView::summariesChanged()
{
    model_->invalidateSummaries();
    tree_->viewport()->update();
    updateFooter();
}

// ---- options

void GridView::setEditable(bool on)
{
    if (!on)
        tree_->finishEditing();
    editable_ = on;
    tree_->viewport()->update();
}

void GridView::setCellSelect(bool on)
{
    if (!on)
        tree_->finishEditing();
    cellSelect_ = on;
    tree_->viewport()->update();
}

void GridView::setFooterVisible(bool on)
{
    footerVisible_ = on;
    footer_->setVisible(on);
}

void GridView::setGroupFootersVisible(bool on)
{
    if (groupFooters_ == on)
        return;
    groupFooters_ = on;
    requestRebuild();
}

void GridView::setColumnCustomization(bool on)
{
    customization_ = on;
    tree_->header()->setSectionsMovable(on);
}

void GridView::setHeaderStyle(const Style& s)
{
    headerStyle_ = s;
    if (!columns_.empty())
        emit model_->headerDataChanged(Qt::Horizontal, 0, int(columns_.size()) - 1);
}

void GridView::setSelectionStyle(const Style& s)
{
    selectionStyle_ = s;
    applyPalette();
}

void GridView::applyPalette()
{
    QPalette pal = tree_->palette();
    if (selectionStyle_ && selectionStyle_->background) {
        for (auto group : {QPalette::Active, QPalette::Inactive})
            pal.setColor(group, QPalette::Highlight, *selectionStyle_->background);
    }
    if (selectionStyle_ && selectionStyle_->textColor) {
        for (auto group : {QPalette::Active, QPalette::Inactive})
            pal.setColor(group, QPalette::HighlightedText, *selectionStyle_->textColor);
    }
    tree_->setPalette(pal);
}

void GridView::setRowStyle(RowStyle fn)
{
    rowStyle_ = std::move(fn);
    tree_->viewport()->update();
}

void GridView::setRowReadOnly(RowReadOnly fn)
{
    rowReadOnly_ = std::move(fn);
}

// ---- rebuilding

void GridView::beginUpdate() { ++updateDepth_; }

void GridView::endUpdate()
{
    if (updateDepth_ > 0 && --updateDepth_ == 0 && rebuildPending_)
        requestRebuild();
}

// Rows are not regrouped under an open editor that is being committed: the
// change waits for the view's next turn.
void GridView::requestRebuild()
{
    if (updateDepth_ > 0 || tree_->isEditing()) {
        if (!rebuildPending_ && updateDepth_ == 0)
            QTimer::singleShot(0, this, [this] {
                if (rebuildPending_ && updateDepth_ == 0)
                    requestRebuild();
            });
        rebuildPending_ = true;
        return;
    }
    rebuildPending_ = false;
    reshapePending_ = false;
    model_->rebuild();
}

void GridView::requestReshape()
{
    if (updateDepth_ > 0) {
        rebuildPending_ = true;
        return;
    }
    if (tree_->isEditing()) {
        if (!reshapePending_)
            QTimer::singleShot(0, this, [this] {
                if (reshapePending_)
                    requestReshape();
            });
        reshapePending_ = true;
        return;
    }
    reshapePending_ = false;
    model_->reshape();
}

namespace {

QString keyPath(const QString& parentPath, const data::Value& key)
{
    return parentPath + QChar(0x1f) + QString::fromStdString(key.asString());
}

}  // namespace

void GridView::beforeRebuild()
{
    const QModelIndex cur = tree_->currentIndex();
    if (cur.isValid() && logicalColumn(cur.column()))
        focusColumn_ = cur.column();
    if (!isGrouped())
        return;
    expanded_.clear();
    auto walk = [&](auto& self, const QModelIndex& parent, const QString& path) -> void {
        for (int r = 0; r < model_->rowCount(parent); ++r) {
            const QModelIndex i = model_->index(r, 0, parent);
            if (model_->kind(i) != RowKind::Group || !tree_->isExpanded(i))
                continue;
            const QString p = keyPath(path, model_->groupNode(i)->key);
            expanded_ << p;
            self(self, i, p);
        }
    };
    walk(walk, QModelIndex(), QString());
}

void GridView::afterRebuild()
{
    auto walk = [&](auto& self, const QModelIndex& parent, const QString& path) -> void {
        for (int r = 0; r < model_->rowCount(parent); ++r) {
            const QModelIndex i = model_->index(r, 0, parent);
            if (model_->kind(i) != RowKind::Group)
                continue;
            const QString p = keyPath(path, model_->groupNode(i)->key);
            if (expanded_.contains(p))
                tree_->setExpanded(i, true);
            self(self, i, p);
        }
    };
    if (isGrouped())
        walk(walk, QModelIndex(), QString());
    applyColumnSections(columns());
    syncCurrentFromDataSet(false);
    updateFooter();
}

// ---- focus: the data set's cursor

void GridView::syncCurrentFromDataSet(bool reveal)
{
    if (syncing_)
        return;
    const int row = ds_ && ds_->isActive() ? ds_->recNo() : -1;
    int column = focusColumn_;
    const QModelIndex cur = tree_->currentIndex();
    if (cur.isValid())
        column = cur.column();
    if (column < 0 || column >= int(columns_.size()) || tree_->isColumnHidden(column))
        column = std::max(firstFocusableColumn(), 0);
    QModelIndex target = model_->indexOfRow(row, column);
    if (target.isValid() && !reveal) {
        // Without revealing, a row inside collapsed groups leaves the focus on
        // its outermost collapsed group row.
        for (QModelIndex p = target.parent(); p.isValid(); p = p.parent())
            if (!tree_->isExpanded(p))
                target = p.sibling(p.row(), column);
    }
    if (target == cur && target.isValid())
        return;
    ++syncing_;
    const auto flags = QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
    if (target.isValid()) {
        tree_->selectionModel()->setCurrentIndex(target, flags);
        if (reveal)
            tree_->scrollTo(target);
    } else {
        tree_->selectionModel()->clear();
    }
    --syncing_;
    if (reveal)
        emit focusedRowChanged(row);
}

void GridView::currentIndexChanged(const QModelIndex& current)
{
    if (current.isValid() && logicalColumn(current.column()))
        focusColumn_ = current.column();
    if (syncing_ || !ds_ || !ds_->isActive())
        return;
    const int row = model_->dataRow(current);
    if (row < 0 || row == ds_->recNo())
        return;
    ++syncing_;
    try {
        ds_->moveTo(row);
    } catch (const std::exception& e) {
        // Posting the row being left failed: the cursor stays, so does the focus.
        --syncing_;
        emit editFailed(nullptr, QString::fromUtf8(e.what()));
        QTimer::singleShot(0, this, [this] { syncCurrentFromDataSet(true); });
        return;
    }
    --syncing_;
    emit focusedRowChanged(row);
}

int GridView::focusedRow() const { return ds_ && ds_->isActive() ? ds_->recNo() : -1; }

void GridView::setFocusedRow(int row)
{
    if (ds_ && ds_->isActive() && row >= 0 && row < ds_->recordCount())
        ds_->moveTo(row);
}

Column* GridView::focusedColumn() const
{
    const QModelIndex cur = tree_->currentIndex();
    return logicalColumn(cur.isValid() ? cur.column() : focusColumn_);
}

void GridView::setFocusedColumn(Column* column)
{
    const int logical = modelColumn(column);
    if (logical < 0)
        return;
    focusColumn_ = logical;
    const QModelIndex cur = tree_->currentIndex();
    if (cur.isValid())
        tree_->setCurrentIndex(cur.sibling(cur.row(), logical));
}

void GridView::moveToNextCell()
{
    const QModelIndex cur = tree_->currentIndex();
    if (!cur.isValid())
        return;
    QHeaderView* h = tree_->header();
    if (cellSelect_) {
        for (int v = h->visualIndex(cur.column()) + 1; v < h->count(); ++v) {
            const int logical = h->logicalIndex(v);
            const Column* c = logicalColumn(logical);
            if (!h->isSectionHidden(logical) && c && c->isFocusable()) {
                tree_->setCurrentIndex(cur.sibling(cur.row(), logical));
                return;
            }
        }
    }
    // Past the last cell: the first cell of the next data row.
    for (QModelIndex next = tree_->indexBelow(cur); next.isValid(); next = tree_->indexBelow(next)) {
        if (model_->kind(next) != RowKind::Data)
            continue;
        const int first = cellSelect_ ? firstFocusableColumn() : next.column();
        tree_->setCurrentIndex(next.sibling(next.row(), first >= 0 ? first : next.column()));
        return;
    }
}

// ---- values and editing

data::Value GridView::value(int row, const Column* column) const
{
    const int f = model_->fieldIndex(column);
    return f >= 0 && ds_ ? ds_->valueAt(row, f) : data::Value();
}

QString GridView::displayText(int row, const Column* column) const
{
    return column ? displayValue(*column, value(row, column)) : QString();
}

bool GridView::canOpenEditor(int row, const Column* column) const
{
    if (!ds_ || !ds_->isActive() || !column || row < 0 || row >= ds_->recordCount())
        return false;
    if (!editable_ || !cellSelect_ || !column->isFocusable() || model_->fieldIndex(column) < 0)
        return false;
    if (rowReadOnly_ && rowReadOnly_(row))
        return false;
    return column->editor() == Editor::Button || !column->isReadOnly();
}

bool GridView::canEdit(int row, const Column* column) const
{
    return canOpenEditor(row, column) && !column->isReadOnly();
}

bool GridView::parseCellText(const Column* column, const QString& text, data::Value& out, QString& error) const
{
    const int f = model_->fieldIndex(column);
    const data::FieldType type = ds_->fieldDef(f).type;
    const QString t = text.trimmed();
    out = data::Value();
    if (t.isEmpty())
        return true;
    if (column->editor() == Editor::Date || type == data::FieldType::DateTime) {
        auto d = text::parseDate(t.toStdString());
        if (!d) {
            error = QStringLiteral("无效的日期: %1").arg(t);
            return false;
        }
        const text::DateTime day = column->editor() == Editor::Date ? d->date() : *d;
        out = type == data::FieldType::Text ? data::Value(day.toDateString()) : data::Value(day);
        return true;
    }
    if (type == data::FieldType::Number || type == data::FieldType::Integer) {
        bool ok = false;
        const double v = QString(t).remove(u',').toDouble(&ok);
        if (!ok || !std::isfinite(v)) {
            error = QStringLiteral("无效的数值: %1").arg(t);
            return false;
        }
        if (type == data::FieldType::Integer && (v != std::floor(v) || std::fabs(v) > 9.0e15)) {
            error = QStringLiteral("无效的整数: %1").arg(t);
            return false;
        }
        out = type == data::FieldType::Integer ? data::Value(std::int64_t(v)) : data::Value(v);
        return true;
    }
    out = data::Value(text.toStdString());
    return true;
}

bool GridView::setCellText(int row, Column* column, const QString& text)
{
    if (!canEdit(row, column))
        return false;
    data::Value v;
    QString error;
    if (!parseCellText(column, text, v, error)) {
        emit editFailed(column, error);
        return false;
    }
    return commitValue(row, column, std::move(v));
}

bool GridView::toggleCheck(int row, Column* column)
{
    if (!canEdit(row, column))
        return false;
    return commitValue(row, column, data::Value(!isChecked(value(row, column))));
}

// Puts the value into the row and posts it. A failed post keeps the row in
// edit with the new value, as the data set keeps a refused post.
bool GridView::commitValue(int row, Column* column, data::Value v)
{
    const int f = model_->fieldIndex(column);
    try {
        const data::Value typed = data::coerce(v, ds_->fieldDef(f).type);
        if (ds_->recNo() != row)
            ds_->moveTo(row);
        if (typed == ds_->value(f) && ds_->state() == data::DataSet::State::Browse)
            return true;
        ds_->setValue(f, typed);
        ds_->post();
    } catch (const std::exception& e) {
        emit editFailed(column, QString::fromUtf8(e.what()));
        return false;
    }
    QPointer<Column> alive(column);
    emit column->editValueChanged();
    if (alive)
        emit editCommitted(column, column->fieldName());
    return true;
}

bool GridView::pressButton(int row, Column* column)
{
    if (!column || column->editor() != Editor::Button || !canOpenEditor(row, column))
        return false;
    if (ds_->recNo() != row)
        ds_->moveTo(row);
    setFocusedColumn(column);
    QPointer<Column> alive(column);
    emit column->buttonClicked();
    if (alive)
        emit buttonClicked(column);
    return true;
}

bool GridView::showEditor()
{
    const QModelIndex cur = tree_->currentIndex();
    if (!cur.isValid() || !(model_->flags(cur) & Qt::ItemIsEditable))
        return false;
    tree_->edit(cur);
    return tree_->isEditing();
}

// ---- grouping and sorting

QList<Column*> GridView::groupedColumns() const
{
    QList<Column*> out;
    for (Column* c : columns_)
        if (c->groupIndex_ >= 0)
            out << c;
    std::stable_sort(out.begin(), out.end(), [](Column* a, Column* b) { return a->groupIndex_ < b->groupIndex_; });
    return out;
}

QList<Column*> GridView::sortedColumns() const
{
    QList<Column*> out;
    for (Column* c : columns_)
        if (c->sortOrder_ != SortOrder::None)
            out << c;
    std::stable_sort(out.begin(), out.end(), [](Column* a, Column* b) { return a->sortIndex_ < b->sortIndex_; });
    return out;
}

void GridView::setColumnGroup(Column* column, int level)
{
    QList<Column*> levels = groupedColumns();
    levels.removeAll(column);
    if (level >= 0)
        levels.insert(std::min<qsizetype>(level, levels.size()), column);
    column->groupIndex_ = -1;
    for (int i = 0; i < levels.size(); ++i)
        levels[i]->groupIndex_ = i;
    requestRebuild();
}

void GridView::setColumnSort(Column* column, SortOrder order)
{
    QList<Column*> keys = sortedColumns();
    if (order == SortOrder::None)
        keys.removeAll(column);
    else if (!keys.contains(column))
        keys << column;
    column->sortOrder_ = order;
    column->sortIndex_ = -1;
    for (int i = 0; i < keys.size(); ++i)
        keys[i]->sortIndex_ = i;
    QHeaderView* h = tree_->header();
    h->setSortIndicatorShown(!keys.isEmpty());
    if (!keys.isEmpty())
        h->setSortIndicator(modelColumn(keys.first()),
                            keys.first()->sortOrder_ == SortOrder::Descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    requestRebuild();
}

void GridView::groupBy(Column* column)
{
    if (column && column->groupIndex_ < 0)
        setColumnGroup(column, int(groupedColumns().size()));
}

void GridView::clearGrouping()
{
    beginUpdate();
    for (Column* c : groupedColumns())
        setColumnGroup(c, -1);
    endUpdate();
}

void GridView::clearSorting()
{
    beginUpdate();
    for (Column* c : sortedColumns())
        setColumnSort(c, SortOrder::None);
    endUpdate();
}

void GridView::expandAll() { tree_->expandAll(); }

void GridView::collapseAll() { tree_->collapseAll(); }

void GridView::headerClicked(int logical)
{
    Column* c = logicalColumn(logical);
    if (!c || !sortingByHeader_)
        return;
    const SortOrder next = c->sortOrder_ == SortOrder::Ascending ? SortOrder::Descending : SortOrder::Ascending;
    beginUpdate();
    for (Column* other : sortedColumns())
        if (other != c)
            setColumnSort(other, SortOrder::None);
    setColumnSort(c, next);
    endUpdate();
}

QMenu* GridView::createHeaderMenu(Column* at, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    if (at && sortingByHeader_) {
        menu->addAction(QStringLiteral("升序排列"), this, [this, at] {
            clearSorting();
            at->setSortOrder(SortOrder::Ascending);
        });
        menu->addAction(QStringLiteral("降序排列"), this, [this, at] {
            clearSorting();
            at->setSortOrder(SortOrder::Descending);
        });
        menu->addAction(QStringLiteral("清除排序"), this, [this] { clearSorting(); });
    }
    if (userGrouping_) {
        menu->addSeparator();
        if (at)
            menu->addAction(QStringLiteral("按此列分组"), this, [this, at] { groupBy(at); });
        menu->addAction(QStringLiteral("取消分组"), this, [this] { clearGrouping(); });
        menu->addAction(QStringLiteral("全部展开"), this, [this] { expandAll(); });
        menu->addAction(QStringLiteral("全部折叠"), this, [this] { collapseAll(); });
    }
    if (customization_) {
        menu->addSeparator();
        QMenu* cols = menu->addMenu(QStringLiteral("显示列"));
        for (Column* c : columns()) {
            if (!c->isVisibleForCustomization() || c->groupIndex_ >= 0)
                continue;
            QAction* a = cols->addAction(c->caption());
            a->setCheckable(true);
            a->setChecked(c->isVisible());
            connect(a, &QAction::toggled, c, [c](bool on) { c->setVisible(on); });
        }
    }
    return menu;
}

void GridView::showHeaderMenu(const QPoint& pos)
{
    QHeaderView* h = tree_->header();
    std::unique_ptr<QMenu> menu(createHeaderMenu(logicalColumn(h->logicalIndexAt(pos)), this));
    if (!menu->isEmpty())
        menu->exec(h->mapToGlobal(pos));
}

void GridView::setPopupMenu(QMenu* menu) { popupMenu_ = menu; }

// ---- summaries

SummaryGroup& GridView::addSummaryGroup()
{
    summaryGroups_.push_back(std::make_unique<SummaryGroup>(this));
    summariesChanged();
    return *summaryGroups_.back();
}

void GridView::clearSummaryGroups()
{
    summaryGroups_.clear();
    summariesChanged();
}

data::Value GridView::summaryValue(const std::vector<int>& rows, const Column* column, SummaryKind kind) const
{
    if (kind == SummaryKind::Count)
        return data::Value(std::int64_t(rows.size()));
    if (kind != SummaryKind::Sum || rows.empty())
        return data::Value();
    const int f = model_->fieldIndex(column);
    double sum = 0;
    if (f >= 0) {
        for (int r : rows) {
            const data::Value v = ds_->valueAt(r, f);
            if (v.isNull())
                continue;
            try {
                sum += v.asFloat();
            } catch (const data::Error&) {
                // a text that is no number adds nothing
            }
        }
    }
    return data::Value(data::round4(sum));
}

data::Value GridView::footerValue(const Column* column) const
{
    const int logical = modelColumn(column);
    if (logical < 0 || !ds_ || !ds_->isActive())
        return data::Value();
    if (footerGen_ != model_->generation() || footerCache_.size() != columns_.size()) {
        footerCache_.assign(columns_.size(), std::nullopt);
        footerGen_ = model_->generation();
    }
    std::optional<data::Value>& cached = footerCache_[size_t(logical)];
    if (!cached) {
        const std::vector<int>& rows = model_->root().all;
        cached = column->footerKind() == SummaryKind::Sum && rows.empty()
                     ? data::Value()
                     : summaryValue(rows, column, column->footerKind());
    }
    return *cached;
}

QString GridView::footerText(const Column* column) const
{
    const data::Value v = footerValue(column);
    return v.isNull() ? QString() : formatFloat(column->footerFormat(), v.asFloat());
}

std::vector<const SummaryItem*> GridView::groupRowItems(const Column* groupColumn) const
{
    std::vector<const SummaryItem*> out;
    bool linked = false;
    for (const auto& g : summaryGroups_)
        linked = linked || g->isLinked(groupColumn);
    for (const auto& g : summaryGroups_) {
        if (linked ? !g->isLinked(groupColumn) : !g->links().empty())
            continue;
        for (const SummaryItem& item : g->items())
            out.push_back(&item);
    }
    return out;
}

QString GridView::groupRowText(int level, const data::Value& key, const std::vector<int>& rows) const
{
    const QList<Column*> grouped = groupedColumns();
    if (level < 0 || level >= grouped.size())
        return QString();
    const Column* gc = grouped[level];
    QString text = gc->caption() + QStringLiteral(" : ") + displayValue(*gc, key);
    QStringList parts;
    for (const SummaryItem* item : groupRowItems(gc)) {
        if (item->position != SummaryPosition::GroupRow)
            continue;
        const data::Value v = summaryValue(rows, item->column, item->kind);
        if (!v.isNull())
            parts << formatFloat(item->format, v.asFloat());
    }
    if (!parts.isEmpty())
        text += QStringLiteral(" (") + parts.join(QStringLiteral(", ")) + u')';
    return text;
}

data::Value GridView::groupFooterValue(int level, const std::vector<int>& rows, const Column* column,
                                       QString* format) const
{
    // A footer item of a summary group that applies to this level wins over
    // the column's own group-footer kind.
    const QList<Column*> grouped = groupedColumns();
    if (level >= 0 && level < grouped.size()) {
        for (const SummaryItem* item : groupRowItems(grouped[level])) {
            if (item->position == SummaryPosition::GroupFooter && item->column == column) {
                *format = item->format;
                return summaryValue(rows, column, item->kind);
            }
        }
    }
    *format = column->groupFooterFormat();
    return summaryValue(rows, column, column->groupFooterKind());
}

void GridView::updateFooter()
{
    if (footerVisible_)
        footer_->update();
}

QTreeView* GridView::treeView() const { return tree_; }

QAbstractItemModel* GridView::model() const { return model_; }

}  // namespace grid
