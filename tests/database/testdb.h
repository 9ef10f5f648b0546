// The database of one test on the backend the run names: a SQLite file, or,
// with MILL_TEST_BACKEND=postgres, a new database on the PostgreSQL server
// whose maintenance database MILL_TEST_PG names (scripts/postgres.sh starts
// one). Without that server every test of a PostgreSQL run is skipped.
#pragma once

#include "database/procedures.h"
#include "database/schema.h"
#include "data/connection.h"
#include "data/session_pool.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace testdb {

inline bool onPostgres()
{
    const char* b = std::getenv("MILL_TEST_BACKEND");
    return b && text::equalsNoCase(b, "postgres");
}

inline std::string server()
{
    const char* s = std::getenv("MILL_TEST_PG");
    return s ? s : "";
}

// The server's connection string with another database.
inline std::string onDatabase(const std::string& name)
{
    std::string out;
    std::string s = server();
    size_t i = 0;
    while (i <= s.size()) {
        size_t j = s.find(';', i);
        if (j == std::string::npos)
            j = s.size();
        std::string item = s.substr(i, j - i);
        if (!item.empty() && !text::equalsNoCase(text::trim(item.substr(0, item.find('='))), "Database"))
            out += item + ";";
        i = j + 1;
    }
    return out + "Database=" + name;
}

// One database per schema version holds the schema; each test copies it.
inline std::string schemaTemplate(data::Connection& admin)
{
    const std::string name = "mill_test_" + std::to_string(std::hash<std::string_view>()(database::schemaText()) % 1000000007);
    admin.executeNative("select pg_advisory_lock(7731000022)");
    struct Count : data::RowSink {
        std::int64_t n = 0;
        void columns(const std::vector<data::FieldDef>&) override {}
        void row(const std::vector<data::Value>& v) override { n = v[0].asInteger(); }
    } count;
    admin.executeNative("select count(*) from pg_database where datname = :n", {{"n", data::Value(name)}}, &count);
    if (count.n == 0) {
        admin.executeNative("create database " + name + "_new");
        {
            data::Connection c;
            c.open(onDatabase(name + "_new"));
            database::createSchema(c);
        }
        data::closeParkedSessions();  // a database is renamed and copied only without sessions
        admin.executeNative("alter database " + name + "_new rename to " + name);
    }
    admin.executeNative("select pg_advisory_unlock(7731000022)");
    return name;
}

// True when the run is on PostgreSQL and no server is named: a fixture's
// SetUp then skips its test (GTEST_SKIP in the SetUp, so CTest counts it skipped).
inline bool serverMissing() { return onPostgres() && server().empty(); }
#define MILL_SKIP_WITHOUT_SERVER()                                                                      \
    do {                                                                                                \
        if (testdb::serverMissing())                                                                    \
            GTEST_SKIP() << "no PostgreSQL server: set MILL_TEST_PG (scripts/postgres.sh starts one)"; \
    } while (0)

// A new database for the running test; its connection string.
inline std::string create(const std::filesystem::path& dir, bool withSchema)
{
    database::registerProcedures();
    if (!onPostgres()) {
        const std::string file = (dir / "mill.db").string();
        std::ofstream(file).close();
        const std::string cs = "Provider=SQLite;Data Source=" + file;
        if (withSchema) {
            data::Connection c;
            c.open(cs);
            database::createSchema(c);
        }
        return cs;
    }
    static std::atomic<int> counter{0};
    const std::string name = "mill_t" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
    data::Connection admin;
    admin.open(server());
    const std::string from = withSchema ? schemaTemplate(admin) : std::string("template0");
    admin.executeNative("drop database if exists " + name + " with (force)");
    admin.executeNative("create database " + name + " template " + from);
    return onDatabase(name);
}

// Makes the database refuse a write with the message: a trigger before each
// `event` (insert, update, "update of Column", delete) on the table when the
// condition (empty: always) holds.
inline void refuseWrites(data::Connection& db, const std::string& name, const std::string& event,
                         const std::string& table, const std::string& message, const std::string& condition = {})
{
    if (!onPostgres()) {
        db.executeNative("create trigger " + name + " before " + event + " on " + table
                         + (condition.empty() ? "" : " when " + condition) + " begin select raise(abort, '" + message
                         + "'); end");
        return;
    }
    db.executeNative("create or replace function " + name + "_refuse() returns trigger language plpgsql as "
                     "'begin raise exception ''" + message + "''; end'");
    db.executeNative("create trigger " + name + " before " + event + " on " + table + " for each row"
                     + (condition.empty() ? "" : " when (" + condition + ")") + " execute function " + name
                     + "_refuse()");
}

inline void allowWrites(data::Connection& db, const std::string& name, const std::string& table)
{
    db.executeNative("drop trigger if exists " + name + (onPostgres() ? " on " + table : std::string()));
}

inline void drop(const std::string& connectionString)
{
    if (!onPostgres() || connectionString.empty())
        return;
    const std::string name = data::ConnectionInfo::parse(connectionString).get("Database");
    data::Connection admin;
    admin.open(server());
    admin.executeNative("drop database if exists " + name + " with (force)");
}


}  // namespace testdb
