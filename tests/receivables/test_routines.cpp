// The receivables module's own routines and the export field chooser,
// in-process on a small database.
#include "U_Fun.h"
#include "U_SelExportField.h"

#include "frame/Module.h"
#include "ui/IniFile.h"
#include "ui/Application.h"
#include "tests/support/python.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using data::Value;

namespace {

// Runs the module's grid routines and its export chooser against real objects. Each test gets its
// own temporary folder holding a small SQLite table and an application folder. The combo test
// queries that table directly and the chooser tests show it through a grid view, while the
// fill-down and tagged-column tests use in-memory data sets. Dialogs are scripted: a test queues
// its handler and any save-file answer first, then calls the export, which runs the handler while
// the chooser is open. Results are read back from the saved INI file and the written workbook.
class Routines : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps parallel runs apart and the test name keeps the tests of one run
        // apart. A folder left behind by an earlier run with the same id is removed before use.
        dir = fs::temp_directory_path() / ("dalvren-fun-" + std::to_string(::getpid()) + "-"
                                           + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "app");
        const std::string file = (dir / "t.db").string();
        std::ofstream(file).close();
        db.open("Provider=SQLite;Data Source=" + file);
        db.executeNative("create table T (OrderNo text, DanHao text, Money numeric, Qty numeric, Unit text, Note text, "
                   "Hidden text, Factory text, Item text, Code text)");
        db.executeNative("insert into T values ('JY1','D1',100,1,'M','a','h','甲','货款','Y1'),"
                   "('JY2','D2',200,2,'M','b','h','乙','定金','Y2'),('JY3','D3',300,3,'Kg','c','h','丙','运费','Y3')");
        app.setAppDir(QString::fromStdString((dir / "app").string()));
        frame::setApplication(&app);
    }
    void TearDown() override
    {
        // The frame holds a pointer to the fixture's own application, so it is reset before that
        // member is destroyed. The database is closed before its file is deleted.
        frame::setApplication(nullptr);
        db.close();
        fs::remove_all(dir);
    }
    // A grid view over the rows of T with one column per entry.
    struct Source {
        // The view points at the query, so the query is declared first: members are destroyed in
        // reverse order and the view goes before the data it shows.
        data::Query query;
        grid::GridView view;
        explicit Source(data::Connection* c) : query(c) {}
    };
    // Returned on the heap because the view keeps the address of the query beside it, and that
    // address must not change when ownership passes to the test. Rows come in OrderNo order, JY1
    // to JY3.
    std::unique_ptr<Source> source(const std::vector<std::pair<const char*, const char*>>& columns)
    {
        auto s = std::make_unique<Source>(&db);
        s->query.setSql("select * from T order by OrderNo");
        s->query.open();
        for (const auto& [field, caption] : columns)
            s->view.addColumn(QString::fromUtf8(field), QString::fromUtf8(caption));
        s->view.setDataSet(&s->query);
        return s;
    }
    QString iniFile(const char* title) const
    {
        return QString::fromStdString((dir / "app" / "FieldExportSet").string()) + "/" + QString::fromUtf8(title)
             + ".INI";
    }
    std::string savedList(const char* title) const
    {
        return ui::IniFile(iniFile(title).toStdString()).readString("导出设置", "导出字段", "<none>");
    }
    // Header row of an exported .xlsx, read back by openpyxl.
    static QStringList headers(const QString& file)
    {
        // Reading the file with an independent library checks that it is a real workbook. If
        // Python fails or prints nothing, the result is a list with one empty string, so the
        // comparison in the test fails.
        QProcess py;
        py.start(python::interpreter(),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, openpyxl\n"
                                 "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                                 "print('|'.join(str(c.value) for c in ws[1]))"),
                  file});
        py.waitForFinished(30000);
        return QString::fromUtf8(py.readAllStandardOutput()).trimmed().split(u'|');
    }
    static ui::CheckBox* box(TfrmSelExportField& f, const char* caption)
    {
        // Compares the whole caption, so 单号 does not find 订单号. Returns null when no box matches;
        // the callers use the result unchecked, so a caption must be one the test put in its grid.
        for (ui::CheckBox* b : f.FieldBoxes())
            if (b->text() == QString::fromUtf8(caption))
                return b;
        return nullptr;
    }
    static QStringList ticked(TfrmSelExportField& f)
    {
        QStringList out;
        for (ui::CheckBox* b : f.FieldBoxes())
            if (b->isChecked())
                out << b->text();
        return out;
    }

    fs::path dir;
    data::Connection db;
    ui::Application app{ui::Application::Mode::Scripted};
};

}  // namespace

