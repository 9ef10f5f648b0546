// The rules under the receivable detail and statement windows: the ageing
// styles, the order write-backs as the production-order tables see them,
// the counterparty name filter and the statements' procedure.
#include "PartyFilter.h"
#include "detail/Ageing.h"
#include "detail/DetailKind.h"
#include "detail/OrderWriteBack.h"
#include "statements/StatementKind.h"

#include "database/fixture.h"
#include "data/dialect.h"

using data::Value;

namespace {

// The text must be a readable date, since the parse result is dereferenced at once.
Value day(const char* s) { return Value(*text::parseDate(s)); }

}  // namespace

// Reference date 2024-03-31: the days between it and the row's date pick
// the style; only unpaid shipped rows are coloured.
TEST(Ageing, StylesByAgeOfUnpaidShippedRows)
{
    const text::DateTime reference = *text::parseDate("2024-03-31");
    // The four values are handed to AgeingStyle in this order; a null style stands for the default
    // look.
    struct Case {
        Value received, receivedLocal, qty, date;
        const char* style;
    };
    // The neighbouring dates pin down the bands: 29 days has no style, 30 and 59 give QHuangSe, 60
    // and 89 give Red, 90 gives Green again. Zero days and dates after the reference are Green
    // too.
    const Case cases[] = {
        {0, 0, 10, day("2024-03-01"), "QHuangSe"},        // 30 days
        {0, 0, 10, day("2024-03-02"), nullptr},           // 29 days
        {0, 0, 10, day("2024-01-01"), "Green"},           // 90 days
        {0, 0, 10, day("2024-03-31"), "Green"},           // 0 days
        {0, 0, 10, day("2024-04-05"), "Green"},           // after the reference date
        {0, 0, 10, day("2024-02-01"), "QHuangSe"},        // 59 days
        {0, 0, 10, day("2024-01-31"), "Red"},             // 60 days
        {0, 0, 10, day("2024-01-02"), "Red"},             // 89 days
        {0, 0, 10, day("2024-03-01 18:00"), nullptr},     // 29.25 days: the nearest whole day
        {0, 0, 10, day("2024-02-29 13:00"), "QHuangSe"},  // 30.5 days round up
        {0.5, 0, 10, day("2024-01-31"), nullptr},         // something received, foreign
        {0, 3, 10, day("2024-01-31"), nullptr},           // something received, local
        {0, 0, 0, day("2024-01-31"), nullptr},            // nothing shipped
        {0, 0, -5, day("2024-01-31"), nullptr},
        {Value(), 0, 10, day("2024-01-31"), nullptr},     // empty values fail the tests
        {0, Value(), 10, day("2024-01-31"), nullptr},
        {0, 0, Value(), day("2024-01-31"), nullptr},
        {0, 0, 10, Value(), nullptr},
        {"", 0, 10, day("2024-01-31"), nullptr},
        {0, 0, "x", day("2024-01-31"), nullptr},          // unreadable: default style
        {0, 0, 10, Value("kein Datum"), nullptr},
    };
    for (const Case& c : cases) {
        const char* got = ysdetail::AgeingStyle({c.received, c.receivedLocal, c.qty, c.date}, reference);
        SCOPED_TRACE(c.date.asString() + " qty " + c.qty.asString());
        // Compares the text of the two names, not their addresses, and takes two null pointers as
        // equal, which the rows without a style rely on.
        EXPECT_STREQ(got, c.style);
    }
}

// Typed name alone, panel alone, both (the name part in parentheses), none.
TEST(PartyFilterText, JoinsPanelAndNameAsWritten)
{
    // A name of blanks counts as no name, and an empty result means that there is nothing to
    // filter.
    EXPECT_EQ(PartyFilter("", "FactoryName", "  "), "");
    EXPECT_EQ(PartyFilter("ComTaiTou like '%台头%'", "FactoryName", ""), "ComTaiTou like '%台头%'");
    // The typed name is trimmed and looked for in the given column and in the initials; standing
    // alone it needs no parentheses.
    EXPECT_EQ(PartyFilter("", "FactoryName", " 甲 "), "FactoryName like '%甲%' or KHZJM like '%甲%'");
    // The parentheses matter because "and" binds tighter than "or": without them a match on the
    // initials would get past the header condition. The quote in O'B is doubled so that it stays
    // inside the literal.
    EXPECT_EQ(PartyFilter("ComTaiTou like '%一%'", "CustomerNoName", "O'B"),
              "ComTaiTou like '%一%' and (CustomerNoName like '%O''B%' or KHZJM like '%O''B%')");
}

