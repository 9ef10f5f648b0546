/*
 * Works out the SQL that keeps a database's decimal triggers and text indexes up to date, and
 * returns it without running it. guardChanges reads the tables with decimal columns from the
 * schema, builds the triggers they should have, and compares these with the stored ones by name
 * and text. It then compares the recorded collation number with the current one. Two further
 * functions look at the start of an SQL text to tell whether it creates or alters something.
 */
#include "sqlite_guards.h"

#include "decimal.h"
#include "sqlite_collation.h"
#include "value.h"

#include <sqlite3.h>

#include <map>

namespace data {

namespace {

constexpr std::string_view kPrefix = "mill_decimal_";

struct Column {
    std::string name;
    DecimalType type;
};

struct Table {
    std::vector<Column> decimals;
    std::vector<std::string> key;  // primary key, used when the table has no rowid
    bool withoutRowid = false;
};

// Doubles each q inside the name, so a"b becomes "a""b". With a single quote as q the result is a
// string literal.
std::string quoted(std::string_view name, char q = '"')
{
    std::string s(1, q);
    for (char c : name) {
        s += c;
        if (c == q)
            s += q;
    }
    return s + q;
}

class Rows {
public:
    Rows(sqlite3* db, const char* sql) : db_(db)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &st_, nullptr) != SQLITE_OK)
            throw Error(sqlite3_errmsg(db));
    }
    ~Rows() { sqlite3_finalize(st_); }
    Rows(const Rows&) = delete;
    Rows& operator=(const Rows&) = delete;
    bool next()
    {
        const int rc = sqlite3_step(st_);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            throw Error(sqlite3_errmsg(db_));
        return rc == SQLITE_ROW;
    }
    std::string text(int i) const
    {
        const char* p = reinterpret_cast<const char*>(sqlite3_column_text(st_, i));
        return p ? p : "";
    }
    int integer(int i) const { return sqlite3_column_int(st_, i); }

private:
    sqlite3* db_;
    sqlite3_stmt* st_ = nullptr;
};

std::map<std::string, Table> guardedTables(sqlite3* db)
{
    Rows r(db, "select m.name, p.name, p.type, p.pk, l.wr from sqlite_master m "
               "join pragma_table_list(m.name) l join pragma_table_info(m.name) p "
               "where m.type = 'table' and m.name not like 'sqlite%' and l.schema = 'main' order by m.name, p.cid");
    std::map<std::string, Table> tables;
    while (r.next()) {
        Table& t = tables[r.text(0)];
        t.withoutRowid = r.integer(4) != 0;
        if (r.integer(3) > 0)
            t.key.push_back(r.text(1));
        if (auto type = parseDecimalType(r.text(2)))
            t.decimals.push_back({r.text(1), *type});
    }
    for (auto it = tables.begin(); it != tables.end();)
        it = it->second.decimals.empty() ? tables.erase(it) : std::next(it);
    return tables;
}

// mill_decimal(<prefix>"column", p, s, 'table.column')
std::string call(const std::string& table, const Column& c, const char* prefix)
{
    return std::string(kDecimalFunction) + "(" + prefix + quoted(c.name) + "," + std::to_string(c.type.precision)
         + "," + std::to_string(c.type.scale) + "," + quoted(table + "." + c.name, '\'') + ")";
}

// Picks out the row just written. A table without rowid is matched on its whole primary key, as in
// "a" IS NEW."a" AND "b" IS NEW."b".
std::string rowCondition(const Table& t)
{
    if (!t.withoutRowid)
        return "rowid=NEW.rowid";
    std::string w;
    for (const auto& k : t.key)
        w += (w.empty() ? "" : " AND ") + quoted(k) + " IS NEW." + quoted(k);
    return w;
}

