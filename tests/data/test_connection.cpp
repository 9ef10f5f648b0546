#include "data/openfailure.h"
#include "data/query.h"
#include "data/sqlite_collation.h"
#include "testdb.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>

using namespace data;
namespace fs = std::filesystem;

namespace {

// A database with a few tables of the layer's types, on the run's backend.
class DatabaseFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        MILL_SKIP_WITHOUT_SERVER();
        dir_ = fs::temp_directory_path() / ("milldata-" + std::to_string(::getpid()) + "-"
                                            + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
        cs_ = testdb::create(dir_, false);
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
        testdb::drop(cs_);
        fs::remove_all(dir_);
    }

    fs::path dir_;
    std::string cs_;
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

// A value in double or single quotes keeps ';', blanks and the other quote;
// its own quote stands doubled inside. Unquoted values are trimmed.
TEST(ConnectionString, QuotedValues)
{
    struct Case {
        const char* text;
        const char* password;
        const char* database;
    };
    const Case cases[] = {
        {"Provider=PostgreSQL;Password=\"a;b\";Database=mill", "a;b", "mill"},
        {"Provider=PostgreSQL;Password='a;b';Database=mill", "a;b", "mill"},
        {"Provider=PostgreSQL;Password=\"say \"\"hi\"\";\";Database=mill", "say \"hi\";", "mill"},
        {"Provider=PostgreSQL;Password='it''s;ok'", "it's;ok", ""},
        {"Provider=PostgreSQL;Password=\"it's\"", "it's", ""},
        {"Provider=PostgreSQL;Password='a \"b\"'", "a \"b\"", ""},
        {"Provider=PostgreSQL; Password =  \" a;b \"  ; Database = mill ", " a;b ", "mill"},
        {"Provider=PostgreSQL;Password=\"\";Database=mill", "", "mill"},
        {"Provider=PostgreSQL;Password=;Database=mill", "", "mill"},
        {"Provider=PostgreSQL;Password=ab\"c'd;Database=mill", "ab\"c'd", "mill"},
        {"Provider=PostgreSQL;Password=x=y;Database='my db'", "x=y", "my db"},
        {"Provider=PostgreSQL;;Password=\"\"\"\";;", "\"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ConnectionInfo info = ConnectionInfo::parse(c.text);
        EXPECT_EQ(info.provider(), "PostgreSQL");
        EXPECT_EQ(info.get("password"), c.password);
        EXPECT_EQ(info.get("Database"), c.database);
    }
    // Refused without repeating the value, which may be a password.
    for (const char* bad : {"Provider=PostgreSQL;Password=\"Se;cret", "Provider=PostgreSQL;Password='Se;cret''",
                            "Provider=PostgreSQL;Password=\"Se;c\"ret;Database=mill",
                            "Provider=PostgreSQL;Password=Se;cret;Database=mill", "Provider=PostgreSQL;=Se;cret"}) {
        SCOPED_TRACE(bad);
        try {
            ConnectionInfo::parse(bad);
            ADD_FAILURE() << "parsed";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()).find("cret"), std::string::npos) << e.what();
        }
    }
}

TEST_F(DatabaseFixture, QueriesWithParametersTypesAndServerCollation)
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

TEST_F(DatabaseFixture, BatchWithoutSeparatorReturnsTheRowSet)
{
    Query q(&db_);
    q.sql() << "Update CRID set CRID=CRID+1" << "select * from CRID ";
    q.open();
    EXPECT_EQ(q["CRID"].asInteger(), 8);
    q.sql().clear();
    q.sql() << "update T set N=N+1 where ID='A1'" << "update T set N=N+1";
    EXPECT_EQ(q.execSQL(), 3);
}

TEST_F(DatabaseFixture, StatementErrorsReachTheCallerAndTransactionsRollBackWhole)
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
        EXPECT_NE(text::toLowerAscii(e.what()).find("unique"), std::string::npos) << e.what();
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
TEST_F(DatabaseFixture, CommitsAreDurable)
{
    if (testdb::onPostgres())
        GTEST_SKIP() << "the embedded engine's journal";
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

TEST_F(DatabaseFixture, SecondConnectionWaitsForTheFirstWriter)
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

TEST_F(DatabaseFixture, RowWriterInsertsUpdatesAndDeletesByKey)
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

TEST_F(DatabaseFixture, ProceduresAndFunctionsOfTheRegistry)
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
    if (!testdb::onPostgres()) {  // the server runs its own functions, made with the schema
        q.setSql("select Twice(Qty) as x from T where ID='A1'");
        q.open();
        EXPECT_EQ(q["x"].asFloat(), 3.0);
    }
    q.setSql("exec dbo.P_Missing 1");
    EXPECT_THROW(q.open(), Error);
}

