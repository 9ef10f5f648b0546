// The custom item list windows driven as a clerk drives them: a fixture
// database, the window shown modally by a script that types into its grid and
// presses its buttons, then the database and the message boxes.
#include "frame/DataModule.h"
#include "frame/Module.h"
#include "frame/U_ZDYHelp.h"
#include "frame/U_ZDYHelpSel.h"

#include "tests/database/fixture.h"
#include "tests/support/clerk.h"
#include "tests/support/prompts.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

namespace {

using ui::ModalResult;

// A row to seed into KH_ZDY. An empty mainType or note is stored as null, not as an empty string.
struct Item {
    std::string no, name, mainType = {}, note = {};
};

// Gives each test a new application and data link, registered through the frame setters because
// the windows take only the application as an argument. Windows are locals of the test bodies, so
// they are gone before TearDown clears those globals.
class ZdyHelpTest : public MillDatabase {
protected:
    void SetUp() override
    {
        // Comes first because the lines below use dir and connectionString from the base fixture.
        MillDatabase::SetUp();
        app = std::make_unique<ui::Application>(ui::Application::Mode::Scripted);
        // Puts the layout files under the fixture's own folder, where LayoutIsStoredPerListKey
        // looks for them.
        app->setAppDir(QString::fromStdString(dir.string()));
        frame::setApplication(app.get());
        dm = std::make_unique<frame::TDataLink>(
            nullptr, QStringLiteral("DataLink_Test"),
            std::vector<frame::StyleDef>{{"SHuangSe", QColor(255, 255, 0), std::nullopt, std::nullopt},
                                         {"SFont", std::nullopt, QColor(255, 0, 0), true}});
        // The data link opens a connection of its own, apart from db, so a test can change or
        // inspect the table behind the window's back.
        dm->ADOLink.open(connectionString);
        frame::setDataModule(dm.get());
    }
    void TearDown() override
    {
        // The global pointer is cleared before its object is destroyed, and the data link goes
        // before the application: the reverse of SetUp.
        frame::setDataModule(nullptr);
        dm.reset();
        frame::setApplication(nullptr);
        app.reset();
        MillDatabase::TearDown();
    }

    // Writes the items straight to the table, without the header row that the window adds when it
    // first saves a name. Tests that count rows depend on this: one seeded item plus one rename
    // gives 2 rows.
    void seed(const std::string& key, const std::vector<Item>& items)
    {
        for (const Item& i : items)
            db.execute("insert into KH_ZDY(ZDYNo,ZDYName,Type,MainType,Note,valid) values(:n,:z,:t,:m,:o,'Y')",
                       {{"n", i.no}, {"z", i.name}, {"t", key},
                        {"m", i.mainType.empty() ? data::Value() : data::Value(i.mainType)},
                        {"o", i.note.empty() ? data::Value() : data::Value(i.note)}});
    }

    // One column of the row with that number, as text ("<null>" for null).
    std::string column(const std::string& no, const std::string& col)
    {
        // Both arguments are pasted into the SQL text, so pass only plain literals without quotes.
        // A number that has no row also reads as "<null>", which
        // MultiPickSavesAndDeletesAsTheListWindow uses to prove a delete.
        const data::Value v = scalar("select " + col + " from KH_ZDY where ZDYNo='" + no + "'");
        return v.isNull() ? "<null>" : v.asString();
    }

    // The item names of a list in the database, sorted.
    std::vector<std::string> storedNames(const std::string& key)
    {
        // The sub-list plays no part here, so items of each MainType come back. The header row
        // stays out because its Type is 'Main', not the list key. Expected lists must be written
        // in the database's sort order.
        data::Query q(&db);
        q.setSql("select ZDYName from KH_ZDY where Type=:t order by ZDYName");
        q.setParam("t", key);
        q.open();
        std::vector<std::string> out;
        for (q.first(); !q.eof(); q.next())
            out.push_back(q.value(0).asString());
        return out;
    }

    // Shows the window modally; the script acts while it is up.
    template <class W>
    ModalResult run(W& w, const std::function<void(W&)>& act)
    {
        // The script is queued first because showModal() returns only once the window is closed.
        // That also keeps the captured reference to act valid. The cast relies on w being the form
        // that is shown. A script that ends without closing the window gives ModalResult::Cancel.
        app->scriptDialog([&act](ui::Form& f) { act(static_cast<W&>(f)); });
        return w.showModal();
    }

    // The message boxes shown so far (the modal window itself is a prompt too).
    std::vector<ui::Prompt> boxes() const { return prompts::shown(*app, ui::Prompt::Kind::MessageBox); }
    // Questions count as well as notices, so a delete confirmation shows up here too.
    std::vector<std::string> messages() const { return prompts::texts(*app, ui::Prompt::Kind::MessageBox); }

