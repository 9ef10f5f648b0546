// Typed money in the register windows: every digit the amount columns hold,
// four decimals, the filter over what is stored, and rows and accounts that
// stay true to each other under random sequences of a clerk's work.
#include "register_fixture.h"

#include "U_SelExportField.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <random>

using data::Value;

namespace {

// Drives the register windows by typing into cells and pressing buttons, then compares one amount
// in three places: the stored row, the grid and the party's account. Rows are booked before a
// window opens, so that it has them to list. Windows with an explicit save show a typed amount
// first and store it on the save button, so the table-driven tests branch on that flag. The random
// test keeps no model of the expected rows: after a step it adds the stored rows up again and
// holds the accounts against that sum. A null amount reads as zero here.
double num(const Value& v) { return v.isNull() ? 0.0 : v.asFloat(); }

// Equal as far as the stored numbers can be: to the 4 decimals, or to
// double precision for amounts whose 4th decimal a double cannot hold.
bool same(double a, double b) { return std::fabs(a - b) <= 1e-6 + 4e-16 * std::fabs(a); }

// The amounts at the edges of what the columns hold: 15 significant digits.
constexpr char kManyDigits[] = "99999999999.9999";
// The mirror of the upper edge: 11 digits before the point and 4 after. One ten-thousandth lower
// is -100000000000, which the windows must refuse.
constexpr char kLowest[] = "-99999999999.9999";

// An amount in ten-thousandths, exact for every amount the columns hold.
std::int64_t units(double v) { return std::llround(v * 10000); }

}  // namespace

// Hides how the windows differ, in listing on show or on refresh, so that one test body can run
// over several codes. The helpers hand on the window pointer; after closeWindow it must not be
// used again.
class RegisterMoney : public RegisterWindows {
protected:
    // The window on its rows: the receivable window lists on 刷新 only.
    TRegisterWindow* listedWindow(int code)
    {
        // A window that fails to open comes back as null and is passed on, so that the caller's
        // ASSERT_TRUE stops the test at the right place.
        TRegisterWindow* w = open(code);
        // Without this press a window that does not load on show would have no rows, and typing
        // into a booked row would find nothing.
        if (w && !w->definition().loadOnShow)
            press(*w, "TBRafresh");
        return w;
    }
    void save(TRegisterWindow& w, const std::string& yfid)
    {
        // The cursor is put on the row first, because the button is pressed for the window as a
        // whole and takes no row of its own.
        w.CDS_HZ.moveTo(rowOf(w, yfid));
        // The answer is arranged before the press, since the question comes up while the press is
        // still running.
        yes();
        press(w, "ToolButton5");
    }
    void closeWindow(TRegisterWindow& w)
    {
        w.close();
        // Deferred deletes normally wait for the event loop, which a test does not run between its
        // steps. Sending them here removes a window that deletes itself on close before the next
        // one is opened.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Every listed row's numbers as stored.
    void expectGridShowsWhatIsStored(TRegisterWindow& w)
    {
        for (const std::string& yfid : listed(w)) {
            // A row without an id cannot be looked up in the table, so there is nothing to compare
            // it with.
            if (yfid.empty())
                continue;
            for (const char* column : {"Money", "BBMoney", "HuiLv", "Qty", "Price", "KPMoney"}) {
                // The windows do not share one set of columns; a negative index means this one
                // does not have the column.
                if (w.CDS_HZ.fieldIndex(column) < 0)
                    continue;
                // Both sides go through num, so a null stored and a zero shown count as equal;
                // only a difference in amount fails.
                const double s = num(stored(yfid, column)), g = num(shown(w, yfid, column));
                EXPECT_TRUE(same(s, g)) << yfid << "." << column << ": stored " << s << ", shown " << g;
            }
        }
    }
};

// Types the largest amount at rate 1, where the amount and the local amount must come out the
// same, and then tries larger ones. The second half relies on the first: the large amount already
// stored is what a refused entry must leave untouched.
TEST_F(RegisterMoney, AmountsKeepEveryDigitTheColumnsHold)
{
    struct Case {
        int code;
        const RegisterKind* kind;
        const char* column;
        std::vector<const char*> columns;   // stored with every digit afterwards
    };
    const Case cases[] = {
        {5, &kReceiptRegister, "VYB", {"Money", "BBMoney"}},
        {5, &kReceiptRegister, "VBB", {"BBMoney"}},
        {43, &kReceivableRegister, "VYB", {"Money", "BBMoney"}},
        {15, &kPayableRegister, "VYB", {"Money", "BBMoney"}},
    };
    // The literal and the typed text name the same decimal, so a correct parse gives the same
    // double and the comparison can be tight.
    const double amount = 99999999999.9999;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + " " + c.column);
        // Each case gets its own row and party, so the party's balance rests on this one row and
        // nothing carries over from the case before.
        const std::string yfid = "YF10" + std::to_string(++n);
        const std::string party = "客户" + std::to_string(n);
        book({yfid, c.kind, party, 1, 100, 1});
        TRegisterWindow* w = listedWindow(c.code);
        ASSERT_TRUE(w);
        ASSERT_TRUE(typeCell(*w, yfid, c.column, QString::fromUtf8(kManyDigits)));
        // On these windows typing alone stores nothing, so the stored values may be read only
        // after the save.
        if (w->definition().explicitSave)
            save(*w, yfid);
        for (const char* column : c.columns) {
            EXPECT_DOUBLE_EQ(num(stored(yfid, column)), amount) << column;
            EXPECT_DOUBLE_EQ(num(shown(*w, yfid, column)), amount) << column;
        }
        // The sign depends on the register: a receipt lowers its account and a receivable or
        // payable raises it. Only the size matters here.
        EXPECT_DOUBLE_EQ(std::fabs(num(balance(party))), amount);

