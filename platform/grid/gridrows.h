// The widget that shows a grid view's rows. An ungrouped grid shows them in
// a table, which lays out no rows of its own; a grouped grid in a tree. Both
// share the grid's cell focus that skips what takes none, Enter to the next
// cell, editing that posts to the data set and the view's mouse signals.
// Internal to the grid library.
#pragma once

#include <QAbstractItemDelegate>
#include <QTableView>
#include <QTreeView>

class QHeaderView;

namespace grid {

class GridViewPrivate;

// What the grid view asks of its rows widget, whichever it is.
class GridRows {
public:
    static constexpr int kIndent = 16;   // width of one grouping level

    virtual ~GridRows() = default;

    virtual QAbstractItemView* view() = 0;
    virtual QHeaderView* header() const = 0;

    virtual bool isEditing() const = 0;
    // Posts what the open editor holds and closes it, whatever it holds.
    virtual void finishEditing() = 0;
    // The same, but a text the grid cannot read keeps the editor open:
    // false then.
    virtual bool postEditor() = 0;
    // Closes the open editor without posting it: its cell is going.
    virtual void dropEditor() = 0;
    // The current row is scrolled into sight when the rows are next laid out.
    virtual void revealCurrentOnLayout() = 0;
    // The columns scroll to x when the rows are next laid out.
    virtual void keepColumnsAt(int x) = 0;

    // Groups; a table has none.
    virtual bool isExpanded(const QModelIndex& index) const = 0;
    virtual void setExpanded(const QModelIndex& index, bool on) = 0;
    virtual void expandAll() = 0;
    virtual void collapseAll() = 0;
    virtual QModelIndex indexBelow(const QModelIndex& index) const = 0;

protected:
    // Expansion is kept by the row's first column.
    virtual void toggle(const QModelIndex& group) = 0;
    // The expand button of a group row.
    virtual bool onBranch(const QModelIndex& group, const QPoint& pos) const = 0;
};

template <class Base>
class GridRowsView : public Base, public GridRows {
public:
    using CursorAction = typename Base::CursorAction;
    using ScrollHint = typename Base::ScrollHint;

    explicit GridRowsView(GridViewPrivate* d);

    QAbstractItemView* view() override { return this; }
    bool isEditing() const override { return this->state() == QAbstractItemView::EditingState; }
    void finishEditing() override;
    bool postEditor() override;
    void dropEditor() override;
    void revealCurrentOnLayout() override { revealPending_ = this->hasAutoScroll(); }
    void keepColumnsAt(int x) override { pendingX_ = x; }

    using Base::edit;
    void doItemsLayout() override;

    // Rows scroll into sight; the columns scroll only to follow the cell
    // focus moving to another column, or to an opened editor. So a grid whose
    // focus rests on a column far to the right still opens at its first column.
    void scrollTo(const QModelIndex& index, ScrollHint hint = Base::EnsureVisible) override;

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void keyboardSearch(const QString& search) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    bool edit(const QModelIndex& index, QAbstractItemView::EditTrigger trigger, QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

    // The view's own step of the cursor.
    virtual QModelIndex step(CursorAction action, Qt::KeyboardModifiers modifiers)
    {
        return Base::moveCursor(action, modifiers);
    }

    // Left and right step over hidden columns and cells that take no focus.
    QModelIndex sideStep(const QModelIndex& cur, int step) const;

    GridViewPrivate* d_;

private:
    // An open editor whose text the grid could not read keeps its cell:
    // neither a click nor a key leaves it before the text is corrected or
    // dropped with Esc.
    bool holdsRefusedText() const;

    bool revealPending_ = false;
    int pendingX_ = -1;
    bool sideways_ = false;     // the scroll under way may move the columns
    bool redirecting_ = false;  // a click on a cell that takes no focus
};

// The rows of a grouped grid: group rows drawn across the row, an expand
// button at their level in the indent column, then their text.
class GridTree : public GridRowsView<QTreeView> {
public:
    explicit GridTree(GridViewPrivate* d);

    QHeaderView* header() const override { return QTreeView::header(); }
    bool isExpanded(const QModelIndex& index) const override { return QTreeView::isExpanded(index); }
    void setExpanded(const QModelIndex& index, bool on) override { QTreeView::setExpanded(index, on); }
    void expandAll() override { QTreeView::expandAll(); }
    void collapseAll() override { QTreeView::collapseAll(); }
    QModelIndex indexBelow(const QModelIndex& index) const override { return QTreeView::indexBelow(index); }

protected:
    void toggle(const QModelIndex& group) override;
    bool onBranch(const QModelIndex& group, const QPoint& pos) const override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QRect groupRowRect(const QRect& rowRect) const;
    QRect branchRect(const QModelIndex& group, const QRect& rowRect) const;
};

// The rows of an ungrouped grid, drawn as the tree draws them: no grid lines,
// no row header, rows of one height; the keys move as in the tree.
class GridTable : public GridRowsView<QTableView> {
public:
    explicit GridTable(GridViewPrivate* d);

    QHeaderView* header() const override { return horizontalHeader(); }
    bool isExpanded(const QModelIndex&) const override { return false; }
    void setExpanded(const QModelIndex&, bool) override {}
    void expandAll() override {}
    void collapseAll() override {}
    QModelIndex indexBelow(const QModelIndex& index) const override;

    void doItemsLayout() override;

protected:
    void toggle(const QModelIndex&) override {}
    bool onBranch(const QModelIndex&, const QPoint&) const override { return false; }
    QModelIndex step(CursorAction action, Qt::KeyboardModifiers modifiers) override;
};

}  // namespace grid
