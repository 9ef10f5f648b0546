/*
 * Fetches dates and document numbers from the server and keeps client data sets filled from
 * queries. The server helpers catch exceptions and put a message into the caller's outcome, so
 * callers test the result instead of catching. On the data set side Requery reopens a query and
 * hands it to RebuildCds, which first tries FollowQueryView in place and otherwise redefines the
 * fields and copies the rows. Both routes take the field list from addCdsFieldDefs and the added
 * values from cdsFixedValues, which keeps their results alike.
 */
#include "RTFunData.h"

#include <algorithm>
#include <exception>

using data::DataSet;
using data::Value;
using frame::Outcome;
using text::trim;

namespace {

// Doubles as the failure result of serverDate. RequireServerDate compares with the same day, so
// the two must change together.
text::DateTime emptyDate() { return text::DateTime::fromParts(1899, 12, 30); }

text::DateTime serverDate(data::Query& query, bool withTime, Outcome& outcome)
{
    try {
        query.close();
        query.sql().clear();
        query.sql().add("select getDate()as dt");
        query.open();
        text::DateTime dt = query.fieldByName("dt").asDateTime();
        if (!withTime) {
            // Formatting as a date and parsing the text back drops the time, so 14:30 on a day
            // becomes just that day.
            const auto day = text::parseDate(text::formatDate(dt));
            if (!day)
                throw data::Error("no date");
            dt = *day;
        }
        query.close();
        query.sql().clear();
        return dt;
    } catch (const std::exception&) {
        outcome.done = false;
        outcome.messages.push_back({"获取当前日期发生错误!", "提示信息"});
        return emptyDate();
    }
}

}  // namespace

std::string QuotedStr(std::string_view s)
{
    std::string out = "'";
    // Each quote is written twice and the whole is wrapped in quotes: it's becomes 'it''s', and an
    // empty text becomes ''.
    for (char c : s) {
        out += c;
        if (c == '\'')
            out += '\'';
    }
    return out + "'";
}

data::Connection& QueryConnection(data::Query& query)
{
    if (!query.connection())
        throw data::Error("Missing Connection or ConnectionString");
    return *query.connection();
}

text::DateTime GetServerDate(data::Query& query, Outcome& outcome) { return serverDate(query, false, outcome); }

text::DateTime GetServerDate2(data::Query& query, Outcome& outcome) { return serverDate(query, false, outcome); }

text::DateTime GetServerDateTime(data::Query& query, Outcome& outcome) { return serverDate(query, true, outcome); }

bool GetNextSerialNo(data::Query& query, std::string& number, const std::string& prefix,
                     const std::string& tableName, int digits, int dated, Outcome& outcome)
{
    number.clear();
    try {
        query.close();
        query.sql().clear();
        query.sql().add("exec Get_SY_MaxBH ");
        // The two integers are written into the statement itself; prefix and table name are bound
        // as parameters.
        query.sql().add(" :prefix,:table," + std::to_string(digits) + "," + std::to_string(dated));
        query.setParam("prefix", Value(prefix));
        query.setParam("table", Value(tableName));
        query.open();
        if (!query.isEmpty())
            number = trim(query.fieldByName("MaxBH").asString());
    } catch (const std::exception&) {
        // An exception and a blank answer both end in an empty number, so the one test below
        // covers both. The exception's own text is dropped.
        number.clear();
    }
    if (!number.empty())
        return true;
    outcome.done = false;
    outcome.messages.push_back({"无法生成流水号(" + prefix + ")", "提示信息", frame::MessageIcon::Information});
    return false;
}

bool GetNextSerialNo(data::Query& query, std::string& number, const database::NumberKind& kind, Outcome& outcome)
{
    return GetNextSerialNo(query, number, kind.prefix, kind.table, kind.digits, 1, outcome);
}

bool AssignSavedFields(DataSet& target, const DataSet& source, const std::vector<SavedField>& fields,
                       Outcome& outcome)
{
    try {
        for (const SavedField& f : fields) {
            const Value v = source.value(f.field);
            // The text serves only for the blank test; a nonblank value is written with its own
            // type. Spaces count as blank, a 0 does not. The target is neither put into edit mode
            // nor posted here, which is left to the caller.
            if (!trim(v.asString()).empty())
                target.setValue(f.field, v);
            else if (f.blankIsZero)
                target.setValue(f.field, Value(0));
            else
                target.setValue(f.field, Value());
        }
        return true;
    } catch (const std::exception&) {
        outcome.refuse("设置Cds保存信息失败!");
        return false;
    }
}

void ApplyQueryFilter(DataSet& dataSet, const std::string& filter)
{
    ControlsDisabled guard(dataSet);
    if (!trim(filter).empty()) {
        // Filtering is off while the text changes, so the new expression applies only when it is
        // switched on again. The blank case leaves the old text stored and merely stops using it.
        dataSet.setFiltered(false);
        dataSet.setFilter(filter);
        dataSet.setFiltered(true);
    } else {
        dataSet.setFiltered(false);
    }
}

