// The receivable detail windows (codes 10, 101, 102, 103) on the hand-worked
// fixture: figures through the procedures, the write-backs as the
// production-order tables see them, searches, rights, filters, the shared
// layout and the ageing colours with a screenshot.
#include "money_fixture.h"

#include "detail/OrderWriteBack.h"
#include "detail/U_YSHZMX.h"
#include "detail/U_YSHZMXDL.h"
#include "detail/U_YSHZMXPesk.h"
#include "detail/U_YSHZMXView.h"

#include <QAbstractItemModel>
#include <QBrush>
#include <QDir>
#include <QLineEdit>

#include <functional>

namespace {

// Gives the tests short steps for opening a window, loading March 2024, typing into a cell and
// reading the result. A write is checked on two sides: column() and CDS_Main show the rows loaded
// in the window, order() shows what the database holds.
class Detail : public MoneyWindows {
protected:
    // The code picks the window class. A code outside these four records a test failure and gives
    // null, which march() would dereference, so a new window needs its own case here.
    TReceivableDetail* open(int code)
    {
        TReceivableDetail* form = nullptr;
        switch (code) {
        case 10: form = new TfrmYSHZMX(app, mainForm.get()); break;
        case 101: form = new TfrmYSHZMXPesk(app, mainForm.get()); break;
        case 102: form = new TfrmYSHZMXDL(app, mainForm.get()); break;
        case 103: form = new TfrmYSHZMXView(app, mainForm.get()); break;
        default: ADD_FAILURE() << code; return nullptr;
        }
        // Showing the window sets its default range of fifty days up to today; march() replaces
        // those dates afterwards.
        form->show();
        return form;
    }
    // The dates have to be set before the refresh click, because the reload takes its range from
    // the two date boxes.
    TReceivableDetail* march(int code)
    {
        TReceivableDetail* form = open(code);
        setRange(form->begdate, form->Enddate, "2024-03-01", "2024-03-31");
        form->TBRafresh->click();
        return form;
    }
    // Reads the rows in the data set's present order and under its present filter, so the same
    // call serves after a load, a search or a filter change. A set without rows gives an empty
    // vector.
    static std::vector<std::string> column(TReceivableDetail* form, const char* field)
    {
        std::vector<std::string> out;
        for (int r = 0; r < form->CDS_Main.recordCount(); ++r)
            out.push_back(form->CDS_Main.valueAt(r, form->CDS_Main.fieldIndex(field)).asString());
        return out;
    }
    // Looks the box up by object name among the line edits of Panel1. A misspelt name, or a
    // control of another type such as a combo box, gives null, and the callers use the result
    // unchecked.
    static QLineEdit* box(TReceivableDetail* form, const char* name)
    {
        return form->Panel1->findChild<QLineEdit*>(QString::fromUtf8(name));
    }
    // Finds the row by its key, so a test does not depend on the sort order, and focuses it before
    // typing. The result is the grid's own answer: false when the text was refused.
    static bool edit(TReceivableDetail* form, const char* keyField, const char* key, const char* field, const char* text)
    {
        const int row = rowOf(form->CDS_Main, keyField, key);
        form->Tv1->setFocusedRow(row);
        return form->Tv1->setCellText(row, form->Tv1->columnByField(field), QString::fromUtf8(text));
    }
    // Reads one column straight from the order table, past the window's loaded copy. Both
    // arguments are pasted into the statement, so pass plain literals without quotes.
    data::Value order(const char* column, const char* mainId)
    {
        return scalar(std::string("select ") + column + " from JYOrder_Main where MainId='" + mainId + "'");
    }
};

}  // namespace

