// The receipt and issue lists in-process: what each list shows, its date
// range, its filter panel, the ticks of the awaiting-inspection issues, the
// editors it opens, the export and the layout file.
#include "lists_fixture.h"

#include "EntryEditor.h"
#include "MovementLines.h"
#include "Store.h"
#include "U_SXCKInPut.h"

#include "database/schema.h"
#include "grid/gridview.h"
#include "ui/Utf8.h"
#include "tests/support/captions.h"
#include "tests/support/grid_pixels.h"
#include "tests/support/pixels.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <QTreeView>

#include <algorithm>
#include <map>

namespace {

using Lists = MovementLists;

using ui::u8;

}  // namespace

// Each list shows the lines of its warehouse and direction; the range runs
// from the begin date to the end of the end date.
TEST_F(Lists, EachListShowsItsLinesWithinTheRange)
{
    struct Row {
        const char* suffix;
        data::Value time;
        bool listed;
    };
    const Row times[] = {
        {"-BEFORE", "2026-02-28 23:59:59", false},
        {"-BEGIN", "2026-03-01 00:00:00", true},
        {"-BEGINDAY", "2026-03-01", true},
        {"-END", "2026-03-31 23:59:00", true},
        {"-NEXT", "2026-04-01 00:00:00", false},
        {"-NEXTDAY", "2026-04-01", false},
        {"-NOTIME", data::Value(), false},
    };
    for (int code : kListCodes)
        for (const Row& t : times)
            line(code, std::to_string(code) + t.suffix, {{"CRTime", t.time}});
    line(1, "NOWAREHOUSE", {{"CKName", data::Value()}});
    line(1, "BLANKS", {{"CKName", "坯布 "}});  // trailing blanks compare as on the server

    for (int code : kListCodes) {
        SCOPED_TRACE(code);
        std::multiset<std::string> expected;
        for (const Row& t : times)
            if (t.listed)
                expected.insert(std::to_string(code) + t.suffix);
        if (code == 1)
            expected.insert("BLANKS");
        TMovementList* form = refreshed(code);
        EXPECT_EQ(rows(form), expected);
        form->close();
    }
}

// A receipt list opens on the server's day, an issue list on the last 31
// days; no statement runs before 刷新.
TEST_F(Lists, DefaultRangeIsTodayForReceiptsAndThirtyDaysBackForIssues)
{
    const text::DateTime today = text::DateTime::today();
    auto day = [&](int back) { return text::formatDate(today.addDays(-back)); };
    for (int code : kListCodes) {
        line(code, std::to_string(code) + "-TODAY", {{"CRTime", day(0) + " 18:30:00"}});
        line(code, std::to_string(code) + "-30", {{"CRTime", day(30)}});
        line(code, std::to_string(code) + "-31", {{"CRTime", day(31) + " 23:00:00"}});
        line(code, std::to_string(code) + "-TOMORROW", {{"CRTime", day(-1)}});
    }
    for (int code : kListCodes) {
        SCOPED_TRACE(code);
        TMovementList* form = open(code);
        EXPECT_FALSE(form->ADOQueryMain.isActive());
        EXPECT_TRUE(form->CDS_Main.isEmpty());
        EXPECT_EQ(form->EndDate->date(), ui::toQDateTime(today).date());
        const std::string c = std::to_string(code);
        std::multiset<std::string> expected = {c + "-TODAY"};
        if (!isReceiptList(code))
            expected.insert(c + "-30");
        form->TBRafresh->click();
        EXPECT_EQ(rows(form), expected);
        EXPECT_EQ(form->BegDate->date().daysTo(form->EndDate->date()), isReceiptList(code) ? 0 : 30);
        form->close();
    }
}

