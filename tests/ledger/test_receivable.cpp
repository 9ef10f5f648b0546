// Automatic receivable lines written by the grey-cloth and awaiting-
// inspection savers.
#include "ledger.h"

using data::Value;

// Each save helper joins a movement's saver to the writer that belongs to it. The saver gives the
// lines their numbers, the writer puts those numbers into YF_Money_CR as MainId, and the tests
// read the rows back by them.
class ReceivableLines : public Ledger {
protected:
    void SetUp() override
    {
        Ledger::SetUp();
        // A skip raised in the base SetUp ends that function but not this one, so it has to be
        // tested here before anything touches the database.
        if (IsSkipped())
            return;
        // The parcel that addSale names in FZSPID. The delete test expects its balance back at
        // 1000, and the rollback test counts it as the one row left in CK_SXPB_CR.
        insertParcel("PR-STOCK", "坯布", 1000, 50);
    }

    // The editors' saves with their writers, as their form methods call them.
    bool saveSales()
    {
        auto s = saver(movement::kGreyClothIssue);
        // The lambda holds the fixture, not copies, so the writer sees cmd and lines as they stand
        // when the save calls it, with the line numbers filled in.
        s.receivable = [this] { return receivable::WriteSaleReceivable(cmd, lines, "clerk"); };
        return saveWith(s);
    }
    bool saveSaleReturns()
    {
        auto s = saver(movement::kGreyClothReceipt);
        s.receivable = [this] { return receivable::WriteSaleReturnReceivable(cmd, lines, "clerk"); };
        return saveWith(s);
    }
    bool saveCustomerReturns()
    {
        auto s = saver(movement::kAwaitingReceipt);
        s.receivable = [this] { return receivable::WriteCustomerReturnReceivable(cmd, lines, "clerk"); };
        return saveWith(s);
    }
    // The default type is the one that earns a receivable row; a save of the same line under
    // another type takes the row away.
    void addSale(const char* customer, double pieces, double qty, const char* type = "销售出库")
    {
        addLine({{"FZSPID", "PR-STOCK"}, {"CRType", type}, {"ToFactoryName", customer}, {"PiQty", pieces},
                 {"Qty", qty}, {"QtyUnit", "Kg"}, {"SPName", "Poplin"}, {"SPSpec", "40x40"}, {"PRTColor", "Red"},
                 {"CRTime", "2024-05-06"}});
    }
    // The register row of a movement line.
    Value row(const std::string& column, const std::string& number)
    {
        // The query has no order, so the answer is definite only while the line has at most one
        // register row.
        return scalar("select " + column + " from YF_Money_CR where MainId='" + number + "'");
    }
    // The last account number handed out. It starts at 0, and opening an account moves it up by
    // one and uses the new value as CRID.
    std::int64_t counter() { return count("select CRID from YF_Money_CRID"); }
};

