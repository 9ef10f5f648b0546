/*
 * Runs a data grid over a data set: it keeps the columns, the grouping, the sorting, the focus,
 * the typed values and the summaries, and shows rows through rows_, which points to either the
 * table or the tree. Both widgets exist from the start, but just the one in use holds the model
 * and the delegate. Changes that affect the rows go through requestRebuild or requestReshape,
 * which wait for the end of a batch or of editing; beforeRebuild saves the focus column and the
 * open groups, and afterRebuild restores them. The counter arranging_ marks header changes made by
 * the code and syncing_ marks cursor moves already under way, so that the signals they raise are
 * not taken for the user's. Typed text passes through canEdit, parseCellText and commitValue,
 * which posts it.
 */
#include "gridview.h"

#include "footerbar.h"
#include "format.h"
#include "griddelegate.h"
#include "gridmodel.h"
#include "gridrows.h"
#include "gridview_p.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace grid {

// ---- construction

GridView::GridView(QWidget* parent) : QWidget(parent), d(std::make_unique<GridViewPrivate>(this))
{
    d->build();
}

GridView::~GridView()
{
    // The model stops observing the data set in its destructor; make sure it
    // goes before the columns it reads.
    d->rows_->view()->setModel(nullptr);
    // The model is held by the widget in rows_ alone, since showRows takes it from the other, so
    // the one setModel above has detached it.
    delete d->model_;
    d->model_ = nullptr;
}

void GridViewPrivate::build()
{
    auto* box = new QVBoxLayout(q);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    model_ = new GridModel(this);
    delegate_ = new GridDelegate(this);
    tree_ = new GridTree(this);
    table_ = new GridTable(this);
    footer_ = new FooterBar(this);
    box->addWidget(table_, 1);
    box->addWidget(tree_, 1);
    box->addWidget(footer_);
    footer_->setVisible(false);

    // With uniform heights the tree need not ask for the size of each row when it lays them out.
    tree_->setUniformRowHeights(true);
    tree_->setIndentation(0);   // levels are shown by the indent column
    tree_->setRootIsDecorated(false);
    tree_->setAllColumnsShowFocus(false);
    tree_->setExpandsOnDoubleClick(true);
    for (GridRows* rows : {static_cast<GridRows*>(table_), static_cast<GridRows*>(tree_)}) {
        QAbstractItemView* v = rows->view();
        v->setSelectionMode(QAbstractItemView::SingleSelection);
        // The focused row is always shown selected; with cell selection the
        // focused cell stands out within it (see GridDelegate::paint).
        v->setSelectionBehavior(QAbstractItemView::SelectRows);
        v->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked);
        v->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        QHeaderView* h = rows->header();
        h->setStretchLastSection(false);
        h->setSectionsMovable(true);
        h->setSectionsClickable(true);
        h->setSortIndicatorShown(false);
        h->setContextMenuPolicy(Qt::CustomContextMenu);
        // Only the header on screen speaks for the columns.
        QObject::connect(h, &QHeaderView::sectionResized, q, [this, h](int logical, int, int size) {
            if (h != rows_->header())
                return;
            Column* c = logicalColumn(logical);
            // Hiding a section reports a size of 0, which must not replace the width the column
            // returns to. A width set by hand also sets widthKept_, and fitWidths then leaves the
            // column alone.
            if (c && size > 0 && !h->isSectionHidden(logical)) {
                c->width_ = size;
                if (!arranging_)
                    c->widthKept_ = true;   // the clerk's hand
            }
            updateFooter();
        });
        // Moving sections from applyColumnSections raises this signal again, and arranging_ stops
        // the recursion. A drag that displaces the indent column is repaired from columns(), which
        // already has the new order of the other columns.
        QObject::connect(h, &QHeaderView::sectionMoved, q, [this, h](int logical, int, int to) {
            if (h != rows_->header())
                return;
            // The indent column stays first.
            if (!arranging_ && (logical == model_->indentColumn() || to == 0))
                applyColumnSections(q->columns());
            updateFooter();
        });
        QObject::connect(h, &QHeaderView::sectionClicked, q, [this, h](int logical) {
            if (h == rows_->header())
                headerClicked(logical);
        });
        QObject::connect(h, &QHeaderView::customContextMenuRequested, q, [this](const QPoint& pos) { showHeaderMenu(pos); });
        QObject::connect(v->horizontalScrollBar(), &QScrollBar::valueChanged, q, [this, v] {
            if (v == rows_->view())
                updateFooter();
        });
    }
    tree_->hide();
    // Set before the table gets its model, because the header and scroll bar handlers above
    // compare against rows_ as soon as they are called.
    rows_ = table_;
    table_->setObjectName(QStringLiteral("rows"));
    table_->setModel(model_);
    table_->setItemDelegate(delegate_);
    q->setFocusProxy(table_);
    applyPalette();
}

// An ungrouped grid shows its rows in the table, a grouped one in the tree.
// The other widget lets go of the model and the delegate, so it neither lays
// out rows nor hears of editors; the columns, the sort mark, the focus and the
// horizontal scroll pass to the widget that takes over.
void GridViewPrivate::showRows(bool grouped)
{
    GridRows* next = grouped ? static_cast<GridRows*>(tree_) : static_cast<GridRows*>(table_);
    if (next == rows_)
        return;
    GridRows* prev = rows_;
    QAbstractItemView* from = prev->view();
    QAbstractItemView* to = next->view();
    // Read before rows_ changes and before the old widget loses its model: columns() takes the
    // order from the header of rows_, which is about to be another one.
    const QList<Column*> order = q->columns();
    const int x = from->horizontalScrollBar()->value();
    const bool focused = from->hasFocus();
    const int focusColumn = focusColumn_;
    ++arranging_;
    ++syncing_;   // the data set's cursor stays where it is
    rows_ = next;
    for (auto [view, model] : {std::pair{to, static_cast<QAbstractItemModel*>(model_)}, std::pair{from, static_cast<QAbstractItemModel*>(nullptr)}}) {
        // setModel gives the view a new selection model and leaves the old one to the caller, so
        // it is deleted here.
        QItemSelectionModel* old = view->selectionModel();
        view->setModel(model);
        delete old;
    }
    from->setItemDelegate(nullptr);
    to->setItemDelegate(delegate_);
    from->setObjectName(QString());
    to->setObjectName(QStringLiteral("rows"));
    applyColumnSections(order);
    applyHeaderMarks();
    q->setFocusProxy(to);
    to->show();
    from->hide();
    if (focused)
        to->setFocus();
    // Taking the focus gave it a current cell of the rows being replaced.
    to->selectionModel()->clearCurrentIndex();
    // currentIndexChanged records the column even while syncing_ is set, so the cell picked up
    // along with the keyboard focus may have overwritten it.
    focusColumn_ = focusColumn;
    // The new widget's scroll range is not settled before its layout, so the position is handed
    // over to be applied then.
    next->keepColumnsAt(x);
    --syncing_;
    --arranging_;
}

