/*
 * Drives the order line picker with clerk-like input against a small database and checks the rows
 * that reach its caller. The fixture inserts orders, their lines and one contract; load types
 * filter texts and presses Enter, which fills Order_Main, and returns the line ids shown. The
 * lambda given to run acts while the picker is open. Many checks come after run has returned and
 * read the current row, ticks and typed values from the same dataset, so the picker object has to
 * outlive run.
 */
#include "fixture.h"

#include <QTest>

#include "U_ProductOrderListSel.h"

namespace {

using ui::ModalResult;
using Strings = std::vector<std::string>;

class OrderLinePicker : public PickerTest {
protected:
    // Orders M1, M2 and M5 have status "1"; M3 ("0") and M4 (null) copy M1's contract and their
    // lines copy L1's colour, pattern and colour number, so only the status can keep L4 and L5 out
    // of a result.
    void SetUp() override
    {
        PickerTest::SetUp();
        order("M1", "XS-2024-01", "HT-01", data::Value("1"), "东方服饰", "全棉府绸");
        order("M2", "XS-2024-02", "HT-02", data::Value("2"), "西部贸易", "涤棉");
        order("M3", "XS-2024-03", "HT-01", data::Value("0"), "东方服饰", "全棉");
        order("M4", "XS-2024-04", "HT-01", data::Value(), "东方服饰", "全棉");
        order("M5", "订单五", "", data::Value("1"), "北方纺织", "麻");
        line("L1", "M1", "红", "H1", "R1");
        line("L2", "M1", "蓝", "H2", "B2");
        line("L3", "M2", "白", "H3", "W3");
        line("L4", "M3", "红", "H1", "R1");
        line("L5", "M4", "红", "H1", "R1");
        line("L6", "M5", "黑", "H6", "K6");
        insert("JYOrderCon_Main",
               {{"MainId", "CM1"}, {"ConNo", "HT-01"}, {"CustomerNoName", "合同客户"}, {"KhconNo", "PO-1"}});
        insert("JYOrderCon_Sub", {{"SubId", "CS1"}, {"MainId", "CM1"}, {"PriceUnit", "USD"}});
        // Two contract lines with different units hang on the one contract, yet L1 and L2 are
        // expected once each, so the second contract line must not double the order lines.
        insert("JYOrderCon_Sub", {{"SubId", "CS2"}, {"MainId", "CM1"}, {"PriceUnit", "RMB"}});
    }
    // Status is a data::Value so that M4 can store a real null beside the "0" of M3.
    void order(const char* id, const char* no, const char* conNo, const data::Value& status, const char* customer,
               const char* name)
    {
        insert("JYOrder_Main", {{"MainId", id}, {"OrderNo", no}, {"ConNo", conNo}, {"status", status},
                                {"CustomerNoName", customer}, {"MPRTCode", "CP-" + std::string(id)},
                                {"MPRTCodeName", name}, {"DlyDate", "2024-05-20 00:00:00"}});
    }
    void line(const char* id, const char* mainId, const char* colour, const char* pattern, const char* colourNo)
    {
        // The line gets an OrderNo of its own, such as "line-L2", so that a test can tell it from
        // the header's OrderNo when both end up in one row.
        insert("JYOrder_Sub", {{"SubId", id}, {"MainId", mainId}, {"OrderNo", "line-" + std::string(id)},
                               {"PRTColor", colour}, {"PRTHX", pattern}, {"SOrddefstr1", colourNo},
                               {"PRTOrderQty", 100}});
    }
    // Each movement points at order M1, line L1 and pattern H1; store, flag and colour are left to
    // the caller, so a row can miss the match by just one of them.
    void movement(const char* id, const char* store, const char* flag, const data::Value& colour, double pieces,
                  double qty)
    {
        insert("CK_SXPB_CR", {{"SPID", id}, {"CKName", store}, {"CRFlag", flag}, {"ORDMainIdRK", "M1"},
                              {"ORDSubIdRK", "L1"}, {"SPColor", colour}, {"SPHX", "H1"}, {"PiQty", pieces},
                              {"Qty", qty}});
    }
    // Opens the picker, types the filter texts and presses Enter in 订单号.
    Strings load(TfrmProductOrderListSel& p, std::initializer_list<std::pair<const char*, QString>> texts)
    {
        // Edits that are not named keep their earlier text, so successive loads add up and an
        // empty list simply repeats the last search.
        for (const auto& [name, value] : texts)
            clerk::type(p, name, value);
        clerk::enter(p, "OrderNoM");
        return column(p.Order_Main, "SubId");
    }
};

TEST_F(OrderLinePicker, AnOrderNumberOfFewerThanThreeGbkBytesLoadsNothing)
{
    struct Case {
        QString orderNo;
        QString name;
        bool loads;
        Strings lines;
    };
    const Case cases[] = {
        {"", "", false, {}},
        {"XS", "棉", false, {}},
        {"  XS  ", "", false, {}},
        {"订单", "", true, {"L6"}},             // 2 Chinese characters count 4
        {"XS-", "", true, {"L1", "L2", "L3"}},  // orders of status null or "0" never show
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orderNo.toStdString());
        // A fresh picker for each case, because rows loaded by an earlier case would leave
        // Order_Main active.
        TfrmProductOrderListSel picker(app);
        run(picker, [&](TfrmProductOrderListSel& p) {
            EXPECT_FALSE(p.Order_Main.isActive());  // showing loads nothing without a number
            const Strings lines = load(p, {{"OrderNoM", c.orderNo}, {"MPRTCodeName", c.name}});
            EXPECT_EQ(p.Order_Main.isActive(), c.loads);
            EXPECT_EQ(lines, c.lines);
        });
    }
}

