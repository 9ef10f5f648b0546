/*
 * Runs SQL with named parameters, loads the rows into the data set that the query itself is, and
 * turns edits of those rows into statements on the table they came from. Opening works out that
 * base table from the origins of the result's columns. Posting and deleting then match the table's
 * primary key to fields of the result, so they need an open query whose columns name a single
 * table and include its whole key. Closing forgets the base table, which is why opening closes
 * first and sets it only after the load.
 */
#include "query.h"

namespace data {

std::string SqlLines::text() const
{
    std::string s;
    // The newline after each line also ends a "--" comment there, so it cannot swallow the line
    // added next.
    for (const auto& l : lines_) {
        s += l;
        s += '\n';
    }
    return s;
}

std::vector<std::string> parameterNames(std::string_view sql)
{
    std::vector<std::string> names;
    // Bytes from 0x80 up count as name characters, so a UTF-8 letter never cuts a name in two.
    auto isIdent = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'
            || static_cast<unsigned char>(c) >= 0x80;
    };
    size_t i = 0;
    while (i < sql.size()) {
        char c = sql[i];
        // A doubled quote needs no case of its own: 'it''s' is read as two literals side by side.
        // An unclosed one runs to the end of the text and ends the scan.
        if (c == '\'' || c == '"' || c == '[') {
            char close = c == '[' ? ']' : c;
            ++i;
            while (i < sql.size() && sql[i] != close)
                ++i;
            ++i;
        } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            while (i < sql.size() && sql[i] != '\n')
                ++i;
        } else if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
            size_t end = sql.find("*/", i + 2);
            i = end == std::string_view::npos ? sql.size() : end + 2;
        } else if (c == ':' && i + 1 < sql.size() && sql[i + 1] == ':') {
            // Both colons of a cast are skipped together; otherwise x::int would report a
            // parameter "int".
            i += 2;
        } else if (c == ':' && i + 1 < sql.size() && isIdent(sql[i + 1])) {
            size_t b = ++i;
            while (i < sql.size() && isIdent(sql[i]))
                ++i;
            std::string n(sql.substr(b, i - b));
            bool seen = false;
            // Names differing only in letter case are one parameter, and the first spelling stays:
            // ":Id + :ID" gives just "Id".
            for (const auto& x : names)
                seen = seen || text::equalsNoCase(x, n);
            if (!seen)
                names.push_back(std::move(n));
        } else {
            ++i;
        }
    }
    return names;
}

Connection& Query::conn()
{
    if (!connection_)
        throw Error("Missing Connection or ConnectionString");
    return *connection_;
}

void Query::setSql(std::string text)
{
    sql_.clear();
    sql_.add(std::move(text));
}

void Query::setParam(std::string_view name, const Value& v)
{
    // Replacing the value in place keeps one entry per name, whatever its letter case.
    for (Param& p : params_) {
        if (text::equalsNoCase(p.name, name)) {
            p.value = v;
            return;
        }
    }
    params_.push_back({std::string(name), v});
}

void Query::setParams(const Params& params)
{
    for (const Param& p : params)
        setParam(p.name, p.value);
}

Value Query::param(std::string_view name) const
{
    const Value* v = findParam(params_, name);
    // A name that was never set gives a default Value, not an error.
    return v ? *v : Value();
}

namespace {

// Loads a statement's rows straight into the data set.
class DataSetLoader : public RowSink {
public:
    explicit DataSetLoader(DataSet& ds) : ds_(ds) {}
    void columns(const std::vector<FieldDef>& fields) override { ds_.setFields(fields); }
    void row(const std::vector<Value>& values) override { ds_.appendRow(values); }
    void cells(const DataSet::Cell* cells, int count) override { ds_.appendCells(cells, count); }
    void retyped(const std::vector<FieldDef>& fields) override { ds_.retypeLoadedFields(fields); }

private:
    DataSet& ds_;
};

std::string tableOf(const std::string& origin)
{
    // The origin "Orders.Id" gives "Orders"; a computed column has an empty origin and so gives no
    // table.
    size_t dot = origin.find('.');
    return dot == std::string::npos ? std::string() : origin.substr(0, dot);
}

std::string columnOf(const std::string& origin)
{
    size_t dot = origin.find('.');
    return dot == std::string::npos ? origin : origin.substr(dot + 1);
}

std::string quoted(const std::string& ident)
{
    std::string q(1, '"');
    q += ident;
    q += '"';
    return q;
}

// Appends "column"=:param to a list joined by sep.
void appendCondition(std::string& list, const char* sep, const std::string& column, const std::string& param)
{
    if (!list.empty())
        list += sep;
    list += quoted(column);
    list += "=:";
    list += param;
}

}  // namespace

void Query::open()
{
    close();
    DataSetLoader loader(*this);
    // Each way out below must enable the controls again, the failing ones included.
    disableControls();
    try {
        conn().executeBatch(sql_.text(), params_, &loader);
    } catch (...) {
        // The load may have stopped halfway, so the rows that did arrive are dropped before the
        // error goes on.
        enableControls();
        close();
        throw;
    }
    if (!isActive()) {
        enableControls();
        throw Error("The statement returned no row set");
    }
    baseTable_.clear();
    bool single = true;
    // Columns without an origin don't count: Orders.Id beside a sum still gives Orders, while
    // Orders.Id beside Customers.Name leaves no base table, and the rows cannot be written back.
    for (const auto& f : fieldDefs()) {
        std::string t = tableOf(f.origin);
        if (t.empty())
            continue;
        if (baseTable_.empty())
            baseTable_ = t;
        else if (!text::equalsNoCase(baseTable_, t))
            single = false;
    }
    if (!single)
        baseTable_.clear();
    first();
    enableControls();
}

