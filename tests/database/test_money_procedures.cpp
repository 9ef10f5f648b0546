// The list procedures of the receivables module against one small fixture
// whose figures are worked out by hand below.
#include "fixture.h"

#include "database/register_kinds.h"

#include <map>

using data::Value;

namespace {

// Orders (JYOrder_Main / JYOrder_Sub):
//   M1 JY001  2024-03-05  张三   甲公司  HT01  lines S1a 100 M at 10 USD rate 7, S1b 50 M at 12 rate 7
//   M2 JY002  2024-03-10  李四   乙公司        line S2 30 at 5 (no rate)
//   M3 JY'03  2024-02-01  O'Brien
//   M4 JY004  2024-04-01 00:00 (first instant after March)
//   M5 JY005  2024-03-31 18:00 (last evening of March)
// Accounts: 1 甲公司 (应收收), 2 乙供应 (应付付), 3 丙公司 (应收收, no rows).
// Register rows, by account (BB = BBMoney):
//   1: YS1 应收款 03-08 Money 400 BB 2800 Qty 40 at 10 USD rate 7, KPMoney 1000, header 台头二, M1
//      YS2 应收款 03-10 00:00 Money 240 BB 1680 Qty 20 at 12, KPMoney 300, M1
//      SK1 收款 03-20 16:30 Money 300 BB 2100, header 台头一, M1
//      SK2 收款 03-25 BB 150 "出口退税", M1
//      FP0 销项发票 03-01 KP 500; FP1 销项发票 03-11 KP 2000 M1; FP2 销项发票 03-30 KP 999
//      YS3 应收款 03-14 Money 150 BB 150 代理, M2
//      YS4 应收款 02-05 Money 10 BB 10, M3
//   2: YF0 应付款 03-01 BB 300; YF1 应付款 03-06 BB 900 M1 (its own OrderNO 'XX')
//      FK0 付款 03-05 BB 100; FK1 付款 03-15 BB 500 现金 M1; FK2 付款 03-16 BB 200 转账 M1
//      YF2 应付款 03-18 BB 450 KPMoney 100 M2; FP3 进项发票 03-19 KP 800
//   no account (CRID 99): a receipt of 1000 and a payable of 77 on M1, never counted.
// Deliveries (CK_BanCP_CR): S1a 40 正常出库 正品 03-08; S1a 5 次品 03-09; S1b 7 退货入库 03-11;
//   S1b 20 正常出库 正品 03-12; S2 10 正常出库 正品 04-02.
// Grey cloth of M1 (CK_SXPB_CR): receipt 120 M "纯棉坯布"; sale return 10; issue 30; outsourced receipt 50.
class MoneyProcedures : public MillDatabase {
protected:
    void SetUp() override
    {
        MillDatabase::SetUp();
        if (IsSkipped())
            return;
        db.execute(
            "insert into JYOrder_Main(MainId,OrderNo,ConNo,OrdDate,DlyDate,CustomerNo,CustomerNoName,Filler,OrdPerson1,"
            "OrdDefStr1,OrdDefStr2,JGFactoryName,MPRTCodeName,MPRTSpec,MPRTCF,MPRTMF,MPRTKZ,MPRTColor,Note,"
            "OrdDefNote3,OrdDefNote4) values "
            "('M1','JY001','HT01','2024-03-05','2024-04-20','C1','甲公司','张三','王五','GS1','台头一','染一厂',"
            "'全棉布','40x40','100%棉','150','120','白','急','已交单','催款');"
            "insert into JYOrder_Main(MainId,OrderNo,OrdDate,CustomerNoName,Filler) values "
            "('M2','JY002','2024-03-10','乙公司','李四'),"
            "('M3','JY''03','2024-02-01','丁公司','O''Brien'),"
            "('M4','JY004','2024-04-01 00:00:00','甲公司','张三'),"
            "('M5','JY005','2024-03-31 18:00:00','甲公司','张三');"
            "insert into JYOrder_Sub(SubId,MainId,OrderNo,PRTColor,PRTOrderQty,OrderUnit,PRTPrice,PriceUnit,Huilv) "
            "values ('S1a','M1','JY001','红',100,'M',10,'USD',7),('S1b','M1','JY001','蓝',50,'M',12,'USD',7),"
            "('S2','M2','JY002','黑',30,'Kg',5,'RMB',null);"
            "insert into JYOrderCon_Main(MainId,ConNo,Payment,CPZHName,CPCFBi) values "
            "('HM1','HT01','T/T 30天','棉布','100%');"
            "insert into CK_BanCP_CR(MainId,SubId,CRTime,CRType,CPType,Qty) values "
            "('M1','S1a','2024-03-08','正常出库','正品',40),('M1','S1a','2024-03-09','正常出库','次品',5),"
            "('M1','S1b','2024-03-11','退货入库','正品',7),('M1','S1b','2024-03-12','正常出库','正品',20),"
            "('M2','S2','2024-04-02','正常出库','正品',10);"
            "insert into CK_SXPB_CR(SPID,CKName,CRFlag,CRQtyFlag,CRType,ORDMainIdRK,SPName,Qty,QtyUnit) values "
            "('G1','坯布','入库',1,'采购入库','M1','纯棉坯布',120,'M'),"
            "('G2','坯布','入库',1,'销售退回','M1','纯棉坯布',10,'M'),"
            "('G3','坯布','出库',-1,'销售出库','M1','纯棉坯布',30,'M'),"
            "('G4','外加工','入库',1,'加工完成','M1','半成品',50,'M');"
            "insert into YF_Money_KC(CRID,FactoryName,ZdyStr1) values (1,'甲公司','应收收'),(2,'乙供应','应付付'),"
            "(3,'丙公司','应收收');");
        const char* ys = "应收款登记";
        const char* sk = "收款登记";
        const char* yf = "应付款登记";
        const char* fk = "付款登记";
        row({"YS1", 1, ys, "应收收", 1, "2024-03-08", 400, 2800, "M1", {{"Qty", 40}, {"Price", 10}, {"BZType", "USD"},
             {"HuiLv", 7}, {"QtyUnit", "M"}, {"KPMoney", 1000}, {"ComTaiTou", "台头二"}}});
        row({"YS2", 1, ys, "应收收", 1, "2024-03-10 00:00:00", 240, 1680, "M1", {{"Qty", 20}, {"Price", 12},
             {"BZType", "USD"}, {"HuiLv", 7}, {"QtyUnit", "M"}, {"KPMoney", 300}}});
        row({"SK1", 1, sk, "应收收", -1, "2024-03-20 16:30:00", 300, 2100, "M1", {{"ComTaiTou", "台头一"}, {"YFName", "货款"}}});
        row({"SK2", 1, sk, "应收收", -1, "2024-03-25", 0, 150, "M1", {{"YFName", "出口退税"}}});
        row({"FP0", 1, "应收款发票登记", "应收收", 1, "2024-03-01", 0, 0, "", {{"KPMoney", 500}}});
        row({"FP1", 1, "应收款发票登记", "应收收", 1, "2024-03-11", 0, 0, "M1", {{"KPMoney", 2000}}});
        row({"FP2", 1, "应收款发票登记", "应收收", 1, "2024-03-30", 0, 0, "", {{"KPMoney", 999}}});
        row({"YS3", 1, ys, "应收收", 1, "2024-03-14", 150, 150, "M2", {{"YFDefFlag1", 1}}});
        row({"YS4", 1, ys, "应收收", 1, "2024-02-05", 10, 10, "M3", {}});
        row({"YF0", 2, yf, "应付付", 1, "2024-03-01", 300, 300, "", {}});
        row({"YF1", 2, yf, "应付付", 1, "2024-03-06", 900, 900, "M1", {{"OrderNO", "XX"}}});
        row({"FK0", 2, fk, "应付付", -1, "2024-03-05", 100, 100, "", {}});
        row({"FK1", 2, fk, "应付付", -1, "2024-03-15", 500, 500, "M1", {{"PayMent", "现金"}}});
        row({"FK2", 2, fk, "应付付", -1, "2024-03-16", 200, 200, "M1", {{"PayMent", "转账"}}});
        row({"YF2", 2, yf, "应付付", 1, "2024-03-18", 450, 450, "M2", {{"KPMoney", 100}}});
        row({"FP3", 2, "应付款发票登记", "应付付", 1, "2024-03-19", 0, 0, "", {{"KPMoney", 800}}});
        row({"XX1", 99, sk, "应收收", -1, "2024-03-20", 1000, 1000, "M1", {}});
        row({"XX2", 99, yf, "应付付", 1, "2024-03-02", 77, 77, "M1", {}});
    }

