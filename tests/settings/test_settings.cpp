// An installed system: the application folder with its shipped layouts and
// export-field choices is read-only to the clerk, whose own go to the user's
// configuration folder and are read from there first.
#include "U_Fun.h"
#include "U_SelExportField.h"

#include "frame/Module.h"
#include "frame/U_RTFun.h"
#include "grid/layout.h"
#include "ui/IniFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Runs the layout and export-field code against a temporary install whose shipped folder has lost
// its write bits, with the user's configuration folder redirected into the same temporary root.
// SetUp writes the shipped files first, takes the write permission away and then registers the
// scripted application that the code under test works through. Each test saves something and
// checks where it landed: under the user's folder, with the shipped copy unchanged, or nowhere
// when that folder is closed too. TearDown undoes the registration and the permissions.
class ReadOnlyApplicationFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Permission bits do not stop root, so as root the shipped folder would stay writable and
        // the tests would prove nothing.
        if (::geteuid() == 0)
            GTEST_SKIP() << "root may write anywhere: run as an ordinary user (CTest runs it as nobody)";
        ASSERT_TRUE(root.isValid());
        shipped = root.filePath("share/mill");
        config = root.filePath("config");
        // On Linux, Qt takes the user's configuration folder from this variable, so it must be set
        // before the code under test looks the folder up; otherwise the tests would write into the
        // real one.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
        mine = config + "/" + QCoreApplication::applicationName();

        // What the install ships: a layout and an export-field choice.
        QDir().mkpath(shipped + "/Layout/坯布仓库");
        QDir().mkpath(shipped + "/FieldExportSet");
        grid::GridView view;
        addColumns(view);
        view.columnByField("SPID")->setWidth(123);
        grid::saveLayout(view, shipped + "/Layout/坯布仓库/坯布入库列表.dbg");
        ui::IniFile((shipped + "/FieldExportSet/应收账款列表.INI").toStdString())
            .writeString("导出设置", "导出字段", "Begin/订单号");
        // Comes after both files are written, since nothing more can be created below the folder
        // from here on.
        setWritable(false);

        app.setAppDir(shipped);
        frame::setApplication(&app);
    }
    void TearDown() override
    {
        frame::setApplication(nullptr);
        // Entries of a directory without write permission cannot be deleted, so this lets the
        // temporary folder be removed.
        setWritable(true);
    }

    void setWritable(bool writable)
    {
        QDirIterator it(shipped, QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        // The iterator yields only what lies below the folder, so the folder itself is put in by
        // hand.
        QStringList paths{shipped};
        while (it.hasNext())
            paths << it.next();
        for (const QString& p : paths) {
            QFile::Permissions perms = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
            // Directories keep their execute bits, without which the files in them could not be
            // reached even for reading.
            if (QFileInfo(p).isDir())
                perms |= QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
            if (writable)
                perms |= QFile::WriteOwner;
            QFile::setPermissions(p, perms);
        }
    }
    static void addColumns(grid::GridView& view)
    {
        view.addColumn("SPID", "入库单号", "v1SPID");
        view.addColumn("SPName", "品名", "v1SPName");
    }
    // Restores into a new view, so the answer comes from the shipped file and not from a view the
    // test has changed.
    int shippedWidth()
    {
        grid::GridView view;
        addColumns(view);
        grid::restoreLayout(view, shipped + "/Layout/坯布仓库/坯布入库列表.dbg");
        return view.columnByField("SPID")->width();
    }
    std::string choice(const QString& folder)
    {
        // The default tells a missing file or key apart from a stored choice.
        return ui::IniFile((folder + "/FieldExportSet/应收账款列表.INI").toStdString())
            .readString("导出设置", "导出字段", "<none>");
    }

    QTemporaryDir root;
    QString shipped, config, mine;
    ui::Application app{ui::Application::Mode::Scripted};
};

}  // namespace

TEST_F(ReadOnlyApplicationFolder, LayoutsGoToTheUsersFolderAndAreReadFromThereFirst)
{
    ASSERT_FALSE(QFileInfo(shipped).isWritable());
    grid::GridView view;
    addColumns(view);
    LoadGridLayout("坯布入库列表", view, "坯布仓库");
    EXPECT_EQ(view.columnByField("SPID")->width(), 123) << "the shipped layout";

    // 77 differs from the shipped 123, so each later width shows which file it was read from.
    view.columnByField("SPID")->setWidth(77);
    SaveGridLayout("坯布入库列表", view, "坯布仓库");
    EXPECT_TRUE(QFile::exists(mine + "/Layout/坯布仓库/坯布入库列表.dbg"));
    EXPECT_EQ(shippedWidth(), 123);

    grid::GridView again;
    addColumns(again);
    LoadGridLayout("坯布入库列表", again, "坯布仓库");
    EXPECT_EQ(again.columnByField("SPID")->width(), 77) << "the clerk's own layout";
    EXPECT_TRUE(app.prompts().empty());
}