// A failed server-date read shows its message and leaves the dates at the
// routine's result; a failing list statement reaches the error display (the
// button's failure, the database's text as its detail) and the rows stay.
TEST_F(Lists, DatabaseErrorsLeaveTheListAsItWas)
{
    for (int code : kListCodes)
        line(code, "L" + std::to_string(code));
    for (int code : kListCodes) {
        SCOPED_TRACE(code);
        app.clearPrompts();
        DataLink_Corvessa->ADOLink.close();
        TMovementList* form = open(code);
        ASSERT_EQ(messages(), QStringList{u8("获取当前日期发生错误!")});
        EXPECT_EQ(app.prompts()[0].caption, u8("提示信息"));
        EXPECT_EQ(form->EndDate->date(), QDate(1899, 12, 30));
        EXPECT_EQ(form->BegDate->date().daysTo(form->EndDate->date()), isReceiptList(code) ? 0 : 30);

        DataLink_Corvessa->ADOLink.open(connectionString);
        setRange(form, "2026-03-01", "2026-03-31");
        form->TBRafresh->click();
        ASSERT_EQ(rows(form), std::multiset<std::string>{"L" + std::to_string(code)});
        db.executeNative("alter table CK_SXPB_CR rename to CK_SXPB_CR_Old");
        app.clearPrompts();
        form->TBRafresh->click();
        ASSERT_EQ(app.prompts().size(), 1u);
        EXPECT_EQ(app.prompts()[0].icon, ui::MsgIcon::Error);
        EXPECT_EQ(app.prompts()[0].text, u8("刷新失败!"));
        EXPECT_TRUE(app.prompts()[0].detail.contains(QStringLiteral("CK_SXPB_CR"))) << app.prompts()[0].detail.toStdString();
        EXPECT_EQ(rows(form), std::multiset<std::string>{"L" + std::to_string(code)});
        db.executeNative("alter table CK_SXPB_CR_Old rename to CK_SXPB_CR");
        form->close();
    }
}

// Order number, the order line's colours (receipts: the parcel's line;
// issues: the line issued to) and the English name of the product.
TEST_F(Lists, ListsShowTheirOrderLinesAndEnglishNames)
{
    insert("JYOrder_Main", {{"MainId", "M1"}, {"OrderNo", "JY-001"}});
    insert("JYOrder_Sub", {{"SubId", "S1"}, {"MainId", "M1"}, {"SOrddefstr1", "C1"}, {"PRTColor", "藏青"},
                           {"PRTHX", "H1"}});
    insert("JYOrder_Sub", {{"SubId", "S2"}, {"MainId", "M1"}, {"SOrddefstr1", "C2"}, {"PRTColor", "大红"},
                           {"PRTHX", "H2"}});
    insert("KH_ZDY", {{"ZDYNo", "SY002"}, {"ZDYName", "涤棉"}, {"Type", "PBName"}, {"Note", "Second"}});
    insert("KH_ZDY", {{"ZDYNo", "SY001"}, {"ZDYName", "涤棉"}, {"Type", "PBName"}, {"Note", "Polyester Cotton"}});
    const Columns ordered = {{"SPName", "涤棉"}, {"ORDMainIdRK", "M1"}, {"ORDSubIdRK", "S1"}, {"ORDSubIdCK", "S2"}};
    for (int code : kListCodes)
        line(code, "L" + std::to_string(code), ordered);
    line(9, "L9-NOORDER", {{"ORDSubIdCK", "GONE"}});

    struct Expect {
        int code;
        const char* spid;
        std::map<std::string, std::string> values;  // "-": the list has no such field
    };
    const Expect expects[] = {
        {1, "L1", {{"OrderNo", "JY-001"}, {"SPEName", "Polyester Cotton"}, {"PRTColor", "-"}}},
        {5, "L5", {{"OrderNo", "JY-001"}, {"SPEName", "Polyester Cotton"}, {"SOrddefstr1", "C1"},
                   {"PRTColor", "藏青"}, {"PRTHX", "H1"}}},
        {8, "L8", {{"OrderNo", "JY-001"}, {"SPEName", "-"}, {"PRTColor", "藏青"}}},
        {2, "L2", {{"SPEName", "Polyester Cotton"}, {"SOrddefstr1", "C2"}, {"PRTColor", "大红"}, {"PRTHX", "H2"}}},
        {6, "L6", {{"SPEName", "Polyester Cotton"}, {"PRTColor", "大红"}, {"OrderNo", "-"}}},
        {9, "L9", {{"SPEName", "-"}, {"PRTHX", "H2"}}},
        {9, "L9-NOORDER", {{"PRTColor", ""}}},
    };
    for (const Expect& e : expects) {
        SCOPED_TRACE(e.spid);
        TMovementList* form = refreshed(e.code);
        EXPECT_EQ(form->CDS_Main.recordCount(), e.code == 9 ? 2 : 1);  // a missing order line drops no row
        select(form, e.spid);
        expectValues(form->CDS_Main, e.values);
        form->close();
    }
}