// A procedure may hand its statement's rows to the caller as the engine
// steps them; one that writes nothing gives no row set, and a call without a
// reader still runs.
TEST_F(DatabaseFixture, ProcedureRowsGoStraightToTheCaller)
{
    int runs = 0;
    Registry::instance().addProcedure("P_Stream",
                                      [&runs](Connection& c, const std::vector<Value>& args, RowSink& out) {
                                          ++runs;
                                          if (args.at(0).asInteger() == 1)
                                              c.executeNative("select ID, Qty from T order by ID", {}, &out);
                                      });
    Query q(&db_);
    q.setSql("exec P_Stream 1");
    q.open();
    ASSERT_EQ(q.recordCount(), 2);
    EXPECT_EQ(q["ID"].asString(), "A1");
    EXPECT_EQ(q["Qty"].asFloat(), 1.5);
    q.next();
    EXPECT_EQ(q["ID"].asString(), "a2");
    q.setSql("exec P_Stream 0");
    EXPECT_THROW(q.open(), Error);
    q.setSql("exec P_Stream 1");
    q.execSQL();
    EXPECT_EQ(runs, 3);
}

// A procedure call is the whole of its batch: a batch that holds one beside
// other statements, before or after it, is refused and runs nothing; a name
// in brackets is one name, whatever it holds.
TEST_F(DatabaseFixture, ProcedureCallIsTheWholeBatch)
{
    int calls = 0;
    Registry::instance().addProcedure("P_Count", [&calls](Connection&, const std::vector<Value>&) {
        ++calls;
        ResultSet rs;
        rs.fields = {{"A", FieldType::Integer}};
        rs.rows.push_back({Value(1)});
        return rs;
    });
    const auto state = [&] {
        Query q(&db_);
        q.setSql("select count(*) as n, sum(N) as s from T");
        q.open();
        return std::to_string(q["n"].asInteger()) + "/" + std::to_string(q["s"].asInteger());
    };
    const std::string before = state();
    struct Case {
        const char* batch;
        const char* error;  // nullptr: runs the call
    };
    const Case cases[] = {
        {"exec P_Count :d,:d delete from T --", "only statement"},
        {" exec P_Count :d ;update T set N=0", "only statement"},
        {"exec P_Count select 1 as x", "only statement"},
        {"update T set N=0 exec P_Count", "only statement"},
        {"exec [P_Count :d,:d delete from T --] :d,:d", "Could not find stored procedure 'P_Count :d,:d delete from T --'"},
        {"exec [P_Count]] update T set N=0] 1", "Could not find stored procedure 'P_Count] update T set N=0'"},
        {"exec P_Count :d,:d -- delete from T", nullptr},
        {"exec [p_count] 1;", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.batch);
        calls = 0;
        Query q(&db_);
        q.setSql(c.batch);
        q.setParam("d", "2024-03-01");
        if (c.error) {
            try {
                q.open();
                ADD_FAILURE() << "ran";
            } catch (const Error& e) {
                EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
            }
            EXPECT_EQ(calls, 0);
        } else {
            q.open();
            EXPECT_EQ(calls, 1);
            EXPECT_EQ(q["A"].asInteger(), 1);
        }
        EXPECT_EQ(state(), before);
    }
}

TEST_F(DatabaseFixture, IsNullKeepsTheServersTextComparison)
{
    Query q(&db_);
    q.setSql("select count(*) as n from T where isnull(Name,'')='CLOTH'");  // stored as 'Cloth '
    q.open();
    EXPECT_EQ(q["n"].asInteger(), 1);
}

