// The register windows of receipts (codes 5, 52), payments (21) and
// payables (15), opened through the export and driven as a clerk does.
#include "register_fixture.h"

#include "U_ProductOrderNewList.h"
#include "U_SelExportField.h"
#include "register/WindowKind.h"
#include "tests/support/prompts.h"


using data::Value;

namespace {

// One of the two payment headers that the header column offers; the pick list test at the end of
// the file expects it as its first item.
constexpr char kPayHeader[] = "台头A";

// NULL reads as 0 here, so a comparison with 0 cannot tell an empty column from a stored zero.
// Tests that care about the difference assert isNull() on the value first.
double num(const Value& v) { return v.isNull() ? 0.0 : v.asFloat(); }

}  // namespace

// ---- the table of differences

TEST(RegisterWindowTable, SevenWindowsWithTheirKindsListsLayoutsAndRanges)
{
    // One row holds what a window must differ in. Party also decides the side word: Customers
    // gives 收款 and Suppliers gives 付款, so the word needs no field of its own.
    struct Expected {
        int code;
        const char* caption;
        const char* crType;
        regwin::Party party;
        const char* layout;
        const char* exportTitle;
        int rangeDays;
        bool loadOnShow;
        const char* firstColumn;
    };
    using regwin::Party;
    // Codes 5 and 52 agree in each value listed here except loadOnShow: 5 fills its list when it
    // opens, 52 waits for a refresh or an order search. The two invoice windows, 8 and 9, start
    // with a range of 7 days instead of 50.
    const Expected rows[] = {
        {5, "收款管理", "收款登记", Party::Customers, "收款登记", "付款列表", 50, true, "日期"},
        {52, "收款管理", "收款登记", Party::Customers, "收款登记", "付款列表", 50, false, "日期"},
        {21, "付款登记", "付款登记", Party::Suppliers, "付款登记", "付款列表", 50, true, "日期"},
        {15, "应付款管理", "应付款登记", Party::Suppliers, "应付款登记Tolu", "应付款列表", 50, true, "日期"},
        {43, "应收款管理", "应收款登记", Party::Customers, "应收款登记", "应收款列表", 50, false, "日期"},
        {8, "进项发票管理", "应付款发票登记", Party::Suppliers, "应付款发票", "应付款列表", 7, true, "开票单位"},
        {9, "销项发票管理", "应收款发票登记", Party::Customers, "应收款发票", "应付款列表", 7, true, "客户名称"},
    };
    // The sizes must match before the loop, because the loop looks windows up by code and would
    // not notice an extra window in the register.
    ASSERT_EQ(regwin::RegisterWindows().size(), std::size(rows));
    for (const Expected& e : rows) {
        SCOPED_TRACE(e.code);
        const regwin::WindowKind& d = regwin::RegisterWindow(e.code);
        EXPECT_STREQ(d.caption, e.caption);
        EXPECT_STREQ(d.kind->crType, e.crType);
        EXPECT_EQ(d.party, e.party);
        EXPECT_STREQ(regwin::SideWord(d), e.party == Party::Customers ? "收款" : "付款");
        EXPECT_STREQ(d.layout, e.layout);
        EXPECT_STREQ(d.exportTitle, e.exportTitle);
        EXPECT_EQ(d.rangeDays, e.rangeDays);
        EXPECT_EQ(d.loadOnShow, e.loadOnShow);
        EXPECT_STREQ(d.columns.front().column.caption, e.firstColumn);
        // Every column a cell writes is one the edits may write.
        for (const regwin::RegisterColumn& c : d.columns) {
            // Fixed and Order cells are exempt from the check. A column of another kind whose
            // field the edit layer does not accept would give the clerk a cell that cannot be
            // stored.
            if (c.kind != regwin::CellKind::Fixed && c.kind != regwin::CellKind::Order) {
                EXPECT_TRUE(regedit::IsWritableColumn(c.column.field)) << c.column.field;
            }
        }
    }
    // An unknown code throws instead of falling back to some window; 4 is not among the codes
    // above.
    EXPECT_THROW(regwin::RegisterWindow(4), std::out_of_range);
}

// ---- code 5: list, filter, 增行, option words

TEST_F(RegisterWindows, ReceiptListHoldsTheRangeWithItsEndDayAndFiltersTheLoadedRows)
{
    // The order is booked first so that FK0002 can refer to it by its key M1; the list then shows
    // the number XS-2024-001, not the key.
    order("M1", "XS-2024-001", "KH002", "乙公司", "台头B");
    book({"FK0001", &kReceiptRegister, "甲公司", 0, 100, 7});
    book({"FK0002", &kReceiptRegister, "乙公司", 10, 50, 1, "M1"});
    book({"FK0003", &kReceiptRegister, "甲公司", 60, 10, 1});   // before the range
    book({"FK0004", &kPaymentRegister, "甲公司", 0, 10, 1});    // another kind
    // Inserted directly instead of through book(), so no account is booked with the row. FK0005 is
    // of the right kind and dated today, yet it is missing from the expected list below.
    exec("insert into YF_Money_CR (YFID,CRID,CRType,FactoryName,CRTime) values ('FK0005',99,'收款登记','无账户',:d)",
         {{"d", Value(dateText(0))}});

    TRegisterWindow* w = open(5);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->begdate->date(), today.addDays(-50));
    EXPECT_EQ(w->Enddate->date(), today);
    // FK0001 is dated today, the last day of the range, so it proves that the end day counts.
    // FK0003 lies 60 days back and falls out of the 50.
    EXPECT_EQ(listed(*w), (std::vector<std::string>{"FK0001", "FK0002"}));
    EXPECT_EQ(shown(*w, "FK0002", "OrderNo").asString(), "XS-2024-001") << "the order's number";

    // Begin and end on the same day: that day's rows.
    w->begdate->setDate(today);
    // Changing a date does not by itself read rows here; the press does. FK0002, 10 days old,
    // drops out when the range shrinks to today.
    press(*w, "TBRafresh");
    EXPECT_EQ(listed(*w), std::vector<std::string>{"FK0001"});
    w->begdate->setDate(today.addDays(-50));
    press(*w, "TBRafresh");

    // One character is enough for the counterparty, while the order number needs three: XS leaves
    // both rows, XS- leaves FK0002.
    type(*w, "FactoryName", QStringLiteral("乙"));
    EXPECT_EQ(listed(*w), std::vector<std::string>{"FK0002"}) << "the counterparty filters on every change";
    type(*w, "FactoryName", QString());
    type(*w, "OrderNo", QStringLiteral("XS"));
    EXPECT_EQ(listed(*w).size(), 2u) << "two characters do not filter";
    type(*w, "OrderNo", QStringLiteral("XS-"));
    EXPECT_EQ(listed(*w), std::vector<std::string>{"FK0002"});
    press(*w, "TBRafresh");
    // The panel still holds XS- at this point, so two rows prove that the reload does not apply
    // the remaining text again.
    EXPECT_EQ(listed(*w).size(), 2u) << "刷新 switches the filter off";
    EXPECT_EQ(w->findChild<QLineEdit*>("OrderNo")->text(), QStringLiteral("XS-")) << "the panel keeps its text";
    EXPECT_TRUE(app.prompts().empty());
}

