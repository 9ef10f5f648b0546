// The mill's database server: PostgreSQL through libpq. Statements are
// rewritten by the dialect; text columns are blank-padded text under an ICU
// collation that ignores letter case, so '=', ORDER BY, GROUP BY, DISTINCT
// and keys compare as the mill's data needs: letter case and trailing blanks
// ignored (blank-padded text ignores trailing blanks); LIKE is rewritten, as PostgreSQL refuses it under a
// nondeterministic collation. Result names come back in the case the
// statement wrote them, or, for the columns of a '*', in the case the table
// was created with. Writing transactions run one after another, as on the
// embedded engine: a transaction takes one lock of the database at its
// begin, so balances, accounts and document numbers read and written inside
// it see no other writer.
#include "connection.h"
#include "dialect.h"
#include "kept_translations.h"
#include "openfailure.h"
#include "session_pool.h"

#include <libpq-fe.h>
#include <poll.h>

#include <cstdlib>
#include <cstring>
#include <map>

namespace data {

namespace {

// PostgreSQL type ids of the values we send and read.
constexpr Oid kBool = 16, kInt8 = 20, kInt2 = 21, kInt4 = 23, kText = 25, kOid = 26, kFloat4 = 700, kFloat8 = 701,
              kBpchar = 1042, kVarchar = 1043, kDate = 1082, kTimestamp = 1114, kTimestampTz = 1184, kNumeric = 1700;

// The lock every writing transaction of a database takes first.
constexpr const char* kWriterLock = "select pg_advisory_xact_lock(7731000021)";
// The session's settings, whatever the server's configuration says: no JIT
// compilation (it costs more than the windows' statements themselves), and
// read committed transactions, in which a writer that waited for the lock
// sees what the writer before it committed.
constexpr const char* kSessionSettings =
    "set datestyle = iso, ymd; set lock_timeout = '10s'; set standard_conforming_strings = on; set jit = off; "
    "set default_transaction_isolation = 'read committed'";
// The comment of a table created through this layer starts so and lists its names as written.
constexpr std::string_view kNamesComment = "mill names:";

struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

std::string lowerAscii(std::string_view s) { return text::toLowerAscii(std::string(s)); }

FieldType typeOf(Oid oid)
{
    switch (oid) {
    case kBool: return FieldType::Boolean;
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid: return FieldType::Integer;
    case kFloat4:
    case kFloat8:
    case kNumeric: return FieldType::Number;
    case kDate:
    case kTimestamp:
    case kTimestampTz: return FieldType::DateTime;
    default: return FieldType::Text;
    }
}

// A value of the result in the type of its column; a text points into the
// result, which must outlive the cell.
DataSet::Cell cellOf(const char* p, int len, FieldType type)
{
    DataSet::Cell c;
    c.type = type;
    switch (type) {
    case FieldType::Boolean: c.integer = p[0] == 't'; break;
    case FieldType::Integer: c.integer = std::strtoll(p, nullptr, 10); break;
    case FieldType::Number: c.number = std::strtod(p, nullptr); break;
    case FieldType::DateTime: {
        const std::string_view s(p, size_t(len));
        auto d = DateTime::parse(s);
        if (const size_t dot = s.find('.'); !d && dot != std::string_view::npos)
            d = DateTime::parse(s.substr(0, dot));
        if (d) {
            c.integer = d->msecs();
        } else {
            c.type = FieldType::Text;
            c.text = s;
        }
        break;
    }
    default: c.text = std::string_view(p, size_t(len)); break;
    }
    return c;
}

// A number parameter as PostgreSQL reads it, kept to 4 decimals as the embedded engine binds it.
std::string numberText(std::string_view name, const Value& v)
{
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.4f", boundNumber(name, v));
    return buf;
}

class PostgresBackend : public Backend {
public:
    explicit PostgresBackend(std::string connectionString)
        : connectionString_(std::move(connectionString)), pool_(SessionPool::instance())
    {
    }
    ~PostgresBackend() override { close(); }