// A computed column's type comes from all its values: a first row that
// happens to be whole does not cut the fractions of the rows after it.
TEST_F(DatabaseFixture, ComputedColumnsTakeTheTypeOfAllTheirValues)
{
    Query q(&db_);
    q.setSql("select sum(Qty) as s, count(*) as n, max(Name) as m from T");
    q.open();
    EXPECT_EQ(q["s"].type(), FieldType::Number);
    EXPECT_EQ(q["n"].type(), FieldType::Integer);
    EXPECT_EQ(q["m"].type(), FieldType::Text);
    EXPECT_EQ(q["s"].asFloat(), 3.5);

    struct Case {
        const char* sql;
        std::vector<double> values;
    };
    const Case cases[] = {
        {"select v*1 as w from (select 1508 as v union all select 1508.8 as v) t", {1508, 1508.8}},
        {"select sum(Qty) as w from T group by N order by N desc", {2, 1.5}},  // A1 holds 1.5, a2 2
        {"select case when N = 2 then null else Qty end as w from T order by N desc", {0, 1.5}},
    };
    for (const Case& c : cases) {
        q.setSql(c.sql);
        q.open();
        ASSERT_EQ(q.recordCount(), int(c.values.size())) << c.sql;
        EXPECT_EQ(q["w"].type(), FieldType::Number) << c.sql;
        for (size_t i = 0; i < c.values.size(); ++i) {
            q.moveTo(int(i));
            EXPECT_EQ(q["w"].asFloat(), c.values[i]) << c.sql << " row " << i;
            if (!q["w"].isNull()) {
                EXPECT_EQ(q["w"].value().type(), FieldType::Number) << c.sql << " row " << i;
            }
        }
    }
    // A procedure reads its rows through the same layer.
    const ResultSet rs = database::selectNative(db_, cases[0].sql);
    ASSERT_EQ(rs.rows.size(), 2u);
    EXPECT_EQ(rs.fields[0].type, FieldType::Number);
    EXPECT_EQ(rs.rows[0][0], Value(1508.0));
    EXPECT_EQ(rs.rows[1][0], Value(1508.8));
}