    // Declared before dm so that, even without TearDown, the data link would be destroyed first.
    std::unique_ptr<ui::Application> app;
    std::unique_ptr<frame::TDataLink> dm;
};

using clerk::press;

// The names the grid shows, in order.
std::vector<std::string> shownNames(TZDYListWindow& w)
{
    // Takes one grid row per record of the data set, which holds because the filter narrows both
    // alike. Blank new rows appear as empty names.
    std::vector<std::string> out;
    for (int r = 0; r < w.ClientDataSet1.recordCount(); ++r)
        out.push_back(w.TV1->value(r, w.V1Name).asString());
    return out;
}

// The same, sorted: the list is read without an order.
std::vector<std::string> sortedNames(TZDYListWindow& w)
{
    auto names = shownNames(w);
    std::sort(names.begin(), names.end());
    return names;
}

// Returns the first match, or -1 when no row shows the name. An empty name finds the first blank
// row, if there is one.
int rowOf(TZDYListWindow& w, const std::string& name)
{
    const auto names = shownNames(w);
    const auto it = std::find(names.begin(), names.end(), name);
    return it == names.end() ? -1 : int(it - names.begin());
}

// Types into the name cell of the row showing `name`, or of the first blank
// row after 增行 when `name` is empty.
void typeName(TZDYListWindow& w, const std::string& name, const QString& typed)
{
    // A failed assertion leaves only this helper; the calling script goes on.
    const int row = rowOf(w, name);
    ASSERT_GE(row, 0) << name;
    w.TV1->setCellText(row, w.V1Name, typed);
}

using Names = std::vector<std::string>;

// ---- saving a name

struct NameCase {
    const char* title;
    std::vector<Item> seed;
    // The sub-list the window is opened for; "" names none.
    const char* mainType;
    const char* row;     // the item whose name is edited; "" = a new row after 增行
    const char* typed;
    const char* message; // the one message box, or "" for none
    // In the order of storedNames(), and across all sub-lists, so a name allowed twice is listed
    // twice.
    Names stored;        // the list's item names afterwards
};

// Runs each case in a new window and compares both the message and the table, so a refused name
// must also leave the stored names as they were.
TEST_F(ZdyHelpTest, NameSaveRules)
{
    // Names are trimmed before they are compared and stored: "  Linen " is saved as "Linen", and
    // "COTTON  " clashes with "Cotton". The clash is looked for only within the window's sub-list:
    // with "B" open, "Cotton" from "A" may be added again, but "Silk" may not. An item never
    // clashes with itself, so "Cotton " typed over "Cotton" passes silently.
    const std::vector<NameCase> cases = {
        {"new item", {{"SY1", "Cotton"}}, "", "", "  Linen ", "", {"Cotton", "Linen"}},
        {"blank name writes nothing", {{"SY1", "Cotton"}}, "", "", "   ", "", {"Cotton"}},
        {"duplicate in a new row", {{"SY1", "Cotton"}}, "", "", "Cotton", "名称重复！", {"Cotton"}},
        {"duplicate ignores case and trailing blanks", {{"SY1", "Cotton"}}, "", "", "COTTON  ", "名称重复！",
         {"Cotton"}},
        {"own name again", {{"SY1", "Cotton"}}, "", "Cotton", "Cotton ", "", {"Cotton"}},
        {"rename", {{"SY1", "Cotton"}, {"SY2", "Silk"}}, "", "Cotton", "Linen", "", {"Linen", "Silk"}},
        {"rename onto another item", {{"SY1", "Cotton"}, {"SY2", "Silk"}}, "", "Cotton", "silk", "名称重复！",
         {"Cotton", "Silk"}},
        {"same name in another sub-list", {{"SY1", "Cotton", "A"}, {"SY2", "Silk", "B"}}, "B", "", "Cotton", "",
         {"Cotton", "Cotton", "Silk"}},
        {"duplicate within the sub-list", {{"SY1", "Cotton", "A"}, {"SY2", "Silk", "B"}}, "B", "", "Silk",
         "名称重复！", {"Cotton", "Silk"}},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.title);
        // Also removes the header row that the case before may have written. Together with
        // clearPrompts() below, it makes each case independent of the order.
        db.execute("delete from KH_ZDY");
        seed("Fabric", c.seed);
        app->clearPrompts();
        TfrmZDYHelp w(*app);
        w.ListKey = "Fabric";
        w.ListTitle = "面料";
        w.ListMainType = c.mainType;
        run<TfrmZDYHelp>(w, [&](TfrmZDYHelp& f) {
            // 增行 supplies blank rows that can be typed into at once; an existing row has to be
            // unlocked with 修改 first.
            press(f, std::string(c.row).empty() ? "TBAdd" : "TBEdit");
            typeName(f, c.row, QString::fromUtf8(c.typed));
        });
        const Names expected = std::string(c.message).empty() ? Names{} : Names{c.message};
        EXPECT_EQ(messages(), expected);
        // The text was compared above; this pins the caption and the single button as well.
        for (const ui::Prompt& p : boxes()) {
            EXPECT_EQ(p.caption, QStringLiteral("提示"));
            EXPECT_EQ(p.buttons, ui::MsgButtons::Ok);
        }
        EXPECT_EQ(storedNames("Fabric"), c.stored);
    }
}