    void open(const ConnectionInfo& info) override
    {
        if (retakeParked())
            return;
        const std::string host = info.server();
        const std::string port = info.get("Port");
        const std::string database = info.database();
        const std::string user = info.user();
        const std::string password = info.password();
        if (database.empty())
            throw OpenError(OpenFailure::BadString, "Invalid connection string: no Database");
        std::vector<const char*> keys, values;
        const auto add = [&](const char* k, const std::string& v) {  // v outlives the connect
            if (!v.empty()) {
                keys.push_back(k);
                values.push_back(v.c_str());
            }
        };
        const std::string timeout = "10", encoding = "UTF8", application = "mill";
        add("host", host);
        add("port", port);
        add("dbname", database);
        add("user", user);
        add("password", password);
        add("connect_timeout", timeout);
        add("client_encoding", encoding);
        add("application_name", application);
        keys.push_back(nullptr);
        values.push_back(nullptr);
        authenticated_ = SessionPool::Clock::now();
        conn_ = PQconnectdbParams(keys.data(), values.data(), 0);
        if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
            // libpq's message names the server and the user, never the password.
            std::string msg = conn_ ? PQerrorMessage(conn_) : "out of memory";
            finish();
            while (!msg.empty() && (msg.back() == '\n' || msg.back() == ' '))
                msg.pop_back();
            const std::string server = (host.empty() ? "localhost" : host) + (port.empty() ? "" : ":" + port);
            const OpenFailure kind = serverOpenFailure(msg);
            throw OpenError(kind, "Cannot open database \"" + database + "\" on server \"" + server + "\": " + msg,
                            kind == OpenFailure::Login        ? user
                            : kind == OpenFailure::NoDatabase  ? database
                            : kind == OpenFailure::Unreachable ? server
                                                               : std::string());
        }
        PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);  // notices are no errors
        try {
            startSession();
        } catch (...) {
            finish();
            throw;
        }
    }

    // The session goes back to the pool, which keeps it only when healthy and idle.
    void close() override
    {
        if (conn_) {
            pool_->park(connectionString_, {conn_, authenticated_});
            conn_ = nullptr;
        }
        savepoint_ = false;
        tables_.clear();
    }

    std::int64_t run(std::string_view statement, const Params& params, RowSink* sink, Dialect dialect) override
    {
        std::int64_t changed = 0;
        for (const dialect::PgStatement& st : translated(statement, dialect)) {
            changed += exec(st, params, sink);
            if (!st.created.empty())
                rememberNames(st.created);
        }
        return changed;
    }

    // A text's statements as the server takes them, kept apart by the dialect
    // the text was read in.
    const std::vector<dialect::PgStatement>& translated(std::string_view statement, Dialect dialect)
    {
        const bool tsql = dialect == Dialect::TSql;
        return translations_.get((tsql ? "T" : "N") + std::string(statement), [&] {
            std::vector<dialect::PgStatement> list;
            if (tsql)
                list.push_back(dialect::toPostgres(statement));
            else
                for (const std::string& s : dialect::splitStatements(statement))
                    list.push_back(dialect::nativeToPostgres(s));
            return list;
        });
    }

    void begin() override
    {
        command("begin");
        try {
            command(kWriterLock);
        } catch (...) {
            rollback();
            throw;
        }
        savepoint_ = false;
    }
    void commit() override
    {
        savepoint_ = false;
        command("commit");
    }
    // A session the server lost has nothing left to roll back.
    void rollback() override
    {
        savepoint_ = false;
        if (conn_ && PQstatus(conn_) == CONNECTION_OK && PQtransactionStatus(conn_) != PQTRANS_IDLE)
            command("rollback");
    }

    // What the server sent while the session stood idle is read without
    // waiting: a server that shut down sent its last message and closed the
    // link, and libpq marks the session bad when it reads that end.
    bool lost() override
    {
        for (int i = 0; i < 4 && conn_ && PQstatus(conn_) == CONNECTION_OK; ++i) {
            pollfd p{PQsocket(conn_), POLLIN, 0};
            if (p.fd < 0 || ::poll(&p, 1, 0) <= 0 || !PQconsumeInput(conn_))
                break;
        }
        return !conn_ || PQstatus(conn_) != CONNECTION_OK;
    }

