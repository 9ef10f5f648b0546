// The receivable window (code 43) with 同步, and the invoice windows (codes
// 8 and 9), driven as a clerk does.
#include "register_fixture.h"

using data::Value;

namespace {

// Puts orders, order lines, deliveries and register rows into the database, works the receivable
// and invoice windows on them, and reads back rows, account balances and prompts. The receivable
// tests share one order whose deliveries differ in price, grade and movement, so a sync that picks
// the wrong ones gives a different total. Answers and list choices are arranged before the press
// that needs them. The invoice tests at the end use the plain fixture and check that invoiced
// amounts stay apart from the owed ones.
double num(const Value& v) { return v.isNull() ? 0.0 : v.asFloat(); }

}  // namespace

// Adds order M1 and the helpers to extend it. Tests add hand rows before calling listed43, since
// the window shows them only after its refresh.
class ReceivableWindow : public RegisterWindows {
protected:
    void SetUp() override
    {
        RegisterWindows::SetUp();
        // A skip in the base set-up returns only from that function, so without this check the
        // inserts below would still run.
        if (IsSkipped())
            return;
        order("M1", "XS-2024-001", "KH002", "乙公司", "台头B");
        // S1 and S3 share the price 10 but differ in currency and unit, while S2 costs 12. A row
        // at price 10 must therefore gather two lines and still settle on one currency.
        line("S1", "M1", 10, "USD", "米");
        line("S2", "M1", 12, "USD", "米");
        line("S3", "M1", 10, "EUR", "码");
        // Three deliveries count for price 10: 100, 50 and 30, together 180. The other three each
        // differ in one respect only, so a single missing condition changes the sum.
        deliver("M1", "S1", 3, "正常出库", "正品", 100);
        deliver("M1", "S1", 2, "正常出库", "正品", 50);
        deliver("M1", "S3", 5, "正常出库", "正品", 30);   // the earliest: the row's date
        deliver("M1", "S1", 1, "正常出库", "次品", 20);   // another grade
        deliver("M1", "S1", 1, "退货", "正品", 40);       // another movement
        deliver("M1", "S2", 1, "正常出库", "正品", 70);   // a line at another price
    }
    void line(const char* subId, const char* mainId, double price, const char* currency, const char* unit)
    {
        exec("insert into JYOrder_Sub (SubId,MainId,PRTPrice,PriceUnit,OrderUnit) values (:s,:m,:p,:c,:u)",
             {{"s", Value(subId)}, {"m", Value(mainId)}, {"p", Value(price)}, {"c", Value(currency)},
              {"u", Value(unit)}});
    }
    void deliver(const char* mainId, const char* subId, int daysAgo, const char* type, const char* grade, double qty)
    {
        // The date is given as days before today, which keeps the deliveries inside the window's
        // date range whenever the test runs.
        exec("insert into CK_BanCP_CR (MainId,SubId,CRTime,CRType,CPType,Qty) values (:m,:s,:d,:t,:g,:q)",
             {{"m", Value(mainId)}, {"s", Value(subId)}, {"d", Value(dateText(daysAgo))}, {"t", Value(type)},
              {"g", Value(grade)}, {"q", Value(qty)}});
    }
    // A hand row of the receivable window on the order at the price.
    void handRow(const char* yfid, const char* party, const char* mainId, std::optional<double> price,
                 double rate = 6)
    {
        // The row starts with an amount of 5 and no quantity, so figures derived by a sync are
        // easy to tell from what was there. An absent price is stored as empty.
        Row r{yfid, &kReceivableRegister, party, 1, 5, rate, mainId};
        r.price = price;
        book(r);
    }
    TRegisterWindow* listed43()
    {
        TRegisterWindow* w = open(43);
        if (w) {
            // Set before the refresh, which reads the range. A sync moves a row to the date of a
            // delivery, and 60 days leave room for that.
            w->begdate->setDate(today.addDays(-60));
            press(*w, "TBRafresh");
        }
        return w;
    }
    void syncRow(TRegisterWindow& w, const char* yfid)
    {
        w.CDS_HZ.moveTo(rowOf(w, yfid));
        // Only the prompts of this sync should be in messages() afterwards.
        app.clearPrompts();
        // Arranged even where the sync may be refused before it asks; the answer then goes unused.
        yes();
        press(w, "ToolButton4");
    }
};

