/*
 * Adapts QTreeView to the grid: presses, keys and cursor moves are filtered here, then handed to
 * the base class or answered in place. A change of the current index ends in
 * d_->currentIndexChanged, which carries it to the data set's cursor. An open editor is left by
 * committing it and then asking holdsRefusedText whether the text was turned down; if so, the
 * focus and the editor stay. The flags sideways_ and redirecting_ hold only during a single call
 * and tell scrollTo whether the columns may move, while revealPending_ waits for the next layout.
 */
#include "gridtree.h"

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

GridTree::GridTree(GridViewPrivate* d) : QTreeView(d->q), d_(d) {}

void GridTree::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // The base call below may scroll through scrollTo, so the flag is set before it and cleared
    // after. Going from column 2 to column 5 sets it; going down a row in column 2 does not, nor
    // does the first focus after a reset, whose previous index is invalid.
    sideways_ = previous.isValid() && current.isValid() && previous.column() != current.column() && !redirecting_;
    QTreeView::currentChanged(current, previous);
    sideways_ = false;
    d_->currentIndexChanged(current);
}

void GridTree::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    // The base scrolls both ways at once, so the horizontal position is read first and put back
    // unless a sideways move is under way.
    QScrollBar* bar = horizontalScrollBar();
    const int x = bar->value();
    QTreeView::scrollTo(index, hint);
    if (!sideways_)
        bar->setValue(x);
}

bool GridTree::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // Only the change from no editor to an open one brings the column into sight; an edit call
    // during editing leaves the scroll position alone.
    const bool before = isEditing();
    const bool done = QTreeView::edit(index, trigger, event);
    if (done && !before && isEditing()) {
        sideways_ = true;
        scrollTo(index);
        sideways_ = false;
    }
    return done;
}

void GridTree::doItemsLayout()
{
    QTreeView::doItemsLayout();
    if (revealPending_) {
        // Cleared before scrolling, because scrollTo may run a pending layout and so come back
        // here.
        revealPending_ = false;
        if (currentIndex().isValid())
            scrollTo(currentIndex());
    }
}

void GridTree::keyPressEvent(QKeyEvent* e)
{
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    // With an editor open this branch is passed over; closeEditor then makes the step to the next
    // cell.
    if (enter && state() != EditingState && d_->enterNext_ &&
        RowKind(currentIndex().data(RowKindRole).toInt()) == RowKind::Data) {
        d_->moveToNextCell();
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

bool GridTree::holdsRefusedText() const
{
    const QWidget* refused = d_->delegate_->refusedEditor();
    // A refusal counts only while the refused widget is still the open editor, so one left from an
    // earlier cell blocks nothing.
    return state() == EditingState && refused && refused == d_->delegate_->openEditor();
}

void GridTree::mousePressEvent(QMouseEvent* e)
{
    if (holdsRefusedText()) {   // leaving the editor has just shown the refusal
        e->accept();
        return;
    }
    QModelIndex index = indexAt(e->position().toPoint());
    if (index.isValid() && e->button() == Qt::LeftButton &&
        RowKind(index.data(RowKindRole).toInt()) == RowKind::Group &&
        branchRect(index, visualRect(index)).contains(e->position().toPoint())) {
        toggle(index);
    }
    bool redirected = false;
    if (index.isValid() && RowKind(index.data(RowKindRole).toInt()) == RowKind::Data) {
        // The indent column has no Column, so a press there is redirected even without cell
        // selection.
        const Column* col = d_->logicalColumn(index.column());
        if (!col || (d_->cellSelect_ && !col->isFocusable())) {
            // The row takes the focus; the cell focus stays on a focusable column.
            const QModelIndex cur = currentIndex();
            const Column* curCol = cur.isValid() ? d_->logicalColumn(cur.column()) : nullptr;
            // With the focus on column 3, a press on an unfocusable column 1 lands on column 3 of
            // the pressed row. If the present column takes no focus either, the first focusable
            // one is used; with none (-1) the pressed cell is kept.
            int target = curCol && curCol->isFocusable() ? cur.column() : d_->firstFocusableColumn();
            index = target >= 0 ? index.sibling(index.row(), target) : index;
            redirected = true;
        }
        if (index != currentIndex()) {
            // A click beside the focused cell leaves the columns where they are.
            redirecting_ = redirected;
            setCurrentIndex(index);
            redirecting_ = false;
        }
    }
    // A slot on this signal may delete the grid, so no member is touched before self is tested.
    QPointer<GridTree> self(this);
    emit d_->q->mousePressed(e->button());
    if (!self)
        return;
    // The base class would make the cell under the mouse current and undo the redirection.
    if (redirected) {
        e->accept();
        return;
    }
    QTreeView::mousePressEvent(e);
}

void GridTree::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (holdsRefusedText()) {
        e->accept();
        return;
    }
    const QModelIndex index = indexAt(e->position().toPoint());
    if (e->button() == Qt::LeftButton && index.isValid() &&
        RowKind(index.data(RowKindRole).toInt()) == RowKind::Data) {
        QPointer<GridTree> self(this);
        const int row = index.data(DataRowRole).toInt();
        emit d_->q->cellDoubleClicked(d_->logicalColumn(index.column()), row);
        if (!self)
            return;
        emit d_->q->doubleClicked();
        if (!self)
            return;
    }
    QTreeView::mouseDoubleClickEvent(e);
}

void GridTree::toggle(const QModelIndex& group)
{
    const QModelIndex first = group.sibling(group.row(), 0);
    setExpanded(first, !isExpanded(first));
}

void GridTree::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (RowKind(index.data(RowKindRole).toInt()) != RowKind::Group) {
        QTreeView::drawRow(painter, option, index);
        return;
    }
    const QRect row = groupRowRect(option.rect);
    // The focus may rest on any column of the row, so row and parent are compared instead of the
    // whole index.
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
    // For an expand button spanning x 16 to 31, right() is 31, so the text starts at 34 and keeps
    // a gap.
    const QRect textRect(arrow.rect.right() + 3, row.top(), row.right() - arrow.rect.right() - 3, row.height());
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, index.data(Qt::DisplayRole).toString());
}