    std::vector<std::string> primaryKey(std::string_view table) override
    {
        Result r = query("select a.attname from pg_index i join pg_attribute a on a.attrelid = i.indrelid "
                         "and a.attnum = any(i.indkey) where i.indrelid = to_regclass($1) and i.indisprimary "
                         "order by array_position(cast(i.indkey as int2[]), a.attnum)",
                         {std::string(table)});
        std::vector<std::string> key;
        for (int i = 0; i < PQntuples(r.get()); ++i)
            key.push_back(spelled(PQgetvalue(r.get(), i, 0), nullptr));
        return key;
    }

    std::vector<std::string> tableNames() override
    {
        Result r = query("select c.relname from pg_class c where c.relkind in ('r', 'p') "
                         "and pg_table_is_visible(c.oid) and c.relnamespace <> 'pg_catalog'::regnamespace "
                         "order by c.relname",
                         {});
        std::vector<std::string> names;
        for (int i = 0; i < PQntuples(r.get()); ++i)
            names.push_back(spelled(PQgetvalue(r.get(), i, 0), nullptr));
        return names;
    }

private:
    // What every session gets when opened, new or parked.
    void startSession()
    {
        command(kSessionSettings);
        ensureCollation();
        loadNames();
    }

    // A parked session of the same connection string, when it still
    // answers; one that does not (ended on the server) is dropped.
    bool retakeParked()
    {
        const SessionPool::Session parked = pool_->take(connectionString_);
        conn_ = parked.conn;
        authenticated_ = parked.authenticated;
        if (!conn_)
            return false;
        try {
            startSession();
            return true;
        } catch (...) {
            finish();
            names_.clear();
            return false;
        }
    }

    // Ends the session without parking it.
    void finish()
    {
        if (conn_) {
            PQfinish(conn_);
            conn_ = nullptr;
        }
        savepoint_ = false;
        tables_.clear();
    }

    // The server's message, with the names it quotes spelled as the statement wrote them.
    [[noreturn]] void fail(PGresult* r, const std::vector<std::string>* spellings = nullptr)
    {
        const char* primary = r ? PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
        std::string msg = primary ? primary : PQerrorMessage(conn_);
        while (!msg.empty() && (msg.back() == '\n' || msg.back() == ' '))
            msg.pop_back();
        for (size_t open = msg.find('"'); open != std::string::npos; open = msg.find('"', open + 1)) {
            const size_t close = msg.find('"', open + 1);
            if (close == std::string::npos)
                break;
            const std::string name = spelled(msg.substr(open + 1, close - open - 1), spellings);
            msg.replace(open + 1, close - open - 1, name);
            open += name.size() + 1;
        }
        if (sessionLost(r))
            throw ConnectionLost(msg);
        if (r && sqlState(r) == "55P03")  // lock_not_available: another writer held on past lock_timeout
            throw BusyError(msg);
        if (r && sqlState(r) == "22003")  // numeric_value_out_of_range: the detail tells the column's type
            if (const char* detail = PQresultErrorField(r, PG_DIAG_MESSAGE_DETAIL))
                msg += std::string(": ") + detail;
        throw Error(msg);
    }

    static std::string sqlState(PGresult* r)
    {
        const char* s = PQresultErrorField(r, PG_DIAG_SQLSTATE);
        return s ? s : "";
    }

    // The session is gone: the link broke, or the server ended it (shut
    // down, crashed, terminated it).
    bool sessionLost(PGresult* r) const
    {
        if (!conn_ || PQstatus(conn_) != CONNECTION_OK)
            return true;
        const std::string state = r ? sqlState(r) : std::string();
        return state.rfind("08", 0) == 0 || state == "57P01" || state == "57P02" || state == "57P03";
    }

    // A statement of our own without rows.
    void command(const char* sql)
    {
        Result r(PQexec(conn_, sql));
        const ExecStatusType st = PQresultStatus(r.get());
        if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
            fail(r.get());
    }

    // A catalog query of our own with text parameters.
    Result query(const char* sql, const std::vector<std::string>& args)
    {
        std::vector<const char*> values;
        for (const auto& a : args)
            values.push_back(a.c_str());
        Result r(PQexecParams(conn_, sql, int(values.size()), nullptr, values.data(), nullptr, nullptr, 0));
        if (PQresultStatus(r.get()) != PGRES_TUPLES_OK && PQresultStatus(r.get()) != PGRES_COMMAND_OK)
            fail(r.get());
        return r;
    }

