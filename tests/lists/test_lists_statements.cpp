// The list statements read their companions (English name, order number,
// the parcel's order line) through joins. They must give the rows that the
// per-row sub-selects gave: the same count, the same values, the first
// custom-list row by number when a name is repeated.
#include "lists_fixture.h"

#include "MovementLines.h"
#include "StockList.h"

#include "database/schema.h"

#include <algorithm>

namespace {

// Each joined companion with the sub-select it stands for.
const std::pair<const char*, const char*> kSubSelects[] = {
    {"SPEName=E.Note",
     "SPEName=(select top 1 Note from KH_ZDY where Type='PBName' and ZDYName=A.SPName order by ZDYNo)"},
    {"OrderNo=M.OrderNo", "OrderNo=(select OrderNo from JYOrder_Main where MainId=A.OrdMainIdRK)"},
    {"SOrddefstr1=S.SOrddefstr1", "SOrddefstr1=(select SOrddefstr1 from JYOrder_Sub where SubId=A.OrdSubIdRK)"},
    {"PRTColor=S.PRTColor", "PRTColor=(select PRTColor from JYOrder_Sub where SubId=A.OrdSubIdRK)"},
    {"PRTHX=S.PRTHX", "PRTHX=(select PRTHX from JYOrder_Sub where SubId=A.OrdSubIdRK)"},
};

// The statement as it was written with sub-selects: companions replaced,
// their joins left out.
std::string withSubSelects(std::string sql)
{
    for (const auto& [joined, sub] : kSubSelects)
        if (size_t at = sql.find(joined); at != std::string::npos)
            sql.replace(at, std::string(joined).size(), sub);
    for (const char* join : {lists::kEnglishNameJoin, lists::kOrderNo.join, lists::kParcelLineJoin})
        if (size_t at = sql.find(std::string("\n") + join); at != std::string::npos)
            sql.erase(at, std::string(join).size() + 1);
    return sql;
}

// A statement with the values of its parameters, as a query holds them.
struct Statement {
    std::string sql;
    data::Params params;
};

Statement statementOf(data::Query& query)
{
    Statement st{query.sql().text(), {}};
    for (const std::string& name : data::parameterNames(st.sql))
        st.params.push_back({name, query.param(name)});
    return st;
}

// The stock statement of a list, as its window runs it.
Statement stockStatement(const stock::ListKind& def)
{
    data::Query q;
    stock::stockQuery(q, def);
    return statementOf(q);
}

// Every row as one text of its named values, sorted (the statements ask for no order).
std::vector<std::string> rowsOf(data::Connection& c, const Statement& st)
{
    data::Query q(&c);
    q.setSql(st.sql);
    q.setParams(st.params);
    q.open();
    std::vector<std::string> rows;
    for (q.first(); !q.eof(); q.next()) {
        std::string row;
        for (int f = 0; f < q.fieldCount(); ++f)
            row += q.fieldDef(f).name + "=" + (q.value(f).isNull() ? "<null>" : q.value(f).asString()) + "|";
        rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The awaiting-inspection summary as it was written, with a sub-select per
// group for the order number and the English name.
Statement summaryWithSubSelects()
{
    data::Query q;
    q.sql().add("select OrderNo=(select OrderNo from JYOrder_Main where MainId=A.OrdMainIdRK),\n"
                "  CYEName=(select top 1 CYEName from CP_YDang where CYNo=A.SPCode order by CYEName),\n"
                "  A.CustomerNoName, A.SPCode, A.SPName, A.FactoryName,\n"
                "  MXKCPiQty=round(sum(A.MXKCPiQty),4), MXKCQty=round(sum(A.MXKCQty),4), A.QtyUnit\n"
                "from CK_SXPB_CR A\nwhere "
                + movement::StockCondition(q, Info(Store::AwaitingInspection).name)
                + "\ngroup by A.OrdMainIdRK, A.CustomerNoName, A.SPCode, A.SPName, A.FactoryName, A.QtyUnit");
    return statementOf(q);
}

class ListStatements : public MovementLists {
protected:
    // The warehouse and the direction reach the statement as parameters,
    // never inside its text.
    static void expectKindsBound(const Statement& st)
    {
        for (Store store : kStores)
            EXPECT_EQ(st.sql.find(Info(store).name), std::string::npos) << Info(store).name;
        for (const char* flag : {movement::kReceiptFlag, movement::kIssueFlag})
            EXPECT_EQ(st.sql.find(flag), std::string::npos) << flag;
        const data::Value* warehouse = data::findParam(st.params, "CKName");
        ASSERT_TRUE(warehouse);
        EXPECT_TRUE(FindStore(warehouse->asString()));
        ASSERT_TRUE(data::findParam(st.params, "CRFlag"));
    }

    // Every list's statement and the stock lists' parcel statements, against
    // their sub-select forms, on what the database holds now.
    void expectSameRows(size_t atLeast)
    {
        std::vector<std::pair<std::string, Statement>> statements;
        for (int code : kListCodes) {
            std::unique_ptr<TMovementList> form = wide(code);
            statements.emplace_back("list " + std::to_string(code), statementOf(form->ADOQueryMain));
        }
        for (Store store : kStores)
            statements.emplace_back("stock " + std::to_string(int(store)), stockStatement({.store = store}));
        size_t total = 0;
        for (const auto& [name, st] : statements) {
            SCOPED_TRACE(name + "\n" + st.sql);
            expectKindsBound(st);
            const Statement old{withSubSelects(st.sql), st.params};
            ASSERT_EQ(old.sql.find(" join (select"), std::string::npos) << old.sql;
            ASSERT_EQ(old.sql.find("left join JYOrder_Main"), std::string::npos) << old.sql;
            const std::vector<std::string> now = rowsOf(db, st);
            EXPECT_EQ(now, rowsOf(db, old));
            total += now.size();
        }
        EXPECT_GE(total, atLeast);
        expectSummaryAsSubSelects();
    }

    // The summary's rows, sums and names as its sub-select form gives them.
    void expectSummaryAsSubSelects()
    {
        const Statement st = stockStatement({.store = Store::AwaitingInspection, .summary = true});
        SCOPED_TRACE(st.sql);
        expectKindsBound(st);
        EXPECT_EQ(rowsOf(db, st), rowsOf(db, summaryWithSubSelects()));
    }

    std::unique_ptr<TMovementList> wide(int code)
    {
        std::unique_ptr<TMovementList> form(open(code));
        setRange(form.get(), "2000-01-01", "2099-12-31");
        form->TBRafresh->click();
        return form;
    }
};

TEST_F(ListStatements, JoinsGiveTheRowsOfTheSubSelectsOnTheDemoData)
{
    database::loadDemoData(db);
    expectSameRows(50);
}

// Names repeated in the custom list (letter case and trailing blanks
// ignored, numbers out of order), lines whose order or order line is
// missing, a line without name.
TEST_F(ListStatements, JoinsGiveTheRowsOfTheSubSelectsWithRepeatedCustomNames)
{
    insert("KH_ZDY", {{"ZDYNo", "SY020"}, {"ZDYName", "坯布A"}, {"Type", "PBName"}, {"Note", "second"}});
    insert("KH_ZDY", {{"ZDYNo", "SY010"}, {"ZDYName", "坯布a "}, {"Type", "PBName"}, {"Note", "first"}});
    insert("KH_ZDY", {{"ZDYNo", "SY005"}, {"ZDYName", "坯布A"}, {"Type", "CPName"}, {"Note", "other type"}});
    insert("KH_ZDY", {{"ZDYNo", "SY030"}, {"ZDYName", "坯布B"}, {"Type", "PBName"}, {"Note", "only"}});
    insert("KH_ZDY", {{"ZDYNo", "SY031"}, {"ZDYName", "坯布B"}, {"Type", "PBName"}, {"Note", data::Value()}});
    insert("JYOrder_Main", {{"MainId", "M1"}, {"OrderNo", "HJ-1"}});
    insert("JYOrder_Sub", {{"SubId", "S1"}, {"MainId", "M1"}, {"PRTColor", "红"}, {"PRTHX", "H1"},
                           {"SOrddefstr1", "C1"}});
    for (int code : kListCodes) {
        const std::string p = "L" + std::to_string(code) + "-";
        line(code, p + "1", {{"SPName", "坯布A"}, {"ORDMainIdRK", "M1"}, {"ORDSubIdRK", "S1"}, {"ORDSubIdCK", "S1"}});
        line(code, p + "2", {{"SPName", "坯布b"}, {"ORDMainIdRK", "M9"}, {"ORDSubIdRK", "S9"}});
        line(code, p + "3", {{"SPName", "坯布C"}});
        line(code, p + "4", {});
    }
    expectSameRows(6 * 4);

    // The first row by number wins, whatever the letter case.
    std::unique_ptr<TMovementList> form = wide(1);
    data::DataSet& rows = form->CDS_Main;
    ASSERT_EQ(rows.recordCount(), 4);
    ASSERT_TRUE(rows.locate("SPID", data::Value("L1-1")));
    EXPECT_EQ(rows.value("SPEName").asString(), "first");
    EXPECT_EQ(rows.value("OrderNo").asString(), "HJ-1");
    ASSERT_TRUE(rows.locate("SPID", data::Value("L1-2")));
    EXPECT_EQ(rows.value("SPEName").asString(), "only");
    EXPECT_TRUE(rows.value("OrderNo").isNull());
}

// The summary's groups: an order or a catalog row missing or without a
// name, order ids and codes that differ in letter case and trailing blanks,
// blank amounts, a group of blank pieces.
TEST_F(ListStatements, SummaryJoinsGiveTheRowsOfItsSubSelects)
{
    insert("JYOrder_Main", {{"MainId", "M1"}, {"OrderNo", "JY-001"}});
    insert("JYOrder_Main", {{"MainId", "M2"}, {"OrderNo", data::Value()}});
    insert("CP_YDang", {{"CYNo", "CP-01"}, {"CYEName", "Polyester Cotton"}});
    insert("CP_YDang", {{"CYNo", "CP-02"}, {"CYEName", data::Value()}});
    const Columns base = {{"ORDMainIdRK", "M1"}, {"SPCode", "CP-01"}, {"SPName", "涤棉"}, {"FactoryName", "一厂"},
                          {"CustomerNoName", "甲公司"}};
    auto with = [&](const Columns& changes) { return withColumns(base, changes); };
    const char* warehouse = Info(Store::AwaitingInspection).name;
    receipt("D1", warehouse, 10, 2, base);
    receipt("D2", warehouse, 5, 0, with({{"SPCode", "cp-01 "}, {"MXKCPiQty", data::Value()}}));
    receipt("D3", warehouse, 7, 1, with({{"ORDMainIdRK", "m1"}}));
    receipt("D4", warehouse, 4, 1, with({{"ORDMainIdRK", "M404"}, {"SPCode", "CP-02"}}));
    receipt("D5", warehouse, 3, 0, with({{"ORDMainIdRK", data::Value()}, {"SPCode", "CP-77"},
                                         {"MXKCPiQty", data::Value()}}));
    receipt("D6", warehouse, 2.5, 1, with({{"ORDMainIdRK", "M2"}, {"SPCode", data::Value()}, {"QtyUnit", "Kg"}}));
    receipt("D7", warehouse, 1, 1, with({{"CustomerNoName", data::Value()}, {"FactoryName", data::Value()}}));
    receipt("D8", warehouse, 0, 0, base);  // no stock
    expectSummaryAsSubSelects();
    EXPECT_EQ(rowsOf(db, stockStatement({.store = Store::AwaitingInspection, .summary = true})).size(), 5u);
}

}  // namespace