    struct Row {
        const char* yfid;
        int crid;
        const char* kind;
        const char* side;
        int sign;
        const char* time;
        double money, bbMoney;
        const char* mainId;
        data::Params more;
    };
    void row(const Row& r)
    {
        data::Params p = {{"YFID", Value(r.yfid)},       {"CRID", Value(r.crid)},     {"CRType", Value(r.kind)},
                          {"CRFlag", Value(r.side)},     {"QtyFlag", Value(r.sign)},  {"CRTime", Value(r.time)},
                          {"Money", Value(r.money)},     {"BBMoney", Value(r.bbMoney)},
                          {"MainId", *r.mainId ? Value(r.mainId) : Value()}};
        p.insert(p.end(), r.more.begin(), r.more.end());
        std::string cols, values;
        for (const auto& [name, v] : p) {
            cols += (cols.empty() ? "" : ",") + name;
            values += (values.empty() ? ":" : ",:") + name;
        }
        db.executeNative("insert into YF_Money_CR(" + cols + ") values (" + values + ")", p);
    }

    // Rows of `exec <call>`, keyed by the text of one column.
    struct Result {
        std::vector<std::string> keys;
        std::map<std::string, std::map<std::string, Value>> rows;
        std::vector<std::string> fields;
        const std::map<std::string, Value>& at(const std::string& key) const { return rows.at(key); }
    };
    Result exec(const std::string& call, const char* key, const data::Params& params = {})
    {
        data::Query q(&db);
        q.setSql("exec " + call);
        for (const auto& [name, v] : params)
            q.setParam(name, v);
        q.open();
        Result r;
        for (int i = 0; i < q.fieldCount(); ++i)
            r.fields.push_back(q.field(i).name());
        for (q.first(); !q.eof(); q.next()) {
            std::map<std::string, Value> values;
            for (int i = 0; i < q.fieldCount(); ++i)
                values[q.field(i).name()] = q.field(i).value();
            const std::string k = q[key].asString();
            r.keys.push_back(k);
            r.rows[k] = values;
        }
        return r;
    }
    // Every row of `exec <call>` as one text, in the procedure's order.
    std::vector<std::string> dump(const std::string& call)
    {
        data::Query q(&db);
        q.setSql("exec " + call);
        q.open();
        std::vector<std::string> rows;
        for (q.first(); !q.eof(); q.next()) {
            std::string line;
            for (int i = 0; i < q.fieldCount(); ++i)
                line += q.field(i).name() + "=" + q.field(i).value().asString() + " ";
            rows.push_back(line);
        }
        return rows;
    }
    static void expectNumbers(const std::map<std::string, Value>& row,
                              const std::vector<std::pair<const char*, double>>& expected)
    {
        for (const auto& [name, value] : expected) {
            ASSERT_TRUE(row.count(name)) << name;
            EXPECT_EQ(row.at(name).type(), data::FieldType::Number) << name;
            EXPECT_DOUBLE_EQ(row.at(name).asFloat(), value) << name;
        }
    }
};

using Keys = std::vector<std::string>;

}  // namespace