// Each list shows what its row says: the buttons, the columns of its row in
// order, with their captions (the warehouse's own where a field's caption
// is), the filter controls of its row, and a pick list of the types its
// warehouse's lines carry in its direction (a grey-cloth receipt list also
// offers the transfer receipts that issues write).
TEST_F(Lists, EachListShowsWhatItsRowSays)
{
    for (int code : kListCodes) {
        SCOPED_TRACE(code);
        TMovementList* form = open(code);
        const movelist::ListKind& def = form->definition();
        const bool receipts = def.family == movelist::Family::Receipts;

        QStringList buttons;
        for (ui::ToolButton* b : form->ToolBar1->buttons())
            buttons << b->text();
        QStringList expected({"刷新", "过滤", receipts ? u8("入库") : u8("出库"), "修改", "删除", "导出", "关闭"});
        if (code == 9)
            expected << u8("打印检验指示单");
        EXPECT_EQ(buttons, expected);

        const std::vector<lists::ColumnDef> columns = movelist::columns(def);
        const int first = def.ticks ? 1 : 0;
        ASSERT_EQ(form->Tv1->columnCount(), first + int(columns.size()));
        for (size_t i = 0; i < columns.size(); ++i) {
            grid::Column* shown = form->Tv1->column(first + int(i));
            EXPECT_EQ(shown->fieldName(), u8(columns[i].field));
            EXPECT_EQ(shown->caption(), u8(columns[i].caption));
            EXPECT_EQ(shown->isVisible(), columns[i].visible) << columns[i].field;
            EXPECT_TRUE(shown->isReadOnly()) << columns[i].field;
        }
        EXPECT_EQ(form->Tv1->columnByField("Qty")->footerKind(), grid::SummaryKind::Sum);
        EXPECT_EQ(form->Tv1->columnByField("PiQty")->footerKind(), grid::SummaryKind::Sum);
        EXPECT_EQ(form->Tv1->columnByField("CRTime")->editor(), grid::Editor::Date);
        EXPECT_EQ(form->PopupMenu1 != nullptr, def.ticks);
        if (receipts)
            expectWarehouseCaptions(*form->Tv1, def.store,
                                    {{"FactoryName", &FieldCaptions::receiptFrom}, {"SPCF", &FieldCaptions::composition}});
        else
            expectWarehouseCaptions(*form->Tv1, def.store,
                                    {{"FactoryName", &FieldCaptions::supplier},
                                     {"SPCF", &FieldCaptions::composition},
                                     {"ToFactoryName", &FieldCaptions::issueTo},
                                     {"xs", &FieldCaptions::factor}});

        QStringList filterNames;
        for (const lists::FilterControl& f : movelist::filters(def))
            filterNames << u8(f.name);
        EXPECT_EQ(filterControls(form->Panel1), filterNames);

        const StoreInfo& store = Info(def.store);
        const MovementTypes& types = receipts ? store.receiptTypes : store.issueTypes;
        auto* combo = qobject_cast<ui::ComboBox*>(filter(form, "CRType"));
        ASSERT_TRUE(combo);
        EXPECT_EQ(combo->comboStyle(), ui::ComboBox::Style::DropDownList);
        ASSERT_GT(combo->count(), 1);
        EXPECT_EQ(combo->itemText(0), QString());
        QStringList offered;
        for (const char* type : types.offered(TypeList::Movements))
            offered << u8(type);
        QStringList items;
        for (int i = 1; i < combo->count(); ++i) {
            items << combo->itemText(i);
            const std::string type = combo->itemText(i).toStdString();
            const bool carried = std::find(types.values.begin(), types.values.end(), type) != types.values.end();
            const bool transfer = receipts && store.transfer && type == movement::kTransferReceipt;
            EXPECT_TRUE(carried || transfer) << type;
        }
        EXPECT_EQ(items, offered);
        form->close();
    }

    // Decisions worth pinning: the grey-cloth lists name the customer
    // beside the supplier (sales and their returns), and the inspection
    // issues put their ticks first.
    std::map<int, TMovementList*> forms;
    for (int code : {1, 2, 9})
        forms[code] = open(code);
    expectColumns(forms, {{1, "FactoryName", "坯布供应商/客户"}, {2, "ToFactoryName", "出到加工厂/客户"}});
    EXPECT_EQ(forms[9]->Tv1->column(0)->fieldName(), QStringLiteral("Ssel"));
    EXPECT_EQ(forms[9]->Tv1->column(0)->editor(), grid::Editor::Check);
}

