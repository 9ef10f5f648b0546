// The widgets of the column and filter specs: every window turns its
// ColumnSpec rows into grid columns, and its FilterSpec rows into panel
// controls, here; it adds what only its family does (editors, pick lists,
// tags) to what these return.
#pragma once

#include "Specs.h"

#include "grid/gridview.h"

#include <QString>
#include <QWidget>

namespace frame {

// The described column appended to the view: caption, width, shown by
// design, footer summary, group-footer format "0" where a blank cell reads
// as 0, the look of a money or price field (IsMoneyField, IsPriceField), and
// objectName the column's own name or else namePrefix + field.
grid::Column* AddColumn(grid::GridView& view, const ColumnSpec& column,
                        const QString& namePrefix = QStringLiteral("v1"));

// The filter's control, a child of parent: an edit, or a drop-down list of
// its items (with the empty entry chosen, first unless the items place it,
// where the filter asks for one, else with nothing chosen), named after the
// filter and tagged with its tag.
QWidget* NewFilterControl(const FilterSpec& filter, QWidget* parent);

}  // namespace frame