// Each case opens a window with its option words, scripts a pick from the counterparty list and
// presses 增行. The checks then compare the row on the screen, the stored row and the account opened
// for the party.
TEST_F(RegisterWindows, AddRowTakesTheCounterpartyFromItsListAndOpensItsAccount)
{
    // Words maps an option number to its text. The list pair is the key and the main type the pick
    // list must be opened with; an empty main type means the list is not narrowed.
    struct Case {
        int code;
        Texts words;
        const char* party;
        std::pair<std::string, std::string> list;  // key, main type
        const char* prefix;
        bool rateOnScreen;
    };
    // Word 13 (对方单位分开) narrows the list to the window's side, 收款 or 付款. Word 11 (人民币) puts a rate
    // of 1 on the screen in window 5 but not in window 15.
    const Case cases[] = {
        {5, {}, "甲公司", {"CustomerNoName", ""}, "FK", false},
        {5, {{11, "人民币"}, {13, "对方单位分开"}}, "甲公司", {"CustomerNoName", "收款"}, "FK", true},
        {21, {{17, " "}}, "丙厂", {"YFFactory", ""}, "FK", false},
        {15, {{11, "人民币"}, {13, "对方单位分开"}}, "丙厂", {"YFFactory", "付款"}, "YF", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Rows and accounts of the previous case must go, because the checks below expect exactly
        // one listed row and an account that is newly opened for the party.
        exec("delete from YF_Money_CR");
        exec("delete from YF_Money_KC");
        if (std::string(c.list.second) != "")
            exec("update KH_ZDY set MainType=:m where ZDYName=:n", {{"m", Value(c.list.second)}, {"n", Value(c.party)}});
        TRegisterWindow* w = open(c.code, c.words);
        ASSERT_TRUE(w);
        // Read before the press, because opening the account takes the next number: the counter
        // must stand exactly one higher afterwards.
        const Value counter = scalar("select CRID from YF_Money_CRID");
        // The answer has to be scripted before the button is pressed, since the pick list opens
        // and is answered inside the press.
        chooseFromList(c.party);
        press(*w, "ToolButton3");
        EXPECT_EQ(listOpened, c.list);
        ASSERT_EQ(w->CDS_HZ.recordCount(), 1);
        const std::string yfid = text::trim(w->CDS_HZ.value("YFID").asString());
        EXPECT_EQ(yfid.substr(0, 2), c.prefix);
        EXPECT_EQ(stored(yfid, "FactoryName").asString(), c.party);
        EXPECT_EQ(stored(yfid, "Filler").asString(), "张三");
        // The stored rate and the rate on the screen differ on purpose. The column stays NULL,
        // while the data set may show 1; the next check reads the data set, where num() turns an
        // empty rate into 0.
        EXPECT_TRUE(stored(yfid, "HuiLv").isNull()) << "增行 stores no rate";
        EXPECT_EQ(num(w->CDS_HZ.value("HuiLv")), c.rateOnScreen ? 1.0 : 0.0);
        EXPECT_EQ(scalar("select CRID from YF_Money_CRID").asInteger(), counter.asInteger() + 1);
        // The row must carry the number of the account just opened, or later edits would move a
        // different balance.
        EXPECT_EQ(w->CDS_HZ.value("CRID").asInteger(), balance(c.party, "CRID").asInteger());
        w->close();
        // Qt holds back deferred deletes until an event loop handles them. Sending them here
        // destroys the closed window before the next case opens its own.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Runs through option words 10, 11 and 12 and checks columns, the caption of the local amount and
// the two edits of the filter panel for each.
TEST_F(RegisterWindows, OptionWordsHideColumnsForGoodAndRenameTheLocalAmount)
{
    // hidden lists column object names; each column not listed must stay visible. A null
    // localCaption skips the caption check.
    struct Case {
        int code;
        Texts words;
        std::vector<const char*> hidden;
        const char* localCaption;
        bool orderEditShown;
        bool headerEditShown;
    };
    // Ordinary blanks around a word are ignored, so the padded 人民币 still counts. With it the
    // currency, rate and amount columns go, and the local amount is then simply called 金额. Window
    // 15 hides no currency columns for the same word.
    const Case cases[] = {
        {5, {}, {}, "本币金额", true, true},
        {5, {{10, "无订单号"}}, {"VOrderNo"}, "本币金额", false, true},
        {5, {{11, " 人民币 "}}, {"VBZ", "VHL", "VYB"}, "金额", true, true},
        {21, {{11, "人民币\xe3\x80\x80"}}, {}, "本币金额", true, true},  // a full-width blank is no word
        {15, {{12, "无抬头"}, {11, "人民币"}}, {"v2Column3"}, nullptr, true, false},
        {52, {{10, "无订单号"}, {11, "人民币"}}, {"VOrderNo", "VBZ", "VHL", "VYB"}, "金额", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        TRegisterWindow* w = open(c.code, c.words);
        ASSERT_TRUE(w);
        // Walks through all columns rather than just the expected ones, so a column hidden by
        // mistake fails as well.
        for (grid::Column* col : w->Tv2->columns()) {
            const bool hide = std::find_if(c.hidden.begin(), c.hidden.end(), [&](const char* n) {
                                  return col->objectName() == QString::fromUtf8(n);
                              }) != c.hidden.end();
            EXPECT_EQ(col->isVisible(), !hide) << col->objectName().toStdString();
            if (hide) {
                EXPECT_FALSE(col->isVisibleForCustomization()) << "the clerk cannot show it again";
            }
        }
        if (c.localCaption) {
            EXPECT_EQ(w->Tv2->columnByName("VBB")->caption(), QString::fromUtf8(c.localCaption));
        }
        // isHidden() tells whether the edit itself was hidden, whatever the state of its parents,
        // which isVisible() would mix in.
        EXPECT_EQ(!w->findChild<QLineEdit*>("OrderNo")->isHidden(), c.orderEditShown);
        // Not each window need have a header edit, so the check applies where one is found.
        if (QLineEdit* header = w->findChild<QLineEdit*>("ComTaiTou")) {
            EXPECT_EQ(!header->isHidden(), c.headerEditShown);
        }
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// ---- code 5: cell edits

TEST_F(RegisterWindows, AmountRateAndLocalAmountEditsStoreTheRowAndMoveItsAccount)
{
    // The three stored values are absolute, accountMove is a difference. Receipts and payments
    // both lower the balance of their party, so a larger local amount gives a negative move.
    struct Case {
        const RegisterKind* kind;
        int code;
        const char* column;
        const char* typed;
        double money, rate, bb;   // stored afterwards
        double accountMove;       // KCBBMoney change
    };
    // Each row starts as 100 at rate 7, which is 700 local. Amount 150 gives 150 x 7 = 1050, so
    // the account moves by 700 - 1050 = -350. A typed local amount of 650 is kept as typed: amount
    // and rate stay 100 and 7, and the account moves by +50.
    const Case cases[] = {
        {&kReceiptRegister, 5, "VYB", "150", 150, 7, 1050, -350},
        {&kReceiptRegister, 5, "VYB", "", 0, 7, 0, 700},
        {&kReceiptRegister, 5, "VHL", "8", 100, 8, 800, -100},
        {&kReceiptRegister, 5, "VHL", "", 100, 0, 0, 700},
        {&kReceiptRegister, 5, "VBB", "650", 100, 7, 650, 50},
        {&kPaymentRegister, 21, "VHL", "8", 100, 8, 800, -100},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " := '" + c.typed + "'");
        const std::string yfid = "FK10" + std::to_string(++n);
        const std::string party = "客户" + std::to_string(n);
        // A party of its own for each case keeps the balances apart, as the rows of earlier cases
        // are not deleted.
        book({yfid, c.kind, party, 0, 100, 7});
        // A second row on the same account makes the balance -720 before the edit. An edit that
        // set the account from the edited row alone would show up in the move.
        book({yfid + "B", c.kind, party, 1, 20, 1});
        const double before = num(balance(party));
        TRegisterWindow* w = open(c.code);
        ASSERT_TRUE(w);
        ASSERT_TRUE(typeCell(*w, yfid, c.column, QString::fromUtf8(c.typed)));
        EXPECT_DOUBLE_EQ(num(stored(yfid, "Money")), c.money);
        EXPECT_DOUBLE_EQ(num(stored(yfid, "HuiLv")), c.rate);
        EXPECT_DOUBLE_EQ(num(stored(yfid, "BBMoney")), c.bb);
        EXPECT_EQ(stored(yfid, "Editer").asString(), "张三");
        EXPECT_FALSE(stored(yfid, "Edittime").isNull());
        // The screen must follow without a refresh, so the shown value is compared as well as the
        // stored one.
        EXPECT_DOUBLE_EQ(num(shown(*w, yfid, "BBMoney")), c.bb);
        EXPECT_DOUBLE_EQ(num(balance(party)) - before, c.accountMove);
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_TRUE(app.prompts().empty());
}

// Tries the same bad text in the amount, rate, local amount and date columns, and expects one
// message for each and no change to row or account.
TEST_F(RegisterWindows, TextThatIsNoValueIsRefusedAndNothingIsWritten)
{
    TRegisterWindow* w = openOneReceipt();
    ASSERT_TRUE(w);
    for (const char* column : {"VYB", "VHL", "VBB", "cxGridDBColumn1"}) {
        SCOPED_TRACE(column);
        app.clearPrompts();
        // The middle character is the letter O, not a zero, so the text is neither a number nor a
        // date.
        EXPECT_FALSE(typeCell(*w, "FK0001", column, QStringLiteral("1O0")));
        ASSERT_EQ(app.prompts().size(), 1u);
        EXPECT_TRUE(app.prompts()[0].text.startsWith(QStringLiteral("无效的")));
    }
    EXPECT_DOUBLE_EQ(num(stored("FK0001", "BBMoney")), 700);
    // An empty Editer proves that no write took place at all, not merely that the old amount was
    // written back.
    EXPECT_TRUE(stored("FK0001", "Editer").isNull());
    EXPECT_DOUBLE_EQ(num(balance("甲公司")), -700);
}

// Every button of a register window (刷新, 过滤, 增行, 删除, 同步, 保存, 导出,
// 关闭) and its close box take the cell being typed first, as leaving the cell
// does; a text the grid refuses stops each of them and stays in its cell.
TEST_F(RegisterWindows, EveryButtonTakesTheCellBeingTypedOrStopsAtATextItRefuses)
{
    // field names the cell to type into and stored the value it must still hold after each button,
    // so both belong to the booked row.
    struct Case {
        int code;
        Row row;
        const char* field;
        double stored;
    };
    // Three kinds of window are covered: 5 writes cells at once, 15 keeps them until 保存, and 43
    // starts without rows. The payable row carries quantity 4 and price 5, which gives its amount
    // of 20.
    const Case cases[] = {
        {5, {"FK0001", &kReceiptRegister, "甲公司", 0, 100, 7}, "Money", 100},
        {15, {"YF0001", &kPayableRegister, "丙厂", 1, 20, 1, "", "", 4, 5}, "Qty", 4},
        {43, {"YS0001", &kReceivableRegister, "乙公司", 1, 100, 1}, "Money", 100},
    };
    // Collects the warnings of the item views during the whole test; the last check requires that
    // none came up, so it has to exist before the first window.
    const clerk::ItemViewWarnings warnings;
    main->show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        book(c.row);
        TRegisterWindow* w = open(c.code);
        ASSERT_TRUE(w);
        // Window 43 does not load when it is shown, so without this press there would be no row to
        // type into.
        press(*w, "TBRafresh");
        QStringList buttons;
        // Taken from the tool bar itself instead of a fixed list, so a button added later is
        // tested too.
        for (ui::ToolButton* b : w->ToolBar1->buttons())
            if (b->isVisibleTo(w))
                buttons << b->objectName();
        buttons << QString();   // the close box
        for (const QString& name : buttons) {
            SCOPED_TRACE(name.isEmpty() ? "close box" : name.toStdString());
            app.clearPrompts();
            const int row = rowOf(*w, c.row.yfid);
            ASSERT_GE(row, 0);
            // The comma is accepted as a thousands separator further down, where 1,500 becomes
            // 1500. Here a single digit follows it, so the text is refused.
            QLineEdit* edit = clerk::typeIntoCell(*w->Tv2, row, c.field, QStringLiteral("1,5"));
            ASSERT_TRUE(edit);
            if (name.isEmpty())
                w->close();
            else
                clerk::click(*w, name.toUtf8().constData());
            // Exactly one box, the refusal. A second box or a dialog would mean that the button
            // went on with its own work, such as the question before a delete or the field chooser
            // of the export.
            EXPECT_EQ(prompts::texts(app, ui::Prompt::Kind::MessageBox), std::vector<std::string>{"无效的数值: 1,5."});
            EXPECT_TRUE(prompts::texts(app, ui::Prompt::Kind::Dialog).empty());
            // The same editor object must still be open. A new editor with the same text would
            // mean that the cell had been left and entered again.
            EXPECT_EQ(clerk::openCellEditor(*w->Tv2), edit);
            EXPECT_EQ(edit->text(), QStringLiteral("1,5"));
            EXPECT_DOUBLE_EQ(num(stored(c.row.yfid, c.field)), c.stored);
            // An unchanged position shows that the row was neither deleted nor moved by a reload.
            EXPECT_EQ(rowOf(*w, c.row.yfid), row);
            EXPECT_TRUE(w->isVisible());
            // Escape drops the refused text. Otherwise the next button in the loop would start
            // with an editor that is already open.
            QTest::keyClick(edit, Qt::Key_Escape);
        }
        // Guards against a loop that ran over too few names; the count includes the empty name of
        // the close box.
        ASSERT_GE(buttons.size(), 7);
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // 刷新 stores the amount typed before it reads the rows again; the
    // payable window's 保存 stores the quantity typed.
    TRegisterWindow* w = open(5);
    ASSERT_TRUE(w);
    clerk::typeIntoCell(*w->Tv2, rowOf(*w, "FK0001"), "Money", QStringLiteral("1,500"));
    // The order matters: if the rows were read before the cell was stored, the reload would bring
    // back 100 and the typed amount would be lost.
    clerk::click(*w, "TBRafresh");
    EXPECT_DOUBLE_EQ(num(stored("FK0001", "Money")), 1500);
    EXPECT_DOUBLE_EQ(num(shown(*w, "FK0001", "Money")), 1500);
    w = open(15);
    ASSERT_TRUE(w);
    clerk::typeIntoCell(*w->Tv2, rowOf(*w, "YF0001"), "Qty", QStringLiteral("10"));
    // Queued before the click, because 保存 asks its question within the click.
    yes();
    clerk::click(*w, "ToolButton5");
    EXPECT_DOUBLE_EQ(num(stored("YF0001", "Qty")), 10);
    // The quantity of 10 is multiplied by the booked price of 5.
    EXPECT_DOUBLE_EQ(num(stored("YF0001", "Money")), 50);
    EXPECT_TRUE(warnings.seen().isEmpty()) << warnings.seen().join(u'\n').toStdString();
}

// Every case ends in one message box and leaves the row at 100, 7 and 700 in the table and on the
// screen, whether the database refused the write or the number was rejected beforehand.
TEST_F(RegisterWindows, ARefusedWriteShowsTheWindowsMessageAndTheStoredRow)
{
    // otherRow is 0 when no second row is wanted. In detail, nullptr demands an empty detail,
    // while an empty string demands some text without saying which.
    struct Case {
        const char* what;
        const char* column;
        const char* typed;
        double otherRow;          // a second row on the account (local amount)
        const char* refusal;      // the trigger's text, or none
        std::string message;
        ui::MsgIcon icon;
        const char* detail;       // in the box's detail (nullptr: no detail)
    };
    // In the second case the balance starts at -99,999,999,700. Typing 1000 at rate 7 makes the
    // row 7000 instead of 700 and would bring the account to -100,000,006,000. In the last case
    // 100 x 1e13 gives a local amount of 1e15, although the rate itself is a readable number.
    const Case cases[] = {
        {"the database refuses the row", "VYB", "150", 0, "金额已锁定", regedit::kWriteFailed, ui::MsgIcon::Error,
         "金额已锁定"},
        {"the account would leave the range", "VYB", "1000", 99999999000, nullptr, regedit::kWriteFailed,
         ui::MsgIcon::Error, ""},
        {"a typed 1e305", "VYB", "1e305", 0, nullptr, regedit::kBadNumber, ui::MsgIcon::None, nullptr},
        {"a typed -1e20", "VBB", "-1e20", 0, nullptr, regedit::kBadNumber, ui::MsgIcon::None, nullptr},
        {"a local amount beyond the column", "VHL", "1e13", 0, nullptr, regedit::kBadNumber, ui::MsgIcon::None,
         nullptr},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string yfid = "FK10" + std::to_string(++n);
        const std::string party = "客户" + std::to_string(n);
        book({yfid, &kReceiptRegister, party, 0, 100, 7});
        if (c.otherRow)
            book({yfid + "B", &kReceiptRegister, party, 1, c.otherRow, 1});
        const double before = num(balance(party));
        // The trigger is created after the rows are booked and is removed at the end of the case,
        // so it can stop the typed edit alone.
        if (c.refusal)
            refuseWrites("NoMoney", "update of Money", "YF_Money_CR", c.refusal);
        TRegisterWindow* w = open(5);
        ASSERT_TRUE(w);
        app.clearPrompts();
        typeCell(*w, yfid, c.column, QString::fromUtf8(c.typed));
        ASSERT_EQ(app.prompts().size(), 1u);
        EXPECT_EQ(app.prompts()[0].text.toStdString(), c.message);
        EXPECT_EQ(app.prompts()[0].icon, c.icon);
        if (c.detail) {
            // Each text contains the empty string, so for the range case this check is the one
            // that proves something about the detail.
            EXPECT_FALSE(app.prompts()[0].detail.isEmpty()) << "the database's own text";
            EXPECT_TRUE(app.prompts()[0].detail.contains(QString::fromUtf8(c.detail)));
        } else {
            EXPECT_TRUE(app.prompts()[0].detail.isEmpty());
        }
        EXPECT_DOUBLE_EQ(num(stored(yfid, "Money")), 100);
        EXPECT_DOUBLE_EQ(num(stored(yfid, "HuiLv")), 7);
        // The typed value must not stay on the screen in this window, since the clerk would take
        // it for stored.
        EXPECT_DOUBLE_EQ(num(shown(*w, yfid, "Money")), 100) << "the screen shows what is stored";
        EXPECT_DOUBLE_EQ(num(shown(*w, yfid, "HuiLv")), 7);
        EXPECT_DOUBLE_EQ(num(shown(*w, yfid, "BBMoney")), 700);
        EXPECT_DOUBLE_EQ(num(balance(party)), before) << "row and account together or not at all";
        if (c.refusal)
            allowWrites("NoMoney", "YF_Money_CR");
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The row vanishes after the window has loaded it, as when another clerk deletes it, so the edit
// meets a row that is on the screen but no longer in the table.
TEST_F(RegisterWindows, AnEditOfARowDeletedMeanwhileIsRefusedClearly)
{
    book({"FK0001", &kReceiptRegister, "甲公司", 0, 100, 7});
    book({"FK0002", &kReceiptRegister, "甲公司", 0, 10, 1});
    TRegisterWindow* w = open(5);
    ASSERT_TRUE(w);
    exec("delete from YF_Money_CR where YFID='FK0002'");
    typeCell(*w, "FK0002", "VHL", QStringLiteral("3"));
    EXPECT_EQ(messages(), std::vector<std::string>{regedit::kRowGone});
    // The direct delete does not touch the account, which still stands at -700 - 10. Had the edit
    // gone through to the account, the rate of 3 would have made it -730.
    EXPECT_DOUBLE_EQ(num(balance("甲公司")), -710) << "no account change";
}

// Covers cells that are not amounts: a typed date, two cells filled from pick lists, a cancelled
// pick and a cleared date. None of them needs a save.
TEST_F(RegisterWindows, DateAndLookupCellsAreWrittenAtOnceWithTheOperator)
{
    TRegisterWindow* w = openOneReceipt({{12, "项目分开"}});
    ASSERT_TRUE(w);
    const QString day = today.addDays(-2).toString(QStringLiteral("yyyy-MM-dd"));
    // Two days back stays inside the range and differs from the booked day, so the stored date can
    // come only from this edit.
    ASSERT_TRUE(typeCell(*w, "FK0001", "cxGridDBColumn1", day));
    EXPECT_EQ(stored("FK0001", "CRTime").asDateTime().toDateString(), day.toStdString());
    EXPECT_EQ(stored("FK0001", "Editer").asString(), "张三");

    chooseFromList("货款");
    ASSERT_TRUE(pressCell(*w, "FK0001", "cxGridDBColumn3"));
    EXPECT_EQ(listOpened, (std::pair<std::string, std::string>{"YFName", "收款"}));
    // One pick writes two columns, the code and the name, which must stay together.
    EXPECT_EQ(stored("FK0001", "YFCode").asString(), "SY001");
    EXPECT_EQ(stored("FK0001", "YFName").asString(), "货款");
    EXPECT_EQ(shown(*w, "FK0001", "YFName").asString(), "货款");

    chooseFromList("美元");
    ASSERT_TRUE(pressCell(*w, "FK0001", "VBZ"));
    EXPECT_EQ(listOpened, (std::pair<std::string, std::string>{"BZType", ""}));
    EXPECT_EQ(stored("FK0001", "BZType").asString(), "美元");

    // A cancelled pick changes nothing.
    app.scriptDialog([](ui::Form& f) { f.close(); });
    pressCell(*w, "FK0001", "VBZ");
    EXPECT_EQ(stored("FK0001", "BZType").asString(), "美元");

    ASSERT_TRUE(typeCell(*w, "FK0001", "cxGridDBColumn1", QString()));
    EXPECT_TRUE(stored("FK0001", "CRTime").isNull()) << "an empty date is stored as NULL";
    // Pick windows are recorded as prompts too. The three are 货款, 美元 and the cancelled one, so no
    // message box appeared along the way.
    EXPECT_TRUE(app.prompts().size() == 3u) << "three pick windows, no box";
}

// Goes through refusal, a delete that leaves the account, a delete that removes it, and a delete
// of a row that is already gone.
TEST_F(RegisterWindows, DeleteAsksAndTakesTheAccountWithItsLastRow)
{
    book({"FK0001", &kReceiptRegister, "甲公司", 0, 100, 7});
    book({"FK0002", &kReceiptRegister, "甲公司", 1, 10, 1});
    book({"FK0003", &kReceiptRegister, "乙公司", 1, 10, 2});
    TRegisterWindow* w = open(5);
    ASSERT_TRUE(w);

    // The button works on the current record of the data set, so the row has to be made current
    // first.
    w->CDS_HZ.moveTo(rowOf(*w, "FK0001"));
    no();
    press(*w, "TBDel");
    ASSERT_EQ(app.prompts().size(), 1u);
    EXPECT_EQ(app.prompts()[0].text, QStringLiteral("确定要删除数据吗？"));
    EXPECT_EQ(app.prompts()[0].icon, ui::MsgIcon::Question);
    EXPECT_FALSE(stored("FK0001", "YFID").isNull());

    yes();
    press(*w, "TBDel");
    EXPECT_TRUE(stored("FK0001", "YFID").isNull());
    EXPECT_EQ(rowOf(*w, "FK0001"), -1);
    // The account held -710; taking back the 700 of FK0001 leaves the -10 of FK0002.
    EXPECT_DOUBLE_EQ(num(balance("甲公司")), -10) << "one of two rows: the account stays";

    w->CDS_HZ.moveTo(rowOf(*w, "FK0003"));
    yes();
    press(*w, "TBDel");
    EXPECT_FALSE(accountExists("乙公司")) << "the last row takes its account";

    // A row deleted meanwhile: refused, the account untouched.
    exec("delete from YF_Money_CR where YFID='FK0002'");
    // FK0002 is still on the screen after the direct delete, so it can be made current and the
    // button tried on it.
    w->CDS_HZ.moveTo(rowOf(*w, "FK0002"));
    app.clearPrompts();
    yes();
    press(*w, "TBDel");
    EXPECT_EQ(messages().back(), regedit::kRowGone);
    // The balance is not reduced a second time: the delete found no stored row, so nothing was
    // taken back from the account.
    EXPECT_DOUBLE_EQ(num(balance("甲公司")), -10);
}

// A 增行 whose row could not be stored leaves nothing behind: no row on the
// screen that no edit could reach, no account.
TEST_F(RegisterWindows, FailedAddRowLeavesNoRowBehind)
{
    TRegisterWindow* w = openOneReceipt();
    ASSERT_TRUE(w);
    // The trigger refuses inserts into the register table, so the step fails after the party has
    // been picked. The account for 乙公司 must not remain either.
    refuseWrites("NoRow", "insert", "YF_Money_CR", "x");
    chooseFromList("乙公司");
    press(*w, "ToolButton3");
    EXPECT_EQ(messages().back(), "增行失败!");
    ASSERT_EQ(w->CDS_HZ.recordCount(), 1);
    // If the failed new row had stayed current, it would have no number, and the next edit would
    // find nothing to write to.
    EXPECT_FALSE(text::trim(w->CDS_HZ.value("YFID").asString()).empty()) << "the stored row stays current";
    EXPECT_FALSE(accountExists("乙公司"));
    EXPECT_EQ(scalar("select count(*) from YF_Money_CR").asInteger(), 1);
    EXPECT_DOUBLE_EQ(num(balance("甲公司")), -700);
}

// Closing the form directly must not write the layout file; the 关闭 button must. The first half
// therefore checks that the file is absent before the second half creates it.
TEST_F(RegisterWindows, LayoutIsStoredOnlyThroughClose)
{
    const QString file = app.appDir() + QStringLiteral("/Layout/财务管理/收款登记.dbg");
    TRegisterWindow* w = open(5);
    ASSERT_TRUE(w);
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(QFile::exists(file));
    w = open(5);
    ASSERT_TRUE(w);
    press(*w, "TBClose");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(QFile::exists(file));
    // Checked after the deferred deletes have run, so the button really has ended the window.
    EXPECT_TRUE(app.forms().empty());
}

// ---- code 52

TEST_F(RegisterWindows, ReceiptByOrderOpensEmptyAndSearchesOrdersFromFourCharacters)
{
    order("M1", "XS-2024-001", "KH002", "乙公司", "台头B");
    // 200 days old, far outside the range of 50, so that finding it proves that the order search
    // ignores the dates.
    book({"FK0001", &kReceiptRegister, "乙公司", 200, 100, 7, "M1"});
    book({"FK0002", &kReceiptRegister, "甲公司", 0, 100, 7});
    TRegisterWindow* w = open(52);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->CDS_HZ.recordCount(), 0);
    press(*w, "ToolButton2");
    type(*w, "FactoryName", QStringLiteral("甲"));
    EXPECT_EQ(w->CDS_HZ.recordCount(), 0) << "过滤 does nothing before a load";
    type(*w, "FactoryName", QString());
    // The limit here is four characters, against three in the payable window. The text may match
    // anywhere: 2024 lies in the middle of XS-2024-001.
    type(*w, "OrderNo", QStringLiteral("-20"));
    enter(*w, "OrderNo");
    EXPECT_EQ(w->CDS_HZ.recordCount(), 0) << "three characters do nothing";
    type(*w, "OrderNo", QStringLiteral("2024"));
    enter(*w, "OrderNo");
    EXPECT_EQ(listed(*w), std::vector<std::string>{"FK0001"}) << "any date";
}

// The two computed columns belong to the order of the receipt, not to the receipt: the receivable
// is the sum of its sales amounts, and the balance takes off what was received for it.
TEST_F(RegisterWindows, ReceiptByOrderShowsTheOrdersReceivableAndOpenBalance)
{
    order("M1", "XS-2024-001", "KH002", "乙公司", "台头B");
    Row sale{"YS0001", &kReceivableRegister, "乙公司", 5, 6000, 1, "M1"};
    sale.yfName = "销售金额";
    book(sale);
    sale.yfid = "YS0002";
    sale.money = 4000;
    book(sale);
    // Belongs to the same order but is freight, not 销售金额, so its 999 must not enter the sum.
    Row other{"YS0003", &kReceivableRegister, "乙公司", 5, 999, 1, "M1"};
    other.yfName = "运费";
    book(other);
    book({"FK0001", &kReceiptRegister, "乙公司", 1, 2500, 1, "M1"});
    // 90 days old and therefore not listed, yet it still counts against the open balance of the
    // order.
    book({"FK0002", &kReceiptRegister, "乙公司", 90, 1500, 1, "M1"});
    book({"FK0003", &kReceiptRegister, "甲公司", 1, 10, 1});
    TRegisterWindow* w = open(52);
    ASSERT_TRUE(w);
    press(*w, "TBRafresh");
    EXPECT_EQ(listed(*w), (std::vector<std::string>{"FK0001", "FK0003"}));
    // 6000 + 4000 from the two sales rows.
    EXPECT_DOUBLE_EQ(num(shown(*w, "FK0001", "YSK")), 10000);
    // 10000 - 2500 - 1500, with the unlisted receipt included.
    EXPECT_DOUBLE_EQ(num(shown(*w, "FK0001", "YSKYE")), 6000);
    EXPECT_DOUBLE_EQ(num(shown(*w, "FK0003", "YSK")), 0);
    EXPECT_DOUBLE_EQ(num(shown(*w, "FK0003", "YSKYE")), 0);
}

// A rate typed into a receipt also revalues the receivables of its order, for whichever party they
// are booked. The second half makes the receipt's own update fail to show that all of it is undone
// together.
TEST_F(RegisterWindows, ReceiptRateGoesToTheOrdersReceivablesInOneTransaction)
{
    order("M1", "XS-2024-001", "KH002", "乙公司", "台头B");
    book({"YS0001", &kReceivableRegister, "乙公司", 5, 1000, 6});
    // Links the receivable to the order after booking. YS0003 gets no link and serves as the row
    // that must keep its rate of 6.
    exec("update YF_Money_CR set MainId='M1' where YFID='YS0001'");
    book({"YS0002", &kReceivableRegister, "丁公司", 5, 200, 6, "M1"});
    book({"YS0003", &kReceivableRegister, "乙公司", 5, 50, 6});            // another order
    book({"FK0001", &kReceiptRegister, "乙公司", 1, 100, 7, "M1"});
    TRegisterWindow* w = open(52);
    ASSERT_TRUE(w);
    press(*w, "TBRafresh");
    ASSERT_TRUE(typeCell(*w, "FK0001", "VHL", QStringLiteral("6.5")));
    // The new rate is written to the receivable as well: 1000 x 6.5 = 6500 for YS0001 and 200 x
    // 6.5 = 1300 for YS0002.
    EXPECT_DOUBLE_EQ(num(stored("YS0001", "HuiLv")), 6.5);
    EXPECT_DOUBLE_EQ(num(stored("YS0001", "BBMoney")), 6500);
    EXPECT_DOUBLE_EQ(num(stored("YS0002", "BBMoney")), 1300);
    EXPECT_DOUBLE_EQ(num(stored("YS0003", "BBMoney")), 300) << "another order keeps its rate";
    EXPECT_DOUBLE_EQ(num(stored("FK0001", "BBMoney")), 650);
    // Receivables raise the balance and receipts lower it, so the account stands at 6150.
    EXPECT_DOUBLE_EQ(num(balance("乙公司")), 6500 + 300 - 650);
    EXPECT_DOUBLE_EQ(num(balance("丁公司")), 1300);

    // A failing receipt update takes the order's receivables back with it.
    refuseWrites("NoRate", "update of HuiLv", "YF_Money_CR", "x", "NEW.YFID='FK0001'");
    typeCell(*w, "FK0001", "VHL", QStringLiteral("9"));
    EXPECT_DOUBLE_EQ(num(stored("YS0001", "HuiLv")), 6.5);
    EXPECT_DOUBLE_EQ(num(balance("乙公司")), 6500 + 300 - 650);
    EXPECT_DOUBLE_EQ(num(shown(*w, "FK0001", "HuiLv")), 6.5);
}

// Checks the cells of window 52 that carry no amount: the check box, the remark and the payment
// header.
TEST_F(RegisterWindows, AgencyHeaderAndNoteCellsOfTheReceiptByOrder)
{
    book({"FK0001", &kReceiptRegister, "甲公司", 1, 100, 7});
    TRegisterWindow* w = open(52);
    ASSERT_TRUE(w);
    press(*w, "TBRafresh");
    grid::Column* agency = w->Tv2->columnByName("v2Column1");
    // The box stores 1 on the first toggle and 0 on the second; both clicks are written at once.
    ASSERT_TRUE(w->Tv2->toggleCheck(rowOf(*w, "FK0001"), agency));
    EXPECT_EQ(stored("FK0001", "YFDefFlag1").asInteger(), 1);
    ASSERT_TRUE(w->Tv2->toggleCheck(rowOf(*w, "FK0001"), agency));
    EXPECT_EQ(stored("FK0001", "YFDefFlag1").asInteger(), 0);
    ASSERT_TRUE(typeCell(*w, "FK0001", "v2Column2", QStringLiteral(" 预收 ")));
    // Blanks around the remark are cut off before it is stored.
    EXPECT_EQ(stored("FK0001", "Note").asString(), "预收");
    ASSERT_TRUE(typeCell(*w, "FK0001", "v2Column2", QString()));
    // This window stores a cleared remark as NULL, while the payment window below stores empty
    // text.
    EXPECT_TRUE(stored("FK0001", "Note").isNull());
    ASSERT_TRUE(typeCell(*w, "FK0001", "v2ZFTT", QString::fromUtf8(kPayHeader)));
    EXPECT_EQ(stored("FK0001", "ComTaiTou").asString(), kPayHeader);
}

// ---- code 21

TEST_F(RegisterWindows, PaymentMethodNoteAndReplacementOfThePaymentWindow)
{
    book({"FK0001", &kPaymentRegister, "丙厂", 0, 100, 1});
    book({"FK0002", &kPaymentRegister, "丙厂", 1, 50, 1});
    book({"FK0003", &kPaymentRegister, "戊厂", 2, 70, 1});
    TRegisterWindow* w = open(21);
    ASSERT_TRUE(w);
    chooseFromList("电汇");
    ASSERT_TRUE(pressCell(*w, "FK0001", "v2Column2"));
    EXPECT_EQ(listOpened, (std::pair<std::string, std::string>{"PayMent", "财务"}));
    EXPECT_EQ(stored("FK0001", "PayMent").asString(), "电汇");

    // A remark is typed first so that clearing it is a real change; the column then holds empty
    // text.
    ASSERT_TRUE(typeCell(*w, "FK0002", "v2Column1", QStringLiteral("x")));
    ASSERT_TRUE(typeCell(*w, "FK0002", "v2Column1", QString()));
    ASSERT_FALSE(stored("FK0002", "Note").isNull()) << "an empty remark is stored as empty text";
    EXPECT_EQ(stored("FK0002", "Note").asString(), "");

    // Replacement from an amount column does nothing, without a question.
    type(*w, "FactoryName", QStringLiteral("丙"));
    ASSERT_EQ(w->CDS_HZ.recordCount(), 2);
    app.clearPrompts();
    w->CDS_HZ.moveTo(rowOf(*w, "FK0001"));
    // The focused column decides what the button replaces, and the current record gives the value.
    w->Tv2->setFocusedColumn(w->Tv2->columnByName("VYB"));
    press(*w, "ToolButton4");
    EXPECT_TRUE(app.prompts().empty());

    ASSERT_TRUE(typeCell(*w, "FK0001", "v2Column1", QStringLiteral("月结")));
    w->Tv2->setFocusedColumn(w->Tv2->columnByName("v2Column1"));
    no();
    press(*w, "ToolButton4");
    EXPECT_EQ(messages().back(), "确定要执行操作吗？");
    // After the answer no, FK0002 still has its empty remark.
    EXPECT_EQ(stored("FK0002", "Note").asString(), "");
    yes();
    press(*w, "ToolButton4");
    EXPECT_EQ(stored("FK0002", "Note").asString(), "月结");
    EXPECT_EQ(shown(*w, "FK0002", "Note").asString(), "月结");
    EXPECT_TRUE(stored("FK0003", "Note").isNull()) << "only the rows that passed the filter";

    // All or none: a row that cannot take the remark stops every row.
    refuseWrites("NoNote", "update of Note", "YF_Money_CR", "x", "NEW.YFID='FK0002'");
    w->CDS_HZ.moveTo(rowOf(*w, "FK0001"));
    w->Tv2->setFocusedColumn(w->Tv2->columnByName("v2Column1"));
    // Sets the remark in the data set without going through the cell, so 现结 is on the screen but
    // not stored. If FK0001 held 现结 afterwards, the replacement would have been written in part.
    w->CDS_HZ.edit();
    w->CDS_HZ.setValue("Note", Value("现结"));
    w->CDS_HZ.post();
    yes();
    press(*w, "ToolButton4");
    EXPECT_EQ(stored("FK0001", "Note").asString(), "月结");
    EXPECT_EQ(stored("FK0002", "Note").asString(), "月结");
}

// ---- code 15

TEST_F(RegisterWindows, PayableEditsStayOnScreenUntilSave)
{
    // The last two values are quantity 4 and price 5, matching the amount of 20.
    book({"YF0001", &kPayableRegister, "丙厂", 1, 20, 1, "", "", 4, 5});
    TRegisterWindow* w = open(15);
    ASSERT_TRUE(w);
    EXPECT_EQ(listed(*w), std::vector<std::string>{"YF0001"});
    // The screen recomputes the amount at once, 10 x 5 = 50, while the table keeps the old
    // quantity until the save.
    ASSERT_TRUE(typeCell(*w, "YF0001", "cxGridDBColumn5", QStringLiteral("10")));
    EXPECT_DOUBLE_EQ(num(shown(*w, "YF0001", "Money")), 50);
    EXPECT_DOUBLE_EQ(num(stored("YF0001", "Qty")), 4) << "nothing stored before 保存";
    press(*w, "TBRafresh");
    EXPECT_DOUBLE_EQ(num(shown(*w, "YF0001", "Qty")), 4) << "刷新 brings back the stored row";

    ASSERT_TRUE(typeCell(*w, "YF0001", "cxGridDBColumn5", QStringLiteral("10")));
    ASSERT_TRUE(typeCell(*w, "YF0001", "v2Note", QStringLiteral("  首批 ")));
    // The save works with the current record, so the edited row is made current before the button
    // is pressed.
    w->CDS_HZ.moveTo(rowOf(*w, "YF0001"));
    no();
    press(*w, "ToolButton5");
    EXPECT_EQ(messages().back(), "确定要保存数据吗？");
    EXPECT_DOUBLE_EQ(num(stored("YF0001", "Qty")), 4);
    yes();
    press(*w, "ToolButton5");
    EXPECT_DOUBLE_EQ(num(stored("YF0001", "Qty")), 10);
    EXPECT_DOUBLE_EQ(num(stored("YF0001", "Money")), 50);
    EXPECT_DOUBLE_EQ(num(stored("YF0001", "BBMoney")), 50);
    EXPECT_EQ(stored("YF0001", "Note").asString(), "首批");
    // A payable raises the balance of its party, and the amount in the original currency, KCMoney,
    // moves along with the local one.
    EXPECT_DOUBLE_EQ(num(balance("丙厂")), 50);
    EXPECT_DOUBLE_EQ(num(balance("丙厂", "KCMoney")), 50);

    // Cleared quantity is stored as 0, a cleared remark as NULL.
    ASSERT_TRUE(typeCell(*w, "YF0001", "cxGridDBColumn5", QString()));
    ASSERT_TRUE(typeCell(*w, "YF0001", "v2Note", QString()));
    yes();
    press(*w, "ToolButton5");
    // num() would read NULL as 0, so the stored zero has to be told apart from an empty column
    // first.
    ASSERT_FALSE(stored("YF0001", "Qty").isNull());
    EXPECT_DOUBLE_EQ(num(stored("YF0001", "Qty")), 0);
    EXPECT_TRUE(stored("YF0001", "Note").isNull());
    // With quantity 0 the amount becomes 0 x 5, and the account follows it down from 50.
    EXPECT_DOUBLE_EQ(num(balance("丙厂")), 0);
}

// Unlike windows that write each cell at once, the payable window keeps the typed values after a
// failed save, so the clerk can press 保存 again without retyping.
TEST_F(RegisterWindows, FailedPayableSaveKeepsTheEditsForASecondTry)
{
    book({"YF0001", &kPayableRegister, "丙厂", 1, 20, 1, "", "", 4, 5});
    TRegisterWindow* w = open(15);
    ASSERT_TRUE(w);
    ASSERT_TRUE(typeCell(*w, "YF0001", "VYB", QStringLiteral("80")));
    refuseWrites("NoSave", "update", "YF_Money_CR", "x");
    yes();
    press(*w, "ToolButton5");
    EXPECT_EQ(messages().back(), "保存失败!");
    EXPECT_DOUBLE_EQ(num(stored("YF0001", "Money")), 20);
    EXPECT_DOUBLE_EQ(num(shown(*w, "YF0001", "Money")), 80);
    // With the trigger gone the same press succeeds with the amount still on the screen; nothing
    // is typed in between.
    allowWrites("NoSave", "YF_Money_CR");
    yes();
    press(*w, "ToolButton5");
    EXPECT_DOUBLE_EQ(num(stored("YF0001", "Money")), 80);
    EXPECT_DOUBLE_EQ(num(balance("丙厂")), 80);
}

// A row marked 自动生成 refuses its lookup cells but accepts a new amount, and its delete puts an
// extra question before the usual one.
TEST_F(RegisterWindows, AutomaticPayableRowsRefuseLookupsAndAskTwiceBeforeDelete)
{
    book({"YF0001", &kPayableRegister, "丙厂", 1, 20, 1, "", "自动生成", 4, 5});
    TRegisterWindow* w = open(15);
    ASSERT_TRUE(w);
    for (const char* column : {"cxGridDBColumn3", "VOrderNo"}) {
        app.clearPrompts();
        pressCell(*w, "YF0001", column);
        EXPECT_EQ(messages(), std::vector<std::string>{"自动生成的数据不能修改!"}) << column;
    }
    ASSERT_TRUE(typeCell(*w, "YF0001", "VYB", QStringLiteral("30"))) << "amounts may change";
    w->CDS_HZ.moveTo(rowOf(*w, "YF0001"));
    app.clearPrompts();
    // A no to the first question ends the delete, so a single message is recorded.
    no();
    press(*w, "TBDel");
    EXPECT_EQ(messages(), std::vector<std::string>{"此数据是自动生成，确定要执行操作吗？"});
    // Two answers are queued, one for each question. The no to the second one must still keep the
    // row.
    yes();
    no();
    press(*w, "TBDel");
    EXPECT_FALSE(stored("YF0001", "YFID").isNull());
    yes();
    yes();
    press(*w, "TBDel");
    EXPECT_TRUE(stored("YF0001", "YFID").isNull());
    // It was the party's one row, so the account goes with it.
    EXPECT_FALSE(accountExists("丙厂"));
}

// Copies the price of the current row to the listed rows, recomputes each amount from that row's
// own quantity and brings the accounts of both parties into line.
TEST_F(RegisterWindows, PayablePriceReplacementStoresPriceTimesQuantityAndRecomputes)
{
    book({"YF0001", &kPayableRegister, "丙厂", 1, 20, 1, "", "", 4, 5});
    // Has no quantity but an amount of 9, so the test shows what the replacement makes of an empty
    // quantity.
    book({"YF0002", &kPayableRegister, "丙厂", 2, 9, 1, "", "", std::nullopt, 3});
    book({"YF0003", &kPayableRegister, "戊厂", 2, 30, 1, "", "", 10, 3});
    TRegisterWindow* w = open(15);
    ASSERT_TRUE(w);
    ASSERT_EQ(w->CDS_HZ.recordCount(), 3);
    w->CDS_HZ.moveTo(rowOf(*w, "YF0003"));
    w->Tv2->setFocusedColumn(w->Tv2->columnByName("cxGridDBColumn5"));
    app.clearPrompts();
    press(*w, "ToolButton4");
    EXPECT_TRUE(app.prompts().empty()) << "数量 is not replaced";

    // Typed on the screen and not saved; the replacement takes the value from there.
    ASSERT_TRUE(typeCell(*w, "YF0003", "v2Column1", QStringLiteral("2.5")));
    w->CDS_HZ.moveTo(rowOf(*w, "YF0003"));
    w->Tv2->setFocusedColumn(w->Tv2->columnByName("v2Column1"));
    yes();
    press(*w, "ToolButton4");
    EXPECT_DOUBLE_EQ(num(stored("YF0001", "Price")), 2.5);
    // 2.5 x 4 for this row; YF0003 with quantity 10 gets 25 from the same price.
    EXPECT_DOUBLE_EQ(num(stored("YF0001", "Money")), 10);
    EXPECT_DOUBLE_EQ(num(stored("YF0001", "BBMoney")), 10);
    ASSERT_FALSE(stored("YF0002", "Money").isNull()) << "an empty quantity counts as 0";
    EXPECT_DOUBLE_EQ(num(stored("YF0002", "Money")), 0);
    EXPECT_DOUBLE_EQ(num(stored("YF0003", "Money")), 25);
    // 10 from YF0001 and 0 from YF0002. The old 9 of the second row is gone from the account too.
    EXPECT_DOUBLE_EQ(num(balance("丙厂")), 10);
    EXPECT_DOUBLE_EQ(num(balance("丙厂", "KCMoney")), 10);
    EXPECT_DOUBLE_EQ(num(balance("戊厂")), 25);
}

// The order search replaces the list: the recent row disappears and the row of the order appears,
// although it is 200 days old.
TEST_F(RegisterWindows, PayableOrderSearchFromThreeCharacters)
{
    order("M1", "XS-2024-001", "KH002", "乙公司", "台头B");
    book({"YF0001", &kPayableRegister, "丙厂", 200, 20, 1, "M1"});
    book({"YF0002", &kPayableRegister, "丙厂", 1, 20, 1});
    TRegisterWindow* w = open(15);
    ASSERT_TRUE(w);
    EXPECT_EQ(listed(*w), std::vector<std::string>{"YF0002"});
    type(*w, "OrderNo", QStringLiteral("01"));
    enter(*w, "OrderNo");
    EXPECT_EQ(listed(*w), std::vector<std::string>{"YF0002"}) << "two characters do nothing";
    type(*w, "OrderNo", QStringLiteral("001"));
    // The search runs on the Enter key, not on each typed character.
    enter(*w, "OrderNo");
    EXPECT_EQ(listed(*w), std::vector<std::string>{"YF0001"});
}

// ---- header list, export and the order picks

TEST_F(RegisterWindows, HeaderColumnsListThePaymentHeadersAndAnEmptyItem)
{
    for (int code : {52, 21, 15}) {
        SCOPED_TRACE(code);
        TRegisterWindow* w = open(code);
        ASSERT_TRUE(w);
        QStringList items;
        for (const grid::PickItem& i : w->Tv2->columnByField("ComTaiTou")->pickItems())
            items << i.text;
        // The items must come in this order, with the empty one last; choosing it is the way to
        // leave the header blank.
        EXPECT_EQ(items, (QStringList{QStringLiteral("台头A"), QStringLiteral("台头B"), QString()}));
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The button does nothing on an empty list. With a row it opens the field chooser, which must
// carry the title from the window's entry in the register.
TEST_F(RegisterWindows, ExportOpensTheFieldChooserUnderTheWindowsTitleOnlyWithRows)
{
    TRegisterWindow* w = open(5);
    ASSERT_TRUE(w);
    press(*w, "ToolButton1");
    EXPECT_TRUE(app.prompts().empty()) << "an empty list exports nothing";
    // Booked behind the open window, so the list has to be refreshed before the export can find
    // the row.
    book({"FK0001", &kReceiptRegister, "甲公司", 0, 100, 7});
    press(*w, "TBRafresh");
    QString title;
    // The script runs inside the press below and keeps the title in a local variable, because the
    // dialog is closed by the time the checks run.
    answerWith<TfrmSelExportField>([&](TfrmSelExportField& f) {
        title = f.ExportTitle;
        f.close();
    });
    press(*w, "ToolButton1");
    ASSERT_EQ(app.prompts().size(), 1u);
    EXPECT_EQ(app.prompts()[0].kind, ui::Prompt::Kind::Dialog);
    EXPECT_EQ(app.prompts()[0].caption, QStringLiteral("字段导出选择"));
    EXPECT_EQ(title, QStringLiteral("付款列表"));
}

// The order picks of the windows, through the production-order picker.
class OrderPicks : public RegisterWindows {
protected:
    // Scripts the picker that the next press on an order cell opens: it searches the number with
    // Return, requires a single hit and takes it. Call it before pressCell().
    void pickOrder(const char* number)
    {
        answerWith<TfrmProductOrderNewList>([number](TfrmProductOrderNewList& p) {
            EXPECT_TRUE(p.AllOrders) << "every register window picks from every operator's orders";
            p.OrderNoM->setText(QString::fromUtf8(number));
            QTest::keyClick(p.OrderNoM, Qt::Key_Return);
            // A failed ASSERT leaves this lambda and not the test, so the button is then not
            // clicked and the test body goes on to its own checks.
            ASSERT_EQ(p.Order_Main.recordCount(), 1);
            p.ToolButton3->click();
        });
    }
};

// The same pick has two effects. In window 52 the receipt also takes the customer and header of
// the order and moves to that customer's account; in window 5 it takes the order and keeps its
// party.
TEST_F(OrderPicks, ReceiptByOrderTakesTheOrdersCustomerAndTheReceiptWindowOnlyTheOrder)
{
    order("M1", "XS-2024-001", "KH002", "乙公司", "台头B");
    book({"FK0001", &kReceiptRegister, "甲公司", 1, 100, 7});
    book({"FK0002", &kReceiptRegister, "甲公司", 1, 10, 1});
    TRegisterWindow* w = open(52, {{10, "管理"}});
    ASSERT_TRUE(w);
    press(*w, "TBRafresh");
    pickOrder("2024-001");
    ASSERT_TRUE(pressCell(*w, "FK0001", "VOrderNo"));
    EXPECT_EQ(shown(*w, "FK0001", "FactoryName").asString(), "乙公司");
    EXPECT_EQ(shown(*w, "FK0001", "OrderNo").asString(), "XS-2024-001");
    EXPECT_EQ(shown(*w, "FK0001", "ComTaiTou").asString(), "台头B");
    // The screen must hold the number of the new account, or the next edit would be booked on the
    // old one.
    EXPECT_EQ(shown(*w, "FK0001", "CRID").asInteger(), balance("乙公司", "CRID").asInteger());
    EXPECT_EQ(stored("FK0001", "FactoryName").asString(), "乙公司") << "the stored row follows the order's customer";
    EXPECT_EQ(balance("乙公司", "ZdyStr1").asString(), "应收收");
    // The 700 of FK0001 moves over whole: 甲公司 goes from -710 to -10, which is FK0002 alone.
    EXPECT_DOUBLE_EQ(num(balance("乙公司")), -700);
    EXPECT_DOUBLE_EQ(num(balance("甲公司")), -10);
    EXPECT_EQ(RightsLevel, "管理") << "the host's rights word is not changed";

    TRegisterWindow* receipt = open(5);
    ASSERT_TRUE(receipt);
    pickOrder("2024-001");
    ASSERT_TRUE(pressCell(*receipt, "FK0002", "VOrderNo"));
    EXPECT_EQ(stored("FK0002", "MainId").asString(), "M1");
    EXPECT_EQ(stored("FK0002", "FactoryName").asString(), "甲公司");
    EXPECT_TRUE(stored("FK0002", "ComTaiTou").isNull()) << "the receipt window takes the order only";
    EXPECT_EQ(shown(*receipt, "FK0002", "OrderNo").asString(), "XS-2024-001");
}

// The order has no customer, so the account is named by the order number instead of by an empty
// name.
TEST_F(OrderPicks, ReceiptByOrderOfAnOrderWithoutCustomerGoesToTheAccountOfItsNumber)
{
    order("M3", "XS-2024-003", "", "", "");
    // Without this account the test could not tell whether the receipt was booked on the empty
    // name; its 500 must stay as it is.
    book({"YS0001", &kReceivableRegister, "", 5, 500, 1});   // an account without name
    book({"FK0001", &kReceiptRegister, "甲公司", 1, 100, 1});
    TRegisterWindow* w = open(52);
    ASSERT_TRUE(w);
    press(*w, "TBRafresh");
    pickOrder("2024-003");
    ASSERT_TRUE(pressCell(*w, "FK0001", "VOrderNo"));
    EXPECT_EQ(stored("FK0001", "FactoryName").asString(), "XS-2024-003") << "as 同步 names the account";
    EXPECT_EQ(shown(*w, "FK0001", "FactoryName").asString(), "XS-2024-003");
    EXPECT_EQ(balance("XS-2024-003", "ZdyStr1").asString(), "应收收");
    // The 100 of the receipt is booked on the new account and has left 甲公司, which has no other
    // row.
    EXPECT_DOUBLE_EQ(num(balance("XS-2024-003")), -100);
    EXPECT_DOUBLE_EQ(num(balance("")), 500) << "no other party's balance moves";
    EXPECT_DOUBLE_EQ(num(balance("甲公司")), 0);
}
