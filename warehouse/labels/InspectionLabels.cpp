/*
 * Prints one label for each ticked row of a list. The row's number fetches the label data, which
 * is copied into the label data set; the number is then drawn as a QR bitmap and the report
 * template is filled and printed. The bitmap's path reaches the report through the global variable
 * QRBARCODE. The tick in Ssel is both the work list and the progress mark: a run that stops on a
 * failure leaves the rows not yet printed ticked.
 */
#include "InspectionLabels.h"

#include "frame/U_RTFun.h"
#include "report/report.h"
#include "text/text.h"
#include "ui/IniFile.h"
#include "ui/Utf8.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryFile>

#include <dlfcn.h>

#include <memory>
#include <stdexcept>

namespace labels {

namespace {

using data::Value;
using text::trim;

using MakeFn = int (*)(const char* text, int length, int, int, int, const char* path, int);

using ui::u8;

// The bitmap of one print run: a file of its own in image/ of the folder of
// saved settings, so two clerks printing at once never share one.
std::unique_ptr<QTemporaryFile> reserveBitmap(const QString& folder)
{
    // mkpath also succeeds when the folder already exists, so the exception means it could not be
    // created.
    if (!QDir(folder).mkpath(QStringLiteral("image")))
        throw std::runtime_error(ui::CannotWriteText((folder + QStringLiteral("/image/")).toStdString()));
    auto file = std::make_unique<QTemporaryFile>(folder + QStringLiteral("/image/label-XXXXXX.bmp"));
    if (!file->open())
        throw std::runtime_error(ui::CannotWriteText(file->fileTemplate().toStdString()));
    // From here on only the unique name matters: the library writes to it by path, and the file is
    // deleted together with the returned object.
    file->close();
    return file;
}

void inform(ui::Application& app, const QString& text, ui::MsgIcon icon = ui::MsgIcon::None)
{
    app.messageBox(text, QStringLiteral("提示"), icon);
}

}  // namespace

void OpenLabelRow(data::Query& query, const std::string& spid)
{
    // The same query serves every ticked row of a run, so the previous row's result and parameter
    // are cleared first.
    query.close();
    query.clearParams();
    query.setSql(
        "select A.*,B.SOrddefstr1,B.PRTColor,B.PRTHX,C.OrderNo,C.MPRTCodeName,C.CustomerNoName,C.ConNo,\n"
        "  khCode=(select top 1 D.zdyNameZ from KH_Zdy_Attachment D where D.Type='KHName'"
        " and D.zdyname=C.CustomerNoName order by D.ATID),\n"
        "  khConNo=(select top 1 E.khConNo from JYOrderCon_Main E where E.ConNO=C.conNO order by E.MainId)\n"
        "from CK_SXPB_CR A\n"
        "left join JYOrder_Sub B on A.ORDSubIdCK=B.SubId\n"
        "left join JYOrder_Main C on A.ORDMainIdCK=C.MainId\n"
        "where A.SPID=:SPID");
    query.setParam("SPID", Value(spid));
    query.open();
}

std::string QrBytes(const std::string& text)
{
    // The round trip is the test for characters that GBK lacks: if the text does not come back
    // unchanged, its UTF-8 bytes are used instead.
    const std::string gbk = text::utf8ToGbk(text);
    return text::gbkToUtf8(gbk) == text ? gbk : text;
}

void MakeQrBitmap(const QString& libraryDir, const std::string& text, const QString& bitmapPath)
{
    const QByteArray library = QFile::encodeName(QDir(libraryDir).filePath(u8(kQrLibrary)));
    // Loaded for every label and never released, as the module always did.
    void* handle = ::dlopen(library.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        throw std::runtime_error(::dlerror());
    // dlsym knows nothing of types, so MakeFn must match the export exactly; a mismatch would
    // compile and show only at run time.
    auto make = reinterpret_cast<MakeFn>(::dlsym(handle, "Make"));
    if (!make)
        throw std::runtime_error("Make not found in " + library.toStdString());
    // One path serves all labels of a run. Without this removal the size test below could pass on
    // the picture of the label before.
    if (QFile::exists(bitmapPath) && !QFile::remove(bitmapPath))
        throw std::runtime_error("old bitmap cannot be deleted");
    const std::string bytes = QrBytes(text);
    const QByteArray path = QFile::encodeName(bitmapPath);
    // A zero return alone is not enough: QFileInfo gives size 0 for a missing file as well as an
    // empty one, so both count as a failure.
    if (make(bytes.c_str(), int(bytes.size()), 3, 3, 0, path.constData(), 3) != 0 || QFileInfo(bitmapPath).size() == 0)
        throw std::runtime_error("Make wrote no bitmap");
}

void PrintTickedLabels(ui::Application& app, data::DataSet& CDS_Main, data::Query& ADOQueryPrint,
                       data::DataSet& CDS_PRT)
{
    if (!CDS_Main.isActive() || CDS_Main.isEmpty())
        return;
    if (!CDS_Main.locate("Ssel", Value(true))) {
        inform(app, u8(kNothingTicked));
        return;
    }
    const QString templatePath = app.appPath(u8(kTemplate));
    // The template first: when it is missing or broken nothing is printed
    // and every tick stays.
    if (!QFileInfo::exists(templatePath)) {
        inform(app, u8(kNotFound) + templatePath);
        return;
    }
    report::Template tpl;
    try {
        tpl = report::Template::load(templatePath);
    } catch (const report::Error& e) {
        inform(app, QString::fromStdString(e.what()), ui::MsgIcon::Error);
        return;
    }

    // The loop only notes a failure; the message appears after the inner block, when the guard has
    // switched the list's controls on again. An empty text means that nothing failed.
    struct Failure {
        QString text;
        QString caption;
    } failure;
    {
        CDS_Main.disableControls();
        const auto enable = qScopeGuard([&] { CDS_Main.enableControls(); });
        CDS_Main.first();
        std::unique_ptr<QTemporaryFile> bitmap;
        // Each pass searches for a ticked row again instead of stepping on. Clearing the tick at
        // the end of the pass is what ends the loop: three ticked rows give three passes, and the
        // fourth search finds nothing.
        while (failure.text.isEmpty() && CDS_Main.locate("Ssel", Value(true))) {
            OpenLabelRow(ADOQueryPrint, trim(CDS_Main.value("SPID").asString()));
            PrepareCdsFields(ADOQueryPrint, CDS_PRT);
            CopyQueryToCds(ADOQueryPrint, CDS_PRT);

            // When the issue line is gone the label row is empty, and the number becomes an empty
            // string.
            const std::string number = CDS_PRT.isEmpty() ? std::string() : trim(CDS_PRT.value("SPID").asString());
            try {
                // Reserved at the first label and kept for the rest of the run.
                if (!bitmap)
                    bitmap = reserveBitmap(app.settingsDir());
                MakeQrBitmap(app.libraryDir(), number, bitmap->fileName());
            } catch (const std::exception&) {
                failure = {u8(kQrFailed), QStringLiteral("提示信息")};
                break;
            }
            report::globalVariables().set(QStringLiteral("QRBARCODE"), bitmap->fileName());
            try {
                const report::Document doc = report::fill(tpl, &CDS_PRT);
                report::printDirect(doc, QStringLiteral("检验指示单标签 ") + QString::fromStdString(number));
            } catch (const report::Error& e) {
                failure = {u8(kPrintFailed) + QString::fromStdString(e.what()), QStringLiteral("提示")};
                break;
            }
            // Reached only when printDirect has returned without an error, so a label that failed
            // keeps its tick for the next run.
            CDS_Main.edit();
            CDS_Main.setValue("Ssel", Value(false));
            CDS_Main.post();
        }
    }
    if (!failure.text.isEmpty())
        app.messageBox(failure.text, failure.caption, ui::MsgIcon::Error);
}

}  // namespace labels