// Follows one hand row through a first sync, a second one after another delivery, and the refusal
// of a duplicate. The row changes party on the way, so both the account it joins and the one it
// leaves are checked.
TEST_F(ReceivableWindow, SyncTurnsTheRowIntoTheOrdersSalesReceivable)
{
    handRow("YS0001", "甲公司", "M1", 10);
    // Gives 甲公司 a second row, so its account still exists with 100 once the first row has moved to
    // another party.
    book({"YS0002", &kReceivableRegister, "甲公司", 1, 100, 1});
    TRegisterWindow* w = listed43();
    ASSERT_TRUE(w);
    syncRow(*w, "YS0001");
    // The order matters: the question comes before anything is written, the success message after.
    EXPECT_EQ(messages(), (std::vector<std::string>{"确定要同步数据吗？", "同步成功!"}));
    EXPECT_EQ(stored("YS0001", "YFType").asString(), "自动生成");
    EXPECT_EQ(stored("YS0001", "YFName").asString(), "销售金额");
    EXPECT_EQ(stored("YS0001", "YFTypeId").asString(), "M1");
    // The party comes from the order and replaces the one the clerk had entered.
    EXPECT_EQ(stored("YS0001", "FactoryName").asString(), "乙公司");
    // Of the matching deliveries the earliest, five days ago, gives the date. Only the first ten
    // characters, the day, are compared.
    EXPECT_EQ(stored("YS0001", "CRTime").asDateTime().toDateString(), dateText(5).substr(0, 10));
    EXPECT_EQ(stored("YS0001", "BZType").asString(), "USD") << "the lowest line at the price";
    EXPECT_EQ(stored("YS0001", "QtyUnit").asString(), "米");
    // The S3 delivery counts although its line is in EUR and 码: lines are gathered by price alone.
    // Left out are 20 of another grade, 40 returned and 70 at price 12.
    EXPECT_DOUBLE_EQ(num(stored("YS0001", "Qty")), 100 + 50 + 30);
    // The number of deliveries counted, not of lines: two from S1 and one from S3.
    EXPECT_DOUBLE_EQ(num(stored("YS0001", "PS")), 3);
    // 180 at price 10 is 1800, and the row's own rate of 6, which the sync keeps, makes the local
    // amount 10800.
    EXPECT_DOUBLE_EQ(num(stored("YS0001", "Money")), 1800);
    EXPECT_DOUBLE_EQ(num(stored("YS0001", "BBMoney")), 10800);
    EXPECT_DOUBLE_EQ(num(balance("乙公司")), 10800);
    EXPECT_DOUBLE_EQ(num(balance("乙公司", "KCMoney")), 1800);
    EXPECT_DOUBLE_EQ(num(balance("甲公司")), 100) << "the account the row left is recomputed too";
    EXPECT_EQ(text::trim(w->CDS_HZ.value("YFID").asString()), "YS0001") << "the cursor back on the row";

    // Synchronised again after a new delivery: recounted.
    deliver("M1", "S1", 0, "正常出库", "正品", 20);
    syncRow(*w, "YS0001");
    EXPECT_EQ(messages().back(), "同步成功!");
    // Counted afresh and not added on top: 180 + 20 = 200, so the balance becomes 200 x 10 x 6 =
    // 12000.
    EXPECT_DOUBLE_EQ(num(stored("YS0001", "Qty")), 200);
    EXPECT_DOUBLE_EQ(num(stored("YS0001", "PS")), 4);
    EXPECT_DOUBLE_EQ(num(balance("乙公司")), 12000);

    // A hand row of the same order and price is refused before the question.
    handRow("YS0003", "甲公司", "M1", 10);
    // The new row was booked behind the window's back and has to be listed before the cursor can
    // go to it.
    press(*w, "TBRafresh");
    syncRow(*w, "YS0003");
    // A single message shows that the refusal comes first and the question is not asked.
    EXPECT_EQ(messages(), std::vector<std::string>{"当前数据存在自动生成的数据无需同步!"});
}