    void ensureCollation()
    {
        Result r = query("select 1 from pg_collation where collname = $1", {std::string(dialect::kTextCollation)});
        if (PQntuples(r.get()) > 0)
            return;
        // Without the right to create it, the schema's statements name what is missing.
        Result c(PQexec(conn_, ("create collation if not exists " + std::string(dialect::kTextCollation)
                                + " (provider = icu, locale = '" + std::string(dialect::kTextCollationLocale)
                                + "', deterministic = false)")
                                   .c_str()));
        (void)c;
    }

    // The names of the tables created through this layer, as written.
    void loadNames()
    {
        Result r = query("select obj_description(c.oid, 'pg_class') from pg_class c where c.relkind in ('r', 'p') "
                         "and pg_table_is_visible(c.oid) and obj_description(c.oid, 'pg_class') like 'mill names:%'",
                         {});
        for (int i = 0; i < PQntuples(r.get()); ++i)
            addNames(std::string_view(PQgetvalue(r.get(), i, 0)).substr(kNamesComment.size()));
    }

    void addNames(std::string_view words)
    {
        size_t i = 0;
        while (i < words.size()) {
            size_t j = words.find(' ', i);
            if (j == std::string_view::npos)
                j = words.size();
            if (j > i)
                names_.emplace(lowerAscii(words.substr(i, j - i)), std::string(words.substr(i, j - i)));
            i = j + 1;
        }
    }

    void rememberNames(const std::vector<std::string>& created)
    {
        std::string list;
        for (const auto& n : created)
            if (n.find_first_of(" '") == std::string::npos)
                list += " " + n;
        command(("comment on table " + lowerQuoted(created[0]) + " is '" + std::string(kNamesComment) + list + "'").c_str());
        addNames(list);
    }

    static std::string lowerQuoted(const std::string& name)
    {
        std::string out = "\"";
        for (char c : lowerAscii(name)) {
            if (c == '"')
                out += '"';
            out += c;
        }
        return out + "\"";
    }

    // A result name as the statement or the table's creation spelled it.
    std::string spelled(const std::string& name, const std::vector<std::string>* statement) const
    {
        if (statement)
            for (const auto& s : *statement)
                if (s.size() == name.size() && text::equalsNoCase(s, name))
                    return s;
        auto it = names_.find(lowerAscii(name));
        return it == names_.end() ? name : it->second;
    }

    // "table.column" of a result column that comes from a table.
    std::string origin(PGresult* r, int i)
    {
        const Oid table = PQftable(r, i);
        const int column = PQftablecol(r, i);
        if (table == InvalidOid || column <= 0)
            return {};
        auto it = tables_.find(table);
        if (it == tables_.end()) {
            Result c = query("select c.relname, a.attnum, a.attname from pg_attribute a join pg_class c on c.oid = a.attrelid "
                             "where a.attrelid = cast($1 as oid) and a.attnum > 0",
                             {std::to_string(table)});
            TableInfo info;
            for (int k = 0; k < PQntuples(c.get()); ++k) {
                info.name = spelled(PQgetvalue(c.get(), k, 0), nullptr);
                info.columns[std::atoi(PQgetvalue(c.get(), k, 1))] = spelled(PQgetvalue(c.get(), k, 2), nullptr);
            }
            it = tables_.emplace(table, std::move(info)).first;
        }
        auto col = it->second.columns.find(column);
        return col == it->second.columns.end() ? std::string() : it->second.name + "." + col->second;
    }

    struct Bound {
        std::vector<std::string> text;
        std::vector<const char*> values;
        std::vector<Oid> types;
    };