TEST_F(ZdyHelpTest, FirstItemOfAListWritesTheHeaderRowThenTheItem)
{
    TfrmZDYHelp w(*app);
    // The blanks around key, title and note are deliberate: the checks below expect the trimmed
    // values in the caption and in the table.
    w.ListKey = " PBName ";
    w.ListTitle = " 坯布名称 ";
    w.ItemNote = " grey ";
    w.ListMainType = "Loom";
    std::string gridNo;
    run<TfrmZDYHelp>(w, [&](TfrmZDYHelp& f) {
        EXPECT_EQ(f.caption(), QStringLiteral("坯布名称"));
        press(f, "TBAdd");
        // 增行 adds six blank rows at a time. They exist only in the grid until a name is typed.
        EXPECT_EQ(f.ClientDataSet1.recordCount(), 6);
        typeName(f, "", QStringLiteral("白坯布"));
        // The row typed into is now the current record and already carries its new number, which
        // the checks below use to find it in the table.
        gridNo = f.ClientDataSet1.value("ZDYNo").asString();
        EXPECT_EQ(f.ClientDataSet1.value("ZDYName").asString(), "白坯布");
    });
    EXPECT_TRUE(messages().empty());

    // The header row is stored under the list key as its number, with Type 'Main' and the window
    // title as its name.
    EXPECT_EQ(column("PBName", "Type"), "Main");
    EXPECT_EQ(column("PBName", "ZDYName"), "坯布名称");
    EXPECT_EQ(column("PBName", "MainType"), "Loom");

    // rfind with position 0 can match only at the start, so this checks the prefix "SY" and not
    // just its presence.
    ASSERT_EQ(gridNo.rfind("SY", 0), 0u) << gridNo;
    EXPECT_EQ(column(gridNo, "ZDYName"), "白坯布");
    EXPECT_EQ(column(gridNo, "Type"), "PBName");
    EXPECT_EQ(column(gridNo, "MainType"), "Loom");
    EXPECT_EQ(column(gridNo, "Note"), "grey");
    EXPECT_EQ(column(gridNo, "valid"), "Y");

    // The second item finds the header and leaves it alone.
    db.execute("update KH_ZDY set ZDYName='changed' where ZDYNo='PBName'");
    // Opened with another title, so that a header written again would replace 'changed' or raise
    // the count of 'Main' rows to 2.
    TfrmZDYHelp again(*app);
    again.ListKey = "PBName";
    again.ListTitle = "其他";
    again.ListMainType = "Loom";
    run<TfrmZDYHelp>(again, [](TfrmZDYHelp& f) {
        EXPECT_EQ(shownNames(f), Names{"白坯布"});  // the header row is no item
        press(f, "TBAdd");
        typeName(f, "", QStringLiteral("色织布"));
    });
    EXPECT_EQ(column("PBName", "ZDYName"), "changed");
    EXPECT_EQ(scalar("select count(*) from KH_ZDY where Type='Main'").asInteger(), 1);
    EXPECT_EQ(storedNames("PBName"), (Names{"白坯布", "色织布"}));
}

// Guards against a rename that rewrites the whole row from the few values the window knows: each
// column not being renamed has to keep its content.
TEST_F(ZdyHelpTest, RenameKeepsNumberNoteOrderFlagAndSpareColumns)
{
    seed("Fabric", {{"SY7", "Cotton", "", "old note"}});
    // seed() leaves these columns alone, so they get distinct values here; a lost or swapped one
    // would show.
    db.execute("update KH_ZDY set OrderNo=3, ZdyFlag=1, HelpType='h', ZdyStr1='s1', ZdyStr2='s2', ZdyStr3='s3', "
               "ZdyStr4='s4', ZdyStr5='s5' where ZDYNo='SY7'");
    TfrmZDYHelp w(*app);
    w.ListKey = "Fabric";
    // Differs from the stored note on purpose. ItemNote is meant for new items and must not
    // replace "old note" on a rename.
    w.ItemNote = "默认";
    run<TfrmZDYHelp>(w, [](TfrmZDYHelp& f) {
        press(f, "TBEdit");
        typeName(f, "Cotton", QStringLiteral("Linen"));
        EXPECT_EQ(f.ClientDataSet1.value("ZDYNo").asString(), "SY7");
        EXPECT_EQ(f.ClientDataSet1.value("Note").asString(), "old note");
    });
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(scalar("select count(*) from KH_ZDY").asInteger(), 2);  // the item and its header row
    EXPECT_EQ(column("SY7", "ZDYName"), "Linen");
    EXPECT_EQ(column("SY7", "Note"), "old note");  // an English name kept in the note survives a rename
    EXPECT_EQ(column("SY7", "Type"), "Fabric");
    EXPECT_EQ(column("SY7", "OrderNo"), "3");
    EXPECT_EQ(column("SY7", "ZdyFlag"), "1");
    EXPECT_EQ(column("SY7", "HelpType"), "h");
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(column("SY7", "ZdyStr" + std::to_string(i)), "s" + std::to_string(i));
}

TEST_F(ZdyHelpTest, RenameOfAnItemDeletedElsewhereWritesItAgain)
{
    seed("Fabric", {{"SY7", "Cotton"}});
    TfrmZDYHelp w(*app);
    w.ListKey = "Fabric";
    run<TfrmZDYHelp>(w, [this](TfrmZDYHelp& f) {
        // Runs after the window has read its rows, so the grid still shows Cotton while the table
        // no longer has it. The rename then has to insert the row again under its old number SY7,
        // not update nothing in silence.
        db.execute("delete from KH_ZDY where ZDYNo='SY7'");
        press(f, "TBEdit");
        typeName(f, "Cotton", QStringLiteral("Linen"));
    });
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(column("SY7", "ZDYName"), "Linen");
    EXPECT_EQ(column("SY7", "Type"), "Fabric");
}

// The header row written before the number failed is rolled back before
// either message shows: while a box waits for the clerk, no transaction
// holds the list's table.
TEST_F(ZdyHelpTest, NumberFailureShowsItsMessagesAfterTheRollback)
{
    // Without this table no new number can be drawn, so the save fails after the header row has
    // been written.
    db.executeNative("drop table SY_MaxBH");
    Names whileShown;
    // The slot runs while the box is being raised, not after the script, so heldElsewhere() sees
    // the locks as they are at that moment. An empty result means that no one holds the table.
    QObject::connect(app.get(), &ui::Application::prompted, app.get(), [&](const ui::Prompt& p) {
        if (p.kind == ui::Prompt::Kind::MessageBox)
            whileShown.push_back(heldElsewhere("KH_ZDY"));
    });
    TfrmZDYHelp w(*app);
    w.ListKey = "Fabric";
    run<TfrmZDYHelp>(w, [](TfrmZDYHelp& f) {
        press(f, "TBAdd");
        typeName(f, "", QStringLiteral("Linen"));
    });
    // The number generator reports first, under its own caption and icon; the window then adds its
    // own message. Hence front() and back() are checked separately.
    EXPECT_EQ(messages(), (Names{"无法生成流水号(SY)", "取最大编号失败！"}));
    EXPECT_EQ(boxes().front().caption, QStringLiteral("提示信息"));
    EXPECT_EQ(boxes().front().icon, ui::MsgIcon::Information);
    EXPECT_EQ(boxes().back().caption, QStringLiteral("提示"));
    EXPECT_EQ(whileShown, (Names{"", ""}));
    // Zero rows, not one: the header row has gone too.
    EXPECT_EQ(scalar("select count(*) from KH_ZDY").asInteger(), 0);
}