// A DECIMAL(p,s) column holds finite numbers that, rounded to s decimals,
// stay below 10^(p-s); extra decimals are rounded. The same on every
// backend and on every path: literals, values computed in the statement,
// parameters, inserts and updates. A refused statement writes nothing and
// leaves the caller's transaction open for the caller to roll back.
TEST_F(DatabaseFixture, DecimalColumnsHoldWhatTheServerHolds)
{
    db_.executeNative("create table P (K text primary key, Amount numeric(6,2), Qty decimal(18,4))");
    db_.execute("insert into P values ('k', 1, 1)");
    const auto stored = [&](const char* column) {
        Query q(&db_);
        q.setSql(std::string("select ") + column + " from P where K = 'k'");
        q.open();
        return q.field(0).asFloat();
    };
    struct Refused {
        const char* sql;
        Params params;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Refused refused[] = {
        {"update P set Qty = 1e305", {}},
        {"update P set Qty = 1e15", {}},
        {"update P set Qty = -1e20", {}},
        // past 15 significant digits: what a double cannot carry
        {"update P set Qty = 99999999999999.9999", {}},
        {"update P set Qty = 12345678901234.5678", {}},
        {"update P set Qty = 100000000000", {}},
        {"update P set Qty = -99999999999.99995", {}},  // rounds to -10^11
        {"update P set Qty = :q", {{"q", Value(123456789012.3456)}}},
        {"update P set Qty = 1e305 * 10", {}},
        {"update P set Qty = Qty * 100000000000000", {}},
        {"update P set Qty = 'abc'", {}},
        {"update P set Qty = ''", {}},
        {"update P set Qty = 'NaN'", {}},
        {"update P set Amount = 10000", {}},
        {"update P set Amount = 9999.995", {}},  // rounds to 10000.00
        {"update P set Qty = 2, Amount = -1e6", {}},
        {"update P set Qty = :q", {{"q", Value(1e16)}}},
        {"update P set Qty = :q", {{"q", Value(inf)}}},
        {"update P set Qty = :q", {{"q", Value(-inf)}}},
        {"update P set Qty = :q", {{"q", Value(std::nan(""))}}},
        {"update P set Qty = 2 where K = :k or Qty = :q", {{"k", Value("k")}, {"q", Value(std::nan(""))}}},
        {"insert into P (K, Qty) values ('new', 1e15)", {}},
        {"insert into P (K, Amount) values ('new', :a)", {{"a", Value(std::nan(""))}}},
    };
    for (const Refused& r : refused) {
        Transaction t(db_);
        db_.execute("update P set Amount = 3 where K = 'k'");
        EXPECT_THROW(db_.execute(r.sql, r.params), Error) << r.sql;
        EXPECT_TRUE(db_.inTransaction()) << r.sql;
        // the statement is undone whole, what came before it stays until the caller rolls back
        EXPECT_EQ(stored("Qty"), 1) << r.sql;
        EXPECT_EQ(stored("Amount"), 3) << r.sql;
        Query rows(&db_);
        rows.setSql("select count(*) as n from P");
        rows.open();
        EXPECT_EQ(rows["n"].asInteger(), 1) << r.sql;
    }
    EXPECT_EQ(stored("Amount"), 1);

    struct Kept {
        const char* sql;
        Params params;
        const char* column;
        double value;
    };
    const Kept kept[] = {
        {"update P set Qty = 1.23456", {}, "Qty", 1.2346},
        {"update P set Qty = 3.33333 * 3", {}, "Qty", 10},
        {"update P set Qty = :q", {{"q", Value(12345678901.2345)}}, "Qty", 12345678901.2345},
        {"update P set Qty = :q", {{"q", Value(-37415052945.6491)}}, "Qty", -37415052945.6491},
        {"update P set Qty = 99999999999.9999", {}, "Qty", 99999999999.9999},
        {"update P set Qty = -99999999999.99994", {}, "Qty", -99999999999.9999},
        {"update P set Qty = :q", {{"q", Value(-99999999999.9999)}}, "Qty", -99999999999.9999},
        {"update P set Amount = 9999.994", {}, "Amount", 9999.99},
        {"update P set Amount = -0.005", {}, "Amount", -0.01},
        {"update P set Amount = :a", {{"a", Value(std::int64_t(-9999))}}, "Amount", -9999},
        {"update P set Amount = '12.5'", {}, "Amount", 12.5},
    };
    for (const Kept& k : kept) {
        db_.execute(k.sql, k.params);
        EXPECT_EQ(stored(k.column), k.value) << k.sql;
    }
    db_.execute("insert into P (K, Qty, Amount) values ('two', 0.00005, 0.125)");
    Query q(&db_);
    q.setSql("select Qty, Amount from P where K = 'two'");
    q.open();
    EXPECT_EQ(q["Qty"].asFloat(), 0.0001);
    EXPECT_EQ(q["Amount"].asFloat(), 0.13);
}

// The embedded engine guards its amount columns with triggers; a database
// whose tables were made without them gets them when a connection opens it,
// and a column added later is guarded at once.
TEST_F(DatabaseFixture, GuardsReachTablesMadeBeforeThem)
{
    if (testdb::onPostgres())
        GTEST_SKIP() << "the server's types hold by themselves";
    struct Names : RowSink {
        std::vector<std::string> names;
        void columns(const std::vector<FieldDef>&) override {}
        void row(const std::vector<Value>& v) override { names.push_back(v[0].asString()); }
    } triggers;
    db_.executeNative("select name from sqlite_master where type = 'trigger'", {}, &triggers);
    ASSERT_FALSE(triggers.names.empty());
    for (const std::string& name : triggers.names)
        db_.executeNative("drop trigger " + name);
    db_.execute("update T set Qty = 1e15 where ID = 'A1'");  // what such a database took
    db_.execute("update T set Qty = 1.5 where ID = 'A1'");

    Connection later;
    later.open(cs_);
    EXPECT_THROW(later.execute("update T set Qty = 1e15 where ID = 'A1'"), Error);
    later.executeNative("alter table C add column Amount decimal(18,4)");
    later.execute("insert into C (V, Amount) values ('x', 2.00005)");
    EXPECT_THROW(later.execute("update C set Amount = 1e15"), Error);
    Query q(&later);
    q.setSql("select Amount from C");
    q.open();
    EXPECT_EQ(q["Amount"].asFloat(), 2.0001);
    q.setSql("select Qty from T where ID = 'A1'");
    q.open();
    EXPECT_EQ(q["Qty"].asFloat(), 1.5);
}

// A connection keeps the statements it prepared: a kept one follows a
// changed table and its guards, is whole again after a refusal, holds no
// lock between runs, and a statement run again while it is still running
// (from a function it calls) runs as a second one.
TEST_F(DatabaseFixture, KeptStatementsFollowTheSchemaAndRunNested)
{
    const std::string setQty = "update T set Qty=:q where ID='A1'";
    db_.executeNative(setQty, {{"q", Value(2.5)}});
    Query q(&db_);
    q.setSql("select * from T where ID='A1'");
    q.open();
    const int columns = q.fieldCount();
    db_.executeNative("alter table T add column Extra decimal(18,4)");
    q.open();
    EXPECT_EQ(q.fieldCount(), columns + 1);
    EXPECT_THROW(db_.executeNative(setQty, {{"q", Value(1e20)}}), Error);
    Connection other;
    other.open(cs_);
    other.execute("update T set N=9 where ID='A1'");  // nothing left locked
    db_.executeNative(setQty, {{"q", Value(3.25)}});
    q.open();
    EXPECT_EQ(q["Qty"].asFloat(), 3.25);
    EXPECT_EQ(q["N"].asInteger(), 9);

    if (testdb::onPostgres())
        return;  // the server runs its own functions, made with the schema
    static const std::string peek = "select Name, Peek(:id) as P from T where ID=:id";
    static int depth = 0;
    Registry::instance().addFunction("Peek", 1, [](Connection& c, const std::vector<Value>& a) {
        if (depth > 0)
            return Value("inner");
        ++depth;
        Query inner(&c);
        inner.setSql(peek);
        inner.setParam("id", a[0]);
        inner.open();
        --depth;
        return Value(inner["Name"].asString() + "/" + inner["P"].asString());
    });
    Connection c;
    c.open(cs_);
    Query outer(&c);
    outer.setSql(peek);
    for (const char* id : {"A1", "a2"}) {
        outer.setParam("id", Value(id));
        outer.open();
        ASSERT_EQ(outer.recordCount(), 1) << id;
        EXPECT_EQ(outer["P"].asString(), outer["Name"].asString() + "/inner") << id;
    }
}

// A connection keeps each text's translation for the dialect it was read
// in: the same text run as T-SQL and as the engine's own SQL answers as each.
TEST_F(DatabaseFixture, AKeptTranslationBelongsToItsDialect)
{
    const std::string text = "select isnull(null, 7) as V";
    for (int round = 0; round < 2; ++round) {
        Query q(&db_);
        q.setSql(text);
        q.open();
        EXPECT_EQ(q["V"].asInteger(), 7) << round;
        EXPECT_THROW(db_.executeNative(text), Error) << round;
    }
}

// Text compares as on the mill's server on every backend: letter case and
// trailing blanks ignored by '=', '<>', in, keys, GROUP BY, DISTINCT and
// ORDER BY; LIKE ignores the case of Latin letters. Result names keep the
// case the statement wrote, and numbers are kept to 4 decimals.
TEST_F(DatabaseFixture, TextComparesAsTheServerAndNamesKeepTheirCase)
{
    db_.execute("insert into T (ID, Name, N) values ('b3', 'cloth', 3)");
    db_.execute("insert into T (ID, Name, N) values ('B4', 'CLOTH  ', 4)");
    db_.execute("insert into T (ID, Name, N) values ('c5', 'Dye', 5)");
    struct Case {
        const char* sql;
        const char* expected;  // the first column of every row, joined by '|'
    };
    const Case cases[] = {
        {"select ID from T where Name = 'CLOTH' order by N", "a2|b3|B4"},
        {"select ID from T where Name <> 'cloth ' order by N", "A1|c5"},
        {"select ID from T where Name in ('dye  ', '坯布') order by N", "A1|c5"},
        {"select ID from T where ID = 'A2 '", "a2"},
        {"select ID from T where Name like 'cl%' order by N", "a2|b3|B4"},
        {"select ID from T where Name not like '%LOTH%' order by N", "A1|c5"},
        {"select ID from T where ID like 'b_' order by N", "b3|B4"},
        {"select count(*) from T group by Name order by count(*) desc, min(N)", "3|1|1"},
        {"select count(distinct Name) from T", "3"},
        {"select ID from T where Name = 'Cloth' order by ID desc", "B4|b3|a2"},
        {"select Total = sum(Qty) from T where Name = 'cloth'", "2"},
        {"select ID from T where isnull(Name, '') = 'DYE'", "c5"},
    };
    for (const Case& c : cases) {
        Query q(&db_);
        q.setSql(c.sql);
        q.open();
        std::string got;
        for (q.first(); !q.eof(); q.next())
            got += (got.empty() ? "" : "|") + q.field(0).value().asString();
        EXPECT_EQ(got, c.expected) << c.sql;
    }
    EXPECT_THROW(db_.execute("insert into T (ID, Name) values ('C5  ', 'same key')"), Error);

    Query names(&db_);
    names.setSql("select Id, nAmE, Total = sum(Qty), [Count] = count(*) from T A where a.ID = 'A1' group by id, name");
    names.open();
    ASSERT_EQ(names.fieldCount(), 4);
    // SQLite names a plain column as its table does, the server as the statement does.
    EXPECT_EQ(names.fieldDef(0).name, testdb::onPostgres() ? "Id" : "ID");
    EXPECT_EQ(names.fieldDef(1).name, testdb::onPostgres() ? "nAmE" : "Name");
    EXPECT_EQ(names.fieldDef(2).name, "Total");
    EXPECT_EQ(names.fieldDef(3).name, "Count");
    names.setSql("select * from T where ID = 'A1'");
    names.open();
    EXPECT_EQ(names.fieldDef(0).name, "ID") << "a star's columns as the table was made";
    EXPECT_EQ(names.fieldDef(2).name, "Qty");

    db_.execute("update T set Qty = :q where ID = 'A1'", {{"q", 2.123456}});
    Query qty(&db_);
    qty.setSql("select Qty from T where ID = 'A1'");
    qty.open();
    EXPECT_EQ(qty["Qty"].asFloat(), 2.1235);
}

// A database whose text indexes were built under an older comparison
// (letter case of ASCII only, byte order) has them built again when a
// connection opens it.
TEST_F(DatabaseFixture, TextIndexesOfAnOlderOrderAreBuiltAgain)
{
    if (testdb::onPostgres())
        GTEST_SKIP() << "the server keeps its collation";
    db_.close();
    const std::string file = ConnectionInfo::parse(cs_).get("Data Source");
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &raw), SQLITE_OK);
    const auto older = [](void*, int n1, const void* p1, int n2, const void* p2) {
        return text::compareNoCase(std::string_view(static_cast<const char*>(p1), size_t(n1)),
                                   std::string_view(static_cast<const char*>(p2), size_t(n2)));
    };
    sqlite3_create_collation(raw, kServerCollation, SQLITE_UTF8, nullptr, older);
    ASSERT_EQ(sqlite3_exec(raw,
                           "create table K (Key text collate CI_AS primary key);"
                           "insert into K values ('b'),('A-1'),('a_1'),('a1'),('_x'),('-x'),('1'),('Z'),('é'),('f');"
                           "pragma user_version=0",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);

    db_.open(cs_);
    struct Check : RowSink {
        std::string said;
        void columns(const std::vector<FieldDef>&) override {}
        void row(const std::vector<Value>& v) override { said += v[0].asString(); }
    } check;
    db_.executeNative("pragma integrity_check", {}, &check);
    EXPECT_EQ(check.said, "ok");
    Query q(&db_);
    for (const char* key : {"b", "A-1", "a_1", "a1", "_x", "-x", "1", "z", "É", "f"}) {
        q.setSql("select count(*) from K where Key = :k");
        q.setParam("k", Value(key));
        q.open();
        EXPECT_EQ(q.field(0).value().asInteger(), 1) << key;
    }
}