        // Past 15 significant digits: refused, and nothing changes.
        for (const char* typed : {"12345678901234.5678", "99999999999999.9999", "123456789012.3456", "-100000000000"}) {
            // The whole parts have 12 or 14 digits, one or more beyond the 11 that fit. The last
            // text is the nearest step below the lowest amount.
            SCOPED_TRACE(typed);
            // Earlier prompts are dropped so that the last one found below belongs to this entry.
            app.clearPrompts();
            typeCell(*w, yfid, c.column, QString::fromUtf8(typed));
            // Saving after a refusal must write the old amount again, not the refused text.
            if (w->definition().explicitSave)
                save(*w, yfid);
            // Has to stop the test when there is no prompt, because back() on an empty list is
            // undefined.
            ASSERT_FALSE(app.prompts().empty());
            EXPECT_EQ(app.prompts().back().text.toStdString(), regedit::kBadNumber);
            for (const char* column : c.columns)
                EXPECT_DOUBLE_EQ(num(stored(yfid, column)), amount) << column;
            EXPECT_DOUBLE_EQ(std::fabs(num(balance(party))), amount);
        }
        app.clearPrompts();
        closeWindow(*w);
    }
}

TEST_F(RegisterMoney, TypedNumbersAreKeptToFourDecimalsAndTheRowShowsWhatIsStored)
{
    struct Case {
        int code;
        Row row;
        const char* column;
        const char* typed;
        std::vector<std::pair<const char*, double>> want;   // stored and shown
    };
    // The amount is left empty, so what appears in Money can come only from quantity times price.
    Row receivable{"", &kReceivableRegister, "乙公司", 1, std::nullopt, 2};
    receivable.price = 3;
    // Here the quantity is given and the price typed: 2.71828 is kept as 2.7183, and ten of them
    // make 27.183.
    Row tenOf{"", &kReceivableRegister, "乙公司", 1, std::nullopt, 1};
    tenOf.qty = 10;
    Row invoice{"", &kInputInvoiceRegister, "丙厂", 1};
    invoice.price = 3;
    Row payable{"", &kPayableRegister, "丙厂", 1, 0, 1};
    payable.price = 3;
    const Case cases[] = {
        {43, receivable, "cxGridDBColumn5", "3.33333", {{"Qty", 3.3333}, {"Money", 9.9999}, {"BBMoney", 19.9998}}},
        {43, tenOf, "v2Column1", "2.71828", {{"Price", 2.7183}, {"Money", 27.183}, {"BBMoney", 27.183}}},
        {5, {"", &kReceiptRegister, "甲公司", 1, 100, 7}, "VHL", "6.54321", {{"HuiLv", 6.5432}, {"BBMoney", 654.32}}},
        {8, invoice, "cxGridDBColumn5", "3.33333", {{"Qty", 3.3333}, {"KPMoney", 9.9999}}},
        {15, payable, "cxGridDBColumn5", "3.33333", {{"Qty", 3.3333}, {"Money", 9.9999}, {"BBMoney", 9.9999}}},
    };
    int n = 0;
    // The case is copied because the row id is filled in per pass while the table stays constant.
    for (Case c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + " " + c.column + " := " + c.typed);
        c.row.yfid = "YF20" + std::to_string(++n);
        book(c.row);
        TRegisterWindow* w = listedWindow(c.code);
        ASSERT_TRUE(w);
        ASSERT_TRUE(typeCell(*w, c.row.yfid, c.column, QString::fromUtf8(c.typed)));
        // Before the save the grid must already show the rounded and derived values, not the raw
        // text, so that the clerk sees what will be stored.
        if (w->definition().explicitSave) {
            for (const auto& [column, value] : c.want)
                EXPECT_DOUBLE_EQ(num(shown(*w, c.row.yfid, column)), value) << column << " before 保存";
            save(*w, c.row.yfid);
        }
        for (const auto& [column, value] : c.want) {
            EXPECT_DOUBLE_EQ(num(stored(c.row.yfid, column)), value) << column;
            EXPECT_DOUBLE_EQ(num(shown(*w, c.row.yfid, column)), value) << column;
        }
        closeWindow(*w);
    }
}