// Orders of [begdate, enddate) by order date, with the WSql conditions on the
// header; quantities summed over the lines.
TEST_F(MoneyProcedures, ProductionOrdersOfTheRange)
{
    Result r = exec("P_View_Order '2024-03-01','2024-04-01',''", "MainId");
    EXPECT_EQ(r.keys, (Keys{"M1", "M2", "M5"}));  // M4 begins April, M3 is February
    const auto& m1 = r.at("M1");
    EXPECT_EQ(m1.at("OrderNoM").asString(), "JY001");
    EXPECT_EQ(m1.at("OrdDefStr2").asString(), "台头一");
    EXPECT_EQ(m1.at("CustomerNo").asString(), "C1");
    EXPECT_EQ(m1.at("OrdDate").type(), data::FieldType::DateTime);
    expectNumbers(m1, {{"OrderQty", 150}});
    expectNumbers(r.at("M2"), {{"OrderQty", 30}});
    expectNumbers(r.at("M5"), {{"OrderQty", 0}});
    for (const char* col : {"MainId", "OrderNo", "OrderNoM", "ConNo", "OrdDefStr1", "OrdDefStr2", "OrdPerson1",
                            "JGFactoryName", "OrdDate", "DlyDate", "CustomerNo", "CustomerNoName", "MPRTCodeName",
                            "MPRTSpec", "MPRTCF", "MPRTMF", "MPRTKZ", "Note", "OrderQty", "PRTColor", "Filler"})
        EXPECT_TRUE(m1.count(col)) << col;

    // The operator's own orders; an operator or order text with a quote.
    struct Case {
        const char* wsql;
        Keys keys;
    } cases[] = {
        {" and A.Filler='张三'", {"M1", "M5", "M4"}},
        {" and A.Filler='O''Brien'", {"M3"}},
        {" and A.OrderNo like '%''0%'", {"M3"}},
        {" and A.OrderNo like '%00%' and A.Filler='李四'", {"M2"}},
    };
    for (const Case& c : cases) {
        Result w = exec("P_View_Order '1900-01-01','2050-01-01',:WSql", "MainId", {{"WSql", Value(c.wsql)}});
        EXPECT_EQ(w.keys, c.keys) << c.wsql;
    }
}

// Receivable, received, payable, paid and delivered per order, counting the
// register rows that belong to an account.
TEST_F(MoneyProcedures, OrderCost)
{
    Result r = exec("P_View_Cost '2024-03-01','2024-04-01',''", "MainId");
    EXPECT_EQ(r.keys, (Keys{"M1", "M2", "M5"}));
    const auto& m1 = r.at("M1");
    // FHQty 40 + 20 (seconds and returns left out); YSKYB 400 + 240, YSK 2800 + 1680;
    // SKYB 300, SK 2100 + 150 (the receipt without account left out); YFK 900, FK 500 + 200;
    // YMoneyYB 640 - 300; YMoneyBB 4480 - 2250; MLR 4480 - 900; DPQty the grey receipt 120.
    expectNumbers(m1, {{"OrderQty", 150}, {"PRTPrice", 10}, {"FHQty", 60}, {"YSKYB", 640}, {"YSK", 4480},
                       {"SKYB", 300}, {"SK", 2250}, {"YFK", 900}, {"FK", 700}, {"YMoneyYB", 340},
                       {"YMoneyBB", 2230}, {"MLR", 3580}, {"DPQty", 120}});
    EXPECT_EQ(m1.at("OrderUnit").asString(), "M");
    EXPECT_EQ(m1.at("PriceUnit").asString(), "USD");
    EXPECT_EQ(m1.at("DPUnit").asString(), "M");
    EXPECT_EQ(m1.at("OrderNoM").asString(), "JY001");
    // M2: payable 450, a receivable of 150, nothing received; its April delivery counts.
    expectNumbers(r.at("M2"), {{"YSK", 150}, {"YFK", 450}, {"SK", 0}, {"FHQty", 10}, {"MLR", -300}, {"DPQty", 0}});
    EXPECT_TRUE(r.at("M2").at("DPUnit").isNull());

    // Empty dates: no date limit, for the order-number search.
    Result all = exec("P_View_Cost '','',:WSql", "MainId", {{"WSql", Value(" and A.OrderNo like '%Y00%'")}});
    EXPECT_EQ(all.keys, (Keys{"M1", "M2", "M5", "M4"}));
}

// The grey cloth's unit is that of the first receipt line (lowest SPID) that
// counts: a sale return with a lower SPID is neither counted nor taken. An
// order without lines has no first line and a quantity of 0.
TEST_F(MoneyProcedures, OrderCostTakesTheFirstGreyClothReceipt)
{
    db.execute("insert into CK_SXPB_CR(SPID,CKName,CRFlag,CRQtyFlag,CRType,ORDMainIdRK,SPName,Qty,QtyUnit) values "
               "('G0','坯布','入库',1,'销售退回','m1','纯棉坯布',3,'Yd'),('G05','坯布','入库',1,'采购入库','M1 ','纯棉坯布',5,'Kg'),"
               "('G9','坯布','入库',1,null,'M5','纯棉坯布',2,'Pc')");
    Result r = exec("P_View_Cost '2024-03-01','2024-04-01',''", "MainId");
    EXPECT_EQ(r.keys, (Keys{"M1", "M2", "M5"}));
    expectNumbers(r.at("M1"), {{"DPQty", 125}, {"OrderQty", 150}});
    EXPECT_EQ(r.at("M1").at("DPUnit").asString(), "Kg");
    const auto& m5 = r.at("M5");
    expectNumbers(m5, {{"OrderQty", 0}, {"DPQty", 2}, {"FHQty", 0}});
    EXPECT_EQ(m5.at("DPUnit").asString(), "Pc");
    for (const char* col : {"OrderUnit", "PRTPrice", "PriceUnit"})
        EXPECT_TRUE(m5.at(col).isNull()) << col;
}

// An order's first line is its lowest SubId, compared without letter case
// and trailing blanks, as the key compares everywhere.
TEST_F(MoneyProcedures, OrderCostTakesTheFirstLineByKey)
{
    db.execute("insert into JYOrder_Sub(SubId,MainId,OrderNo,PRTColor,PRTOrderQty,OrderUnit,PRTPrice,PriceUnit) "
               "values ('s0 ','m1','JY001','白',5,'Kg',9,'RMB')");
    Result r = exec("P_View_Cost '2024-03-01','2024-04-01',''", "MainId");
    EXPECT_EQ(r.keys, (Keys{"M1", "M2", "M5"}));
    expectNumbers(r.at("M1"), {{"OrderQty", 155}, {"PRTPrice", 9}, {"YSK", 4480}});
    EXPECT_EQ(r.at("M1").at("OrderUnit").asString(), "Kg");
    EXPECT_EQ(r.at("M1").at("PriceUnit").asString(), "RMB");
}