// The filter works on loaded rows: name or initials, and both boxes must match.
TEST(PartyFilterText, FiltersRowsByNameOrInitialsAndHeader)
{
    data::DataSet rows;
    rows.setFields({{"FactoryName"}, {"KHZJM"}, {"ComTaiTou"}});
    for (auto [name, initials, header] : {std::tuple{"甲公司", "JGS", "台头一"}, std::tuple{"乙供应", "YGY", "台头一"},
                                          std::tuple{"甲方二", "JFE", "台头二"}}) {
        // Each row is appended, filled and posted before the next one starts; the filter below
        // then works on three finished rows.
        rows.append();
        rows.setValue("FactoryName", Value(name));
        rows.setValue("KHZJM", Value(initials));
        rows.setValue("ComTaiTou", Value(header));
        rows.post();
    }
    struct Case {
        const char* panel;
        const char* name;
        int count;
    };
    // The letter j fits the initials JGS and JFE, but the header 台头一 leaves one of them. YGY
    // exists under the other header and gives 0; if the name part were not in parentheses it would
    // give 1.
    for (const Case& c : {Case{"", "甲", 2}, Case{"", "jgs", 1}, Case{"", "Y", 1},
                          Case{"ComTaiTou like '%台头二%'", "", 1}, Case{"ComTaiTou like '%台头一%'", "j", 1},
                          Case{"ComTaiTou like '%台头二%'", "YGY", 0}, Case{"", "", 3}}) {
        const std::string f = PartyFilter(c.panel, "FactoryName", c.name);
        rows.setFilter(f);
        // An empty text switches filtering off, so the last case sees the three rows again.
        rows.setFiltered(!f.empty());
        EXPECT_EQ(rows.recordCount(), c.count) << f;
    }
}

