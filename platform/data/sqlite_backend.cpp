// The embedded database: SQLite with the system's text collation and the
// registered scalar functions.
#include "connection.h"
#include "dialect.h"
#include "kept_translations.h"
#include "openfailure.h"
#include "sqlite_collation.h"
#include "sqlite_guards.h"
#include "sqlite_settings.h"
#include "sqlite_statements.h"

#include <sqlite3.h>

#include "sqlite_decimal.h"

#include <chrono>
#include <cstring>
#include <unordered_map>

namespace data {

namespace {

FieldType typeOfDecl(const char* decl)
{
    if (!decl)
        return FieldType::Unknown;
    std::string d = text::toUpperAscii(decl);
    auto has = [&](const char* s) { return d.find(s) != std::string::npos; };
    if (has("BIT") || has("BOOL"))
        return FieldType::Boolean;
    if (has("INT"))
        return FieldType::Integer;
    if (has("CHAR") || has("TEXT") || has("CLOB"))
        return FieldType::Text;
    if (has("DATE") || has("TIME"))
        return FieldType::DateTime;
    if (has("DEC") || has("NUM") || has("REAL") || has("FLOA") || has("DOUB") || has("MONEY"))
        return FieldType::Number;
    return FieldType::Unknown;
}

FieldType typeOfValue(int sqliteType)
{
    switch (sqliteType) {
    case SQLITE_INTEGER: return FieldType::Integer;
    case SQLITE_FLOAT: return FieldType::Number;
    case SQLITE_TEXT: return FieldType::Text;
    default: return FieldType::Unknown;
    }
}

// One column of the current row in the field's type, given the value's
// kind (sqlite3_column_type): then its one reader (a text's length comes
// with it).
DataSet::Cell columnCell(sqlite3_stmt* st, int i, int kind, FieldType type)
{
    DataSet::Cell c;
    switch (kind) {
    case SQLITE_NULL: break;
    case SQLITE_INTEGER: {
        const std::int64_t v = sqlite3_column_int64(st, i);
        if (type == FieldType::Number) {
            c.type = FieldType::Number;
            c.number = double(v);
        } else {
            c.type = type == FieldType::Boolean ? FieldType::Boolean : FieldType::Integer;
            c.integer = type == FieldType::Boolean ? (v != 0) : v;
        }
        break;
    }
    case SQLITE_FLOAT: {
        const double v = sqlite3_column_double(st, i);
        if (type == FieldType::Integer) {
            c.type = FieldType::Integer;
            c.integer = std::int64_t(v);
        } else {
            c.type = FieldType::Number;
            c.number = v;
        }
        break;
    }
    default: {
        const char* p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
        const std::string_view s(p ? p : "", size_t(sqlite3_column_bytes(st, i)));
        if (type == FieldType::DateTime) {
            if (auto d = DateTime::parse(s)) {
                c.type = FieldType::DateTime;
                c.integer = d->msecs();
                break;
            }
        }
        c.type = FieldType::Text;
        c.text = s;
    }
    }
    return c;
}

Value valueFromSqlite(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: return Value();
    case SQLITE_INTEGER: return Value(std::int64_t(sqlite3_value_int64(v)));
    case SQLITE_FLOAT: return Value(sqlite3_value_double(v));
    default: {
        const char* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
        return Value(std::string(p ? p : "", size_t(sqlite3_value_bytes(v))));
    }
    }
}

void resultToSqlite(sqlite3_context* ctx, const Value& v)
{
    switch (v.type()) {
    case FieldType::Unknown: sqlite3_result_null(ctx); break;
    case FieldType::Boolean: sqlite3_result_int(ctx, v.asBoolean() ? 1 : 0); break;
    case FieldType::Integer: sqlite3_result_int64(ctx, v.asInteger()); break;
    case FieldType::Number: sqlite3_result_double(ctx, v.asFloat()); break;
    case FieldType::DateTime: {
        std::string s = v.asDateTime().toIsoString();
        sqlite3_result_text(ctx, s.c_str(), int(s.size()), SQLITE_TRANSIENT);
        break;
    }
    default: {
        const std::string& s = *v.textIf();
        sqlite3_result_text(ctx, s.data(), int(s.size()), SQLITE_TRANSIENT);
    }
    }
}

struct FunctionContext {
    Connection* connection;
    const ScalarFunction* fn;
};

void callFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    auto* fc = static_cast<FunctionContext*>(sqlite3_user_data(ctx));
    try {
        std::vector<Value> args;
        args.reserve(size_t(argc));
        for (int i = 0; i < argc; ++i)
            args.push_back(valueFromSqlite(argv[i]));
        resultToSqlite(ctx, (*fc->fn)(*fc->connection, args));
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

void getDate(sqlite3_context* ctx, int, sqlite3_value**)
{
    std::string s = DateTime::now().toIsoString();
    sqlite3_result_text(ctx, s.c_str(), int(s.size()), SQLITE_TRANSIENT);
}

// The connection's last error, as BusyError when another connection held
// the database past the busy wait.
[[noreturn]] void fail(sqlite3* db, std::string message)
{
    const int code = sqlite3_errcode(db) & 0xff;
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
        throw BusyError(message);
    throw Error(message);
}

class Statement {
public:
    Statement(sqlite3* db, std::string_view sql, const char** tail = nullptr)
    {
        if (sqlite3_prepare_v2(db, sql.data(), int(sql.size()), &st_, tail) != SQLITE_OK) {
            std::string msg = sqlite3_errmsg(db);
            sqlite3_finalize(st_);
            fail(db, msg);
        }
    }
    ~Statement() { sqlite3_finalize(st_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt* get() const { return st_; }

private:
    sqlite3_stmt* st_ = nullptr;
};

class SqliteBackend : public Backend {
public:
    explicit SqliteBackend(Connection& owner) : owner_(owner) {}
    ~SqliteBackend() override { close(); }

    void open(const ConnectionInfo& info) override
    {
        std::string file = info.get("Data Source");
        if (file.empty())
            throw OpenError(OpenFailure::BadString, "Invalid connection string: no Data Source");
        // A connection is used by one thread at a time: no mutex per call.
        int rc = sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
            close();
            throw OpenError(sqliteOpenFailure(file, rc), "Cannot open database \"" + file + "\": " + msg, file);
        }
        // Every window of the system writes: a file the clerk cannot write
        // is refused here, not at the first save, unless the connection asked
        // to read only ("file:...?mode=ro").
        const bool readOnlyAsked = file.rfind("file:", 0) == 0 && file.find("mode=ro") != std::string::npos;
        if (sqlite3_db_readonly(db_, "main") == 1 && !readOnlyAsked) {
            close();
            throw OpenError(OpenFailure::ReadOnly,
                            "Cannot open database \"" + file + "\": attempt to write a readonly database", file);
        }
        sqlite3_busy_timeout(db_, kBusyTimeoutMs);
        sqlite3_extended_result_codes(db_, 1);
        registerServerCollation(db_);
        sqlite_decimal::registerFunction(db_);
        sqlite3_create_function(db_, "getdate", 0, SQLITE_UTF8, nullptr, getDate, nullptr, nullptr);
        for (const auto& f : Registry::instance().functions()) {
            contexts_.push_back(std::make_unique<FunctionContext>(FunctionContext{&owner_, &f.fn}));
            sqlite3_create_function(db_, f.name.c_str(), f.argCount, SQLITE_UTF8, contexts_.back().get(),
                                    callFunction, nullptr, nullptr);
        }
        try {
            exec("PRAGMA journal_mode=WAL");
            exec("PRAGMA synchronous=FULL");  // a save the clerk was told is done survives a power cut
            exec("PRAGMA foreign_keys=OFF");
            // A write into a guarded table keeps a statement journal (its
            // trigger may fail and undo it); past 64 KiB SQLite spills that to
            // a temporary file of its own, made and removed per statement.
            exec("PRAGMA temp_store=MEMORY");
            exec(kSqlitePageCachePragma);
            Statement probe(db_, "select count(*) from sqlite_master");  // fails on a file that is no database
            if (sqlite3_step(probe.get()) != SQLITE_ROW)
                throw Error(sqlite3_errmsg(db_));
            guardColumns();
        } catch (const Error& e) {
            const int code = sqlite3_extended_errcode(db_);
            close();
            throw OpenError(sqliteOpenFailure(file, code), "Cannot open database \"" + file + "\": " + e.what(),
                            file);
        }
        updateStatistics(true);
    }

    void close() override
    {
        statements_.clear();
        translations_.clear();
        keys_.clear();
        if (db_) {
            updateStatistics(false);
            sqlite3_close_v2(db_);
            db_ = nullptr;
        }
        contexts_.clear();
    }

    std::int64_t run(std::string_view statement, const Params& params, RowSink* sink, Dialect dialect) override
    {
        if (std::chrono::steady_clock::now() - statisticsTime_ > kStatisticsEvery)
            updateStatistics(false);
        const std::string sql = dialect == Dialect::TSql ? translated(statement) : std::string(statement);
        std::int64_t changed = 0;
        const char* rest = sql.c_str();
        const char* end = rest + sql.size();
        while (rest < end) {
            bool schema = false;
            {
                const SqliteStatements::Lease st = statements_.take(db_, std::string_view(rest, size_t(end - rest)),
                                                                    &rest, fail);
                if (!st.get())
                    break;  // only blanks or comments were left
                changed += step(st.get(), params, sink);
                schema = changesSchema(sqlite3_sql(st.get()));
            }
            if (schema) {
                keys_.clear();
                guardColumns();
            }
        }
        return changed;
    }

    void begin() override { exec("BEGIN IMMEDIATE"); }
    void commit() override { exec("COMMIT"); }
    void rollback() override
    {
        if (!sqlite3_get_autocommit(db_))
            exec("ROLLBACK");
    }

    // A table's key, read once per connection: the row writer asks for it at
    // every post.
    std::vector<std::string> primaryKey(std::string_view table) override
    {
        const std::string name = text::toLowerAscii(table);
        if (auto it = keys_.find(name); it != keys_.end())
            return it->second;
        Statement st(db_, "select name, pk from pragma_table_info(?) where pk > 0 order by pk");
        sqlite3_bind_text(st.get(), 1, table.data(), int(table.size()), SQLITE_TRANSIENT);
        std::vector<std::string> key;
        while (sqlite3_step(st.get()) == SQLITE_ROW)
            key.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0)));
        if (!key.empty())
            keys_.emplace(name, key);
        return key;
    }

