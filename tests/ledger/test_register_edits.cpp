// The register windows' writes: typed cells with the amount rule, numbers
// no amount column holds, the receipt's order pick.
#include "register_services.h"

using data::Value;
using regedit::AmountPolicy;
using regedit::CellKind;
using regedit::EditCell;

using RegisterEdits = RegisterServices;

// Drives the register writes on a test database and compares three things: the stored row, the
// account totals and the answer handed back. Rows are booked first, which already moves the
// party's account; then EditCell changes one cell, WriteColumns a set of columns, or
// PickReceiptOrder moves a receipt to an order's account. A receivable raises its party's total
// and a receipt lowers it, so the expected moves differ in sign. A refused or failed write must
// leave the row and the totals as they were.
TEST_F(RegisterEdits, TypedCellsComputeOnNumbersKeptToFourDecimals)
{
    const AmountPolicy local;
    const AmountPolicy singleCurrency{.rateIsOne = true};
    // With this policy the typed amount lands in KPMoney and moves KCKPMoney. A typed invoiced
    // amount also works the price back: 100 over a quantity of 8 gives 12.5.
    const AmountPolicy invoice{.balance = Balance::Invoiced, .priceFromInvoiced = true};
    struct Case {
        const char* what;
        const RegisterKind& kind;
        Columns row;
        CellKind cell;
        const char* field;
        Value typed;
        AmountPolicy policy;
        Columns want;           // stored afterwards (null: NULL)
        const char* balance;    // the account total that moves
        // Signed as the account sees it. A receipt raised from 700 to 1050 in local currency has a
        // move of -350.
        double move;
    };
    // Rounding comes before multiplying: a quantity of 3.33333 is kept as 3.3333, times the price
    // 3 gives 9.9999, times the rate 2 gives 19.9998. A typed local amount leaves Money alone,
    // while a cleared rate is stored as 0 and takes the local amount to 0 with it.
    const Case cases[] = {
        {"every digit the column holds", kReceiptRegister, {{"Money", 100.0}, {"HuiLv", 1.0}, {"BBMoney", 100.0}},
         CellKind::Amount, "Money", Value("99999999999.9999"), local,
         {{"Money", 99999999999.9999}, {"BBMoney", 99999999999.9999}}, "KCBBMoney", -(99999999999.9999 - 100)},
        {"the smallest amount", kReceivableRegister, {{"HuiLv", 1.0}}, CellKind::Amount, "Money",
         Value("-99999999999.9999"), local, {{"Money", -99999999999.9999}, {"BBMoney", -99999999999.9999}},
         "KCBBMoney", -99999999999.9999},
        {"a quantity kept to 4 decimals", kReceivableRegister, {{"Price", 3.0}, {"HuiLv", 2.0}}, CellKind::Quantity,
         "Qty", 3.33333, local, {{"Qty", 3.3333}, {"Money", 9.9999}, {"BBMoney", 19.9998}}, "KCBBMoney", 19.9998},
        {"a price kept to 4 decimals", kReceivableRegister, {{"Qty", 10.0}, {"HuiLv", 1.0}}, CellKind::Price, "Price",
         2.71828, local, {{"Price", 2.7183}, {"Money", 27.183}, {"BBMoney", 27.183}}, "KCBBMoney", 27.183},
        {"a rate kept to 4 decimals", kReceiptRegister, {{"Money", 100.0}, {"HuiLv", 7.0}, {"BBMoney", 700.0}},
         CellKind::Rate, "HuiLv", 6.54321, local, {{"HuiLv", 6.5432}, {"Money", 100.0}, {"BBMoney", 654.32}},
         "KCBBMoney", 700 - 654.32},
        {"a typed local amount", kReceiptRegister, {{"Money", 100.0}, {"HuiLv", 7.0}, {"BBMoney", 700.0}},
         CellKind::LocalAmount, "BBMoney", 88.88888, local, {{"Money", 100.0}, {"BBMoney", 88.8889}}, "KCBBMoney",
         700 - 88.8889},
        {"a cleared rate", kReceiptRegister, {{"Money", 100.0}, {"HuiLv", 7.0}, {"BBMoney", 700.0}}, CellKind::Rate,
         "HuiLv", Value(), local, {{"HuiLv", 0.0}, {"BBMoney", 0.0}}, "KCBBMoney", 700},
        {"typed text", kReceiptRegister, {{"Money", 100.0}, {"HuiLv", 7.0}, {"BBMoney", 700.0}}, CellKind::Amount,
         "Money", Value(" 150 "), local, {{"Money", 150.0}, {"BBMoney", 1050.0}}, "KCBBMoney", -350},
        {"one currency: rate 1, the stored rate stays", kReceivableRegister, {{"Price", 5.0}}, CellKind::Quantity,
         "Qty", 10.0, singleCurrency, {{"Qty", 10.0}, {"Money", 50.0}, {"BBMoney", 50.0}, {"HuiLv", Value()}},
         "KCBBMoney", 50},
        {"an invoice's blank rate counts as 1", kInputInvoiceRegister, {{"Price", 2.5}}, CellKind::Quantity, "Qty",
         10.0, invoice, {{"KPMoney", 25.0}, {"Money", Value()}, {"BBMoney", Value()}}, "KCKPMoney", 25},
        {"an invoiced amount sets the price", kInputInvoiceRegister, {{"Qty", 8.0}, {"Price", 3.0}},
         CellKind::Invoiced, "KPMoney", 100.0, invoice, {{"KPMoney", 100.0}, {"Price", 12.5}}, "KCKPMoney", 100},
        {"pieces move no total", kReceivableRegister, {{"Money", 5.0}, {"HuiLv", 1.0}, {"BBMoney", 5.0}},
         CellKind::Pieces, "PS", 7.0, local, {{"PS", 7.0}, {"BBMoney", 5.0}}, "KCBBMoney", 0},
        {"a cleared remark", kReceiptRegister, {{"Note", "x"}}, CellKind::Plain, "Note", Value(" "), local,
         {{"Note", Value()}}, "KCBBMoney", 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A row and a party of its own for each case, so that the account holds nothing but this
        // row and no case disturbs the next.
        const std::string yfid = "YF" + std::to_string(++n);
        const std::string party = "Party " + std::to_string(n);
        book(yfid, c.kind, party, c.row);
        // Read after booking, because the booked amount is already in the total; the difference
        // below is then the edit's alone.
        const double before = account(party, c.balance);
        const regedit::EditOutcome out = EditCell(db, yfid, c.cell, c.field, c.typed, c.policy, " clerk ");
        // A refused edit ends the whole test here, the remaining cases included, as the stored
        // values would say nothing about the calculation. The message list may be empty, hence the
        // check before its first entry is read.
        ASSERT_TRUE(out.done) << (out.messages.empty() ? "" : out.messages[0].detail);
        for (const auto& [column, want] : c.want) {
            SCOPED_TRACE(column);
            // A null expectation asks for NULL in the column and skips the number checks, so a 0
            // stored in its place fails.
            if (want.isNull()) {
                EXPECT_TRUE(stored(yfid, column).isNull());
                continue;
            }
            EXPECT_DOUBLE_EQ(storedNumber(yfid, column), want.asFloat());
            EXPECT_DOUBLE_EQ(answered(out, column).asFloat(), want.asFloat()) << "the answer is the stored row";
        }
        // Near 10^11 neighbouring doubles lie about 0.000015 apart, so a difference of two totals
        // cannot be compared exactly; the tolerance is one unit of the fourth decimal.
        EXPECT_NEAR(account(party, c.balance) - before, c.move, 1e-4);
        // The name was passed with blanks around it and is stored trimmed.
        EXPECT_EQ(stored(yfid, "Editer").asString(), "clerk");
    }
}

// One booked row takes all the refused values in turn. Since a refusal must change nothing, the
// same expected values hold after each case, and a write that slipped through would show at once.
TEST_F(RegisterEdits, NumbersNoAmountColumnHoldsAreRefusedAndNothingIsWritten)
{
    const double inf = std::numeric_limits<double>::infinity();
    // NaN compares false with any bound, so a check that only asks whether a number is too large
    // would let it pass.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        CellKind cell;
        const char* field;
        Value typed;
    };
    // The bound applies after rounding to 4 decimals: -99999999999.99995 becomes -10^11 and is
    // refused, while 99999999999.9999, with its 15 significant digits, is accepted in the test
    // above. Two cases type a number that fits but whose result does not: quantity 1e10 times
    // price 1e10 is 1e20, and rate 1e7 times Money 1e8 is 1e15.
    const Case cases[] = {
        {"not a number", CellKind::Amount, "Money", nan},
        {"infinity", CellKind::Amount, "Money", inf},
        {"minus infinity", CellKind::LocalAmount, "BBMoney", -inf},
        {"1e305", CellKind::Amount, "Money", 1e305},
        {"beyond 14 digits", CellKind::Amount, "Money", -1e20},
        {"past 15 significant digits", CellKind::Amount, "Money", Value("12345678901234.5678")},
        {"the largest DECIMAL(18,4)", CellKind::LocalAmount, "BBMoney", Value("99999999999999.9999")},
        {"16 significant digits", CellKind::Amount, "Money", Value("123456789012.3456")},
        {"10^11", CellKind::Rate, "HuiLv", 1e11},
        {"10^11 once rounded", CellKind::Pieces, "PS", Value("-99999999999.99995")},
        {"a product beyond the column", CellKind::Quantity, "Qty", 1e10},
        {"a local amount beyond the column", CellKind::Rate, "HuiLv", 1e7},
        {"an invoiced amount", CellKind::Invoiced, "KPMoney", 1e15},
        {"text that is no number", CellKind::Amount, "Money", Value("1O0")},
    };
    book("FK1", kReceiptRegister, "Acme", {{"Money", 1e8}, {"HuiLv", 7.0}, {"BBMoney", 7e8}, {"Qty", 1.0},
                                           {"Price", 1e10}, {"KPMoney", 5.0}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const regedit::EditOutcome out = EditCell(db, "FK1", c.cell, c.field, c.typed, {}, "clerk");
        // The whole list is compared, so a second message would fail as well.
        EXPECT_EQ(out.texts(), Strings{regedit::kBadNumber});
        EXPECT_EQ(storedNumber("FK1", "Money"), 1e8);
        EXPECT_EQ(storedNumber("FK1", "BBMoney"), 7e8);
        EXPECT_EQ(storedNumber("FK1", "HuiLv"), 7);
        EXPECT_EQ(storedNumber("FK1", "Qty"), 1);
        EXPECT_EQ(account("Acme"), -7e8);
        // Stays 0 although the row carries a KPMoney of 5: a receipt does not count in the
        // invoiced total.
        EXPECT_EQ(account("Acme", "KCKPMoney"), 0);
        // The editor's name is written only with an accepted edit, so a refusal leaves no trace of
        // the clerk.
        EXPECT_TRUE(stored("FK1", "Editer").isNull());
        EXPECT_EQ(answered(out, "Money").asFloat(), 1e8) << "the window reads the stored row back";
    }
    // A look-up's columns are held to the same rule.
    const regedit::EditOutcome out = regedit::WriteColumns(db, "FK1", {{"Money", nan}, {"Note", "x"}}, "clerk");
    EXPECT_EQ(out.texts(), Strings{regedit::kBadNumber});
    EXPECT_EQ(storedNumber("FK1", "Money"), 1e8);
    // The note was valid by itself, yet one bad column holds back the whole set.
    EXPECT_TRUE(stored("FK1", "Note").isNull());
}

// Amounts near the top of the range: every account is its rows' sum to the
// last of its 4 decimals, when recomputed and after edits that move it.
TEST_F(RegisterEdits, AccountsAreTheExactSumOfTheirRowsAtTheEdgesOfTheRange)
{
    // Booked one by one; a sum of doubles in row order would end 0.0001 off.
    const char* amounts[] = {
        "67508936230.6031", "-60097070591.2616", "-67101821763.426", "58441741596.9451",
        "70740591238.0626", "-52667149366.7732", "-52293076971.8649", "97744454906.83",
        "-95867648172.9204", "69809511804.5136", "-75364173090.3334", "80566138064.5505",
        "-94322280908.7038", "67089082359.1631", "-78842155589.6388", "80919055896.0358",
        "-97345003549.1449", "69664947331.9154", "50184111667.4311", "-72738587068.6969",
        "99755826170.3798", "-59844100290.4906", "-85259176427.2163", "57454406412.6759",
        "65261463624.5114", "-85168085736.6137",
    };
    int n = 0;
    for (const char* a : amounts)
        book("YS" + std::to_string(++n), kReceivableRegister, "Big",
             {{"Money", Value(a)}, {"HuiLv", 1.0}, {"BBMoney", Value(a)}});
    // Compared exactly, with no tolerance: an error of a single 0.0001 has to fail.
    EXPECT_EQ(account("Big"), -41770062223.4671);
    // At rate 1 Money and BBMoney are equal in each row, so both totals must agree.
    EXPECT_EQ(account("Big", "KCMoney"), -41770062223.4671);

    const AmountPolicy local;
    ASSERT_TRUE(EditCell(db, "YS2", CellKind::Amount, "Money", Value("-0.0001"), local, "clerk").done);
    // Replacing -60097070591.2616 by -0.0001 moves the total from -41770062223.4671 to
    // 18327008367.7944.
    EXPECT_EQ(account("Big"), 18327008367.7944);
    ASSERT_TRUE(EditCell(db, "YS3", CellKind::LocalAmount, "BBMoney", Value("-99999999999.9999"), local, "clerk").done);
    // The row went from -67101821763.426 to the lowest amount, which takes 32898178236.5739 off
    // the total.
    EXPECT_EQ(account("Big"), -14571169868.7795);
    // Past the range the account cannot follow: the edit is refused whole.
    const regedit::EditOutcome out = EditCell(db, "YS8", CellKind::Amount, "Money", Value("-99999999999.9999"), local,
                                              "clerk");
    // The typed amount itself is allowed, as YS3 has just taken it. It is the account that would
    // end at -212315624775.6094, beyond 11 digits before the point.
    EXPECT_FALSE(out.done);
    EXPECT_EQ(storedNumber("YS8", "Money"), 97744454906.83);
    EXPECT_EQ(account("Big"), -14571169868.7795);
}

TEST_F(RegisterEdits, EditsOfARowNoLongerStoredOrNeverNumbered)
{
    book("FK1", kReceiptRegister, "Acme", {{"Money", 10.0}, {"HuiLv", 1.0}, {"BBMoney", 10.0}});
    // Deleted behind the account's back: no total is recomputed, so Acme keeps the -10 of the
    // vanished row.
    exec("delete from YF_Money_CR where YFID='FK1'");
    regedit::EditOutcome out = EditCell(db, "FK1", CellKind::Amount, "Money", 20.0, {}, "clerk");
    EXPECT_EQ(out.texts(), Strings{regedit::kRowGone});
    EXPECT_TRUE(out.rows.empty());
    EXPECT_EQ(account("Acme"), -10) << "no account moves";

    // A blank number counts as done with nothing to write, unlike the number of a deleted row,
    // which is reported as gone.
    out = EditCell(db, "  ", CellKind::Amount, "Money", 20.0, {}, "clerk");
    EXPECT_TRUE(out.done) << "a row whose 增行 failed reaches no stored row";
    EXPECT_TRUE(out.rows.empty());

    // A column outside the writable ones never reaches a statement.
    book("FK2", kReceiptRegister, "Acme", {{"Note", "x"}});
    out = EditCell(db, "FK2", CellKind::Plain, "Note=null,Money", Value("1"), {}, "clerk");
    EXPECT_EQ(out.texts(), Strings{regedit::kWriteFailed});
    // Placed in an update as it stands, that field text would read as two assignments and clear
    // the note; the surviving "x" shows that it was not.
    EXPECT_EQ(stored("FK2", "Note").asString(), "x");
}

TEST_F(RegisterEdits, ReceiptOrderPickMovesTheRowToTheOrdersAccountInOneTransaction)
{
    // Linked to the order by MainId, which is how the pick finds the receivable whose rate it
    // changes.
    book("YS1", kReceivableRegister, "Bolt Ltd", {{"Money", 1000.0}, {"HuiLv", 6.0}, {"BBMoney", 6000.0},
                                                   {"MainId", "M1"}});
    book("FK1", kReceiptRegister, "Acme", {{"Money", 100.0}, {"HuiLv", 6.5}, {"BBMoney", 650.0}});
    // Stays with Acme, so that the old account keeps a remainder of -10 to check after FK1 has
    // left.
    book("FK2", kReceiptRegister, "Acme", {{"Money", 10.0}, {"HuiLv", 1.0}, {"BBMoney", 10.0}});
    const regedit::OrderChoice order{"M1", "XS-1", "Head B", "Bolt Ltd", "KH002"};
    regedit::EditOutcome out = regedit::PickReceiptOrder(db, "FK1", order, "clerk");
    ASSERT_TRUE(out.done);
    // The answer must carry the key of the account row that the pick opened or found, not the key
    // of the account left.
    EXPECT_EQ(answered(out, "CRID").asInteger(), count("select CRID from YF_Money_KC where FactoryName='Bolt Ltd'"));
    EXPECT_EQ(stored("FK1", "FactoryName").asString(), "Bolt Ltd");
    EXPECT_EQ(stored("FK1", "FactoryNo").asString(), "KH002");
    EXPECT_EQ(stored("FK1", "MainId").asString(), "M1");
    EXPECT_EQ(stored("FK1", "ComTaiTou").asString(), "Head B");
    // 1000 at the receipt's rate of 6.5 instead of 6.
    EXPECT_EQ(storedNumber("YS1", "BBMoney"), 6500) << "the receipt's rate goes to the order";
    EXPECT_EQ(account("Acme"), -10) << "the old account from its rows";
    EXPECT_EQ(account("Bolt Ltd"), 6500 - 650) << "the new account from its rows";

    // On an error nothing of it stays.
    refuseWrites("NoPick", "update of MainId", "YF_Money_CR", "picked");
    out = regedit::PickReceiptOrder(db, "FK2", {"M3", "XS-3", "", "Crane Co", "KH010"}, "clerk");
    EXPECT_EQ(out.texts(), Strings{"增行失败!"});
    EXPECT_NE(out.messages[0].detail.find("picked"), std::string::npos) << "the database's text as detail";
    // The refused update belongs to the same transaction as the new account, so the rollback must
    // remove that account too.
    EXPECT_FALSE(accountExists("Crane Co"));
    EXPECT_EQ(stored("FK2", "FactoryName").asString(), "Acme");
}

TEST_F(RegisterEdits, AnOrderWithoutCustomerNameIsTheAccountOfItsNumberOnBothPaths)
{
    // An account without name that a receipt must not join.
    book("YS0", kReceivableRegister, "", {{"Money", 500.0}, {"HuiLv", 1.0}, {"BBMoney", 500.0}});
    order("M3", "XS-3", "");
    line("S3", "M3", 4);
    deliver("M3", "S3", 25);
    // Starts on Acme like the receipt, so both rows have to move before they can meet on one
    // account.
    book("YS1", kReceivableRegister, "Acme", {{"Money", 5.0}, {"HuiLv", 1.0}, {"MainId", "M3"}, {"Price", 4.0}});
    book("FK1", kReceiptRegister, "Acme", {{"Money", 40.0}, {"HuiLv", 1.0}, {"BBMoney", 40.0}});

    // The delivered 25 at price 4 make a receivable of 100. With no customer name on the order,
    // its number XS-3 names the account.
    ASSERT_TRUE(regedit::SyncReceivable(db, "YS1", "M3", 4, false, "clerk").done);
    ASSERT_TRUE(regedit::PickReceiptOrder(db, "FK1", {"M3", "XS-3", "", "", ""}, "clerk").done);
    EXPECT_EQ(stored("FK1", "FactoryName").asString(), "XS-3");
    EXPECT_EQ(stored("FK1", "CRID").asInteger(), stored("YS1", "CRID").asInteger()) << "both paths, one account";
    EXPECT_EQ(account("XS-3"), 100 - 40);
    EXPECT_EQ(account(""), 500) << "no other party's balance moves";
    // Both rows have left, so nothing of the receipt's 40 remains here.
    EXPECT_EQ(account("Acme"), 0);

    // Neither customer nor number: nothing moves.
    book("FK2", kReceiptRegister, "Acme", {{"Money", 30.0}, {"HuiLv", 1.0}, {"BBMoney", 30.0}});
    const regedit::EditOutcome out = regedit::PickReceiptOrder(db, "FK2", {"M9", " ", "", " ", ""}, "clerk");
    // A number of blanks counts as none, so no account can be named and the pick is refused before
    // the row is touched.
    EXPECT_EQ(out.texts(), Strings{"订单号不能为空!"});
    EXPECT_EQ(stored("FK2", "FactoryName").asString(), "Acme");
    EXPECT_TRUE(stored("FK2", "MainId").isNull());
    EXPECT_EQ(account("Acme"), -30);
    EXPECT_EQ(account(""), 500);
}
