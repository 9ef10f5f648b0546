/*
 * Gives the grid's tree and table views one way of handling focus, editing, clicks and scrolling,
 * then adds what is special to each. Cursor keys reach moveCursor(), which first posts an open
 * editor and then asks sideStep() or the view's own step() for the target; currentChanged() passes
 * the new index on to the grid. sideways_ and redirecting_ are raised just around a call and
 * together decide whether scrollTo() may move the columns. Text the delegate refused keeps its
 * editor open, so the mouse, cursor and closing code tests for it.
 */
#include "gridrows.h"

#include "griddelegate.h"
#include "gridmodel.h"
#include "gridview_p.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>

namespace grid {

namespace {

// An invalid index gives an empty variant and so RowKind(0), whichever kind that is; the mouse and
// cursor code therefore tests isValid() first.
RowKind kindOf(const QModelIndex& index) { return RowKind(index.data(RowKindRole).toInt()); }

}  // namespace

template <class Base>
GridRowsView<Base>::GridRowsView(GridViewPrivate* d) : Base(d->q), d_(d)
{
}

template <class Base>
void GridRowsView<Base>::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // Set before the base call because that call may itself scroll to the new index. Going from
    // column 2 to 3 lets the columns scroll; going from row 5 to 6 within column 2 does not.
    sideways_ = previous.isValid() && current.isValid() && previous.column() != current.column() && !redirecting_;
    Base::currentChanged(current, previous);
    sideways_ = false;
    d_->currentIndexChanged(current);
}

// The base class may scroll both ways to show the index. Unless the move was sideways, the
// horizontal position is put back, so that walking down the rows never shifts the columns.
template <class Base>
void GridRowsView<Base>::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    QScrollBar* bar = this->horizontalScrollBar();
    const int x = bar->value();
    Base::scrollTo(index, hint);
    if (!sideways_)
        bar->setValue(x);
}

template <class Base>
bool GridRowsView<Base>::edit(const QModelIndex& index, QAbstractItemView::EditTrigger trigger, QEvent* event)
{
    const bool before = isEditing();
    const bool done = Base::edit(index, trigger, event);
    // Only an editor opened by this very call is scrolled fully into view, sideways too; one that
    // was already open leaves the columns alone.
    if (done && !before && isEditing()) {
        sideways_ = true;
        scrollTo(index);
        sideways_ = false;
    }
    return done;
}

template <class Base>
void GridRowsView<Base>::doItemsLayout()
{
    Base::doItemsLayout();
    // A scroll bar clamps its value to its current range, so the remembered position is applied
    // only after the base layout. -1 means none is waiting, and resetting to it makes the restore
    // happen once.
    if (pendingX_ >= 0) {
        this->horizontalScrollBar()->setValue(pendingX_);
        pendingX_ = -1;
    }
    if (revealPending_) {
        // Cleared before scrolling, since scrollTo() can run a layout that is still due and would
        // come back here.
        revealPending_ = false;
        if (this->currentIndex().isValid())
            scrollTo(this->currentIndex());
    }
}

template <class Base>
void GridRowsView<Base>::keyPressEvent(QKeyEvent* e)
{
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    // With an editor open this branch is skipped: Enter then ends the edit, and closeEditor()
    // makes the move to the next cell.
    if (enter && !isEditing() && d_->enterNext_ && kindOf(this->currentIndex()) == RowKind::Data) {
        d_->moveToNextCell();
        e->accept();
        return;
    }
    if (enter && kindOf(this->currentIndex()) == RowKind::Group) {
        toggle(this->currentIndex());
        e->accept();
        return;
    }
    Base::keyPressEvent(e);
}

// True only while the refused editor is the one now open; a refusal left over from another editor
// does not count.
template <class Base>
bool GridRowsView<Base>::holdsRefusedText() const
{
    const QWidget* refused = d_->delegate_->refusedEditor();
    return isEditing() && refused && refused == d_->delegate_->openEditor();
}

