// Drawing filled pages on paint devices: PDF files, images and printers.
#include "report.h"

#include <QDir>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

namespace report {

namespace {

// The fallback family has to match the one used for measuring when the template is filled, or
// lines wrap differently from what was laid out.
QFont qfont(const Font& f)
{
    QFont q(f.family.isEmpty() ? QStringLiteral("WenQuanYi Micro Hei") : f.family);
    q.setPointSizeF(f.size);
    q.setBold(f.bold);
    q.setItalic(f.italic);
    return q;
}

// ExactMatch keeps the template's own size; a looser match could snap it to a standard paper of
// nearly the same size.
QPageSize pageSizeOf(const Document& doc)
{
    return QPageSize(doc.pageSize, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
}

}  // namespace

// Used for measuring as well as for drawing, so both wrap at the same width: a framed text 40 mm
// wide is set in 38.4 mm.
QRectF textRect(const DrawOp& op)
{
    constexpr double kFrameGap = 0.8;  // mm a framed text keeps off its frame, left and right
    return op.border ? op.rect.adjusted(kFrameGap, 0, -kFrameGap, 0) : op.rect;
}

// Every page on the painter's device, a new page before each but the first.
void drawAll(const Document& doc, QPagedPaintDevice& device)
{
    QPainter painter;
    if (!painter.begin(&device))
        throw Error("打印失败: 无法开始打印");
    for (int i = 0; i < int(doc.pages.size()); ++i) {
        if (i > 0 && !device.newPage())
            throw Error("打印失败: 无法开始新的一页");
        drawPage(doc, i, painter);
    }
    // Ended by hand because the destructor could not report a failure on closing the job.
    if (!painter.end())
        throw Error("打印失败");
}

void drawPage(const Document& doc, int page, QPainter& painter)
{
    // Device pixels per mm: at 300 dpi, 300 / 25.4 = 11.81. Positions count from the paper's
    // corner with the margins already in them, so the device must be set up without margins of its
    // own.
    const double px = painter.device()->logicalDpiX() / 25.4;
    auto mm = [px](const QRectF& r) { return QRectF(r.x() * px, r.y() * px, r.width() * px, r.height() * px); };
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const DrawOp& op : doc.pages.at(size_t(page)).ops) {
        QPen pen(Qt::black);
        // At least one pixel, so that thin lines survive on coarse devices: 0.2 mm is 2.4 pixels
        // at 300 dpi but only 0.8 at 96.
        pen.setWidthF(std::max(1.0, op.pen * px));
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        switch (op.kind) {
        case Object::Kind::Text:
            painter.setFont(qfont(op.font));
            painter.drawText(mm(textRect(op)), op.align | Qt::TextWordWrap, op.text);
            if (op.border)
                painter.drawRect(mm(op.rect));
            break;
        case Object::Kind::Picture:
            if (!op.image.isNull()) {
                // Square modules stay square: the picture keeps its aspect.
                QSizeF size = QSizeF(op.image.size()).scaled(mm(op.rect).size(), Qt::KeepAspectRatio);
                // What the aspect ratio leaves over stays empty at the right or the bottom: a
                // square image in a 40 x 20 mm box is drawn 20 x 20 mm at the top left.
                const QRectF target(mm(op.rect).topLeft(), size);
                painter.drawImage(target, op.image);
            }
            break;
        case Object::Kind::Line:
            painter.drawLine(QPointF(op.rect.left() * px, op.rect.top() * px),
                             QPointF(op.rect.right() * px, op.rect.bottom() * px));
            break;
        case Object::Kind::Frame: painter.drawRect(mm(op.rect)); break;
        }
    }
    painter.restore();
}

void renderPdf(const Document& doc, const QString& fileName)
{
    QPdfWriter writer(fileName);
    writer.setResolution(300);
    writer.setTitle(doc.title);
    writer.setPageSize(pageSizeOf(doc));
    // Width and height come from the template as they are, so a landscape page is one that is
    // wider than high; the orientation must not turn it again.
    writer.setPageOrientation(QPageLayout::Portrait);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    drawAll(doc, writer);
}

QImage renderImage(const Document& doc, int page, int dpi)
{
    const double px = dpi / 25.4;
    // Rounded to the nearest pixel: 210 x 297 mm at 150 dpi gives 1240 x 1754.
    QImage image(int(doc.pageSize.width() * px + 0.5), int(doc.pageSize.height() * px + 0.5), QImage::Format_RGB32);
    // drawPage() takes its scale from the image's resolution, so this has to be set before the
    // painter begins.
    image.setDotsPerMeterX(int(dpi / 0.0254 + 0.5));
    image.setDotsPerMeterY(int(dpi / 0.0254 + 0.5));
    image.fill(Qt::white);
    QPainter painter(&image);
    drawPage(doc, page, painter);
    return image;
}

void PrinterSpooler::print(const Document& doc, const QString& jobName)
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        throw Error("没有可用的打印机");
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setDocName(jobName);
    // Full page with zero margins puts the origin at the paper's corner, where the page
    // coordinates start.
    printer.setFullPage(true);
    printer.setPageSize(pageSizeOf(doc));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0));
    if (!printer.isValid())
        throw Error("没有可用的打印机");
    drawAll(doc, printer);
}

void PdfSpooler::print(const Document& doc, const QString& jobName)
{
    QDir().mkpath(folder_);
    QString safe = jobName;
    // A slash in the job name would be read as a folder.
    safe.replace(u'/', u'_');
    const QString file = QDir(folder_).filePath(QStringLiteral("%1-%2.pdf").arg(files_.size() + 1).arg(safe));
    renderPdf(doc, file);
    // Recorded only after the file was written, so a job that throws does not use up its number.
    files_.push_back(file);
}

namespace {
// Returns the pointer itself by reference, so that setSpooler() can exchange it. The printer
// spooler is created on first use.
std::unique_ptr<Spooler>& current()
{
    static std::unique_ptr<Spooler> s = std::make_unique<PrinterSpooler>();
    return s;
}
}  // namespace

Spooler& spooler()
{
    return *current();
}

// Null brings back the printer spooler. The caller owns the previous one, and a reference obtained
// earlier from spooler() lives only as long as that.
std::unique_ptr<Spooler> setSpooler(std::unique_ptr<Spooler> s)
{
    std::unique_ptr<Spooler> old = std::move(current());
    current() = s ? std::move(s) : std::make_unique<PrinterSpooler>();
    return old;
}

void printDirect(const Document& doc, const QString& jobName)
{
    spooler().print(doc, jobName);
}

}  // namespace report
