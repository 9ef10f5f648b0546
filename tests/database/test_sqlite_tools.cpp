// A database milldb makes opens in the sqlite3 shell once libmillsqlite is
// loaded: its text collation is the data layer's own, so the indexes check out,
// comparisons agree with ours, and a .dump loads into a file we open again.
#include "fixture.h"
#include "tests/support/cli.h"

#include <algorithm>

namespace {

using cli::quote;
using cli::Result;
using cli::run;

// The sqlite3 shell on a file, with the collation loaded unless told not to.
Result shell(const std::string& file, const std::string& statement, bool load = true)
{
    std::string cmd = "sqlite3 -bail";
    if (load)
        cmd += " -cmd " + quote(std::string(".load ") + MILLSQLITE_PATH);
    return run(cmd + " " + quote(file) + " " + quote(statement));
}

// Every table's rows as text, in a fixed order, read through our connection.
std::vector<std::string> contents(const std::string& connectionString)
{
    data::Connection c;
    c.open(connectionString);
    struct Lines : data::RowSink {
        std::vector<std::string> lines;
        void columns(const std::vector<data::FieldDef>&) override {}
        void row(const std::vector<data::Value>& v) override
        {
            std::string line;
            for (const auto& x : v)
                line += (x.isNull() ? std::string("<null>") : x.asString()) + "\t";
            lines.push_back(line);
        }
    };
    Lines tables;
    c.executeNative("select name from sqlite_master where type='table' order by name", {}, &tables);
    Lines all;
    for (std::string t : tables.lines) {
        t.pop_back();
        Lines rows;
        c.executeNative("select * from " + t, {}, &rows);
        std::sort(rows.lines.begin(), rows.lines.end());
        all.lines.push_back("== " + t);
        all.lines.insert(all.lines.end(), rows.lines.begin(), rows.lines.end());
    }
    return all.lines;
}

class SqliteTools : public MillDatabase {
protected:
    SqliteTools() { withSchema = false; }

    // The demo database plus text that only the collation orders right: mixed
    // case, trailing blanks, Chinese, in tables with indexes on the columns.
    void SetUp() override
    {
        if (testdb::onPostgres())
            GTEST_SKIP() << "tools of the embedded engine";
        MillDatabase::SetUp();
        db.close();
        Result demo = run(std::string(MILLDB_PATH) + " demo " + quote(connectionString));
        ASSERT_EQ(demo.code, 0) << demo.out;
        db.open(connectionString);
        db.executeNative(
            "insert into KH_ZDY(ZDYNo,ZDYName,Type,MainType) values"
            " ('t1','Abc ','KuWei','甲 '),('T2','abd','kuwei  ','甲'),('t3','坯布  ','KUWEI','a'),"
            " ('T4','ABC','KuWei ','A '),('t5','abc  ','kuWEI','乙')");
        db.executeNative("insert into YF_Money_KC(CRID,FactoryName) values (901,'Mill a '),(902,'mill B'),(903,'织厂 ')");
        db.close();
    }
};

}  // namespace

TEST_F(SqliteTools, ShellChecksTheDatabaseAndComparesAsTheSystem)
{
    // The plain shell knows no CI_AS: this is why the extension exists.
    Result plain = shell(file, "select count(*) from KH_ZDY", false);
    EXPECT_NE(plain.out.find("no such collation sequence: CI_AS"), std::string::npos) << plain.out;

    Result check = shell(file, "pragma integrity_check");
    EXPECT_EQ(check.code, 0) << check.out;
    EXPECT_EQ(check.out, "ok\n");

    // The shell finds what our connection finds, through the indexes and without.
    const std::vector<std::string> queries = {
        "select count(*) from KH_ZDY where Type='KUWEI' and ZDYName='abc'",
        "select count(*) from KH_ZDY where Type='kuwei' and MainType='甲'",
        "select count(*) from KH_ZDY where ZDYNo in ('T1','t2 ','T5')",
        "select group_concat(ZDYNo,',') from (select ZDYNo from KH_ZDY where Type='kuwei' order by ZDYName, ZDYNo)",
        "select count(*) from YF_Money_KC where FactoryName in ('MILL A','mill b   ','织厂')",
    };
    data::Connection ours;
    ours.open(connectionString);
    for (const auto& q : queries) {
        data::Query query(&ours);
        query.setSql(q);
        query.open();
        EXPECT_EQ(shell(file, q).out, query.field(0).value().asString() + "\n") << q;
    }
    // The unique account name holds in the shell as in the system.
    Result twice = shell(file, "insert into YF_Money_KC(CRID,FactoryName) values (904,'MILL A  ')");
    EXPECT_NE(twice.code, 0);
    EXPECT_NE(twice.out.find("UNIQUE"), std::string::npos) << twice.out;

    // So do the amount columns' limits and their rounding.
    Result big = shell(file, "update YF_Money_KC set KCMoney=123456789012.3456 where CRID=901");
    EXPECT_NE(big.code, 0);
    EXPECT_NE(big.out.find("numeric field overflow: YF_Money_KC.KCMoney DECIMAL(18,4) must round to an absolute value "
                           "less than 10^11"),
              std::string::npos)
        << big.out;
    EXPECT_EQ(shell(file, "update YF_Money_KC set KCMoney=1.23456 where CRID=901; "
                          "select KCMoney from YF_Money_KC where CRID=901")
                  .out,
              "1.2346\n");
}

TEST_F(SqliteTools, DumpLoadsIntoAFreshFileWithTheSameRows)
{
    std::string script = (dir / "dump.sql").string();
    Result dump = run("sqlite3 -bail -cmd " + quote(std::string(".load ") + MILLSQLITE_PATH) + " " + quote(file)
                      + " .dump > " + quote(script));
    ASSERT_EQ(dump.code, 0) << dump.out;

    std::string fresh = (dir / "restored.db").string();
    Result load = shell(fresh, ".read " + script);
    ASSERT_EQ(load.code, 0) << load.out;
    EXPECT_EQ(shell(fresh, "pragma integrity_check").out, "ok\n");

    std::vector<std::string> before = contents(connectionString);
    std::vector<std::string> after = contents("Provider=SQLite;Data Source=" + fresh);
    EXPECT_GT(before.size(), 100u);
    EXPECT_EQ(after, before);
}