// One line per account of the side: the balance before the range, booked,
// settled and invoiced in it, and what is not invoiced by its end.
TEST_F(MoneyProcedures, CounterpartyStatements)
{
    // [2024-03-10, 2024-03-21)
    Result pay = exec("P_YFFK_List '2024-03-10','2024-03-21'", "FactoryName");
    EXPECT_EQ(pay.keys, (Keys{"乙供应"}));
    // SQMoney 300 + 900 - 100; YFMoney 450; FKMoney 500 + 200, cash 500; BQMoney 1100 + 450 - 700;
    // BQKP 800 invoiced + 100 on YF2; WKP 300 + 900 + 450 - 900.
    expectNumbers(pay.at("乙供应"), {{"SQMoney", 1100}, {"YFMoney", 450}, {"FKMoney", 700}, {"FKMoneyXJ", 500},
                                    {"BQMoney", 850}, {"BQKP", 900}, {"WKP", 750}});
    EXPECT_EQ(pay.at("乙供应").at("KHZJM").asString(), "YGY");
    EXPECT_TRUE(pay.at("乙供应").at("ComTaiTou").isNull());

    Result rec = exec("P_YSSK_List :begdate,:Enddate", "FactoryName",
                      {{"begdate", Value("2024-03-10")}, {"Enddate", Value("2024-03-21")}});
    EXPECT_EQ(rec.keys, (Keys{"丙公司", "甲公司"}));
    // Before: YS1 (400 / 2800) and YS4 (10 / 10). In the range: YS2 (dated on the first instant)
    // and YS3 booked, SK1 (late on the last day) received. Invoiced, on invoice and receivable
    // rows alike: FP1 2000 and YS2 300 in the range, FP0 500 and YS1 1000 before.
    // WKP 2800 + 10 + 1680 + 150 - 3800.
    expectNumbers(rec.at("甲公司"), {{"SQMoneyYB", 410}, {"SQMoney", 2810}, {"YFMoneyYB", 390}, {"YFMoney", 1830},
                                    {"FKMoneyYB", 300}, {"FKMoney", 2100}, {"BQMoneyYB", 500}, {"BQMoney", 2540},
                                    {"BQKP", 2300}, {"WKP", 840}});
    EXPECT_EQ(rec.at("甲公司").at("ComTaiTou").asString(), "台头一");  // its latest row with a header
    EXPECT_EQ(rec.at("甲公司").at("KHZJM").asString(), "JGS");
    expectNumbers(rec.at("丙公司"), {{"SQMoney", 0}, {"YFMoney", 0}, {"BQMoney", 0}, {"WKP", 0}});
    EXPECT_EQ(std::count(rec.fields.begin(), rec.fields.end(), "FKMoneyXJ"), 0);

    // A name that is no registered procedure fails and runs nothing.
    data::Query q(&db);
    q.setSql(" exec P_Unknown_List :begdate,:Enddate");
    q.setParam("begdate", "2024-03-10");
    q.setParam("Enddate", "2024-03-21");
    EXPECT_THROW(q.open(), data::Error);
}

// Payable lines with the order's number in place of their own, by date
// (mode 1) or by order-number pattern whatever the date (mode 2).
TEST_F(MoneyProcedures, PayableLines)
{
    Result byDate = exec("P_View_YFK '2024-03-01','2024-03-07',1,''", "YFID");
    EXPECT_EQ(byDate.keys, (Keys{"YF0", "YF1"}));  // XX2 has no account
    const auto& yf1 = byDate.at("YF1");
    EXPECT_EQ(yf1.at("OrderNo").asString(), "JY001");
    EXPECT_EQ(std::count_if(byDate.fields.begin(), byDate.fields.end(),
                            [](const std::string& f) { return text::equalsNoCase(f, "OrderNo"); }),
              1);
    EXPECT_EQ(yf1.at("PBName").asString(), "纯棉坯布");
    EXPECT_EQ(yf1.at("CPZHName").asString(), "棉布");
    EXPECT_EQ(yf1.at("CPCFBi").asString(), "100%");
    EXPECT_EQ(yf1.at("CRID").asInteger(), 2);
    expectNumbers(yf1, {{"BBMoney", 900}, {"Money", 900}});
    EXPECT_TRUE(byDate.at("YF0").at("OrderNo").isNull());

    Result byOrder = exec("P_View_YFK '2024-03-01','2024-03-02',2,:orderno", "YFID", {{"orderno", Value("%002%")}});
    EXPECT_EQ(byOrder.keys, (Keys{"YF2"}));

    data::Query q(&db);
    q.setSql("exec P_View_YFK '2024-03-01','2024-03-07',3,''");
    EXPECT_THROW(q.open(), data::Error);
}

// Each payable line shows its order's first grey-cloth receipt, whichever
// line of the order came before it; an order key in other letter case and
// with trailing blanks finds the same order and cloth; a line without one
// shows none.
TEST_F(MoneyProcedures, PayableLinesOfAnOrderShareItsFirstGreyCloth)
{
    db.execute("insert into CK_SXPB_CR(SPID,CKName,CRFlag,CRQtyFlag,CRType,ORDMainIdRK,SPName,Qty,QtyUnit) values "
               "('G0','坯布','出库',-1,'销售出库','M1','别的坯布',5,'M'),"
               "('G9','坯布','入库',1,'采购入库','M9','无单坯布',5,'M')");
    const char* yf = "应付款登记";
    row({"YF3", 2, yf, "应付付", 1, "2024-03-02", 10, 10, "M1", {}});
    row({"YF4", 2, yf, "应付付", 1, "2024-03-03", 20, 20, "m1 ", {}});
    row({"YF5", 2, yf, "应付付", 1, "2024-03-04", 30, 30, "M2", {}});
    row({"YF6", 2, yf, "应付付", 1, "2024-03-04", 40, 40, "M9", {}});
    Result r = exec("P_View_YFK '2024-03-01','2024-03-07',1,''", "YFID");
    EXPECT_EQ(r.keys, (Keys{"YF0", "YF3", "YF4", "YF5", "YF6", "YF1"}));
    // An order number without its header still shows its grey cloth.
    EXPECT_EQ(r.at("YF6").at("PBName").asString(), "无单坯布");
    EXPECT_TRUE(r.at("YF6").at("OrderNo").isNull());
    for (const char* line : {"YF1", "YF3", "YF4"}) {
        EXPECT_EQ(r.at(line).at("OrderNo").asString(), "JY001") << line;
        EXPECT_EQ(r.at(line).at("PBName").asString(), "纯棉坯布") << line;
    }
    EXPECT_TRUE(r.at("YF5").at("PBName").isNull());
    EXPECT_TRUE(r.at("YF0").at("PBName").isNull());
}

