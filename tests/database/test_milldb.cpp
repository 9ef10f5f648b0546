/*
 * Runs the milldb command-line tool as a child process and judges it by its exit code and printed
 * text. Each test closes the fixture's own connection, creates the schema with the tool's init
 * command, then sends SQL through its sql command, so state passes from one run to the next only
 * through the database. The tests cover table output, batches that fail as a whole, the sources of
 * the connection string, and the limits of amount columns.
 */
#include "fixture.h"
#include "tests/support/cli.h"

#include <algorithm>
#include <filesystem>
#include <optional>

namespace {

using cli::quote;
using cli::Result;
using cli::run;

// MILL_CONNECT is the value given, or unset without one.
Result milldb(const std::vector<std::string>& args, const std::optional<std::string>& millConnect = std::nullopt)
{
    // The variable is set or removed explicitly on each run, so a MILL_CONNECT in the developer's
    // own shell cannot change a result.
    std::string cmd = (millConnect ? "MILL_CONNECT=" + quote(*millConnect) + " " : std::string("env -u MILL_CONNECT "))
        + MILLDB_PATH;
    // Quoting keeps a whole SQL statement, with its blanks and quotes, as one argument of the
    // tool.
    for (const auto& a : args)
        cmd += " " + quote(a);
    return run(cmd);
}

class Milldb : public MillDatabase {
protected:
    // Set in the constructor because GoogleTest calls SetUp after it; init needs a database
    // without tables and exits with 1 otherwise.
    Milldb() { withSchema = false; }
};

}  // namespace

TEST_F(Milldb, InitCreatesTheSchemaOnceAndSqlPrintsRows)
{
    db.close();
    const std::string cs = connectionString;  // an empty database
    const Result init = milldb({"init", cs});
    EXPECT_EQ(init.code, 0);
    // One line: what it made and where, never the password.
    const std::string place = testdb::onPostgres() ? " in the database " : " in the SQLite file ";
    EXPECT_EQ(init.out.find("milldb: made the mill's "), 0u) << init.out;
    EXPECT_NE(init.out.find(" tables" + place), std::string::npos) << init.out;
    // Together with the match at position 0 above, a single newline shows that nothing else was
    // printed before or after the message.
    EXPECT_EQ(std::count(init.out.begin(), init.out.end(), '\n'), 1) << init.out;
    EXPECT_EQ(milldb({"init", cs}).code, 1);  // not empty any more

    Result ins = milldb({"sql", cs, "insert into KH_ZDY(ZDYNo,ZDYName,Type) values ('1','库位一','KuWei')"});
    EXPECT_EQ(ins.code, 0) << ins.out;
    // Table, column and value are written in other letter case than in the insert, and the value
    // still matches. The empty code column leaves a tab directly before the newline.
    Result sel = milldb({"sql", cs, "select Name=ZdyName,code='' from KH_Zdy where Type='kuwei' "});
    EXPECT_EQ(sel.code, 0) << sel.out;
    EXPECT_EQ(sel.out, "Name\tcode\n库位一\t\n");
    // Two statements stand in one batch without a separator, and only the select prints. The
    // result 1 means init leaves a row with CRID 0 to count up from.
    Result batch = milldb({"sql", cs, "Update YF_Money_CRID set CRID=CRID+1 select CRID from YF_Money_CRID "});
    EXPECT_EQ(batch.out, "CRID\n1\n");
}

TEST_F(Milldb, FailedBatchWritesNothingAndBadUsageIsRefused)
{
    db.close();
    std::string cs = connectionString;
    ASSERT_EQ(milldb({"init", cs}).code, 0);
    // The first insert is valid by itself, so the count of 0 below shows that the failing second
    // one takes it down too.
    Result bad = milldb({"sql", cs, "insert into KH_ZDY(ZDYNo) values ('A') insert into NoSuchTable values (1)"});
    EXPECT_EQ(bad.code, 1);
    EXPECT_NE(bad.out.find("NoSuchTable"), std::string::npos) << bad.out;
    EXPECT_EQ(milldb({"sql", cs, "select count(*) as n from KH_ZDY"}).out, "n\n0\n");

    // Exit code 2 stands for wrong usage or a database that cannot be opened, 1 for an init or a
    // statement that the database refuses.
    EXPECT_EQ(milldb({}).code, 2);
    EXPECT_EQ(milldb({"drop", cs}).code, 2);
    EXPECT_EQ(milldb({"sql", cs}).code, 2);
    EXPECT_EQ(milldb({"sql", "Provider=SQLOLEDB;Data Source=x", "select 1"}).code, 2);
    EXPECT_EQ(milldb({"sql", "Provider=SQLite;Data Source=" + (dir / "missing.db").string(), "select 1"}).code, 2);
}