TEST_F(ReceivableLines, ASaleOpensTheCustomersAccountAndBooksQuantities)
{
    makeLines();
    saveFields(kSavedColumns);
    addSale("Customer A", 4, 200);
    ASSERT_TRUE(saveSales());
    // Read after the save, because the number is assigned by it; a line whose save failed has an
    // empty one.
    const std::string spid = lineNo(0);

    EXPECT_EQ(counter(), 1);
    ASSERT_EQ(count("select count(*) from YF_Money_KC"), 1);
    EXPECT_EQ(textOf("select FactoryName from YF_Money_KC"), "Customer A");
    EXPECT_EQ(textOf("select ZdyStr1 from YF_Money_KC"), "应收收");
    EXPECT_TRUE(scalar("select FactoryNo from YF_Money_KC").isNull()) << "no code is written";

    ASSERT_EQ(count("select count(*) from YF_Money_CR"), 1);
    EXPECT_EQ(row("YFID", spid).asString().substr(0, 2), "CS");
    // The line's number is stored twice, here and in MainId, the column that row() searches by.
    EXPECT_EQ(row("YFTypeId", spid).asString(), spid);
    EXPECT_EQ(row("CRID", spid).asInteger(), 1);
    EXPECT_EQ(row("Filler", spid).asString(), "clerk");
    EXPECT_EQ(row("CRType", spid).asString(), "应收款登记");
    EXPECT_EQ(row("CRFlag", spid).asString(), "应收收");
    // The sign with which the row's amounts enter the account: 1 adds them to what the customer
    // owes.
    EXPECT_EQ(row("QtyFlag", spid).asInteger(), 1);
    EXPECT_EQ(row("FactoryName", spid).asString(), "Customer A");
    EXPECT_EQ(row("ComTaiTou", spid).asString(), "Customer A");
    EXPECT_EQ(row("CRTime", spid).asString(), "2024-05-06");
    EXPECT_EQ(row("YFType", spid).asString(), "自动生成");
    EXPECT_EQ(row("PS", spid).asFloat(), 4);
    EXPECT_EQ(row("Qty", spid).asFloat(), 200);
    // The sale writer books quantities without a price, so both amounts are 0 and the new
    // account's balance does not move until the row is priced.
    EXPECT_EQ(row("Price", spid).asFloat(), 0);
    EXPECT_EQ(row("Money", spid).asFloat(), 0);
    EXPECT_EQ(row("BBMoney", spid).asFloat(), 0);
    EXPECT_EQ(row("HuiLv", spid).asFloat(), 1);
    EXPECT_EQ(row("BZType", spid).asString(), "RMB");
    EXPECT_EQ(row("QtyUnit", spid).asString(), "Kg");
    EXPECT_EQ(row("YFName", spid).asString(), "坯布销售");
    EXPECT_EQ(row("subID", spid).asString(), "");
    // Together with the line above, this pins an empty string rather than a null, while OrderNO
    // below has to be null.
    EXPECT_FALSE(row("subID", spid).isNull());
    EXPECT_TRUE(row("OrderNO", spid).isNull());
    EXPECT_EQ(row("P_CodeName", spid).asString(), "Poplin");
    EXPECT_EQ(row("P_Spec", spid).asString(), "40x40");
    EXPECT_EQ(row("P_Color", spid).asString(), "Red");
    EXPECT_EQ(row("status", spid).asString(), "0");
    EXPECT_TRUE(row("Editer", spid).isNull());
    EXPECT_EQ(messages(), Strings());
}

TEST_F(ReceivableLines, LaterSalesReuseAnyAccountOfTheName)
{
    // An account on the payable side, to show that the lookup goes by name and ignores the side in
    // ZdyStr1.
    exec("insert into YF_Money_KC (CRID, FactoryNo, FactoryName, ZdyStr1) values (7, 'G1', 'Supplier B', '应付付')");
    // The counter has to be level with the account inserted by hand, since the next one opened
    // takes the counter plus one: 7 gives 8.
    exec("update YF_Money_CRID set CRID=7");
    makeLines();
    saveFields(kSavedColumns);
    addSale("Customer A", 1, 10);
    // Differs from the first customer in case and by a trailing blank, and still has to land in
    // the same account, 8.
    addSale("customer a ", 1, 10);
    addSale("Supplier B", 1, 10);
    ASSERT_TRUE(saveSales());
    EXPECT_EQ(counter(), 8) << "one account opened";
    EXPECT_EQ(count("select count(*) from YF_Money_KC"), 2);
    EXPECT_EQ(row("CRID", lineNo(0)).asInteger(), 8);
    EXPECT_EQ(row("CRID", lineNo(1)).asInteger(), 8);
    EXPECT_EQ(row("CRID", lineNo(2)).asInteger(), 7);
}

