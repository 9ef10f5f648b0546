// The production-order picker driven as a registration window opens it.
#include "U_ProductOrderNewList.h"
#include "datalink_fixture.h"

#include <QAbstractItemView>
#include <QDir>
#include <QTest>
#include <QToolButton>

#include <algorithm>

namespace {

using Keys = std::vector<std::string>;

class OrderPicker : public ModuleDatabase {
protected:
    void SetUp() override
    {
        ModuleDatabase::SetUp();
        UserName = " 张三 ";
        RightsLevel = "普通";
        // Orders by days before today: M1 today, M2 3 days, M3 7 days (the first
        // day shown), M4 8 days (not shown), M5 O'Brien's 2 days, M6 100 days.
        struct Order {
            const char *id, *no, *filler, *customer;
            int age;
        } orders[] = {{"M1", "JY2401", "张三", "上海锦绣", 0}, {"M2", "JY2402", "李四", "杭州雅琪", 3},
                      {"M3", "JY2403", "张三", "上海申洲", 7}, {"M4", "JY2404", "张三", "广州华美", 8},
                      {"M5", "JY'05", "O'Brien", "苏州恒润", 2},  {"M6", "HJ布2406", "张三", "青岛海澜", 100}};
        for (const Order& o : orders)
            db.execute("insert into JYOrder_Main(MainId,OrderNo,OrdDate,Filler,CustomerNo,CustomerNoName,OrdDefStr2,"
                       "MPRTCodeName) values (:m,:n,:d,:f,'K1',:c,'华锦纺织','全棉')",
                       {{"m", o.id}, {"n", o.no}, {"d", text::DateTime::today().addDays(-o.age)}, {"f", o.filler},
                        {"c", o.customer}});
        db.execute("insert into JYOrder_Sub(SubId,MainId,PRTOrderQty) values ('S1','M1',100),('S2','M1',50)");
    }
    // Opens a picker; the script acts while it is up.
    ui::ModalResult run(const std::function<void(TfrmProductOrderNewList&)>& act, bool allOrders = false,
                        std::map<std::string, std::string>* picked = nullptr)
    {
        TfrmProductOrderNewList picker(app);
        frmProductOrderNewList = &picker;
        picker.AllOrders = allOrders;
        app.scriptDialog([&act](ui::Form& f) { act(static_cast<TfrmProductOrderNewList&>(f)); });
        const ui::ModalResult r = picker.showModal();
        if (r == ui::ModalResult::Ok && picked)
            for (const char* f : {"MainId", "OrderNo", "OrdDefStr2", "CustomerNoName", "CustomerNo", "MPRTCodeName",
                                  "Filler"})
                (*picked)[f] = text::trim(picker.Order_Main.value(f).asString());
        return r;
    }
    static Keys shown(TfrmProductOrderNewList& f)
    {
        Keys out;
        for (int r = 0; r < f.Order_Main.recordCount(); ++r)
            out.push_back(f.Order_Main.valueAt(r, f.Order_Main.fieldIndex("MainId")).asString());
        std::sort(out.begin(), out.end());
        return out;
    }
    static void enter(TfrmProductOrderNewList& f, const QString& text)
    {
        f.OrderNoM->setText(text);
        QTest::keyClick(f.OrderNoM, Qt::Key_Return);
    }
};

}  // namespace