// 单号: 1 to 3 characters filter nothing, the 4th does, clearing removes
// the condition; in the awaiting-inspection issues every keystroke filters.
TEST_F(Lists, DocumentNumberFiltersFromTheFourthCharacter)
{
    struct Step {
        const char* typed;
        std::multiset<std::string> shown;       // lists 1 and 2
        std::multiset<std::string> everyChange; // list 9
    };
    const std::multiset<std::string> all = {"PR2603001", "PR2604002", "WX2603003"};
    const Step steps[] = {
        {"P", all, {"PR2603001", "PR2604002"}},
        {"PR", all, {"PR2603001", "PR2604002"}},
        {"PR2", all, {"PR2603001", "PR2604002"}},
        {"PR26", {"PR2603001", "PR2604002"}, {"PR2603001", "PR2604002"}},
        {"PR260", {"PR2603001", "PR2604002"}, {"PR2603001", "PR2604002"}},
        {"PR2603", {"PR2603001"}, {"PR2603001"}},
        {"  2603 ", {"PR2603001", "WX2603003"}, {"PR2603001", "WX2603003"}},
        {"260", {"PR2603001", "WX2603003"}, all},  // too short: the last filter stays
        {" ", all, all},
    };
    for (int code : {1, 2, 9}) {
        db.execute("delete from CK_SXPB_CR");
        for (const char* spid : {"PR2603001", "PR2604002", "WX2603003"})
            line(code, spid);
        TMovementList* form = refreshed(code);
        for (const Step& s : steps) {
            SCOPED_TRACE(std::to_string(code) + " '" + s.typed + "'");
            setFilter(form, "SPID", u8(s.typed));
            EXPECT_EQ(rows(form), code == 9 ? s.everyChange : s.shown);
        }
        form->close();
    }
    EXPECT_TRUE(app.prompts().empty());
}

// Words of an edit, quotes, drop-down lists, and the one control that
// waits for the next run.
TEST_F(Lists, FilterControlsNarrowTheRowsOfTheLastQuery)
{
    line(8, "A", {{"SPName", "白色 坯布"}, {"FactoryName", "O'Neil 厂"}, {"CRType", "加工完成"},
                  {"CustomerNoName", "甲公司"}});
    line(8, "B", {{"SPName", "白色 色布"}, {"FactoryName", "一厂"}, {"CRType", "客户退货"},
                  {"CustomerNoName", "乙公司"}});
    line(8, "C", {{"SPName", "坯布"}, {"FactoryName", "O'Neil 二厂"}, {"CRType", "加工完成"},
                  {"CustomerNoName", "乙公司"}});
    line(9, "IA", {{"CustomerNoName", "甲公司"}});
    line(9, "IB", {{"CustomerNoName", "乙公司"}});

    TMovementList* form = refreshed(8);
    struct Step {
        const char* control;
        const char* value;
        std::multiset<std::string> shown;
    };
    const Step steps[] = {
        {"SPName", "白色", {"A", "B"}},
        {"SPName", "坯布  白色", {"A"}},        // two words, two conditions
        {"SPName", "", {"A", "B", "C"}},
        {"FactoryName", "O'Neil", {"A", "C"}},  // a quote
        {"CRType", "加工完成", {"A", "C"}},
        {"CustomerNoName", "乙", {"C"}},        // acts at once in this list
        {"FactoryName", "", {"C"}},
        {"CRType", "", {"B", "C"}},
        {"CustomerNoName", "", {"A", "B", "C"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.control) + " " + s.value);
        setFilter(form, s.control, u8(s.value));
        EXPECT_EQ(rows(form), s.shown);
    }
    form->close();

    form = refreshed(9);
    setFilter(form, "CustomerNoName", u8("乙"));
    EXPECT_EQ(rows(form), (std::multiset<std::string>{"IA", "IB"}));  // waits
    form->TBFind->click();
    EXPECT_EQ(rows(form), std::multiset<std::string>{"IB"});
    setFilter(form, "CustomerNoName", QString());
    setFilter(form, "SPID", u8("A"));  // the next run takes the cleared text along
    EXPECT_EQ(rows(form), std::multiset<std::string>{"IA"});
    EXPECT_TRUE(app.prompts().empty());
}