TEST_F(ZdyHelpTest, DatabaseFailureWhileSavingANameRollsBack)
{
    // Only the name 'Bad' is refused, so the header row gets in first and the item insert fails
    // after it. The count of 0 below therefore proves that both belong to one transaction.
    db.executeNative("create trigger refuse before insert on KH_ZDY when new.ZDYName = 'Bad' "
               "begin select raise(abort, 'refused'); end");
    TfrmZDYHelp w(*app);
    w.ListKey = "Fabric";
    run<TfrmZDYHelp>(w, [](TfrmZDYHelp& f) {
        press(f, "TBAdd");
        typeName(f, "", QStringLiteral("Bad"));
    });
    EXPECT_EQ(messages(), Names{"保存失败！"});
    EXPECT_EQ(scalar("select count(*) from KH_ZDY").asInteger(), 0);
}

// ---- other cells

struct CellCase {
    const char* column;   // grid column
    const char* typed;
    const char* dbColumn;
    const char* stored;   // "" = as before the edit
};

// A cleared Note, OrderNo, ZdyFlag or HelpType is stored as 0, while a cleared ZdyStr column is
// stored as an empty string. Other text is trimmed first: "  see me " becomes "see me".
TEST_F(ZdyHelpTest, CellEditsStoreTheirValueOrTheBlankValue)
{
    const std::vector<CellCase> cases = {
        {"V1Note", "", "Note", "0"},
        {"V1Note", "  see me ", "Note", "see me"},
        {"V1OrderNo", "", "OrderNo", "0"},
        {"V1OrderNo", "12.5", "OrderNo", "12.5"},
        {"V1ZdyFlag", "", "ZdyFlag", "0"},
        {"V1ZdyFlag", "4", "ZdyFlag", "4"},
        {"V1HelpType", " ", "HelpType", "0"},
        {"V1HelpType", "x", "HelpType", "x"},
        {"V1ZdyStr1", "", "ZdyStr1", ""},
        {"V1ZdyStr3", " abc ", "ZdyStr3", "abc"},
        {"V1ZdyStr5", "", "ZdyStr5", ""},
    };
    for (const CellCase& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " <- '" + c.typed + "'");
        db.execute("delete from KH_ZDY");
        seed("Fabric", {{"SY1", "Cotton", "", "n"}});
        // Starts each column from a value that is not blank, so a 0 or an empty string found later
        // can only come from the edit.
        db.execute("update KH_ZDY set OrderNo=9, ZdyFlag=9, HelpType='h', ZdyStr1='a', ZdyStr3='b', ZdyStr5='c'");
        app->clearPrompts();
        TfrmZDYHelp w(*app);
        w.ListKey = "Fabric";
        run<TfrmZDYHelp>(w, [&](TfrmZDYHelp& f) {
            grid::Column* col = f.TV1->columnByName(QString::fromUtf8(c.column));
            // Inside the script an assertion leaves only the lambda; the checks after run() are
            // still made.
            ASSERT_NE(col, nullptr);
            col->setVisible(true);  // as the clerk brings it in
            press(f, "TBEdit");
            ASSERT_TRUE(f.TV1->setCellText(rowOf(f, "Cotton"), col, QString::fromUtf8(c.typed)));
        });
        EXPECT_TRUE(messages().empty());
        // Compared literally: "" asks for an empty string, since a null would read as "<null>".
        EXPECT_EQ(column("SY1", c.dbColumn), c.stored);
        EXPECT_EQ(column("SY1", "ZDYName"), "Cotton");
    }
}

TEST_F(ZdyHelpTest, CellEditsThatWriteNothing)
{
    seed("Fabric", {{"SY1", "Cotton", "", "n"}});
    TfrmZDYHelp w(*app);
    w.ListKey = "Fabric";
    run<TfrmZDYHelp>(w, [this](TfrmZDYHelp& f) {
        press(f, "TBEdit");
        // A row without a name.
        press(f, "TBAdd");
        // Taken after 增行, when the first row with an empty name is one of the new blank ones.
        const int blank = rowOf(f, "");
        f.V1Note->setVisible(true);
        // The grid itself accepts the text, hence true; it is the save that is refused, as the
        // message and the unchanged row count show.
        EXPECT_TRUE(f.TV1->setCellText(blank, f.V1Note, QStringLiteral("orphan")));
        EXPECT_EQ(messages(), Names{"名称不能为空!"});
        // Still only the seeded item: the refused edit has not written a header row either.
        EXPECT_EQ(scalar("select count(*) from KH_ZDY").asInteger(), 1);

        // A whole number refuses other text before anything is written.
        app->clearPrompts();
        f.V1ZdyFlag->setVisible(true);
        // Here the grid turns the text down itself, so the result is false and the box carries the
        // error icon.
        EXPECT_FALSE(f.TV1->setCellText(rowOf(f, "Cotton"), f.V1ZdyFlag, QStringLiteral("abc")));
        ASSERT_EQ(boxes().size(), 1u);
        EXPECT_EQ(boxes()[0].icon, ui::MsgIcon::Error);
        // Null because seed() never sets ZdyFlag; a 0 would mean that the bad text had been stored
        // as a blank.
        EXPECT_EQ(column("SY1", "ZdyFlag"), "<null>");

        // A column of the data set that is not an item column never reaches SQL.
        app->clearPrompts();
        // Binds a grid column to the Type field. The edit goes through in the grid, but the table
        // must keep "Fabric", or the item would move to another list.
        grid::Column* stray = f.TV1->addColumn(QStringLiteral("Type"), QString(), QStringLiteral("VStray"));
        EXPECT_TRUE(f.TV1->setCellText(rowOf(f, "Cotton"), stray, QStringLiteral("Other")));
        EXPECT_TRUE(messages().empty());
        EXPECT_EQ(column("SY1", "Type"), "Fabric");
    });
}