TEST_F(Detail, HandWorkedFiguresOfEachWindow)
{
    handWorked();
    // Per order: M1 and M2 (M4 is agency business, M3 has no receivable).
    TReceivableDetail* perOrder = march(10);
    EXPECT_EQ(column(perOrder, "OrderNo"), (std::vector<std::string>{"JY0001", "JY0002"}));
    // 40 x 10 gives 400, and 300 received leaves 100 open. At rate 7 the 300 become 2100, and 400
    // x 7 is the 2800 in PJMoney.
    expectMoney(perOrder->CDS_Main, 0,
                {{"Qty", 40}, {"Price", 10}, {"HuiLv", 7}, {"YSYBMoney", 400}, {"SKYBMoney", 300},
                 {"SKBBMoney", 2100}, {"YSYBYMoney", 100}, {"PJMoney", 2800}, {"KPMoney", 0}});
    EXPECT_EQ(perOrder->CDS_Main.valueAt(0, perOrder->CDS_Main.fieldIndex("OrdDefNote3")).asString(), "已交单");
    // The footer adds up both rows: 400 from JY0001 and 150 from JY0002.
    EXPECT_NEAR(perOrder->Tv1->footerValue(perOrder->Tv1->columnByField("YSYBMoney")).asFloat(), 550, 0.005);

    // Per order line: the delivered line of M1, 40 x 10 x rate 7.
    TReceivableDetail* perLine = march(101);
    EXPECT_EQ(column(perLine, "SubId"), std::vector<std::string>{"S1"});
    // 2800 due less 2100 received leaves 700.
    expectMoney(perLine->CDS_Main, 0, {{"Qty", 40}, {"YSBBMoney", 2800}, {"SKBBMoney", 2100}, {"YSBBYMoney", 700}});

    // Agency: M4 only, its open balance from its rows.
    TReceivableDetail* agency = march(102);
    EXPECT_EQ(column(agency, "OrderNo"), std::vector<std::string>{"JY0004"});
    expectMoney(agency->CDS_Main, 0, {{"YSYBMoney", 200}, {"YSYBMoneyY", 200}, {"YSKPMoneyY", 1400}});

    // The query: the operator's own orders.
    TReceivableDetail* view = march(103);
    // JY0002 lies in March too, as the window of code 10 shows, but it belongs to someone else and
    // stays out here.
    EXPECT_EQ(column(view, "OrderNo"), std::vector<std::string>{"JY0001"});
    expectMoney(view->CDS_Main, 0, {{"YSBBMoney", 2800}, {"YSBBYMoney", 700}});
    // An empty list means that none of the four loads reported a problem.
    EXPECT_TRUE(app.prompts().empty());
}

TEST_F(Detail, FirstShowCoversFiftyDaysAndColumnsFollowTheTable)
{
    const QDate today = QDate::currentDate();
    for (int code : {10, 101, 102, 103}) {
        SCOPED_TRACE(code);
        TReceivableDetail* form = open(code);
        EXPECT_EQ(form->Enddate->date(), today);
        EXPECT_EQ(form->begdate->date(), today.addDays(-50));
        // The query's end parameter is the day after the date shown: with 31 March in Enddate it
        // would be 1 April.
        EXPECT_EQ(form->ADOQueryMain.param("enddate").asString(), DateText(today.addDays(1)));
        // Only the table's editable columns take the focus; the query window edits nothing.
        QStringList editable;
        // A column counts as editable when its own flags and the grid's both allow it. The query
        // window must therefore come out empty even if a single column were left focusable.
        for (grid::Column* col : form->Tv1->columns())
            if (col->isFocusable() && !col->isReadOnly() && form->Tv1->cellSelect() && form->Tv1->isEditable())
                editable << col->fieldName();
        // The lists are compared in grid order, so moving a column fails this test as well as
        // changing its flags.
        const QStringList expected = code == 10    ? QStringList{"OrdDefNote3", "OrdDefNote4"}
                                     : code == 101 ? QStringList{"SOrdDefNote4"}
                                     : code == 102 ? QStringList{"YSYBMoneyY", "OrdDefNote3", "OrdDefNote4"}
                                                   : QStringList{};
        EXPECT_EQ(editable, expected);
    }
}

