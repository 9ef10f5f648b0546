// The helper routines that every form of the module calls. RTFunData.h holds
// the data half (server date, document numbers, quoting, client data sets);
// this is the widget half: the same routines that show their failure at
// once, panel filters, grid layouts and group summaries, Excel export, grid
// row copies and the transfer between a panel of controls and a record.
// They keep no state; what they show goes through the module's application
// object.
#pragma once

#include "RTFunData.h"

#include "data/query.h"
#include "grid/gridview.h"
#include "text/text.h"

#include <QString>
#include <QWidget>

#include <string>
#include <string_view>
#include <vector>

namespace ui {
class Application;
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
// The fields that AssignTaggedColumns copies, with their blank-as-0 rule,
// for a save that runs without the grid.
std::vector<SavedField> SavedFields(grid::GridView& view, int tag, bool allColumns = false);

// The server's date (no time); 1899-12-30 after "获取当前日期发生错误!".
// What each data-half routine of the same name does, its message shown.
text::DateTime GetServerDate(data::Query& query);
text::DateTime GetServerDate2(data::Query& query);
// The server's date and time; 1899-12-30 after the same message.
text::DateTime GetServerDateTime(data::Query& query);

// A cell text the grid refuses (no number, no date, a post the data set
// refused) reaches the clerk through the application's error display, e.g.
// "无效的数值: abc."; a text it cannot read also keeps its cell's editor
// open (GridView::postEditor).
void ShowCellRefusals(grid::GridView& view);

// A message box with the caption "提示" and an OK button; nothing for an
// empty text.
void ShowTip(std::string_view message);
// The outcome's messages, each in its box, in order.
void ShowOutcome(const frame::Outcome& outcome);
// The error display of a window's handler: a database's error (data::Error)
// under the window's own message, the database's text as the detail (a lost
// connection to the server under the message that says so); any other error
// with its own text.
inline constexpr char kHandlerFailed[] = "操作失败!";
void ShowError(ui::Application& app, const QString& message, const std::exception& error);

// Condition text from the panel's direct child controls ("" when none has a
// value); the literals have their quotes doubled.
std::string BuildPanelFilter(QWidget* panel, int equalTag, int likeTag);

// Runs the statement; when it returns rows, the combo box takes their trimmed
// field Name, then an empty item (selectFirst false) or selects the first.
void FillComboFromQuery(data::Query& query, ui::ComboBox& combo, bool selectFirst, const std::string& sql);
// Appends a row holding the current row's values of the grid's columns (an
// empty row when the data set is empty).
void CopyGridRow(grid::GridView& view, data::DataSet& dataSet);

// A new document number from Get_SY_MaxBH; false after
// "无法生成流水号(<prefix>)", the number then empty.
bool GetNextSerialNo(data::Query& query, std::string& number, const std::string& prefix,
                     const std::string& tableName, int digits, int dated);

// Layout/<group>/<name>.dbg in the folder of saved settings, where
// SaveGridLayout writes it; path separators in the group and the name are
// replaced, so the file stays inside Layout.
QString GridLayoutFile(const QString& name, const QString& group);
// Records the design visibility, applies the file when there is one (the
// user's own, else the one shipped in the application folder), then builds
// the group summaries.
void LoadGridLayout(const QString& name, grid::GridView& view, const QString& group);
// Creates the folders (Layout too) when missing and writes the file. A file
// that cannot be written is told to the clerk (the error display) and the
// caller goes on: a window always closes.
void SaveGridLayout(const QString& name, grid::GridView& view, const QString& group);
void BuildGroupSummaries(grid::GridView& view);

// Asks for a file and writes the grid into it as .xlsx, with its messages.
void ExportGridToXls(const QString& title, grid::GridView* view);

void ControlsToRecord(data::DataSet& dataSet, const QString& tableName, QWidget* panel, int tag);
void RecordToControls(data::DataSet& dataSet, QWidget* panel, int tag);
