// Transfers between orders: the "平移出库" issue and its "平移入库" receipt,
// written, rewritten, released and deleted together.
#include "issue_fixture.h"

using data::Value;

namespace {

// Follows a transfer issue and the receipt made from it through the stock table, working the
// editors as a clerk would and reading the rows back with SQL. The tests save through TBSave and
// then check the stored columns and the balances of the parcels involved. Stored lines are
// reopened by number through onLine, so later steps work on what the database holds and not on
// what an earlier editor kept. Refusals are judged twice, by the messages shown and by rows and
// balances that have not moved.
class Transfers : public IssueTest {
protected:
    // A transfer line of the parcel to order line S2 of M2, stored at 二厂.
    static void makeTransfer(TIssueEditor& e, int row, const char* qty)
    {
        transferToS2(e, row);
        set(e, row, "CKOrderNo", Value("DD-002"));
        type(e, row, "Qty", QString::fromUtf8(qty));
        type(e, row, "PiQty", "4");
    }

    // A new editor on one stored line; the clerk works in it.
    void onLine(Member m, const std::string& number, const std::function<void(TIssueEditor&)>& fn)
    {
        auto editor = create(m);
        editor->EditSPID = QString::fromStdString(number);
        editor->TBAdd->setVisible(false);
        editor->TBDel->setVisible(false);
        work<TIssueEditor>(*editor, [&](TIssueEditor& e) {
            // A failed ASSERT leaves only this lambda: the clerk's steps are skipped, but the
            // calling test goes on, already marked as failed.
            ASSERT_EQ(e.CDS_Sub.recordCount(), 1);
            fn(e);
        });
    }

    std::string col(const std::string& spid, const char* column)
    {
        // The result is text, so callers can join several columns and compare them at once, as
        // with ORDMainIdRK and ORDSubIdRK giving "M2S2".
        return textOf(std::string("select ") + column + " from CK_SXPB_CR where SPID='" + spid + "'");
    }
};

}  // namespace