TEST_F(OrderLinePicker, EachFilterEditNarrowsByItsWholeText)
{
    TfrmProductOrderListSel picker(app);
    run(picker, [&](TfrmProductOrderListSel& p) {
        // L4 and L5 are 红 as well and also match "XS-", but their orders' status drops them.
        EXPECT_EQ(load(p, {{"OrderNoM", "XS-"}, {"PRTColor", "红"}}), (Strings{"L1"}));
        // The colour is emptied in the same step because its text would still apply; "XS-" stays
        // in force through the following loads.
        EXPECT_EQ(load(p, {{"PRTColor", ""}, {"SOrddefstr1", "B2"}}), (Strings{"L2"}));
        EXPECT_EQ(load(p, {{"SOrddefstr1", ""}, {"PRTHX", "H3"}}), (Strings{"L3"}));
        EXPECT_EQ(load(p, {{"PRTHX", ""}, {"MPRTCodeName", "涤棉"}}), (Strings{"L3"}));
        // M1 is named 全棉府绸, so splitting the text at the blank into two words would wrongly find
        // L1 and L2.
        EXPECT_EQ(load(p, {{"MPRTCodeName", "全棉 府绸"}}), Strings{});  // one pattern, blank included

        // A number too short afterwards keeps the rows shown.
        load(p, {{"MPRTCodeName", ""}});
        // The load before this one brought back L1, L2 and L3; "X" is one byte, so no search runs
        // and those three remain.
        EXPECT_EQ(load(p, {{"OrderNoM", "X"}}).size(), 3u);
    });
}