// An order's contract is the first (lowest MainId) whose ConNo is the
// order's, both compared without letter case and trailing blanks, in the
// collation's order on both engines ('_' before digits); more contracts of
// one number add no row.
TEST_F(MoneyProcedures, FirstContractOfTheOrdersNumber)
{
    db.execute("insert into JYOrderCon_Main(MainId,ConNo,Payment,CPZHName,CPCFBi) values "
               "('hm0','ht01 ','信用证','涤棉布','65/35'),('HM2','HT01','现金','麻布','100%麻'),"
               "('HM00','HT02','现金','丝绸','100%丝')");
    Result payables = exec("P_View_YFK '2024-03-01','2024-03-07',1,''", "YFID");
    EXPECT_EQ(payables.keys, (Keys{"YF0", "YF1"}));
    EXPECT_EQ(payables.at("YF1").at("CPZHName").asString(), "涤棉布");
    EXPECT_EQ(payables.at("YF1").at("CPCFBi").asString(), "65/35");
    EXPECT_TRUE(payables.at("YF0").at("CPZHName").isNull());

    Result orders = exec("P_OrderNo_YSK '2024-03-01','2024-04-01',1,''", "MainId");
    EXPECT_EQ(orders.keys, (Keys{"M1"}));
    EXPECT_EQ(orders.at("M1").at("FKFS").asString(), "信用证");

    db.execute("insert into JYOrderCon_Main(MainId,ConNo,Payment,CPZHName,CPCFBi) values "
               "('HM_0','HT01','电汇','府绸','99%')");
    EXPECT_EQ(exec("P_View_YFK '2024-03-01','2024-03-07',1,''", "YFID").at("YF1").at("CPZHName").asString(), "府绸");
    EXPECT_EQ(exec("P_OrderNo_YSK '2024-03-01','2024-04-01',1,''", "MainId").at("M1").at("FKFS").asString(), "电汇");
}