// 收款进度 and 备注 are written into the order of the row; an empty status
// writes Null; the per-line window writes the line's note.
TEST_F(Detail, WriteBacksReachTheProductionOrders)
{
    handWorked();
    TReceivableDetail* form = march(10);
    EXPECT_TRUE(edit(form, "MainId", "M1", "OrdDefNote3", "已收款"));
    EXPECT_EQ(order("OrdDefNote3", "M1"), data::Value("已收款"));
    // The neighbouring order stays Null, which shows that the update is limited to the row's own
    // key.
    EXPECT_TRUE(order("OrdDefNote3", "M2").isNull());
    // Blanks around the note are cut off before it is written, and the loaded row must hold the
    // same trimmed text without a refresh.
    EXPECT_TRUE(edit(form, "MainId", "M2", "OrdDefNote4", "  月底前收齐 "));
    EXPECT_EQ(order("OrdDefNote4", "M2"), data::Value("月底前收齐"));
    EXPECT_EQ(order("OrdDefNote4", "M1"), data::Value("催款"));
    EXPECT_EQ(form->CDS_Main.valueAt(rowOf(form->CDS_Main, "MainId", "M2"), form->CDS_Main.fieldIndex("OrdDefNote4")),
              data::Value("月底前收齐"));
    EXPECT_TRUE(edit(form, "MainId", "M1", "OrdDefNote3", ""));
    // Null, not an empty string: clearing the status takes the value away.
    EXPECT_TRUE(order("OrdDefNote3", "M1").isNull());

    TReceivableDetail* perLine = march(101);
    EXPECT_TRUE(edit(perLine, "SubId", "S1", "SOrdDefNote4", "红色先发"));
    EXPECT_EQ(scalar("select SOrdDefNote4 from JYOrder_Sub where SubId='S1'"), data::Value("红色先发"));
    EXPECT_TRUE(scalar("select SOrdDefNote4 from JYOrder_Sub where SubId='S2'").isNull());
    // Neither accepted value can come from the edit above, so this fails if the line's note lands
    // in the note of its order.
    EXPECT_TRUE(order("OrdDefNote4", "M1").isNull() || order("OrdDefNote4", "M1") == data::Value("催款"));
    EXPECT_TRUE(app.prompts().empty());
}

// The agency balance: a number sets YSYBMoneyFZ with YSYBFlag 1 and the list
// shows it on the next load; cleared it is 0; a text that is no number is
// refused with a message, nothing written and the cell shows the stored value.
TEST_F(Detail, ManualBalanceOfTheAgencyWindow)
{
    handWorked();
    TReceivableDetail* form = march(102);
    // The grid field and the table column have different names: what is typed into YSYBMoneyY is
    // stored in YSYBMoneyFZ.
    EXPECT_TRUE(edit(form, "MainId", "M4", "YSYBMoneyY", "150.5"));
    EXPECT_EQ(order("YSYBMoneyFZ", "M4").asFloat(), 150.5);
    EXPECT_EQ(order("YSYBFlag", "M4").asInteger(), 1);

    EXPECT_FALSE(edit(form, "MainId", "M4", "YSYBMoneyY", "abc"));
    EXPECT_EQ(messages(), std::vector<QString>{QString::fromUtf8(ysdetail::kNotANumber)});
    EXPECT_EQ(order("YSYBMoneyFZ", "M4").asFloat(), 150.5);
    // After a refusal the data set must be back in Browse; left in an edit state it would still
    // carry the rejected entry.
    EXPECT_EQ(form->CDS_Main.state(), data::DataSet::State::Browse);
    EXPECT_EQ(form->CDS_Main.value("YSYBMoneyY").asFloat(), 150.5);

    EXPECT_TRUE(edit(form, "MainId", "M4", "YSYBMoneyY", ""));
    EXPECT_EQ(order("YSYBMoneyFZ", "M4").asFloat(), 0.0);
    EXPECT_EQ(order("YSYBFlag", "M4").asInteger(), 1);
    EXPECT_EQ(form->CDS_Main.value("YSYBMoneyY").asFloat(), 0.0);
    form->TBRafresh->click();
    // The reload must respect the entered 0. YSYBMoney is still 200, and without the flag the open
    // balance would be worked out from the rows as 200 again.
    expectMoney(form->CDS_Main, 0, {{"YSYBMoneyY", 0}, {"YSYBMoney", 200}});
}

