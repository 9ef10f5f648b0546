// 打印检验指示单 on the awaiting-inspection issue list: labels in grid order,
// one print job each, their texts and QR codes read back from the PDF pages,
// the ticks they consume and keep, and the failures that print nothing.
#include "stock/module_fixture.h"

#include "report/peers.h"

#include "U_DJBCKOutList.h"
#include "labels/InspectionLabels.h"
#include "report/report.h"
#include "ui/Utf8.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QPrinterInfo>

namespace {

using ui::u8;

// Prints inspection labels from the issue list into PDF files and reads text and QR codes back
// from the pages. The fixture hands report a PdfSpooler, copies the QR library and the label
// template into the application folder, and stores one order with several issue lines. A test
// opens the list, ticks lines in CDS_Main and clicks ToolButton3, then compares the spooled files,
// the remaining ticks and the prompts. Spooler and report variables are global, so each test has
// to leave them reset.
class InspectionLabels : public ModuleDatabase {
protected:
    void SetUp() override
    {
        ModuleDatabase::SetUp();
        spool = QString::fromStdString((dir / "spool").string());
        auto pdf = std::make_unique<report::PdfSpooler>(spool);
        // Taken before the move: report owns the spooler from then on, and this pointer must not
        // be used once another one, or none, has been set.
        spooler = pdf.get();
        report::setSpooler(std::move(pdf));
        install(QStringLiteral(QUENVALE), QStringLiteral("libQuenvale.so"));
        install(QStringLiteral(LABEL_TEMPLATE), u8(labels::kTemplate));

        // The rows hang together by repeated values: OM001 and OS001 on the stock lines, XS-018 in
        // both contract fields, and the customer's full name in CustomerNoName and ZdyName. Change
        // one of them and its partner has to follow.
        insert("JYOrder_Main", {{"MainId", "OM001"}, {"OrderNo", "ZD2603-018"}, {"ConNo", "XS-018"},
                                {"CustomerNoName", "宁波海纳服饰有限公司"}, {"MPRTCodeName", "全棉府绸"}});
        insert("JYOrder_Sub", {{"SubId", "OS001"}, {"MainId", "OM001"}, {"SOrddefstr1", "C-12"},
                               {"PRTColor", "藏青"}, {"PRTHX", "H305"}});
        insert("KH_Zdy_Attachment", {{"ATID", "AT1"}, {"Type", "KHName"}, {"ZdyName", "宁波海纳服饰有限公司"},
                                     {"zdyNameZ", "海纳"}});
        insert("JYOrderCon_Main", {{"MainId", "XM1"}, {"ConNo", "XS-018"}, {"KhconNo", "PO-7781"}});
        for (const char* spid : {"DC2603100001", "DC2603100002", "DC2603100003"})
            line(spid, "检验出库");
        line("DC2603100004", "加工出库");
    }
    void TearDown() override
    {
        report::setSpooler(nullptr);
        // A print run leaves its variables behind, QRBARCODE among them, and a later test could
        // otherwise read the bitmap path of an earlier one.
        report::globalVariables().clear();
        ModuleDatabase::TearDown();
    }

    void install(const QString& from, const QString& relative)
    {
        const QString to = app.appPath(relative);
        QDir().mkpath(QFileInfo(to).path());
        // QFile::copy does not overwrite, so a copy left by an earlier SetUp has to go first. This
        // also brings back a template that a test has damaged.
        QFile::remove(to);
        ASSERT_TRUE(QFile::copy(from, to)) << relative.toStdString();
    }

    void line(const std::string& spid, const char* type)
    {
        insert("CK_SXPB_CR", {{"SPID", spid}, {"CKName", "待检布"}, {"CRFlag", "出库"}, {"CRQtyFlag", -1},
                              {"CRType", type}, {"CRTime", "2026-03-10"}, {"SPName", "全棉府绸"},
                              {"PiQty", 3.0}, {"Qty", 120.5}, {"QtyUnit", "M"},
                              {"ORDMainIdCK", "OM001"}, {"ORDSubIdCK", "OS001"}});
    }

    TfrmDJBCKOutList* openList()
    {
        auto* form = new TfrmDJBCKOutList(app, mainForm.get());
        form->show();
        // The range must be set before the refresh and has to include 2026-03-10, the CRTime given
        // to every stored line.
        form->BegDate->setDate(QDate(2026, 3, 1));
        form->EndDate->setDate(QDate(2026, 3, 31));
        form->TBRafresh->click();
        return form;
    }

    static void tick(TfrmDJBCKOutList* form, const char* spid)
    {
        // If the number is not in the list, the ASSERT leaves only this function; the test goes on
        // without the tick.
        ASSERT_TRUE(form->CDS_Main.locate("SPID", data::Value(spid))) << spid;
        form->CDS_Main.edit();
        form->CDS_Main.setValue("Ssel", data::Value(true));
        form->CDS_Main.post();
    }

