// Deleting from the receipt and issue lists: the refusals, the question,
// the batch that goes with a line, and a batch that fails as a whole.
#include "lists_fixture.h"
#include "ui/Utf8.h"

namespace {

using ListDelete = MovementLists;

using ui::u8;

constexpr char kAsk[] = "确定要删除数据吗？";

}  // namespace

// Receipts: a transfer receipt and a parcel with issues are refused before
// the question; anything but Yes keeps the line.
TEST_F(ListDelete, ReceiptRefusalsComeBeforeTheQuestion)
{
    struct Case {
        int code;
        Columns columns;
        bool withIssue;
        ui::ModalResult answer;
        const char* message;  // nullptr: the question, then the answer decides
    };
    const Case cases[] = {
        {1, {{"CRType", "平移入库"}, {"PYID", "PC9"}}, false, ui::ModalResult::Yes,
         "平移入库的数据为自动生成，不能删除!"},
        {5, {{"CRType", "平移入库"}, {"PYID", "WC9"}}, true, ui::ModalResult::Yes,
         "平移入库的数据为自动生成，不能删除!"},
        {1, {{"CRType", "采购入库"}}, true, ui::ModalResult::Yes, "已有出库记录，不能删除!"},
        {5, {{"CRType", "加工完成"}}, true, ui::ModalResult::Yes, "已有出库记录，不能删除!"},
        {8, {{"CRType", "客户退货"}}, true, ui::ModalResult::Yes, "已有出库记录，不能删除!"},
        {8, {{"CRType", "加工完成"}}, false, ui::ModalResult::No, nullptr},
        {1, {{"CRType", "采购入库"}}, false, ui::ModalResult::Cancel, nullptr},
        {5, {{"CRType", "加工完成"}}, false, ui::ModalResult::Yes, nullptr},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string spid = "R" + std::to_string(++n);
        SCOPED_TRACE(spid);
        line(c.code, spid, c.columns);
        if (c.withIssue) {
            issue(spid + "-OUT", spid, 4, 1);
            db.execute("update CK_SXPB_CR set CRTime='2026-05-01' where SPID=:s", {{"s", spid + "-OUT"}});
        }
        TMovementList* form = refreshed(c.code);
        select(form, spid);
        app.clearPrompts();
        app.scriptAnswer(c.answer);
        form->TBDel->click();

        const bool deleted = !c.message && c.answer == ui::ModalResult::Yes;
        ASSERT_EQ(app.prompts().size(), 1u);
        const ui::Prompt& p = app.prompts()[0];
        EXPECT_EQ(p.caption, u8("提示"));
        if (c.message) {
            EXPECT_EQ(p.text, u8(c.message));
            EXPECT_EQ(p.buttons, ui::MsgButtons::Ok);
        } else {
            EXPECT_EQ(p.text, u8(kAsk));
            EXPECT_EQ(p.icon, ui::MsgIcon::Question);
            EXPECT_EQ(p.buttons, ui::MsgButtons::YesNo);
        }
        EXPECT_EQ(stored(spid), !deleted);
        EXPECT_EQ(rows(form).count(spid), deleted ? 0u : 1u);
        form->close();
        flushDeletes();
    }
}

// The automatic receivable line goes with a grey-cloth sale return and an
// awaiting-inspection customer return, and with nothing else.
TEST_F(ListDelete, ReceiptDeleteTakesItsReceivableLineWhereTheTypeHasOne)
{
    struct Case {
        int code;
        const char* type;
        bool takesReceivable;
    };
    const Case cases[] = {
        {1, "销售退回", true},  {1, "采购入库", false}, {8, "客户退货", true},
        {8, "加工完成", false}, {5, "生产退回", false}, {5, " 销售退回 ", false},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string spid = "R" + std::to_string(++n);
        SCOPED_TRACE(spid + " " + c.type);
        line(c.code, spid, {{"CRType", c.type}});
        receivable("CS" + std::to_string(n) + "A", spid, "坯布销售退回");
        receivable("CS" + std::to_string(n) + "B", spid, "客户退货");
        receivable("CS" + std::to_string(n) + "C", "OTHER" + spid, "客户退货");
        TMovementList* form = refreshed(c.code);
        select(form, spid);
        app.scriptAnswer(ui::ModalResult::Yes);
        form->TBDel->click();
        EXPECT_FALSE(stored(spid));
        EXPECT_EQ(receivables(spid), c.takesReceivable ? 0 : 2);
        EXPECT_EQ(receivables("OTHER" + spid), 1);
        form->close();
    }
}