TEST_F(OrderLinePicker, ReceiptQuantitiesSumTheLinesAwaitingInspectionReceiptsOnly)
{
    // Only R1 and R2 count for L1: 2 + 1 = 3 pieces and 100 + 50.5 = 150.5 in quantity. The other
    // four each differ from them in one respect: flag, store, missing colour or wrong colour.
    movement("R1", "待检布", "入库", data::Value("红"), 2, 100);
    movement("R2", "待检布", "入库", data::Value("红"), 1, 50.5);
    movement("R3", "待检布", "出库", data::Value("红"), 1, 30);   // an issue that names the line
    movement("R4", "坯布", "入库", data::Value("红"), 5, 500);
    movement("R5", "待检布", "入库", data::Value(), 7, 700);      // no colour never matches
    movement("R6", "待检布", "入库", data::Value("蓝"), 9, 900);

    TfrmProductOrderListSel picker(app);
    run(picker, [&](TfrmProductOrderListSel& p) { load(p, {{"OrderNoM", "XS-2024-01"}}); });
    data::DataSet& rows = picker.Order_Main;
    ASSERT_TRUE(rows.locate("SubId", data::Value("L1")));
    EXPECT_DOUBLE_EQ(rows.value("RKPiQty").asFloat(), 3);
    EXPECT_DOUBLE_EQ(rows.value("RKQty").asFloat(), 150.5);
    ASSERT_TRUE(rows.locate("SubId", data::Value("L2")));
    // L2 is 蓝 like R6, but R6 names L1, so it counts for neither line. Without receipts the sums
    // are null, not 0.
    EXPECT_TRUE(rows.value("RKPiQty").isNull());
    EXPECT_TRUE(rows.value("RKQty").isNull());
}

TEST_F(OrderLinePicker, TheCallerReadsTheDoubleClickedRowByTheHeadersNames)
{
    TfrmProductOrderListSel picker(app);
    const ModalResult result = run(picker, [&](TfrmProductOrderListSel& p) {
        const Strings lines = load(p, {{"OrderNoM", "XS-"}});
        // The row is looked up in the loaded order, so the test does not depend on how the query
        // sorts.
        const int row = int(std::find(lines.begin(), lines.end(), "L2") - lines.begin());
        clerk::doubleClickCell(*p.Tv1, row, "MPRTCodeName");
    });
    ASSERT_EQ(result, ModalResult::Ok);
    data::DataSet& r = picker.Order_Main;
    EXPECT_EQ(field(r, "SubId"), "L2");
    EXPECT_EQ(field(r, "MainId"), "M1");
    EXPECT_EQ(field(r, "OrderNo"), "XS-2024-01");        // the header's
    EXPECT_EQ(field(r, "orderNoM"), "line-L2");          // the line's
    EXPECT_EQ(field(r, "CustomerNoName"), "东方服饰");   // the header's, not the contract's
    EXPECT_EQ(field(r, "KhconNo"), "PO-1");
    EXPECT_EQ(field(r, "MPRTCode"), "CP-M1");
    EXPECT_EQ(field(r, "PRTColor"), "蓝");
    EXPECT_EQ(field(r, "SOrddefstr1"), "B2");
    // The contract has a USD and an RMB line, and the test accepts the unit of either.
    const std::string unit = field(r, "PriceUnit1");
    EXPECT_TRUE(unit == "USD" || unit == "RMB") << unit;

    // M2 names contract HT-02, which has no row in JYOrderCon_Main; L3 is listed all the same,
    // with the contract fields empty.
    ASSERT_TRUE(r.locate("SubId", data::Value("L3")));   // an order without contract
    EXPECT_EQ(field(r, "KhconNo"), "");
    EXPECT_TRUE(r.value("PriceUnit1").isNull());
}

// Enter on the rows takes the focused line as a double click does.
TEST_F(OrderLinePicker, EnterOnTheRowsTakesTheFocusedLine)
{
    TfrmProductOrderListSel picker(app);
    const ModalResult result = run(picker, [&](TfrmProductOrderListSel& p) {
        const Strings lines = load(p, {{"OrderNoM", "XS-"}});
        const int row = int(std::find(lines.begin(), lines.end(), "L2") - lines.begin());
        // The focus has to be set first, since the key press itself names no row.
        p.Tv1->setFocusedRow(row);
        QTest::keyClick(p.Tv1->rowsView(), Qt::Key_Return);
    });
    ASSERT_EQ(result, ModalResult::Ok);
    EXPECT_EQ(field(picker.Order_Main, "SubId"), "L2");
}