// The steps build on one another: save 40, re-save 30, go back to 40, issue 35 onward, be refused
// three times, then delete in reverse order. Changing one quantity shifts the balances expected
// after it.
TEST_F(Transfers, ThePairIsWrittenRewrittenGuardedAndDeletedTogether)
{
    const std::string source = parcelOf(Member::GreyCloth);
    std::string issue, receipt;

    // 40 of 100: the issue and its receipt, a parcel of its own under S2.
    auto editor = create(Member::GreyCloth);
    work<TIssueEditor>(*editor, [&](TIssueEditor& e) {
        addFromStock(e, {source});
        makeTransfer(e, 0, "40");
        type(e, 0, "Note", "转单");
        clerk::press(e, "TBSave");
        issue = cell(e, 0, "SPID");
        receipt = receiptOf(issue);
        EXPECT_EQ(receipt.substr(0, 2), "YR");
        EXPECT_EQ(col(issue, "PYID"), issue);
        // 100 - 40 leaves 60 at the source, and the receipt opens with 40. Its FZSPID is its own
        // SPID, which makes it a separate parcel and not a part of the source.
        EXPECT_EQ(balance(source), 60);
        EXPECT_EQ(balance(receipt), 40);
        EXPECT_EQ(col(receipt, "FZSPID"), receipt);
        EXPECT_EQ(col(receipt, "ORDMainIdRK") + col(receipt, "ORDSubIdRK"), "M2S2");
        EXPECT_EQ(col(receipt, "CKName") + col(receipt, "CRFlag") + col(receipt, "CRQtyFlag"), "坯布入库1");
        EXPECT_EQ(col(receipt, "ToFactoryNo") + col(receipt, "ToFactoryName"), "G002二厂");
        EXPECT_EQ(col(receipt, "FromFactoryName") + col(receipt, "Note"), "一厂转单");
        EXPECT_EQ(col(receipt, "PiQty"), "4");
        EXPECT_EQ(col(receipt, "xs"), "0");
        EXPECT_EQ(col(receipt, "CRTime"), col(issue, "CRTime"));
        EXPECT_EQ(col(receipt, "Filler"), "李四");
        EXPECT_EQ(col(receipt, "ORDSubIdCK") + col(receipt, "CPID"), "") << "not written on the receipt";

        // Saved again at 30: the same receipt rewritten.
        type(e, 0, "Qty", "30");
        clerk::press(e, "TBSave");
        // The same number and a count of 1 show that the receipt is rewritten in place. The 10 no
        // longer transferred go back to the source, from 60 to 70.
        EXPECT_EQ(receiptOf(issue), receipt);
        EXPECT_EQ(count("select count(*) from CK_SXPB_CR where CRType='平移入库'"), 1);
        EXPECT_EQ(balance(source), 70);
        EXPECT_EQ(balance(receipt), 30);
        EXPECT_EQ(col(receipt, "Editer"), "李四");

        // Back to 40, because the onward issue of 35 would not fit into a receipt of 30.
        type(e, 0, "Qty", "40");
        clerk::press(e, "TBSave");
    });
    EXPECT_EQ(messages(), (Strings{"保存成功!", "保存成功!", "保存成功!"}));

    // The receipt is stock of its own and is issued onwards.
    const std::string onward = issueOnward(receipt, "35");
    EXPECT_EQ(balance(receipt), 5);

    // Now a re-save at 30 would leave the receipt below 0: nothing of it stays.
    app.clearPrompts();
    onLine(Member::GreyCloth, issue, [&](TIssueEditor& e) {
        // 30 - 35 would put the receipt at -5. The note is changed along with it, so that a partly
        // stored save would show up in the check of the stored row.
        type(e, 0, "Qty", "30");
        type(e, 0, "Note", "改");
        clerk::press(e, "TBSave");
        EXPECT_EQ(cell(e, 0, "SPID"), issue) << "a stored line keeps its number";
        // Neither deleted (no question asked) nor turned into another type
        // while it has onward issues.
        clerk::press(e, "TBDel");
        set(e, 0, "CRType", Value("损耗出库"));
        clerk::press(e, "TBSave");
    });
    // One refusal each for the quantity, the deletion and the change of type. The deletion is
    // turned down before the clerk is asked to confirm, so no question stands in the list.
    EXPECT_EQ(messages(), (Strings{"出库数大于库存数不能保存!", "已有出库记录，不能删除!", "已有出库记录，不能修改!"}));
    app.clearPrompts();
    // Read from the table, since the editor had been typed over with 30 and 改. The three columns
    // must still hold the values of the last good save.
    EXPECT_EQ(col(issue, "Qty") + col(issue, "Note") + col(issue, "CRType"), "40转单平移出库");
    EXPECT_EQ(col(receipt, "Qty"), "40");
    EXPECT_EQ(balance(source), 60);
    EXPECT_EQ(balance(receipt), 5);

    // Without onward issues the pair is deleted together.
    onLine(Member::GreyCloth, onward, [&](TIssueEditor& e) {
        // The onward issue goes first, because the transfer cannot be deleted while its receipt
        // has been drawn on. The answer is queued before the press, as the question comes up
        // during it.
        app.scriptAnswer(ui::ModalResult::Yes);
        clerk::press(e, "TBDel");
    });
    onLine(Member::GreyCloth, issue, [&](TIssueEditor& e) {
        app.scriptAnswer(ui::ModalResult::Yes);
        clerk::press(e, "TBDel");
        EXPECT_TRUE(e.CDS_Sub.isEmpty());
    });
    EXPECT_EQ(messages(), (Strings{"确定要删除数据吗？", "确定要删除数据吗？"}));
    // Nothing but the source is left in 坯布, so the receipt went together with its issue, and the
    // full 100 are back.
    EXPECT_EQ(count("select count(*) from CK_SXPB_CR where SPID<>'" + source + "' and CKName='坯布'"), 0);
    EXPECT_EQ(balance(source), 100);
}

TEST_F(Transfers, AStoredTransferChangedToAnotherTypeGivesUpItsReceipt)
{
    std::string issue;
    auto editor = create(Member::GreyCloth);
    work<TIssueEditor>(*editor, [&](TIssueEditor& e) {
        addFromStock(e, {parcelOf(Member::GreyCloth)});
        makeTransfer(e, 0, "40");
        clerk::press(e, "TBSave");
        issue = cell(e, 0, "SPID");
        // Makes sure there was a receipt to give up; without this the later count of 0 would prove
        // nothing.
        ASSERT_FALSE(receiptOf(issue).empty());
        set(e, 0, "CRType", Value("损耗出库"));
        clerk::press(e, "TBSave");
    });
    EXPECT_EQ(messages(), (Strings{"保存成功!", "保存成功!"}));
    EXPECT_EQ(count("select count(*) from CK_SXPB_CR where CRType='平移入库'"), 0);
    EXPECT_TRUE(scalar("select PYID from CK_SXPB_CR where SPID='" + issue + "'").isNull());
    // The issue itself stays, now as a loss of 40, so the source remains at 60. Only the receipt
    // and the link in PYID are gone.
    EXPECT_EQ(balance(parcelOf(Member::GreyCloth)), 60);
}