// The triggers of one table by name, as sqlite_master keeps their text.
void addTriggers(const std::string& table, const Table& t, std::map<std::string, std::string>& out)
{
    std::string insertWhen, updateWhen, insertSet, updateSet, columns;
    for (const Column& c : t.decimals) {
        const std::string col = quoted(c.name);
        // IS NOT treats NULL as a plain value, so going from NULL to 5 counts as a change, where
        // <> would give NULL.
        const std::string changed = "NEW." + col + " IS NOT OLD." + col;
        // The function fails the statement for a value the column cannot hold. Otherwise this is
        // true only where rounding alters the value: 1.234 in a DECIMAL(10,2) becomes 1.23 and
        // needs the update, 2.5 does not.
        const std::string unfit = call(table, c, "NEW.") + " IS NOT NEW." + col;
        const std::string sep = insertWhen.empty() ? "" : " OR ";
        const std::string comma = insertSet.empty() ? "" : ",";
        insertWhen += sep + unfit;
        // Only changed columns count, so a row holding an unfit value from before the triggers can
        // still have its other columns updated.
        updateWhen += sep + "(" + changed + " AND " + unfit + ")";
        insertSet += comma + col + "=" + call(table, c, "");
        updateSet += comma + col + "=CASE WHEN " + changed + " THEN " + call(table, c, "") + " ELSE " + col + " END";
        columns += comma + col;
    }
    const std::string where = " WHERE " + rowCondition(t) + "; END";
    const std::string insertName = std::string(kPrefix) + "insert_" + table;
    const std::string updateName = std::string(kPrefix) + "update_" + table;
    // guardChanges compares this text with the stored one, so altering a character here makes each
    // guarded database drop and create its triggers again. The inner UPDATE can fire the update
    // trigger, whose WHEN is false once the stored value equals its rounded form.
    out[insertName] = "CREATE TRIGGER " + quoted(insertName) + " AFTER INSERT ON " + quoted(table) + " WHEN "
                    + insertWhen + " BEGIN UPDATE " + quoted(table) + " SET " + insertSet + where;
    out[updateName] = "CREATE TRIGGER " + quoted(updateName) + " AFTER UPDATE OF " + columns + " ON " + quoted(table)
                    + " WHEN " + updateWhen + " BEGIN UPDATE " + quoted(table) + " SET " + updateSet + where;
}

}  // namespace

std::vector<std::string> guardChanges(sqlite3* db)
{
    std::map<std::string, std::string> wanted;
    for (const auto& [name, table] : guardedTables(db))
        addTriggers(name, table, wanted);
    std::vector<std::string> changes;
    Rows r(db, "select name, sql from sqlite_master where type = 'trigger'");
    while (r.next()) {
        const std::string name = r.text(0);
        if (name.compare(0, kPrefix.size(), kPrefix) != 0)
            continue;
        auto it = wanted.find(name);
        if (it != wanted.end() && it->second == r.text(1)) {
            wanted.erase(it);
            continue;
        }
        // Reached by triggers whose text differs or that are wanted no more, as after a table is
        // renamed. A differing one stays in wanted, so its DROP comes before the CREATE below; the
        // other way round the names would clash.
        changes.push_back("DROP TRIGGER " + quoted(name));
    }
    for (auto& [name, sql] : wanted)
        changes.push_back(std::move(sql));
    // Text indexes built under another order of the collation (an older
    // comparison, another ICU) are built again; user_version records the order.
    // A file without the collation has nothing to build.
    Rows version(db, "select user_version, exists (select 1 from sqlite_master where sql like '%CI_AS%') "
                     "from pragma_user_version");
    // A file never stamped has user_version 0, which differs from the positive collation number,
    // so its indexes are rebuilt. The number is set after the REINDEX, so it must not be recorded
    // if that fails.
    if (version.next() && version.integer(0) != serverCollationVersion() && version.integer(1) != 0) {
        changes.push_back(std::string("REINDEX ") + kServerCollation);
        changes.push_back("PRAGMA user_version=" + std::to_string(serverCollationVersion()));
    }
    return changes;
}

std::string_view skipBlanksAndComments(std::string_view s)
{
    for (;;) {
        while (!s.empty() && (static_cast<unsigned char>(s.front()) <= ' ' || s.front() == ';'))
            s.remove_prefix(1);
        if (s.substr(0, 2) == "--") {
            const size_t end = s.find('\n');
            s.remove_prefix(end == std::string_view::npos ? s.size() : end);
        } else if (s.substr(0, 2) == "/*") {
            const size_t end = s.find("*/");
            s.remove_prefix(end == std::string_view::npos ? s.size() : end + 2);
        } else {
            return s;
        }
    }
}

bool changesSchema(const char* sql)
{
    const std::string_view s = skipBlanksAndComments(sql ? sql : "");
    const auto startsWith = [&](std::string_view word) {
        // A blank must follow the word, so "create table" matches while "created" or a lone
        // "create" does not.
        return s.size() > word.size() && text::equalsNoCase(s.substr(0, word.size()), word)
            && static_cast<unsigned char>(s[word.size()]) <= ' ';
    };
    return startsWith("create") || startsWith("alter");
}

}  // namespace data