TEST_F(OrderLinePicker, SelectAllLeavesTheLastRowCurrentAndTheCallerTakesTheTickedRows)
{
    TfrmProductOrderListSel picker(app);
    Strings lines;
    const ModalResult result = run(picker, [&](TfrmProductOrderListSel& p) {
        lines = load(p, {{"OrderNoM", "XS-"}});
        // This tick gives the following load something to clear; without it the count of 0 would
        // prove nothing.
        clerk::tick(*p.Tv1, 0);
        load(p, {});  // a new load clears the ticks
        EXPECT_EQ(tickCount(p.Order_Main), 0);

        clerk::press(p, "N1");
        EXPECT_EQ(tickCount(p.Order_Main), 3);
        clerk::press(p, "MenuItem1");
        EXPECT_EQ(tickCount(p.Order_Main), 0);
        // Row 2 is ticked before row 0, so the last row is not the one touched last when
        // everything is ticked again below.
        clerk::tick(*p.Tv1, 2);
        clerk::tick(*p.Tv1, 0);
        // The customer cell takes typing, which the caller takes over.
        EXPECT_TRUE(p.Tv1->setCellText(2, p.Tv1->columnByField("CustomerNoName"), "改名客户"));
        // The colour column refuses typing, so setCellText returns false and 蓝 or 红 stays as
        // loaded.
        EXPECT_FALSE(p.Tv1->setCellText(2, p.Tv1->columnByField("PRTColor"), "绿"));
        clerk::press(p, "N1");
        clerk::press(p, "ToolButton3");
    });
    ASSERT_EQ(result, ModalResult::Ok);
    data::DataSet& r = picker.Order_Main;
    // These two checks must come before the loop below, which moves the current row to the end.
    // Row 2, edited above, is the last of the three, so the current row also carries the typed
    // customer.
    EXPECT_EQ(field(r, "SubId"), lines.back());
    EXPECT_EQ(field(r, "CustomerNoName"), "改名客户");

    Strings taken;
    for (r.first(); !r.eof(); r.next())
        if (r.value("Ssel").asBoolean())
            taken.push_back(field(r, "SubId"));
    EXPECT_EQ(taken, lines);
}

TEST_F(OrderLinePicker, AnEmptyListNeverReturnsOkAndOnlyCloseStoresTheLayout)
{
    TfrmProductOrderListSel picker(app);
    EXPECT_EQ(run(picker, [&](TfrmProductOrderListSel& p) {
                  // Nothing has been loaded yet here, while "ZZZ" below is long enough to search
                  // and finds no order. Confirming is refused in both states.
                  clerk::press(p, "ToolButton3");
                  clerk::doubleClickBelowRows(*p.Tv1);
                  EXPECT_TRUE(p.isVisible());
                  EXPECT_EQ(load(p, {{"OrderNoM", "ZZZ"}}), Strings{});
                  clerk::press(p, "ToolButton3");
                  clerk::doubleClickBelowRows(*p.Tv1);
                  EXPECT_TRUE(p.isVisible());
              }),
              ModalResult::Cancel);
    // The first run ended without TBClose, so no layout may exist yet; the check must stand before
    // the second picker stores one.
    EXPECT_FALSE(layoutExists("生产指示单管理", "指示单列表选择坯布仓库"));

    TfrmProductOrderListSel closing(app);
    EXPECT_EQ(run(closing, [](TfrmProductOrderListSel& p) { clerk::press(p, "TBClose"); }), ModalResult::Cancel);
    EXPECT_TRUE(layoutExists("生产指示单管理", "指示单列表选择坯布仓库"));
    EXPECT_TRUE(boxes().empty());
}

}  // namespace
