/*
 * Checks the server-side logic the data layer offers to callers: numbering, pinyin initials,
 * scalar functions, contract printing and the parsing of where-conditions. The database tests run
 * SQL through the fixture's connection and read back named fields, while the pinyin and condition
 * tests call the C++ functions directly and need no fixture. Within a numbering test the calls
 * build on each other, since each number drawn moves the counter that the next expectation relies
 * on.
 */
#include "fixture.h"

using data::Value;

namespace {

// Each call draws a number, so calling it twice gives two different results. The digits argument
// sets the zero-padded width of the running part: 3 gives 001, 4 gives 0001.
std::string nextNumber(data::Connection& c, const std::string& prefix, const std::string& table, int digits = 3)
{
    data::Query q(&c);
    q.sql() << "exec Get_SY_MaxBH " << " '" + prefix + "','" + table + "'," + std::to_string(digits) + ",1";
    q.open();
    return q["MaxBH"].asString();
}

std::string yymmdd()
{
    std::string d = text::DateTime::now().toDateString();
    // Cuts by fixed position, so it relies on a ten-character year-month-day text: 2031-04-09
    // becomes 310409.
    return d.substr(2, 2) + d.substr(5, 2) + d.substr(8, 2);
}

}  // namespace

using Procedures = MillDatabase;

TEST_F(Procedures, DocumentNumbersRunPerPrefixAndTable)
{
    const std::string day = yymmdd();
    EXPECT_EQ(nextNumber(db, "PR", "CK_SXPB_CR"), "PR" + day + "001");
    EXPECT_EQ(nextNumber(db, "PR", "CK_SXPB_CR"), "PR" + day + "002");
    // WR starts at 001 although PR has already reached 002 in the same table, because the count
    // belongs to the prefix.
    EXPECT_EQ(nextNumber(db, "WR", "CK_SXPB_CR"), "WR" + day + "001");
    EXPECT_EQ(nextNumber(db, "CS", "YF_Money_CR", 4), "CS" + day + "0001");

    // A number already used as key is skipped.
    db.execute("insert into CK_SXPB_CR(SPID) values ('PR" + day + "003')");
    EXPECT_EQ(nextNumber(db, "PR", "CK_SXPB_CR"), "PR" + day + "004");

    // Parameters as arguments, as the forms pass them.
    data::Query q(&db);
    q.setSql("exec Get_SY_MaxBH :p,:t,3,1");
    q.setParam("p", "DR");
    q.setParam("t", "CK_SXPB_CR");
    q.open();
    EXPECT_EQ(q["MaxBH"].asString(), "DR" + day + "001");

    // The doubled quote is an escaped quote inside the literal, so everything up to the closing
    // quote arrives as one table name, which must be refused.
    q.setSql("exec Get_SY_MaxBH 'PR','NoSuchTable''; drop table KH_ZDY; --',3,1");
    EXPECT_THROW(q.open(), data::Error);
    EXPECT_EQ(scalar("select count(*) from KH_ZDY").asInteger(), 0);  // table still there
}

TEST_F(Procedures, RolledBackNumberIsHandedOutAgainAndConnectionsNeverShareOne)
{
    const std::string day = yymmdd();
    db.beginTrans();
    EXPECT_EQ(nextNumber(db, "SY", "KH_ZDY"), "SY" + day + "001");
    db.rollbackTrans();
    // Drawn outside a transaction, so this 001 stays used and the next number below is 002.
    EXPECT_EQ(nextNumber(db, "SY", "KH_ZDY"), "SY" + day + "001");

    // A transaction belongs to its connection, so competing for a number takes a second one on the
    // same database.
    data::Connection other;
    other.open(connectionString);
    db.beginTrans();
    std::string first = nextNumber(db, "SY", "KH_ZDY");
    std::string second;
    std::thread t([&] {
        other.beginTrans();  // waits for the first writer
        second = nextNumber(other, "SY", "KH_ZDY");
        other.commitTrans();
    });
    // Gives the thread time to reach beginTrans while this connection still holds its uncommitted
    // number; without the pause the two might never overlap.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    db.commitTrans();
    // The thread writes second through a reference, so it may be read only after the join.
    t.join();
    EXPECT_EQ(first, "SY" + day + "002");
    EXPECT_EQ(second, "SY" + day + "003");
}

TEST(PinYin, InitialsOfNames)
{
    // Letters come out in upper case, while digits and punctuation are kept in place.
    struct Case { const char* name; const char* initials; } cases[] = {
        {"坯布", "PB"},
        {"外加工", "WJG"},
        {"白坯 A-1", "BPA-1"},
        {"abc", "ABC"},
        {"", ""},
        {"涤纶 (sp)", "DL(SP)"},
        {"全棉　府绸\t", "QMFC"},  // no initial for any white space
    };
    for (const auto& c : cases)
        EXPECT_EQ(database::pinYinInitials(c.name), c.initials) << c.name;
}