// The list: each row with its order's salesperson, number and product, the
// first sales contract of the order's contract number (lowest MainId under
// the text collation, as the procedures take it) and the payment terms of the
// contract numbered like the order. Keys match without letter case and
// trailing blanks; a missing order or contract leaves its columns empty.
TEST_F(ReceivableWindow, ListJoinsEachRowToItsOrderAndFirstContract)
{
    // The tag marks the text columns of a contract, so a value in the list tells which contract it
    // came from. A null number is stored as SQL null, not as empty text.
    const auto contract = [this](const char* mainId, const char* conNo, const char* tag) {
        exec("insert into JYOrderCon_Main (MainId,ConNo,PayMent,CPZHName,CPCFBi) values (:m,:c,:p,:z,:f)",
             {{"m", Value(mainId)}, {"c", conNo ? Value(conNo) : Value()}, {"p", Value(std::string("付") + tag)},
              {"z", Value(std::string("名") + tag)}, {"f", Value(std::string("成") + tag)}});
    };
    // Stores the MainId inside the product and salesperson texts, which later shows which order a
    // row was joined to.
    const auto orderOn = [this](const char* mainId, const char* orderNo, const char* conNo) {
        order(mainId, orderNo, "KH002", "乙公司", "");
        exec("update JYOrder_Main set ConNo=:c,MPRTCodeName=:p,Filler=:f where MainId=:m",
             {{"c", conNo ? Value(conNo) : Value()}, {"p", Value(std::string("品") + mainId)},
              {"f", Value(std::string("业务") + mainId)}, {"m", Value(mainId)}});
    };
    // M1 already exists from SetUp, so its columns are filled by an update.
    exec("update JYOrder_Main set ConNo='HT-1',MPRTCodeName='品M1',Filler='业务M1' where MainId='M1'");
    // As text 'HC10' sorts before 'HC9', because '1' comes before '9'. Taking the first one stored
    // or the smaller number would both pick the wrong contract.
    contract("HC9", "HT-1", "9");        // stored first
    contract("HC10", "ht-1 ", "10");     // the lowest MainId of HT-1
    contract("hc5", "HT-2", "5");
    contract("HC6", "HT-2", "6");        // 'hc5' < 'HC6' without letter case
    contract("HC-1", "HT-3", "-1");
    contract("HC_1", "HT-3", "_1");      // '_' before '-', as on the server
    contract("HC7", "xs-2024-002 ", "7"); // numbered like order M2
    contract("HC0", nullptr, "0");       // no number: nobody's contract
    // M2 has no contract number but its order number matches HC7. It must show payment terms and
    // leave the two contract columns empty.
    orderOn("M2", "XS-2024-002", nullptr);
    // A number that no contract carries; the row must stay in the list with empty columns.
    orderOn("M3", "XS-2024-003", "HT-404");
    orderOn("M4", "XS-2024-004", "HT-2");
    orderOn("M5", "XS-2024-005", "HT-3");
    const struct {
        const char* yfid;
        const char* mainId;
        const char* order;  // the order whose columns the row shows; null: none
        // The two tags are expected separately because the order number finds the payment terms
        // and the contract number finds the other two columns.
        const char* byOrderNo;
        const char* byConNo;
    } rows[] = {
        {"YS0001", "M1", "M1", nullptr, "10"},
        {"YS0002", "m1 ", "M1", nullptr, "10"},
        {"YS0003", "M2", "M2", "7", nullptr},
        {"YS0004", "M3", "M3", nullptr, nullptr},
        {"YS0005", "M4", "M4", nullptr, "5"},
        {"YS0009", "M5", "M5", nullptr, "_1"},
        {"YS0006", "", nullptr, nullptr, nullptr},
        {"YS0007", "M404", nullptr, nullptr, nullptr},
    };
    for (const auto& r : rows)
        handRow(r.yfid, "甲公司", r.mainId, 10);
    // Inserted directly because book would give the row an account; this one points to an account
    // id that does not exist.
    exec("insert into YF_Money_CR (YFID,CRID,CRType,MainId,CRTime) values ('YS0008',999,'应收款登记','M1',:d)",
         {{"d", Value(dateText(0))}});

    TRegisterWindow* w = listed43();
    ASSERT_TRUE(w);
    // Listed in the order of their ids, although YS0009 is booked before YS0006.
    EXPECT_EQ(listed(*w), (std::vector<std::string>{"YS0001", "YS0002", "YS0003", "YS0004", "YS0005", "YS0006",
                                                   "YS0007", "YS0009"}))
        << "a row without account is not listed";
    // Null is turned into a visible word so that a missing join is not mistaken for an empty text.
    // Inside the lambda text:: still means the namespace, as a name before :: is not looked up
    // among variables.
    const auto text = [&](const std::string& yfid, const char* field) {
        const Value v = shown(*w, yfid, field);
        return v.isNull() ? std::string("(null)") : text::trim(v.asString());
    };
    // Builds the expected cell from the same prefix and tag as the inserts; no tag means the join
    // must find nothing.
    const auto orText = [](const char* prefix, const char* tag) {
        return tag ? prefix + std::string(tag) : std::string("(null)");
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.yfid);
        EXPECT_EQ(text(r.yfid, "Filler"), orText("业务", r.order)) << "the order's salesperson";
        EXPECT_EQ(text(r.yfid, "MPRTCodeName"), orText("品", r.order));
        EXPECT_EQ(text(r.yfid, "PIPayMent"), orText("付", r.byOrderNo));
        EXPECT_EQ(text(r.yfid, "CPZHName"), orText("名", r.byConNo));
        EXPECT_EQ(text(r.yfid, "CPCFBi"), orText("成", r.byConNo));
    }
    EXPECT_EQ(text("YS0003", "OrderNo"), "XS-2024-002");
    EXPECT_EQ(text("YS0006", "OrderNo"), "(null)");
}