// A filter must not bring back rows as they were when the window opened. Edits, look-ups and
// deletes are therefore each followed by a filter, and the grid is compared with the table.
TEST_F(RegisterMoney, AfterAnyFilterTheGridShowsWhatIsStored)
{
    // The payable window: a saved amount survives a filter and a second save.
    book({"YF0001", &kPayableRegister, "丙厂", 1, 30, 1, "", "", 3, 10});
    TRegisterWindow* w = open(15);
    ASSERT_TRUE(w);
    ASSERT_TRUE(typeCell(*w, "YF0001", "VYB", QStringLiteral("50")));
    save(*w, "YF0001");
    // If the filter restored the 30 loaded at opening, the next save would write that 30 over the
    // stored 50. The note gives the second save something else to change.
    type(*w, "FactoryName", QStringLiteral("丙"));
    ASSERT_TRUE(typeCell(*w, "YF0001", "v2Note", QStringLiteral("首批")));
    save(*w, "YF0001");
    EXPECT_DOUBLE_EQ(num(stored("YF0001", "Money")), 50);
    EXPECT_DOUBLE_EQ(num(balance("丙厂")), 50);
    EXPECT_EQ(stored("YF0001", "Note").asString(), "首批");
    closeWindow(*w);

    // The receipt window: amounts, look-ups and deletes reach the filter.
    book({"FK0001", &kReceiptRegister, "甲公司", 1, 100, 1});
    book({"FK0002", &kReceiptRegister, "甲公司", 1, 10, 1});
    book({"FK0003", &kReceiptRegister, "乙公司", 1, 20, 1});
    w = open(5);
    ASSERT_TRUE(w);
    ASSERT_TRUE(typeCell(*w, "FK0001", "VYB", QStringLiteral("150")));
    press(*w, "ToolButton2");
    EXPECT_DOUBLE_EQ(num(shown(*w, "FK0001", "Money")), 150);
    // A new rate leaves the amount alone and moves the local one: 150 at rate 2 is 300.
    ASSERT_TRUE(typeCell(*w, "FK0001", "VHL", QStringLiteral("2")));
    EXPECT_DOUBLE_EQ(num(stored("FK0001", "Money")), 150);
    EXPECT_DOUBLE_EQ(num(stored("FK0001", "BBMoney")), 300);
    // The choice is set up first, because pressing the cell opens the list at once.
    chooseFromList("货款");
    ASSERT_TRUE(pressCell(*w, "FK0001", "cxGridDBColumn3"));
    w->CDS_HZ.moveTo(rowOf(*w, "FK0002"));
    yes();
    press(*w, "TBDel");
    // Both FK0001 and FK0002 belong to a party matching this text, so a deleted row that was still
    // held somewhere would show up here.
    type(*w, "FactoryName", QStringLiteral("甲"));
    EXPECT_EQ(listed(*w), std::vector<std::string>{"FK0001"}) << "a deleted row does not come back";
    EXPECT_EQ(shown(*w, "FK0001", "YFName").asString(), "货款");
    expectGridShowsWhatIsStored(*w);
    type(*w, "FactoryName", QString());
    EXPECT_EQ(listed(*w), (std::vector<std::string>{"FK0001", "FK0003"}));
    expectGridShowsWhatIsStored(*w);
    // The remaining receipt of 150 at rate 2 counts negative, and the deleted 10 is no longer in
    // it.
    EXPECT_DOUBLE_EQ(num(balance("甲公司")), -300);

    // The export offers the rows as stored too.
    double exported = 0;
    // The handler is registered before the press that opens the dialog. It reads the offered rows
    // and closes the dialog so that the press can return; if the row is not offered, exported
    // stays 0 and the check fails.
    answerWith<TfrmSelExportField>([&](TfrmSelExportField& f) {
        const data::DataSet* rows = f.ExpGrid->dataSet();
        const int id = rows->fieldIndex("YFID"), money = rows->fieldIndex("Money");
        for (int r = 0; r < rows->recordCount(); ++r)
            if (text::trim(rows->valueAt(r, id).asString()) == "FK0001")
                exported = rows->valueAt(r, money).asFloat();
        f.close();
    });
    press(*w, "ToolButton1");
    EXPECT_DOUBLE_EQ(exported, 150);
}

