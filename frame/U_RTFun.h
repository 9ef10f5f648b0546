// The helper routines that every form of the module calls: server date,
// panel filters, client data sets, document numbers, grid layouts and group
// summaries, Excel export, record copies, ticks and the transfer between a
// panel of controls and a record. They keep no state; failures they report
// themselves go through the module's application object.
#pragma once

#include "data/query.h"
#include "grid/gridview.h"
#include "text/text.h"

#include <QString>
#include <QWidget>

#include <string>
#include <string_view>

namespace ui {
class ComboBox;
}

// A grid column's visibility by design, apart from what the user's layout
// shows: the column's dynamic property "designVisible" (bool).
// LoadGridLayout records it from the columns' visibility before it applies
// the layout file, for every column that has none yet, so a form that builds
// its columns and then loads its layout needs nothing more. A form that
// shows or hides a column by its own rule after that calls SetDesignVisible
// in place of Column::setVisible. A column without the property counts as
// designed the way it is shown now.
void SetDesignVisible(grid::Column& column, bool visible);
bool IsDesignVisible(const grid::Column& column);

// Copies the tagged columns of the grid that are visible by design and bound
// (their field exists in the view's data set) from the source's current row
// into the target's fields: a blank value gives 0 when the column's
// group-footer format is "0", null otherwise. False after
// "设置Cds保存信息失败!". With allColumns, hidden and unbound tagged columns
// take part too (the receivables module's rule). The table name is the
// caller's and not used.
bool AssignTaggedColumns(data::DataSet& target, grid::GridView& view, data::DataSet& source, int tag,
                         const QString& tableName, bool allColumns = false);

// The server's date (no time); 1899-12-30 after "获取当前日期发生错误!".
text::DateTime GetServerDate(data::Query& query);
text::DateTime GetServerDate2(data::Query& query);
// The server's date and time; 1899-12-30 after the same message.
text::DateTime GetServerDateTime(data::Query& query);

// A text as a string literal of a filter expression, its single quotes
// doubled.
std::string QuotedStr(std::string_view s);

// The connection the query runs on; data::Error when it has none.
data::Connection& QueryConnection(data::Query& query);

// A message box with the caption "提示" and an OK button; nothing for an
// empty text.
void ShowTip(std::string_view message);

// Condition text from the panel's direct child controls ("" when none has a
// value); the literals have their quotes doubled.
std::string BuildPanelFilter(QWidget* panel, int equalTag, int likeTag);
// Filters the data set by the text, or switches filtering off for a blank one.
void ApplyQueryFilter(data::DataSet& dataSet, const std::string& filter);

// The client data set's fields: the query's (names trimmed), then Sflag,
// Sindex, Ssel and SDefNote; it is left open and empty.
void PrepareCdsFields(data::DataSet& query, data::DataSet& cds);
// Copies the query's rows (those passing its filter) into the client data set.
void CopyQueryToCds(data::DataSet& query, data::DataSet& cds);

// Runs the statement; when it returns rows, the combo box takes their trimmed
// field Name, then an empty item (selectFirst false) or selects the first.
void FillComboFromQuery(data::Query& query, ui::ComboBox& combo, bool selectFirst, const std::string& sql);
// Appends a row holding the current row's values of the grid's columns (an
// empty row when the data set is empty).
void CopyGridRow(grid::GridView& view, data::DataSet& dataSet);
// Appends a copy of the current row; nothing on an empty data set.
void DuplicateRecord(data::DataSet& dataSet);

// A new document number from Get_SY_MaxBH; false after
// "无法生成流水号(<prefix>)", the number then empty.
bool GetNextSerialNo(data::Query& query, std::string& number, const std::string& prefix,
                     const std::string& tableName, int digits, int dated);

// Layout/<group>/<name>.dbg in the application folder; path separators in
// the group and the name are replaced, so the file stays inside Layout.
QString GridLayoutFile(const QString& name, const QString& group);
// Records the design visibility, applies the file when there is one, then
// builds the group summaries.
void LoadGridLayout(const QString& name, grid::GridView& view, const QString& group);
// Creates the folders (Layout too) when missing and writes the file.
void SaveGridLayout(const QString& name, grid::GridView& view, const QString& group);
void BuildGroupSummaries(grid::GridView& view);

// Asks for a file and writes the grid into it as .xlsx, with its messages.
void ExportGridToXls(const QString& title, grid::GridView* view);

// Sets SSel of every row that passes the filter; ends after the last row.
void SetAllSelected(data::DataSet& dataSet, bool value);
void ControlsToRecord(data::DataSet& dataSet, const QString& tableName, QWidget* panel, int tag);
void RecordToControls(data::DataSet& dataSet, QWidget* panel, int tag);