// Items from the result columns name and Code (any letter case): mode 1
// with codes, mode 0 plain, another mode none; one empty item after the rows
// unless noEmptyItem; no rows, no items at all.
TEST_F(Routines, FillColumnComboItems)
{
    grid::GridView view;
    grid::Column* column = view.addColumn(QStringLiteral("ComTaiTou"));
    column->setEditor(grid::Editor::PickList);
    data::Query q(&db);
    // The equals signs set column aliases in SQL Server style; they do not compare. Ordering by
    // Code fixes the item order as 甲, 乙, 丙.
    const std::string three = "select Name=Factory, code=Code from T order by Code";
    // Gives a result with both columns but no rows, to show that the closing empty item is left
    // out too, even with noEmptyItem false.
    const std::string none = "select Name=Factory, code='' from T where 1=0";
    struct Case {
        std::string sql;
        bool noEmptyItem;
        int mode;
        QStringList texts;
        QStringList codes;
    } cases[] = {
        {three, true, 0, {"甲", "乙", "丙"}, {"", "", ""}},
        {three, false, 0, {"甲", "乙", "丙", ""}, {"", "", "", ""}},
        {three, false, 1, {"甲", "乙", "丙", ""}, {"Y1", "Y2", "Y3", ""}},
        {three, true, 1, {"甲", "乙", "丙"}, {"Y1", "Y2", "Y3"}},
        {three, false, 2, {""}, {""}},
        {none, false, 0, {}, {}},
        {"select NAME=' 甲 ', CODE=' Y1 ' ", false, 1, {"甲", ""}, {"Y1", ""}},
    };
    // A leftover item, to show that filling replaces the list. The cases share this column as
    // well, so an item surviving from one case would fail the next.
    column->addPickItem(QStringLiteral("old"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql + " mode " + std::to_string(c.mode));
        FillColumnComboItems(q, *column, c.sql, c.noEmptyItem, c.mode);
        QStringList texts, codes;
        for (const grid::PickItem& item : column->pickItems())
            texts << item.text, codes << item.code;
        EXPECT_EQ(texts, c.texts);
        EXPECT_EQ(codes, c.codes);
        // ItemCode looks a code up by item position, so it has to agree with the list at each
        // index, including the empty item at the end.
        for (int i = 0; i < c.codes.size(); ++i)
            EXPECT_EQ(ItemCode(*column, i).Code, c.codes[i]);
    }
    // The last case left two items behind. They must be gone although the query throws, so a
    // failed fill leaves an empty list and no stale choices.
    EXPECT_THROW(FillColumnComboItems(q, *column, "select Name from NoSuchTable", false, 0), data::Error);
    EXPECT_TRUE(column->pickItems().isEmpty());
}

