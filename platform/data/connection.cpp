/*
 * Turns a connection string into a live backend and runs statement batches and registered
 * procedures on it. open() parses the string, picks a backend by provider and keeps it only once
 * it has opened; statements then go through backend(), which may reopen a lost session first.
 * executeBatch() splits its text and either calls one procedure from the registry on this same
 * connection or runs the statements in turn. The flags inTransaction_ and reopen_ decide whether a
 * reopening may happen, so the paths that open, close or end a transaction must keep them right.
 */
#include "connection.h"

#include "dialect.h"
#include "openfailure.h"

#include <algorithm>
#include <cmath>

namespace data {

// The pointer leads into params itself and holds only while that vector is unchanged. Of two names
// that differ only in case the first wins. Null means the name is absent, which is not the same as
// a parameter holding a null Value.
const Value* findParam(const Params& params, std::string_view name)
{
    for (const Param& p : params)
        if (text::equalsNoCase(p.name, name))
            return &p.value;
    return nullptr;
}

double boundNumber(std::string_view name, const Value& v)
{
    const double d = v.asFloat();
    if (!std::isfinite(d))
        throw Error("Parameter '" + std::string(name) + "' is not a finite number (" + (std::isnan(d) ? "NaN" : "infinity")
                    + "): no column holds it");
    return round4(d);
}

void RowSink::cells(const DataSet::Cell* cells, int count)
{
    std::vector<Value> values;
    values.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const DataSet::Cell& c = cells[i];
        // A cell's type picks the member to read: booleans and date milliseconds travel in integer
        // too. An unlisted type still adds an empty Value, so the later columns stay in their
        // places.
        switch (c.type) {
        case FieldType::Boolean: values.emplace_back(c.integer != 0); break;
        case FieldType::Integer: values.emplace_back(c.integer); break;
        case FieldType::Number: values.emplace_back(c.number); break;
        case FieldType::DateTime: values.emplace_back(DateTime::fromMsecs(c.integer)); break;
        case FieldType::Text: values.emplace_back(c.text); break;
        default: values.emplace_back(); break;
        }
    }
    row(values);
}

// ---- ConnectionInfo

// Key=Value items apart by ';'. A value in double or single quotes may hold
// ';' and the other quote; its own quote stands doubled inside. No error
// repeats a value: it may be a password.
ConnectionInfo ConnectionInfo::parse(std::string_view s)
{
    ConnectionInfo info;
    // Control characters count as blanks. Without the unsigned cast, UTF-8 bytes above 127 could
    // compare as negative and be skipped as blanks too.
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    size_t i = 0;
    const auto skipBlanks = [&] {
        while (i < s.size() && blank(s[i]))
            ++i;
    };
    for (;;) {
        skipBlanks();
        if (i >= s.size())
            break;
        // Empty items are passed over, so ";;" and a closing ';' are accepted.
        if (s[i] == ';') {
            ++i;
            continue;
        }
        // Looking for '=' and ';' together catches an item without '=': in "abc;Provider=SQLite"
        // the ';' comes first and the item is refused, where a search for '=' alone would read the
        // key "abc;Provider".
        const size_t eq = s.find_first_of("=;", i);
        std::string key = eq == std::string_view::npos ? std::string() : text::trim(s.substr(i, eq - i));
        if (eq == std::string_view::npos || s[eq] != '=' || key.empty())
            throw Error("Invalid connection string: an item is not a Key=Value pair");
        i = eq + 1;
        skipBlanks();
        std::string value;
        // A quote counts only as the first character of a value; further on in an unquoted value
        // it is ordinary text.
        if (i < s.size() && (s[i] == '"' || s[i] == '\'')) {
            const char quote = s[i++];
            for (;;) {
                if (i >= s.size())
                    throw Error("Invalid connection string: the value of " + key + " has no closing quote");
                // In 'it''s' the quote after "it" is followed by its twin, so one quote is added
                // and i moves on by two; the last quote has no twin and ends the value.
                if (s[i] == quote && !(i + 1 < s.size() && s[i + 1] == quote)) {
                    ++i;
                    break;
                }
                value += s[i];
                i += s[i] == quote ? 2 : 1;
            }
            skipBlanks();
            if (i < s.size() && s[i] != ';')
                throw Error("Invalid connection string: text after the quoted value of " + key);
        } else {
            // For the last item find() gives npos, which min() turns into the end of the text.
            const size_t semi = std::min(s.find(';', i), s.size());
            value = text::trim(s.substr(i, semi - i));
            i = semi;
        }
        info.items_.emplace_back(std::move(key), std::move(value));
    }
    if (info.provider().empty())
        throw Error("Invalid connection string: no Provider");
    return info;
}

