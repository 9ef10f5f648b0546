// Database files an ordinary user cannot write (run as nobody when CTest runs
// as root, who may write anywhere): refused when opened, saying why.
#include "data/openfailure.h"
#include "data/query.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

using namespace data;
namespace fs = std::filesystem;

namespace {

class ReadOnlyDatabase : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (::geteuid() == 0)
            GTEST_SKIP() << "root may write anywhere: run as an ordinary user (CTest runs it as nobody)";
        dir = fs::temp_directory_path() / ("milldata-ro-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        file = (dir / "mill.db").string();
        std::ofstream(file).close();
        Connection db;
        db.open("Provider=SQLite;Data Source=" + file);
        db.executeNative("create table T (ID integer primary key)");
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::permissions(dir, fs::perms::owner_all, ec);
        fs::remove_all(dir, ec);
    }

    // The open fails with the kind and names the file to the clerk.
    void expectReadOnly()
    {
        Connection db;
        try {
            db.open("Provider=SQLite;Data Source=" + file);
            ADD_FAILURE() << "opened";
        } catch (const OpenError& e) {
            EXPECT_EQ(int(e.kind()), int(OpenFailure::ReadOnly)) << e.what();
            EXPECT_EQ(e.reason(), "数据库文件 " + file + " 不能写入：文件或它所在的文件夹是只读的。");
        } catch (const std::exception& e) {
            ADD_FAILURE() << "not an OpenError: " << e.what();
        }
        EXPECT_FALSE(db.connected());
    }

    fs::path dir;
    std::string file;
};

}  // namespace

// A read-only file would open and fail at the first write (a number that
// cannot be drawn, a row left unsaved): it is refused at once.
TEST_F(ReadOnlyDatabase, AFileThatCannotBeWrittenIsRefused)
{
    fs::permissions(file, fs::perms::owner_read);
    expectReadOnly();
    Connection reader;  // one that asks to read only is given it
    reader.open("Provider=SQLite;Data Source=file:" + file + "?mode=ro");
    Query q(&reader);
    q.setSql("select count(*) as n from T");
    q.open();
    EXPECT_EQ(q["n"].asInteger(), 0);
}

// The write-ahead log and its index lie beside the file: a folder that
// cannot be written keeps the database from opening.
TEST_F(ReadOnlyDatabase, AFolderThatCannotBeWrittenIsRefused)
{
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    expectReadOnly();
}
