// Register rows and accounts: numbering, account opening, the amount rule,
// balance adjustments, recompute and deletes.
#include "ledger.h"

using data::Value;

namespace {

// A register window's displayed rows.
void makeDisplayedRows(data::DataSet& rows)
{
    // InsertRecord fills YFID and CRID in the current row; the tests read both from here to find
    // what was stored.
    rows.setFields({{"YFID"}, {"CRID", data::FieldType::Integer}, {"FactoryNo"}, {"FactoryName"},
                    {"HuiLv", data::FieldType::Number}});
}

void appendDisplayed(data::DataSet& rows, const std::string& no, const std::string& name)
{
    rows.append();
    rows.setValue("FactoryNo", Value(no));
    rows.setValue("FactoryName", Value(name));
    // A rate for display. InsertRecord does not store it, so HuiLv in the new register row stays
    // null.
    rows.setValue("HuiLv", Value(1));
    rows.post();
}

}  // namespace

// The tests share one list of displayed rows. After a successful addRow its current row is the new
// one, and yfid() and crid() refer to that row until the next addRow.
class RegisterRows : public Ledger {
protected:
    // 增行 of a register window: the displayed row, then InsertRecord.
    bool addRow(const RegisterKind& kind, const std::string& no, const std::string& name)
    {
        // The row has to be in the list before InsertRecord runs, which writes the number and
        // account into it, or removes it if the insert fails.
        appendDisplayed(rows, no, name);
        return keep(InsertRecord(cmd, temp, rows, kind, no, name, " clerk "));
    }
    // Follows the current row, so a test that needs an earlier number must copy it before adding
    // another row.
    std::string yfid() const { return text::trim(rows.value("YFID").asString()); }
    std::int64_t crid() const { return rows.value("CRID").asInteger(); }
    double kcbb(std::int64_t account)
    {
        return number("select KCBBMoney from YF_Money_KC where CRID=" + std::to_string(account));
    }

    data::DataSet rows;
};

TEST_F(RegisterRows, KindsFixSideSignAndPrefix)
{
    struct Case {
        const char* crType;
        const char* side;
        int sign;
        const char* prefix;
    };
    // The prefix does not identify the kind: FK serves both the receipt and the payment, and YF
    // serves three kinds, one of them on the receivable side. The sign is -1 for the two that
    // settle a debt and 1 for those that raise one.
    const Case cases[] = {
        {"收款登记", "应收收", -1, "FK"},       {"付款登记", "应付付", -1, "FK"},
        {"应付款登记", "应付付", 1, "YF"},      {"应收款登记", "应收收", 1, "YS"},
        {"应付款发票登记", "应付付", 1, "YF"},  {"应收款发票登记", "应收收", 1, "YF"},
    };
    // Keeps the table complete: a seventh kind fails here until it gets a case.
    ASSERT_EQ(RegisterKinds().size(), 6u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.crType);
        const RegisterKind* k = FindRegisterKind(c.crType);
        // Must stop the test on null, because the pointer is dereferenced next.
        ASSERT_TRUE(k);
        EXPECT_STREQ(k->side, c.side);
        EXPECT_EQ(k->qtyFlag, c.sign);
        EXPECT_STREQ(k->prefix, c.prefix);
    }
    EXPECT_EQ(FindRegisterKind("其他"), nullptr);
}

