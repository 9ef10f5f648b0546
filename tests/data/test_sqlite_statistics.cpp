// The embedded engine's planner statistics: a connection gathers them for
// the tables that never had them when it opens, and gathers them again for
// the tables it used that grew much when it closes.
#include "data/connection.h"
#include "testdb.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <string>

using namespace data;
namespace fs = std::filesystem;

namespace {

// A file as another tool leaves it, written straight through SQLite: a table
// with an index and `rows` rows, an indexed table without rows, no statistics.
class StatisticsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (testdb::onPostgres())
            GTEST_SKIP() << "the server keeps its own statistics";
        dir_ = fs::temp_directory_path() / ("millstat-" + std::to_string(::getpid()) + "-"
                                            + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
        file_ = (dir_ / "mill.db").string();
        ASSERT_EQ(sqlite3_open(file_.c_str(), &raw_), SQLITE_OK);
        rawExec("PRAGMA journal_mode=WAL;"
                "create table T (ID text primary key, K text, N integer); create index IX_T_K on T (K);"
                "create table E (ID text primary key, V text); create index IX_E_V on E (V)");
        addRows(0, 200);
    }
    void TearDown() override
    {
        sqlite3_close(raw_);
        fs::remove_all(dir_);
    }
    void rawExec(const std::string& sql) { ASSERT_EQ(sqlite3_exec(raw_, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(raw_); }
    void addRows(int from, int to)
    {
        rawExec("with recursive n(i) as (select " + std::to_string(from) + " union all select i + 1 from n where i < "
                + std::to_string(to - 1) + ") insert into T select 'T' || i, 'K' || (i % 50), i from n");
    }
    // The rows each index has in the statistics (none: not there).
    std::map<std::string, long> statistics()
    {
        std::map<std::string, long> rows;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(raw_, "select idx, stat from sqlite_stat1", -1, &st, nullptr) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW)
                rows[reinterpret_cast<const char*>(sqlite3_column_text(st, 0))] =
                    std::stol(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
        sqlite3_finalize(st);
        return rows;
    }
    std::string cs() const { return "Provider=SQLite;Data Source=" + file_; }

    fs::path dir_;
    std::string file_;
    sqlite3* raw_ = nullptr;
};

TEST_F(StatisticsFixture, OpeningGathersThemForTablesWithRowsThatNeverHadThem)
{
    ASSERT_TRUE(statistics().empty());
    {
        // A writer holds the file: the open does not wait for it and leaves
        // the statistics for the next open.
        rawExec("BEGIN IMMEDIATE");
        Connection c;
        c.open(cs());
        EXPECT_TRUE(statistics().empty());
        rawExec("COMMIT");
    }
    Connection c;
    c.open(cs());
    const auto stats = statistics();
    EXPECT_EQ(stats.count("IX_T_K"), 1u);
    EXPECT_EQ(stats.count("IX_E_V"), 0u) << "an empty table has nothing to tell";
    EXPECT_EQ(stats.at("IX_T_K"), 200);
}

TEST_F(StatisticsFixture, ClosingGathersThemAgainForTablesThatGrewMuch)
{
    {
        Connection c;
        c.open(cs());
    }
    ASSERT_EQ(statistics().at("IX_T_K"), 200);
    addRows(200, 10000);
    Connection c;
    c.open(cs());
    EXPECT_EQ(statistics().at("IX_T_K"), 200) << "the table has statistics: the open leaves them";
    ResultSink rows;
    c.executeNative("select count(*) from T where K = 'K7'", {}, &rows);
    ASSERT_EQ(rows.result.rows.at(0).at(0).asInteger(), 200);
    c.close();
    EXPECT_GT(statistics().at("IX_T_K"), 5000) << "a sample's estimate of the 10,000 rows";
}

}  // namespace