TEST_F(ReceivableLines, EverySaveRewritesTheRowAndATypeChangeRemovesIt)
{
    makeLines();
    saveFields(kSavedColumns);
    addSale("Customer A", 2, 100);
    ASSERT_TRUE(saveSales());
    const std::string spid = lineNo(0);
    const std::string firstNumber = row("YFID", spid).asString();

    // The receivables module prices the row; the account follows.
    exec("update YF_Money_CR set Price=3, Money=300, BBMoney=300");
    // The plain update above bypasses the account, so the balance is rebuilt from the rows: 300
    // with sign 1 gives 300. Account 1 is the first one opened, by the sale.
    RecomputeAccount(cmd, 1);
    ASSERT_EQ(number("select KCMoney from YF_Money_KC"), 300);

    // The line is unchanged, yet the writer deletes its row and inserts a new one with price 0.
    // The account must lose the old 300, or it would keep an amount that no row explains.
    ASSERT_TRUE(saveSales());
    EXPECT_EQ(count("select count(*) from YF_Money_CR"), 1);
    EXPECT_NE(row("YFID", spid).asString(), firstNumber) << "written again under a new number";
    EXPECT_EQ(row("Money", spid).asFloat(), 0) << "the price set meanwhile is lost";
    EXPECT_EQ(number("select KCMoney from YF_Money_KC"), 0) << "the deleted row's amount left the account";

    // Gives the row an amount again. Without it the balance would already be 0 and the check after
    // the type change would prove nothing.
    exec("update YF_Money_CR set Money=300, BBMoney=300");
    RecomputeAccount(cmd, 1);
    lines.edit();
    // An issue type that is not a sale: the writer still removes the old row but writes no new
    // one.
    lines.setValue("CRType", "损耗出库");
    lines.post();
    ASSERT_TRUE(saveSales());
    EXPECT_EQ(count("select count(*) from YF_Money_CR"), 0);
    EXPECT_EQ(number("select KCBBMoney from YF_Money_KC"), 0);
    EXPECT_EQ(count("select count(*) from YF_Money_KC"), 1) << "the account stays";
}

// The editor's delete takes every register row of the line, whatever its
// name and however it was entered, and their amounts leave the accounts.
TEST_F(ReceivableLines, DeletingAGreyIssueTakesAllItsRowsAndTheirAmounts)
{
    makeLines();
    saveFields(kSavedColumns);
    addSale("Customer A", 2, 100);
    ASSERT_TRUE(saveSales());
    const std::string spid = lineNo(0);
    // Runs before the inserts below, while the sale's row is the only one, so it needs no
    // condition.
    exec("update YF_Money_CR set Money=300, BBMoney=300");
    // Same line and same YFName as the automatic row, but entered by hand.
    exec("insert into YF_Money_CR (YFID, MainId, CRID, YFName, YFType, QtyFlag, BBMoney)"
         " values ('YS9', :MainId, 1, '坯布销售', '手工', 1, 50)", {{"MainId", Value(spid)}});
    // Same line under a different YFName, so a delete that matched on the name would leave it
    // behind.
    exec("insert into YF_Money_CR (YFID, MainId, CRID, YFName, YFType, QtyFlag, BBMoney)"
         " values ('YS10', :MainId, 1, '运费', '手工', 1, 20)", {{"MainId", Value(spid)}});
    // Shares account and name but belongs to another line, so it has to survive together with its
    // 5.
    exec("insert into YF_Money_CR (YFID, MainId, CRID, YFName, QtyFlag, BBMoney)"
         " values ('YS11', 'PC-OTHER', 1, '坯布销售', 1, 5)");
    RecomputeAccount(cmd, 1);
    // 300 from the sale, 50 and 20 entered by hand, and 5 of the other line make 375.
    ASSERT_EQ(number("select KCBBMoney from YF_Money_KC"), 375);

    EXPECT_TRUE(deleteLine(movement::kGreyClothIssue, spid));
    EXPECT_EQ(count("select count(*) from YF_Money_CR where MainId='" + spid + "'"), 0);
    EXPECT_EQ(textOf("select YFID from YF_Money_CR"), "YS11") << "another line's row stays";
    // The three deleted rows take 370 out of the account: 375 - 370 = 5.
    EXPECT_EQ(number("select KCBBMoney from YF_Money_KC"), 5);
    // Deleting the issue also gives its 100 back to the parcel.
    EXPECT_EQ(balance("PR-STOCK"), 1000);
}

