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

namespace ui {
class ComboBox;
}

// Copies the tagged, visible, bound columns of the grid from the source's
// current row into the target's fields. False after "设置Cds保存信息失败!".
// With allColumns, hidden and unbound tagged columns take part too (the
// receivables module's rule).
bool AssignTaggedColumns(data::DataSet& target, grid::GridView& view, data::DataSet& source, int tag,
                         const QString& tableName, bool allColumns = false);

// The server's date (no time); 1899-12-30 after "获取当前日期发生错误!".
text::DateTime GetServerDate(data::Query& query);
text::DateTime GetServerDate2(data::Query& query);
// The server's date and time; 1899-12-30 after the same message.
text::DateTime GetServerDateTime(data::Query& query);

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

void FillComboFromQuery(data::Query& query, ui::ComboBox& combo, bool selectFirst, const std::string& sql);
void CopyGridRow(grid::GridView& view, data::DataSet& dataSet);
void DuplicateRecord(data::DataSet& dataSet);

// A new document number from Get_SY_MaxBH; false after "无法生成流水号(<prefix>)".
bool GetNextSerialNo(data::Query& query, std::string& number, const std::string& prefix,
                     const std::string& tableName, int digits, int dated);

// Layout/<group>/<name>.dbg beside the host's executable.
QString GridLayoutFile(const QString& name, const QString& group);
void LoadGridLayout(const QString& name, grid::GridView& view, const QString& group);
void SaveGridLayout(const QString& name, grid::GridView& view, const QString& group);
void BuildGroupSummaries(grid::GridView& view);

// Asks for a file and writes the grid into it, with its messages.
void ExportGridToXls(const QString& title, grid::GridView* view);

void SetAllSelected(data::DataSet& dataSet, bool value);
void ControlsToRecord(data::DataSet& dataSet, const QString& tableName, QWidget* panel, int tag);
void RecordToControls(data::DataSet& dataSet, QWidget* panel, int tag);