    static std::set<std::string> ticked(TfrmDJBCKOutList* form)
    {
        std::set<std::string> out;
        data::DataSet& ds = form->CDS_Main;
        // Reads by row index instead of stepping through the records. The result is a set, so it
        // tells which lines are ticked but nothing about their order.
        for (int r = 0; r < ds.recordCount(); ++r)
            if (ds.valueAt(r, ds.fieldIndex("Ssel")).asBoolean())
                out.insert(ds.valueAt(r, ds.fieldIndex("SPID")).asString());
        return out;
    }

    QStringList messages() const
    {
        QStringList out;
        for (const ui::Prompt& p : app.prompts())
            out << p.text;
        return out;
    }

    QString spool;
    report::PdfSpooler* spooler = nullptr;
};

TEST_F(InspectionLabels, EveryTickedLinePrintsOneLabelInGridOrderAndLosesItsTick)
{
    TfrmDJBCKOutList* form = openList();
    // Ticked in reverse on purpose: the files must come out as 0001, then 0003, following the grid
    // and not the order of ticking.
    tick(form, "DC2603100003");
    tick(form, "DC2603100001");
    form->ToolButton3->click();

    ASSERT_EQ(spooler->files().size(), 2u) << messages().join(u'|').toStdString();
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_TRUE(ticked(form).empty());
    const char* order[] = {"DC2603100001", "DC2603100003"};
    QDir().mkpath(QStringLiteral(MILL_ARTEFACTS));
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(order[i]);
        const QString pdf = spooler->files()[i];
        EXPECT_EQ(peers::pdfPages(pdf), 1);
        const QString text = peers::pdfText(pdf);
        for (const char* expected : {"检验指示单", order[i], "ZD2603-018", "海纳", "藏青", "H305", "C-12", "120.5"})
            EXPECT_TRUE(text.contains(u8(expected))) << expected << "\n" << text.toStdString();
        // The code is decoded from an image of the finished page, so size and placement on the
        // label are tested along with its content.
        const QString png = peers::pdfToPng(pdf, QStringLiteral(MILL_ARTEFACTS "/inspection_label_%1").arg(i + 1));
        EXPECT_EQ(peers::decode(png), QStringList{u8(order[i])});
    }

    // The first run used up both ticks, so a second click finds nothing selected: it gives a
    // message and the file count stays at 2.
    form->ToolButton3->click();
    EXPECT_EQ(messages(), QStringList{u8("没有选择数据!")});
    EXPECT_EQ(spooler->files().size(), 2u);
}

TEST_F(InspectionLabels, TheQrBitmapIsAFileOfTheRunNotTheSharedOne)
{
    QDir(app.appDir()).mkpath(QStringLiteral("image"));
    const QString shared = app.appPath(QStringLiteral("image/temp.bmp"));
    {
        QFile f(shared);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Marker bytes standing for a label someone else has under way. They must be unchanged
        // after the run, which may use the same folder but not this file.
        f.write("another clerk's label");
    }
    TfrmDJBCKOutList* form = openList();
    tick(form, "DC2603100002");
    form->ToolButton3->click();
    ASSERT_EQ(spooler->files().size(), 1u);
    const QString* used = report::globalVariables().find(QStringLiteral("QRBARCODE"));
    ASSERT_TRUE(used);
    EXPECT_EQ(QFileInfo(*used).absolutePath(), QFileInfo(shared).absolutePath());
    EXPECT_NE(*used, shared);
    QFile f(shared);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("another clerk's label"));
}