// Issues: the batches of a plain issue, a transfer with and without its
// PYID, and a grey-cloth sale.
TEST_F(ListDelete, IssueDeleteRecomputesItsParcelAndTakesWhatGoesWithIt)
{
    // A grey-cloth parcel of 100 with four issues, and a second parcel that a
    // transfer receipt forms.
    line(1, "PR1", {{"Qty", 100.0}, {"PiQty", 10.0}});
    line(2, "PC-PLAIN", {{"FZSPID", "PR1"}, {"Qty", 10.0}, {"PiQty", 1.0}});
    line(2, "PC-MOVE", {{"FZSPID", "PR1"}, {"CRType", "平移出库"}, {"PYID", "PC-MOVE"}, {"Qty", 20.0}, {"PiQty", 2.0}});
    line(1, "YR-MOVE", {{"CRType", "平移入库"}, {"PYID", "PC-MOVE"}, {"Qty", 20.0}, {"PiQty", 2.0}});
    line(2, "PC-NOPY", {{"FZSPID", "PR1"}, {"CRType", "平移出库"}, {"Qty", 30.0}, {"PiQty", 3.0}});
    line(1, "YR-NOPY", {{"CRType", "平移入库"}, {"PYID", "PC-NOPY"}, {"Qty", 30.0}});
    line(2, "PC-SALE", {{"FZSPID", "PR1"}, {"CRType", "销售出库"}, {"Qty", 15.0}, {"PiQty", 1.0}});
    recompute("PR1");
    receivable("CS1", "PC-SALE", "坯布销售");
    receivable("CS2", "PC-PLAIN", "坯布销售");  // left by a type changed since: the list takes it not
    ASSERT_DOUBLE_EQ(balance("PR1"), 25);

    struct Step {
        const char* spid;
        double parcelAfter;
        std::vector<std::string> gone;
        std::vector<std::string> kept;
    };
    const Step steps[] = {
        {"PC-PLAIN", 35, {"PC-PLAIN"}, {"YR-MOVE", "YR-NOPY"}},
        {"PC-MOVE", 55, {"PC-MOVE", "YR-MOVE"}, {"YR-NOPY"}},
        {"PC-NOPY", 85, {"PC-NOPY"}, {"YR-NOPY"}},
        {"PC-SALE", 100, {"PC-SALE"}, {"PR1"}},
    };
    TMovementList* form = refreshed(2);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.spid);
        select(form, s.spid);
        app.clearPrompts();
        app.scriptAnswer(ui::ModalResult::Yes);
        form->TBDel->click();
        EXPECT_EQ(messages(), QStringList{u8(kAsk)});
        EXPECT_DOUBLE_EQ(balance("PR1"), s.parcelAfter);
        for (const std::string& g : s.gone)
            EXPECT_FALSE(stored(g)) << g;
        for (const std::string& k : s.kept)
            EXPECT_TRUE(stored(k)) << k;
        EXPECT_EQ(rows(form).count(s.spid), 0u);
    }
    EXPECT_EQ(scalar("select MXKCPiQty from CK_SXPB_CR where SPID='PR1'").asFloat(), 10);
    EXPECT_EQ(receivables("PC-SALE"), 0);
    EXPECT_EQ(receivables("PC-PLAIN"), 1);
}

