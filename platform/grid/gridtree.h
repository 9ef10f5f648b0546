// The tree widget inside a grid view: group rows drawn across the row,
// cell focus that skips what takes none, Enter to the next cell, and the
// view's mouse signals. Internal to the grid library.
#pragma once

#include <QTreeView>

namespace grid {

class GridViewPrivate;

class GridTree : public QTreeView {
public:
    static constexpr int kIndent = 16;   // width of one grouping level

    explicit GridTree(GridViewPrivate* d);

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

    void keyPressEvent(QKeyEvent* e) override;

    void mousePressEvent(QMouseEvent* e) override;

    void mouseDoubleClickEvent(QMouseEvent* e) override;

    // Expansion is kept by the row's first column.
    void toggle(const QModelIndex& group);

    // Group rows span the whole row: an expand button at their level in the
    // indent column, then their text.
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    QRect groupRowRect(const QRect& rowRect) const;

    QRect branchRect(const QModelIndex& group, const QRect& rowRect) const;

    void contextMenuEvent(QContextMenuEvent* e) override;

    void keyboardSearch(const QString& search) override;

    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;

    // Left and right step over hidden columns and cells that take no focus.
    QModelIndex sideStep(const QModelIndex& cur, int step) const;

    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

public:
    using QTreeView::edit;
    bool isEditing() const { return state() == EditingState; }

    // The current row is scrolled into sight when the rows are next laid out.
    void revealCurrentOnLayout() { revealPending_ = hasAutoScroll(); }
    void doItemsLayout() override;

    // Rows scroll into sight; the columns scroll only to follow the cell
    // focus moving to another column, or to an opened editor. So a grid whose
    // focus rests on a column far to the right still opens at its first column.
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

    // Posts what the open editor holds and closes it, whatever it holds.
    void finishEditing();
    // The same, but a text the grid cannot read keeps the editor open:
    // false then.
    bool postEditor();

protected:
    void scrollContentsBy(int dx, int dy) override;

private:
    // An open editor whose text the grid could not read keeps its cell:
    // neither a click nor a key leaves it before the text is corrected or
    // dropped with Esc.
    bool holdsRefusedText() const;

    GridViewPrivate* d_;
    bool revealPending_ = false;
    bool sideways_ = false;     // the scroll under way may move the columns
    bool redirecting_ = false;  // a click on a cell that takes no focus
};

}  // namespace grid