TEST_F(Procedures, ScalarFunctionsInsideStatements)
{
    db.execute("insert into KH_ZDY(ZDYNo,ZDYName,Type) values ('1','库位一','KuWei')");
    data::Query q(&db);
    q.sql() << "select A.*,ZJM=dbo.getPinYin(A.ZdyName) from KH_ZDY A where A.Type=:Type";
    // The stored value is KuWei, so finding the row also shows that the comparison ignores case.
    q.setParam("Type", "kuwei");
    q.open();
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q["ZJM"].asString(), "KWY");
    // One answer on both engines, whatever the blanks.
    EXPECT_EQ(scalar("select dbo.getPinYin('全棉 府绸') as p").asString(), "QMFC");
    EXPECT_EQ(scalar("select dbo.getPinYin('全棉　府绸 ') as p").asString(), "QMFC");
    EXPECT_EQ(scalar("select dbo.getPinYin('A b-1') as p").asString(), "AB-1");

    db.execute("insert into JYOrder_Main(MainId,OrderNo) values ('M1','JY001');"
               "insert into JYOrder_Sub(SubId,MainId,PRTPrice) values ('S1','M1',12.5)");
    EXPECT_EQ(scalar("select dbo.F_Get_Order_Price('M1','S1') as p").asFloat(), 12.5);
    // S9 has no order line, and the answer must be null rather than a price of zero.
    EXPECT_TRUE(scalar("select dbo.F_Get_Order_Price('M1','S9') as p").isNull());
}

// The contract print's width and weight: a blank one (null, or the 0 that a
// save writes for a blank) prints nothing, not "0cm" or "0g".
TEST_F(Procedures, ContractPrintLeavesOutBlankWidthAndWeight)
{
    db.execute("insert into Contract_Main(MainId,ConNo) values ('CM1','HT-1')");
    // Width and weight are text because they are pasted into the insert as SQL literals, which
    // lets a case say null as well as a number.
    struct Case {
        const char* subId;
        const char* width;
        const char* weight;
        const char* printed;
    };
    const Case cases[] = {
        {"CS1", "147", "118", "147cm/118g"}, {"CS2", "0", "118", "118g"},   {"CS3", "147.5", "null", "147.5cm"},
        {"CS4", "0", "0", ""},               {"CS5", "null", "null", ""},  {"CS6", "null", "0.25", "0.25g"},
    };
    for (const Case& c : cases)
        db.execute(std::string("insert into Contract_Sub(SubId,MainId,MFQty,KZQty) values ('") + c.subId + "','CM1',"
                   + c.width + "," + c.weight + ")");
    data::Query q(&db);
    q.setSql("exec ClothContractSX_QryList 'CM1',''");
    q.open();
    ASSERT_EQ(q.recordCount(), int(std::size(cases)));
    for (const Case& c : cases) {
        // Rows are found by key, so the check does not depend on the order the procedure returns
        // them in.
        ASSERT_TRUE(q.locate("SubId", Value(c.subId)));
        EXPECT_EQ(q["MFKZ"].asString(), c.printed) << c.subId;
    }
}

TEST(WSql, ConditionsBecomeParameters)
{
    const std::vector<std::string> cols = {"OrderNo", "Filler"};
    // Column names match in any case but come out spelled as in cols, and values leave the text
    // for numbered parameters: orderno>=5 becomes "OrderNo" >= :w0 with 5 as its value. A doubled
    // quote inside a value turns into a single one.
    struct Good { const char* in; const char* sql; std::vector<std::string> values; } good[] = {
        {"", "", {}},
        {" and A.Filler='张三'", " and A.\"Filler\" = :w0", {"张三"}},
        {" and A.OrderNo like '%JY''01%' and A.filler='x'",
         " and A.\"OrderNo\" like :w0 and A.\"Filler\" = :w1", {"%JY'01%", "x"}},
        {" and orderno>=5", " and A.\"OrderNo\" >= :w0", {"5"}},
    };
    for (const auto& g : good) {
        auto w = database::parseWSql(g.in, cols);
        EXPECT_EQ(w.sql, g.sql) << g.in;
        // Must stop the test on a mismatch, as the loop below indexes params by the expected
        // count.
        ASSERT_EQ(w.params.size(), g.values.size()) << g.in;
        for (size_t i = 0; i < g.values.size(); ++i)
            EXPECT_EQ(w.params[i].value.asString(), g.values[i]) << g.in;
    }
    // Each entry breaks one rule: or in either position, a column outside cols, an unclosed quote,
    // a bare word as value, a second statement, an unsupported operator. The whole text is
    // rejected, not just the bad part.
    for (const char* bad : {"and A.Filler='x' or 1=1", " and A.Secret='x'", " and A.Filler='x",
                            " and A.Filler=x", " or A.Filler='x'", " and A.Filler='x'; drop table T",
                            " and A.Filler in ('x')"})
        EXPECT_THROW(database::parseWSql(bad, cols), data::Error) << bad;
}