// A write the database refuses: the cell shows the stored value again and
// the database's message is shown.
TEST_F(Detail, FailedWriteBackRestoresTheCell)
{
    handWorked();
    TReceivableDetail* form = march(10);
    // The trigger uses SQLite's own syntax and aborts each update of an order with the given text.
    // It is created after the load, so the write below is what runs into it.
    db.executeNative("create trigger NoNotes before update on JYOrder_Main begin select raise(abort, '订单已锁定'); end");
    // The grid's answer is left unchecked here; what counts is the cell, the table and the message
    // afterwards.
    edit(form, "MainId", "M1", "OrdDefNote4", "新备注");
    const int row = rowOf(form->CDS_Main, "MainId", "M1");
    EXPECT_EQ(form->CDS_Main.valueAt(row, form->CDS_Main.fieldIndex("OrdDefNote4")), data::Value("催款"));
    EXPECT_EQ(order("OrdDefNote4", "M1"), data::Value("催款"));
    // Has to stop the test on failure, since the next line reads the first prompt.
    ASSERT_EQ(app.prompts().size(), 1u);
    EXPECT_TRUE(app.prompts()[0].text.contains(QStringLiteral("订单已锁定"))) << app.prompts()[0].text.toStdString();
}

TEST_F(Detail, OrderNumberSearches)
{
    handWorked();
    // Code 10: from 4 characters, within the dates shown.
    TReceivableDetail* perOrder = march(10);
    box(perOrder, "OrderNo")->setText("001");
    // Setting the text merely filters loaded rows; Enter starts the database search. Three
    // characters are one short of the minimum, so the parameter stays empty.
    emit box(perOrder, "OrderNo")->returnPressed();
    EXPECT_EQ(perOrder->ADOQueryMain.param("orderno").asString(), "");
    // The blanks are trimmed before the text is wrapped in percent signs, so 0002 matches anywhere
    // in the number.
    box(perOrder, "OrderNo")->setText(" 0002 ");
    emit box(perOrder, "OrderNo")->returnPressed();
    EXPECT_EQ(perOrder->ADOQueryMain.param("orderno").asString(), "%0002%");
    EXPECT_EQ(column(perOrder, "OrderNo"), std::vector<std::string>{"JY0002"});
    // The search text is unchanged, so the empty result comes from the dates alone: this window
    // keeps its range while searching.
    setRange(perOrder->begdate, perOrder->Enddate, "2025-01-01", "2025-01-31");
    emit box(perOrder, "OrderNo")->returnPressed();
    EXPECT_TRUE(perOrder->CDS_Main.isEmpty());

    // Code 103: from 3 characters, every date, the operator's own rows
    // unless the rights word is 管理.
    TReceivableDetail* view = open(103);
    setRange(view->begdate, view->Enddate, "2025-01-01", "2025-01-31");
    // Two characters are below the minimum of this window, so no search runs and the list stays
    // empty.
    box(view, "OrderNo")->setText("JY");
    emit box(view, "OrderNo")->returnPressed();
    EXPECT_TRUE(view->CDS_Main.isEmpty());
    box(view, "OrderNo")->setText("JY0");
    emit box(view, "OrderNo")->returnPressed();
    EXPECT_EQ(column(view, "OrderNo"), std::vector<std::string>{"JY0001"});
    // JY0001 is found outside the range shown, yet the date boxes keep what the user set.
    EXPECT_EQ(view->begdate->date(), QDate(2025, 1, 1));
    // The rights word is compared without its surrounding blanks and read anew at each search, so
    // the open window reacts to the change.
    RightsLevel = " 管理 ";
    emit box(view, "OrderNo")->returnPressed();
    EXPECT_EQ(column(view, "OrderNo"), (std::vector<std::string>{"JY0001", "JY0002"}));
    setRange(view->begdate, view->Enddate, "2024-03-01", "2024-03-31");
    view->TBRafresh->click();
    EXPECT_EQ(column(view, "OrderNo"), (std::vector<std::string>{"JY0001", "JY0002"}));
    // Any word other than 管理 leaves the operator's own rows, however high it sounds; the refresh
    // button follows the same rule as the search.
    RightsLevel = "高权限";
    view->TBRafresh->click();
    EXPECT_EQ(column(view, "OrderNo"), std::vector<std::string>{"JY0001"});
    EXPECT_TRUE(app.prompts().empty());
}