// 过滤 works on the rows held in memory: before the first 刷新 it does
// nothing, and nothing done to the shared connection since changes it.
TEST_F(Lists, FilterWorksOnTheLastResultWhateverTheConnectionDid)
{
    line(2, "PC1", {{"SPName", "白坯"}});
    line(2, "PC2", {{"SPName", "色布"}});
    TMovementList* form = open(2);
    setRange(form, "2026-03-01", "2026-03-31");
    DataLink_Corvessa->ADOLink.close();
    setFilter(form, "SPName", u8("白"));
    form->TBFind->click();
    EXPECT_TRUE(app.prompts().empty());
    EXPECT_TRUE(form->CDS_Main.isEmpty());

    DataLink_Corvessa->ADOLink.open(connectionString);
    form->TBRafresh->click();  // the text typed before has filtered nothing
    EXPECT_EQ(rows(form), (std::multiset<std::string>{"PC1", "PC2"}));
    form->TBFind->click();
    EXPECT_EQ(rows(form), std::multiset<std::string>{"PC1"});
    line(2, "PC3", {{"SPName", "白布"}});

    // Another window re-opens the connection and runs its own statements.
    DataLink_Corvessa->ADOLink.close();
    DataLink_Corvessa->ADOLink.open(connectionString);
    TMovementList* other = refreshed(1);
    other->close();
    DataLink_Corvessa->ADOLink.close();
    setFilter(form, "SPName", QString());
    EXPECT_EQ(rows(form), (std::multiset<std::string>{"PC1", "PC2"}));
    EXPECT_DOUBLE_EQ(form->Tv1->footerValue(form->Tv1->columnByField("Qty")).asFloat(), 20);
    EXPECT_TRUE(app.prompts().empty());
}

// 查看 hides the buttons that change lines; the copy is taken when the
// list is created.
TEST_F(Lists, ViewModeHidesAddEditAndDelete)
{
    struct Case {
        const char* mode;
        bool hidden;
    };
    for (const Case& c : {Case{"查看", true}, Case{" 查看 ", true}, Case{"", false}, Case{"修改", false}}) {
        for (int code : kListCodes) {
            SCOPED_TRACE(std::to_string(code) + " '" + c.mode + "'");
            AccessMode = c.mode;
            TMovementList* form = open(code);
            AccessMode = c.hidden ? "" : "查看";  // a later call changes nothing here
            form->hide();
            form->show();
            for (ui::ToolButton* b : {form->TBAdd, form->TBEdit, form->TBDel})
                EXPECT_EQ(b->isVisible(), !c.hidden) << b->objectName().toStdString();
            EXPECT_TRUE(form->TBRafresh->isVisible());
            EXPECT_TRUE(form->TBExport->isVisible());
            form->close();
        }
    }
}

// The editors as the lists open them: the line's number, no 新增 and 删除
// for a stored line, the catalog switch for a new grey-cloth receipt. An
// editor closed without saving leaves the rows as they were.
TEST_F(Lists, EditorsOpenOnTheCurrentLine)
{
    struct Case {
        int code;
        const char* editorClass;
    };
    const Case cases[] = {{1, "TfrmSXCKInPut"}, {2, "TfrmSXCKOutPut"}, {5, "TfrmWJGCKInPut"},
                          {6, "TfrmWJGCKOutPut"}, {8, "TfrmDJBCKInPut"}, {9, "TfrmDJBCKOutPut"}};
    ProductCatalogMode = " 产品档案 ";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const std::string spid = "E" + std::to_string(c.code);
        line(c.code, spid);
        TMovementList* form = refreshed(c.code);
        ProductCatalogMode = "";  // the list keeps the copy it took
        line(c.code, spid + "-LATER");

        struct Seen {
            QString className, editSpid, catalog;
            bool add = false, del = false;
        } seen;
        auto look = [&seen](ui::Form& f) {
            auto& editor = dynamic_cast<TEntryEditor&>(f);
            seen = {f.metaObject()->className(), editor.EditSPID, QString(), editor.TBAdd->isVisible(),
                    editor.TBDel->isVisible()};
            if (auto* grey = dynamic_cast<TfrmSXCKInPut*>(&f))
                seen.catalog = grey->CatalogMode;
        };

        app.scriptDialog(look);
        form->TBEdit->click();
        EXPECT_EQ(seen.className, u8(c.editorClass));
        EXPECT_EQ(seen.editSpid, QString::fromStdString(spid));
        EXPECT_FALSE(seen.add);
        EXPECT_FALSE(seen.del);
        EXPECT_EQ(seen.catalog, QString());
        EXPECT_EQ(rows(form), std::multiset<std::string>{spid});  // closed without saving

        app.scriptDialog(look);
        form->TBAdd->click();
        EXPECT_EQ(seen.className, u8(c.editorClass));
        EXPECT_EQ(seen.editSpid, QString());
        EXPECT_TRUE(seen.add);
        EXPECT_TRUE(seen.del);
        EXPECT_EQ(seen.catalog, c.code == 1 ? u8("产品档案") : QString());
        EXPECT_EQ(rows(form), std::multiset<std::string>{spid});
        form->close();
        ProductCatalogMode = " 产品档案 ";
    }
    EXPECT_TRUE(messages().isEmpty());
}