    static Bound bind(const dialect::PgStatement& st, const Params& params, bool typedText)
    {
        Bound b;
        b.text.reserve(st.params.size());
        for (const std::string& name : st.params) {
            const Value* v = findParam(params, name);
            if (!v)
                throw Error("Parameter '" + name + "' has no value");
            Oid type = 0;  // text: the server infers the type from where it stands
            switch (v->type()) {
            case FieldType::Unknown: b.text.emplace_back(); break;
            case FieldType::Boolean: b.text.push_back(v->asBoolean() ? "1" : "0"); type = kInt4; break;
            case FieldType::Integer: b.text.push_back(std::to_string(v->asInteger())); type = kInt8; break;
            case FieldType::Number: b.text.push_back(numberText(name, *v)); type = kNumeric; break;
            case FieldType::DateTime: b.text.push_back(v->asDateTime().toIsoString()); type = kTimestamp; break;
            default: b.text.push_back(*v->textIf()); type = typedText ? kText : 0; break;
            }
            b.types.push_back(type);
        }
        for (size_t i = 0; i < st.params.size(); ++i)
            b.values.push_back(findParam(params, st.params[i])->isNull() ? nullptr : b.text[i].c_str());
        return b;
    }

    // A failing statement inside a transaction undoes only itself, as on the
    // embedded engine; PostgreSQL would otherwise refuse the rest of it.
    void markStatement()
    {
        if (PQtransactionStatus(conn_) != PQTRANS_INTRANS)
            return;
        command(savepoint_ ? "release savepoint mill_statement; savepoint mill_statement" : "savepoint mill_statement");
        savepoint_ = true;
    }

    Result execParams(const dialect::PgStatement& st, const Params& params)
    {
        const bool inTransaction = PQtransactionStatus(conn_) != PQTRANS_IDLE;
        markStatement();
        for (bool typedText : {false, true}) {
            Bound b = bind(st, params, typedText);
            Result r(PQexecParams(conn_, st.sql.c_str(), int(b.values.size()), b.types.data(), b.values.data(), nullptr,
                                  nullptr, 0));
            const ExecStatusType status = PQresultStatus(r.get());
            if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
                return r;
            if (sessionLost(r.get()))
                fail(r.get(), &st.spellings);
            if (inTransaction && savepoint_)
                command("rollback to savepoint mill_statement");
            // A parameter whose type nothing around it tells ("$1 is null") is text.
            if (!typedText && sqlState(r.get()) == "42P18")
                continue;
            fail(r.get(), &st.spellings);
        }
        throw Error("unreachable");
    }

    std::int64_t exec(const dialect::PgStatement& st, const Params& params, RowSink*& sink)
    {
        Result r = execParams(st, params);
        PGresult* res = r.get();
        const char* tuples = PQcmdTuples(res);
        const std::string_view status = PQcmdStatus(res);
        const std::int64_t changed = (*tuples && status.rfind("SELECT", 0) != 0) ? std::atoll(tuples) : 0;
        if (PQresultStatus(res) != PGRES_TUPLES_OK || !sink)
            return changed;
        const int ncol = PQnfields(res);
        std::vector<FieldDef> fields;
        std::vector<FieldType> types;
        for (int i = 0; i < ncol; ++i) {
            FieldDef f(spelled(PQfname(res, i), &st.spellings), typeOf(PQftype(res, i)));
            f.origin = origin(res, i);
            types.push_back(f.type);
            fields.push_back(std::move(f));
        }
        sink->columns(fields);
        std::vector<DataSet::Cell> row(static_cast<size_t>(ncol));
        const int nrows = PQntuples(res);
        for (int k = 0; k < nrows; ++k) {
            for (int i = 0; i < ncol; ++i)
                row[size_t(i)] = PQgetisnull(res, k, i) ? DataSet::Cell()
                                                        : cellOf(PQgetvalue(res, k, i), PQgetlength(res, k, i),
                                                                 types[size_t(i)]);
            sink->cells(row.data(), ncol);
        }
        sink = nullptr;
        return changed;
    }

    struct TableInfo {
        std::string name;
        std::map<int, std::string> columns;
    };

    std::string connectionString_;  // the pool's key
    std::shared_ptr<SessionPool> pool_;
    PGconn* conn_ = nullptr;
    SessionPool::Clock::time_point authenticated_;  // of the session's login
    bool savepoint_ = false;
    std::map<std::string, std::string> names_;  // lower case -> as created
    std::map<Oid, TableInfo> tables_;
    KeptTranslations<std::vector<dialect::PgStatement>> translations_;
};

}  // namespace

std::unique_ptr<Backend> makePostgresBackend(std::string connectionString)
{
    return std::make_unique<PostgresBackend>(std::move(connectionString));
}

}  // namespace data