template <class Base>
void GridRowsView<Base>::mousePressEvent(QMouseEvent* e)
{
    if (holdsRefusedText()) {   // leaving the editor has just shown the refusal
        e->accept();
        return;
    }
    QModelIndex index = this->indexAt(e->position().toPoint());
    if (index.isValid() && e->button() == Qt::LeftButton && kindOf(index) == RowKind::Group &&
        onBranch(index, e->position().toPoint())) {
        toggle(index);
    }
    bool redirected = false;
    if (index.isValid() && kindOf(index) == RowKind::Data) {
        const Column* col = d_->logicalColumn(index.column());
        // Example: the focus is in column 3 and the click lands in row 7 on column 5, which takes
        // no focus; the target is row 7, column 3. If the current column cannot serve, the first
        // focusable one does, and with none at all (a negative result) the clicked index stays.
        if (!col || (d_->cellSelect_ && !col->isFocusable())) {
            // The row takes the focus; the cell focus stays on a focusable column.
            const QModelIndex cur = this->currentIndex();
            const Column* curCol = cur.isValid() ? d_->logicalColumn(cur.column()) : nullptr;
            int target = curCol && curCol->isFocusable() ? cur.column() : d_->firstFocusableColumn();
            index = target >= 0 ? index.sibling(index.row(), target) : index;
            redirected = true;
        }
        if (index != this->currentIndex()) {
            // A click beside the focused cell leaves the columns where they are.
            redirecting_ = redirected;
            // currentChanged() runs inside this call and reads redirecting_, so the flag must be
            // up before it and down right after.
            this->setCurrentIndex(index);
            redirecting_ = false;
        }
    }
    // A slot connected to the signal may delete this view; after that no member may be touched,
    // hence the guard.
    QPointer<QAbstractItemView> self(this);
    emit d_->q->mousePressed(e->button());
    if (!self)
        return;
    // The base class would make the clicked cell current and so undo the redirection.
    if (redirected) {
        e->accept();
        return;
    }
    Base::mousePressEvent(e);
}

template <class Base>
void GridRowsView<Base>::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (holdsRefusedText()) {
        e->accept();
        return;
    }
    const QModelIndex index = this->indexAt(e->position().toPoint());
    if (e->button() == Qt::LeftButton && index.isValid() && kindOf(index) == RowKind::Data) {
        // Two signals go out, and either may end in the view's deletion, so the guard is tested
        // after each. The row is read beforehand, and the column passed is null where the section
        // has no grid column.
        QPointer<QAbstractItemView> self(this);
        const int row = index.data(DataRowRole).toInt();
        emit d_->q->cellDoubleClicked(d_->logicalColumn(index.column()), row);
        if (!self)
            return;
        emit d_->q->doubleClicked();
        if (!self)
            return;
    }
    Base::mouseDoubleClickEvent(e);
}

template <class Base>
void GridRowsView<Base>::contextMenuEvent(QContextMenuEvent* e)
{
    if (d_->popupMenu_)
        d_->popupMenu_->exec(e->globalPos());
    else
        Base::contextMenuEvent(e);
}

// With incSearch_ off, typed characters do not move the current row.
template <class Base>
void GridRowsView<Base>::keyboardSearch(const QString& search)
{
    if (d_->incSearch_)
        Base::keyboardSearch(search);
}

template <class Base>
QModelIndex GridRowsView<Base>::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    // A key that leaves an open editor posts its text first.
    if (QWidget* editor = d_->delegate_->openEditor(); editor && isEditing()) {
        // Whether the text is accepted is known only after the commit. If refused, the cursor
        // stays put; if accepted, the current index is read afterwards, because a posted value can
        // move its row.
        this->commitData(editor);
        if (holdsRefusedText())
            return this->currentIndex();
    }
    const QModelIndex cur = this->currentIndex();
    const bool sideways = action == Base::MoveLeft || action == Base::MoveRight;
    const bool onData = cur.isValid() && kindOf(cur) == RowKind::Data;
    // Left and right between cells never reach step(), which is where the table scrolls its
    // columns instead.
    if (sideways && d_->cellSelect_ && onData)
        return sideStep(cur, action == Base::MoveRight ? 1 : -1);
    QModelIndex next = step(action, modifiers);
    // Coming from a group row, a data row takes the focus on a real column.
    if (next.isValid() && kindOf(next) == RowKind::Data && !d_->logicalColumn(next.column())) {
        // The remembered focus column is used while it still names a column, otherwise the first
        // focusable one; if there is none, the index is left as it was.
        const int column = d_->logicalColumn(d_->focusColumn_) ? d_->focusColumn_ : d_->firstFocusableColumn();
        if (column >= 0)
            next = next.sibling(next.row(), column);
    }
    return next;
}