// ---- deleting

TEST_F(ZdyHelpTest, DeleteAsksOnlyForSavedItems)
{
    seed("Fabric", {{"SY1", "Cotton"}, {"SY2", "Silk"}});
    TfrmZDYHelp w(*app);
    w.ListKey = "Fabric";
    run<TfrmZDYHelp>(w, [this](TfrmZDYHelp& f) {
        press(f, "TBAdd");
        // Two stored items and six blank rows.
        EXPECT_EQ(f.ClientDataSet1.recordCount(), 8);
        press(f, "TBDel");  // the current row is a blank new one
        EXPECT_TRUE(messages().empty());
        EXPECT_EQ(f.ClientDataSet1.recordCount(), 7);

        f.TV1->setFocusedRow(rowOf(f, "Cotton"));
        // The answer has to be queued before the button is pressed, because the question holds up
        // the script until it is answered.
        app->scriptAnswer(ModalResult::Cancel);
        press(f, "TBDel");
        // Stops the script here if no question came, as the next line reads the first box.
        ASSERT_EQ(boxes().size(), 1u);
        const ui::Prompt ask = boxes()[0];
        EXPECT_EQ(ask.text, QStringLiteral("确定要删除吗?"));
        EXPECT_EQ(ask.caption, QStringLiteral("提示信息"));
        EXPECT_EQ(ask.buttons, ui::MsgButtons::OkCancel);
        EXPECT_EQ(storedNames("Fabric"), (Names{"Cotton", "Silk"}));
        EXPECT_GE(rowOf(f, "Cotton"), 0);

        // The same row is chosen again, this time with Ok, so the only difference from the
        // cancelled round is the answer.
        f.TV1->setFocusedRow(rowOf(f, "Cotton"));
        app->scriptAnswer(ModalResult::Ok);
        press(f, "TBDel");
        EXPECT_EQ(storedNames("Fabric"), Names{"Silk"});
        EXPECT_EQ(rowOf(f, "Cotton"), -1);
    });
}

// With no current row there is nothing to delete, and so neither a question nor an error may
// appear.
TEST_F(ZdyHelpTest, DeleteOnAnEmptyListDoesNothing)
{
    TfrmZDYHelp w(*app);
    w.ListKey = "Fabric";
    run<TfrmZDYHelp>(w, [](TfrmZDYHelp& f) { press(f, "TBDel"); });
    EXPECT_TRUE(messages().empty());
}

// ---- picking, toolbar, layout

TEST_F(ZdyHelpTest, PickOnlyLeavesPickAndClose)
{
    // Both values run through the same checks, so the buttons are shown to vanish because of
    // PickOnly and not for some other reason.
    for (bool pickOnly : {false, true}) {
        SCOPED_TRACE(pickOnly);
        TfrmZDYHelp w(*app);
        w.ListKey = "Fabric";
        w.PickOnly = pickOnly;
        run<TfrmZDYHelp>(w, [pickOnly](TfrmZDYHelp& f) {
            // Visibility is read inside the script, because the children of a window that is not
            // shown count as invisible.
            for (const char* name : {"TBAdd", "TBDel", "TBEdit"})
                EXPECT_EQ(f.findChild<QToolButton*>(name)->isVisible(), !pickOnly) << name;
            EXPECT_EQ(f.Label2->isVisible(), !pickOnly);
            // Hidden in both modes: cells are saved as they are typed.
            EXPECT_FALSE(f.TBSave->isVisible());
            EXPECT_TRUE(f.ToolButton1->isVisible());
            EXPECT_TRUE(f.TBClose->isVisible());
            EXPECT_EQ(f.ToolButton1->text(), QStringLiteral("选择"));
        });
    }
}

TEST_F(ZdyHelpTest, ShowFlagsBringTheirColumns)
{
    TfrmZDYHelp w(*app);
    w.ListKey = "OrdDefStr2";
    // The flags are set before the window is shown. The columns without a flag here must stay
    // hidden.
    w.ShowNoteColumn = true;
    w.ShowFlagColumn = true;
    run<TfrmZDYHelp>(w, [](TfrmZDYHelp& f) {
        EXPECT_TRUE(f.V1Note->isVisible());
        EXPECT_TRUE(f.V1ZdyFlag->isVisible());
        EXPECT_FALSE(f.V1OrderNo->isVisible());
        EXPECT_FALSE(f.V1Code->isVisible());
        EXPECT_FALSE(f.V1HelpType->isVisible());
    });
}