TEST_F(ReceivableLines, ASaleReturnBooksNegativeQuantitiesToTheCustomer)
{
    // The only source of a colour in this test: the line points here through ORDSubIdRK.
    exec("insert into JYOrder_Sub (SubId, MainId, PRTColor) values ('S1', 'M1', 'Blue')");
    makeLines(true);  // the grey-cloth receipt editor's lines carry no colour
    saveFields(kSavedColumns);
    // A return names the customer in FactoryName, where a sale uses ToFactoryName. The quantities
    // are entered positive and the writer turns the sign.
    addLine({{"CRType", "销售退回"}, {"FactoryName", "Customer C"}, {"PiQty", 2}, {"Qty", 80}, {"QtyUnit", "M"},
             {"ORDSubIdRK", "S1"}, {"SPName", "Poplin"}, {"CRTime", "2024-06-01"}});
    ASSERT_TRUE(saveSaleReturns());
    ASSERT_TRUE(saveSaleReturns());
    const std::string spid = lineNo(0);
    EXPECT_EQ(count("select count(*) from YF_Money_CR"), 1) << "two saves leave one row";
    EXPECT_EQ(row("PS", spid).asFloat(), -2);
    EXPECT_EQ(row("Qty", spid).asFloat(), -80);
    EXPECT_EQ(row("YFName", spid).asString(), "坯布销售退回");
    EXPECT_EQ(row("FactoryName", spid).asString(), "Customer C");
    EXPECT_EQ(row("ComTaiTou", spid).asString(), "Customer C");
    EXPECT_EQ(row("CRID", spid).asInteger(), count("select CRID from YF_Money_KC where FactoryName='Customer C'"));
    EXPECT_EQ(row("P_Color", spid).asString(), "Blue") << "the colour of its order line";

    lines.edit();
    // As a purchase receipt the line is no longer a sale return, so the next save has to drop its
    // register row.
    lines.setValue("CRType", "采购入库");
    lines.post();
    ASSERT_TRUE(saveSaleReturns());
    EXPECT_EQ(count("select count(*) from YF_Money_CR"), 0);
}

TEST_F(ReceivableLines, CustomerReturnsArePricedFromTheOrderLine)
{
    exec("insert into JYOrder_Main (MainId, OrderNo, CustomerNoName) values ('M2', 'ORD-2', 'Customer D')");
    // The blanks around the currency must be gone in the register row, which is compared with
    // "USD".
    exec("insert into JYOrder_Sub (SubId, MainId, PRTPrice, PriceUnit, Huilv) values ('S2', 'M2', 12.5, ' USD ', 6.9)");
    // Rate 0 with a contract key that matches no row of JYOrderCon_Sub, so the fallback of 1
    // applies.
    exec("insert into JYOrder_Sub (SubId, MainId, PRTPrice, PriceUnit, Huilv, SOrddefstr10) "
         "values ('S3', 'M2', 4, 'RMB', 0, 'C-none')");
    exec("insert into JYOrder_Sub (SubId, MainId, PRTPrice, PriceUnit, Huilv, SOrddefstr10) "
         "values ('S4', 'M2', 1, 'EUR', 0, 'C4')");
    // No case returns against this line. It is here to show that the repair of zero rates leaves a
    // null one alone.
    exec("insert into JYOrder_Sub (SubId, MainId, PRTPrice, Huilv) values ('S5', 'M2', 1, null)");
    exec("insert into JYOrderCon_Sub (SubId, Huilv) values ('C4', 7.1)");

    struct Case {
        const char* subId;
        double price;
        double huiLv;
        const char* currency;
        const char* customer;
        double money;
        double bbMoney;
    };
    // Every case returns 50, so money is -50 times the price and bbMoney is money times the rate.
    // S2 gives -50 * 12.5 = -625 and -625 * 6.9 = -4312.5; S4 gives -50 and -50 * 7.1 = -355.
    const Case cases[] = {
        {"S2", 12.5, 6.9, "USD", "Customer D", -625, -4312.5},
        {"S3", 4, 1, "RMB", "Customer D", -200, -200},      // rate 0, no contract rate: 1
        {"S4", 1, 7.1, "EUR", "Customer D", -50, -355},     // rate 0 takes the contract's
        {"GONE", 0, 1, "RMB", "", 0, 0},                    // the order line no longer exists
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subId);
        // The cases share one database, so the lines and register rows of the case before are
        // cleared first.
        exec("delete from CK_SXPB_CR where CKName='待检布'");
        exec("delete from YF_Money_CR");
        makeLines();
        saveFields(kSavedColumns);
        addLine({{"CRType", "客户退货"}, {"Qty", 50}, {"PiQty", 2}, {"QtyUnit", "M"}, {"ORDSubIdRK", c.subId},
                 {"OrderNo", "ORD-2"}, {"SPColor", "Navy"}, {"CRTime", "2024-07-01"}});
        ASSERT_TRUE(saveCustomerReturns());
        const std::string spid = lineNo(0);
        EXPECT_EQ(row("Qty", spid).asFloat(), -50);
        EXPECT_EQ(row("PS", spid).asFloat(), -2);
        EXPECT_EQ(row("Price", spid).asFloat(), c.price);
        EXPECT_EQ(row("HuiLv", spid).asFloat(), c.huiLv);
        EXPECT_EQ(row("BZType", spid).asString(), c.currency);
        // The customer is reached through the order line, not through the line's own OrderNo: the
        // GONE case carries ORD-2 as well and still gets an empty name.
        EXPECT_EQ(row("FactoryName", spid).asString(), c.customer);
        EXPECT_EQ(row("Money", spid).asFloat(), c.money);
        EXPECT_EQ(row("BBMoney", spid).asFloat(), c.bbMoney);
        // 0 stands for no account, in line with the empty account table and the unmoved counter
        // checked after the loop.
        EXPECT_EQ(row("CRID", spid).asInteger(), 0);
        EXPECT_EQ(row("OrderNO", spid).asString(), "ORD-2");
        EXPECT_EQ(row("P_Color", spid).asString(), "Navy");
        EXPECT_EQ(row("YFName", spid).asString(), "客户退货");
    }
    // The rate found for a zero is also written back to the order line: 1 for S3 and the
    // contract's 7.1 for S4.
    EXPECT_EQ(number("select Huilv from JYOrder_Sub where SubId='S3'"), 1);
    EXPECT_EQ(number("select Huilv from JYOrder_Sub where SubId='S4'"), 7.1);
    EXPECT_TRUE(scalar("select Huilv from JYOrder_Sub where SubId='S5'").isNull()) << "an empty rate is not touched";
    EXPECT_EQ(count("select count(*) from YF_Money_KC"), 0) << "customer returns have no account";
    EXPECT_EQ(counter(), 0);
}