namespace {

void addCdsFieldDefs(DataSet& query, DataSet& cds)
{
    for (const data::FieldDef& def : query.fieldDefs()) {
        // Only name, type and size come from the query, and a text field of size 0 gets size 1.
        // FollowQueryView compares against a list built here too, so such adjustments don't count
        // as differences.
        data::FieldDef copy(trim(def.name), def.type, def.size);
        if (def.type == data::FieldType::Text && def.size == 0)
            copy.size = 1;
        cds.addFieldDef(std::move(copy));
    }
    cds.addFieldDef({"Sflag", data::FieldType::Text, 1});
    cds.addFieldDef({"Sindex", data::FieldType::Integer});
    cds.addFieldDef({"Ssel", data::FieldType::Boolean});
    cds.addFieldDef({"SDefNote", data::FieldType::Text, 10});
}

// What a copied row holds in the fields after the query's, and the field
// that numbers the rows.
const std::vector<std::pair<std::string_view, Value>>& cdsFixedValues()
{
    // Sindex is missing because its value differs from row to row; it is passed separately as
    // kCdsNumber.
    static const std::vector<std::pair<std::string_view, Value>> fixed = {
        {"Sflag", Value("1")}, {"Ssel", Value(false)}, {"SDefNote", Value("")}};
    return fixed;
}
constexpr std::string_view kCdsNumber = "Sindex";

bool sameDefs(const std::vector<data::FieldDef>& a, const std::vector<data::FieldDef>& b)
{
    // With both end iterators given, lists of different length are unequal. Order counts as well,
    // so the same fields rearranged lead to a full rebuild.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const data::FieldDef& x, const data::FieldDef& y) {
        return x.name == y.name && x.type == y.type && x.size == y.size && x.readOnly == y.readOnly
               && x.origin == y.origin;
    });
}

}  // namespace

void PrepareCdsFields(DataSet& query, DataSet& cds)
{
    cds.clearFieldDefs();
    addCdsFieldDefs(query, cds);
    cds.close();
    cds.createDataSet();
}

void CopyQueryToCds(DataSet& query, DataSet& cds)
{
    data::copyRows(query, cds, cdsFixedValues(), kCdsNumber);
}

bool FollowQueryView(DataSet& query, DataSet& cds)
{
    // Never opened; it only carries the definitions a rebuild would produce now.
    DataSet fresh;
    addCdsFieldDefs(query, fresh);
    if (!cds.isActive() || !query.isActive() || !sameDefs(cds.fieldDefs(), fresh.fieldDefs()))
        return false;
    // One slot per client field, filled only for the added ones. With three query fields there are
    // seven slots: Sflag goes to 3, Ssel to 5 and SDefNote to 6, while slot 4 is left for the
    // Sindex numbering.
    std::vector<Value> tail(size_t(cds.fieldCount()));
    for (const auto& [name, value] : cdsFixedValues())
        tail[size_t(cds.fieldIndex(name))] = value;
    if (!cds.followViewOf(query, tail, cds.fieldIndex(kCdsNumber)))
        return false;
    if (!query.isEmpty()) {   // where copying leaves it
        query.last();
        query.next();
    }
    return true;
}

void RebuildCds(DataSet& query, DataSet& cds)
{
    ControlsDisabled guard(cds);
    if (FollowQueryView(query, cds))
        return;
    PrepareCdsFields(query, cds);
    CopyQueryToCds(query, cds);
}

void Requery(data::Query& query, DataSet& cds, const std::function<void(data::Query&)>& build)
{
    ControlsDisabled guard(query);
    query.close();
    query.sql().clear();
    // Parameters of the previous statement would otherwise remain beside those that build adds. If
    // build or open throws, the client data set still has its old rows, as the rebuild comes last.
    query.clearParams();
    build(query);
    query.open();
    RebuildCds(query, cds);
}

void AppendRowTexts(DataSet& ds, const std::vector<std::string>& fields)
{
    // Read before append, which makes the new, blank row the current one. A blank name still gets
    // an entry, so both lists keep the same indexes.
    std::vector<std::string> texts;
    texts.reserve(fields.size());
    for (const std::string& f : fields)
        texts.push_back(f.empty() ? std::string() : trim(ds.value(f).asString()));
    ds.append();
    for (size_t i = 0; i < fields.size(); ++i)
        if (!texts[i].empty())
            ds.setValue(fields[i], Value(texts[i]));
    ds.post();
}

void DuplicateRecord(DataSet& dataSet)
{
    if (dataSet.isEmpty())
        return;
    std::vector<std::string> fields;
    for (const data::FieldDef& def : dataSet.fieldDefs())
        fields.push_back(def.name);
    AppendRowTexts(dataSet, fields);
}

void SetAllSelected(DataSet& dataSet, bool value)
{
    if (dataSet.isEmpty())
        return;
    ControlsDisabled guard(dataSet);
    // A row that leaves the filter by the change moves the next one up.
    for (int row = 0; row < dataSet.recordCount();) {
        dataSet.moveTo(row);
        // Suppose the filter shows unticked rows and three are to be ticked: posting row 0 cuts
        // the count to 2 and the next row becomes row 0, so the index must stay. It advances only
        // when the count is unchanged.
        const int before = dataSet.recordCount();
        if (dataSet.value("SSel").asBoolean() != value) {
            dataSet.edit();
            dataSet.setValue("SSel", Value(value));
            dataSet.post();
        }
        if (dataSet.recordCount() == before)
            ++row;
    }
    if (!dataSet.isEmpty()) {
        dataSet.last();
        dataSet.next();
    }
}
