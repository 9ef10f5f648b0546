/*
 * Checks the three warehouse stock pickers and the picker that pairs a parcel with order lines,
 * from the first query to what the caller takes over. The fixture fills one movement table for all
 * warehouses, so each picker has to find its own parcels by store, flag and balance. TBRafresh
 * queries the database into CDS_Main, and filters then narrow those rows in memory; in the
 * combined picker, Enter in an edit runs one side, and the order lines go to CDS_Order. Ticks live
 * in the Ssel field of the dataset and are read there, often after run has returned.
 */
#include "fixture.h"

#include <QTest>

#include "U_DDDJBCKKCSelList.h"
#include "U_DJBCKKCSelList.h"
#include "U_SXCKKCSelList.h"
#include "U_WJGCKKCSelList.h"

#include <QDir>

#include <algorithm>
#include <memory>

namespace {

using ui::ModalResult;
using Strings = std::vector<std::string>;

// Takes a copy, so the caller's list keeps the order of the grid. Used where a test cares which
// rows appear but not how the query sorts them.
Strings sorted(Strings v)
{
    std::sort(v.begin(), v.end());
    return v;
}

class StockPickers : public PickerTest {
protected:
    // Three orders are open and M3 has status "0"; M4 has no lines. The parcels cover positive,
    // zero and negative balances in each store, so a wrong stock rule shows up as an extra or a
    // lost id.
    void SetUp() override
    {
        PickerTest::SetUp();
        order("M1", "DD-001", "1", "东方服饰", "CP01");
        order("M2", "DD-002", "1", "西部贸易", "CP02");
        order("M3", "DD-003", "0", "东方服饰", "CP03");
        order("M4", "DD-004", "1", "北方纺织", "CP04");   // no lines
        line("S1", "M1", "大红", "花A", "R01");
        line("S2", "M1", "藏青", "花B", "N02");
        line("S3", "M2", "白", "花C", "W03");
        line("S4", "M3", "黑", "花D", "B04");

        // For grey cloth P3 drops out for its zero balance and P4 for its 出库 flag, though its
        // balance is 5; P2 stays with -3.
        parcel("P1", "坯布", "采购入库", 10, "M1", "S1", {"白坯", "A-01", "X1"});
        parcel("P2", "坯布", "加工入库", -3, "M2", "S3", {"色坯", "A-02", "X2"});
        parcel("P3", "坯布", "采购入库", 0, "M1", "S1", {"白坯", "A-03", "X3"});
        parcel("P4", "坯布", "采购出库", 5, "M1", "S1", {"白坯", "A-04", "X4"}, "出库");
        // W2 and W3 show that zero and negative balances are left out here, unlike for grey cloth.
        parcel("W1", "外加工", "加工完成", 8, "M1", "S1", {"印花布", "", ""});
        parcel("W2", "外加工", "加工完成", 0, "M1", "S1", {"印花布", "", ""});
        parcel("W3", "外加工", "生产退回", -1, "M2", "S3", {"印花布", "", ""});
        // The codes X1 to X5 partly repeat those of the grey cloth, so a code alone does not
        // identify a parcel across stores. D5 is the one parcel of line S2 and has a fractional
        // balance.
        parcel("D1", "待检布", "加工完成", 20, "M1", "S1", {"成品布", "K-01", "X1"}, "入库", "G100");
        parcel("D2", "待检布", "回修完成", 15, "M2", "S3", {"成品布", "K-02", "X2"}, "入库", "G200");
        parcel("D3", "待检布", "加工完成", 0, "M1", "S1", {"成品布", "K-03", "X3"});
        parcel("D4", "待检布", "检验退回", -5, "M1", "S1", {"成品布", "K-04", "X4"});
        parcel("D5", "待检布", "期初入库", 3.5, "M1", "S2", {"色织布", "K-05", "X5"}, "入库", "G300");
    }
    void order(const char* id, const char* no, const char* status, const char* customer, const char* code)
    {
        insert("JYOrder_Main", {{"MainId", id}, {"OrderNo", no}, {"status", status}, {"CustomerNoName", customer},
                                {"MPRTCode", code}, {"MPRTCodeName", "品名" + std::string(code)},
                                {"OrdDate", "2024-03-01 10:00:00"}});
    }
    void line(const char* id, const char* mainId, const char* colour, const char* pattern, const char* colourNo)
    {
        insert("JYOrder_Sub", {{"SubId", id}, {"MainId", mainId}, {"PRTColor", colour}, {"PRTHX", pattern},
                               {"SOrddefstr1", colourNo}});
    }
    // Groups three texts so that a call can pass them as one braced list and they cannot be mixed
    // up with the ids before them.
    struct Goods {
        const char* name;
        const char* place;
        const char* code;
    };
    // One qty fills both the balance and the moved quantity. The customer 原客户 differs from the
    // customers of the orders, and SSType is 自己 throughout, so a filter on 客户 finds nothing.
    void parcel(const char* id, const char* store, const char* type, double qty, const char* mainId,
                const char* subId, Goods goods, const char* flag = "入库", const char* dyeLot = "")
    {
        insert("CK_SXPB_CR",
               {{"SPID", id}, {"CKName", store}, {"CRFlag", flag}, {"CRType", type}, {"MXKCQty", qty},
                {"MXKCPiQty", 1}, {"Qty", qty}, {"ORDMainIdRK", mainId}, {"ORDSubIdRK", subId},
                {"SPName", goods.name}, {"KuWei", goods.place}, {"SPCode", goods.code}, {"RCGangNo", dyeLot},
                {"CustomerNoName", "原客户"}, {"SSType", "自己"}, {"CRTime", "2024-03-02 08:00:00"}});
    }
    // Returns the base type so that tests can treat the warehouses alike. A further Store value
    // needs a case here, because p is used right after the switch.
    std::unique_ptr<TStockPicker> create(Store stock)
    {
        std::unique_ptr<TStockPicker> p;
        switch (stock) {
        case Store::GreyCloth: p = std::make_unique<TfrmSXCKKCSelList>(app); break;
        case Store::Outsourced: p = std::make_unique<TfrmWJGCKKCSelList>(app); break;
        case Store::AwaitingInspection: p = std::make_unique<TfrmDJBCKKCSelList>(app); break;
        }
        p->ToolButton1->setVisible(true);  // as the issue editors do
        return p;
    }
    // Reads by row index instead of stepping through the records, so the current record, which
    // some tests check, stays where it is. The ids are trimmed before they are compared.
    static Strings ticked(data::DataSet& ds)
    {
        Strings out;
        const int f = ds.fieldIndex("Ssel");
        for (int r = 0; r < ds.recordCount(); ++r)
            if (ds.valueAt(r, f).asBoolean())
                out.push_back(text::trim(ds.valueAt(r, ds.fieldIndex("SPID")).asString()));
        return out;
    }
};

TEST_F(StockPickers, EachWarehouseListsItsParcelsByItsStockRuleOnlyAfterRefresh)
{
    struct Case {
        Store stock;
        const char* caption;
        Strings listed;
    };
    // Grey cloth lists negative balances too; the others only positive ones.
    const Case cases[] = {
        {Store::GreyCloth, "坯布库存选择列表", {"P1", "P2"}},
        {Store::Outsourced, "外加工库存选择列表", {"W1"}},
        {Store::AwaitingInspection, "待检布库存选择列表", {"D1", "D2", "D5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        auto picker = create(c.stock);
        Strings listed;
        run(*picker, [&](TStockPicker& p) {
            // Showing the picker runs no query; the grid stays empty until TBRafresh.
            EXPECT_EQ(p.Tv1->model()->rowCount(), 0);
            clerk::press(p, "ToolButton1");  // nothing to confirm yet
            EXPECT_TRUE(p.isVisible());
            clerk::press(p, "TBRafresh");
            listed = column(p.CDS_Main, "SPID");
        });
        EXPECT_EQ(picker->caption().toStdString(), c.caption);
        EXPECT_EQ(sorted(listed), c.listed);
    }
    // Confirming an empty list gives no message, in contrast to a filled list without ticks.
    EXPECT_TRUE(boxes().empty());
}

TEST_F(StockPickers, ParcelRowsCarryTheOrderNumberAndTheOrderLineValues)
{
    auto outsourced = create(Store::Outsourced);
    run(*outsourced, [](TStockPicker& p) { clerk::press(p, "TBRafresh"); });
    data::DataSet& ds = outsourced->CDS_Main;
    ASSERT_TRUE(ds.locate("SPID", data::Value("W1")));
    // Order number, colour, pattern and colour number are not stored with the parcel; they come
    // from M1 and S1, which W1 names by id.
    EXPECT_EQ(field(ds, "OrderNo"), "DD-001");
    EXPECT_EQ(field(ds, "SOrddefstr1"), "R01");
    EXPECT_EQ(field(ds, "PRTColor"), "大红");
    EXPECT_EQ(field(ds, "PRTHX"), "花A");
    EXPECT_EQ(field(ds, "ORDSubIdRK"), "S1");
    EXPECT_DOUBLE_EQ(ds.value("MXKCQty").asFloat(), 8);

    auto grey = create(Store::GreyCloth);
    run(*grey, [](TStockPicker& p) { clerk::press(p, "TBRafresh"); });
    // The grey cloth rows have no colour field at all, so the index is -1 rather than the value
    // being empty. The order number is still there.
    EXPECT_EQ(grey->CDS_Main.fieldIndex("PRTColor"), -1);
    ASSERT_TRUE(grey->CDS_Main.locate("SPID", data::Value("P2")));
    EXPECT_EQ(field(grey->CDS_Main, "OrderNo"), "DD-002");
}

TEST_F(StockPickers, TheCallerTakesEveryTickedParcelInOrder)
{
    auto picker = create(Store::AwaitingInspection);
    Strings rows;
    const ModalResult result = run(*picker, [&](TStockPicker& p) {
        clerk::press(p, "TBRafresh");
        rows = column(p.CDS_Main, "SPID");
        // A failed ASSERT inside the lambda leaves the lambda, not the whole test.
        ASSERT_EQ(rows.size(), 3u);
        // Ticked from the bottom up, so that the result can show grid order (rows 0, 2) rather
        // than the order of ticking (2, 0).
        clerk::tick(*p.Tv1, 2);
        clerk::tick(*p.Tv1, 0);
        // QPixmap::save does not create missing directories, so the path is made first.
        QDir().mkpath(QStringLiteral(MILL_ARTEFACTS));
        EXPECT_TRUE(p.grab().save(QStringLiteral(MILL_ARTEFACTS "/stock_picker.png")));
        clerk::press(p, "ToolButton1");
    });
    ASSERT_EQ(result, ModalResult::Ok);
    // Has to be read before takeTicked, which removes the taken rows and so changes the current
    // one.
    EXPECT_EQ(field(picker->CDS_Main, "SPID"), rows[0]);  // the first ticked row is current
    EXPECT_EQ(takeTicked(picker->CDS_Main, "SPID"), (Strings{rows[0], rows[2]}));
    EXPECT_EQ(column(picker->CDS_Main, "SPID"), (Strings{rows[1]}));
    EXPECT_TRUE(ticked(picker->CDS_Main).empty());
}

// 确定 and Enter on the rows confirm alike.
TEST_F(StockPickers, ConfirmWithoutATickSaysSoAndStaysOpen)
{
    for (bool byEnter : {false, true}) {
        SCOPED_TRACE(byEnter ? "Enter" : "确定");
        // Empties the recorded prompts, so that the second pass counts its own message and not
        // that of the first.
        app.clearPrompts();
        auto confirm = [byEnter](TStockPicker& p) {
            if (byEnter)
                QTest::keyClick(p.Tv1->rowsView(), Qt::Key_Enter, Qt::KeypadModifier);
            else
                clerk::press(p, "ToolButton1");
        };
        auto picker = create(Store::GreyCloth);
        const ModalResult result = run(*picker, [&](TStockPicker& p) {
            clerk::press(p, "TBRafresh");
            // The row has the focus but no tick, and focus alone does not count as a choice.
            p.Tv1->setFocusedRow(0);
            confirm(p);
            EXPECT_TRUE(p.isVisible());
            // The second confirmation succeeds, so exactly one message is expected for the two
            // attempts.
            clerk::tick(*p.Tv1, 1);
            confirm(p);
        });
        EXPECT_EQ(result, ModalResult::Ok);
        EXPECT_EQ(boxes(), (Strings{"提示|没有选择数据!"}));
    }
}

TEST_F(StockPickers, SelectAllAndNoneAndFilterChangesClearTicks)
{
    auto picker = create(Store::AwaitingInspection);
    run(*picker, [this](TStockPicker& p) {
        clerk::press(p, "N1");  // nothing loaded: nothing happens
        clerk::press(p, "TBRafresh");
        clerk::press(p, "N1");
        EXPECT_EQ(ticked(p.CDS_Main).size(), 3u);
        clerk::press(p, "N2");
        EXPECT_TRUE(ticked(p.CDS_Main).empty());

        clerk::tick(*p.Tv1, 0);
        clerk::tick(*p.Tv1, 1);
        // Typing filters at once, without TBFind. 成品 matches the 成品布 of D1 and D2 and drops D5, a
        // 色织布; the two ticks set before go with the change.
        clerk::type(p, "SPName", "成品");
        EXPECT_EQ(sorted(column(p.CDS_Main, "SPID")), (Strings{"D1", "D2"}));
        EXPECT_TRUE(ticked(p.CDS_Main).empty());

        // Filters test the order number and colour that the grid shows.
        clerk::tick(*p.Tv1, 0);
        clerk::type(p, "OrderNo", "002");
        EXPECT_EQ(column(p.CDS_Main, "SPID"), (Strings{"D2"}));
        EXPECT_TRUE(ticked(p.CDS_Main).empty());
        clerk::type(p, "OrderNo", "");
        // 红 is found inside 大红, the colour of D1's line S1. D2 is 白, and D5 is still held back by
        // the name filter.
        clerk::type(p, "PRTColor", "红");
        EXPECT_EQ(column(p.CDS_Main, "SPID"), (Strings{"D1"}));
        clerk::type(p, "PRTColor", "");
        // The colour is emptied first, since D2 is 白 and the filters apply together.
        clerk::choose(p, "CRType", "回修完成");
        EXPECT_EQ(column(p.CDS_Main, "SPID"), (Strings{"D2"}));
        clerk::choose(p, "CRType", "");
        clerk::type(p, "SPName", "");
        EXPECT_EQ(column(p.CDS_Main, "SPID").size(), 3u);

        // The filter narrows the rows of the last query; it runs none itself.
        parcel("D6", "待检布", "加工完成", 9, "M1", "S1", {"成品布", "K-06", "X6"});
        clerk::press(p, "TBFind");
        EXPECT_EQ(column(p.CDS_Main, "SPID").size(), 3u);
        clerk::press(p, "TBRafresh");
        EXPECT_EQ(column(p.CDS_Main, "SPID").size(), 4u);
    });
}

TEST_F(StockPickers, TheGreyClothCodeEditFiltersOnlyWithTheNextFilterRun)
{
    auto picker = create(Store::GreyCloth);
    run(*picker, [](TStockPicker& p) {
        clerk::press(p, "TBRafresh");
        clerk::type(p, "SPCode", "X2");
        // Both P1 and P2 are still listed, because typing a code does not start the filter here;
        // TBFind then leaves P2, which has X2.
        EXPECT_EQ(column(p.CDS_Main, "SPID").size(), 2u);
        clerk::press(p, "TBFind");
        EXPECT_EQ(column(p.CDS_Main, "SPID"), (Strings{"P2"}));
        clerk::type(p, "SPCode", "");
        // Choosing an entry filters at once, and as each parcel is stored with 自己, none remains.
        clerk::choose(p, "SSType", "客户");
        EXPECT_TRUE(p.CDS_Main.isEmpty());
        clerk::press(p, "ToolButton1");  // an empty list: no OK, no message
        EXPECT_TRUE(p.isVisible());
    });
    EXPECT_TRUE(boxes().empty());
}

TEST_F(StockPickers, OnlyTheAwaitingInspectionPickerTakesTypedCustomerAndCode)
{
    for (Store stock : {Store::GreyCloth, Store::AwaitingInspection}) {
        auto picker = create(stock);
        run(*picker, [stock](TStockPicker& p) {
            clerk::press(p, "TBRafresh");
            grid::GridView& v = *p.Tv1;
            const bool awaiting = stock == Store::AwaitingInspection;
            // setCellText tells whether the cell took the text, so one line covers both pickers:
            // false for grey cloth, true for awaiting inspection.
            EXPECT_EQ(v.setCellText(0, v.columnByField("SPCode"), "NEW-1"), awaiting);
            EXPECT_FALSE(v.setCellText(0, v.columnByField("SPName"), "x"));
            EXPECT_FALSE(v.setCellText(0, v.columnByField("MXKCQty"), "1"));
            // The checks below need an editable customer column, which the grey cloth picker does
            // not offer.
            if (!awaiting)
                return;
            EXPECT_TRUE(v.setCellText(0, v.columnByField("CustomerNoName"), "新客户"));
            // Grid row 0 is the first record, so the typed texts are read back from there.
            p.CDS_Main.first();
            EXPECT_EQ(field(p.CDS_Main, "SPCode"), "NEW-1");
            EXPECT_EQ(field(p.CDS_Main, "CustomerNoName"), "新客户");
        });
    }
    // The database keeps its values.
    EXPECT_EQ(scalar("select count(*) from CK_SXPB_CR where SPCode='NEW-1' or CustomerNoName='新客户'").asInteger(), 0);
}

TEST_F(StockPickers, ADatabaseErrorReachesTheErrorDisplayAndTheRowsStay)
{
    // The cast relies on the test program having created its application object as a
    // ui::GuiApplication.
    auto* gui = static_cast<ui::GuiApplication*>(QCoreApplication::instance());
    // Ties the error display to this test's app, so that the message lands in app.prompts() and
    // can be checked.
    gui->setApplication(&app);
    auto picker = create(Store::AwaitingInspection);
    run(*picker, [this](TStockPicker& p) {
        clerk::press(p, "TBRafresh");
        // The first query has succeeded by now; with the table renamed, the next one must fail.
        db.executeNative("alter table CK_SXPB_CR rename to CK_SXPB_CR_Old");
        QTest::mouseClick(p.TBRafresh, Qt::LeftButton);
        // The three rows of the first query survive the failed one, and the query's controls are
        // not left disabled.
        EXPECT_EQ(p.CDS_Main.recordCount(), 3);
        EXPECT_FALSE(p.ADOQueryMain.controlsDisabled());
        EXPECT_TRUE(p.isVisible());
    });
    // Undone before the ASSERT below, which would otherwise leave the test early with the app
    // still registered.
    gui->setApplication(nullptr);
    ASSERT_EQ(app.prompts().size(), 2u);  // the picker, then the error
    EXPECT_EQ(app.prompts()[1].icon, ui::MsgIcon::Error);
    EXPECT_EQ(app.prompts()[1].text, QStringLiteral("刷新失败!"));
    EXPECT_TRUE(app.prompts()[1].detail.contains(QStringLiteral("CK_SXPB_CR"))) << app.prompts()[1].detail.toStdString();
}

TEST_F(StockPickers, CloseStoresTheLayoutOfTheWarehouse)
{
    auto picker = create(Store::Outsourced);
    // Ends without TBClose, so no layout may be stored; the same warehouse is then closed by the
    // button to show the difference.
    run(*picker, [](TStockPicker&) {});
    EXPECT_FALSE(layoutExists("外加工仓库", "外加工库存选择列表"));
    picker = create(Store::Outsourced);
    EXPECT_EQ(run(*picker, [](TStockPicker& p) { clerk::press(p, "TBClose"); }), ModalResult::Cancel);
    EXPECT_TRUE(layoutExists("外加工仓库", "外加工库存选择列表"));
    picker = create(Store::GreyCloth);
    run(*picker, [](TStockPicker& p) { clerk::press(p, "TBClose"); });
    // The grey cloth layout is kept under 纱线 names, although the caption of the window says 坯布.
    // Renaming the key would cut users off from their stored layouts.
    EXPECT_TRUE(layoutExists("纱线仓库", "纱线库存选择列表"));
}

// ---- the order and parcel picker

class OrderParcelPicker : public StockPickers {
protected:
    // Hides the create(Store) of the base class, so a test that wants a plain stock picker has to
    // call it with the StockPickers qualifier.
    std::unique_ptr<TfrmDDDJBCKKCSelList> create()
    {
        auto p = std::make_unique<TfrmDDDJBCKKCSelList>(app);
        p->ToolButton1->setVisible(true);
        return p;
    }
};

TEST_F(OrderParcelPicker, TheCallerTakesTheCurrentParcelAndEveryTickedOrderLine)
{
    auto picker = create();
    Strings parcels, orders;
    const ModalResult result = run(*picker, [&](TfrmDDDJBCKKCSelList& p) {
        EXPECT_TRUE(p.CDS_Main.isEmpty());
        EXPECT_TRUE(p.CDS_Order.isEmpty());
        clerk::press(p, "TBRafresh");
        parcels = column(p.CDS_Main, "SPID");
        orders = column(p.CDS_Order, "SubId");
        EXPECT_FALSE(p.Tv1->columnByField("Ssel")->isVisible());  // no ticks on the parcel side

        // The parcel side is filled, so the missing order tick is what stops the confirmation,
        // with a message.
        clerk::press(p, "ToolButton1");  // no order line ticked
        EXPECT_TRUE(p.isVisible());
        // The parcel is chosen by focus and the order lines by ticks, so the caller gets one
        // parcel for several lines.
        p.Tv1->setFocusedRow(1);
        clerk::tick(*p.TV2, 0);
        clerk::tick(*p.TV2, 2);
        clerk::press(p, "ToolButton1");
    });
    // Open orders with their lines; an order without lines gives one row.
    EXPECT_EQ(sorted(parcels), (Strings{"D1", "D2", "D5"}));
    // The empty id is M4, the order without lines; S4 is missing because its order M3 has status
    // "0".
    EXPECT_EQ(sorted(orders), (Strings{"", "S1", "S2", "S3"}));
    ASSERT_EQ(result, ModalResult::Ok);
    // One message, from the first attempt; the second one closes the picker.
    EXPECT_EQ(boxes(), (Strings{"提示|没有选择数据!"}));
    EXPECT_EQ(field(picker->CDS_Main, "SPID"), parcels[1]);
    EXPECT_EQ(takeTicked(picker->CDS_Order, "SubId"), (Strings{orders[0], orders[2]}));
}

TEST_F(OrderParcelPicker, ConfirmNeedsParcelsAndAllOrNoneTicksOrderLines)
{
    auto picker = create();
    const ModalResult result = run(*picker, [](TfrmDDDJBCKKCSelList& p) {
        clerk::type(p, "Edit1", "DD");
        clerk::enter(p, "Edit1");  // order side only
        // S1, S2, S3 and the row of M4 make four; the parcel side has not been queried.
        EXPECT_EQ(p.CDS_Order.recordCount(), 4);
        EXPECT_TRUE(p.CDS_Main.isEmpty());
        clerk::press(p, "MenuItem1");
        // The row of the order without lines is ticked as well, hence 4 and not 3.
        EXPECT_EQ(tickCount(p.CDS_Order), 4);
        // Order lines are ticked but there is no parcel to pair them with, and the refusal is
        // silent, as the check on boxes() at the end confirms.
        clerk::press(p, "ToolButton1");  // no parcel rows: nothing happens
        EXPECT_TRUE(p.isVisible());
        clerk::press(p, "MenuItem2");
        EXPECT_EQ(tickCount(p.CDS_Order), 0);
    });
    EXPECT_EQ(result, ModalResult::Cancel);
    EXPECT_TRUE(boxes().empty());
}

TEST_F(OrderParcelPicker, EnterInAFilterEditRunsItsSideAndTheCodeNarrowsBothOnTheNextRun)
{
    auto picker = create();
    run(*picker, [](TfrmDDDJBCKKCSelList& p) {
        clerk::press(p, "TBRafresh");
        // Parcel side: the order number, colour and pattern of the parcel's order line.
        clerk::type(p, "OrderNo", "002");
        EXPECT_EQ(p.CDS_Main.recordCount(), 3);  // only Enter runs it
        clerk::enter(p, "OrderNo");
        EXPECT_EQ(column(p.CDS_Main, "SPID"), (Strings{"D2"}));
        clerk::type(p, "OrderNo", "");
        // 花B belongs to line S2, which only D5 names among these parcels.
        clerk::type(p, "PRTHX", "花B");
        clerk::enter(p, "PRTHX");
        EXPECT_EQ(column(p.CDS_Main, "SPID"), (Strings{"D5"}));
        clerk::type(p, "PRTHX", "");
        // K-0 is part of K-01, K-02 and K-05, so the text matches all three rows and serves to run
        // the side without narrowing it.
        clerk::type(p, "KuWei", "K-0");
        clerk::enter(p, "KuWei");
        EXPECT_EQ(p.CDS_Main.recordCount(), 3);
        EXPECT_EQ(p.CDS_Order.recordCount(), 4);  // the order side did not run

        // Order side.
        clerk::type(p, "Edit2", "西部");
        clerk::enter(p, "Edit2");
        EXPECT_EQ(column(p.CDS_Order, "OrderNo"), (Strings{"DD-002"}));
        // Emptying the edit runs nothing, so the order side still shows its single row when it is
        // counted further down.
        clerk::type(p, "Edit2", "");

        // 编号 waits for the next run of either side.
        clerk::type(p, "Edit7", "X1");
        EXPECT_EQ(p.CDS_Main.recordCount(), 3);
        clerk::enter(p, "KuWei");
        // The grey cloth parcel P1 has the code X1 too, but belongs to another store.
        EXPECT_EQ(column(p.CDS_Main, "SPID"), (Strings{"D1"}));
        EXPECT_EQ(p.CDS_Order.recordCount(), 1);
        clerk::type(p, "Edit7", "CP01");
        // CP01 is the code of M1, which brings its two lines S1 and S2. Enter in Edit1 runs the
        // order side, where the emptied Edit2 no longer narrows.
        clerk::enter(p, "Edit1");
        EXPECT_EQ(sorted(column(p.CDS_Order, "SubId")), (Strings{"S1", "S2"}));
    });
}

TEST_F(OrderParcelPicker, KeepsALayoutFileOfItsOwn)
{
    {
        // The inner block destroys this picker before the layouts are checked and the other picker
        // is opened.
        auto picker = create();
        run(*picker, [](TfrmDDDJBCKKCSelList& p) { clerk::press(p, "TBClose"); });
    }
    EXPECT_TRUE(layoutExists("待检布仓库", "订单待检布库存选择列表"));
    EXPECT_FALSE(layoutExists("待检布仓库", "待检布库存选择列表"));

    // The awaiting-inspection parcel picker keeps its tick column.
    auto parcels = StockPickers::create(Store::AwaitingInspection);
    run(*parcels, [](TStockPicker& p) { EXPECT_TRUE(p.Tv1->columnByField("Ssel")->isVisible()); });
}

}  // namespace