// Without a sink, rows the SQL returns are ignored, and a row set already open stays as it is.
std::int64_t Query::execSQL() { return conn().executeBatch(sql_.text(), params_, nullptr); }

void Query::close()
{
    DataSet::close();
    baseTable_.clear();
}

std::vector<int> Query::keyFields()
{
    static const char* insufficient = "Insufficient key column information for updating or refreshing.";
    if (baseTable_.empty())
        throw Error(insufficient);
    std::vector<int> key;
    // Finds the field holding each key column, in the key's order: with fields Orders.Qty and
    // Orders.Id and the key Id, the result is {1}. A key column that was not selected is an error,
    // since a condition on part of the key could hit several rows.
    for (const std::string& k : conn().primaryKey(baseTable_)) {
        int found = -1;
        for (int i = 0; i < fieldCount() && found < 0; ++i)
            if (text::equalsNoCase(tableOf(fieldDef(i).origin), baseTable_)
                && text::equalsNoCase(columnOf(fieldDef(i).origin), k))
                found = i;
        if (found < 0)
            throw Error(insufficient);
        key.push_back(found);
    }
    if (key.empty())
        throw Error(insufficient);
    return key;
}

void Query::beforePost(const std::vector<Value>& oldValues, std::vector<Value>& newValues, bool inserting)
{
    // Runs for inserts too, so a row cannot be added either when the result lacks a key column.
    std::vector<int> key = keyFields();
    Params params;
    std::string sql;
    auto isBase = [&](int i) { return text::equalsNoCase(tableOf(fieldDef(i).origin), baseTable_); };
    if (inserting) {
        std::string cols, vals;
        for (int i = 0; i < fieldCount(); ++i) {
            // Null fields are left out of the INSERT, so the table's own defaults apply to them.
            if (!isBase(i) || newValues[size_t(i)].isNull())
                continue;
            // Parameters are named by field index, as column names may hold characters that a
            // parameter name cannot.
            std::string p = "p" + std::to_string(i);
            if (!cols.empty()) {
                cols += ',';
                vals += ',';
            }
            cols += quoted(columnOf(fieldDef(i).origin));
            vals += ':';
            vals += p;
            params.push_back({p, newValues[size_t(i)]});
        }
        sql = "insert into " + quoted(baseTable_);
        if (cols.empty())
            sql += " default values";
        else
            sql += " (" + cols + ") values (" + vals + ")";
        conn().executeNative(sql, params);
        // A key the engine assigned comes back into the row.
        if (key.size() == 1 && newValues[size_t(key[0])].isNull()) {
            struct Last : RowSink {
                Value v;
                void columns(const std::vector<FieldDef>&) override {}
                void row(const std::vector<Value>& r) override { v = r[0]; }
            } last;
            // Must directly follow the INSERT on the same connection, before another insert
            // changes the answer.
            conn().executeNative("select last_insert_rowid()", {}, &last);
            newValues[size_t(key[0])] = last.v;
        }
        return;
    }
    std::string sets;
    for (int i = 0; i < fieldCount(); ++i) {
        // Only changed fields of the base table are written, so an update leaves the other columns
        // as they stand in the database.
        if (!isBase(i) || oldValues[size_t(i)] == newValues[size_t(i)])
            continue;
        std::string p = "p" + std::to_string(i);
        appendCondition(sets, ",", columnOf(fieldDef(i).origin), p);
        params.push_back({p, newValues[size_t(i)]});
    }
    if (sets.empty())
        return;
    std::string where;
    for (int k : key) {
        // The prefix k keeps the old key apart from a new value of the same field: changing key
        // field 0 from 5 to 7 sets :p0 = 7 where :k0 = 5.
        std::string p = "k" + std::to_string(k);
        appendCondition(where, " and ", columnOf(fieldDef(k).origin), p);
        params.push_back({p, oldValues[size_t(k)]});
    }
    sql = "update " + quoted(baseTable_) + " set " + sets + " where " + where;
    // The condition holds the key alone, so zero rows means that no row has the old key any more.
    if (conn().executeNative(sql, params) == 0)
        throw Error("Row cannot be located for updating. Some values may have been changed since it was last read.");
}

void Query::beforeDelete(const std::vector<Value>& values)
{
    std::vector<int> key = keyFields();
    Params params;
    std::string where;
    for (int k : key) {
        std::string p = "k" + std::to_string(k);
        appendCondition(where, " and ", columnOf(fieldDef(k).origin), p);
        // The parameters carry the row's key values, in step with the conditions in the text.
        params.push_back({p, values[size_t(k)]});
    }
    if (conn().executeNative("delete from " + quoted(baseTable_) + " where " + where, params) == 0)
        throw Error("Row cannot be located for updating. Some values may have been changed since it was last read.");
}

}  // namespace data