// Receivables per order: by first receivable date, agency orders apart, the
// open foreign balance overridden by the order's manual one.
TEST_F(MoneyProcedures, ReceivablesPerOrder)
{
    Result r = exec("P_OrderNo_YSK '2024-03-01','2024-04-01',1,''", "MainId");
    EXPECT_EQ(r.keys, (Keys{"M1"}));  // M2 is agency business, M3 February
    const auto& m1 = r.at("M1");
    EXPECT_EQ(m1.at("CRTime").asDateTime().toDateString(), "2024-03-08");
    EXPECT_EQ(m1.at("QtyUnit").asString(), "M");
    EXPECT_EQ(m1.at("BZType").asString(), "USD");
    EXPECT_EQ(m1.at("FKFS").asString(), "T/T 30天");
    EXPECT_EQ(m1.at("Filler").asString(), "张三");
    EXPECT_EQ(m1.at("OrdDefNote3").asString(), "已交单");
    // Received 300 / 2100 + 150 (the tax refund 150); invoiced 1000 on YS1, 300 on YS2, 2000 by FP1.
    expectNumbers(m1, {{"Qty", 60}, {"Price", 10}, {"HuiLv", 7}, {"YSYBMoney", 640}, {"YSBBMoney", 4480},
                       {"SKYBMoney", 300}, {"SKBBMoney", 2250}, {"SKTSBBMoney", 150}, {"KPMoney", 3300},
                       {"YSYBYMoney", 340}, {"YSBBYMoney", 2230}, {"PJMoney", 4480}});

    // A manual balance applies only with its flag.
    db.execute("update JYOrder_Main set YSYBMoneyFZ=123.5, YSYBFlag=0 where MainId='M1'");
    expectNumbers(exec("P_OrderNo_YSK '2024-03-01','2024-04-01',1,''", "MainId").at("M1"), {{"YSYBYMoney", 340}});
    db.execute("update JYOrder_Main set YSYBFlag=1 where MainId='M1'");
    expectNumbers(exec("P_OrderNo_YSK '2024-03-01','2024-04-01',1,''", "MainId").at("M1"), {{"YSYBYMoney", 123.5}});

    struct Case {
        const char* call;
        data::Params params;
        Keys keys;
    } cases[] = {
        {"P_OrderNo_YSK '2024-03-09','2024-04-01',1,''", {}, {}},  // M1's first receivable is earlier
        {"P_OrderNo_YSK '2024-03-01','2024-04-01',2,:orderno", {{"orderno", Value("%001%")}}, {"M1"}},
        {"P_OrderNo_YSK '2024-03-01','2024-04-01',2,:orderno", {{"orderno", Value("%002%")}}, {}},
        {"P_OrderNo_YSK '2000-01-01','2050-01-01',2,:orderno", {{"orderno", Value("%''%")}}, {}},
        {"P_OrderNo_YSK '2000-01-01','2050-01-01',2,:orderno", {{"orderno", Value("%'%")}}, {"M3"}},
        {"P_OrderNo_YSKDL '2024-03-01','2024-04-01'", {}, {"M2"}},
        {"P_OrderNo_YSK_View '2024-03-01','2024-04-01',''", {}, {"M1"}},
        {"P_OrderNo_YSK_View '2000-01-01','2050-10-10',:WSql", {{"WSql", Value(" and A.Filler='张三'")}}, {"M1"}},
        {"P_OrderNo_YSK_View '2000-01-01','2050-10-10',:WSql", {{"WSql", Value(" and A.Filler='李四'")}}, {}},
        {"P_OrderNo_YSK_View '2000-01-01','2050-10-10',:WSql",
         {{"WSql", Value(" and A.OrderNo like '%''0%' and A.Filler='O''Brien'")}}, {"M3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(exec(c.call, "MainId", c.params).keys, c.keys);
    }

    const auto dl = exec("P_OrderNo_YSKDL '2024-03-01','2024-04-01'", "MainId").at("M2");
    expectNumbers(dl, {{"YSYBMoney", 150}, {"SKBBMoney", 0}, {"KPMoney", 0}, {"YSKPMoneyY", 150},
                       {"YSYBMoneyY", 150}});
    db.execute("update JYOrder_Main set YSYBMoneyFZ=0, YSYBFlag=1 where MainId='M2'");
    expectNumbers(exec("P_OrderNo_YSKDL '2024-03-01','2024-04-01'", "MainId").at("M2"), {{"YSYBMoneyY", 0}});
}

// Receivables per order line: the line's first-grade deliveries at its price

// An order's unit, price, currency and rate come from its first receivable
// row with an account: the earliest, and of rows at the same instant the
// lowest number in the text collation.
TEST_F(MoneyProcedures, ReceivablesPerOrderTakeTheTermsOfTheFirstReceivableRow)
{
    const char* ys = "应收款登记";
    const data::Params kg = {{"QtyUnit", "KG"}, {"Price", 11}};
    struct Case {
        const char* what;
        Row extra;
        const char* unit;
    } cases[] = {
        {"a lower number, later", {"YR0", 1, ys, "应收收", 1, "2024-03-09", 1, 1, "M1", kg}, "M"},
        {"a lower number, same instant", {"YS0", 1, ys, "应收收", 1, "2024-03-08", 1, 1, "M1", kg}, "KG"},
        {"lower without letter case", {"ys05", 1, ys, "应收收", 1, "2024-03-08", 1, 1, "M1", kg}, "KG"},
        {"the order's key in other case", {"YS0", 1, ys, "应收收", 1, "2024-03-08", 1, 1, "m1 ", kg}, "KG"},
        {"a lower number without account", {"YS0", 99, ys, "应收收", 1, "2024-03-08", 1, 1, "M1", kg}, "M"},
        {"a lower number of another kind", {"YS0", 1, "应收款发票登记", "应收收", 1, "2024-03-08", 1, 1, "M1", kg}, "M"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        row(c.extra);
        for (const char* call : {"P_OrderNo_YSK '2024-03-01','2024-04-01',1,''",
                                 "P_OrderNo_YSK_View '2024-03-01','2024-04-01',''"}) {
            const auto m1 = exec(call, "MainId").at("M1");
            EXPECT_EQ(m1.at("QtyUnit").asString(), c.unit) << call;
            EXPECT_DOUBLE_EQ(m1.at("Price").asFloat(), std::string(c.unit) == "KG" ? 11 : 10) << call;
        }
        db.executeNative("delete from YF_Money_CR where YFID = :id", {{"id", Value(c.extra.yfid)}});
    }
}
// and rate, the order's receipts shared over the lines by that amount.
TEST_F(MoneyProcedures, ReceivablesPerOrderLine)
{
    Result r = exec("P_OrderNo_YSK '2024-03-01','2024-04-01'", "SubId");
    EXPECT_EQ(r.keys, (Keys{"S1a", "S1b"}));  // S2's delivery is in April
    // S1a 40 x 10 x 7 = 2800, S1b 20 x 12 x 7 = 1680; received 2250 shared 2800 : 1680.
    expectNumbers(r.at("S1a"), {{"Qty", 40}, {"Price", 10}, {"YSBBMoney", 2800}, {"SKBBMoney", 1406.25},
                                {"YSBBYMoney", 1393.75}});
    expectNumbers(r.at("S1b"), {{"Qty", 20}, {"Price", 12}, {"YSBBMoney", 1680}, {"SKBBMoney", 843.75},
                                {"YSBBYMoney", 836.25}});
    const auto& s1a = r.at("S1a");
    EXPECT_EQ(s1a.at("MainId").asString(), "M1");
    EXPECT_EQ(s1a.at("CRTime").asDateTime().toDateString(), "2024-03-08");
    EXPECT_EQ(s1a.at("SCNO").asString(), "GS1");
    EXPECT_EQ(s1a.at("PRTCodeName").asString(), "全棉布");
    EXPECT_EQ(s1a.at("PRTColor").asString(), "红");
    EXPECT_EQ(s1a.at("PRTSpec").asString(), "40x40");
    EXPECT_EQ(s1a.at("KHZJM").asString(), "JGS");
    for (const char* col : {"OrderNo", "Filler", "CustomerNoName", "SOrdDefNote4"})
        EXPECT_TRUE(s1a.count(col)) << col;

    // A line without rate is priced at rate 1.
    Result april = exec("P_OrderNo_YSK '2024-04-01','2024-05-01'", "SubId");
    EXPECT_EQ(april.keys, (Keys{"S2"}));
    expectNumbers(april.at("S2"), {{"YSBBMoney", 50}, {"SKBBMoney", 0}, {"YSBBYMoney", 50}});
}

// A line is listed when its first delivery falls in the range, but every
// delivered line of the order takes its part of the receipts: those first
// delivered before the range, after it, or on no date. Keys compare without
// letter case and trailing blanks; a line without order header is not
// listed.
TEST_F(MoneyProcedures, ReceivablesPerOrderLineShareOverTheWholeOrder)
{
    struct Case {
        const char* range;
        Keys keys;
        double s1a, s1b;  // SKBBMoney
    } cases[] = {
        {"'2024-03-10','2024-04-01'", {"S1b"}, 0, 843.75},   // S1a first delivered 03-08
        {"'2024-03-01','2024-03-10'", {"S1a"}, 1406.25, 0},  // S1b first delivered 03-12
        {"'2024-03-09','2024-03-12'", {}, 0, 0},              // seconds and returns only
    };
    for (const Case& c : cases) {
        Result r = exec(std::string("P_OrderNo_YSK ") + c.range, "SubId");
        EXPECT_EQ(r.keys, c.keys) << c.range;
        if (r.rows.count("S1a"))
            expectNumbers(r.at("S1a"), {{"SKBBMoney", c.s1a}});
        if (r.rows.count("S1b"))
            expectNumbers(r.at("S1b"), {{"SKBBMoney", c.s1b}});
    }

    // S1c of order 'm1 ' (M1) with a delivery on no date and one without
    // quantity; 's1a ' deliveries count for S1a; SX's order has no header.
    db.execute("insert into JYOrder_Sub(SubId,MainId,OrderNo,PRTColor,PRTOrderQty,OrderUnit,PRTPrice,PriceUnit,Huilv) "
               "values ('S1c','m1 ','JY001','绿',10,'M',10,'USD',7),('SX','MX','JY999','白',1,'M',1,'USD',1);"
               "insert into CK_BanCP_CR(MainId,SubId,CRTime,CRType,CPType,Qty) values "
               "('M1','S1c',null,'正常出库','正品',10),('M1','s1a ','2024-03-20','正常出库','正品',10),"
               "('M1','S1b','2024-03-21','正常出库','正品',null),('MX','SX','2024-03-15','正常出库','正品',3)");
    Result r = exec("P_OrderNo_YSK '2024-03-01','2024-04-01'", "SubId");
    EXPECT_EQ(r.keys, (Keys{"S1a", "S1b"}));
    // S1a 50 x 70 = 3500, S1b 1680, S1c 700 (not listed): 2250 shared 3500 : 1680 : 700.
    expectNumbers(r.at("S1a"), {{"Qty", 50}, {"YSBBMoney", 3500}, {"SKBBMoney", 1339.2857}, {"YSBBYMoney", 2160.7143}});
    expectNumbers(r.at("S1b"), {{"Qty", 20}, {"YSBBMoney", 1680}, {"SKBBMoney", 642.8571}});
    EXPECT_EQ(r.at("S1a").at("OrderNo").asString(), "JY001");
    // S1a and S1b are delivered again in the range, but first delivered before it.
    EXPECT_EQ(exec("P_OrderNo_YSK '2024-03-15','2024-04-01'", "SubId").keys, Keys{});
}

// Every procedure over the fixture's dates, for comparing two states of the register.
const char* const kEveryProcedure[] = {
    "P_View_Order '2024-01-01','2024-05-01',''",      "P_View_Cost '2024-01-01','2024-05-01',''",
    "P_YFFK_List '2024-03-10','2024-03-21'",          "P_YSSK_List '2024-03-10','2024-03-21'",
    "P_YSSK_List '2024-01-01','2024-03-10'",          "P_View_YFK '2024-01-01','2024-05-01',1,''",
    "P_OrderNo_YSK '2024-01-01','2024-05-01',1,''",   "P_OrderNo_YSKDL '2024-01-01','2024-05-01'",
    "P_OrderNo_YSK_View '2024-01-01','2024-05-01',''", "P_OrderNo_YSK '2024-01-01','2024-05-01'",
};

// Rows without an account (none at all, or a number no account has) count
// nowhere: not in a sum, not as an order's first receivable, not as agency
// business, not as a header.
TEST_F(MoneyProcedures, RowsWithoutAccountCountNowhere)
{
    std::vector<std::vector<std::string>> before;
    for (const char* call : kEveryProcedure)
        before.push_back(dump(call));
    int n = 0;
    for (const database::RegisterKind* kind : database::RegisterKinds())
        for (int crid : {0, 99})
            for (const char* mainId : {"M1", "M2", "M5"})
                for (const char* time : {"2024-01-02", "2024-03-15 12:00:00"}) {
                    const std::string yfid = "NA" + std::to_string(n++);
                    row({yfid.c_str(), crid, kind->crType, kind->side, kind->qtyFlag, time, 9, 11, mainId,
                         {{"KPMoney", 7}, {"Qty", 13}, {"Price", 99}, {"QtyUnit", "KG"}, {"YFDefFlag1", 1},
                          {"PayMent", "现金"}, {"ComTaiTou", "台头九"}, {"YFName", "出口退税"}}});
                }
    for (size_t i = 0; i < std::size(kEveryProcedure); ++i)
        EXPECT_EQ(dump(kEveryProcedure[i]), before[i]) << kEveryProcedure[i];
    // The same with the account number left empty.
    db.execute("update YF_Money_CR set CRID = null where YFID like 'NA%' and CRID = 0");
    for (size_t i = 0; i < std::size(kEveryProcedure); ++i)
        EXPECT_EQ(dump(kEveryProcedure[i]), before[i]) << kEveryProcedure[i] << " (null account)";
}

// A null amount adds nothing to its own sums and leaves the row's other
// amounts counted; a row without sign adds nothing to a balance.
TEST_F(MoneyProcedures, NullAmountsAddNothing)
{
    struct Cell {
        const char* call;
        const char* key;
        const char* keyValue;
        const char* column;
        double delta;
    };
    const Cell cells[] = {
        {"P_YSSK_List '2024-03-10','2024-03-21'", "FactoryName", "甲公司", "YFMoneyYB", 50},
        {"P_YSSK_List '2024-03-10','2024-03-21'", "FactoryName", "甲公司", "YFMoney", 0},
        {"P_YSSK_List '2024-03-10','2024-03-21'", "FactoryName", "甲公司", "FKMoneyYB", 0},
        {"P_YSSK_List '2024-03-10','2024-03-21'", "FactoryName", "甲公司", "FKMoney", 70},
        {"P_YSSK_List '2024-03-10','2024-03-21'", "FactoryName", "甲公司", "BQMoney", -70},
        {"P_YSSK_List '2024-03-10','2024-03-21'", "FactoryName", "甲公司", "BQMoneyYB", 50},
        {"P_YSSK_List '2024-03-10','2024-03-21'", "FactoryName", "甲公司", "BQKP", 0},
        {"P_YSSK_List '2024-03-10','2024-03-21'", "FactoryName", "甲公司", "WKP", 0},
        {"P_YSSK_List '2024-03-13','2024-03-21'", "FactoryName", "甲公司", "SQMoneyYB", 50},
        {"P_YSSK_List '2024-03-13','2024-03-21'", "FactoryName", "甲公司", "SQMoney", 0},
        {"P_OrderNo_YSK '2024-03-01','2024-04-01',1,''", "MainId", "M1", "Qty", 0},
        {"P_OrderNo_YSK '2024-03-01','2024-04-01',1,''", "MainId", "M1", "YSYBMoney", 50},
        {"P_OrderNo_YSK '2024-03-01','2024-04-01',1,''", "MainId", "M1", "YSBBMoney", 0},
        {"P_OrderNo_YSK '2024-03-01','2024-04-01',1,''", "MainId", "M1", "SKYBMoney", 0},
        {"P_OrderNo_YSK '2024-03-01','2024-04-01',1,''", "MainId", "M1", "SKBBMoney", 70},
        {"P_OrderNo_YSK '2024-03-01','2024-04-01',1,''", "MainId", "M1", "KPMoney", 0},
        {"P_OrderNo_YSK '2024-03-01','2024-04-01',1,''", "MainId", "M1", "YSBBYMoney", -70},
        {"P_View_Cost '2024-03-01','2024-04-01',''", "MainId", "M1", "YSKYB", 50},
        {"P_View_Cost '2024-03-01','2024-04-01',''", "MainId", "M1", "YSK", 0},
        {"P_View_Cost '2024-03-01','2024-04-01',''", "MainId", "M1", "SKYB", 0},
        {"P_View_Cost '2024-03-01','2024-04-01',''", "MainId", "M1", "SK", 70},
        {"P_View_Cost '2024-03-01','2024-04-01',''", "MainId", "M1", "YMoneyBB", -70},
        {"P_View_Cost '2024-03-01','2024-04-01',''", "MainId", "M1", "MLR", 0},
        // The receipts of M1 grow from 2250 to 2320, shared 2800 : 1680.
        {"P_OrderNo_YSK '2024-03-01','2024-04-01'", "SubId", "S1a", "SKBBMoney", 43.75},
    };
    std::vector<double> before;
    for (const Cell& c : cells)
        before.push_back(exec(c.call, c.key).at(c.keyValue).at(c.column).asFloat());
    row({"YS5", 1, "应收款登记", "应收收", 1, "2024-03-12", 50, 0, "M1", {}});
    row({"SK3", 1, "收款登记", "应收收", -1, "2024-03-12", 0, 70, "M1", {}});
    db.execute("update YF_Money_CR set BBMoney = null, Qty = null, KPMoney = null where YFID = 'YS5';"
               "update YF_Money_CR set Money = null, QtyFlag = null where YFID = 'SK3'");
    for (size_t i = 0; i < std::size(cells); ++i) {
        const Cell& c = cells[i];
        const Value v = exec(c.call, c.key).at(c.keyValue).at(c.column);
        EXPECT_EQ(v.type(), data::FieldType::Number) << c.call << " " << c.column;
        EXPECT_NEAR(v.asFloat() - before[i], c.delta, 1e-9) << c.call << " " << c.column;
    }
}

// A range takes its first instant and leaves out its end: a row dated on the
// end date at midnight belongs to the next range, one a second before the
// begin date to the balance brought forward.
TEST_F(MoneyProcedures, RangesTakeTheirFirstInstantAndLeaveTheirEnd)
{
    const auto statement = [&](const char* call) { return exec(call, "FactoryName").at("甲公司"); };
    const auto before = statement("P_YSSK_List '2024-03-10','2024-03-21'");
    row({"YS6", 1, "应收款登记", "应收收", 1, "2024-03-21 00:00:00", 1, 1000, "M5", {{"KPMoney", 5}}});
    row({"YS7", 1, "应收款登记", "应收收", 1, "2024-03-09 23:59:59", 2, 10000, "M4", {}});
    const auto after = statement("P_YSSK_List '2024-03-10','2024-03-21'");
    for (const auto& [column, delta] : std::vector<std::pair<const char*, double>>{
             {"SQMoney", 10000}, {"YFMoney", 0}, {"BQKP", 0}, {"WKP", 10000}, {"BQMoney", 10000}})
        EXPECT_DOUBLE_EQ(after.at(column).asFloat() - before.at(column).asFloat(), delta) << column;
    expectNumbers(statement("P_YSSK_List '2024-03-21','2024-03-22'"), {{"YFMoney", 1000}, {"BQKP", 5}});

    struct Case {
        const char* call;
        Keys keys;
    } cases[] = {
        {"P_OrderNo_YSK '2024-03-10','2024-03-21',1,''", {}},
        {"P_OrderNo_YSK '2024-03-09','2024-03-10',1,''", {"M4"}},
        {"P_OrderNo_YSK '2024-03-21','2024-03-22',1,''", {"M5"}},
        {"P_OrderNo_YSK_View '2024-03-21','2024-03-22',''", {"M5"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(exec(c.call, "MainId").keys, c.keys) << c.call;
}

// The statements' invoiced amounts are the accounts' invoiced balances: over
// all time each account's 本期开票 is its KCKPMoney, on the demo's data.
class DemoStatements : public MillDatabase {
protected:
    void SetUp() override
    {
        MillDatabase::SetUp();
        if (IsSkipped())
            return;
        data::Transaction t(db);
        database::loadDemoData(db);
        t.commit();
    }
};

TEST_F(DemoStatements, InvoicedIsTheAccountsInvoicedBalance)
{
    for (const char* proc : {"P_YSSK_List", "P_YFFK_List"}) {
        SCOPED_TRACE(proc);
        std::map<std::int64_t, double> balance;
        for (const auto& r : database::selectNative(db, "select CRID, KCKPMoney from YF_Money_KC where ZdyStr1 = :side",
                                                     {{"side", Value(std::string(proc) == "P_YSSK_List"
                                                                         ? database::kReceivableSide
                                                                         : database::kPayableSide)}})
                                 .rows)
            balance[r[0].asInteger()] = r[1].asFloat();
        data::Query q(&db);
        q.setSql(std::string("exec ") + proc + " '1900-01-01','2100-01-01'");
        q.open();
        double invoiced = 0, accounts = 0;
        for (q.first(); !q.eof(); q.next()) {
            const std::int64_t crid = q["CRID"].asInteger();
            ASSERT_TRUE(balance.count(crid)) << crid;
            EXPECT_NEAR(q["BQKP"].asFloat(), balance[crid], 0.00005) << q["FactoryName"].asString();
            invoiced += q["BQKP"].asFloat();
            accounts += balance[crid];
        }
        EXPECT_GT(accounts, 0);
        EXPECT_NEAR(invoiced, accounts, 0.0005);
    }
}

// Bad arguments fail with the database's error before anything runs.
TEST_F(MoneyProcedures, BadArgumentsAreRefused)
{
    for (const char* call : {
             "exec P_View_Order '2024-03-01','2024-04-01',' and A.Filler=''x'' or 1=1'",
             "exec P_View_Order '2024-03-01','2024-04-01',' and A.Secret=''x'''",
             "exec P_View_Order 'soon','2024-04-01',''",
             "exec P_View_Order '2024-03-01','2024-04-01'",
             "exec P_OrderNo_YSK_View '2024-03-01','2024-04-01',' and A.Filler=''x''; delete from YF_Money_CR'",
             "exec P_OrderNo_YSK '2024-03-01','2024-04-01',7,''",
             "exec P_YSSK_List '2024-03-01'",
         }) {
        data::Query q(&db);
        q.setSql(call);
        EXPECT_THROW(q.open(), data::Error) << call;
    }
    EXPECT_EQ(scalar("select count(*) from YF_Money_CR").asInteger(), 18);
}