// A blank host name leaves each statement its own procedure; any other is
// read back as one whole name, whatever it holds, with the two dates after it.
TEST(StatementProcedure, HostNamedProcedureIsOneName)
{
    struct Case {
        const statement::StatementKind* kind;
        const char* host;
        const char* name;
    };
    // Blanks and a tab count as no host name, and blanks around a real name are trimmed. Colons,
    // commas, semicolons and comment signs inside the name stay part of it. A closing bracket
    // would end a bracketed name in Transact-SQL, and a dot would separate schema and procedure,
    // yet both come back unchanged.
    const Case cases[] = {
        {&statement::kPayables, "", "P_YFFK_List"},
        {&statement::kReceivables, " \t", "P_YSSK_List"},
        {&statement::kPayables, " P_Own_Stats ", "P_Own_Stats"},
        {&statement::kReceivables, "P_YSSK_List :begdate,:Enddate delete from YF_Money_KC --",
         "P_YSSK_List :begdate,:Enddate delete from YF_Money_KC --"},
        {&statement::kPayables, "P_X] :a,:b; update YF_Money_CR set BBMoney=0 /*", "P_X] :a,:b; update YF_Money_CR set BBMoney=0 /*"},
        {&statement::kReceivables, "dbo.P_YSSK_List", "dbo.P_YSSK_List"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        const std::string sql = statement::StatementSql(*c.kind, c.host);
        // The text must remain a single statement; a semicolon in the host name must not split it
        // in two.
        ASSERT_EQ(data::dialect::splitBatch(sql).size(), 1u) << sql;
        const auto call = data::dialect::parseExec(sql);
        ASSERT_TRUE(call) << sql;
        EXPECT_EQ(call->name, c.name);
        // Both arguments must exist before they are read by index below.
        ASSERT_EQ(call->args.size(), 2u);
        EXPECT_EQ(call->args[0].kind, data::dialect::ExecArg::Param);
        EXPECT_EQ(call->args[0].text, "begdate");
        EXPECT_EQ(call->args[1].text, "Enddate");
    }
}

// Each condition starts with " and ", ready to be appended to an existing where clause. With the
// second argument true the operator's name is ignored; with false it limits the result to that
// operator's orders. Both texts are trimmed and their quotes doubled, and the order pattern comes
// first.
TEST(ViewConditions, OrderPatternAndOwnRows)
{
    EXPECT_EQ(ysdetail::ViewConditions("", true, "张三"), "");
    EXPECT_EQ(ysdetail::ViewConditions("", false, " 张三 "), " and A.Filler='张三'");
    EXPECT_EQ(ysdetail::ViewConditions(" JY0 ", true, "x"), " and A.OrderNo like '%JY0%'");
    EXPECT_EQ(ysdetail::ViewConditions("J'Y", false, "O'Brien"), " and A.OrderNo like '%J''Y%' and A.Filler='O''Brien'");
}

// ---- write-backs against the production-order tables

namespace {

// Runs the write-backs without a window, on two orders and two lines of the first order. The notes
// all start with different texts, so a value that lands in the wrong row shows up.
class OrderWriteBack : public MillDatabase {
protected:
    void SetUp() override
    {
        // The base class goes first, because the inserts below already use its database.
        MillDatabase::SetUp();
        // YSYBMoneyFZ and YSYBFlag are left out and start as Null, which the refusal test relies
        // on.
        db.execute("insert into JYOrder_Main(MainId,OrderNo,OrdDefNote3,OrdDefNote4) values "
                   "('M1','JY001','已交单','催款'),('M2','JY002','已承兑','旧');"
                   "insert into JYOrder_Sub(SubId,MainId,OrderNo,SOrdDefNote4) values "
                   "('S1','M1','JY001','行一'),('S2','M1','JY001','行二')");
        cmd.setConnection(&db);
    }
    // Takes the same two steps for each write: find the entry for the grid field, then write the
    // typed text under the row's key. An unknown field fails the test and comes back as a refusal
    // instead of dereferencing null.
    frame::Outcome write(const char* field, const char* key, const std::string& typed)
    {
        const ysdetail::OrderWrite* w = ysdetail::FindOrderWrite(field);
        EXPECT_NE(w, nullptr) << field;
        return w ? ysdetail::WriteOrderValue(cmd, *w, key, typed, stored) : frame::Outcome::refused("none");
    }
    data::Query cmd;
    // Receives the value as it was stored by the latest write, in the form a cell would show.
    std::string stored;
};

}  // namespace

TEST_F(OrderWriteBack, NotesAndStatusReachTheOrderOfTheRowOnly)
{
    struct Case {
        const char* field;
        const char* key;
        const char* typed;
        const char* check;     // statement reading the written column
        Value expected;
        const char* other;     // the same column of the row left alone
        Value otherValue;
    };
    // The cases build on each other and must keep their order: the second expects the 已收款 that the
    // first wrote to M1, and the fifth expects the 改过 of the fourth. Quotes, percent and comment
    // signs are kept as plain text, and blank input gives Null.
    const Case cases[] = {
        {"OrdDefNote3", "M1", "已收款", "select OrdDefNote3 from JYOrder_Main where MainId='M1'", Value("已收款"),
         "select OrdDefNote3 from JYOrder_Main where MainId='M2'", Value("已承兑")},
        {"OrdDefNote3", "M2", "  ", "select OrdDefNote3 from JYOrder_Main where MainId='M2'", Value(),
         "select OrdDefNote3 from JYOrder_Main where MainId='M1'", Value("已收款")},
        {"OrdDefNote4", "M1", " O'Brien 付30%; -- ", "select OrdDefNote4 from JYOrder_Main where MainId='M1'",
         Value("O'Brien 付30%; --"), "select OrdDefNote4 from JYOrder_Main where MainId='M2'", Value("旧")},
        {"SOrdDefNote4", "S2", "改过", "select SOrdDefNote4 from JYOrder_Sub where SubId='S2'", Value("改过"),
         "select SOrdDefNote4 from JYOrder_Sub where SubId='S1'", Value("行一")},
        {"SOrdDefNote4", "S1", "", "select SOrdDefNote4 from JYOrder_Sub where SubId='S1'", Value(),
         "select SOrdDefNote4 from JYOrder_Sub where SubId='S2'", Value("改过")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.key);
        EXPECT_TRUE(write(c.field, c.key, c.typed));
        EXPECT_EQ(scalar(c.check), c.expected);
        EXPECT_EQ(scalar(c.other), c.otherValue);
        // For blank input this is the empty string, although the column itself holds Null.
        EXPECT_EQ(stored, text::trim(c.typed));
    }
    // The order notes are not touched by a line note, nor the reverse.
    EXPECT_EQ(scalar("select OrdDefNote4 from JYOrder_Main where MainId='M2'"), Value("旧"));
}

TEST_F(OrderWriteBack, ManualBalanceSetsTheFlagAndRefusesWhatIsNoNumber)
{
    EXPECT_TRUE(write("YSYBMoneyY", "M1", " 1234.56789 "));
    // The balance is rounded to four decimals: 1234.56789 becomes 1234.5679, in the table and in
    // the text handed back.
    EXPECT_EQ(scalar("select YSYBMoneyFZ from JYOrder_Main where MainId='M1'").asFloat(), 1234.5679);
    EXPECT_EQ(scalar("select YSYBFlag from JYOrder_Main where MainId='M1'").asInteger(), 1);
    EXPECT_EQ(stored, "1234.5679");

    // Cleared: 0 with the flag still 1.
    EXPECT_TRUE(write("YSYBMoneyY", "M1", "  "));
    EXPECT_EQ(scalar("select YSYBMoneyFZ from JYOrder_Main where MainId='M1'").asFloat(), 0.0);
    EXPECT_EQ(scalar("select YSYBFlag from JYOrder_Main where MainId='M1'").asInteger(), 1);
    EXPECT_EQ(stored, "0");

    // A decimal comma, an exponent, a double sign, a second point and full-width digits are
    // refused along with plain letters.
    for (const char* bad : {"abc", "12,5", "1e3", "--1", "1.2.3", "１２"}) {
        SCOPED_TRACE(bad);
        const frame::Outcome out = write("YSYBMoneyY", "M2", bad);
        EXPECT_FALSE(out);
        EXPECT_EQ(out.texts(), std::vector<std::string>{ysdetail::kNotANumber});
        // M2 has had no balance so far, so Null in both columns shows that a refusal touches
        // neither the amount nor the flag.
        EXPECT_TRUE(scalar("select YSYBMoneyFZ from JYOrder_Main where MainId='M2'").isNull());
        EXPECT_TRUE(scalar("select YSYBFlag from JYOrder_Main where MainId='M2'").isNull());
    }
    // A leading minus is accepted, and the row can still be written after the refusals.
    EXPECT_TRUE(write("YSYBMoneyY", "M2", "-20"));
    EXPECT_EQ(scalar("select YSYBMoneyFZ from JYOrder_Main where MainId='M2'").asFloat(), -20.0);
}

// Only the fixed columns are written; any other grid field writes nothing.
TEST_F(OrderWriteBack, OnlyTheFixedColumnsAreWritable)
{
    // The lookup goes by grid field, so even the real column name YSYBMoneyFZ finds nothing, and a
    // known name with extra text behind it does not match.
    for (const char* field : {"OrderNo", "YSYBMoney", "MainId", "Filler", "YSYBMoneyFZ", "OrdDefNote3;drop", ""})
        EXPECT_EQ(ysdetail::FindOrderWrite(field), nullptr) << field;
    // Upper and lower case make no difference in the lookup.
    const auto* w = ysdetail::FindOrderWrite("ysybmoneyy");
    ASSERT_NE(w, nullptr);
    EXPECT_STREQ(w->column, "YSYBMoneyFZ");
}

TEST_F(OrderWriteBack, DatabaseErrorIsAnsweredNotThrown)
{
    // With the table gone the update must fail. An exception leaving the call would fail the test,
    // so the error has to arrive as one message that names the table.
    db.executeNative("drop table JYOrder_Sub");
    const frame::Outcome out = write("SOrdDefNote4", "S1", "x");
    EXPECT_FALSE(out);
    ASSERT_EQ(out.messages.size(), 1u);
    EXPECT_NE(out.messages[0].text.find("JYOrder_Sub"), std::string::npos) << out.messages[0].text;
}