// One comparison of text on both engines: besides letter case and trailing
// blanks, letter width and ignorable characters, in the same order; a key
// differing only so is the same key.
TEST_F(DatabaseFixture, TextComparesAndSortsAlikeOnBothEngines)
{
    db_.executeNative("create table U (K text collate CI_AS primary key, N integer)");
    struct Pair {
        const char* a;
        const char* b;
        bool same;
    };
    const Pair pairs[] = {
        {"ＡＢＣ-１", "abc-1", true},  // full-width letters and digits
        {"a\u00ADb", "AB", true},      // a soft hyphen is ignorable
        {"é", "É ", true},
        {"é", "e", false},
        {"straße", "STRASSE", false},
        {"甲公司", "乙公司", false},
    };
    int n = 0;
    for (const Pair& p : pairs) {
        SCOPED_TRACE(std::string(p.a) + " / " + p.b);
        db_.execute("delete from U");
        db_.execute("insert into U values (:k, :n)", {{"k", Value(p.a)}, {"n", Value(std::int64_t(++n))}});
        Query q(&db_);
        q.setSql("select count(*) from U where K = :k");
        q.setParam("k", Value(p.b));
        q.open();
        EXPECT_EQ(q.field(0).value().asInteger(), p.same ? 1 : 0);
        if (p.same)
            EXPECT_THROW(db_.execute("insert into U values (:k, 0)", {{"k", Value(p.b)}}), Error);
        else
            EXPECT_NO_THROW(db_.execute("insert into U values (:k, 0)", {{"k", Value(p.b)}}));
    }

    db_.execute("delete from U");
    for (const char* k : {"b", "A-1", "a_1", "a1", "A10", "a2", "_x", "-x", "1", "Z", "é", "f", "甲", "乙", "ＡＢ", "e",
                          "a b"})
        db_.execute("insert into U values (:k, 0)", {{"k", Value(k)}});
    Query q(&db_);
    q.setSql("select K from U order by K");
    q.open();
    std::string got;
    for (q.first(); !q.eof(); q.next())
        got += (got.empty() ? "" : "|") + q.field(0).value().asString();
    EXPECT_EQ(got, "_x|-x|1|a b|a_1|A-1|a1|A10|a2|ＡＢ|b|e|é|f|Z|乙|甲");
}

