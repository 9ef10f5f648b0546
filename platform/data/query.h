// A query on a connection: SQL lines, :name parameters, open for rows and
// execSQL for commands. A query opened on one table can append, edit and
// delete its rows; posting writes the INSERT, UPDATE or DELETE by the
// table's primary key.
#pragma once

#include "connection.h"

namespace data {

class SqlLines {
public:
    void clear() { lines_.clear(); }
    void add(std::string line) { lines_.push_back(std::move(line)); }
    SqlLines& operator<<(std::string line) { add(std::move(line)); return *this; }
    std::string text() const;
    bool empty() const { return lines_.empty(); }
    const std::vector<std::string>& lines() const { return lines_; }

private:
    std::vector<std::string> lines_;
};

class Query : public DataSet {
public:
    explicit Query(Connection* connection = nullptr) : connection_(connection) {}

    void setConnection(Connection* c) { connection_ = c; }
    Connection* connection() const { return connection_; }

    SqlLines& sql() { return sql_; }
    void setSql(std::string text);  // replaces the lines with one text

    // Parameter values by name (case-insensitive); kept until cleared.
    void setParam(std::string_view name, const Value& v);
    void setParams(const Params& params);  // each one as setParam
    Value param(std::string_view name) const;
    void clearParams() { params_.clear(); }

    void open();                 // runs the SQL and loads its first row set
    std::int64_t execSQL();      // runs the SQL; returns rows changed
    void close() override;

    const std::string& baseTable() const { return baseTable_; }

protected:
    void beforePost(const std::vector<Value>& oldValues, std::vector<Value>& newValues,
                    bool inserting) override;
    void beforeDelete(const std::vector<Value>& values) override;

private:
    Connection& conn();
    Params boundParams(const std::string& sqlText) const;
    std::vector<int> keyFields();

    Connection* connection_;
    SqlLines sql_;
    Params params_;
    std::string baseTable_;
};

// Names of the :name parameters of a statement, in order of first use,
// outside string literals and comments.
std::vector<std::string> parameterNames(std::string_view sql);

}  // namespace data
