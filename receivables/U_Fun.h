// The receivables module's own helper routines: a grid column's pick list
// from a query, a column filled down through every row, and the export in
// which the clerk chooses the columns. The rest of the family is the frame's
// (frame/U_RTFun.h).
#pragma once

#include "frame/U_RTFun.h"

#include "data/query.h"
#include "grid/gridview.h"

#include <QString>

#include <string>

namespace dalvren {
// AssignTaggedColumns as this module runs it: every column of the tag takes
// part, the hidden ones too.
inline bool AssignTaggedColumns(data::DataSet& target, grid::GridView& view, data::DataSet& source, int tag,
                                const QString& tableName)
{
    return ::AssignTaggedColumns(target, view, source, tag, tableName, true);
}
}  // namespace dalvren

// The code behind a pick-list item whose text is a name. The column keeps
// it in the item itself (PickItem::code), so the column owns it and nothing
// is left to free.
struct TA {
    QString Code;
};
// The TA of a pick item.
TA ItemCode(const grid::Column& column, int item);

// Runs the statement on the query and fills the column's pick list: mode 1
// items carry the trimmed result column Code, mode 0 plain items, any other
// mode no items; the trimmed result column name is the text (names ignore
// letter case). Rows came back and noEmptyItem is false: one empty item at the
// end. A failing statement raises data::Error to the caller.
void FillColumnComboItems(data::Query& query, grid::Column& column, const std::string& sql, bool noEmptyItem,
                          int mode);

// Spreads the focused cell's value (trimmed; empty gives null) over the
// focused column's field in every row of the data set, together with the
// companion field that the column's group format names. Only the data set
// changes; it is left on its last row. A focused column without a field of
// the data set raises data::Error.
void FillColumnDown(grid::GridView& view, data::DataSet& cds);

// The export field chooser over the view's columns and the list's rows
// (the list query, or the rows a register window keeps; none: nothing
// happens). An error reaches the application's error display.
void ExportWithFieldChoice(grid::GridView& view, data::DataSet& query, const QString& title);