TEST_F(ReceivableLines, AWriterWithoutANumberRollsTheSaveBack)
{
    // With rate 0 the writer has something to repair before it fails, so the rollback can be seen
    // in a table other than the register.
    exec("insert into JYOrder_Sub (SubId, MainId, PRTPrice, Huilv) values ('S3', 'M2', 4, 0)");
    struct Case {
        const char* name;
        std::function<void()> fill;
        std::function<bool()> save;
        const char* message;
    };
    // The sale case has two lines, yet the expected messages appear once: the failure is reported
    // for the save, not line by line.
    const Case cases[] = {
        {"sale", [&] { addSale("Customer A", 1, 10); addSale("Customer E", 1, 10); },
         [&] { return saveSales(); }, "取应收最大号失败!"},
        {"customer return",
         [&] { addLine({{"CRType", "客户退货"}, {"Qty", 5}, {"PiQty", 1}, {"ORDSubIdRK", "S3"}}); },
         [&] { return saveCustomerReturns(); }, "取成品应收最大号失败!"},
    };
    // Blocks the CS series, which numbers the register rows. The movement lines still get their
    // numbers, so the save fails in the writer, after the lines were written.
    failNumbers("CS");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeLines();
        saveFields(kSavedColumns);
        c.fill();
        EXPECT_FALSE(c.save());
        EXPECT_EQ(messages(), Strings({"无法生成流水号(CS)", std::string(c.message), "保存异常!"}));
        EXPECT_EQ(count("select count(*) from CK_SXPB_CR"), 1) << "only the stock parcel";
        EXPECT_EQ(count("select count(*) from YF_Money_KC"), 0);
        // Opening an account moves the counter inside the save's transaction, so a failed save
        // must leave no gap in the numbers.
        EXPECT_EQ(counter(), 0);
        EXPECT_EQ(number("select Huilv from JYOrder_Sub where SubId='S3'"), 0) << "the rate repair is rolled back";
        // The rollback reaches the data set too: the line loses the number it was given, and a
        // later save can treat it as new.
        EXPECT_EQ(lineNo(0), "");
    }
}
