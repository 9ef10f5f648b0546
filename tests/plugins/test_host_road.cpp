// mill-host with the warehouse plug-in, as the README's run command starts it.
#include "database/procedures.h"
#include "testdb.h"
#include "tests/support/cli.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

using cli::Result;
using cli::run;

// Gives each test its own directory and demo database, then starts mill-host as a separate process
// and judges it by its exit code and printed text. The process id and test name in the directory
// keep parallel runs apart.
class HostRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        MILL_SKIP_WITHOUT_SERVER();
        dir = fs::temp_directory_path() / ("hostroad-" + std::to_string(::getpid()) + "-"
                                           + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        connect = testdb::create(dir, true);
        data::Connection c;
        c.open(connect);
        // The host reads the database from another process, so the demo rows must be committed
        // before a test starts it.
        data::Transaction t(c);
        database::loadDemoData(c);
        t.commit();
    }
    void TearDown() override
    {
        testdb::drop(connect);
        fs::remove_all(dir);
    }
    std::string host(const std::string& options) const { return onDisplay("--offscreen --quit --verbose " + options); }
    // As a person starts it on a display (the tests' display is offscreen).
    std::string onDisplay(const std::string& options) const
    {
        // The single quotes keep the connection string, with its semicolons and spaces, one shell
        // argument.
        return std::string(MILL_HOST) + " --plugin " + CORVESSA + " --connect '" + connect
             + "' --user 张三 --caption 坯布入库列表 " + options;
    }

    fs::path dir;
    std::string connect;
};

}  // namespace

TEST_F(HostRoad, EveryCodeOpensAndTheHostEndsCleanly)
{
    // Code 4 is not in the list: it returns 0 even on a good connection, and this loop demands a
    // window handle.
    for (int code : {1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 71}) {
        Result r = run(host("--code " + std::to_string(code)));
        EXPECT_EQ(r.code, 0) << code << "\n" << r.out;
        EXPECT_NE(r.out.find("handle="), std::string::npos) << r.out;
        // Matches a prefix, so any handle printed with a leading 0 fails too. The check above is
        // needed because empty output would pass this one.
        EXPECT_EQ(r.out.find("handle=0"), std::string::npos) << code;
    }
}

TEST_F(HostRoad, TheRoadOfOneRequestEntersAReceipt)
{
    const fs::path pictures = dir / "pictures";
    Result r = run(host("--code 1 --road " + pictures.string()));
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("message: 提示: 保存成功!"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("the new line PR"), std::string::npos) << r.out;
    for (const char* p : {"road-1-list.png", "road-2-entry.png", "road-3-list.png"})
        EXPECT_TRUE(fs::exists(pictures / p)) << p;
}

// On a display the road answers its own boxes and forms as offscreen, and
// the host ends after it.
TEST_F(HostRoad, TheRoadRunsOnADisplayToo)
{
    const fs::path pictures = dir / "pictures";
    // No --quit is passed here, so the host has to end by itself; if it hangs, timeout kills it
    // after 120 seconds and the non-zero exit code fails the test.
    Result r = run("timeout 120 " + onDisplay("--code 1 --road " + pictures.string()));
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("message: 提示: 保存成功!"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("the new line PR"), std::string::npos) << r.out;
}

TEST_F(HostRoad, AFailedConnectionShowsTheDatabasesReason)
{
    // The directory "no" is never created, so SQLite cannot open or create the file. The command
    // is built by hand because host() would pass the working connection.
    const std::string missing = "Provider=SQLite;Data Source=" + (dir / "no" / "mill.db").string();
    Result r = run(std::string(MILL_HOST) + " --plugin " + CORVESSA + " --connect '" + missing
                   + "' --offscreen --quit --code 1");
    // A failed connection is reported as a message, and the exit code stays 0.
    ASSERT_EQ(r.code, 0) << r.out;
    // The host prints a line break inside a message as a backslash and an n, hence the doubled
    // backslash; the break before "detail:" is a real one.
    EXPECT_NE(r.out.find("message: 错误: 数据库连接失败！\\n找不到数据库文件 " + (dir / "no" / "mill.db").string()
                         + "。\ndetail: Cannot open database"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("unable to open database file"), std::string::npos) << r.out;
}