// The cases run in the order of the checks, each passing the ones before it and failing the next.
// A refusal must leave the row's type empty and the balance as it was.
TEST_F(ReceivableWindow, SyncChecksInOrderAndChangesNothingWhenRefused)
{
    // M2 has a line at price 5 but no delivery, so its row passes the price check and fails only
    // when deliveries are counted.
    order("M2", "XS-2024-002", "KH002", "乙公司", "");
    line("S9", "M2", 5, "USD", "米");
    // Both price and order are missing here; expecting the price message alone proves which is
    // checked first.
    handRow("YS0001", "甲公司", "", std::nullopt);
    handRow("YS0002", "甲公司", "", 10);
    // M1 has lines at 10 and 12 but none at 11.
    handRow("YS0003", "甲公司", "M1", 11);
    handRow("YS0004", "甲公司", "M2", 5);
    struct Case {
        const char* yfid;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"YS0001", {"单价不能为空!"}},
        {"YS0002", {"订单号不能为空!"}},
        {"YS0003", {"生产指示单没有相对应的价格不能同步!"}},
        {"YS0004", {"确定要同步数据吗？", "没有发货不能同步应收款!"}},
    };
    TRegisterWindow* w = listed43();
    ASSERT_TRUE(w);
    // Taken once before the loop, so a change made by any of the four refusals shows in the final
    // comparison.
    const double before = num(balance("甲公司"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.yfid);
        w->CDS_HZ.moveTo(rowOf(*w, c.yfid));
        app.clearPrompts();
        // Two expected messages mean that the question is asked. The other cases must end before
        // it, so no answer is arranged for them.
        if (c.messages.size() > 1)
            yes();
        press(*w, "ToolButton4");
        EXPECT_EQ(messages(), c.messages);
        EXPECT_TRUE(stored(c.yfid, "YFType").isNull());
    }
    EXPECT_DOUBLE_EQ(num(balance("甲公司")), before);
}

