// Cell editors and cell painting of a grid view. Internal to the grid library.
#pragma once

#include <QPointer>
#include <QStyledItemDelegate>

namespace grid {

class GridViewPrivate;

class GridDelegate : public QStyledItemDelegate {
public:
    explicit GridDelegate(GridViewPrivate* d);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* openEditor() const { return editor_; }   // the editor last created, while it lives
    // The editor whose text the grid could not read at its last commit; it
    // stays open (GridRowsView::closeEditor).
    QWidget* refusedEditor() const { return refused_; }

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    QWidget* makeEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    QRect checkRect(const QStyleOptionViewItem& option) const;
    static void toggle(QAbstractItemModel* model, const QModelIndex& index);

    GridViewPrivate* d_;
    mutable QPointer<QWidget> editor_;
    mutable QPointer<QWidget> refused_;
};

}  // namespace grid