// Filters work on the loaded rows; 订单号 filters from 3 characters on, and
// fewer leave the last filter; the per-line window matches the customer by
// name or pinyin initials.
TEST_F(Detail, FiltersOnLoadedRows)
{
    handWorked();
    TReceivableDetail* form = march(10);
    auto* status = form->Panel1->findChild<QComboBox*>(QStringLiteral("OrdDefNote3"));
    status->setCurrentText(QStringLiteral("已交单"));
    EXPECT_EQ(column(form, "OrderNo"), std::vector<std::string>{"JY0001"});
    // The last entry of the list lifts the status filter.
    status->setCurrentIndex(status->count() - 1);
    EXPECT_EQ(form->CDS_Main.recordCount(), 2);
    box(form, "OrderNo")->setText("002");
    EXPECT_EQ(column(form, "OrderNo"), std::vector<std::string>{"JY0002"});
    // 00 occurs in both order numbers, so a filter on it would show two rows. One row proves that
    // the earlier 002 is still in force.
    box(form, "OrderNo")->setText("00");
    EXPECT_EQ(column(form, "OrderNo"), std::vector<std::string>{"JY0002"});
    box(form, "OrderNo")->setText("");
    EXPECT_EQ(column(form, "OrderNo"), std::vector<std::string>{"JY0002"});
    // Emptying the box did not bring the rows back; this button is what resets the filter.
    form->ToolButton2->click();
    EXPECT_EQ(form->CDS_Main.recordCount(), 2);
    box(form, "MPRTCodeName")->setText("涤纶");
    EXPECT_EQ(column(form, "OrderNo"), std::vector<std::string>{"JY0002"});

    TReceivableDetail* perLine = march(101);
    // Initials and part of the name each find the one loaded line, 乙 finds none, and the empty
    // text shows it again, unlike the order number box above.
    for (auto [name, count] : {std::pair{"jgs", 1}, std::pair{"甲公", 1}, std::pair{"乙", 0}, std::pair{"", 1}}) {
        box(perLine, "CustomerNoName")->setText(QString::fromUtf8(name));
        EXPECT_EQ(perLine->CDS_Main.recordCount(), count) << name;
    }
    box(perLine, "SCNO")->setText("GS2");
    EXPECT_TRUE(perLine->CDS_Main.isEmpty());
    box(perLine, "SCNO")->setText("GS1");
    EXPECT_EQ(perLine->CDS_Main.recordCount(), 1);
}

// Codes 10 and 101 share one layout file: what 关闭 stores in one the other
// restores.
TEST_F(Detail, PerOrderAndPerLineShareTheLayout)
{
    TReceivableDetail* perLine = open(101);
    perLine->Tv1->columnByField("OrderNo")->setWidth(222);
    // Closing is what stores the widths, so the next window has to be opened after this call to
    // pick them up.
    perLine->TBCloseClick();
    TReceivableDetail* perOrder = open(10);
    EXPECT_EQ(perOrder->Tv1->columnByField("OrderNo")->width(), 222);
    perOrder->Tv1->columnByField("OrderNo")->setWidth(123);
    perOrder->TBCloseClick();
    EXPECT_EQ(open(101)->Tv1->columnByField("OrderNo")->width(), 123);
    // The agency window keeps a layout of its own and must not take over the 123.
    EXPECT_NE(open(102)->Tv1->columnByField("OrderNo")->width(), 123);
}

