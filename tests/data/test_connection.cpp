#include "data/query.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace data;
namespace fs = std::filesystem;

namespace {

class SqliteFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() / ("milldata-" + std::to_string(::getpid()) + "-"
                                            + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
        file_ = (dir_ / "t.db").string();
        std::ofstream(file_).close();
        cs_ = "Provider=SQLite;Data Source=" + file_;
        db_.open(cs_);
        db_.executeNative("create table T (ID text collate CI_AS primary key, Name text collate CI_AS, Qty decimal(18,4),"
                    " D datetime, N integer);"
                    "create table C (K integer primary key autoincrement, V text);"
                    "create table CRID (CRID integer)");
        db_.execute("insert into T values ('A1','坯布',1.5,'2026-12-01 00:00:00',1);"
                    "insert into T values ('a2','Cloth ',2,'2026-12-17 23:59:00',2);"
                    "insert into CRID values (7)");
    }
    void TearDown() override
    {
        db_.close();
        fs::remove_all(dir_);
    }

    fs::path dir_;
    std::string file_, cs_;
    Connection db_;
};

}  // namespace

TEST(ConnectionString, ParsesAndRefuses)
{
    auto info = ConnectionInfo::parse("provider=SQLite; Data Source = /tmp/x.db ;");
    EXPECT_EQ(info.provider(), "SQLite");
    EXPECT_EQ(info.get("data source"), "/tmp/x.db");
    for (const char* bad : {"", "garbage", "Data Source=/tmp/x.db"})
        EXPECT_THROW(ConnectionInfo::parse(bad), Error) << bad;
    Connection c;
    EXPECT_THROW(c.open("Provider=SQLOLEDB.1;Data Source=server"), Error);
    EXPECT_THROW(c.open("Provider=SQLite;Data Source=/nonexistent/dir/x.db"), Error);
    EXPECT_FALSE(c.connected());
}

TEST_F(SqliteFixture, QueriesWithParametersTypesAndServerCollation)
{
    Query q(&db_);
    q.sql() << "select * from T" << "where Name=:name and D>=:beg and D<:end";
    q.setParam("NAME", "cloth");  // letter case and trailing blank ignored
    q.setParam("beg", "2026-12-17");
    q.setParam("end", "2026-12-18");
    q.open();
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q["id"].asString(), "a2");
    EXPECT_EQ(q["Qty"].type(), FieldType::Number);
    EXPECT_EQ(q["Qty"].asFloat(), 2.0);
    EXPECT_EQ(q["D"].type(), FieldType::DateTime);
    EXPECT_EQ(q["D"].asDateTime().toIsoString(), "2026-12-17 23:59:00");
    EXPECT_EQ(q["N"].type(), FieldType::Integer);
    EXPECT_EQ(q.baseTable(), "T");

    q.clearParams();
    q.setSql("select * from T where ID=:id");
    EXPECT_THROW(q.open(), Error);  // a parameter without value
    EXPECT_FALSE(q.isActive());

    q.setSql("select A.*,B.* from T A join T B on B.ID=A.ID order by A.ID");
    q.open();
    EXPECT_EQ(q.fieldIndex("ID_1"), 5);
    EXPECT_EQ(q.baseTable(), "T");  // both sides are T
    EXPECT_EQ(q.recordCount(), 2);
}

TEST_F(SqliteFixture, BatchWithoutSeparatorReturnsTheRowSet)
{
    Query q(&db_);
    q.sql() << "Update CRID set CRID=CRID+1" << "select * from CRID ";
    q.open();
    EXPECT_EQ(q["CRID"].asInteger(), 8);
    q.sql().clear();
    q.sql() << "update T set N=N+1 where ID='A1'" << "update T set N=N+1";
    EXPECT_EQ(q.execSQL(), 3);
}