// With no customer on the order, the sync needs another name for the account and takes the order
// number. 25 delivered at price 4 and rate 1 give a balance of 100.
TEST_F(ReceivableWindow, OrderWithoutCustomerBooksOnAnAccountNamedByItsNumber)
{
    order("M3", "XS-2024-003", "", "", "");
    line("S7", "M3", 4, "RMB", "米");
    deliver("M3", "S7", 1, "正常出库", "正品", 25);
    handRow("YS0001", "甲公司", "M3", 4, 1);
    TRegisterWindow* w = listed43();
    ASSERT_TRUE(w);
    syncRow(*w, "YS0001");
    EXPECT_EQ(messages().back(), "同步成功!");
    EXPECT_EQ(stored("YS0001", "FactoryName").asString(), "XS-2024-003");
    EXPECT_EQ(balance("XS-2024-003", "ZdyStr1").asString(), "应收收");
    // The account has a name but no party number, since the order offers none.
    EXPECT_TRUE(balance("XS-2024-003", "FactoryNo").isNull());
    EXPECT_DOUBLE_EQ(num(balance("XS-2024-003")), 100);
}

// On a generated row the party, currency and order stay tied to the order, while quantities and
// amounts may still be corrected by hand.
TEST_F(ReceivableWindow, AutomaticRowsRefuseLookupsAndOrderButMoneyStaysEditable)
{
    Row r{"YS0001", &kReceivableRegister, "乙公司", 1, 100, 2, "M1", "自动生成", 10, 10};
    book(r);
    TRegisterWindow* w = listed43();
    ASSERT_TRUE(w);
    const struct {
        const char* column;
        const char* message;
    } guards[] = {{"cxGridDBColumn3", "自动生成数据不能更改!"},
                  {"cxGridDBColumn6", "自动生成数据不能更改!"},
                  {"VBZ", "自动生成数据不能更改!"},
                  {"VOrderNo", "自动生成数据不能删除!"}};
    for (const auto& g : guards) {
        // Without clearing, the message of the guard before would still be in the list. No list
        // choice is arranged, because the refusal must come before a list opens.
        app.clearPrompts();
        pressCell(*w, "YS0001", g.column);
        EXPECT_EQ(messages(), std::vector<std::string>{g.message}) << g.column;
    }
    // Stored as soon as it is typed: 12 at price 10 is 120, and at rate 2 the local amount is 240,
    // which the account follows.
    ASSERT_TRUE(typeCell(*w, "YS0001", "cxGridDBColumn5", QStringLiteral("12")));
    EXPECT_DOUBLE_EQ(num(stored("YS0001", "Qty")), 12);
    EXPECT_DOUBLE_EQ(num(stored("YS0001", "Money")), 120);
    EXPECT_DOUBLE_EQ(num(stored("YS0001", "BBMoney")), 240);
    EXPECT_DOUBLE_EQ(num(balance("乙公司")), 240);

    // 匹数 moves no total, 开票金额 only the invoiced one.
    ASSERT_TRUE(typeCell(*w, "YS0001", "v2PS", QStringLiteral("7")));
    EXPECT_DOUBLE_EQ(num(stored("YS0001", "PS")), 7);
    ASSERT_TRUE(typeCell(*w, "YS0001", "v2KP", QStringLiteral("80")));
    // Typing 50 after 80 must leave 50 in the account. An update that forgot to take off the old
    // amount would leave 130.
    ASSERT_TRUE(typeCell(*w, "YS0001", "v2KP", QStringLiteral("50")));
    EXPECT_DOUBLE_EQ(num(balance("乙公司", "KCKPMoney")), 50);
    EXPECT_DOUBLE_EQ(num(balance("乙公司")), 240);
    ASSERT_TRUE(typeCell(*w, "YS0001", "v2PS", QStringLiteral("x")) == false);

    w->CDS_HZ.moveTo(rowOf(*w, "YS0001"));
    app.clearPrompts();
    // Answers are used in the order given: yes to the notice about generated data, no to the
    // delete itself, so the row must survive.
    yes();
    no();
    press(*w, "TBDel");
    EXPECT_EQ(messages(), (std::vector<std::string>{"此数据是自动生成，确定要执行操作吗？", "确定要删除数据吗？"}));
    EXPECT_FALSE(stored("YS0001", "YFID").isNull());
}