TEST_F(Transfers, SameOrderAndFactoryIsRefusedOnlyInTheOutsourcedEditor)
{
    struct Case {
        Member member;
        const char* message;
        std::int64_t receipts;
    };
    // Both members get the same input, a transfer to the order line and factory the parcel already
    // has. The last value is the number of receipts expected afterwards.
    const Case cases[] = {
        {Member::Outsourced, "同一单号，同一工厂不能平移数据!", 0},
        {Member::GreyCloth, "保存成功!", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(memberName(c.member));
        app.clearPrompts();
        auto editor = create(c.member);
        work<TIssueEditor>(*editor, [&](TIssueEditor& e) {
            addFromStock(e, {parcelOf(c.member)});
            // Its own order line S1 and the factory where it lies.
            set(e, 0, "CRType", Value("平移出库"));
            set(e, 0, "ToFactoryNo", Value("G001"));
            set(e, 0, "ToFactoryName", Value("一厂"));
            set(e, 0, "ORDMainIdCK", Value("M1"));
            set(e, 0, "ORDSubIdCK", Value("S1"));
            set(e, 0, "CKOrderNo", Value("DD-001"));
            type(e, 0, "Qty", "10");
            clerk::press(e, "TBSave");
        });
        EXPECT_EQ(messages(), (Strings{c.message}));
        // Counted per CKName, because the cases share one database and a receipt of the other
        // member must not be included.
        EXPECT_EQ(count("select count(*) from CK_SXPB_CR where CRType='平移入库' and CKName='"
                        + std::string(memberName(c.member)) + "'"),
                  c.receipts);
    }

    // To another factory the outsourced transfer saves with its receipt.
    app.clearPrompts();
    auto editor = create(Member::Outsourced);
    work<TIssueEditor>(*editor, [&](TIssueEditor& e) {
        addFromStock(e, {parcelOf(Member::Outsourced)});
        // makeTransfer names 二厂 as the receiving factory. The order line is then put back to S1,
        // and with the other factory the save goes through.
        makeTransfer(e, 0, "25");
        set(e, 0, "ORDSubIdCK", Value("S1"));
        type(e, 0, "gx", "印花");
        clerk::press(e, "TBSave");
        const std::string receipt = receiptOf(cell(e, 0, "SPID"));
        EXPECT_EQ(col(receipt, "CKName") + col(receipt, "GX") + col(receipt, "ToFactoryName"), "外加工印花二厂");
        EXPECT_EQ(balance(receipt), 25);
        EXPECT_EQ(col(receipt, "xs"), "") << "the outsourced issue writes no factor";
    });
    EXPECT_EQ(messages(), (Strings{"保存成功!"}));
}

TEST_F(Transfers, NoReceiptNumberRollsTheWholeSaveBack)
{
    // Only numbers starting with YR are blocked, so it is the transfer in row 1 that fails and not
    // the loss in row 0.
    db.executeNative("create trigger NoNumber before insert on SY_MaxBH when NEW.Prefix like 'YR%' "
                     "begin select raise(abort, 'no number'); end");
    parcel("PR-2", "坯布", 50, 5);
    auto editor = create(Member::GreyCloth);
    work<TIssueEditor>(*editor, [&](TIssueEditor& e) {
        // The two rows draw on different parcels, so each undone line can be seen in a balance of
        // its own.
        addFromStock(e, {"PR-2", parcelOf(Member::GreyCloth)});
        makeSavable(e, 0, "损耗出库");   // an earlier line of the same save
        type(e, 0, "Qty", "5");
        makeTransfer(e, 1, "40");
        clerk::press(e, "TBSave");
        EXPECT_EQ(numbers(e), (Strings{"", ""}));
    });
    EXPECT_EQ(messages(), (Strings{"无法生成流水号(YR)", "取坯布平移入库编号失败!"}));
    EXPECT_EQ(count("select count(*) from CK_SXPB_CR where SPID not in ('PR-1','PR-2','WR-1','DR-1')"), 0);
    // 50 and 100, not 45 and 60: the loss of 5 is undone together with the transfer of 40 that
    // caused the failure.
    EXPECT_EQ(balance("PR-2"), 50);
    EXPECT_EQ(balance(parcelOf(Member::GreyCloth)), 100);
}