// The first of repeated keys wins. An absent key and an empty value both give an empty string;
// has() tells them apart.
std::string ConnectionInfo::get(std::string_view key) const
{
    for (const auto& [k, v] : items_)
        if (text::equalsNoCase(k, key))
            return v;
    return {};
}

bool ConnectionInfo::has(std::string_view key) const
{
    return std::any_of(items_.begin(), items_.end(), [&](const auto& kv) { return text::equalsNoCase(kv.first, key); });
}

// A key that is present but empty still wins over the later names: "Server=;Host=db" gives an
// empty server.
std::string ConnectionInfo::first(std::initializer_list<std::string_view> keys) const
{
    for (std::string_view k : keys)
        if (has(k))
            return get(k);
    return {};
}

// ---- Registry

Registry& Registry::instance()
{
    // Built on the first call, so registrations made while other files' static objects are
    // constructed already find it.
    static Registry registry;
    return registry;
}

void Registry::addProcedure(std::string name, Procedure p)
{
    // procedure() folds its argument the same way, which makes lookups ignore ASCII case. Adding a
    // name again replaces the earlier procedure.
    procedures_[text::toLowerAscii(name)] = std::move(p);
}

void Registry::addProcedure(std::string name, ResultProcedure p)
{
    // Wraps the procedure in the streaming form, so the map holds a single type. A result without
    // fields never calls columns(), which leaves the sink free to be told apart from one that got
    // an empty table.
    addProcedure(std::move(name), [p = std::move(p)](Connection& c, const std::vector<Value>& args, RowSink& out) {
        const ResultSet rs = p(c, args);
        if (rs.fields.empty())
            return;
        out.columns(rs.fields);
        for (const auto& r : rs.rows)
            out.row(r);
    });
}

void Registry::addFunction(std::string name, int argCount, ScalarFunction f)
{
    // Name and argument count together identify a function, so one name may stand for several
    // counts. A repeated pair is replaced in place.
    for (auto& fn : functions_) {
        if (text::equalsNoCase(fn.name, name) && fn.argCount == argCount) {
            fn.fn = std::move(f);
            return;
        }
    }
    functions_.push_back({std::move(name), argCount, std::move(f)});
}

const Procedure* Registry::procedure(std::string_view name) const
{
    auto it = procedures_.find(text::toLowerAscii(name));
    return it == procedures_.end() ? nullptr : &it->second;
}

// ---- Connection

Connection::Connection() = default;

Connection::~Connection()
{
    // close() can throw from the backend, and an exception leaving a destructor would end the
    // program.
    try {
        close();
    } catch (...) {
    }
}

void Connection::open(std::string connectionString)
{
    connectionString_ = std::move(connectionString);
    open();
}

void Connection::open()
{
    close();
    // Raised after close(), which clears it, and before the first step that can fail: any throw
    // below leaves the connection marked for another try by backend().
    reopen_ = true;
    if (text::trim(connectionString_).empty())
        throw OpenError(OpenFailure::NotConfigured, "Invalid connection string: no Provider");
    ConnectionInfo info;
    try {
        info = ConnectionInfo::parse(connectionString_);
    } catch (const Error& e) {
        throw OpenError(OpenFailure::BadString, e.what());
    }
    std::unique_ptr<Backend> backend;
    if (text::equalsNoCase(info.provider(), "SQLite"))
        backend = makeSqliteBackend(*this);
    else if (text::equalsNoCase(info.provider(), "PostgreSQL"))
        backend = makePostgresBackend(connectionString_);
    else
        throw OpenError(OpenFailure::BadString, "Provider cannot be found: " + info.provider());
    // Kept only once it has opened; if this throws, backend_ stays null and connected() stays
    // false.
    backend->open(info);
    backend_ = std::move(backend);
    reopen_ = false;
}

bool Connection::onServer() const
{
    // Parses the string anew on each call, so a malformed string throws here too.
    return text::equalsNoCase(ConnectionInfo::parse(connectionString_).provider(), "PostgreSQL");
}

void Connection::close()
{
    reopen_ = false;
    if (!backend_)
        return;
    if (inTransaction_) {
        // Dropped before the rollback, so that a rollback that throws cannot leave the connection
        // believing it is in a transaction.
        inTransaction_ = false;
        try {
            backend_->rollback();
        } catch (...) {
        }
    }
    backend_->close();
    backend_.reset();
}

Backend& Connection::backend()
{
    // With a backend the question is whether its session is gone, without one whether an earlier
    // open failed. Inside a transaction neither is asked: a new session would not hold the work
    // already done in it.
    if (!inTransaction_ && (backend_ ? backend_->lost() : reopen_)) {
        try {
            open();
        } catch (const Error& e) {
            if (onServer())
                throw ConnectionLost(e.what());
            throw;
        }
    }
    if (!backend_)
        throw Error("Operation is not allowed when the object is closed.");
    return *backend_;
}