// An editor that saved leaves the list's rows as they were, the ticks of the
// awaiting-inspection issues included; 刷新 reads the saved line.
TEST_F(Lists, RowsAndTicksStayAfterTheEditorSavedUntilRefresh)
{
    line(8, "DR1", {{"Qty", 100.0}});
    line(9, "DC1", {{"FZSPID", "DR1"}, {"CRType", "检验出库"}, {"SPName", "旧品名"}, {"FactoryName", "一厂"},
                    {"ToFactoryName", "二厂"}, {"CKOrderNo", "DD-1"}});
    line(9, "DC2", {{"CRType", "检验出库"}});
    recompute("DR1");
    TMovementList* form = refreshed(9);
    form->N1->trigger();   // 全选
    line(9, "DC3");
    app.scriptDialog([](ui::Form& f) {
        auto& editor = dynamic_cast<TEntryEditor&>(f);
        ASSERT_EQ(editor.CDS_Sub.recordCount(), 1);
        editor.CDS_Sub.edit();
        editor.CDS_Sub.setValue("Note", data::Value("改过"));
        editor.CDS_Sub.post();
        ASSERT_TRUE(editor.SaveData());
        editor.TBClose->click();
    });
    select(form, "DC1");
    form->TBEdit->click();
    EXPECT_EQ(scalar("select Note from CK_SXPB_CR where SPID='DC1'").asString(), "改过");
    EXPECT_EQ(rows(form), (std::multiset<std::string>{"DC1", "DC2"}));
    for (int r = 0; r < form->CDS_Main.recordCount(); ++r)
        EXPECT_TRUE(form->CDS_Main.valueAt(r, form->CDS_Main.fieldIndex("Ssel")).asBoolean()) << r;
    select(form, "DC1");
    EXPECT_EQ(form->CDS_Main.value("Note").asString(), "");

    form->TBRafresh->click();
    EXPECT_EQ(rows(form), (std::multiset<std::string>{"DC1", "DC2", "DC3"}));
    select(form, "DC1");
    EXPECT_EQ(form->CDS_Main.value("Note").asString(), "改过");
}

// An automatic transfer receipt opens in no editor; a transfer issue whose
// receipt has been issued onwards neither.
TEST_F(Lists, TransferLinesRefuseTheEditor)
{
    line(1, "YR1", {{"CRType", "平移入库"}, {"PYID", "PC1"}});
    line(2, "PC1", {{"CRType", "平移出库"}, {"PYID", "PC1"}});
    line(2, "PC2", {{"CRType", "平移出库"}, {"PYID", "PC2"}});
    line(1, "YR2", {{"CRType", "平移入库"}, {"PYID", "PC2"}});
    line(2, "PC3", {{"FZSPID", "YR2"}});  // draws on the receipt of PC2

    struct Case {
        int code;
        const char* spid;
        const char* message;  // nullptr: the editor opens
    };
    const Case cases[] = {
        {1, "YR1", "平移入库的数据为自动生成，不能修改!"},
        {2, "PC2", "已有出库记录，不能修改!"},
        {2, "PC1", nullptr},
        {2, "PC3", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spid);
        TMovementList* form = refreshed(c.code);
        select(form, c.spid);
        app.clearPrompts();
        form->TBEdit->click();  // an editor shown closes as by its close box
        ASSERT_EQ(app.prompts().size(), 1u);
        const ui::Prompt& p = app.prompts()[0];
        if (c.message) {
            EXPECT_EQ(p.kind, ui::Prompt::Kind::MessageBox);
            EXPECT_EQ(p.text, u8(c.message));
            EXPECT_EQ(p.caption, u8("提示"));
            EXPECT_EQ(p.buttons, ui::MsgButtons::Ok);
        } else {
            EXPECT_EQ(p.kind, ui::Prompt::Kind::Dialog);
        }
        form->close();
        flushDeletes();
    }
}