// Unpaid shipped rows of the query window take their colour by age against
// the date of its first show; none while grouped, none when anything was
// received. The window is saved as a screenshot.
TEST_F(Detail, AgeingColoursOfTheQueryWindow)
{
    const QDate today = QDate::currentDate();
    db.execute("insert into YF_Money_KC(CRID,FactoryName,ZdyStr1) values (1,'甲公司','应收收')");
    struct Row {
        const char* order;
        int age;
        double received;
        // Null means that the row has no colour.
        const char* style;
    };
    // One row for each age band: 35 days falls in 30 to 59, 70 in 60 to 89, and 100 is past 90.
    // AGE-PAID is as old as the red row and differs by the money received.
    const Row rows[] = {
        {"AGE-000", 0, 0, "Green"}, {"AGE-010", 10, 0, nullptr},  {"AGE-035", 35, 0, "QHuangSe"},
        {"AGE-070", 70, 0, "Red"},  {"AGE-100", 100, 0, "Green"}, {"AGE-PAID", 70, 50, nullptr},
    };
    int n = 0;
    for (const Row& r : rows) {
        const std::string id = "A" + std::to_string(++n);
        const std::string date = DateText(today.addDays(-r.age));
        // The orders are entered under 张三, the operator, because the query window would otherwise
        // leave them out.
        db.execute("insert into JYOrder_Main(MainId,OrderNo,OrdDate,Filler,MPRTCodeName) values ('" + id + "','" + r.order
                   + "','" + date + "','张三','布')");
        // The shipment: 10 x 10 gives 100, at rate 7 that is 700, with QtyFlag 1 for the amount
        // due.
        db.execute("insert into YF_Money_CR(YFID,CRID,CRType,CRFlag,QtyFlag,FactoryName,CRTime,Money,BBMoney,MainId,Qty,"
                   "Price,BZType,HuiLv) values ('YS" + id + "',1,'应收款登记','应收收',1,'甲公司','" + date + "',100,700,'"
                   + id + "',10,10,'USD',7)");
        if (r.received > 0)
            db.execute("insert into YF_Money_CR(YFID,CRID,CRType,CRFlag,QtyFlag,FactoryName,CRTime,Money,BBMoney,MainId) "
                       "values ('SK" + id + "',1,'收款登记','应收收',-1,'甲公司','" + date + "',0," + std::to_string(r.received)
                       + ",'" + id + "')");
    }
    TReceivableDetail* form = open(103);
    form->resize(1400, 420);
    // The search ignores the dates; the first show reaches back fifty days and would miss the rows
    // of 70 and 100 days.
    box(form, "OrderNo")->setText("AGE");
    emit box(form, "OrderNo")->returnPressed();
    ASSERT_EQ(form->CDS_Main.recordCount(), 6);
    EXPECT_EQ(form->ageingReference(), text::DateTime::today());

    QAbstractItemModel* model = form->Tv1->model();
    // The grid's column has to be translated into the model's column number before the model can
    // be asked for a background.
    const int col = form->Tv1->modelColumn(form->Tv1->columnByField("OrderNo"));
    auto background = [&](int row) { return model->data(model->index(row, col), Qt::BackgroundRole); };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.order);
        const int row = rowOf(form->CDS_Main, "OrderNo", r.order);
        ASSERT_GE(row, 0);
        const QVariant bg = background(row);
        if (!r.style) {
            EXPECT_FALSE(bg.isValid());
            continue;
        }
        ASSERT_TRUE(bg.isValid());
        EXPECT_EQ(bg.value<QBrush>().color(), *DataLink_Dalvren->style(QString::fromUtf8(r.style)).background);
    }
    // Moves the focus to a row without an ageing colour, so that the coloured rows are unfocused
    // in the picture.
    form->Tv1->setFocusedRow(rowOf(form->CDS_Main, "OrderNo", "AGE-PAID"));
    // The folder must exist before saving, as QPixmap does not create it.
    QDir().mkpath(QStringLiteral(MILL_ARTEFACTS));
    EXPECT_TRUE(form->grab().save(QStringLiteral(MILL_ARTEFACTS "/receivable_query_ageing.png")));

    form->Tv1->groupBy(form->Tv1->columnByField("Filler"));
    form->Tv1->expandAll();
    int dataRows = 0;
    // Grouping turns the list into a tree, so the walk calls itself for each row. Children are
    // looked up under column 0, the usual parent column in Qt models, while the colour is read in
    // the order number's column.
    std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
        for (int r = 0; r < model->rowCount(parent); ++r) {
            const QModelIndex at = model->index(r, col, parent);
            if (at.data(grid::RowKindRole).toInt() == int(grid::RowKind::Data)) {
                ++dataRows;
                EXPECT_FALSE(at.data(Qt::BackgroundRole).isValid());
            }
            walk(model->index(r, 0, parent));
        }
    };
    walk(QModelIndex());
    // Without this count the walk would also pass if it met no data row at all.
    EXPECT_EQ(dataRows, 6);
}
