// Database connections in the ADO form the host passes:
//   Provider=SQLite;Data Source=<file>
//   Provider=PostgreSQL;Server=<host>;Port=<port>;Database=<name>;User ID=<user>;Password=<password>
// (keys without letter case; Host for Server, Initial Catalog for Database,
// UID for User ID, Pwd for Password). No error text carries the password.
// The backend behind a connection runs the system's statements in its own
// dialect; stored procedures are C++ functions of the registry, run on the
// caller's connection and transaction by every backend alike.
#pragma once

#include "dataset.h"

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace data {

struct Param {
    std::string name;  // without ':'
    Value value;
};
using Params = std::vector<Param>;
const Value* findParam(const Params& params, std::string_view name);  // case-insensitive
// The number a parameter sends, rounded to 4 decimals as quantities, prices
// and money are kept. Throws Error for NaN or an infinity: no column holds
// them, and the server's numeric would take NaN.
double boundNumber(std::string_view name, const Value& v);

// Receives the rows of a statement.
class RowSink {
public:
    virtual ~RowSink() = default;
    virtual void columns(const std::vector<FieldDef>& fields) = 0;
    virtual void row(const std::vector<Value>& values) = 0;
    // The same row as cells whose texts point into the engine's buffers until
    // the next row; a backend may hand rows this way. By default the cells
    // become values for row().
    virtual void cells(const DataSet::Cell* cells, int count);
    // After the rows, when a column whose type the statement does not
    // declare was announced in its first value's type and its values turned
    // out otherwise: the fields in the types of all the values (an integer
    // column that held a fraction is a number column; its earlier cells
    // came as integers).
    virtual void retyped(const std::vector<FieldDef>& fields) { (void)fields; }
};

// Rows and fields of a procedure's result.
struct ResultSet {
    std::vector<FieldDef> fields;
    std::vector<std::vector<Value>> rows;
};

// Gathers the rows it receives into a result.
class ResultSink : public RowSink {
public:
    ResultSet result;
    void columns(const std::vector<FieldDef>& fields) override { result.fields = fields; }
    void row(const std::vector<Value>& values) override { result.rows.push_back(values); }
};

// Parsed connection string: keys compare without letter case, values trimmed.
// A value may stand in double or single quotes, as Password="a;b" or
// Password='it''s': then it keeps ';', blanks and the other quote, and its
// own quote is doubled inside.
class ConnectionInfo {
public:
    // Throws Error on a text without '=' pairs, with a quoted value left open
    // or followed by more text, or without Provider; the error never repeats
    // a value.
    static ConnectionInfo parse(std::string_view connectionString);
    std::string provider() const { return get("Provider"); }
    std::string get(std::string_view key) const;
    bool has(std::string_view key) const;
    // A server's keys under each of the names the connection strings use.
    std::string server() const { return first({"Server", "Host"}); }
    std::string database() const { return first({"Database", "Initial Catalog"}); }
    std::string user() const { return first({"User ID", "UID", "User"}); }
    std::string password() const { return first({"Password", "Pwd"}); }

private:
    std::string first(std::initializer_list<std::string_view> keys) const;  // of the keys present

    std::vector<std::pair<std::string, std::string>> items_;
};

class Connection;

class Backend {
public:
    enum class Dialect { TSql, Native };
    virtual ~Backend() = default;
    virtual void open(const ConnectionInfo& info) = 0;
    virtual void close() = 0;
    // Runs one statement; rows go to the sink when it returns columns and a
    // sink is given. Returns the number of rows changed.
    virtual std::int64_t run(std::string_view statement, const Params& params, RowSink* sink,
                             Dialect dialect) = 0;
    virtual void begin() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    virtual std::vector<std::string> primaryKey(std::string_view table) = 0;
    virtual std::vector<std::string> tableNames() = 0;  // the database's tables
    // Whether the session is known to be gone (the server closed it), found
    // without a round trip.
    virtual bool lost() { return false; }
};

// A procedure hands its result's columns, then its rows, to `out` as it
// reads them; one that has no result writes nothing.
using Procedure = std::function<void(Connection&, const std::vector<Value>& args, RowSink& out)>;
// A procedure that builds its whole result first.
using ResultProcedure = std::function<ResultSet(Connection&, const std::vector<Value>& args)>;
using ScalarFunction = std::function<Value(Connection&, const std::vector<Value>& args)>;

// Procedures and scalar functions known to every connection.
class Registry {
public:
    static Registry& instance();
    void addProcedure(std::string name, Procedure p);
    void addProcedure(std::string name, ResultProcedure p);
    void addFunction(std::string name, int argCount, ScalarFunction f);  // argCount -1: any
    const Procedure* procedure(std::string_view name) const;
    struct Function {
        std::string name;
        int argCount;
        ScalarFunction fn;
    };
    const std::vector<Function>& functions() const { return functions_; }

private:
    std::map<std::string, Procedure> procedures_;  // by lower-case name
    std::vector<Function> functions_;
};

class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void setConnectionString(std::string s) { connectionString_ = std::move(s); }
    const std::string& connectionString() const { return connectionString_; }
    // Throws Error when the text names no known provider or the database cannot be opened.
    // A connection whose open failed, or whose server session was lost,
    // opens again at its next statement outside a transaction; one closed by
    // close() stays closed.
    void open();
    void open(std::string connectionString);
    void close();
    bool connected() const { return backend_ != nullptr; }
    // Whether the connection string names the database server (PostgreSQL)
    // rather than the embedded engine: for the few statements whose fastest
    // shape differs between the two.
    bool onServer() const;

    void beginTrans();
    void commitTrans();
    void rollbackTrans();
    bool inTransaction() const { return inTransaction_; }

    // Runs a batch statement by statement. The first statement that returns
    // columns feeds the sink. Returns the rows changed in all. A procedure
    // call (exec) must be the batch's only statement: a batch that holds one
    // beside other statements is refused and runs nothing.
    std::int64_t executeBatch(std::string_view batch, const Params& params, RowSink* sink);
    std::int64_t execute(std::string_view batch, const Params& params = {}) { return executeBatch(batch, params, nullptr); }
    // Runs standard SQL that needs no rewriting (the row writer's statements).
    std::int64_t executeNative(std::string_view statement, const Params& params = {}, RowSink* sink = nullptr);
    std::vector<std::string> primaryKey(std::string_view table);
    std::vector<std::string> tableNames();
    bool tableExists(std::string_view table);  // letter case ignored

private:
    // The backend for a statement: outside a transaction a lost session is
    // opened again first. Throws ConnectionLost when that fails on the server.
    Backend& backend();

    std::string connectionString_;
    std::unique_ptr<Backend> backend_;
    bool inTransaction_ = false;
    bool reopen_ = false;  // open failed or the session was lost: try again
};

// Commits on commit(), rolls back when left otherwise.
class Transaction {
public:
    explicit Transaction(Connection& c) : c_(c) { c_.beginTrans(); }
    ~Transaction()
    {
        if (!done_ && c_.inTransaction()) {
            try { c_.rollbackTrans(); } catch (...) {}
        }
    }
    void commit() { c_.commitTrans(); done_ = true; }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

private:
    Connection& c_;
    bool done_ = false;
};

std::unique_ptr<Backend> makeSqliteBackend(Connection& owner);
std::unique_ptr<Backend> makePostgresBackend(std::string connectionString);  // parks sessions by it

}  // namespace data