// The embedded engine compares plain ASCII texts without ICU; they must
// compare as ICU compares them, which an ignorable soft hyphen sends them to.
TEST(ServerText, AsciiTextsCompareAsIcuComparesThem)
{
    std::mt19937 rng(37);
    const std::string alphabet = std::string("aAbBzZ09 -_.,/()\t\x01") + "\x7f";
    const auto word = [&] {
        std::string w;
        for (int i = int(rng() % 6); i > 0; --i)
            w += alphabet[rng() % alphabet.size()];
        if (!w.empty() && w.back() == ' ')
            w.back() = 'x';  // a trailing blank is left out before any comparison
        return w;
    };
    const std::string shy = "\u00AD";
    const auto cmp = [](const std::string& a, const std::string& b) {
        const int r = data::compareServerText(nullptr, int(a.size()), a.data(), int(b.size()), b.data());
        return r < 0 ? -1 : r > 0 ? 1 : 0;
    };
    for (int i = 0; i < 20000; ++i) {
        const std::string a = word(), b = word();
        ASSERT_EQ(cmp(a, b), cmp(a + shy, b + shy)) << "'" << a << "' / '" << b << "'";
    }
}

// Collation RTRIM compares the bytes with trailing blanks ignored, on every
// backend: the cheap comparison for texts without letters.
TEST_F(DatabaseFixture, RtrimComparesBytesIgnoringTrailingBlanks)
{
    db_.execute("insert into T (ID, Name, N) values ('b3', 'cloth', 3)");
    db_.execute("insert into T (ID, Name, N) values ('c5', '坯布  ', 5)");
    struct Case {
        const char* sql;
        const char* expected;
    } cases[] = {
        {"select ID from T where Name collate RTRIM = 'Cloth' order by N", "a2"},
        {"select ID from T where Name collate RTRIM in ('坯布', 'cloth ') order by N", "A1|b3|c5"},
        {"select ID from T where Name collate RTRIM = :name order by N", "A1|c5"},
        {"select sum(case when Name collate RTRIM = :name then N end) from T", "6"},
    };
    for (const Case& c : cases) {
        struct Rows : RowSink {
            std::string got;
            void columns(const std::vector<FieldDef>&) override {}
            void row(const std::vector<Value>& v) override { got += (got.empty() ? "" : "|") + v[0].asString(); }
        } rows;
        db_.executeNative(c.sql, {{"name", Value("坯布")}}, &rows);
        EXPECT_EQ(rows.got, c.expected) << c.sql;
    }
}

