// What the benchmarks share: a scratch folder, a generated SQLite database,
// and the practical limit of reading a statement: SQLite stepped bare, each
// column read in its own type.
#pragma once

#include "data/connection.h"
#include "data/sqlite_collation.h"
#include "data/sqlite_settings.h"
#include "database/schema.h"
#include "text/text.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace bench {

// <temp>/millbench-<name>-<pid>, made on first use; removeScratch() removes it.
inline std::filesystem::path scratchDir(const std::string& name)
{
    const auto dir = std::filesystem::temp_directory_path() / ("millbench-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

inline void removeScratch(const std::string& name) { std::filesystem::remove_all(scratchDir(name)); }

inline std::string sqliteConnection(const std::string& file) { return "Provider=SQLite;Data Source=" + file; }

// A new database file in the scratch folder with the schema, filled by
// `fill(connection)`, as the program leaves it; the file's path.
template <class Fill>
std::string sqliteDatabase(const std::string& name, Fill fill)
{
    const std::string file = (scratchDir(name) / "bench.db").string();
    std::filesystem::remove(file);
    std::ofstream(file).close();
    data::Connection c;
    c.open(sqliteConnection(file));
    database::createSchema(c);
    fill(c);
    return file;
}

// Reads the columns of a stepped row the way a data layer must: integers and
// numbers as such, texts with their length, and texts of a column declared
// as a date parsed into a date.
class TypedRow {
public:
    explicit TypedRow(sqlite3_stmt* st) : st_(st), n_(sqlite3_column_count(st))
    {
        for (int i = 0; i < n_; ++i) {
            const char* decl = sqlite3_column_decltype(st, i);
            const std::string d = decl ? text::toUpperAscii(decl) : std::string();
            dates_.push_back(d.find("DATE") != std::string::npos || d.find("TIME") != std::string::npos);
        }
    }
    void read()
    {
        for (int i = 0; i < n_; ++i) {
            switch (sqlite3_column_type(st_, i)) {
            case SQLITE_INTEGER: sum_ += double(sqlite3_column_int64(st_, i)); break;
            case SQLITE_FLOAT: sum_ += sqlite3_column_double(st_, i); break;
            case SQLITE_NULL: break;
            default: {
                const char* p = reinterpret_cast<const char*>(sqlite3_column_text(st_, i));
                const std::string_view s(p, size_t(sqlite3_column_bytes(st_, i)));
                if (dates_[size_t(i)]) {
                    if (const auto d = text::DateTime::parse(s)) {
                        sum_ += double(d->msecs());
                        break;
                    }
                }
                bytes_ += s.size();
            }
            }
        }
    }
    void keep() const
    {
        benchmark::DoNotOptimize(sum_);
        benchmark::DoNotOptimize(bytes_);
    }

private:
    sqlite3_stmt* st_;
    int n_;
    std::vector<bool> dates_;
    double sum_ = 0;
    size_t bytes_ = 0;
};

// A bare read-only SQLite connection with the system's text collation.
// run() steps a statement, texts bound to its named parameters, and reads
// each row as TypedRow does; it returns the number of rows, or -1 with the
// engine's message in error().
class BareSqlite {
public:
    explicit BareSqlite(const std::string& file)
    {
        sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
        data::registerServerCollation(db_);
        // The program's page cache: the baseline measures the engine, not its default cache size.
        sqlite3_exec(db_, data::kSqlitePageCachePragma, nullptr, nullptr, nullptr);
    }
    ~BareSqlite() { sqlite3_close(db_); }
    BareSqlite(const BareSqlite&) = delete;
    BareSqlite& operator=(const BareSqlite&) = delete;

    int run(const std::string& sql, const std::vector<std::pair<std::string, std::string>>& binds = {})
    {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
            error_ = sqlite3_errmsg(db_);
            return -1;
        }
        for (const auto& [name, value] : binds)
            if (const int i = sqlite3_bind_parameter_index(st, (":" + name).c_str()); i > 0)
                sqlite3_bind_text(st, i, value.c_str(), int(value.size()), SQLITE_TRANSIENT);
        TypedRow row(st);
        int rows = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            ++rows;
            row.read();
        }
        sqlite3_finalize(st);
        row.keep();
        return rows;
    }
    const std::string& error() const { return error_; }

private:
    sqlite3* db_ = nullptr;
    std::string error_;
};

// Steps the statements on a read-only connection with the system's text
// collation, texts bound to the named parameters; the first statement must
// give `expectedRows` rows (-1: any number).
inline void bareSqlite(benchmark::State& state, const std::string& file, const std::vector<std::string>& statements,
                       const std::vector<std::pair<std::string, std::string>>& binds = {}, int expectedRows = -1)
{
    BareSqlite db(file);
    for (auto _ : state) {
        for (size_t k = 0; k < statements.size(); ++k) {
            const int rows = db.run(statements[k], binds);
            if (rows < 0) {
                state.SkipWithError(db.error().c_str());
                break;
            }
            if (k == 0 && expectedRows >= 0 && rows != expectedRows)
                state.SkipWithError("wrong row count");
        }
    }
}

}  // namespace bench