    std::vector<std::string> tableNames() override
    {
        Statement st(db_, "select name from sqlite_master where type='table' and name not like 'sqlite%' order by name");
        std::vector<std::string> names;
        while (sqlite3_step(st.get()) == SQLITE_ROW)
            names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0)));
        return names;
    }

private:
    // Runs one prepared statement; its rows go to the sink, which then is used up.
    std::int64_t step(sqlite3_stmt* st, const Params& params, RowSink*& sink)
    {
        bind(st, params);
        // A kept statement whose tables changed is prepared again by its
        // first step: its columns are read after that.
        int rc = sqlite3_step(st);
        const int ncol = sqlite3_column_count(st);
        RowSink* target = ncol > 0 ? sink : nullptr;
        std::vector<FieldDef> fields;
        std::vector<FieldType> types;   // the type each value is read in
        std::vector<int> computed;      // the columns without a declared type: their values tell
        if (target) {
            for (int i = 0; i < ncol; ++i) {
                FieldDef f(sqlite3_column_name(st, i), typeOfDecl(sqlite3_column_decltype(st, i)));
                const char* origin = sqlite3_column_origin_name(st, i);
                const char* table = sqlite3_column_table_name(st, i);
                if (origin && table)
                    f.origin = std::string(table) + "." + origin;
                if (f.type == FieldType::Unknown)
                    computed.push_back(i);
                types.push_back(f.type);
                fields.push_back(std::move(f));
            }
        }
        std::vector<DataSet::Cell> row(static_cast<size_t>(ncol));
        bool announced = false;
        for (;; rc = sqlite3_step(st)) {
            if (rc == SQLITE_DONE)
                break;
            if (rc != SQLITE_ROW)
                fail(db_, sqlite3_errmsg(db_));
            if (!target)
                continue;
            for (int i : computed)
                types[size_t(i)] = widened(types[size_t(i)], sqlite3_column_type(st, i));
            for (int i = 0; i < ncol; ++i)
                row[size_t(i)] = columnCell(st, i, sqlite3_column_type(st, i), types[size_t(i)]);
            if (!announced) {
                // A computed column is announced in its first value's type ...
                for (int i : computed)
                    fields[size_t(i)].type = types[size_t(i)];
                target->columns(fields);
                announced = true;
            }
            target->cells(row.data(), ncol);
        }
        if (target) {
            if (!announced)
                target->columns(fields);
            // ... and takes the type of all its values: a whole first number
            // does not make a column of fractions whole.
            bool changed = false;
            for (int i : computed) {
                if (fields[size_t(i)].type != types[size_t(i)]) {
                    fields[size_t(i)].type = types[size_t(i)];
                    changed = true;
                }
            }
            if (changed)
                target->retyped(fields);
            sink = nullptr;
        }
        return ncol > 0 && sqlite3_stmt_readonly(st) ? 0 : sqlite3_changes64(db_);
    }

    // The type of a computed column after one more value: that of its first
    // value that is not null, an integer column turning into a number column
    // at its first fraction.
    static FieldType widened(FieldType sofar, int kind)
    {
        if (sofar == FieldType::Unknown)
            return typeOfValue(kind);
        if (sofar == FieldType::Integer && kind == SQLITE_FLOAT)
            return FieldType::Number;
        return sofar;
    }

    // Brings the column guards in line with the tables, inside the caller's
    // transaction or in one of its own.
    void guardColumns()
    {
        if (guardChanges(db_).empty())
            return;
        const bool own = sqlite3_get_autocommit(db_) != 0;
        if (own)
            exec("BEGIN IMMEDIATE");
        try {
            for (const std::string& s : guardChanges(db_))  // again: another connection may have done it
                exec(s.c_str());
            if (own)
                exec("COMMIT");
        } catch (...) {
            if (own)
                sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }

    // The planner's statistics, kept as SQLite advises for long-lived
    // connections: when a connection opens, the tables that hold rows but
    // were never analysed (what `PRAGMA optimize=0x10002` does from SQLite
    // 3.46 on; older versions only look at the tables a connection used);
    // when it closes, and every few hours of a long life, `PRAGMA optimize`,
    // which analyses again the tables its statements used that grew or
    // shrank much. ANALYZE reads a bounded sample of each index. Outside a
    // transaction only; a file that another connection is writing is left
    // for the next time rather than waited for, and a read-only one as it is.
    void updateStatistics(bool opening)
    {
        statisticsTime_ = std::chrono::steady_clock::now();
        if (!sqlite3_get_autocommit(db_) || sqlite3_db_readonly(db_, "main") != 0)
            return;
        sqlite3_busy_timeout(db_, 0);
        sqlite3_exec(db_, "PRAGMA analysis_limit=1000", nullptr, nullptr, nullptr);
        if (!opening || sqlite3_libversion_number() >= 3046000) {
            sqlite3_exec(db_, opening ? "PRAGMA optimize=0x10002" : "PRAGMA optimize", nullptr, nullptr, nullptr);
        } else if (const std::vector<std::string> tables = neverAnalysed(); !tables.empty()) {
            std::string sql = "BEGIN IMMEDIATE;";
            for (const std::string& t : tables)
                sql += "ANALYZE \"main\".\"" + t + "\";";
            if (sqlite3_exec(db_, (sql + "COMMIT").c_str(), nullptr, nullptr, nullptr) != SQLITE_OK
                && !sqlite3_get_autocommit(db_))
                sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        sqlite3_exec(db_, "PRAGMA analysis_limit=0", nullptr, nullptr, nullptr);
        sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    }

    // The tables with an index and a row, none of whose indexes has statistics.
    std::vector<std::string> neverAnalysed()
    {
        std::vector<std::string> tables;
        const bool statistics = sqlite3_table_column_metadata(db_, "main", "sqlite_stat1", "tbl", nullptr, nullptr,
                                                              nullptr, nullptr, nullptr) == SQLITE_OK;
        const std::string sql = std::string("select T.name from sqlite_master T where T.type = 'table' and "
                                            "T.name not like 'sqlite%' and exists (select 1 from sqlite_master I "
                                            "where I.type = 'index' and I.tbl_name = T.name)")
                                + (statistics ? " and not exists (select 1 from sqlite_stat1 S where S.tbl = T.name)" : "");
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW)
                tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        std::erase_if(tables, [&](const std::string& t) {
            sqlite3_stmt* probe = nullptr;
            const std::string empty = "select 1 from \"" + t + "\" limit 1";
            const bool none = sqlite3_prepare_v2(db_, empty.c_str(), -1, &probe, nullptr) != SQLITE_OK
                              || sqlite3_step(probe) != SQLITE_ROW;
            sqlite3_finalize(probe);
            return none;
        });
        return tables;
    }

    void exec(const char* sql)
    {
        char* err = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
            std::string msg = err ? err : sqlite3_errmsg(db_);
            sqlite3_free(err);
            fail(db_, msg);
        }
    }

    void bind(sqlite3_stmt* st, const Params& params)
    {
        const int n = sqlite3_bind_parameter_count(st);
        for (int i = 1; i <= n; ++i) {
            const char* raw = sqlite3_bind_parameter_name(st, i);
            if (!raw)
                throw Error("Positional parameters are not supported");
            std::string_view name(raw + 1);
            const Value* v = findParam(params, name);
            if (!v)
                throw Error("Parameter '" + std::string(name) + "' has no value");
            bindValue(st, i, name, *v);
        }
    }

    static void bindValue(sqlite3_stmt* st, int i, std::string_view name, const Value& v)
    {
        switch (v.type()) {
        case FieldType::Unknown: sqlite3_bind_null(st, i); break;
        case FieldType::Boolean: sqlite3_bind_int(st, i, v.asBoolean() ? 1 : 0); break;
        case FieldType::Integer: sqlite3_bind_int64(st, i, v.asInteger()); break;
        case FieldType::Number: sqlite3_bind_double(st, i, boundNumber(name, v)); break;
        case FieldType::DateTime: {
            std::string s = v.asDateTime().toIsoString();
            sqlite3_bind_text(st, i, s.c_str(), int(s.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            const std::string& s = *v.textIf();
            sqlite3_bind_text(st, i, s.data(), int(s.size()), SQLITE_TRANSIENT);
        }
        }
    }

    // A statement of the system's dialect as SQLite takes it.
    const std::string& translated(std::string_view statement)
    {
        return translations_.get(std::string(statement), [&] { return dialect::toSqlite(statement); });
    }

    static constexpr int kBusyTimeoutMs = 10000;
    static constexpr std::chrono::hours kStatisticsEvery{4};

    Connection& owner_;
    sqlite3* db_ = nullptr;
    SqliteStatements statements_;
    KeptTranslations<std::string> translations_;
    std::unordered_map<std::string, std::vector<std::string>> keys_;  // by lower-case table name
    std::vector<std::unique_ptr<FunctionContext>> contexts_;
    std::chrono::steady_clock::time_point statisticsTime_ = std::chrono::steady_clock::now();
};

}  // namespace

std::unique_ptr<Backend> makeSqliteBackend(Connection& owner) { return std::make_unique<SqliteBackend>(owner); }

}  // namespace data