// The connection string from the command line, else the file that
// --connect-file names, else MILL_CONNECT; a password with ';' stands in
// quotes. A string and a file together, an unreadable file or no string at
// all is bad usage; no message repeats the password.
TEST_F(Milldb, ReadsTheConnectionStringFromAFileOrTheEnvironment)
{
    db.close();
    const std::string cs = connectionString + ";Password=\"Se;cret\"";
    const std::string file = (dir / "mill.connect").string();
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the tool reads it. The trailing newline must not become part of the connection string.
    std::ofstream(file) << cs << "\n";
    std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // The directory "none" is not created, so a run that wrongly preferred this string would fail.
    // It goes in as MILL_CONNECT to show that the file and the argument win over the variable.
    const std::string nowhere = "Provider=SQLite;Data Source=" + (dir / "none" / "x.db").string();

    Result init = milldb({"--connect-file", file, "init"}, nowhere);
    ASSERT_EQ(init.code, 0) << init.out;
    Result ins = milldb({"sql", "insert into KH_ZDY(ZDYNo,ZDYName,Type) values ('1','库位一','KuWei')"}, cs);
    EXPECT_EQ(ins.code, 0) << ins.out;
    // Here the option follows the command, while init above has it in front; both places must
    // work.
    EXPECT_EQ(milldb({"sql", "--connect-file", file, "select ZdyName as Name from KH_Zdy"}).out, "Name\n库位一\n");
    EXPECT_EQ(milldb({"sql", cs, "select count(*) as n from KH_ZDY"}, nowhere).out, "n\n1\n");

    struct Case {
        std::vector<std::string> args;
        std::optional<std::string> variable;
        int code;
        const char* reason;
    };
    const std::string bad = (dir / "bad.connect").string();
    // A host that starts with a slash is a socket directory to libpq, so the connection fails
    // without any server or network.
    std::ofstream(bad) << "Provider=PostgreSQL;Host=/nonexistent;Port=1;Database=x;User ID=u;Password=\"Se;cret\"";
    std::filesystem::permissions(bad, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // Readable by others: refused as libpq refuses such a password file.
    const std::string open = (dir / "open.connect").string();
    std::ofstream(open) << cs << "\n";
    std::filesystem::permissions(open, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write | std::filesystem::perms::others_read);
    // A variable of nullopt is unset and "" is set but empty; both must count as no connection
    // string.
    const Case cases[] = {
        {{"--connect-file", file, "sql", cs, "select 1"}, std::nullopt, 2, "both given"},
        {{"--connect-file", (dir / "none").string(), "init"}, cs, 2, "无法读取连接文件"},
        {{"--connect-file", open, "init"}, std::nullopt, 2, "可被其他用户读取，请先执行 chmod 600"},
        {{"init"}, std::nullopt, 2, "no connection string"},
        {{"init"}, "", 2, "no connection string"},
        {{"--connect-file", bad, "sql", "select 1"}, std::nullopt, 2, "cannot connect"},
        {{"sql", "select 1"}, "Provider=PostgreSQL;Password=\"Se;cret", 2, "no closing quote"},
    };
    for (const Case& c : cases) {
        Result r = milldb(c.args, c.variable);
        EXPECT_EQ(r.code, c.code) << r.out;
        EXPECT_NE(r.out.find(c.reason), std::string::npos) << r.out;
        // "cret" is the part of the password after its semicolon, so this also catches a message
        // that shows only the remainder of a string split at ';'.
        EXPECT_EQ(r.out.find("cret"), std::string::npos) << r.out;
    }
    Result help = milldb({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("--connect-file PATH"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("MILL_CONNECT"), std::string::npos) << help.out;
}

// What an amount column cannot hold is an error of the statement on every
// backend, and the row stays as it was; a computed column shows the
// fractions of every row, whatever the first row holds.
TEST_F(Milldb, SqlRefusesAmountsBeyondTheColumnAndKeepsComputedFractions)
{
    db.close();
    const std::string cs = connectionString;
    ASSERT_EQ(milldb({"init", cs}).code, 0);
    ASSERT_EQ(milldb({"sql", cs, "insert into YF_Money_CR(YFID,CRID,Money,BBMoney) values ('YF1',1,100,100)"}).code, 0);
    // The values run from far too large down to exactly 10^11 in magnitude, the first one refused,
    // with both signs and both amount columns.
    for (const char* sql : {"update YF_Money_CR set Money=1e305", "update YF_Money_CR set Money=1e15",
                            "update YF_Money_CR set BBMoney=-1e20 where YFID='YF1'",
                            "update YF_Money_CR set Money=99999999999999.9999",
                            "update YF_Money_CR set Money=-100000000000"}) {
        Result r = milldb({"sql", cs, sql});
        EXPECT_EQ(r.code, 1) << sql << ": " << r.out;
        EXPECT_NE(r.out.find("numeric field overflow"), std::string::npos) << sql << ": " << r.out;
        EXPECT_NE(r.out.find("less than 10^11"), std::string::npos) << sql << ": " << r.out;
        // Read back after every refusal, so a value that was stored despite the error is reported
        // with the statement that caused it.
        EXPECT_EQ(milldb({"sql", cs, "select Money, BBMoney from YF_Money_CR"}).out, "Money\tBBMoney\n100\t100\n") << sql;
    }
    // The largest amount is kept to its last digit.
    ASSERT_EQ(milldb({"sql", cs, "update YF_Money_CR set Money=-99999999999.9999"}).code, 0);
    // Eleven digits before the point and four after make 15 significant digits; printing with
    // fewer would round this to -100000000000.
    EXPECT_EQ(milldb({"sql", cs, "select Money from YF_Money_CR"}).out, "Money\n-99999999999.9999\n");
    // The first row is whole and the second is not, so output formatted by the first value would
    // lose the .8.
    Result w = milldb({"sql", cs, "select v*1 as w from (select 1508 as v union all select 1508.8 as v) t"});
    EXPECT_EQ(w.out, "w\n1508\n1508.8\n");
}