// What stops the run before anything is printed, with its message: every
// tick stays.
TEST_F(InspectionLabels, AFailureBeforeTheFirstLabelPrintsNothingAndKeepsEveryTick)
{
    struct Case {
        const char* name;
        std::function<void(InspectionLabels&)> arrange;
        QString message;   // empty: the template's file and line
        QString caption;
        ui::MsgIcon icon;
    };
    // Worked out once and used by the cases in every round, so the application folder must come
    // out the same after each new SetUp.
    const QString templatePath = app.appPath(u8(labels::kTemplate));
    const Case cases[] = {
        {"template missing", [&](InspectionLabels&) { QFile::remove(templatePath); }, u8("没有找") + templatePath,
         u8("提示"), ui::MsgIcon::None},
        {"template broken",
         [&](InspectionLabels&) {
             QFile f(templatePath);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
             // The first two lines are accepted and the error is reported for the third, which is
             // why the message is expected to start with the path and ":3:".
             f.write("page 100 70\nband title 60\ntext 1 1 20 | [OrderNo]\n");
         },
         {}, u8("提示"), ui::MsgIcon::Error},
        {"library missing", [&](InspectionLabels&) { QFile::remove(app.appPath(QStringLiteral("libQuenvale.so"))); },
         u8("条形码生成失败！"), u8("提示信息"), ui::MsgIcon::Error},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case damages the installed files, so the fixture is rebuilt in every round. The
        // first TearDown ends the SetUp that the test framework ran itself.
        TearDown();
        SetUp();
        app.clearPrompts();
        TfrmDJBCKOutList* form = openList();
        tick(form, "DC2603100001");
        tick(form, "DC2603100002");
        // Done after the list is open and ticked, so that only the print run can meet the damage.
        c.arrange(*this);
        form->ToolButton3->click();
        EXPECT_TRUE(spooler->files().empty());
        EXPECT_EQ(ticked(form), (std::set<std::string>{"DC2603100001", "DC2603100002"}));
        ASSERT_EQ(app.prompts().size(), 1u);
        const ui::Prompt& p = app.prompts()[0];
        if (c.message.isEmpty())
            EXPECT_TRUE(p.text.startsWith(templatePath + QStringLiteral(":3:"))) << p.text.toStdString();
        else
            EXPECT_EQ(p.text, c.message);
        EXPECT_EQ(p.caption, c.caption);
        EXPECT_EQ(p.icon, c.icon);
    }
}

TEST_F(InspectionLabels, WithoutAPrinterTheLineKeepsItsTickAndTheClerkIsTold)
{
    // Without a spooler the run goes to the real printer; on a machine that has one, the test
    // would put a label on paper.
    if (!QPrinterInfo::defaultPrinter().isNull())
        GTEST_SKIP() << "this machine has a printer";
    report::setSpooler(nullptr);
    TfrmDJBCKOutList* form = openList();
    tick(form, "DC2603100001");
    form->ToolButton3->click();
    EXPECT_EQ(ticked(form), std::set<std::string>{"DC2603100001"});
    ASSERT_EQ(app.prompts().size(), 1u);
    EXPECT_EQ(app.prompts()[0].text, u8("检验指示单没有打印: 没有可用的打印机"));
}

TEST_F(InspectionLabels, ALineDeletedSinceTheRefreshPrintsAnEmptyLabelWithTheEmptyCode)
{
    TfrmDJBCKOutList* form = openList();
    tick(form, "DC2603100002");
    // Deleted behind the list's back: the form still holds the ticked line, but the data for the
    // label can no longer be found. The label is printed all the same and the tick is used up.
    db.execute("delete from CK_SXPB_CR where SPID='DC2603100002'");
    form->ToolButton3->click();
    ASSERT_EQ(spooler->files().size(), 1u);
    EXPECT_FALSE(peers::pdfText(spooler->files()[0]).contains(u8("ZD2603-018")));
    const QString png = peers::pdfToPng(spooler->files()[0], QString::fromStdString((dir / "empty").string()));
    EXPECT_EQ(peers::decode(png), QStringList{QString()});
    EXPECT_TRUE(ticked(form).empty());
}

// The bytes of the code: GBK where the number can be written in GBK, else
// UTF-8, and the bitmap decodes to the number either way.
TEST(QrBitmap, HoldsTheNumberAlsoWhenGbkCannotWriteIt)
{
    EXPECT_EQ(labels::QrBytes("DC2603100001"), "DC2603100001");
    // Two bytes for each character in GBK, four in all, where UTF-8 would take six.
    EXPECT_EQ(labels::QrBytes("检验"), std::string("\xBC\xEC\xD1\xE9"));
    // One character outside GBK switches the whole number to UTF-8; the two encodings are not
    // mixed within one code.
    EXPECT_EQ(labels::QrBytes("DCᚠ01"), "DCᚠ01");

    const QString appDir = QFileInfo(QStringLiteral(QUENVALE)).absolutePath();
    // The process id keeps test runs going on at the same time from writing to the same file in
    // the shared temporary folder.
    const QString bmp = QDir::temp().filePath(QStringLiteral("qr-%1.bmp").arg(QCoreApplication::applicationPid()));
    for (const char* number : {"DC2603100001", "DCᚠ01"}) {
        labels::MakeQrBitmap(appDir, number, bmp);
        EXPECT_EQ(peers::decode(bmp), QStringList{u8(number)});
    }
    QFile::remove(bmp);
    // The first argument is the folder the QR library is loaded from; if it is not there, the call
    // throws and does not return without a bitmap.
    EXPECT_THROW(labels::MakeQrBitmap(QDir::tempPath() + QStringLiteral("/no-such-folder"), "X", bmp),
                 std::runtime_error);
}

}  // namespace