TEST_F(SqliteFixture, StatementErrorsReachTheCallerAndTransactionsRollBackWhole)
{
    Query q(&db_);
    db_.beginTrans();
    q.setSql("insert into T(ID,Name) values('B1','x')");
    q.execSQL();
    q.setSql("insert into T(ID,Name) values('b1','duplicate by collation')");
    try {
        q.execSQL();
        FAIL() << "a duplicate key must fail";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("UNIQUE"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(db_.inTransaction());  // the caller decides
    db_.rollbackTrans();
    q.setSql("select count(*) as n from T");
    q.open();
    EXPECT_EQ(q["n"].asInteger(), 2);
    q.setSql("select * from NoSuchTable");
    EXPECT_THROW(q.open(), Error);
}

// A commit reaches the disk before the save is reported: WAL with a full sync.
TEST_F(SqliteFixture, CommitsAreDurable)
{
    struct First : RowSink {
        Value value;
        void columns(const std::vector<FieldDef>&) override {}
        void row(const std::vector<Value>& v) override { value = v.at(0); }
    };
    First mode, sync;
    db_.executeNative("pragma journal_mode", {}, &mode);
    db_.executeNative("pragma synchronous", {}, &sync);
    EXPECT_EQ(mode.value.asString(), "wal");
    EXPECT_EQ(sync.value.asInteger(), 2) << "FULL";
}

TEST_F(SqliteFixture, SecondConnectionWaitsForTheFirstWriter)
{
    Connection other;
    other.open(cs_);
    db_.beginTrans();
    db_.execute("update T set N=100 where ID='A1'");
    Query read(&other);
    read.setSql("select N from T where ID='A1'");
    read.open();
    EXPECT_EQ(read["N"].asInteger(), 1);  // readers see the last commit
    db_.commitTrans();
    read.open();
    EXPECT_EQ(read["N"].asInteger(), 100);
    {
        Transaction t(other);
        other.execute("update T set N=5 where ID='A1'");
    }  // left without commit: rolled back
    read.open();
    EXPECT_EQ(read["N"].asInteger(), 100);
}

TEST_F(SqliteFixture, RowWriterInsertsUpdatesAndDeletesByKey)
{
    Query q(&db_);
    q.setSql("select * from T where ID=:id");
    q.setParam("id", "A1");
    q.open();
    q.edit();
    q["Qty"] = 0.1 + 0.2;
    q.post();
    q.append();
    q["ID"] = "A3";
    q["Name"] = "新";
    q["D"] = text::DateTime::fromParts(2026, 12, 17);
    q.post();

    Query check(&db_);
    check.setSql("select ID, Qty, D from T order by ID");
    check.open();
    ASSERT_EQ(check.recordCount(), 3);
    EXPECT_EQ(check["Qty"].asFloat(), 0.3);
    check.last();
    EXPECT_EQ(check["ID"].asString(), "A3");
    EXPECT_EQ(check["D"].asDateTime().toDateString(), "2026-12-17");

    q.first();
    q.remove();
    check.open();
    EXPECT_EQ(check.recordCount(), 2);

    Query autoKey(&db_);
    autoKey.setSql("select * from C");
    autoKey.open();
    autoKey.append();
    autoKey["V"] = "x";
    autoKey.post();
    EXPECT_EQ(autoKey["K"].asInteger(), 1);

    Query join(&db_);
    join.setSql("select T.ID, C.V from T, C");
    join.open();
    join.edit();
    join["V"] = "y";
    EXPECT_THROW(join.post(), Error);
    EXPECT_EQ(join.state(), DataSet::State::Edit);  // the edit stays open
    join.cancel();
}

TEST_F(SqliteFixture, ProceduresAndFunctionsOfTheRegistry)
{
    Registry::instance().addProcedure("P_Test", [](Connection& c, const std::vector<Value>& args) {
        ResultSet rs;
        rs.fields = {{"A", FieldType::Text}, {"B", FieldType::Integer}};
        rs.rows.push_back({args.at(0), Value(std::int64_t(args.size()))});
        c.execute("update T set N=N+10");  // the caller's connection
        return rs;
    });
    Registry::instance().addFunction("Twice", 1, [](Connection&, const std::vector<Value>& a) {
        return Value(a[0].asFloat() * 2);
    });
    Connection c;
    c.open(cs_);  // functions are registered when a connection opens
    Query q(&c);
    q.setSql("exec P_Test 'it''s',3,:p");
    q.setParam("p", 1.5);
    q.open();
    EXPECT_EQ(q["A"].asString(), "it's");
    EXPECT_EQ(q["B"].asInteger(), 3);
    q.setSql("select Twice(Qty) as x from T where ID='A1'");
    q.open();
    EXPECT_EQ(q["x"].asFloat(), 3.0);
    q.setSql("exec dbo.P_Missing 1");
    EXPECT_THROW(q.open(), Error);
}

TEST_F(SqliteFixture, IsNullKeepsTheServersTextComparison)
{
    Query q(&db_);
    q.setSql("select count(*) as n from T where isnull(Name,'')='CLOTH'");  // stored as 'Cloth '
    q.open();
    EXPECT_EQ(q["n"].asInteger(), 1);
}

TEST_F(SqliteFixture, ComputedColumnsTakeTheTypeOfTheirFirstValue)
{
    Query q(&db_);
    q.setSql("select sum(Qty) as s, count(*) as n, max(Name) as m from T");
    q.open();
    EXPECT_EQ(q["s"].type(), FieldType::Number);
    EXPECT_EQ(q["n"].type(), FieldType::Integer);
    EXPECT_EQ(q["m"].type(), FieldType::Text);
    EXPECT_EQ(q["s"].asFloat(), 3.5);
}
