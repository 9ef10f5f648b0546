// The data half of the module's helper routines: the server's date, document
// numbers, quoting, the query's connection and the client data sets. They
// run SQL and touch data sets only; a failure goes into the caller's
// outcome, which the window shows (U_RTFun.h adds the widget half, whose
// routines of the same names show it at once).
#pragma once

#include "Outcome.h"

#include "database/document_numbers.h"

#include "data/query.h"
#include "text/text.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Keeps a data set's controls disabled for a scope, also when a step in
// between throws.
class ControlsDisabled {
public:
    explicit ControlsDisabled(data::DataSet& ds) : ds_(ds) { ds_.disableControls(); }
    ~ControlsDisabled() { ds_.enableControls(); }
    ControlsDisabled(const ControlsDisabled&) = delete;
    ControlsDisabled& operator=(const ControlsDisabled&) = delete;

private:
    data::DataSet& ds_;
};

// A text as a string literal of a filter expression, its single quotes
// doubled.
std::string QuotedStr(std::string_view s);

// The connection the query runs on; data::Error when it has none.
data::Connection& QueryConnection(data::Query& query);

// The server's date (no time) or date and time; 1899-12-30 after the
// outcome took "获取当前日期发生错误!" (caption "提示信息").
text::DateTime GetServerDate(data::Query& query, frame::Outcome& outcome);
text::DateTime GetServerDate2(data::Query& query, frame::Outcome& outcome);
text::DateTime GetServerDateTime(data::Query& query, frame::Outcome& outcome);

// A new document number from Get_SY_MaxBH; false after the outcome took
// "无法生成流水号(<prefix>)" (caption "提示信息", information icon), the
// number then empty.
bool GetNextSerialNo(data::Query& query, std::string& number, const std::string& prefix,
                     const std::string& tableName, int digits, int dated, frame::Outcome& outcome);
// The next number of the kind: its prefix, the day and its digits, in its
// table.
bool GetNextSerialNo(data::Query& query, std::string& number, const database::NumberKind& kind,
                     frame::Outcome& outcome);

// A field that a save copies from a line into the stored row; a blank value
// gives 0 where blankIsZero, null otherwise.
struct SavedField {
    std::string field;
    bool blankIsZero = false;
};

// Copies the fields from the source's current row into the target's, in
// order; false after the outcome took "设置Cds保存信息失败!" (the fields
// before the failing one are copied).
bool AssignSavedFields(data::DataSet& target, const data::DataSet& source, const std::vector<SavedField>& fields,
                       frame::Outcome& outcome);

// Filters the data set by the text, or switches filtering off for a blank one.
void ApplyQueryFilter(data::DataSet& dataSet, const std::string& filter);

// The client data set's fields: the query's (names trimmed), then Sflag,
// Sindex, Ssel and SDefNote; it is left open and empty.
void PrepareCdsFields(data::DataSet& query, data::DataSet& cds);
// Copies the query's rows (those passing its filter) into the client data set.
void CopyQueryToCds(data::DataSet& query, data::DataSet& cds);
// What PrepareCdsFields and CopyQueryToCds would leave, done in place when
// the client data set's fields are still the query's: the query's rows stay
// shared, those its filter passes show, edits and ticks made since go.
// False, with nothing done, when the fields differ.
bool FollowQueryView(data::DataSet& query, data::DataSet& cds);
// Both steps (or FollowQueryView where it can), the client data set's
// controls disabled meanwhile.
void RebuildCds(data::DataSet& query, data::DataSet& cds);
// Runs the query anew: closes it, clears its statement and parameters, lets
// build add them, opens it and rebuilds the client data set from the rows
// that pass its filter (the filter stays as it was).
void Requery(data::Query& query, data::DataSet& cds, const std::function<void(data::Query&)>& build);

// Appends a row holding the current row's trimmed texts of the fields (a
// blank name or text sets nothing).
void AppendRowTexts(data::DataSet& dataSet, const std::vector<std::string>& fields);
// Appends a copy of the current row; nothing on an empty data set.
void DuplicateRecord(data::DataSet& dataSet);
// Sets SSel of every row that passes the filter; ends after the last row.
void SetAllSelected(data::DataSet& dataSet, bool value);