// 修改, 删除 and 导出 on an empty list do nothing.
TEST_F(Lists, EmptyListIgnoresEditDeleteAndExport)
{
    for (int code : kListCodes) {
        TMovementList* form = open(code);
        for (int pass = 0; pass < 2; ++pass) {
            form->TBEdit->click();
            form->TBDel->click();
            form->TBExport->click();
            form->TBFind->click();
            form->TBRafresh->click();  // the second pass on an empty result
        }
        EXPECT_TRUE(app.prompts().empty()) << code;
        EXPECT_EQ(app.pendingScript(), 0);
        form->close();
    }
}

// Ticks of the awaiting-inspection issues: a click ticks an inspection
// issue only, decided by the row clicked; 全选 ticks the inspection issues,
// 全弃 clears; 刷新 and a filter change clear every tick.
TEST_F(Lists, TicksMarkOnlyInspectionIssues)
{
    line(9, "D1", {{"CRType", "检验出库"}});
    line(9, "D2", {{"CRType", "加工出库"}});
    line(9, "D3", {{"CRType", " 检验出库 "}});
    line(9, "D4", {{"CRType", "回修出库"}});
    TMovementList* form = refreshed(9);
    form->resize(1200, 500);
    QAbstractItemView* tree = form->Tv1->rowsView();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    QCoreApplication::processEvents();

    auto ticked = [&] {
        std::set<std::string> out;
        data::DataSet& cds = form->CDS_Main;
        for (int r = 0; r < cds.recordCount(); ++r)
            if (cds.valueAt(r, cds.fieldIndex("Ssel")).asBoolean())
                out.insert(cds.valueAt(r, cds.fieldIndex("SPID")).asString());
        return out;
    };
    auto rowOf = [&](const char* spid) {
        data::DataSet& cds = form->CDS_Main;
        for (int r = 0; r < cds.recordCount(); ++r)
            if (cds.valueAt(r, cds.fieldIndex("SPID")).asString() == spid)
                return r;
        return -1;
    };
    // Clicks the centre of the tick cell of the line, as a clerk does.
    auto click = [&](const char* spid) {
        const int row = rowOf(spid);
        const QModelIndex index = tree->model()->index(row, form->Tv1->modelColumn(form->Tv1->column(0)));
        const QRect cell = tree->visualRect(index);
        ASSERT_TRUE(cell.isValid()) << spid;
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, cell.center());
        QCoreApplication::processEvents();
    };

    select(form, "D2");
    click("D1");  // the current row was an other issue: the clicked row decides
    EXPECT_EQ(ticked(), std::set<std::string>{"D1"});
    click("D2");
    EXPECT_EQ(ticked(), std::set<std::string>{"D1"});
    click("D3");
    EXPECT_EQ(ticked(), (std::set<std::string>{"D1", "D3"}));
    click("D1");
    EXPECT_EQ(ticked(), std::set<std::string>{"D3"});
    EXPECT_FALSE(form->Tv1->toggleCheck(rowOf("D4"), form->Tv1->column(0)));  // no key either

    form->N2->trigger();
    EXPECT_TRUE(ticked().empty());
    form->N1->trigger();
    EXPECT_EQ(ticked(), (std::set<std::string>{"D1", "D3"}));
    form->TBRafresh->click();
    EXPECT_TRUE(ticked().empty());
    form->N1->trigger();
    setFilter(form, "CRType", u8("检验出库"));
    EXPECT_EQ(rows(form), (std::multiset<std::string>{"D1", "D3"}));
    EXPECT_TRUE(ticked().empty());
    EXPECT_TRUE(app.prompts().empty());
}

