// A benchmark's database on a PostgreSQL server: MILL_BENCH_PG (or
// MILL_TEST_PG) names the server's maintenance database; without it the
// PostgreSQL benchmarks do not run. scripts/postgres.sh starts a server.
#pragma once

#include "data/connection.h"
#include "database/schema.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <cstdio>
#include <string_view>
#include <vector>

namespace bench {

inline std::string postgresServer()
{
    for (const char* name : {"MILL_BENCH_PG", "MILL_TEST_PG"})
        if (const char* s = std::getenv(name); s && *s)
            return s;
    return {};
}

// A server measure without a server to run on: it prints a miss.
inline bool serverMissing(const std::string& measure)
{
    std::printf("%s: not measured, no server named (MILL_BENCH_PG or MILL_TEST_PG), misses\n", measure.c_str());
    return false;
}

// The server's connection string with another database.
inline std::string onDatabase(const std::string& name)
{
    std::string out, s = postgresServer();
    for (size_t i = 0; i <= s.size();) {
        size_t j = s.find(';', i);
        if (j == std::string::npos)
            j = s.size();
        const std::string item = s.substr(i, j - i);
        if (!item.empty() && !text::equalsNoCase(text::trim(item.substr(0, item.find('='))), "Database"))
            out += item + ";";
        i = j + 1;
    }
    return out + "Database=" + name;
}

// A new database with the schema, filled by `fill`, vacuumed and analysed;
// its connection string.
template <class Fill>
std::string postgresDatabase(const std::string& name, Fill fill)
{
    const std::string db = name + "_" + std::to_string(::getpid());
    data::Connection admin;
    admin.open(postgresServer());
    admin.executeNative("drop database if exists " + db);
    admin.executeNative("create database " + db);
    const std::string cs = onDatabase(db);
    data::Connection c;
    c.open(cs);
    database::createSchema(c);
    fill(c);
    // As the server's autovacuum leaves a database a minute after a load;
    // without it autovacuum runs in the middle of the first measures. The
    // first pass after the load leaves the visibility map unset (every
    // index-only scan then reads the table too); the second sets it.
    c.executeNative("vacuum analyze");
    c.executeNative("vacuum");
    return cs;
}

inline void dropPostgresDatabase(const std::string& cs)
{
    data::Connection admin;
    admin.open(postgresServer());
    admin.executeNative("drop database if exists " + data::ConnectionInfo::parse(cs).get("Database") + " with (force)");
}

// A bare libpq connection to the database of `cs`, with the session
// settings that the system's own connection makes (so the two sides run
// under the same server settings). run() sends the texts as the statement's
// parameters $1, $2, ... and reads each column in its own type: numbers
// converted, dates parsed, texts with their length; it returns the number of
// rows, or -1 with the server's message in error().
class BarePostgres {
public:
    explicit BarePostgres(const std::string& cs)
    {
        const data::ConnectionInfo info = data::ConnectionInfo::parse(cs);
        const std::string host = info.get("Host").empty() ? info.get("Server") : info.get("Host");
        const std::string port = info.get("Port"), dbname = info.get("Database"), user = info.get("User ID");
        const char* keys[] = {"host", "port", "dbname", "user", nullptr};
        const char* values[] = {host.c_str(), port.c_str(), dbname.c_str(), user.c_str(), nullptr};
        conn_ = PQconnectdbParams(keys, values, 0);
        data::Connection system;
        system.open(cs);
        struct Settings : data::RowSink {
            std::string sql;
            void columns(const std::vector<data::FieldDef>&) override {}
            void row(const std::vector<data::Value>& v) override
            {
                sql += "select set_config('" + v[0].asString() + "', '" + v[1].asString() + "', false);";
            }
        } settings;
        system.executeNative("select name, setting from pg_settings where source = 'session' and name <> 'application_name'",
                             {}, &settings);
        if (!settings.sql.empty())
            PQclear(PQexec(conn_, settings.sql.c_str()));
    }
    ~BarePostgres() { PQfinish(conn_); }
    BarePostgres(const BarePostgres&) = delete;
    BarePostgres& operator=(const BarePostgres&) = delete;

    int run(const std::string& sql, const std::vector<std::string>& params = {})
    {
        std::vector<const char*> values;
        for (const std::string& p : params)
            values.push_back(p.c_str());
        PGresult* r = params.empty() ? PQexec(conn_, sql.c_str())
                                     : PQexecParams(conn_, sql.c_str(), int(values.size()), nullptr, values.data(),
                                                    nullptr, nullptr, 0);
        if (PQresultStatus(r) != PGRES_TUPLES_OK) {
            error_ = PQresultErrorMessage(r);
            PQclear(r);
            return -1;
        }
        enum Kind { Text, Integer, Number, Date };
        auto kindOf = [](Oid oid) {
            switch (oid) {
            case 20: case 21: case 23: return Integer;         // int8, int2, int4
            case 700: case 701: case 1700: return Number;      // float4, float8, numeric
            case 1082: case 1114: case 1184: return Date;      // date, timestamp, timestamptz
            default: return Text;
            }
        };
        size_t bytes = 0;
        double sum = 0;
        const int rows = PQntuples(r), cols = PQnfields(r);
        std::vector<Kind> kinds;
        for (int i = 0; i < cols; ++i)
            kinds.push_back(kindOf(PQftype(r, i)));
        for (int k = 0; k < rows; ++k)
            for (int i = 0; i < cols; ++i) {
                if (PQgetisnull(r, k, i))
                    continue;
                const char* p = PQgetvalue(r, k, i);
                switch (kinds[size_t(i)]) {
                case Integer: sum += double(std::strtoll(p, nullptr, 10)); break;
                case Number: sum += std::strtod(p, nullptr); break;
                case Date:
                    if (const auto d = text::DateTime::parse(std::string_view(p, size_t(PQgetlength(r, k, i)))))
                        sum += double(d->msecs());
                    break;
                default: bytes += size_t(PQgetlength(r, k, i));
                }
            }
        PQclear(r);
        benchmark::DoNotOptimize(bytes);
        benchmark::DoNotOptimize(sum);
        return rows;
    }
    const std::string& error() const { return error_; }

private:
    PGconn* conn_;
    std::string error_;
};

// The statement through bare libpq, as BarePostgres reads it.
inline void barePostgres(benchmark::State& state, const std::string& cs, const std::string& sql, int expectedRows,
                         const std::vector<std::string>& params = {})
{
    BarePostgres bare(cs);
    for (auto _ : state) {
        const int rows = bare.run(sql, params);
        if (rows != expectedRows) {
            state.SkipWithError(rows < 0 ? bare.error().c_str() : "wrong row count");
            break;
        }
    }
}

}  // namespace bench