// The rate column is hidden when the window works in one currency, yet a new row must still store
// 1, as an amount without a rate could not be read by others.
TEST_F(ReceivableWindow, SingleCurrencyAddRowStoresTheRateItShows)
{
    TRegisterWindow* w = open(43, {{11, "人民币"}, {14, "开票"}, {16, "匹数"}});
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->Tv2->columnByName("v2KP")->isVisible());
    EXPECT_TRUE(w->Tv2->columnByName("v2PS")->isVisible());
    EXPECT_FALSE(w->Tv2->columnByName("VHL")->isVisible());
    chooseFromList("乙公司");
    press(*w, "ToolButton3");
    // After an add the cursor stands on the new row, which is how its generated id is found.
    const std::string yfid = text::trim(w->CDS_HZ.value("YFID").asString());
    ASSERT_FALSE(yfid.empty());
    EXPECT_DOUBLE_EQ(num(stored(yfid, "HuiLv")), 1);
    TRegisterWindow* plain = nullptr;
    // The first window is closed and deleted before the second opens, so the second starts from
    // its own options.
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    plain = open(43);
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->Tv2->columnByName("v2KP")->isVisible());
    EXPECT_FALSE(plain->Tv2->columnByName("v2PS")->isVisible());
    // The row added above is in the table, but this window lists only on refresh.
    EXPECT_EQ(plain->CDS_HZ.recordCount(), 0) << "opens empty";
}

// The columns fit the rows' data: a new line whose cells are still empty,
// shown first, does not fix them at their design width.
TEST_F(ReceivableWindow, ColumnsFitTheDataAfterANewLineCameFirst)
{
    const std::string name = "广州华美制衣有限公司";
    item("KH009", name.c_str(), "CustomerNoName");
    book({"YS0001", &kReceivableRegister, name, 1, 1200.5, 1});
    // A Qt widget counts as visible only when its parents are shown, and the column widths matter
    // only in a grid that is on screen.
    main->show();
    TRegisterWindow* w = open(43);
    ASSERT_TRUE(w);
    ASSERT_EQ(w->CDS_HZ.recordCount(), 0);
    ASSERT_TRUE(w->Tv2->isVisible());
    // Creates the situation under test: the first row in the grid is a new one with mostly empty
    // cells, before longer texts arrive.
    chooseFromList("乙公司");
    press(*w, "ToolButton3");
    ASSERT_EQ(w->CDS_HZ.recordCount(), 1);
    press(*w, "TBRafresh");
    ASSERT_GE(rowOf(*w, "YS0001"), 0);
    // Lets work that was posted for later run, so the width is read after the layout has settled.
    QCoreApplication::processEvents();
    grid::Column* party = w->Tv2->columnByField("FactoryName");
    ASSERT_TRUE(party);
    // The minimum is measured with the grid's own font, so the check holds whatever font the
    // machine uses. The 4 pixels leave room beside the text.
    EXPECT_GE(party->width(), w->Tv2->fontMetrics().horizontalAdvance(QString::fromStdString(name)) + 4);
}