// The header's sort mark and whether its columns move.
void GridViewPrivate::applyHeaderMarks()
{
    QHeaderView* h = rows_->header();
    h->setSectionsMovable(customization_);
    const QList<Column*> keys = q->sortedColumns();
    h->setSortIndicatorShown(!keys.isEmpty());
    // The header has a single mark, so with several sort keys the first one carries it.
    if (!keys.isEmpty())
        h->setSortIndicator(q->modelColumn(keys.first()),
                            keys.first()->sortOrder_ == SortOrder::Descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

data::DataSet* GridView::dataSet() const { return d->ds_; }
int GridView::columnCount() const { return int(d->columns_.size()); }
bool GridView::isEditable() const { return d->editable_; }
bool GridView::cellSelect() const { return d->cellSelect_; }
bool GridView::isFooterVisible() const { return d->footerVisible_; }
bool GridView::groupFootersVisible() const { return d->groupFooters_; }
bool GridView::enterToNextCell() const { return d->enterNext_; }
void GridView::setEnterToNextCell(bool on) { d->enterNext_ = on; }
bool GridView::incSearch() const { return d->incSearch_; }
void GridView::setIncSearch(bool on) { d->incSearch_ = on; }
bool GridView::sortingByHeader() const { return d->sortingByHeader_; }
void GridView::setSortingByHeader(bool on) { d->sortingByHeader_ = on; }
bool GridView::userGrouping() const { return d->userGrouping_; }
void GridView::setUserGrouping(bool on) { d->userGrouping_ = on; }
bool GridView::columnCustomization() const { return d->customization_; }
int GridView::summaryGroupCount() const { return int(d->summaryGroups_.size()); }
SummaryGroup& GridView::summaryGroup(int i) { return *d->summaryGroups_.at(size_t(i)); }

void GridView::setDataSet(data::DataSet* ds)
{
    // Set before the model is told, so that whatever the model sets off already reads the new data
    // set.
    d->ds_ = ds;
    d->model_->setDataSet(ds);
}

// ---- columns

Column* GridView::addColumn(const QString& fieldName, const QString& caption, const QString& name)
{
    // Taken before the new column is stored. With 3 columns the header has 4 sections and its
    // order can be read; once columns_ holds 4, columns() expects 5 sections and falls back to the
    // order of creation.
    const QList<Column*> order = columns();
    auto* c = new Column(this, fieldName, caption.isEmpty() ? fieldName : caption);
    c->setObjectName(name);
    d->columns_.push_back(c);
    d->model_->rebuild();   // the column count changes now, also inside beginUpdate
    d->applyColumnSections(QList<Column*>(order) << c);
    return c;
}

void GridView::removeColumn(Column* column)
{
    // A column that is null or belongs to another view is not found, and nothing happens.
    auto it = std::find(d->columns_.begin(), d->columns_.end(), column);
    if (it == d->columns_.end())
        return;
    QList<Column*> order = columns();
    order.removeAll(column);
    // The summary groups let go of the column while it still exists, so no item is left pointing
    // to a deleted one.
    for (auto& g : d->summaryGroups_)
        g->forget(column);
    d->columns_.erase(it);
    // Cleared before the deletion, so that nothing run by it reaches the view through the column.
    column->view_ = nullptr;
    delete column;
    d->model_->rebuild();
    d->applyColumnSections(order);
}

void GridView::clearColumns()
{
    while (!d->columns_.empty())
        removeColumn(d->columns_.back());
}

Column* GridView::column(int index) const
{
    // The index counts columns as the header orders them, hidden and grouped ones included; it is
    // not the logical index that modelColumn returns.
    const QList<Column*> cols = columns();
    return index >= 0 && index < cols.size() ? cols[index] : nullptr;
}

// The header's order, the indent column left out.
QList<Column*> GridView::columns() const
{
    const int n = int(d->columns_.size());
    const QHeaderView* h = d->rows_->header();
    // The header has one section more than there are columns, for the indent column. While it lags
    // behind columns_, the order of creation is the answer.
    if (h->count() != n + 1)
        return QList<Column*>(d->columns_.begin(), d->columns_.end());
    QList<Column*> out;
    out.reserve(n);
    // The indent column has the logical index n. With 3 columns and the sections ordered 3, 1, 0,
    // 2, the result is columns 1, 0, 2.
    for (int v = 0; v <= n; ++v)
        if (const int logical = h->logicalIndex(v); logical < n)
            out << d->columns_[size_t(logical)];
    return out;
}

Column* GridView::columnByName(const QString& name) const
{
    for (Column* c : d->columns_)
        if (c->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return nullptr;
}

Column* GridView::columnByField(const QString& field) const
{
    // Searched in header order, so when two columns show the same field the leftmost is found.
    for (Column* c : columns())
        if (c->fieldName().trimmed().compare(field.trimmed(), Qt::CaseInsensitive) == 0)
            return c;
    return nullptr;
}

int GridView::modelColumn(const Column* column) const
{
    // The position in columns_ is also the model's column number and the header's logical index,
    // which is why columns_ is not reordered when sections move. The result is -1 for a column of
    // another view or null.
    auto it = std::find(d->columns_.begin(), d->columns_.end(), column);
    return it == d->columns_.end() ? -1 : int(it - d->columns_.begin());
}

Column* GridViewPrivate::logicalColumn(int logical) const
{
    return logical >= 0 && logical < int(columns_.size()) ? columns_[size_t(logical)] : nullptr;
}

int GridViewPrivate::firstFocusableColumn() const
{
    // Searched in screen order but returned as a logical index; -1 when no column can take the
    // focus.
    for (Column* c : q->columns())
        if (c->isVisible() && c->groupIndex() < 0 && c->isFocusable())
            return q->modelColumn(c);
    return -1;
}

// Puts the header's sections in the given order after the indent column and
// applies each column's width and visibility (a grouped column is shown in
// its group rows only).
void GridViewPrivate::applyColumnSections(const QList<Column*>& visualOrder)
{
    QHeaderView* h = rows_->header();
    // Without a section for every column and the indent column, the moves below would address the
    // wrong sections, so nothing is arranged.
    if (h->count() != int(columns_.size()) + 1)
        return;
    ++arranging_;
    const int indent = model_->indentColumn();
    if (h->visualIndex(indent) != 0)
        h->moveSection(h->visualIndex(indent), 0);
    // Places the sections from left to right, at v + 1 because the indent column holds position 0.
    // Moving a later section forward shifts only those between, so the ones already placed stay
    // put.
    for (int v = 0; v < visualOrder.size(); ++v) {
        const int logical = q->modelColumn(visualOrder[v]);
        if (logical >= 0 && h->visualIndex(logical) != v + 1)
            h->moveSection(h->visualIndex(logical), v + 1);
    }
    for (int logical = 0; logical < int(columns_.size()); ++logical) {
        const Column* c = columns_[size_t(logical)];
        h->setSectionResizeMode(logical, QHeaderView::Interactive);
        h->resizeSection(logical, c->width_);
        h->setSectionHidden(logical, !c->visible_ || c->groupIndex_ >= 0);
    }
    const int levels = int(q->groupedColumns().size());
    h->setSectionResizeMode(indent, QHeaderView::Fixed);
    // Two grouping levels give 16 * (2 + 1) = 48 pixels, one step more than there are levels.
    // Without grouping the column is hidden.
    h->resizeSection(indent, GridRows::kIndent * (levels + 1));
    h->setSectionHidden(indent, levels == 0);
    if (rows_ == tree_)
        tree_->setTreePosition(indent);
    --arranging_;
    updateFooter();
}

void GridViewPrivate::columnChanged(Column* column, Change what)
{
    // A column not in columns_, for instance one still being set up, causes no update.
    const int logical = q->modelColumn(column);
    if (logical < 0)
        return;
    switch (what) {
    case CaptionChange:
        emit model_->headerDataChanged(Qt::Horizontal, logical, logical);
        break;
    case VisibleChange:
        rows_->header()->setSectionHidden(logical, !column->visible_ || column->groupIndex_ >= 0);
        updateFooter();
        break;
    case WidthChange:
        // Keeps the resize handler from taking this width for one set by hand, which would exclude
        // the column from later fitting.
        ++arranging_;
        rows_->header()->resizeSection(logical, column->width_);
        --arranging_;
        break;
    case LookChange:
        rows_->view()->viewport()->update();
        break;
    case SummaryChange:
        summariesChanged();
        break;
    case BindingChange:
        requestRebuild();
        break;
    }
}

void GridViewPrivate::summariesChanged()
{
    // The cached sums go first, so the repaints asked for below do not show old ones.
    model_->invalidateSummaries();
    rows_->view()->viewport()->update();
    updateFooter();
}

// ---- options

void GridView::setEditable(bool on)
{
    // The editor is finished while the option is still on: once editable_ is false, canOpenEditor
    // turns down every cell.
    if (!on)
        d->rows_->finishEditing();
    d->editable_ = on;
    d->rows_->view()->viewport()->update();
}

void GridView::setCellSelect(bool on)
{
    if (!on)
        d->rows_->finishEditing();
    d->cellSelect_ = on;
    d->rows_->view()->viewport()->update();
}

void GridView::setFooterVisible(bool on)
{
    d->footerVisible_ = on;
    d->footer_->setVisible(on);
}

void GridView::setGroupFootersVisible(bool on)
{
    if (d->groupFooters_ == on)
        return;
    d->groupFooters_ = on;
    d->requestRebuild();
}

void GridView::setColumnCustomization(bool on)
{
    d->customization_ = on;
    d->applyHeaderMarks();
}

void GridView::setHeaderStyle(const Style& s)
{
    d->headerStyle_ = s;
    if (!d->columns_.empty())
        emit d->model_->headerDataChanged(Qt::Horizontal, 0, int(d->columns_.size()) - 1);
}

void GridView::setSelectionStyle(const Style& s)
{
    d->selectionStyle_ = s;
    d->applyPalette();
}

void GridViewPrivate::applyPalette()
{
    QPalette pal = tree_->palette();
    if (selectionStyle_ && selectionStyle_->background) {
        // Both colour groups get the colour, so the selected row looks the same whether or not the
        // grid has the focus.
        for (auto group : {QPalette::Active, QPalette::Inactive})
            pal.setColor(group, QPalette::Highlight, *selectionStyle_->background);
    }
    if (selectionStyle_ && selectionStyle_->textColor) {
        for (auto group : {QPalette::Active, QPalette::Inactive})
            pal.setColor(group, QPalette::HighlightedText, *selectionStyle_->textColor);
    }
    tree_->setPalette(pal);
    table_->setPalette(pal);
}

void GridView::setRowStyle(RowStyle fn)
{
    d->rowStyle_ = std::move(fn);
    d->rows_->view()->viewport()->update();
}

void GridView::setRowReadOnly(RowReadOnly fn)
{
    d->rowReadOnly_ = std::move(fn);
}

// ---- rebuilding

void GridView::beginUpdate() { ++d->updateDepth_; }

void GridView::endUpdate()
{
    // Batches nest: with two beginUpdate calls, the second endUpdate brings the depth to 0 and
    // runs the rebuild, provided one was asked for. A surplus endUpdate leaves the depth at 0.
    if (d->updateDepth_ > 0 && --d->updateDepth_ == 0 && d->rebuildPending_)
        d->requestRebuild();
}

// Rows are not regrouped under an open editor that is being committed: the
// change waits for the view's next turn.
void GridViewPrivate::requestRebuild()
{
    if (updateDepth_ > 0 || rows_->isEditing()) {
        if (!rebuildPending_ && updateDepth_ == 0)
            QTimer::singleShot(0, q, [this] {
                if (rebuildPending_ && updateDepth_ == 0)
                    requestRebuild();
            });
        rebuildPending_ = true;
        return;
    }
    rebuildPending_ = false;
    // A rebuild makes a waiting reshape needless. Its timer then finds the flag cleared and does
    // nothing.
    reshapePending_ = false;
    model_->rebuild();
}

void GridViewPrivate::requestReshape()
{
    if (updateDepth_ > 0) {
        // Recorded as a full rebuild, because endUpdate looks at rebuildPending_ alone.
        rebuildPending_ = true;
        return;
    }
    if (rows_->isEditing()) {
        if (!reshapePending_)
            QTimer::singleShot(0, q, [this] {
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
    // The separator keeps the levels apart: "ab" over "c" and "a" over "bc" give different paths,
    // and the same key under two parents is told apart.
    return parentPath + QChar(0x1f) + QString::fromStdString(key.asString());
}

}  // namespace

// An editor left open over the rows being replaced is closed first, unposted:
// the view would drop it in its reset anyway, and the editor, hidden while
// it holds the focus, would post its text to a cell that is gone.
void GridViewPrivate::beforeRebuild()
{
    rows_->dropEditor();
    // The rebuild invalidates the current index, so its column is saved here. The indent column
    // has no Column and does not replace the saved one.
    const QModelIndex cur = rows_->view()->currentIndex();
    if (cur.isValid() && logicalColumn(cur.column()))
        focusColumn_ = cur.column();
    // Must come before showRows, since the widget still showing the old groups is the one that
    // knows which are open.
    if (q->isGrouped())
        keepExpanded();
    showRows(q->isGrouped());
}

void GridViewPrivate::keepExpanded()
{
    expanded_.clear();
    auto walk = [&](auto& self, const QModelIndex& parent, const QString& path) -> void {
        for (int r = 0; r < model_->rowCount(parent); ++r) {
            const QModelIndex i = model_->index(r, 0, parent);
            // The walk goes down into open groups only, so a group left open inside a collapsed
            // one is not remembered.
            if (model_->kind(i) != RowKind::Group || !rows_->isExpanded(i))
                continue;
            const QString p = keyPath(path, model_->groupNode(i)->key);
            expanded_ << p;
            self(self, i, p);
        }
    };
    walk(walk, QModelIndex(), QString());
}

void GridViewPrivate::afterRebuild()
{
    auto walk = [&](auto& self, const QModelIndex& parent, const QString& path) -> void {
        for (int r = 0; r < model_->rowCount(parent); ++r) {
            const QModelIndex i = model_->index(r, 0, parent);
            if (model_->kind(i) != RowKind::Group)
                continue;
            // Groups are matched by their path of keys and not by row number, so they are found
            // again after new sorting or filtering has moved them.
            const QString p = keyPath(path, model_->groupNode(i)->key);
            if (expanded_.contains(p))
                rows_->setExpanded(i, true);
            self(self, i, p);
        }
    };
    if (q->isGrouped())
        walk(walk, QModelIndex(), QString());
    // The groups are open by now. This matters to the sync below, which puts the focus on a group
    // row when the target row lies inside a collapsed one.
    applyColumnSections(q->columns());
    syncCurrentFromDataSet(false, true);
    fitWidths();
    updateFooter();
}

void GridView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // fitWidths does nothing while the grid is hidden, so the fit put off until now is done here.
    d->fitWidths();
}

namespace {

constexpr size_t kFitRows = 200;   // rows whose cells a fit reads
// Upper limit in pixels for a width found by fitting, margin included. A column that is already
// wider keeps its width.
constexpr int kMaxFitWidth = 320;

}  // namespace

// Widens the columns whose width is the window's to fit their caption and,
// once there are rows, the cells of most of the first rows (a few long
// values do not set the width). Done when the view is first shown, when it
// first has a line with text, and each time its rows are replaced (a new
// query, a filter): the widths follow the data, not a first new line. A
// filter, which keeps the data set's rows, measures only the columns whose
// cells had no text yet, so that a keystroke does not measure them again.
void GridViewPrivate::fitWidths()
{
    const bool rows = ds_ && ds_->isActive() && model_->root().size() > 0;
    // Once the captions are fitted and there are still no rows, another run would find nothing
    // new.
    if (!q->isVisible() || (fitted_ == Fitted::Captions && !rows))
        return;
    const int total = ds_ && ds_->isActive() ? ds_->totalCount() : 0;
    // A changed total stands for replaced rows: going from 500 to 20 has the columns measured
    // again, while a filter that leaves the total at 500 does not.
    if (total != fittedTotal_) {
        for (Column* c : columns_)
            c->fittedToText_ = false;
        fittedTotal_ = total;
    }
    QHeaderView* h = rows_->header();
    const QFontMetrics metrics(rows_->view()->font());
    // The style's focus margin plus one pixel on either side, and 4 more: a margin of 2 gives 2 *
    // (2 + 1) + 4 = 10.
    const int margin = 2 * (rows_->view()->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, rows_->view()) + 1) + 4;
    const size_t sample = rows ? std::min(model_->root().size(), kFitRows) : 0;
    std::vector<int> widths;
    bool filled = false;
    // The resizes below must not set widthKept_, or each column could be fitted just once.
    ++arranging_;
    for (size_t logical = 0; logical < columns_.size(); ++logical) {
        Column* c = columns_[logical];
        if (c->widthKept_ || c->fittedToText_ || h->isSectionHidden(int(logical)))
            continue;
        // Starts from the present width, so fitting can widen a column but not narrow it.
        int width = std::max(c->width_, std::min(h->sectionSizeHint(int(logical)), kMaxFitWidth));
        if (sample > 0 && c->editor() != Editor::Check) {
            widths.clear();
            for (size_t i = 0; i < sample; ++i) {
                const QString text = displayValue(*c, q->value(model_->root().row(i), c));
                c->fittedToText_ = c->fittedToText_ || !text.isEmpty();
                widths.push_back(metrics.horizontalAdvance(text));
            }
            filled = filled || c->fittedToText_;
            // The width that nine rows in ten need.
            const auto usual = widths.begin() + std::ptrdiff_t((widths.size() * 9 + 9) / 10 - 1);
            // For 200 rows the position is (200 * 9 + 9) / 10 - 1 = 179, the 180th smallest width,
            // so the 20 widest cells are left out; for one row it is 0. nth_element puts this one
            // value in place without sorting the rest.
            std::nth_element(widths.begin(), usual, widths.end());
            width = std::max(width, std::min(*usual + margin, kMaxFitWidth));
        }
        if (width > c->width_) {
            c->width_ = width;
            h->resizeSection(int(logical), width);
        }
    }
    --arranging_;
    fitted_ = filled ? Fitted::Rows : Fitted::Captions;
}

// ---- focus: the data set's cursor

void GridViewPrivate::syncCurrentFromDataSet(bool reveal, bool afterReset)
{
    // The cursor is being moved by this class, which places the focus itself; reacting to the echo
    // would set it twice.
    if (syncing_)
        return;
    const int row = ds_ && ds_->isActive() ? ds_->recNo() : -1;
    int column = focusColumn_;
    const QModelIndex cur = rows_->view()->currentIndex();
    if (cur.isValid())
        column = cur.column();
    // A column that has gone or is hidden cannot hold the focus, so the first focusable one is
    // taken, or column 0 when there is none.
    if (column < 0 || column >= int(columns_.size()) || rows_->header()->isSectionHidden(column))
        column = std::max(firstFocusableColumn(), 0);
    QModelIndex target = model_->indexOfRow(row, column);
    // The loop climbs to the root and overwrites the target at each collapsed level. For a row in
    // group B inside group A, both collapsed, the target becomes B's row and then A's.
    if (target.isValid() && !reveal) {
        // Without revealing, a row inside collapsed groups leaves the focus on
        // its outermost collapsed group row.
        for (QModelIndex p = target.parent(); p.isValid(); p = p.parent())
            if (!rows_->isExpanded(p))
                target = p.sibling(p.row(), column);
    }
    // An invalid target goes on even when nothing is current, so that the selection is cleared.
    if (target == cur && target.isValid())
        return;
    ++syncing_;
    const auto flags = QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
    if (target.isValid() && afterReset) {
        // Told of a new current row, the tree lays out every row at once.
        // After a reset it learns of it when it next lays the rows out, as
        // it would anyway before painting, and brings the row into sight then.
        {
            const QSignalBlocker quiet(rows_->view()->selectionModel());
            rows_->view()->selectionModel()->setCurrentIndex(target, flags);
        }
        // The blocked signals kept the view from reporting the change, so it is reported by hand.
        // With syncing_ set, this records the focus column and leaves the data set alone.
        currentIndexChanged(target);
        rows_->revealCurrentOnLayout();
        // The view normally sets this when its current cell changes, which it has not been told of
        // here.
        rows_->view()->setAttribute(Qt::WA_InputMethodEnabled, bool(model_->flags(target) & Qt::ItemIsEditable));
        rows_->view()->viewport()->update();
    } else if (target.isValid()) {
        rows_->view()->selectionModel()->setCurrentIndex(target, flags);
        if (reveal)
            rows_->view()->scrollTo(target);
    } else {
        rows_->view()->selectionModel()->clear();
    }
    --syncing_;
    // Sent after syncing_ is released, so a slot that moves the focus again is heard.
    if (reveal)
        emit q->focusedRowChanged(row);
}

void GridViewPrivate::currentIndexChanged(const QModelIndex& current)
{
    if (current.isValid() && logicalColumn(current.column()))
        focusColumn_ = current.column();
    if (syncing_ || !ds_ || !ds_->isActive())
        return;
    // A row without data, such as a group row, gives a negative number: the focus may rest there
    // while the data set's cursor stays.
    const int row = model_->dataRow(current);
    if (row < 0 || row == ds_->recNo())
        return;
    ++syncing_;
    try {
        ds_->moveTo(row);
    } catch (const std::exception& e) {
        // Posting the row being left failed: the cursor stays, so does the focus.
        --syncing_;
        emit q->editFailed(nullptr, QString::fromUtf8(e.what()));
        // Put off to the event loop, because this code runs inside the view's own change of the
        // current cell. The sync then brings the focus back to the row that could not be left.
        QTimer::singleShot(0, q, [this] { syncCurrentFromDataSet(true); });
        return;
    }
    --syncing_;
    emit q->focusedRowChanged(row);
}

int GridView::focusedRow() const { return d->ds_ && d->ds_->isActive() ? d->ds_->recNo() : -1; }

void GridView::setFocusedRow(int row)
{
    // Moves the data set's cursor and does not touch the rows widget. A number out of range is
    // ignored, and a failed post of the row being left reaches the caller as an exception.
    if (d->ds_ && d->ds_->isActive() && row >= 0 && row < d->ds_->recordCount())
        d->ds_->moveTo(row);
}

Column* GridView::focusedColumn() const
{
    const QModelIndex cur = d->rows_->view()->currentIndex();
    return d->logicalColumn(cur.isValid() ? cur.column() : d->focusColumn_);
}

void GridView::setFocusedColumn(Column* column)
{
    const int logical = modelColumn(column);
    if (logical < 0)
        return;
    // Kept even when no cell is current, so the next sync with the data set starts in this column.
    d->focusColumn_ = logical;
    const QModelIndex cur = d->rows_->view()->currentIndex();
    if (cur.isValid())
        d->rows_->view()->setCurrentIndex(cur.sibling(cur.row(), logical));
}

// With cell selection the rest of the row is tried first, in screen order; without it the focus
// goes straight down. After the last data row shown, the focus stays where it is.
void GridViewPrivate::moveToNextCell()
{
    const QModelIndex cur = rows_->view()->currentIndex();
    if (!cur.isValid())
        return;
    QHeaderView* h = rows_->header();
    if (cellSelect_) {
        for (int v = h->visualIndex(cur.column()) + 1; v < h->count(); ++v) {
            const int logical = h->logicalIndex(v);
            const Column* c = logicalColumn(logical);
            if (!h->isSectionHidden(logical) && c && c->isFocusable()) {
                rows_->view()->setCurrentIndex(cur.sibling(cur.row(), logical));
                return;
            }
        }
    }
    // Past the last cell: the first cell of the next data row.
    for (QModelIndex next = rows_->indexBelow(cur); next.isValid(); next = rows_->indexBelow(next)) {
        // Group rows and other rows without data are passed over. indexBelow follows the rows on
        // display, so those inside collapsed groups are not visited.
        if (model_->kind(next) != RowKind::Data)
            continue;
        const int first = cellSelect_ ? firstFocusableColumn() : next.column();
        rows_->view()->setCurrentIndex(next.sibling(next.row(), first >= 0 ? first : next.column()));
        return;
    }
}

// ---- values and editing

data::Value GridView::value(int row, const Column* column) const
{
    // A column without a field, or a grid without a data set, gives a null value.
    const int f = d->model_->fieldIndex(column);
    return f >= 0 && d->ds_ ? d->ds_->valueAt(row, f) : data::Value();
}

QString GridView::displayText(int row, const Column* column) const
{
    return column ? displayValue(*column, value(row, column)) : QString();
}

// The tree asks this of every row as it lays them out (through the model's
// flags): what the column settings decide comes first.
bool GridViewPrivate::canOpenEditor(int row, const Column* column) const
{
    return column && canOpenEditor(row, column, model_->fieldIndex(column));
}

bool GridViewPrivate::canOpenEditor(int row, const Column* column, int field) const
{
    // A button column passes even when it is read-only, because its button can be pressed without
    // typing into the cell. canEdit adds the read-only test for changes to the value.
    if (!editable_ || !cellSelect_ || !column || !column->isFocusable()
        || (column->editor() != Editor::Button && column->isReadOnly()))
        return false;
    if (field < 0 || !ds_ || !ds_->isActive() || row < 0 || row >= ds_->recordCount())
        return false;
    // The caller's function is asked last, so it is given only rows that exist in an active data
    // set.
    return !(rowReadOnly_ && rowReadOnly_(row));
}

bool GridView::canEdit(int row, const Column* column) const
{
    return d->canOpenEditor(row, column) && !column->isReadOnly();
}

namespace {

// A typed number without its group separators, which stand only between
// groups of three digits before the point ("1,500", "12,345.5"); an empty
// text, which reads as no number, for any other comma ("1,5", "1500,000").
QString withoutGroupSeparators(const QString& typed)
{
    if (!typed.contains(u','))
        return typed;
    static const QRegularExpression grouped(QStringLiteral("^[-+]?[0-9]{1,3}(,[0-9]{3})+(\\.[0-9]*)?$"));
    // Simply dropping every comma would turn "1,5" into 15; with the pattern, "12,345.5" becomes
    // 12345.5 and "1,5" is turned down.
    return grouped.match(typed).hasMatch() ? QString(typed).remove(u',') : QString();
}

// The item of a fixed pick list that the text names, letter case ignored.
const PickItem* pickItemOf(const QList<PickItem>& items, const QString& text)
{
    // Only the items are trimmed here, so the text must come trimmed. The result points into
    // items, and the caller has to keep that list alive while using it.
    for (const PickItem& item : items)
        if (item.text.trimmed().compare(text, Qt::CaseInsensitive) == 0)
            return &item;
    return nullptr;
}

}  // namespace

// Turns typed text into a value for the column's field: a fixed pick list is tried first, then
// dates, then numbers, then plain text. On failure out stays null and error holds the message.
bool GridViewPrivate::parseCellText(const Column* column, const QString& text, data::Value& out, QString& error) const
{
    const int f = model_->fieldIndex(column);
    const data::FieldType type = ds_->fieldDef(f).type;
    const QString t = text.trimmed();
    out = data::Value();
    // Blank text means a null value whatever the field's type, and is not checked against a fixed
    // pick list.
    if (t.isEmpty())
        return true;
    if (column->editor() == Editor::PickList && column->isPickListFixed()) {
        // A fixed list takes its items only, as they are spelt.
        const QList<PickItem> items = column->pickItems();
        const PickItem* item = pickItemOf(items, t);
        if (!item) {
            error = QStringLiteral("无效的选项: %1").arg(t);
            return false;
        }
        out = data::Value(item->text.toStdString());
        return true;
    }
    if (column->editor() == Editor::Date || type == data::FieldType::DateTime) {
        auto d = text::parseDate(t.toStdString());
        if (!d) {
            error = QStringLiteral("无效的日期: %1").arg(t);
            return false;
        }
        // A date editor drops the time of day, while another editor on a DateTime field keeps it.
        // If the field holds text, the day is stored in its written form.
        const text::DateTime day = column->editor() == Editor::Date ? d->date() : *d;
        out = type == data::FieldType::Text ? data::Value(day.toDateString()) : data::Value(day);
        return true;
    }
    if (type == data::FieldType::Number || type == data::FieldType::Integer) {
        bool ok = false;
        const double v = withoutGroupSeparators(t).toDouble(&ok);
        if (!ok || !std::isfinite(v)) {
            error = QStringLiteral("无效的数值: %1").arg(t);
            return false;
        }
        // "1,500.0" is a valid integer and "2.5" is not. The bound lies just below 2^53, up to
        // which a double holds every whole number exactly, so the conversion below loses nothing.
        if (type == data::FieldType::Integer && (v != std::floor(v) || std::fabs(v) > 9.0e15)) {
            error = QStringLiteral("无效的整数: %1").arg(t);
            return false;
        }
        out = type == data::FieldType::Integer ? data::Value(std::int64_t(v)) : data::Value(v);
        return true;
    }
    // Plain text is stored as typed, with the spaces around it; the trimmed copy served for the
    // tests above.
    out = data::Value(text.toStdString());
    return true;
}

bool GridView::setCellText(int row, Column* column, const QString& text)
{
    // A cell that may not be edited gives false without a signal, whereas unreadable text and a
    // failed post also emit editFailed.
    if (!canEdit(row, column))
        return false;
    data::Value v;
    QString error;
    if (!d->parseCellText(column, text, v, error)) {
        emit editFailed(column, error);
        return false;
    }
    return d->commitValue(row, column, std::move(v));
}

bool GridView::toggleCheck(int row, Column* column)
{
    if (!canEdit(row, column))
        return false;
    return d->commitValue(row, column, data::Value(!isChecked(value(row, column))));
}

// Puts the value into the row and posts it. A failed post keeps the row in
// edit with the new value, as the data set keeps a refused post.
bool GridViewPrivate::commitValue(int row, Column* column, data::Value v)
{
    const int f = model_->fieldIndex(column);
    try {
        const data::Value typed = data::coerce(v, ds_->fieldDef(f).type);
        // Moving the cursor may first post the row being left, and a failure there is reported
        // below like one of this row.
        if (ds_->recNo() != row)
            ds_->moveTo(row);
        // An unchanged value counts as success without a post or a signal, but only in Browse.
        // After a refused post the row is still in edit with that same value, and entering it
        // again has to try the post once more.
        if (typed == ds_->value(f) && ds_->state() == data::DataSet::State::Browse)
            return true;
        ds_->setValue(f, typed);
        ds_->post();
    } catch (const std::exception& e) {
        emit q->editFailed(column, QString::fromUtf8(e.what()));
        return false;
    }
    // A slot of the first signal may delete the column, so the second is sent only if it still
    // exists.
    QPointer<Column> alive(column);
    emit column->editValueChanged();
    if (alive)
        emit q->editCommitted(column, column->fieldName());
    return true;
}

bool GridView::pressButton(int row, Column* column)
{
    if (!column || column->editor() != Editor::Button || !d->canOpenEditor(row, column))
        return false;
    // The cursor and the focus are placed before the signals, so that a slot finds them on the row
    // and column of the button.
    if (d->ds_->recNo() != row)
        d->ds_->moveTo(row);
    setFocusedColumn(column);
    QPointer<Column> alive(column);
    emit column->buttonClicked();
    if (alive)
        emit buttonClicked(column);
    return true;
}

bool GridView::showEditor()
{
    const QModelIndex cur = d->rows_->view()->currentIndex();
    if (!cur.isValid() || !(d->model_->flags(cur) & Qt::ItemIsEditable))
        return false;
    d->rows_->view()->edit(cur);
    // This form of edit returns nothing, so the widget's state tells whether an editor opened.
    return d->rows_->isEditing();
}

bool GridView::postEditor()
{
    return d->rows_->postEditor();
}

// ---- grouping and sorting

QList<Column*> GridView::groupedColumns() const
{
    QList<Column*> out;
    for (Column* c : d->columns_)
        if (c->groupIndex_ >= 0)
            out << c;
    // Outermost level first: a column's place in this list is its grouping level.
    std::stable_sort(out.begin(), out.end(), [](Column* a, Column* b) { return a->groupIndex_ < b->groupIndex_; });
    return out;
}

QList<Column*> GridView::sortedColumns() const
{
    QList<Column*> out;
    for (Column* c : d->columns_)
        if (c->sortOrder_ != SortOrder::None)
            out << c;
    std::stable_sort(out.begin(), out.end(), [](Column* a, Column* b) { return a->sortIndex_ < b->sortIndex_; });
    return out;
}

void GridViewPrivate::setColumnGroup(Column* column, int level)
{
    // The column is taken out, put in at its new level and all levels are numbered afresh. With A,
    // B, C at 0, 1, 2, moving C to 0 gives C, A, B; a level beyond the end means the innermost,
    // and a negative one ends the grouping.
    QList<Column*> levels = q->groupedColumns();
    levels.removeAll(column);
    if (level >= 0)
        levels.insert(std::min<qsizetype>(level, levels.size()), column);
    // A column being ungrouped is no longer in the list, so the loop below would not reset its
    // index.
    column->groupIndex_ = -1;
    for (int i = 0; i < levels.size(); ++i)
        levels[i]->groupIndex_ = i;
    requestRebuild();
}

void GridViewPrivate::setColumnSort(Column* column, SortOrder order)
{
    QList<Column*> keys = q->sortedColumns();
    // A column that is already a key keeps its rank when its direction changes, and a new key goes
    // last. Taking the first of three keys out moves the other two up to 0 and 1.
    if (order == SortOrder::None)
        keys.removeAll(column);
    else if (!keys.contains(column))
        keys << column;
    column->sortOrder_ = order;
    column->sortIndex_ = -1;
    for (int i = 0; i < keys.size(); ++i)
        keys[i]->sortIndex_ = i;
    applyHeaderMarks();
    requestRebuild();
}

void GridView::groupBy(Column* column)
{
    if (column && column->groupIndex_ < 0)
        d->setColumnGroup(column, int(groupedColumns().size()));
}

void GridView::clearGrouping()
{
    // The batch turns the requests of all the columns into a single rebuild.
    beginUpdate();
    for (Column* c : groupedColumns())
        d->setColumnGroup(c, -1);
    endUpdate();
}

void GridView::clearSorting()
{
    beginUpdate();
    for (Column* c : sortedColumns())
        d->setColumnSort(c, SortOrder::None);
    endUpdate();
}

void GridView::expandAll() { d->rows_->expandAll(); }

void GridView::collapseAll() { d->rows_->collapseAll(); }

void GridViewPrivate::headerClicked(int logical)
{
    Column* c = logicalColumn(logical);
    if (!c || !sortingByHeader_)
        return;
    // An unsorted column starts ascending, and further clicks alternate. The other keys are
    // dropped, so a header click leaves one sort key.
    const SortOrder next = c->sortOrder_ == SortOrder::Ascending ? SortOrder::Descending : SortOrder::Ascending;
    q->beginUpdate();
    for (Column* other : q->sortedColumns())
        if (other != c)
            setColumnSort(other, SortOrder::None);
    setColumnSort(c, next);
    q->endUpdate();
}

QMenu* GridView::createHeaderMenu(Column* at, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    if (at && d->sortingByHeader_) {
        menu->addAction(QStringLiteral("升序排列"), this, [this, at] {
            // The old keys go first, which makes this column the only one; setSortOrder by itself
            // would add it behind them.
            clearSorting();
            at->setSortOrder(SortOrder::Ascending);
        });
        menu->addAction(QStringLiteral("降序排列"), this, [this, at] {
            clearSorting();
            at->setSortOrder(SortOrder::Descending);
        });
        menu->addAction(QStringLiteral("清除排序"), this, [this] { clearSorting(); });
    }
    if (d->userGrouping_) {
        menu->addSeparator();
        if (at)
            menu->addAction(QStringLiteral("按此列分组"), this, [this, at] { groupBy(at); });
        menu->addAction(QStringLiteral("取消分组"), this, [this] { clearGrouping(); });
        menu->addAction(QStringLiteral("全部展开"), this, [this] { expandAll(); });
        menu->addAction(QStringLiteral("全部折叠"), this, [this] { collapseAll(); });
    }
    if (d->customization_) {
        menu->addSeparator();
        QMenu* cols = menu->addMenu(QStringLiteral("显示列"));
        for (Column* c : columns()) {
            // A grouped column stays hidden whatever its own setting, so it is not offered here.
            if (!c->isVisibleForCustomization() || c->groupIndex_ >= 0)
                continue;
            QAction* a = cols->addAction(c->caption());
            a->setCheckable(true);
            a->setChecked(c->isVisible());
            // With the column as the context object, the connection ends if the column is deleted
            // while the menu exists.
            connect(a, &QAction::toggled, c, [c](bool on) { c->setVisible(on); });
        }
    }
    return menu;
}

void GridViewPrivate::showHeaderMenu(const QPoint& pos)
{
    QHeaderView* h = rows_->header();
    // Over the indent column, or to the right of the last section, logicalColumn gives null and
    // the menu has no entries for a single column.
    std::unique_ptr<QMenu> menu(q->createHeaderMenu(logicalColumn(h->logicalIndexAt(pos)), q));
    if (!menu->isEmpty())
        menu->exec(h->mapToGlobal(pos));
}

void GridView::setPopupMenu(QMenu* menu) { d->popupMenu_ = menu; }

// ---- summaries

SummaryGroup& GridView::addSummaryGroup()
{
    // Each group is allocated on its own, so the reference returned stays valid while more groups
    // are added, until clearSummaryGroups.
    d->summaryGroups_.push_back(std::make_unique<SummaryGroup>(this));
    d->summariesChanged();
    return *d->summaryGroups_.back();
}

void GridView::clearSummaryGroups()
{
    d->summaryGroups_.clear();
    d->summariesChanged();
}

// The sums of the fields over the rows, as the data set adds them up.
std::vector<double> GridViewPrivate::sums(Rows rows, const std::vector<int>& fields) const
{
    return ds_->sums(fields, rows.list(), rows.size());
}

data::Value GridViewPrivate::summaryValue(Rows rows, const Column* column, SummaryKind kind) const
{
    if (kind == SummaryKind::Count)
        return data::Value(std::int64_t(rows.size()));
    // A sum over no rows is null and not 0, which makes the texts built from it leave it out. A
    // count of no rows is 0.
    if (kind != SummaryKind::Sum || rows.empty())
        return data::Value();
    return data::Value(data::round4(sums(rows, {model_->fieldIndex(column)}).front()));
}

// The footer's values are worked out together, once for each state of the
// rows (the model's generation), when one is first asked for.
data::Value GridView::footerValue(const Column* column) const
{
    const int logical = modelColumn(column);
    if (logical < 0 || !d->ds_ || !d->ds_->isActive())
        return data::Value();
    // The size is compared too, because the result is taken from the cache by the column's logical
    // index.
    if (d->footerGen_ != d->model_->generation() || d->footerCache_.size() != d->columns_.size())
        d->computeFooter();
    return d->footerCache_[size_t(logical)];
}

void GridViewPrivate::computeFooter() const
{
    footerCache_.assign(columns_.size(), data::Value());
    footerGen_ = model_->generation();
    const Rows rows = model_->root().rows();
    // Counts are filled in at once, while the sums are collected so that the data set adds them up
    // in one call. With the kinds Count, None, Sum, Sum, summed is {2, 3} and totals[0] belongs to
    // column 2.
    std::vector<size_t> summed;
    std::vector<int> fields;
    for (size_t logical = 0; logical < columns_.size(); ++logical) {
        switch (columns_[logical]->footerKind()) {
        case SummaryKind::Count:
            footerCache_[logical] = data::Value(std::int64_t(rows.size()));
            break;
        case SummaryKind::Sum:
            summed.push_back(logical);
            fields.push_back(model_->fieldIndex(int(logical)));
            break;
        case SummaryKind::None:
            break;
        }
    }
    // Without rows the summed columns keep their null value, while the counts already stand at 0.
    if (rows.empty() || fields.empty())
        return;
    const std::vector<double> totals = sums(rows, fields);
    for (size_t k = 0; k < summed.size(); ++k)
        footerCache_[summed[k]] = data::Value(data::round4(totals[k]));
}

QString GridView::footerText(const Column* column) const
{
    const data::Value v = footerValue(column);
    return v.isNull() ? QString() : formatFloat(column->footerPattern(), v.asFloat());
}

std::vector<const SummaryItem*> GridViewPrivate::groupRowItems(const Column* groupColumn) const
{
    std::vector<const SummaryItem*> out;
    // If any summary group is linked to this column, only the linked ones apply; otherwise those
    // without any link do. One linked to other columns alone is used in neither case. The pointers
    // lead into the groups' own items and hold until these change.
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

QString GridViewPrivate::groupRowText(int level, const data::Value& key, const std::vector<int>& rows) const
{
    const QList<Column*> grouped = q->groupedColumns();
    // Column levels change at once but the rows only at the rebuild, so a row may still ask for a
    // level that no longer exists.
    if (level < 0 || level >= grouped.size())
        return QString();
    const Column* gc = grouped[level];
    QString text = gc->caption() + QStringLiteral(" : ") + displayValue(*gc, key);
    QStringList parts;
    for (const SummaryItem* item : groupRowItems(gc)) {
        if (item->position != SummaryPosition::GroupRow)
            continue;
        // Yields a text such as "Caption : value (part, part)"; a null summary adds no part, and
        // without parts the brackets are left out too.
        const data::Value v = summaryValue(rows, item->column, item->kind);
        if (!v.isNull())
            parts << formatFloat(item->format, v.asFloat());
    }
    if (!parts.isEmpty())
        text += QStringLiteral(" (") + parts.join(QStringLiteral(", ")) + u')';
    return text;
}

data::Value GridViewPrivate::groupFooterValue(int level, const std::vector<int>& rows, const Column* column,
                                       QString* format) const
{
    // A footer item of a summary group that applies to this level wins over
    // the column's own group-footer kind.
    const QList<Column*> grouped = q->groupedColumns();
    // The first matching item wins. The format pointer must not be null, as it is written on both
    // ways out.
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

void GridViewPrivate::updateFooter()
{
    if (footerVisible_)
        footer_->update();
}

// Grouping or ungrouping swaps the widget and its header, so a caller should ask again and not
// keep the pointer.
QAbstractItemView* GridView::rowsView() const { return d->rows_->view(); }

QHeaderView* GridView::header() const { return d->rows_->header(); }

QAbstractItemModel* GridView::model() const { return d->model_; }

}  // namespace grid