TEST_F(RegisterRows, ANewNameOpensOneAccountAndTheOtherSideReusesIt)
{
    makeDisplayedRows(rows);
    ASSERT_TRUE(addRow(kReceiptRegister, " K01 ", "Acme Textiles"));
    // Copied now, since the payment added later makes another row current.
    const std::int64_t account = crid();
    EXPECT_EQ(account, 1);
    EXPECT_EQ(count("select CRID from YF_Money_CRID"), 1);
    EXPECT_EQ(count("select count(*) from YF_Money_KC"), 1);
    EXPECT_EQ(textOf("select ZdyStr1 from YF_Money_KC"), "应收收");
    // The code was passed as " K01 ", so it is trimmed before it is stored.
    EXPECT_EQ(textOf("select FactoryNo from YF_Money_KC"), "K01");
    // Later edits add a difference to the balance, and in SQL a null plus a number stays null, so
    // the column needs a real 0.
    EXPECT_FALSE(scalar("select KCBBMoney from YF_Money_KC").isNull()) << "balances start at 0";
    EXPECT_EQ(kcbb(account), 0);

    // Built from the number of the first row and kept as text, so it goes on naming that row after
    // rows moves on.
    const std::string where = " from YF_Money_CR where YFID='" + yfid() + "'";
    EXPECT_EQ(yfid().substr(0, 2), "FK");
    EXPECT_EQ(count("select CRID" + where), account);
    EXPECT_EQ(textOf("select Filler" + where), "clerk");
    EXPECT_EQ(textOf("select CRType" + where), "收款登记");
    EXPECT_EQ(textOf("select CRFlag" + where), "应收收");
    EXPECT_EQ(count("select QtyFlag" + where), -1);
    EXPECT_EQ(textOf("select FactoryName" + where), "Acme Textiles");
    EXPECT_EQ(textOf("select CRTime" + where), text::DateTime::today().toDateString());
    EXPECT_TRUE(scalar("select HuiLv" + where).isNull()) << "the displayed rate is not stored";

    // A payment for the same name, spelt in another case with blanks.
    ASSERT_TRUE(addRow(kPaymentRegister, "K01", "  acme textiles "));
    // The name alone decides: the receipt opened the account on the receivable side, and the
    // payment joins it although its own side is the payable one.
    EXPECT_EQ(crid(), account);
    EXPECT_EQ(count("select CRID from YF_Money_CRID"), 1) << "the counter moved once";
    EXPECT_EQ(count("select count(*) from YF_Money_KC"), 1);
    EXPECT_EQ(textOf("select ZdyStr1 from YF_Money_KC"), "应收收") << "the first side stays";
    EXPECT_EQ(messages(), Strings());
}