// The session's settings hold whatever the server's configuration says: a
// database set to compile every statement and to serializable transactions
// still gets statements without JIT and read committed transactions.
TEST_F(DatabaseFixture, ServerSettingsDoNotReachTheSession)
{
    if (!testdb::onPostgres())
        GTEST_SKIP() << "server settings are the server's";
    const std::string name = ConnectionInfo::parse(cs_).get("Database");
    db_.executeNative("alter database " + name + " set jit = on");
    db_.executeNative("alter database " + name + " set jit_above_cost = 0");
    db_.executeNative("alter database " + name + " set default_transaction_isolation = 'serializable'");
    Connection c;
    c.open(cs_);
    struct First : RowSink {
        std::string value;
        void columns(const std::vector<FieldDef>&) override {}
        void row(const std::vector<Value>& v) override { value = v[0].asString(); }
    };
    for (const auto& [setting, expected] : {std::pair{"jit", "off"}, {"default_transaction_isolation", "read committed"}}) {
        First first;
        c.executeNative(std::string("select current_setting('") + setting + "')", {}, &first);
        EXPECT_EQ(first.value, expected) << setting;
    }
    Transaction t(c);
    First isolation;
    c.executeNative("select current_setting('transaction_isolation')", {}, &isolation);
    EXPECT_EQ(isolation.value, "read committed");
}

// A failed connection names the server and the user, never the password.
TEST(PostgresConnection, PasswordNeverInTheError)
{
    const std::string server = testdb::server();
    if (server.empty())
        GTEST_SKIP() << "no PostgreSQL server: set MILL_TEST_PG";
    const std::vector<std::string> strings = {
        testdb::onDatabase("no_such_db") + ";Password=Secret-Pa55",
        "Provider=PostgreSQL;Host=/nonexistent;Port=1;Database=x;User ID=u;Password=Secret-Pa55",
        "Provider=PostgreSQL;Server=localhost;Pwd=Secret-Pa55;broken;Database=x"};
    for (const std::string& cs : strings) {
        Connection c;
        try {
            c.open(cs);
            FAIL() << "opened " << cs;
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()).find("Secret-Pa55"), std::string::npos) << e.what();
        }
    }
    Connection ok;
    ok.open(testdb::onDatabase("postgres").replace(0, 19, "provider=postgresql"));  // keys without letter case
    EXPECT_TRUE(ok.connected());
}