TEST_F(ReadOnlyApplicationFolder, ExportFieldChoicesToo)
{
    data::Connection db;
    // SQLite accepts an empty file as an empty database.
    QFile(root.filePath("t.db")).open(QIODevice::WriteOnly);
    db.open("Provider=SQLite;Data Source=" + root.filePath("t.db").toStdString());
    db.executeNative("create table T (OrderNo text, Money numeric)");
    db.executeNative("insert into T values ('JY1', 100)");
    data::Query query(&db);
    query.setSql("select * from T");
    query.open();
    grid::GridView view;
    view.addColumn("OrderNo", "订单号");
    view.addColumn("Money", "金额");
    view.setDataSet(&query);

    QStringList ticked;
    auto chooseBoth = [&](ui::Form& form) {
        auto& f = static_cast<TfrmSelExportField&>(form);
        for (ui::CheckBox* b : f.FieldBoxes()) {
            // Noted before the box is ticked below, so the list holds what the dialog was opened
            // with.
            if (b->isChecked())
                ticked << b->text();
            b->setChecked(true);
        }
        f.Button1->click();
        f.Button2->click();
    };
    app.scriptSaveFile(root.filePath("out.xlsx"));
    app.scriptDialog(chooseBoth);
    ExportWithFieldChoice(view, query, "应收账款列表");
    EXPECT_EQ(ticked, QStringList{"订单号"}) << "the shipped choice";
    EXPECT_EQ(choice(mine), "Begin/订单号/金额");
    EXPECT_EQ(choice(shipped), "Begin/订单号");
    EXPECT_TRUE(QFile::exists(root.filePath("out.xlsx")));
    for (const ui::Prompt& p : app.prompts()) {
        // Other kinds of prompt are passed over, and a run without a message box passes too; the
        // file check above is what shows the export happened.
        if (p.kind == ui::Prompt::Kind::MessageBox) {
            EXPECT_EQ(p.text, "成功导出!");
        }
    }

    // The lambda appends to this list, so the first run's entry has to go.
    ticked.clear();
    app.scriptSaveFile({});
    app.scriptDialog(chooseBoth);
    ExportWithFieldChoice(view, query, "应收账款列表");
    EXPECT_EQ(ticked, (QStringList{"订单号", "金额"})) << "the clerk's own choice";
}

// A home whose configuration folder cannot be written either: saving a
// layout (the window then closes all the same) or a choice says so in the
// clerk's words, naming the file, and leaves nothing behind.
TEST_F(ReadOnlyApplicationFolder, AConfigurationFolderThatCannotBeWrittenIsSaidInTheClerksWords)
{
    // SetUp only names this folder; it must exist before its permissions can be changed.
    ASSERT_TRUE(QDir().mkpath(config));
    QFile::setPermissions(config, QFile::ReadOwner | QFile::ExeOwner);
    const auto cannotWrite = [](const QString& file) {
        return "无法写入文件 " + file + "：它所在的文件夹不存在或不可写，请检查该文件夹的权限。";
    };
    grid::GridView view;
    addColumns(view);
    SaveGridLayout("坯布入库列表", view, "坯布仓库");
    ASSERT_EQ(app.prompts().size(), 1u);
    EXPECT_EQ(app.prompts()[0].text, cannotWrite(mine + "/Layout/坯布仓库/坯布入库列表.dbg"));
    const QString choiceFile = mine + "/FieldExportSet/应收账款列表.INI";
    // Unlike SaveGridLayout, which shows a prompt, the INI class throws, with the same wording.
    try {
        ui::IniFile(choiceFile.toStdString()).writeString("导出设置", "导出字段", "Begin/订单号");
        ADD_FAILURE() << "written";
    } catch (const std::exception& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), cannotWrite(choiceFile));
    }
    // Not even the application's own subfolder was created.
    EXPECT_TRUE(QDir(config).isEmpty());
    // TearDown resets only the shipped folder, so this one is restored here.
    QFile::setPermissions(config, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