TEST_F(ZdyHelpTest, PickingReturnsTheCurrentRow)
{
    seed("Fabric", {{"SY1", "Cotton"}, {"SY2", "Silk"}});
    TfrmZDYHelp w(*app);
    w.ListKey = "Fabric";
    EXPECT_EQ(run<TfrmZDYHelp>(w, [](TfrmZDYHelp& f) {
                  f.TV1->setFocusedRow(rowOf(f, "Silk"));
                  // Emits the grid's signal directly, so the row picked is the focused one and not
                  // one under a mouse position.
                  emit f.TV1->doubleClicked();
              }),
              ModalResult::Ok);
    // The window object outlives showModal(), and the caller reads the pick from the current
    // record of its data set.
    EXPECT_EQ(w.ClientDataSet1.value("ZDYName").asString(), "Silk");

    // While the grid is editable a double click does not pick.
    TfrmZDYHelp editing(*app);
    editing.ListKey = "Fabric";
    // The script ends with the window still open, so Cancel shows that the double click did not
    // close it with Ok.
    EXPECT_EQ(run<TfrmZDYHelp>(editing, [](TfrmZDYHelp& f) {
                  press(f, "TBEdit");
                  emit f.TV1->doubleClicked();
              }),
              ModalResult::Cancel);

    TfrmZDYHelp picked(*app);
    picked.ListKey = "Fabric";
    EXPECT_EQ(run<TfrmZDYHelp>(picked, [](TfrmZDYHelp& f) {
                  f.TV1->setFocusedRow(rowOf(f, "Cotton"));
                  press(f, "ToolButton1");
              }),
              ModalResult::Ok);
    EXPECT_EQ(picked.ClientDataSet1.value("ZDYName").asString(), "Cotton");
}

// Enter on the rows picks as a double click does: the focused row while the
// grid is not editable, nothing once 修改 made it editable. Enter in the
// filter edit only filters; Enter in an open name editor only saves the name.
TEST_F(ZdyHelpTest, EnterOnTheRowsPicksAsADoubleClick)
{
    seed("Fabric", {{"SY1", "Cotton"}, {"SY2", "Silk"}});
    TfrmZDYHelp w(*app);
    w.ListKey = "Fabric";
    EXPECT_EQ(run<TfrmZDYHelp>(w, [](TfrmZDYHelp& f) {
                  // "i" occurs in Silk but not in Cotton, so one row is left.
                  f.ZDYName->setText(QStringLiteral("i"));
                  QTest::keyClick(f.ZDYName, Qt::Key_Return);
                  EXPECT_TRUE(f.isVisible());
                  EXPECT_EQ(sortedNames(f), (Names{"Silk"}));
                  f.TV1->setFocusedRow(rowOf(f, "Silk"));
                  // Keys go to the view that holds the rows, not to the grid widget around it.
                  QTest::keyClick(f.TV1->rowsView(), Qt::Key_Return);
              }),
              ModalResult::Ok);
    EXPECT_EQ(w.ClientDataSet1.value("ZDYName").asString(), "Silk");

    TfrmZDYHelp editing(*app);
    editing.ListKey = "Fabric";
    EXPECT_EQ(run<TfrmZDYHelp>(editing, [](TfrmZDYHelp& f) {
                  press(f, "TBEdit");
                  f.TV1->setFocusedRow(rowOf(f, "Cotton"));
                  f.TV1->setFocusedColumn(f.V1Name);
                  // The Enter key of the number pad has a key code of its own, apart from Return,
                  // so it is tried as well.
                  QTest::keyClick(f.TV1->rowsView(), Qt::Key_Enter, Qt::KeypadModifier);
                  EXPECT_TRUE(f.isVisible());
                  ASSERT_TRUE(f.TV1->showEditor());
                  // The line edit exists as a child of the rows view once the cell editor is open,
                  // hence the lookup after showEditor().
                  auto* cell = f.TV1->rowsView()->findChild<QLineEdit*>();
                  ASSERT_TRUE(cell);
                  cell->selectAll();
                  QTest::keyClicks(cell, QStringLiteral("Linen"));
                  QTest::keyClick(cell, Qt::Key_Return);
                  // Lets events posted by the key press be handled first, so a window that closes
                  // with a delay would be noticed by the next check.
                  QCoreApplication::processEvents();
                  EXPECT_TRUE(f.isVisible());
              }),
              ModalResult::Cancel);
    EXPECT_EQ(storedNames("Fabric"), (Names{"Linen", "Silk"}));
}

// The file name contains the list key, so each list keeps its own columns. The list window stores
// its layout when closed by its close box; the multi-pick window does so on TBClose but not on 确定.
TEST_F(ZdyHelpTest, LayoutIsStoredPerListKey)
{
    const QString single = QString::fromStdString((dir / "Layout/自定义数据/自定义Fabric.dbg").string());
    const QString multi = QString::fromStdString((dir / "Layout/自定义数据/自定义Notes.dbg").string());
    {
        TfrmZDYHelp w(*app);
        // The blanks must not reach the file name: the path above has plain "Fabric".
        w.ListKey = " Fabric ";
        run<TfrmZDYHelp>(w, [](TfrmZDYHelp& f) { f.V1HelpType->setVisible(true); });  // closed by its close box
        EXPECT_TRUE(QFileInfo::exists(single));
        // A second window proves that the stored layout is read back, since V1HelpType is hidden
        // by default.
        TfrmZDYHelp again(*app);
        again.ListKey = "Fabric";
        run<TfrmZDYHelp>(again, [](TfrmZDYHelp& f) { EXPECT_TRUE(f.V1HelpType->isVisible()); });
    }
    {
        TfrmZDYHelpSel w(*app);
        w.ListKey = "Notes";
        run<TfrmZDYHelpSel>(w, [](TfrmZDYHelpSel& f) { press(f, "ToolButton1"); });
        EXPECT_FALSE(QFileInfo::exists(multi));
        TfrmZDYHelpSel closing(*app);
        closing.ListKey = "Notes";
        EXPECT_EQ(run<TfrmZDYHelpSel>(closing, [](TfrmZDYHelpSel& f) { press(f, "TBClose"); }), ModalResult::Cancel);
        EXPECT_TRUE(QFileInfo::exists(multi));
    }
}