// Empty at first with the last week's dates; 刷新 lists the range's orders:
// every operator's with the all-orders mode or the rights word 高权限, the
// operator's own otherwise (a quote in the name changes nothing).
TEST_F(OrderPicker, RefreshByRightsAndMode)
{
    struct Case {
        const char* rights;
        const char* user;
        bool allOrders;
        Keys keys;
    } cases[] = {
        {"普通", " 张三 ", false, {"M1", "M3"}},
        {"高权限", "张三", false, {"M1", "M2", "M3", "M5"}},
        {" 高权限 ", "张三", false, {"M1", "M2", "M3", "M5"}},
        {"管理", "张三", true, {"M1", "M2", "M3", "M5"}},
        {"", "O'Brien", false, {"M5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.rights) + "/" + c.user);
        RightsLevel = c.rights;
        UserName = c.user;
        run([&](TfrmProductOrderNewList& f) {
            EXPECT_EQ(f.caption(), QStringLiteral("生产指示单"));
            EXPECT_TRUE(f.Order_Main.isEmpty()) << "nothing until 刷新";
            EXPECT_EQ(f.BegDate->date(), QDate::currentDate().addDays(-7));
            EXPECT_EQ(f.EndDate->date(), QDate::currentDate());
            f.TBRafresh->click();
            EXPECT_EQ(shown(f), c.keys);
        }, c.allOrders);
        EXPECT_EQ(RightsLevel, c.rights) << "the picker leaves the rights word alone";
    }
    EXPECT_TRUE(app.prompts().size() == std::size(cases));  // the dialogs only
}

// Enter in 订单号 from 4 GBK bytes: every matching order whatever the dates,
// the operator's own unless all orders are wanted.
TEST_F(OrderPicker, OrderNumberSearch)
{
    run([&](TfrmProductOrderNewList& f) {
        f.TBRafresh->click();
        const Keys own = shown(f);
        enter(f, QStringLiteral(" 240 "));
        EXPECT_EQ(shown(f), own) << "3 characters do nothing";
        enter(f, QStringLiteral("2404"));
        EXPECT_EQ(shown(f), Keys{"M4"});
        enter(f, QStringLiteral("JY24"));
        EXPECT_EQ(shown(f), (Keys{"M1", "M3", "M4"}));
        enter(f, QStringLiteral("布2"));  // 3 bytes in GBK: the box filters the rows, no search
        EXPECT_TRUE(shown(f).empty());
        enter(f, QStringLiteral("HJ布"));
        EXPECT_EQ(shown(f), Keys{"M6"});
        EXPECT_EQ(f.BegDate->date(), QDate::currentDate().addDays(-7)) << "the dates keep their values";
    });
    run([&](TfrmProductOrderNewList& f) {
        enter(f, QStringLiteral("JY'0"));
        EXPECT_EQ(shown(f), Keys{"M5"});
        enter(f, QStringLiteral("JY24"));
        EXPECT_EQ(shown(f), (Keys{"M1", "M2", "M3", "M4"}));
    }, true);
}

// The filter boxes narrow the loaded rows at each change, without a query.
TEST_F(OrderPicker, FilterPanelNarrowsTheLoadedRows)
{
    run([&](TfrmProductOrderNewList& f) {
        f.TBRafresh->click();
        db.execute("delete from JYOrder_Main");  // nothing more comes from the database
        f.CustomerNoName->setText(QStringLiteral("上海"));
        EXPECT_EQ(shown(f), (Keys{"M1", "M3"}));
        f.CustomerNoName->setText(QStringLiteral("上海锦"));
        EXPECT_EQ(shown(f), Keys{"M1"});
        f.OrdPerson1->setText(QStringLiteral("x"));
        EXPECT_TRUE(shown(f).empty());
        f.OrdPerson1->clear();
        f.CustomerNoName->clear();
        EXPECT_EQ(shown(f), (Keys{"M1", "M2", "M3", "M5"}));
        EXPECT_FALSE(f.PRTColor->isEnabled());
    }, true);
}

// 选择 hands back the order under the cursor; on an empty list it does
// nothing, so the caller's row keeps its order.
TEST_F(OrderPicker, PickAndEmptyList)
{
    EXPECT_EQ(run([](TfrmProductOrderNewList& f) { f.ToolButton3->click(); }), ui::ModalResult::Cancel);
    EXPECT_EQ(run([](TfrmProductOrderNewList& f) {
                  f.TBRafresh->click();
                  f.OrdPerson1->setText(QStringLiteral("nobody"));
                  f.ToolButton3->click();
                  f.Tv1DblClick();
              }, true),
              ui::ModalResult::Cancel);

    std::map<std::string, std::string> picked;
    EXPECT_EQ(run([](TfrmProductOrderNewList& f) {
                  f.TBRafresh->click();
                  f.CustomerNoName->setText(QStringLiteral("锦绣"));
                  EXPECT_EQ(f.Order_Main.value("OrderQty").asFloat(), 150);
                  f.ToolButton3->click();
              }, false, &picked),
              ui::ModalResult::Ok);
    EXPECT_EQ(picked["MainId"], "M1");
    EXPECT_EQ(picked["OrderNo"], "JY2401");
    EXPECT_EQ(picked["OrdDefStr2"], "华锦纺织");
    EXPECT_EQ(picked["CustomerNo"], "K1");
    EXPECT_EQ(picked["CustomerNoName"], "上海锦绣");
    EXPECT_EQ(picked["MPRTCodeName"], "全棉");
    EXPECT_EQ(picked["Filler"], "张三");
}

// Enter on the rows hands back the focused order as 选择 does; on an empty
// list it does nothing, and Enter in 订单号 only searches.
TEST_F(OrderPicker, EnterOnTheRowsPicksTheFocusedOrder)
{
    EXPECT_EQ(run([](TfrmProductOrderNewList& f) {
                  QTest::keyClick(f.Tv1->rowsView(), Qt::Key_Return);
                  EXPECT_TRUE(f.isVisible());
              }),
              ui::ModalResult::Cancel);

    std::map<std::string, std::string> picked;
    EXPECT_EQ(run([](TfrmProductOrderNewList& f) {
                  f.TBRafresh->click();
                  enter(f, QStringLiteral("JY24"));
                  EXPECT_TRUE(f.isVisible());
                  ASSERT_EQ(shown(f), (Keys{"M1", "M3", "M4"}));
                  for (int r = 0; r < f.Order_Main.recordCount(); ++r)
                      if (f.Order_Main.valueAt(r, f.Order_Main.fieldIndex("MainId")).asString() == "M3")
                          f.Tv1->setFocusedRow(r);
                  QTest::keyClick(f.Tv1->rowsView(), Qt::Key_Enter, Qt::KeypadModifier);
              }, false, &picked),
              ui::ModalResult::Ok);
    EXPECT_EQ(picked["MainId"], "M3");
    EXPECT_EQ(picked["OrderNo"], "JY2403");
}

// 关闭 stores the layout, 选择 and the close box do not; a failing load is
// reported and leaves the rows shown.
TEST_F(OrderPicker, LayoutAndFailures)
{
    auto firstColumn = [](TfrmProductOrderNewList& f) {
        for (grid::Column* c : f.Tv1->columns())
            if (c->isVisible())
                return c->fieldName().toStdString();
        return std::string();
    };
    run([&](TfrmProductOrderNewList& f) {
        f.TBRafresh->click();
        f.Tv1->columnByField(QStringLiteral("CustomerNoName"))->setIndex(0);
        f.ToolButton3->click();
    }, true);
    run([&](TfrmProductOrderNewList& f) {
        EXPECT_EQ(firstColumn(f), "OrderNo");
        f.Tv1->columnByField(QStringLiteral("CustomerNoName"))->setIndex(0);
    });
    run([&](TfrmProductOrderNewList& f) {
        EXPECT_EQ(firstColumn(f), "OrderNo");
        f.Tv1->columnByField(QStringLiteral("CustomerNoName"))->setIndex(0);
        f.TBClose->click();
    });
    run([&](TfrmProductOrderNewList& f) {
        EXPECT_EQ(firstColumn(f), "CustomerNoName");
        EXPECT_FALSE(f.Tv1->columnByField(QStringLiteral("SSel"))->isVisible());
        f.TBRafresh->click();
        const Keys before = shown(f);
        db.executeNative("drop table JYOrder_Sub");
        app.clearPrompts();
        f.TBRafresh->click();
        ASSERT_EQ(app.prompts().size(), 1u);
        EXPECT_EQ(app.prompts()[0].icon, ui::MsgIcon::Error);
        EXPECT_EQ(shown(f), before);
#ifdef MILL_ARTEFACTS
        QDir().mkpath(QStringLiteral(MILL_ARTEFACTS));
        f.resize(1200, 500);
        f.grab().save(QStringLiteral(MILL_ARTEFACTS "/dalvren_order_picker.png"));
#endif
    }, true);
}