// Walks the sections in the order shown on screen, not by logical number, as the user may have
// moved them. Step must be 1 or -1. From visual position 1 with position 2 hidden, a step of 1
// lands on position 3; past either end the current cell is returned, without wrapping.
template <class Base>
QModelIndex GridRowsView<Base>::sideStep(const QModelIndex& cur, int step) const
{
    QHeaderView* h = header();
    for (int v = h->visualIndex(cur.column()) + step; v >= 0 && v < h->count(); v += step) {
        const int logical = h->logicalIndex(v);
        const Column* col = d_->logicalColumn(logical);
        if (!h->isSectionHidden(logical) && col && col->isFocusable())
            return cur.sibling(cur.row(), logical);
    }
    return cur;
}

template <class Base>
void GridRowsView<Base>::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Enter, Tab or leaving the editor do not close it on a text the grid
    // could not read: the clerk corrects it, or drops it with Esc.
    if (editor && editor == d_->delegate_->refusedEditor() && hint != QAbstractItemDelegate::RevertModelCache) {
        editor->setFocus();
        return;
    }
    // The base class gets NoHint here, so it does not also submit the model. The move comes last,
    // once the editor is closed.
    const bool next = hint == QAbstractItemDelegate::SubmitModelCache && d_->enterNext_;
    Base::closeEditor(editor, next ? QAbstractItemDelegate::NoHint : hint);
    if (next)
        d_->moveToNextCell();
}

// Ends the edit whatever happens: text that can be read is posted, refused text is dropped. The
// base closeEditor() is called directly because the override would keep a refused editor open.
template <class Base>
void GridRowsView<Base>::finishEditing()
{
    QWidget* editor = d_->delegate_->openEditor();
    if (!postEditor() && editor)
        Base::closeEditor(editor, QAbstractItemDelegate::NoHint);
}

// Returns true if nothing was being edited or the text was posted and the editor closed; false if
// the text was refused, with the editor still open and focused again.
template <class Base>
bool GridRowsView<Base>::postEditor()
{
    QWidget* editor = d_->delegate_->openEditor();
    if (!isEditing() || !editor)
        return true;
    this->commitData(editor);
    if (holdsRefusedText()) {
        editor->setFocus();
        return false;
    }
    Base::closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
}

// Closes without committing, so the typed text is lost, refused or not.
template <class Base>
void GridRowsView<Base>::dropEditor()
{
    if (QWidget* editor = d_->delegate_->openEditor(); editor && isEditing())
        Base::closeEditor(editor, QAbstractItemDelegate::NoHint);
}

template <class Base>
void GridRowsView<Base>::scrollContentsBy(int dx, int dy)
{
    Base::scrollContentsBy(dx, dy);
    // The footer follows the columns, so only horizontal movement concerns it.
    if (dx)
        d_->updateFooter();
}

// The member templates are defined in this source file, so each base class in use has to be
// instantiated here; a further one would need its own line or fail to link.
template class GridRowsView<QTreeView>;
template class GridRowsView<QTableView>;

// ---- the tree

GridTree::GridTree(GridViewPrivate* d) : GridRowsView<QTreeView>(d) {}

// In a tree view the branches hang off column 0, so a cell anywhere in the group's row is mapped
// there first.
void GridTree::toggle(const QModelIndex& group)
{
    const QModelIndex first = group.sibling(group.row(), 0);
    QTreeView::setExpanded(first, !QTreeView::isExpanded(first));
}

bool GridTree::onBranch(const QModelIndex& group, const QPoint& pos) const
{
    // Only the top and height of visualRect() count here; branchRect() works out the horizontal
    // part itself.
    return branchRect(group, visualRect(group)).contains(pos);
}