// ---- filter

TEST_F(ZdyHelpTest, FilterMatchesNameNoteAndPinyinInitials)
{
    seed("PBName", {{"SY1", "白坯布", "", "grey"}, {"SY2", "涤纶布"}, {"SY3", "O'Brien"}});
    // "bpb" are the pinyin initials of 白坯布 (bai pi bu), and "DL" the first two of 涤纶布, so case
    // does not matter. " GREY " is trimmed and finds the note. The quote in "o'b" has to be taken
    // as plain text. Blanks alone show the whole list. Names are listed in byte order, which puts
    // 涤 before 白.
    const std::vector<std::pair<QString, Names>> cases = {
        {QStringLiteral("bpb"), {"白坯布"}},
        {QStringLiteral("DL"), {"涤纶布"}},
        {QStringLiteral("布"), {"涤纶布", "白坯布"}},
        {QStringLiteral(" GREY "), {"白坯布"}},
        {QStringLiteral("o'b"), {"O'Brien"}},
        {QStringLiteral("xyz"), {}},
        {QStringLiteral("  "), {"O'Brien", "涤纶布", "白坯布"}},
    };
    TfrmZDYHelp w(*app);
    w.ListKey = "PBName";
    run<TfrmZDYHelp>(w, [&cases](TfrmZDYHelp& f) {
        for (const auto& [typed, names] : cases) {
            // Setting the text is enough; the filter follows each change without Enter.
            f.ZDYName->setText(typed);
            EXPECT_EQ(sortedNames(f), names) << typed.toStdString();
        }
#ifdef MILL_ARTEFACTS
        f.ShowNoteColumn = true;
        f.V1Note->setVisible(true);
        f.ZDYName->setText(QStringLiteral("布"));
        // Saving an image does not create missing folders.
        QDir().mkpath(QStringLiteral(MILL_ARTEFACTS));
        f.grab().save(QStringLiteral(MILL_ARTEFACTS "/zdy_help.png"));
#endif
    });
}

TEST_F(ZdyHelpTest, FilterShowsTheRowsAsTheyAreNow)
{
    seed("Fabric", {{"SY1", "Cotton"}, {"SY2", "Calico"}, {"SY3", "Silk"}});
    TfrmZDYHelp w(*app);
    w.ListKey = "Fabric";
    run<TfrmZDYHelp>(w, [this](TfrmZDYHelp& f) {
        press(f, "TBEdit");
        typeName(f, "Cotton", QStringLiteral("Canvas"));
        f.TV1->setFocusedRow(rowOf(f, "Calico"));
        app->scriptAnswer(ModalResult::Ok);
        press(f, "TBDel");
        press(f, "TBAdd");
        typeName(f, "", QStringLiteral("Cord"));

        f.ZDYName->setText(QStringLiteral("C"));
        // Canvas is a renamed Cotton and Cord a new row, while Calico was deleted. A filter
        // working on the rows as first read would get all three wrong.
        EXPECT_EQ(sortedNames(f), (Names{"Canvas", "Cord"}));
        f.ZDYName->setText(QStringLiteral("Cotton"));
        EXPECT_EQ(shownNames(f), Names{});

        // Under a filter, a renamed row stays in view and new rows show.
        f.ZDYName->setText(QStringLiteral("Co"));
        // Canvas has no "co", so Cord is the only row left and thus the current one, whose number
        // is read next.
        EXPECT_EQ(shownNames(f), Names{"Cord"});
        const std::string cordNo = f.ClientDataSet1.value("ZDYNo").asString();
        // Wool no longer matches "Co", yet the row must not vanish from under the clerk while it
        // is being edited.
        typeName(f, "Cord", QStringLiteral("Wool"));
        EXPECT_EQ(shownNames(f), Names{"Wool"});
        EXPECT_EQ(column(cordNo, "ZDYName"), "Wool");
        press(f, "TBAdd");
        // The one row in view plus six new blank rows, which show although they match no filter.
        EXPECT_EQ(f.ClientDataSet1.recordCount(), 7);
        typeName(f, "", QStringLiteral("Tweed"));

        f.ZDYName->clear();
        // 增行 was pressed twice, giving 12 blank rows, of which Cord (now Wool) and Tweed used two.
        // That leaves 10 blanks beside the four names.
        EXPECT_EQ(sortedNames(f), (Names{"", "", "", "", "", "", "", "", "", "", "Canvas", "Silk", "Tweed", "Wool"}));
    });
    EXPECT_EQ(messages(), Names{"确定要删除吗?"});
    EXPECT_EQ(storedNames("Fabric"), (Names{"Canvas", "Silk", "Tweed", "Wool"}));
}

// ---- the multi-pick window