// The focused cell's value, and its companion field's, go into every row;
// an empty cell writes null everywhere.
TEST_F(Routines, FillColumnDown)
{
    data::DataSet cds;
    cds.setFields({{"YFID"}, {"YFName"}, {"YFCode"}, {"Price", data::FieldType::Number}});
    for (const char* id : {"1", "2", "3"}) {
        cds.append();
        cds.setValue("YFID", Value(id));
        cds.setValue("YFName", Value(std::string("item") + id));
        cds.setValue("YFCode", Value(std::string("code") + id));
        cds.setValue("Price", Value(double(id[0] - '0')));
        cds.post();
    }
    grid::GridView view;
    view.setDataSet(&cds);
    grid::Column* name = view.addColumn(QStringLiteral("YFName"));
    // The group format names the companion field, here YFCode. The blanks around it check that the
    // name is trimmed before it is looked up.
    name->setGroupFormat(QStringLiteral(" YFCode "));
    name->setDisplayFormat(QStringLiteral("0.00"));  // the display format names nothing
    grid::Column* price = view.addColumn(QStringLiteral("Price"));
    grid::Column* stray = view.addColumn(QStringLiteral("NoField"));

    // Collects one field over all rows, with null written as "<null>" so that it cannot be
    // mistaken for an empty string.
    auto column = [&](const char* field) {
        std::vector<std::string> out;
        for (int r = 0; r < cds.recordCount(); ++r)
            out.push_back(cds.valueAt(r, cds.fieldIndex(field)).isNull() ? "<null>"
                                                                          : cds.valueAt(r, cds.fieldIndex(field)).asString());
        return out;
    };
    // Rows count from 0, so this is the second record. The loop above ended on the third, and
    // item2 in the result proves that the focused row supplies the value.
    view.setFocusedRow(1);
    view.setFocusedColumn(name);
    FillColumnDown(view, cds);
    EXPECT_EQ(column("YFName"), (std::vector<std::string>{"item2", "item2", "item2"}));
    EXPECT_EQ(column("YFCode"), (std::vector<std::string>{"code2", "code2", "code2"}));
    EXPECT_EQ(cds.recNo(), 2) << "left on the last row";

    // Focus is set again so that the case does not depend on where the last fill stopped. Price
    // has no group format, so it is filled without a companion.
    view.setFocusedRow(1);
    view.setFocusedColumn(price);
    FillColumnDown(view, cds);
    EXPECT_EQ(column("Price"), (std::vector<std::string>{"2", "2", "2"}));

    cds.first();
    cds.edit();
    // A single blank counts as empty. YFCode already holds code2 in every row, so the check below
    // shows that the companion is not cleared along with the name.
    cds.setValue("YFName", Value(" "));
    cds.post();
    view.setFocusedRow(0);
    view.setFocusedColumn(name);
    FillColumnDown(view, cds);
    EXPECT_EQ(column("YFName"), (std::vector<std::string>{"<null>", "<null>", "<null>"}));
    EXPECT_EQ(column("YFCode"), (std::vector<std::string>{"code2", "code2", "code2"}));

    // The column's field does not exist in the data set, which must raise an error and not pass
    // silently.
    view.setFocusedColumn(stray);
    EXPECT_THROW(FillColumnDown(view, cds), data::Error);
}

// One box per visible column, in rows of 3; hidden columns leave no gap.
TEST_F(Routines, ChooserBoxPositions)
{
    auto s = source({{"OrderNo", "订单号"}, {"DanHao", "单号"}, {"Money", " 金额 "}, {"Hidden", "隐藏"},
                     {"Qty", "数量"}, {"Unit", "单位"}, {"Note", "备注"}, {"Factory", "对方单位"}});
    s->view.column(3)->setVisible(false);
    struct Box {
        const char* caption;
        int left, top;
    };
    // Columns start at 29, 163 and 305 and rows are 36 apart from 36. With 隐藏 skipped, 数量 is the
    // fourth box, so it wraps to the second row at 29, 72.
    const Box expected[] = {{"订单号", 29, 36}, {"单号", 163, 36}, {"金额", 305, 36}, {"数量", 29, 72},
                            {"单位", 163, 72},  {"备注", 305, 72}, {"对方单位", 29, 108}};
    // The checks sit inside the handler and would be skipped unnoticed if the chooser never
    // opened, so this flag is tested afterwards.
    bool shown = false;
    app.scriptDialog([&](ui::Form& form) {
        auto& f = static_cast<TfrmSelExportField&>(form);
        shown = true;
        EXPECT_EQ(f.caption(), QStringLiteral("字段导出选择"));
        EXPECT_EQ(f.size(), QSize(427, 507));
        // Guards the indexing below. A failed assertion here leaves only the handler, not the
        // whole test.
        ASSERT_EQ(f.FieldBoxes().size(), 7);
        for (int i = 0; i < 7; ++i) {
            SCOPED_TRACE(expected[i].caption);
            ui::CheckBox* b = f.FieldBoxes()[i];
            EXPECT_EQ(b->text(), QString::fromUtf8(expected[i].caption));
            EXPECT_EQ(b->pos(), QPoint(expected[i].left, expected[i].top));
            EXPECT_FALSE(b->isChecked()) << "no saved list: nothing ticked";
            // A box's tag is the index of its column in ExpGrid. It differs from the box's own
            // index after a hidden column: 数量 is box 3 but was added as column 4.
            EXPECT_EQ(f.ExpGrid->column(ui::tag(b))->caption().trimmed(), QString::fromUtf8(expected[i].caption));
        }
        EXPECT_EQ(f.ExpGrid->columnCount(), 8);
        EXPECT_FALSE(f.cxGrid1->isVisible());
#ifdef MILL_ARTEFACTS
        // Ticked only so that the picture shows both states of a box, then put back.
        f.FieldBoxes()[0]->setChecked(true);
        QDir().mkpath(QStringLiteral(MILL_ARTEFACTS));
        f.grab().save(QStringLiteral(MILL_ARTEFACTS "/dalvren_export_fields.png"));
        f.FieldBoxes()[0]->setChecked(false);
#endif
    });
    ExportWithFieldChoice(s->view, s->query, QStringLiteral("应收收款统计列表"));
    EXPECT_TRUE(shown);
    EXPECT_FALSE(frmSelExportField) << "freed after it closed";
}