void GridTree::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (kindOf(index) != RowKind::Group) {
        QTreeView::drawRow(painter, option, index);
        return;
    }
    const QRect row = groupRowRect(option.rect);
    // Row and parent are compared but not the column, so the whole band is highlighted whichever
    // column is current.
    const bool current = currentIndex().isValid() && currentIndex().row() == index.row() &&
                         currentIndex().parent() == index.parent();
    const QPalette::ColorGroup cg = hasFocus() ? QPalette::Active : QPalette::Inactive;
    painter->fillRect(row, current ? option.palette.brush(cg, QPalette::Highlight)
                                   : index.data(Qt::BackgroundRole).value<QBrush>());
    QStyleOption arrow;
    // initFrom() fills in the widget's own rectangle and state, so the arrow's must be set after
    // it.
    arrow.initFrom(this);
    arrow.rect = branchRect(index, option.rect);
    arrow.state = QStyle::State_Item | QStyle::State_Children |
                  (QTreeView::isExpanded(index) ? QStyle::State_Open : QStyle::State_None);
    style()->drawPrimitive(QStyle::PE_IndicatorBranch, &arrow, painter, this);
    painter->setPen(option.palette.color(cg, current ? QPalette::HighlightedText : QPalette::Text));
    // QRect::right() is the last pixel inside. With the arrow ending at 15 and the row at 299, the
    // text starts at 18 and is 281 wide, ending at 298.
    const QRect textRect(arrow.rect.right() + 3, row.top(), row.right() - arrow.rect.right() - 3, row.height());
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, index.data(Qt::DisplayRole).toString());
}

// Spans from the first section to the end of the last visible one, in viewport coordinates that
// follow scrolling. For widths 20, 100 and 80, the last hidden, scrolled by 30: left is -30, right
// is 90, width 120.
QRect GridTree::groupRowRect(const QRect& rowRect) const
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

// The group index must have a node, whose level is read. Level 0 starts at the first section's
// left edge, level 2 two kIndent steps further right.
QRect GridTree::branchRect(const QModelIndex& group, const QRect& rowRect) const
{
    const int level = d_->model_->groupNode(group)->level;
    const int left = header()->sectionViewportPosition(header()->logicalIndex(0));
    return QRect(left + kIndent * level, rowRect.top(), kIndent, rowRect.height());
}

// ---- the table

GridTable::GridTable(GridViewPrivate* d) : GridRowsView<QTableView>(d)
{
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    verticalHeader()->hide();
    // Though hidden, this header still sets the row heights. Fixed mode leaves them to
    // doItemsLayout(), and the minimum of 1 keeps the style's lower limit from overriding a small
    // height.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);
    // The tree's header look.
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

QModelIndex GridTable::indexBelow(const QModelIndex& index) const
{
    return index.isValid() ? index.sibling(index.row() + 1, index.column()) : QModelIndex();
}

// Rows are as high as the tree makes them: the first row's height.
void GridTable::doItemsLayout()
{
    if (model() && model()->rowCount() > 0) {
        const int height = sizeHintForRow(0);
        // Set before the base layout so that it uses the new height, and only on a difference, as
        // changing the header may call for another layout.
        if (height > 0 && height != verticalHeader()->defaultSectionSize())
            verticalHeader()->setDefaultSectionSize(height);
    }
    GridRowsView<QTableView>::doItemsLayout();
}

// Home and End go to the first and last row, keeping the column; left and
// right without a cell focus scroll the columns.
QModelIndex GridTable::step(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex cur = currentIndex();
    const int rows = model() ? model()->rowCount() : 0;
    switch (action) {
    case MoveHome:
    case MoveEnd:
        // With no current cell or no rows there is nothing to take the column from, so the base
        // class decides.
        if (!cur.isValid() || rows == 0)
            break;
        return cur.sibling(action == MoveHome ? 0 : rows - 1, cur.column());
    case MoveLeft:
    case MoveRight: {
        // The current index is returned unchanged, so only the view scrolls, by one step and
        // within the bar's range.
        QScrollBar* bar = horizontalScrollBar();
        bar->setValue(bar->value() + (action == MoveRight ? bar->singleStep() : -bar->singleStep()));
        return cur;
    }
    default:
        break;
    }
    return GridRowsView<QTableView>::step(action, modifiers);
}

}  // namespace grid