// ---- what the window shows

namespace {

// The sum of amounts as shown ("1,234.5678"), in ten-thousandths.
long long shownSum(const QStringList& texts)
{
    long long sum = 0;
    for (QString t : texts) {
        // Group separators go first, since toLongLong would not read "12,288" as a number.
        t.remove(u',');
        const qsizetype point = t.indexOf(u'.');
        const QString decimals = point < 0 ? QString() : t.mid(point + 1);
        // More than four decimals would also make the padding count below negative.
        EXPECT_LE(decimals.size(), 4) << t.toStdString();
        const long long whole = (point < 0 ? t : t.left(point)).toLongLong();
        // Padding on the right gives the decimals their weight: "005" becomes "0050", which is 50
        // ten-thousandths.
        const long long part = (decimals + QString(4 - decimals.size(), u'0')).toLongLong();
        // The sign is taken from the text because "-0" parses to 0 and loses it. For "-1.25" the
        // result is -10000 - 2500 = -12500.
        sum += t.startsWith(u'-') ? whole * 10000 - part : whole * 10000 + part;
    }
    return sum;
}

}  // namespace

// Amounts show the decimals they hold, so the rows shown add up to the footer
// shown, and a rate that stores 99.9999 is not shown as 100.
TEST_F(RegisterMoney, RowsShownAddUpToTheFooterShown)
{
    // Three times 1.005 is 3.015. Rows cut to two decimals could not add up to that. At rate 1
    // both amount columns hold the same numbers.
    for (const char* id : {"FK0001", "FK0002", "FK0003"})
        book({id, &kReceiptRegister, "甲公司", 1, 1.005, 1});
    book({"FK0004", &kReceiptRegister, "乙公司", 1, 12288.6878, 1});
    TRegisterWindow* w = open(5);
    ASSERT_TRUE(w);
    grid::Column* amount = w->Tv2->columnByName("VYB");
    grid::Column* local = w->Tv2->columnByName("VBB");
    for (grid::Column* c : {amount, local}) {
        SCOPED_TRACE(c->caption().toStdString());
        QStringList rows;
        for (int r = 0; r < w->CDS_HZ.recordCount(); ++r)
            rows << w->Tv2->displayText(r, c);
        // Sorting takes the display order out of the comparison; as text "1.005" comes before
        // "12,288.6878" because '.' sorts before '2'.
        rows.sort();
        EXPECT_EQ(rows, (QStringList{"1.005", "1.005", "1.005", "12,288.6878"}));
        EXPECT_EQ(w->Tv2->footerText(c), "12,291.7028");
        // Compared in whole ten-thousandths: 3 x 10050 + 122886878 = 122917028.
        EXPECT_EQ(shownSum(rows), shownSum({w->Tv2->footerText(c)}));
    }
    // The footer has to follow the filter: the 乙公司 row drops out and three times 1.005 remains.
    type(*w, "FactoryName", QStringLiteral("甲"));
    EXPECT_EQ(w->Tv2->footerText(amount), "3.015");
    closeWindow(*w);

    // Code 8: the rate typed after the invoiced amount of three pieces
    // stores 3 x 33.3333 = 99.9999, and the window shows that.
    Row invoice{"FP0001", &kInputInvoiceRegister, "丙厂", 1};
    invoice.qty = 3;
    book(invoice);
    w = open(8, {{14, "开票"}});
    ASSERT_TRUE(w);
    ASSERT_TRUE(typeCell(*w, "FP0001", "v2KP", QStringLiteral("100")));
    ASSERT_TRUE(typeCell(*w, "FP0001", "VHL", QStringLiteral("1")));
    ASSERT_DOUBLE_EQ(num(stored("FP0001", "KPMoney")), 99.9999);
    const int row = rowOf(*w, "FP0001");
    EXPECT_EQ(w->Tv2->displayText(row, w->Tv2->columnByName("v2KP")), "99.9999");
    EXPECT_EQ(w->Tv2->footerText(w->Tv2->columnByName("v2KP")), "99.9999");
    EXPECT_EQ(w->Tv2->displayText(row, w->Tv2->columnByName("v2Column1")), "33.3333");
    closeWindow(*w);
}