QRect GridTree::groupRowRect(const QRect& rowRect) const
{
    // Scans from the right for the last visible section. With visible widths 32, 100 and 80
    // scrolled by 50, the left edge is -50 and the right edge 162, a width of 212.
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

QRect GridTree::branchRect(const QModelIndex& group, const QRect& rowRect) const
{
    // The index must be a group row, as its node is read directly; both callers test the kind
    // first. Level 2 starts 32 pixels from the first section's left edge, which itself moves with
    // the scrolling.
    const int level = d_->model_->groupNode(group)->level;
    const int left = header()->sectionViewportPosition(header()->logicalIndex(0));
    return QRect(left + kIndent * level, rowRect.top(), kIndent, rowRect.height());
}

void GridTree::contextMenuEvent(QContextMenuEvent* e)
{
    if (d_->popupMenu_)
        d_->popupMenu_->exec(e->globalPos());
    else
        QTreeView::contextMenuEvent(e);
}

void GridTree::keyboardSearch(const QString& search)
{
    if (d_->incSearch_)
        QTreeView::keyboardSearch(search);
}

QModelIndex GridTree::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    // A key that leaves an open editor posts its text first.
    if (QWidget* editor = d_->delegate_->openEditor(); editor && state() == EditingState) {
        // Whether the text is refused is known only after the commit. Returning the current index
        // then means no move, and the editor stays open.
        commitData(editor);
        if (holdsRefusedText())
            return currentIndex();
    }
    const QModelIndex cur = currentIndex();
    const bool sideways = action == MoveLeft || action == MoveRight;
    const bool onData = cur.isValid() && RowKind(cur.data(RowKindRole).toInt()) == RowKind::Data;
    // The base tree's left and right may collapse an item or scroll instead of going to the
    // neighbouring cell.
    if (sideways && d_->cellSelect_ && onData)
        return sideStep(cur, action == MoveRight ? 1 : -1);
    QModelIndex next = QTreeView::moveCursor(action, modifiers);
    // Coming from a group row, a data row takes the focus on a real column.
    if (next.isValid() && RowKind(next.data(RowKindRole).toInt()) == RowKind::Data && !d_->logicalColumn(next.column())) {
        const int column = d_->logicalColumn(d_->focusColumn_) ? d_->focusColumn_ : d_->firstFocusableColumn();
        if (column >= 0)
            next = next.sibling(next.row(), column);
    }
    return next;
}

QModelIndex GridTree::sideStep(const QModelIndex& cur, int step) const
{
    QHeaderView* h = header();
    // Steps through visual positions, so moved columns are met in screen order. When no further
    // cell qualifies, the starting cell is returned and the focus stays.
    for (int v = h->visualIndex(cur.column()) + step; v >= 0 && v < h->count(); v += step) {
        const int logical = h->logicalIndex(v);
        const Column* col = d_->logicalColumn(logical);
        if (!h->isSectionHidden(logical) && col && col->isFocusable())
            return cur.sibling(cur.row(), logical);
    }
    return cur;
}

void GridTree::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Enter, Tab or leaving the editor do not close it on a text the grid
    // could not read: the clerk corrects it, or drops it with Esc.
    if (editor && editor == d_->delegate_->refusedEditor() && hint != QAbstractItemDelegate::RevertModelCache) {
        editor->setFocus();
        return;
    }
    // SubmitModelCache is the hint Enter gives. The base gets NoHint in its place, and the step
    // follows once the editor is closed.
    const bool next = hint == QAbstractItemDelegate::SubmitModelCache && d_->enterNext_;
    QTreeView::closeEditor(editor, next ? QAbstractItemDelegate::NoHint : hint);
    if (next)
        d_->moveToNextCell();
}

void GridTree::finishEditing()
{
    // False from postEditor means a refused text. The base closeEditor is then called directly,
    // because the override above would keep such an editor open.
    QWidget* editor = d_->delegate_->openEditor();
    if (!postEditor() && editor)
        QTreeView::closeEditor(editor, QAbstractItemDelegate::NoHint);
}

bool GridTree::postEditor()
{
    QWidget* editor = d_->delegate_->openEditor();
    // Nothing to post counts as success.
    if (state() != EditingState || !editor)
        return true;
    commitData(editor);
    if (holdsRefusedText()) {
        editor->setFocus();
        return false;
    }
    QTreeView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
}

void GridTree::scrollContentsBy(int dx, int dy)
{
    QTreeView::scrollContentsBy(dx, dy);
    if (dx)
        d_->updateFooter();
}

}  // namespace grid