// ---- invoices

TEST_F(RegisterWindows, InvoiceAmountsKeepTheInvoicedBalanceOnly)
{
    // An empty quantity, price or rate is a case of its own and is not the same as 0. The last two
    // fields are what must be stored after the entry.
    struct Case {
        int code;
        const char* column;
        const char* typed;
        std::optional<double> qty, price, rate;
        double kp, storedPrice;
    };
    // Invoiced amount is quantity x price x rate, with an empty rate as 1: 10 x 2.5 is 25, and at
    // 6.5 it is 162.5. Typing the amount works backwards on window 8 only: 100 / 8 gives price
    // 12.5. With quantity 0 or empty nothing is divided and price 3 stays; window 9 keeps its
    // price in any of these entries.
    const Case cases[] = {
        {8, "v2Column1", "2.5", 10, 1, std::nullopt, 25, 2.5},
        {8, "VHL", "6.5", 10, 2.5, std::nullopt, 162.5, 2.5},
        {9, "cxGridDBColumn5", "10", 3, 2.5, 6.5, 162.5, 2.5},
        {8, "v2KP", "100", 8, 3, 1, 100, 12.5},
        {8, "v2KP", "100", 0, 3, 1, 100, 3},
        {8, "v2KP", "100", std::nullopt, 3, 1, 100, 3},
        {9, "v2KP", "100", 8, 3, 1, 100, 3},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + " " + c.column + " := " + c.typed);
        const RegisterKind* kind = c.code == 8 ? &kInputInvoiceRegister : &kOutputInvoiceRegister;
        const std::string yfid = "YF90" + std::to_string(++n);
        const std::string party = "开票" + std::to_string(n);
        Row r{yfid, kind, party, 1, std::nullopt, c.rate};
        r.qty = c.qty;
        r.price = c.price;
        book(r);
        // Row and account both start at 40 invoiced, so replacing the old amount and adding to it
        // give different results.
        exec("update YF_Money_CR set KPMoney=40 where YFID=:id", {{"id", Value(yfid)}});
        // The 7s have no row behind them. They would disappear if an invoice entry recomputed the
        // owed balances.
        exec("update YF_Money_KC set KCKPMoney=40,KCBBMoney=7,KCMoney=7 where FactoryName=:n", {{"n", Value(party)}});
        TRegisterWindow* w = open(c.code, {{14, "开票"}});
        ASSERT_TRUE(w);
        ASSERT_TRUE(typeCell(*w, yfid, c.column, QString::fromUtf8(c.typed)));
        EXPECT_DOUBLE_EQ(num(stored(yfid, "KPMoney")), c.kp);
        EXPECT_DOUBLE_EQ(num(stored(yfid, "Price")), c.storedPrice);
        // An invoice row has no owed amount, and typing must leave these null instead of writing
        // zero.
        EXPECT_TRUE(stored(yfid, "Money").isNull());
        EXPECT_TRUE(stored(yfid, "BBMoney").isNull());
        EXPECT_DOUBLE_EQ(num(balance(party, "KCKPMoney")), c.kp);
        EXPECT_DOUBLE_EQ(num(balance(party)), 7);
        EXPECT_DOUBLE_EQ(num(balance(party, "KCMoney")), 7);
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Deleting takes off just the invoiced amount of the row: 100 - 60 = 40. The account stays
// although its only row is gone.
TEST_F(RegisterWindows, InvoiceDeleteTakesTheInvoicedAmountAndKeepsTheAccount)
{
    Row r{"YF0001", &kInputInvoiceRegister, "丙厂", 1};
    book(r);
    exec("update YF_Money_CR set KPMoney=60 where YFID='YF0001'");
    exec("update YF_Money_KC set KCKPMoney=100 where FactoryName='丙厂'");
    TRegisterWindow* w = open(8);
    ASSERT_TRUE(w);
    // The date range starts a week back, which is wide enough to list the booked row without
    // moving it.
    EXPECT_EQ(w->begdate->date(), today.addDays(-7));
    w->CDS_HZ.moveTo(rowOf(*w, "YF0001"));
    yes();
    press(*w, "TBDel");
    EXPECT_TRUE(stored("YF0001", "YFID").isNull());
    EXPECT_TRUE(accountExists("丙厂"));
    EXPECT_DOUBLE_EQ(num(balance("丙厂", "KCKPMoney")), 40);
}

// Opens both invoice windows with similar options and compares them. Window 8 has an invoice
// number column and window 9 has none; they also clear the header text differently.
TEST_F(RegisterWindows, InvoiceWindowsDifferInPartyHeaderAndPaymentList)
{
    book({"YF0001", &kInputInvoiceRegister, "丙厂", 1});
    book({"YF0002", &kOutputInvoiceRegister, "甲公司", 1});
    TRegisterWindow* in = open(8, {{18, "无抬头"}, {10, "无订单号"}, {11, "人民币"}});
    ASSERT_TRUE(in);
    EXPECT_EQ(in->Tv2->columnByName("v2Column6")->caption(), QStringLiteral("开票单位"));
    EXPECT_TRUE(in->Tv2->columnByName("v2Column2")) << "发票号";
    // Hiding a column does not disable it: the header text is typed into this hidden column
    // further down.
    EXPECT_FALSE(in->Tv2->columnByName("v2ZFTT")->isVisible());
    EXPECT_FALSE(in->Tv2->columnByName("VOrderNo")->isVisible());
    EXPECT_FALSE(in->Tv2->columnByName("VHL")->isVisible());
    EXPECT_FALSE(in->findChild<QLineEdit*>("OrderNo")->isHidden()) << "the panel's order edit stays";
    EXPECT_TRUE(in->findChild<QLineEdit*>("ComTaiTou")->isHidden());
    ASSERT_TRUE(typeCell(*in, "YF0001", "v2Column2", QStringLiteral("x")));
    // A value is typed first so that clearing the cell is a real change and gets written.
    ASSERT_TRUE(typeCell(*in, "YF0001", "v2Column2", QString()));
    ASSERT_FALSE(stored("YF0001", "KPNO").isNull()) << "an empty invoice number is stored as empty text";
    chooseFromList("电汇");
    pressCell(*in, "YF0001", "v2PayMent");
    // The second part of what was opened is the filter passed to the list; window 9 opens it with
    // an empty one.
    EXPECT_EQ(listOpened.second, "财务");
    ASSERT_TRUE(typeCell(*in, "YF0001", "v2ZFTT", QStringLiteral("台头A")));
    ASSERT_TRUE(typeCell(*in, "YF0001", "v2ZFTT", QString()));
    // Window 8 clears this field to null, while window 9 below stores an empty text for the same
    // action.
    EXPECT_TRUE(stored("YF0001", "ComTaiTou").isNull());

    TRegisterWindow* out = open(9, {{18, "无抬头"}});
    ASSERT_TRUE(out);
    EXPECT_EQ(out->Tv2->columnByName("v2Column6")->caption(), QStringLiteral("客户名称"));
    EXPECT_FALSE(out->Tv2->columnByField("KPNO"));
    EXPECT_TRUE(out->Tv2->columnByName("v2ZFTT")->isVisible());
    chooseFromList("现金");
    pressCell(*out, "YF0002", "v2PayMent");
    EXPECT_EQ(listOpened.second, "");
    ASSERT_TRUE(typeCell(*out, "YF0002", "v2ZFTT", QStringLiteral("台头A")));
    ASSERT_TRUE(typeCell(*out, "YF0002", "v2ZFTT", QString()));
    // Checked for null first, because reading a null as a string could also look empty and hide
    // the difference.
    ASSERT_FALSE(stored("YF0002", "ComTaiTou").isNull());
    EXPECT_EQ(stored("YF0002", "ComTaiTou").asString(), "");
}