// ---- rows and accounts under random sequences

TEST_F(RegisterMoney, AccountsAndTheGridStayTrueToTheRowsUnderRandomSequences)
{
    // Each of the four parties has one row of a payment or receipt and one of a debt, several at
    // rates other than 1, so the account sums begin with mixed amounts.
    book({"FK0001", &kReceiptRegister, "甲公司", 1, 100, 7});
    book({"FK0002", &kPaymentRegister, "丙厂", 1, 40, 2});
    book({"FK0003", &kReceiptRegister, "乙公司", 1, 10, 3});
    book({"FK0004", &kPaymentRegister, "丁厂", 2, 70, 1});
    book({"YF0001", &kPayableRegister, "丙厂", 1, 30, 1, "", "", 3, 10});
    book({"YF0002", &kPayableRegister, "丁厂", 2, 8, 1, "", "", 4, 2});
    book({"YS0001", &kReceivableRegister, "乙公司", 1, 50, 2, "", "", 5, 10});
    book({"YS0002", &kReceivableRegister, "甲公司", 2, 9, 1, "", "", 3, 3});
    // A fixed seed repeats the same sequence on the next run, so the step number in a failure is
    // enough to find it again.
    std::mt19937 rng(20261217);
    const int codes[] = {5, 21, 15, 43};
    // Huge and many-decimal numbers among the everyday ones.
    const char* special[] = {"1e305", "-1e20", "1e15", "99999999999999", "3.33333", kManyDigits, kLowest,
                             "12345678901234.5678", "99999999999.99995", "0.00005", "", kManyDigits, kLowest,
                             "49999999999.9999", "-0.0001"};
    // The empty text lists everything, one character picks a single party and "公司" matches both
    // customers.
    const char* filters[] = {"", "甲", "乙", "丙", "公司"};
    auto moneyColumns = [](int code) -> std::vector<const char*> {
        // The receivable window is also typed into by quantity and price, so its amounts are
        // derived as well as entered.
        if (code == 43)
            return {"cxGridDBColumn5", "v2Column1", "VHL", "VYB"};
        return {"VYB", "VHL", "VBB"};
    };
    enum Action { Add, Type, Save, Replace, LookUp, Delete, Filter };
    // Typed money most often, a delete seldom.
    const Action actions[] = {Add, Add, Type, Type, Type, Type, Save, Save, Replace, LookUp, Delete, Filter, Filter};
    // Each step opens and closes a window of its own, so what one step leaves for the next has to
    // come through the database.
    for (int step = 0; step < 80; ++step) {
        SCOPED_TRACE(step);
        const int code = codes[rng() % 4];
        TRegisterWindow* w = listedWindow(code);
        ASSERT_TRUE(w);
        const Action action = actions[rng() % std::size(actions)];
        // This can be zero after deletes. The id is then empty, the modulo by rows is not
        // evaluated, and actions that need a row are passed over.
        const int rows = w->CDS_HZ.recordCount();
        const std::string yfid =
            rows ? text::trim(w->CDS_HZ.valueAt(int(rng() % rows), w->CDS_HZ.fieldIndex("YFID")).asString()) : "";
        // Half the amounts are everyday ones from -100 to 399, some with .25 added; the rest come
        // from the list of extremes.
        const QString amount = rng() % 2 ? QString::number(int(rng() % 500) - 100) + (rng() % 2 ? ".25" : "")
                                         : QString::fromUtf8(special[rng() % std::size(special)]);
        if (action == Add) {
            chooseFromList(code == 5 || code == 43 ? (rng() % 2 ? "甲公司" : "乙公司") : "丙厂");
            press(*w, "ToolButton3");
        } else if (action == Type && rows && code != 15) {
            const std::vector<const char*> columns = moneyColumns(code);
            // The result is ignored on purpose: a refused number is a valid outcome, and the
            // checks after the step must hold either way.
            typeCell(*w, yfid, columns[rng() % columns.size()], amount);
        } else if ((action == Type || action == Save) && rows && code == 15) {
            // With Type the value is left unsaved. The filter press below must then return the
            // grid to the stored amount.
            typeCell(*w, yfid, rng() % 2 ? "cxGridDBColumn5" : "VYB", amount);
            if (action == Save)
                save(*w, yfid);
        } else if (action == Replace && rows && code == 15) {
            // The current row, the typed value and the focused column are all in place before the
            // press, so the button has a definite cell to work from.
            w->CDS_HZ.moveTo(rowOf(*w, yfid));
            typeCell(*w, yfid, "v2Column1", amount);
            w->Tv2->setFocusedColumn(w->Tv2->columnByName("v2Column1"));
            yes();
            press(*w, "ToolButton4");
        } else if (action == LookUp && rows) {
            chooseFromList(code == 21 ? "电汇" : "货款");
            pressCell(*w, yfid, code == 21 ? "v2Column2" : "cxGridDBColumn3");
        } else if (action == Delete && rows) {
            w->CDS_HZ.moveTo(rowOf(*w, yfid));
            yes();
            press(*w, "TBDel");
        } else if (action == Filter) {
            type(*w, "FactoryName", QString::fromUtf8(filters[rng() % std::size(filters)]));
        }
        // 过滤 as it stands: the grid shows what is stored.
        press(*w, "ToolButton2");
        expectGridShowsWhatIsStored(*w);
        closeWindow(*w);

        // Every account to the last of its 4 decimals: the sum of its rows, added up here exactly.
        std::map<std::int64_t, std::int64_t> sums;
        data::Query r(&db);
        // QtyFlag carries the sign of a row in its account. A receipt of 100 at rate 7 stores 700
        // and adds -7000000 ten-thousandths.
        r.setSql("select CRID, BBMoney, QtyFlag from YF_Money_CR");
        r.open();
        for (r.first(); !r.eof(); r.next())
            sums[r.value("CRID").asInteger()] += units(num(r.value("BBMoney"))) * r.value("QtyFlag").asInteger();
        data::Query q(&db);
        q.setSql("select CRID, KCBBMoney from YF_Money_KC");
        q.open();
        for (q.first(); !q.eof(); q.next()) {
            const std::int64_t crid = q.value("CRID").asInteger();
            EXPECT_EQ(units(num(q.value("KCBBMoney"))), sums[crid]) << "account " << crid;
            EXPECT_TRUE(sums.count(crid)) << "an account without rows is gone";
        }
        // A null amount makes its comparison null and is not counted, so empty columns pass.
        EXPECT_EQ(scalar("select count(*) from YF_Money_CR where abs(Money)>=1e11 or abs(BBMoney)>=1e11 "
                         "or abs(Qty)>=1e11 or abs(Price)>=1e11 or abs(HuiLv)>=1e11")
                      .asInteger(),
                  0)
            << "no amount past 15 significant digits";
        // The windows' own refusals; the database's only with its reason.
        for (const ui::Prompt& p : app.prompts()) {
            // Other icons are the windows' own refusals and may come up freely. An error must be
            // the known write failure and carry a detail.
            if (p.icon == ui::MsgIcon::Error) {
                EXPECT_EQ(p.text.toStdString(), regedit::kWriteFailed);
                EXPECT_FALSE(p.detail.isEmpty());
            }
        }
        // Cleared so that the next step is judged by its own prompts.
        app.clearPrompts();
    }
}