TEST_F(Lists, ExportWritesTheGridUnderTheListsTitle)
{
    const std::map<int, const char*> titles = {{1, "坯布入库列表"},   {2, "坯布出库列表"}, {5, "外加工入库列表"},
                                               {6, "外加工出库列表"}, {8, "待检布入库列表"}, {9, "待检布出库列表"}};
    for (const auto& [code, title] : titles) {
        SCOPED_TRACE(code);
        line(code, "X" + std::to_string(code));
        TMovementList* form = refreshed(code);
        const QString file = QString::fromStdString((dir / ("list" + std::to_string(code) + ".xlsx")).string());
        app.clearPrompts();
        app.scriptSaveFile(file);
        form->TBExport->click();
        ASSERT_EQ(app.prompts().size(), 2u);
        EXPECT_EQ(app.prompts()[0].kind, ui::Prompt::Kind::SaveFile);
        EXPECT_EQ(app.prompts()[0].text, u8(title));
        EXPECT_EQ(app.prompts()[1].text, QStringLiteral("成功导出!"));
        EXPECT_GT(QFileInfo(file).size(), 0);

        setFilter(form, "SPID", u8("NONE"));  // a filter that leaves no row: nothing to export
        app.clearPrompts();
        form->TBExport->click();
        EXPECT_TRUE(app.prompts().empty());
        form->close();
    }
}

// 关闭 stores the layout that the next window restores; the close box stores
// nothing. Every list has a file of its own.
TEST_F(Lists, CloseButtonStoresTheLayoutThatTheNextWindowRestores)
{
    const std::map<int, const char*> files = {
        {1, "坯布仓库/坯布入库列表.dbg"},     {2, "坯布仓库/坯布出库列表Vantro.dbg"},
        {5, "外加工仓库/外加工入库列表.dbg"}, {6, "外加工仓库/外加工出库列表Vantro.dbg"},
        {8, "待检布仓库/待检布入库列表.dbg"}, {9, "待检布仓库/待检布出库列表Vantro.dbg"},
    };
    const QDir layouts(QString::fromStdString((appDir / "Layout").string()));
    int width = 150;
    for (const auto& [code, name] : files) {
        SCOPED_TRACE(code);
        const QString file = layouts.filePath(u8(name));
        TMovementList* form = open(code);
        form->Tv1->columnByField("SPName")->setWidth(++width);
        form->close();
        flushDeletes();
        EXPECT_FALSE(QFileInfo::exists(file));

        form = open(code);
        form->Tv1->columnByField("SPName")->setWidth(width);
        form->TBClose->click();
        flushDeletes();
        EXPECT_TRUE(QFileInfo::exists(file));

        form = open(code);
        EXPECT_EQ(form->Tv1->columnByField("SPName")->width(), width);
        form->close();
        flushDeletes();
    }
}

// Pictures of the grey-cloth receipts and the awaiting-inspection issues on
// the demo data.
TEST_F(Lists, ScreenshotsOnDemoData)
{
    database::loadDemoData(db);
    QDir().mkpath(QStringLiteral(MILL_ARTEFACTS));
    struct Shot {
        int code;
        const char* caption;
        const char* file;
        int width;
    };
    for (const Shot& s : {Shot{1, "坯布入库列表", "list_grey_cloth_receipts.png", 1700},
                          Shot{9, "待检布出库列表", "list_inspection_issues.png", 2000}}) {
        TMovementList* form = open(s.code);
        form->setCaption(u8(s.caption));
        form->resize(s.width, 620);
        form->BegDate->setDate(form->EndDate->date().addDays(-60));
        form->TBRafresh->click();
        ASSERT_GT(form->CDS_Main.recordCount(), 3) << s.code;
        if (form->N1)
            form->N1->trigger();
        QCoreApplication::processEvents();
        // The grid draws its first captions and the sums under 数量 and 匹数.
        const QImage grid = form->Tv1->grab().toImage();
        for (int c = 0; c < 2; ++c)
            EXPECT_GT(pixels::countInk(grid, pixels::headerCell(*form->Tv1, form->Tv1->column(c))), 20) << c;
        for (const char* sum : {"Qty", "PiQty"})
            EXPECT_GT(pixels::countInk(grid, pixels::footerCell(*form->Tv1, form->Tv1->columnByField(sum))), 20)
                << sum;
        EXPECT_TRUE(form->grab().save(QStringLiteral(MILL_ARTEFACTS "/") + u8(s.file)));
        form->close();
    }
}