// The refusals of the issue lists, in their order: inspected (awaiting
// inspection only), then a transfer whose receipt has been issued onwards;
// both before the question.
TEST_F(ListDelete, IssueRefusalsComeBeforeTheQuestion)
{
    line(8, "DR1", {{"Qty", 100.0}});
    line(9, "D-INSPECTED", {{"FZSPID", "DR1"}, {"CRType", "检验出库"}});
    line(9, "D-TRANSFER-INSPECTED", {{"FZSPID", "DR1"}, {"CRType", "平移出库"}, {"PYID", "D-TRANSFER-INSPECTED"}});
    line(8, "DR-T", {{"CRType", "平移入库"}, {"PYID", "D-TRANSFER-INSPECTED"}});
    line(9, "D-ONWARD", {{"FZSPID", "DR-T"}});
    line(9, "D-BLANK-APID", {{"FZSPID", "DR1"}});
    insert("WFB_MJJY", {{"APID", "D-INSPECTED"}});
    insert("WFB_MJJY", {{"APID", "D-TRANSFER-INSPECTED"}});
    insert("WFB_MJJY", {{"APID", data::Value()}});
    line(2, "PC-T", {{"CRType", "平移出库"}, {"PYID", "PC-T"}});
    line(1, "YR-T", {{"CRType", "平移入库"}, {"PYID", "PC-T"}});
    line(2, "PC-ONWARD", {{"FZSPID", "YR-T"}});
    line(6, "WC-T", {{"CRType", "平移出库"}, {"PYID", "WC-T"}});
    line(5, "YR-W", {{"CRType", "平移入库"}, {"PYID", "WC-T"}});
    line(6, "WC-ONWARD", {{"FZSPID", "YR-W"}});
    line(2, "PC-INSPECTED", {});
    insert("WFB_MJJY", {{"APID", "PC-INSPECTED"}});  // the grey-cloth list has no inspection check

    struct Case {
        int code;
        const char* spid;
        const char* message;  // nullptr: the question comes (answered No)
    };
    const Case cases[] = {
        {9, "D-INSPECTED", "已检验不能删除数据!"},
        {9, "D-TRANSFER-INSPECTED", "已检验不能删除数据!"},
        {9, "D-BLANK-APID", nullptr},
        {2, "PC-T", "已有出库记录，不能删除!"},
        {6, "WC-T", "已有出库记录，不能删除!"},
        {2, "PC-INSPECTED", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spid);
        TMovementList* form = refreshed(c.code);
        select(form, c.spid);
        app.clearPrompts();
        app.scriptAnswer(c.message ? ui::ModalResult::Yes : ui::ModalResult::No);
        form->TBDel->click();
        EXPECT_EQ(messages(), QStringList{u8(c.message ? c.message : kAsk)});
        EXPECT_TRUE(stored(c.spid));
        EXPECT_EQ(rows(form).count(c.spid), 1u);
        form->close();
        flushDeletes();
    }
}

