// A save that is refused shows its messages once its transaction is rolled
// back: while a box waits for the clerk, a second clerk's connection can
// write.
#include "issue_fixture.h"

#include <QObject>

using data::Value;

namespace {

// Runs a set of refused saves and checks that each message box appears with the database lock
// already released. A second connection is the probe: the handler on the prompted signal tries an
// insert whenever a message box is raised and notes the box's text with the outcome in `writes`. A
// transaction still open on `db` would make that insert fail, so one comparison of `writes` with
// the expected texts covers wording, order and timing. The cases share one database, which is put
// back before each of them.
class Refusals : public IssueTest {
protected:
    void SetUp() override
    {
        IssueTest::SetUp();
        other.open(connectionString);
        other.executeNative("pragma busy_timeout=200");   // a lock shows at once, not after the busy wait
        // app is both sender and context object, so the handler runs inside the emitting call,
        // while the box is still up. TearDown has to name the same pair to detach it.
        QObject::connect(&app, &ui::Application::prompted, &app, [this](const ui::Prompt& p) {
            if (p.kind != ui::Prompt::Kind::MessageBox)
                return;
            try {
                data::Query q(&other);
                q.setSql("insert into KH_ZDY (ZDYNo, ZDYName, Type) values (:No, 'while the box is up', 'Test')");
                // Counting up before the insert gives each probe a key of its own, W1, W2 and so
                // on, even after a failed one. Clearing `writes` does not restart the count.
                q.setParam("No", Value("W" + std::to_string(++written)));
                q.execSQL();
                writes.push_back(p.text.toStdString() + ": written");
            } catch (const std::exception& e) {
                writes.push_back(p.text.toStdString() + ": " + e.what());
            }
        });
    }
    void TearDown() override
    {
        // Detached before `other` closes, since the lambda captures this fixture and a later
        // prompt would write through a closed connection.
        QObject::disconnect(&app, &ui::Application::prompted, &app, nullptr);
        other.close();
        IssueTest::TearDown();
    }
    static void makeTransfer(TIssueEditor& e, int row, const char* qty)
    {
        transferToS2(e, row);
        type(e, row, "Qty", QString::fromUtf8(qty));
    }
    // A grey-cloth transfer of 40 whose receipt has 35 issued onward; the
    // number of the transfer issue.
    std::string transferWithOnwardIssue()
    {
        std::string issue;
        auto editor = create(Member::GreyCloth);
        work<TIssueEditor>(*editor, [&](TIssueEditor& e) {
            addFromStock(e, {parcelOf(Member::GreyCloth)});
            makeTransfer(e, 0, "40");
            clerk::press(e, "TBSave");
            issue = cell(e, 0, "SPID");
        });
        // Leaves 40 - 35 = 5 on the receipt, so a rewrite of the transfer to less than 35 takes it
        // below 0.
        issueOnward(receiptOf(issue), "35");
        return issue;
    }
    void onLine(const std::string& number, const std::function<void(TIssueEditor&)>& fn)
    {
        auto editor = create(Member::GreyCloth);
        editor->EditSPID = QString::fromStdString(number);
        work<TIssueEditor>(*editor, fn);
    }
    void failNumbers(const char* prefix)
    {
        // Only inserts whose Prefix starts with the given letters are aborted; other numbers can
        // still be drawn. The trigger stays in the database until it is dropped by name.
        db.executeNative(std::string("create trigger NoNumber before insert on SY_MaxBH when NEW.Prefix like '")
                         + prefix + "%' begin select raise(abort, 'no number'); end");
    }

    data::Connection other;
    Strings writes;
    int written = 0;
};

}  // namespace

TEST_F(Refusals, EveryMessageOfARefusedSaveComesAfterTheRollback)
{
    struct Case {
        const char* name;
        std::function<void()> run;   // prepares and presses 保存
        Strings shown;
    };
    const Case cases[] = {
        {"the transfer receipt below 0",
         [&] {
             const std::string issue = transferWithOnwardIssue();
             // The preparing saves raise boxes of their own, which the handler records too, so
             // both lists are emptied before the save under test.
             app.clearPrompts();
             writes.clear();
             onLine(issue, [](TIssueEditor& e) {
                 // The receipt would come to 30 - 35 = -5.
                 type(e, 0, "Qty", "30");
                 clerk::press(e, "TBSave");
             });
         },
         {"出库数大于库存数不能保存!"}},
        {"a transfer with onward issues turned into another type",
         [&] {
             const std::string issue = transferWithOnwardIssue();
             app.clearPrompts();
             writes.clear();
             onLine(issue, [](TIssueEditor& e) {
                 set(e, 0, "CRType", Value("损耗出库"));
                 clerk::press(e, "TBSave");
             });
         },
         {"已有出库记录，不能修改!"}},
        {"no transfer receipt number",
         [&] {
             failNumbers("YR");
             auto editor = create(Member::GreyCloth);
             work<TIssueEditor>(*editor, [&](TIssueEditor& e) {
                 addFromStock(e, {parcelOf(Member::GreyCloth)});
                 makeTransfer(e, 0, "40");
                 clerk::press(e, "TBSave");
             });
         },
         {"无法生成流水号(YR)", "取坯布平移入库编号失败!"}},
        {"no receivable number",
         [&] {
             failNumbers("CS");
             auto editor = create(Member::GreyCloth);
             work<TIssueEditor>(*editor, [&](TIssueEditor& e) {
                 addFromStock(e, {parcelOf(Member::GreyCloth)});
                 makeSavable(e, 0, "销售出库");
                 type(e, 0, "Qty", "10");
                 clerk::press(e, "TBSave");
             });
         },
         {"无法生成流水号(CS)", "取应收最大号失败!", "保存异常!"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db.executeNative("delete from CK_SXPB_CR where SPID not in ('PR-1','WR-1','DR-1')");
        db.executeNative("drop trigger if exists NoNumber");
        data::Query q(&db);
        // Has to follow the delete: the rows went by plain SQL, and the balance is worked out
        // afresh from those that remain. Otherwise the next case could start from a parcel still
        // reduced by the previous one.
        movement::RecomputeParcel(q, parcelOf(Member::GreyCloth));
        app.clearPrompts();
        writes.clear();
        c.run();
        Strings expected;
        for (const std::string& text : c.shown)
            expected.push_back(text + ": written");
        // The whole list is compared, so an extra, missing or misplaced box fails as well. A probe
        // that met the lock carries the exception's text in place of "written".
        EXPECT_EQ(writes, expected);
        EXPECT_FALSE(db.inTransaction());
    }
}