TEST_F(ZdyHelpTest, MultiPickTicksSurviveTheFilterAndOkReturnsThem)
{
    // SY4 belongs to sub-list X, so it tests what a window without a ListMainType shows.
    seed("JiaoHuoNote", {{"SY1", "纯棉 白"}, {"SY2", "纯棉 红"}, {"SY3", "涤纶 白"}, {"SY4", "其他", "X"}});
    TfrmZDYHelpSel w(*app);
    w.ListKey = "JiaoHuoNote";
    w.ListTitle = "  交货说明 ";
    const ModalResult result = run<TfrmZDYHelpSel>(w, [](TfrmZDYHelpSel& f) {
        EXPECT_EQ(f.caption(), QStringLiteral("交货说明"));
        EXPECT_EQ(f.ToolButton1->text(), QStringLiteral("确定"));
        EXPECT_TRUE(f.TV1->isEditable());
        EXPECT_FALSE(f.V1Note->isVisible());
        EXPECT_FALSE(f.V1OrderNo->isVisible());
        // This window has no such column at all, so code shared with the list window must allow
        // for a null pointer.
        EXPECT_EQ(f.V1ZdyFlag, nullptr);
        EXPECT_EQ(shownNames(f).size(), 4u);  // every sub-list when none is named

        ASSERT_TRUE(f.TV1->toggleCheck(rowOf(f, "纯棉 白"), f.V1Column1));
        // Each word must be found, in any order, and the double blank between them counts for
        // nothing. 纯棉 白 has only the first word and drops out.
        f.ZDYName->setText(QStringLiteral("白  涤纶"));  // one condition per word
        EXPECT_EQ(shownNames(f), Names{"涤纶 白"});
        // The filter leaves a single row, so its index is 0.
        ASSERT_TRUE(f.TV1->toggleCheck(0, f.V1Column1));
        f.ZDYName->setText(QStringLiteral("纯棉"));
        EXPECT_EQ(sortedNames(f), (Names{"纯棉 白", "纯棉 红"}));
        // The row was out of view under the filter before; its tick has to be there when it
        // returns.
        EXPECT_TRUE(f.TV1->value(rowOf(f, "纯棉 白"), f.V1Column1).asBoolean());
        emit f.TV1->doubleClicked();  // picks nothing
        EXPECT_TRUE(f.isVisible());
        press(f, "ToolButton1");
    });
    ASSERT_EQ(result, ModalResult::Ok);
    EXPECT_TRUE(messages().empty());  // ticks write nothing

    Names ticked;
    // The filter was still 纯棉 when 确定 was pressed, so finding 涤纶 白 here shows that ticks on rows
    // out of view are returned too.
    for (w.ClientDataSet1.first(); !w.ClientDataSet1.eof(); w.ClientDataSet1.next())
        if (w.ClientDataSet1.value("SSel").asBoolean())
            ticked.push_back(w.ClientDataSet1.value("ZdyName").asString());
    std::sort(ticked.begin(), ticked.end());
    EXPECT_EQ(ticked, (Names{"涤纶 白", "纯棉 白"}));
}

// Enter on the rows confirms the ticks as 确定 does; Enter in the filter edit
// only filters.
TEST_F(ZdyHelpTest, MultiPickConfirmsOnEnter)
{
    seed("JiaoHuoNote", {{"SY1", "到货付款"}, {"SY2", "款到发货"}});
    TfrmZDYHelpSel w(*app);
    w.ListKey = "JiaoHuoNote";
    const ModalResult result = run<TfrmZDYHelpSel>(w, [](TfrmZDYHelpSel& f) {
        ASSERT_TRUE(f.TV1->toggleCheck(rowOf(f, "款到发货"), f.V1Column1));
        // Hides the ticked row: 款到发货 does not contain 到货 as one piece.
        f.ZDYName->setText(QStringLiteral("到货"));
        QTest::keyClick(f.ZDYName, Qt::Key_Return);
        EXPECT_TRUE(f.isVisible());
        // Focuses the row that is not ticked, so the result tells the ticks from the focused row.
        f.TV1->setFocusedRow(0);
        f.TV1->setFocusedColumn(f.V1Name);
        QTest::keyClick(f.TV1->rowsView(), Qt::Key_Return);
    });
    ASSERT_EQ(result, ModalResult::Ok);
    Names ticked;
    for (w.ClientDataSet1.first(); !w.ClientDataSet1.eof(); w.ClientDataSet1.next())
        if (w.ClientDataSet1.value("SSel").asBoolean())
            ticked.push_back(w.ClientDataSet1.value("ZdyName").asString());
    EXPECT_EQ(ticked, Names{"款到发货"});
}

// Ticking must not get in the way of editing: new names, sub-list, header row and delete work here
// as in the list window.
TEST_F(ZdyHelpTest, MultiPickSavesAndDeletesAsTheListWindow)
{
    seed("JiaoHuoNote", {{"SY1", "到货付款"}});
    TfrmZDYHelpSel w(*app);
    w.ListKey = "JiaoHuoNote";
    w.ListTitle = "交货说明";
    // The seeded item has no MainType, so it lies outside this sub-list and must survive the test
    // untouched.
    w.ListMainType = "Con";
    run<TfrmZDYHelpSel>(w, [this](TfrmZDYHelpSel& f) {
        EXPECT_EQ(shownNames(f), Names{});  // the sub-list is empty
        press(f, "TBAdd");
        typeName(f, "", QStringLiteral("款到发货"));
        const std::string no = f.ClientDataSet1.value("ZDYNo").asString();
        EXPECT_EQ(column(no, "MainType"), "Con");
        app->scriptAnswer(ModalResult::Ok);
        f.TV1->setFocusedRow(rowOf(f, "款到发货"));
        press(f, "TBDel");
        EXPECT_EQ(column(no, "ZDYName"), "<null>");
    });
    // Deleting the only item of the sub-list leaves the header row in place.
    EXPECT_EQ(column("JiaoHuoNote", "ZDYName"), "交货说明");
    EXPECT_EQ(storedNames("JiaoHuoNote"), Names{"到货付款"});
}

}  // namespace