// A line issued from the parcel while the clerk is asked: the check inside
// the transaction refuses, and nothing is deleted.
TEST_F(ListDelete, ChecksRunAgainInsideTheTransaction)
{
    line(1, "PR1");
    line(1, "PR2");
    line(2, "PC-T", {{"CRType", "平移出库"}, {"PYID", "PC-T"}, {"FZSPID", "PR2"}});
    line(1, "YR-T", {{"CRType", "平移入库"}, {"PYID", "PC-T"}});
    struct Case {
        int code;
        const char* spid;
        std::function<void()> meanwhile;
        const char* message;
    };
    const Case cases[] = {
        {1, "PR1", [&] { issue("PC-NEW", "PR1", 1, 0); }, "已有出库记录，不能删除!"},
        {2, "PC-T", [&] { issue("PC-NEW2", "YR-T", 1, 0); }, "已有出库记录，不能删除!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spid);
        TMovementList* form = refreshed(c.code);
        select(form, c.spid);
        app.clearPrompts();
        const auto hook = QObject::connect(&app, &ui::Application::prompted, [&](const ui::Prompt& p) {
            if (p.text == u8(kAsk))
                c.meanwhile();
        });
        app.scriptAnswer(ui::ModalResult::Yes);
        form->TBDel->click();
        QObject::disconnect(hook);
        EXPECT_EQ(messages(), (QStringList{u8(kAsk), u8(c.message)}));
        EXPECT_TRUE(stored(c.spid));
        EXPECT_TRUE(stored("YR-T"));
        EXPECT_EQ(rows(form).count(c.spid), 1u);
        form->close();
    }
}

// A batch that fails leaves everything as it was: the line, its parcel's
// balance, the transfer receipt and the row in the grid.
TEST_F(ListDelete, FailedBatchRollsBackAsAWhole)
{
    line(1, "PR1", {{"Qty", 100.0}});
    line(2, "PC-SALE", {{"FZSPID", "PR1"}, {"CRType", "销售出库"}, {"Qty", 40.0}});
    line(2, "PC-MOVE", {{"FZSPID", "PR1"}, {"CRType", "平移出库"}, {"PYID", "PC-MOVE"}, {"Qty", 10.0}});
    line(1, "YR-MOVE", {{"CRType", "平移入库"}, {"PYID", "PC-MOVE"}});
    recompute("PR1");
    TMovementList* form = refreshed(2);

    // The sale's receivable line cannot be deleted.
    db.executeNative("create trigger no_delete before delete on YF_Money_CR"
                     " begin select raise(abort, 'locked'); end");
    receivable("CS1", "PC-SALE", "坯布销售");
    select(form, "PC-SALE");
    app.scriptAnswer(ui::ModalResult::Yes);
    form->TBDel->click();
    EXPECT_EQ(messages(), (QStringList{u8(kAsk), u8("删除异常!")}));
    EXPECT_TRUE(stored("PC-SALE"));
    EXPECT_DOUBLE_EQ(balance("PR1"), 50);
    EXPECT_EQ(receivables("PC-SALE"), 1);
    EXPECT_EQ(rows(form).count("PC-SALE"), 1u);

    // The transfer receipt cannot be deleted.
    db.executeNative("create trigger no_receipt before delete on CK_SXPB_CR when old.SPID='YR-MOVE'"
                     " begin select raise(abort, 'locked'); end");
    app.clearPrompts();
    select(form, "PC-MOVE");
    app.scriptAnswer(ui::ModalResult::Yes);
    form->TBDel->click();
    EXPECT_EQ(messages(), (QStringList{u8(kAsk), u8("删除异常!")}));
    EXPECT_TRUE(stored("PC-MOVE"));
    EXPECT_TRUE(stored("YR-MOVE"));
    EXPECT_DOUBLE_EQ(balance("PR1"), 50);
    EXPECT_EQ(rows(form).count("PC-MOVE"), 1u);
    EXPECT_FALSE(db.inTransaction());
}

// A line without a number leaves the grid only; a deleted line stays out of
// the grid when the filter rebuilds it, until the next 刷新 reads the table.
TEST_F(ListDelete, DeletedLinesStayOutOfTheFilteredRows)
{
    line(5, "WR1", {{"SPName", "白坯"}});
    line(5, "WR2", {{"SPName", "白布"}});
    line(5, " ", {{"SPName", "白色"}});
    TMovementList* form = refreshed(5);
    select(form, " ");
    form->TBDel->click();
    EXPECT_TRUE(app.prompts().empty());
    EXPECT_EQ(rows(form), (std::multiset<std::string>{"WR1", "WR2"}));
    EXPECT_TRUE(stored(" "));

    select(form, "WR1");
    app.scriptAnswer(ui::ModalResult::Yes);
    form->TBDel->click();
    EXPECT_EQ(rows(form), std::multiset<std::string>{"WR2"});
    setFilter(form, "SPName", u8("白"));
    EXPECT_EQ(rows(form), (std::multiset<std::string>{"WR2", " "}));
    setFilter(form, "SPName", QString());
    EXPECT_EQ(rows(form), (std::multiset<std::string>{"WR2", " "}));
    line(5, "WR1", {{"SPName", "又一次"}});  // the number is taken again by a new line
    form->TBRafresh->click();
    EXPECT_EQ(rows(form), (std::multiset<std::string>{"WR1", "WR2", " "}));
}
