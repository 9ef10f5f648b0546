// The order cost window (code 7) on the hand-worked fixture: the figures of
// the cost procedure, the detail grids following the focused order, the
// search over every date and the filter on loaded rows.
#include "money_fixture.h"

#include "cost/U_ProductOrderCost.h"

#include <QLineEdit>

namespace {

class OrderCost : public MoneyWindows {
protected:
    TfrmProductOrderCost* open()
    {
        auto* form = new TfrmProductOrderCost(app, mainForm.get());
        form->show();
        return form;
    }
    TfrmProductOrderCost* march()
    {
        TfrmProductOrderCost* form = open();
        setRange(form->BegDate, form->EndDate, "2024-03-01", "2024-03-31");
        form->TBRafresh->click();
        return form;
    }
    static void focus(TfrmProductOrderCost* form, const char* mainId)
    {
        form->Tv1->setFocusedRow(rowOf(form->CDS_Main, "MainId", mainId));
    }
    static std::vector<std::string> ids(data::DataSet& ds)
    {
        std::vector<std::string> out;
        for (int r = 0; r < ds.recordCount(); ++r)
            out.push_back(ds.valueAt(r, ds.fieldIndex("YFID")).asString());
        std::sort(out.begin(), out.end());
        return out;
    }
    static QLineEdit* box(TfrmProductOrderCost* form, const char* name)
    {
        return form->Panel1->findChild<QLineEdit*>(QString::fromUtf8(name));
    }
};

}  // namespace

TEST_F(OrderCost, HandWorkedFiguresAndDetailGridsOfTheFocusedOrder)
{
    handWorked();
    TfrmProductOrderCost* form = march();
    ASSERT_EQ(form->CDS_Main.recordCount(), 3);   // M1, M2, M4 of March
    // M1: receivable 400 / 2800, received 300 / 2100, payable 900, paid
    // 500 + 200; the rows without account count nowhere.
    expectMoney(form->CDS_Main, rowOf(form->CDS_Main, "MainId", "M1"),
                {{"FHQty", 40}, {"YSKYB", 400}, {"YSK", 2800}, {"SKYB", 300}, {"SK", 2100}, {"YFK", 900},
                 {"FK", 700}, {"MLR", 1900}, {"YMoneyYB", 100}, {"YMoneyBB", 700}});
    expectMoney(form->CDS_Main, rowOf(form->CDS_Main, "MainId", "M2"),
                {{"YSK", 150}, {"SK", 0}, {"YFK", 0}, {"MLR", 150}, {"YMoneyBB", 150}});
    EXPECT_NEAR(form->Tv1->footerValue(form->Tv1->columnByField("YSK")).asFloat(), 4350, 0.005);

    focus(form, "M1");
    EXPECT_EQ(ids(form->CDS_SK), std::vector<std::string>{"SK1"});
    EXPECT_EQ(ids(form->CDS_YFK), std::vector<std::string>{"YF1"});
    EXPECT_EQ(ids(form->CDS_FK), (std::vector<std::string>{"FK1", "FK2"}));
    EXPECT_NEAR(form->Tv2->footerValue(form->Tv2->columnByField("BBMoney")).asFloat(), 700, 0.005);
    EXPECT_NEAR(form->Tv3->footerValue(form->Tv3->columnByField("BBMoney")).asFloat(), 2100, 0.005);

    // An order without register rows: three empty grids.
    focus(form, "M2");
    EXPECT_TRUE(form->CDS_SK.isEmpty());
    EXPECT_TRUE(form->CDS_YFK.isEmpty());
    EXPECT_TRUE(form->CDS_FK.isEmpty());
    EXPECT_TRUE(app.prompts().empty());
}

TEST_F(OrderCost, FirstShowAndSearchOverEveryDate)
{
    handWorked();
    TfrmProductOrderCost* form = open();
    const QDate today = QDate::currentDate();
    EXPECT_EQ(form->BegDate->date(), today.addDays(-30));
    EXPECT_EQ(form->EndDate->date(), today);
    EXPECT_EQ(form->ADOQueryMain.param("enddate").asString(), DateText(today.addDays(1)));
    EXPECT_TRUE(form->CDS_Main.isEmpty());

    box(form, "OrderNoM")->setText("003");
    emit box(form, "OrderNoM")->returnPressed();
    EXPECT_TRUE(form->CDS_Main.isEmpty());
    box(form, "OrderNoM")->setText("0003");
    emit box(form, "OrderNoM")->returnPressed();
    ASSERT_EQ(form->CDS_Main.recordCount(), 1);
    EXPECT_EQ(form->CDS_Main.value("OrderNo").asString(), "JY0003");
    EXPECT_EQ(form->ADOQueryMain.param("begdate").asString(), "");
    EXPECT_EQ(form->BegDate->date(), today.addDays(-30));
}

// Typing in 客户 narrows the loaded orders without a query; the detail grids
// then show the rows of the order that has the focus.
TEST_F(OrderCost, FilterOnLoadedRowsMovesTheDetails)
{
    handWorked();
    TfrmProductOrderCost* form = march();
    focus(form, "M1");
    ASSERT_EQ(ids(form->CDS_FK).size(), 2u);
    db.execute("delete from JYOrder_Main where MainId='M4'");   // the list keeps what it loaded
    box(form, "CustomerNoName")->setText("丙");
    ASSERT_EQ(form->CDS_Main.recordCount(), 1);
    EXPECT_EQ(form->CDS_Main.value("MainId").asString(), "M4");
    EXPECT_TRUE(form->CDS_FK.isEmpty());
    EXPECT_TRUE(form->CDS_SK.isEmpty());
    box(form, "CustomerNoName")->setText("");
    EXPECT_EQ(form->CDS_Main.recordCount(), 3);
    box(form, "Filler")->setText("李");
    EXPECT_EQ(form->CDS_Main.value("MainId").asString(), "M2");
}