// The choice is saved per trimmed title as Begin/<caption>..., whatever
// became of the export; the next opening ticks exactly the saved captions
// (a saved 订单号 does not tick 单号); the dialog stays open after an export.
TEST_F(Routines, ChooserSavesAndRestoresTheChoice)
{
    auto s = source({{"OrderNo", "订单号"}, {"DanHao", "单号"}, {"Money", "金额"}, {"Qty", "数量"}});
    s->view.setFooterVisible(true);
    s->view.column(2)->setFooterKind(grid::SummaryKind::Sum);
    const QString xlsx = QString::fromStdString((dir / "out.xlsx").string());
    const char* title = "应收账款列表";

    // Answers one save dialog. The second export in the handler finds no answer left and so counts
    // as cancelled.
    app.scriptSaveFile(xlsx);
    app.scriptDialog([&](ui::Form& form) {
        auto& f = static_cast<TfrmSelExportField&>(form);
        EXPECT_TRUE(f.ExpGrid->isFooterVisible());
        EXPECT_EQ(f.ExpGrid->column(2)->footerKind(), grid::SummaryKind::Sum);
        box(f, "订单号")->click();
        box(f, "金额")->click();
        f.Button1->click();
        EXPECT_TRUE(f.isVisible()) << "still open after the export";
        // Read while the chooser is still open, so the list must be written by the export itself
        // and not on closing.
        EXPECT_EQ(savedList(title), "Begin/订单号/金额");
        // A second export, cancelled in the save dialog, saves its choice too.
        box(f, "金额")->click();
        f.Button1->click();
        EXPECT_EQ(savedList(title), "Begin/订单号");
        f.Button2->click();
    });
    ExportWithFieldChoice(s->view, s->query, QStringLiteral("  应收账款列表 "));
    // Both columns are still there: the cancelled second export changed the saved list but not the
    // file from the first.
    EXPECT_EQ(headers(xlsx), (QStringList{"订单号", "金额"}));
    EXPECT_TRUE(QFile::exists(iniFile(title)));

    app.scriptDialog([&](ui::Form& form) {
        auto& f = static_cast<TfrmSelExportField&>(form);
        // Comes from the cancelled export, the last one to save a choice. The padded title of the
        // first call and the plain one here lead to the same INI file.
        EXPECT_EQ(ticked(f), QStringList{"订单号"});
        // 全选, then 全弃: every box unticked and 全选 too.
        f.CheckBox1->click();
        EXPECT_EQ(ticked(f).size(), 4);
        f.CheckBox2->click();
        EXPECT_TRUE(ticked(f).isEmpty());
        EXPECT_FALSE(f.CheckBox1->isChecked());
        // Unticking 全弃 by hand changes nothing else.
        box(f, "数量")->click();
        f.CheckBox2->click();
        EXPECT_EQ(ticked(f), QStringList{"数量"});
        // Clears the last tick so that the export below runs with no field chosen; its saved list
        // is then the bare word "Begin".
        box(f, "数量")->click();
        f.Button1->click();  // save dialog cancelled
    });
    ExportWithFieldChoice(s->view, s->query, QString::fromUtf8(title));
    EXPECT_EQ(savedList(title), "Begin");
}