TEST_F(RegisterRows, InsertFailuresRollBackCounterAndAccount)
{
    struct Case {
        const char* name;
        bool noNumber;
        Strings messages;
    };
    const Case cases[] = {
        {"numbering", true, {"无法生成流水号(YS)", "取最大号失败！"}},
        {"server date", false, {"获取当前日期发生错误!", "增行失败!"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Lifts the block on numbering left by the previous case, so that the second case gets
        // past the number and fails at the date.
        allowWrites("NoNumber", "SY_MaxBH");
        if (c.noNumber)
            failNumbers("YS");
        data::Connection closed;  // the scratch query cannot read the server's date
        data::Query deadTemp(&closed);
        makeDisplayedRows(rows);
        appendDisplayed(rows, "K01", "Shown Before");  // a row the list showed
        appendDisplayed(rows, "K02", "Borrow Mill");
        // K02 is the current row of the list and the one being inserted, so it is the one a
        // failure has to remove.
        EXPECT_FALSE(keep(InsertRecord(cmd, c.noNumber ? temp : deadTemp, rows, kReceivableRegister, "K02",
                                       "Borrow Mill", "clerk")));
        EXPECT_EQ(messages(), c.messages);
        EXPECT_EQ(last.messages.back().caption, "提示");
        // The counter and the account table are checked along with the register, because opening
        // the account belongs to the same transaction as the row.
        EXPECT_EQ(count("select CRID from YF_Money_CRID"), 0);
        EXPECT_EQ(count("select count(*) from YF_Money_KC"), 0);
        EXPECT_EQ(count("select count(*) from YF_Money_CR"), 0);
        // The row that was not stored leaves the list; the ones before stay.
        ASSERT_EQ(rows.recordCount(), 1);
        EXPECT_EQ(rows.value("FactoryName").asString(), "Shown Before");
        // The list must not be left in the middle of an edit or insert once the failed row is
        // gone.
        EXPECT_EQ(rows.state(), data::DataSet::State::Browse);
        EXPECT_FALSE(db.inTransaction());
    }
}

TEST_F(RegisterRows, AmountsPerEditedColumn)
{
    struct Case {
        const char* column;
        LineValues row;
        double wantMoney;
        double wantBB;
    };
    // The values are quantity, price, amount, rate and local amount. Editing quantity or price
    // recomputes both amounts: 3 * 2.5 = 7.5, then 7.5 * 6.9 = 51.75. Editing the amount or the
    // rate keeps the amount and recomputes the local one, so {3, 2, 100, 8, 700} gives 100 and
    // 800, not 6 and 48. A typed local amount stands as it is.
    const Case cases[] = {
        {"Money", {0, 0, 100, 7, 0}, 100, 700},
        {"HuiLv", {3, 2, 100, 8, 700}, 100, 800},
        {"Money", {0, 0, 100, 0, 0}, 100, 0},            // a blank rate gives 0
        {"Qty", {3, 2.5, 1, 6.9, 0}, 7.5, 51.75},
        {"Price", {0, 2.5, 9, 6.9, 9}, 0, 0},            // a blank quantity counts as 0
        {"BBMoney", {3, 2, 100, 7, 88}, 100, 88},        // the typed local amount
        {"Qty", {0.1, 0.3, 0, 1, 0}, 0.03, 0.03},
        {"Qty", {3.33333, 3, 0, 2, 0}, 9.9999, 19.9998}, // each number kept to 4 decimals first
        {"Money", {0, 0, 123456789012.3456, 1, 0}, 123456789012.3456, 123456789012.3456},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " " + std::to_string(c.row.qty) + "/" + std::to_string(c.row.price) + "/"
                     + std::to_string(c.row.money) + "/" + std::to_string(c.row.huiLv));
        const LineAmounts a = ComputeLineAmounts(c.column, c.row);
        // An exact comparison of doubles, so the rounding has to give the same double as the
        // literal. For 3.33333 the quantity becomes 3.3333 first and 3 times that is 9.9999;
        // multiplying before rounding would give 10.
        EXPECT_EQ(a.money, c.wantMoney);
        EXPECT_EQ(a.bbMoney, c.wantBB);
    }
}

TEST_F(RegisterRows, RateEditMovesTheAccountBySign)
{
    struct Case {
        const RegisterKind& kind;
        double change;
    };
    // The rate goes from 7 to 8 on an amount of 100, which is a local difference of 100, taken
    // with the sign of the kind.
    const Case cases[] = {{kReceiptRegister, -100}, {kReceivableRegister, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind.crType);
        makeDisplayedRows(rows);
        // The kind is part of the name, so the two cases open separate accounts and both start
        // from a balance of 0.
        ASSERT_TRUE(addRow(c.kind, "K03", std::string("Party ") + c.kind.crType));
        const std::int64_t account = crid();
        UpdateRegisterRow(cmd, yfid(), {{"Money", 100.0}, {"HuiLv", 7.0}, {"BBMoney", 700.0}}, "clerk");
        const double before = kcbb(account);
        // 100 at rate 7 is 700, so the receipt leaves the account at -700 and the receivable at
        // 700.
        EXPECT_EQ(before, 7 * c.change);

        const LineAmounts a = ComputeLineAmounts("HuiLv", {.money = 100, .huiLv = 8});
        UpdateRegisterRow(cmd, yfid(), {{"HuiLv", 8.0}, {"Money", a.money}, {"BBMoney", a.bbMoney}}, "editor");
        EXPECT_EQ(number("select BBMoney from YF_Money_CR where YFID='" + yfid() + "'"), 800);
        // The edit moves the account by new minus old, 800 - 700, and not by the whole 800.
        EXPECT_EQ(kcbb(account) - before, c.change);
        EXPECT_EQ(textOf("select Editer from YF_Money_CR where YFID='" + yfid() + "'"), "editor");
        EXPECT_FALSE(scalar("select Edittime from YF_Money_CR where YFID='" + yfid() + "'").isNull());

        // The adjustments agree with a recompute from the rows.
        RecomputeAccount(cmd, account);
        // 100 at rate 8 with the sign. A difference here would mean that the step-by-step
        // adjustments had drifted from the rows.
        EXPECT_EQ(kcbb(account), 8 * c.change);
        EXPECT_EQ(number("select KCMoney from YF_Money_KC where CRID=" + std::to_string(account)), c.change);
    }
    // A column name cannot be bound as a parameter like a value, and one that is not a plain name
    // has to end in an exception.
    EXPECT_THROW(UpdateRegisterRow(cmd, yfid(), {{"Note;drop", "x"}}, "clerk"), data::Error);
}

TEST_F(RegisterRows, AFailedEditLeavesRowAndAccountAsTheyWere)
{
    makeDisplayedRows(rows);
    ASSERT_TRUE(addRow(kReceivableRegister, "K04", "Crane Co"));
    UpdateRegisterRow(cmd, yfid(), {{"Money", 50.0}, {"HuiLv", 1.0}, {"BBMoney", 50.0}}, "clerk");
    // The row itself can still be updated; the account is refused. That is the failure that would
    // leave the two apart if they were not changed in one transaction.
    refuseWrites("NoAccount", "update", "YF_Money_KC", "locked");
    // Would raise the row from 50 to 75 and the account by 25. The exception reaches the caller,
    // and both have to read 50 afterwards.
    EXPECT_THROW(UpdateRegisterRow(cmd, yfid(), {{"BBMoney", 75.0}}, "clerk"), data::Error);
    EXPECT_EQ(number("select BBMoney from YF_Money_CR where YFID='" + yfid() + "'"), 50);
    EXPECT_EQ(kcbb(crid()), 50);
    EXPECT_FALSE(db.inTransaction());
}

TEST_F(RegisterRows, DeletingTheLastRowDeletesTheAccount)
{
    makeDisplayedRows(rows);
    ASSERT_TRUE(addRow(kReceiptRegister, "K05", "Dune Ltd"));
    const std::string first = yfid();
    const std::int64_t account = crid();
    UpdateRegisterRow(cmd, first, {{"Money", 30.0}, {"HuiLv", 1.0}, {"BBMoney", 30.0}}, "clerk");
    // The same name again, so the account now holds two rows and must outlive the first delete.
    ASSERT_TRUE(addRow(kReceiptRegister, "K05", "Dune Ltd"));
    const std::string second = yfid();
    UpdateRegisterRow(cmd, second, {{"Money", 20.0}, {"HuiLv", 1.0}, {"BBMoney", 20.0}}, "clerk");
    // Receipts count negative: -(30 + 20) = -50. Deleting the first row takes its -30 back out and
    // leaves -20.
    EXPECT_EQ(kcbb(account), -50);

    EXPECT_TRUE(DeleteRegisterRow(cmd, first));
    EXPECT_EQ(count("select count(*) from YF_Money_KC"), 1) << "one row is left";
    EXPECT_EQ(kcbb(account), -20);

    EXPECT_FALSE(DeleteRegisterRow(cmd, "   ")) << "a row that never got a number";
    EXPECT_EQ(count("select count(*) from YF_Money_CR"), 1);

    // With its last row gone the account is deleted as well. A receivable line that loses its row
    // through a save behaves differently: there the account stays.
    EXPECT_TRUE(DeleteRegisterRow(cmd, second));
    EXPECT_EQ(count("select count(*) from YF_Money_CR"), 0);
    EXPECT_EQ(count("select count(*) from YF_Money_KC"), 0);
}

TEST_F(RegisterRows, RecomputeOfAnAccountWithoutRowsIsZero)
{
    // Balances that no row supports, so that a recompute has something to correct.
    exec("insert into YF_Money_KC (CRID, FactoryName, KCMoney, KCBBMoney) values (9, 'Empty', 12, 34)");
    // Belongs to account 8, which has no row in YF_Money_KC; the recompute through YS1 must not
    // spill over to account 9.
    exec("insert into YF_Money_CR (YFID, CRID, QtyFlag, Money, BBMoney) values ('YS1', 8, 1, 5, 5)");
    RecomputeAccountOfRow(cmd, "YS1");  // another account: untouched
    EXPECT_EQ(number("select KCMoney from YF_Money_KC where CRID=9"), 12);
    RecomputeAccount(cmd, 9);
    // A SQL sum over no rows is null, so the recompute has to turn it into 0 before storing it.
    EXPECT_FALSE(scalar("select KCMoney from YF_Money_KC where CRID=9").isNull());
    EXPECT_EQ(number("select KCMoney from YF_Money_KC where CRID=9"), 0);
    EXPECT_EQ(number("select KCBBMoney from YF_Money_KC where CRID=9"), 0);
}
