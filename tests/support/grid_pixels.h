// Where a grid view draws a column's caption, a row and a column's footer,
// in the view's own coordinates (those of view->grab()).
#pragma once

#include "grid/gridview.h"

#include <QHeaderView>
#include <QRect>
#include <QTreeView>
#include <QWidget>

namespace pixels {

// The column's band across the rows area, without its borders.
inline QRect columnBand(const grid::GridView& view, const grid::Column* column)
{
    const QAbstractItemView* tree = view.rowsView();
    const QHeaderView* head = view.header();
    const int logical = view.modelColumn(column);
    const int x = tree->viewport()->mapTo(&view, QPoint(0, 0)).x() + head->sectionViewportPosition(logical);
    return QRect(x + 4, 0, head->sectionSize(logical) - 8, view.height());
}

inline QRect headerCell(const grid::GridView& view, const grid::Column* column)
{
    const QHeaderView* head = view.header();
    const QRect band = columnBand(view, column);
    return QRect(band.x(), head->mapTo(&view, QPoint(0, 0)).y() + 2, band.width(), head->height() - 4);
}

inline QRect footerCell(const grid::GridView& view, const grid::Column* column)
{
    const QWidget* footer = view.findChild<QWidget*>(QStringLiteral("footer"));
    if (!footer)
        return {};
    const QRect band = columnBand(view, column);
    const QRect strip = QRect(footer->mapTo(&view, QPoint(0, 0)), footer->size()).adjusted(0, 3, 0, -3);
    return QRect(band.x(), strip.y(), band.width(), strip.height());
}

// The row of the data set's record across the rows area (a flat view).
inline QRect rowBand(const grid::GridView& view, int row)
{
    const QAbstractItemView* tree = view.rowsView();
    const QRect cell = tree->visualRect(tree->model()->index(row, 0));
    const QPoint origin = tree->viewport()->mapTo(&view, QPoint(0, 0));
    return QRect(origin.x(), origin.y() + cell.top(), tree->viewport()->width(), cell.height());
}

}  // namespace pixels