// Nothing to export: no chooser. A choice that cannot be saved is reported
// after the export.
TEST_F(Routines, ChooserOnEmptyRowsAndAnUnwritableFolder)
{
    auto s = source({{"OrderNo", "订单号"}, {"Money", "金额"}});
    // The table still has its three rows; only the filter hides them, so emptiness is judged by
    // the rows that are shown.
    s->query.setFilter("OrderNo = 'none'");
    s->query.setFiltered(true);
    ExportWithFieldChoice(s->view, s->query, QStringLiteral("应付款列表"));
    EXPECT_TRUE(app.prompts().empty());
    s->query.setFiltered(false);

    // A plain file takes the name of the settings folder, so the folder cannot be created and the
    // INI file cannot be written.
    std::ofstream((dir / "app" / "FieldExportSet").string()) << "not a folder";
    const QString xlsx = QString::fromStdString((dir / "out.xlsx").string());
    app.scriptSaveFile(xlsx);
    app.scriptDialog([&](ui::Form& form) {
        auto& f = static_cast<TfrmSelExportField&>(form);
        box(f, "金额")->click();
        f.Button1->click();
    });
    ExportWithFieldChoice(s->view, s->query, QStringLiteral("应付款列表"));
    EXPECT_EQ(headers(xlsx), QStringList{"金额"});
    // The prompts also hold the success message, so only a message box with some other text counts
    // as the report of the failed save.
    bool reported = false;
    for (const ui::Prompt& p : app.prompts())
        reported = reported || (p.kind == ui::Prompt::Kind::MessageBox && p.text != QStringLiteral("成功导出!"));
    EXPECT_TRUE(reported);
}

// This module saves every tagged column, also one the clerk has hidden.
TEST_F(Routines, TaggedColumnsIncludeHiddenOnes)
{
    data::DataSet cds, target;
    cds.setFields({{"Qty", data::FieldType::Number}, {"Note"}, {"Price", data::FieldType::Number}});
    cds.append();
    // An empty text in a number field; with the group footer format "0" set below, it must reach
    // the target as 0.
    cds.setValue("Qty", Value(""));
    cds.setValue("Note", Value(" kept "));
    cds.setValue("Price", Value(5.0));
    cds.post();
    target.setFields({{"Qty", data::FieldType::Number}, {"Note"}, {"Price", data::FieldType::Number}});
    // The target needs a current record before the call, because the values are written into it.
    // It is not posted here and is read back as it stands.
    target.append();
    grid::GridView view;
    view.setDataSet(&cds);
    for (const char* f : {"Qty", "Note", "Price"})
        view.addColumn(QString::fromUtf8(f))->setTag(2);
    view.columnByField(QStringLiteral("Qty"))->setGroupFooterFormat(QStringLiteral("0"));
    view.columnByField(QStringLiteral("Note"))->setVisible(false);
    // Two ways of hiding are covered: Note is switched off through the column itself, Price
    // through its design-time setting. Both carry tag 2, so both are copied.
    SetDesignVisible(*view.columnByField(QStringLiteral("Price")), false);
    EXPECT_TRUE(dalvren::AssignTaggedColumns(target, view, cds, 2, QStringLiteral("YF_Money_CR")));
    EXPECT_EQ(target.value("Qty").asFloat(), 0);
    // Trimmed before comparing, so the test does not settle whether the blanks around the text are
    // kept.
    EXPECT_EQ(text::trim(target.value("Note").asString()), "kept");
    EXPECT_EQ(target.value("Price").asFloat(), 5);
    view.setDataSet(nullptr);
}