void Connection::beginTrans()
{
    if (inTransaction_)
        throw Error("A transaction is already active on this connection.");
    backend().begin();
    // Set only after begin() has succeeded. Until then the flag is down, so backend() may still
    // reopen a lost session for the new transaction.
    inTransaction_ = true;
}

void Connection::commitTrans()
{
    if (!inTransaction_)
        throw Error("No transaction is active.");
    Backend& b = backend();
    // The transaction is over for this object whether or not the commit succeeds. The destructor
    // of Transaction then finds inTransaction() false and does not roll back a second time.
    inTransaction_ = false;
    try {
        b.commit();
    } catch (...) {
        // A commit that fails leaves nothing half-written.
        try {
            b.rollback();
        } catch (...) {
        }
        throw;
    }
}

void Connection::rollbackTrans()
{
    if (!inTransaction_)
        throw Error("No transaction is active.");
    Backend& b = backend();  // still in the transaction: never opened again here
    inTransaction_ = false;
    b.rollback();
}

namespace {

Value argumentValue(const dialect::ExecArg& a, const Params& params)
{
    switch (a.kind) {
    case dialect::ExecArg::Null: return Value();
    case dialect::ExecArg::Number: {
        // 42 is read as an integer and stays exact; 4.2 and 1e3 are read as doubles.
        if (a.text.find_first_of(".eE") == std::string::npos)
            return Value(std::int64_t(std::stoll(a.text)));
        return Value(std::stod(a.text));
    }
    case dialect::ExecArg::Param: {
        const Value* v = findParam(params, a.text);
        if (!v)
            throw Error("Parameter '" + a.text + "' has no value");
        return *v;
    }
    default: return Value(a.text);
    }
}

}  // namespace

std::int64_t Connection::executeBatch(std::string_view batch, const Params& params, RowSink* sink)
{
    // Fetched even when the batch proves to be a procedure call, so a closed connection is refused
    // before the procedure starts.
    Backend& b = backend();
    const std::vector<std::string> statements = dialect::splitBatch(batch);
    // A procedure call is the whole of its batch: text after (or before) it
    // is refused before anything runs, so nothing rides on a call.
    if (statements.size() == 1) {
        if (auto call = dialect::parseExec(statements.front())) {
            const Procedure* proc = Registry::instance().procedure(call->name);
            if (!proc)
                throw Error("Could not find stored procedure '" + call->name + "'.");
            // All arguments are resolved before the call, so an unbound parameter stops the
            // procedure from starting.
            std::vector<Value> args;
            for (const auto& a : call->args)
                args.push_back(argumentValue(a, params));
            // Gives the procedure something to write to when the caller wants no rows; overriding
            // cells() spares the default conversion into Values.
            struct Discard : RowSink {
                void columns(const std::vector<FieldDef>&) override {}
                void row(const std::vector<Value>&) override {}
                void cells(const DataSet::Cell*, int) override {}
            } discard;
            (*proc)(*this, args, sink ? *sink : discard);
            // Rows changed by a procedure are not counted.
            return 0;
        }
    } else {
        for (const std::string& statement : statements)
            if (dialect::parseExec(statement))
                throw Error("A stored procedure call must be the only statement of its batch; this batch holds "
                            + std::to_string(statements.size()) + " statements.");
    }
    std::int64_t changed = 0;
    for (const std::string& statement : statements) {
        // Forwards to the sink and notes whether columns() was called. In "UPDATE ..; SELECT a;
        // SELECT b" the update announces no columns, the first select feeds the sink, and the
        // second runs with a null sink. cells() is forwarded as cells so that the target's own
        // override is used.
        struct Once : RowSink {
            RowSink* target;
            bool used = false;
            void columns(const std::vector<FieldDef>& f) override { used = true; target->columns(f); }
            void row(const std::vector<Value>& v) override { target->row(v); }
            void cells(const DataSet::Cell* c, int n) override { target->cells(c, n); }
            void retyped(const std::vector<FieldDef>& f) override { target->retyped(f); }
        } once;
        once.target = sink;
        changed += b.run(statement, params, sink ? &once : nullptr, Backend::Dialect::TSql);
        if (once.used)
            sink = nullptr;
    }
    return changed;
}

std::int64_t Connection::executeNative(std::string_view statement, const Params& params, RowSink* sink)
{
    // The text goes to the backend whole: it is not split, and a procedure call in it is not
    // looked up.
    return backend().run(statement, params, sink, Backend::Dialect::Native);
}

std::vector<std::string> Connection::primaryKey(std::string_view table) { return backend().primaryKey(table); }

std::vector<std::string> Connection::tableNames() { return backend().tableNames(); }

bool Connection::tableExists(std::string_view table)
{
    const auto names = tableNames();
    return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return text::equalsNoCase(n, table); });
}

}  // namespace data