namespace {

struct OpenCase {
    std::string connection;
    OpenFailure kind;
    std::string subject;
};

// Opens the connection string, which must fail, and checks why; the clerk's
// sentence names the subject and never the password.
void expectOpenFailure(const OpenCase& c)
{
    SCOPED_TRACE(c.connection);
    Connection db;
    try {
        db.open(c.connection);
        ADD_FAILURE() << "opened";
    } catch (const OpenError& e) {
        EXPECT_EQ(int(e.kind()), int(c.kind)) << e.what();
        EXPECT_EQ(e.subject(), c.subject) << e.what();
        EXPECT_EQ(e.reason().find("Secret-Pa55"), std::string::npos);
        EXPECT_EQ(std::string(e.what()).find("Secret-Pa55"), std::string::npos);
        if (c.kind != OpenFailure::Other) {
            EXPECT_FALSE(e.reason().empty());
            EXPECT_NE(e.reason().find(c.subject), std::string::npos) << e.reason();
        }
    } catch (const std::exception& e) {
        ADD_FAILURE() << "not an OpenError: " << e.what();
    }
    EXPECT_FALSE(db.connected());
}

}  // namespace

// Why a database did not open, told apart once in the data layer: no
// connection, a text that is none, a missing file; on the server a missing
// database, an unknown user or one that may not log in, a user at its
// connection limit, no server at the address.
TEST(OpenFailures, SayWhyTheDatabaseDidNotOpen)
{
    const fs::path dir = fs::temp_directory_path() / ("openfail-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string missing = (dir / "mill.db").string();
    const std::string noFolder = (dir / "none" / "mill.db").string();
    const std::string notADatabase = (dir / "notes.txt").string();
    std::ofstream(notADatabase) << "not a database, but long enough to be read as one: " << std::string(200, 'x');
    std::vector<OpenCase> cases = {
        {"", OpenFailure::NotConfigured, ""},
        {"  ", OpenFailure::NotConfigured, ""},
        {"garbage", OpenFailure::BadString, ""},
        {"Provider=SQLOLEDB.1;Password=Secret-Pa55;Data Source=server", OpenFailure::BadString, ""},
        {"Provider=SQLite", OpenFailure::BadString, ""},
        {"Provider=PostgreSQL;Server=dbhost;Password=Secret-Pa55", OpenFailure::BadString, ""},
        {"Provider=SQLite;Data Source=" + missing, OpenFailure::NoFile, missing},
        {"Provider=SQLite;Data Source=" + noFolder, OpenFailure::NoFile, noFolder},
        {"Provider=SQLite;Data Source=" + notADatabase, OpenFailure::Other, notADatabase},
    };
    if (!testdb::server().empty()) {
        Connection admin;
        admin.open(testdb::server());
        admin.executeNative("drop role if exists mill_nologin; drop role if exists mill_full;"
                            "create role mill_nologin nologin; create role mill_full login connection limit 0");
        cases.push_back({testdb::onDatabase("mill_no_such_db") + ";Password=Secret-Pa55", OpenFailure::NoDatabase,
                         "mill_no_such_db"});
        auto as = [](const std::string& user) {
            std::string cs = testdb::onDatabase("postgres");
            const size_t at = cs.find("User ID=postgres");
            return cs.replace(at, 16, "User ID=" + user) + ";Password=Secret-Pa55";
        };
        for (const char* user : {"mill_no_such_user", "mill_nologin"})
            cases.push_back({as(user), OpenFailure::Login, user});
        cases.push_back({as("mill_full"), OpenFailure::Busy, ""});
        cases.push_back({"Provider=PostgreSQL;Server=127.0.0.1;Port=1;Database=mill;User ID=u;Password=Secret-Pa55",
                         OpenFailure::Unreachable, "127.0.0.1:1"});
        for (const OpenCase& c : cases)
            expectOpenFailure(c);
        admin.executeNative("drop role mill_nologin; drop role mill_full");
    } else {
        for (const OpenCase& c : cases)
            expectOpenFailure(c);
    }
    fs::remove_all(dir);
}
