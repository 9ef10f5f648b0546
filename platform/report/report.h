// Report templates (.rmf, our own text format, see FORMAT.md): loading with
// errors that name the file and line, filling from a data set and the global
// report variables into pages, drawing the pages on any paint device (PDF,
// image, printer), printing without a dialog and the print preview.
#pragma once

#include "data/dataset.h"

#include <QImage>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

class QPagedPaintDevice;
class QPainter;

namespace report {

// A template that does not load or fill, a page that does not print.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// ---- templates

enum class BandKind { Title, PageHeader, ColumnHeader, Master, Summary, PageFooter };

struct Font {
    QString family;
    double size = 10;  // points
    bool bold = false;
    bool italic = false;
};

struct Object {
    enum class Kind { Text, Picture, Line, Frame };
    Kind kind = Kind::Text;
    QRectF rect;           // mm within the band; a line runs from topLeft to bottomRight
    QString content;       // text with [expressions]; a picture's file expression
    Font font;
    int align = 0;         // Qt::Alignment
    bool border = false;   // a text's frame
    bool stretch = false;  // grows with the band, which grows to show the whole text
    double pen = 0.2;      // mm
    int line = 0;          // in the template file
};

struct Band {
    BandKind kind = BandKind::Title;
    double height = 0;  // mm
    std::vector<Object> objects;
    int line = 0;
};

struct Template {
    QString fileName;
    QSizeF pageSize{210, 297};  // mm
    QMarginsF margins{10, 10, 10, 10};
    std::vector<Band> bands;

    // Throws Error "<file>:<line>: <what>" for a file that is missing or
    // does not parse.
    static Template load(const QString& path);
    static Template parse(const QString& text, const QString& fileName);
};

// ---- variables

// Report variables by name (letter case ignored).
class Variables {
public:
    void set(const QString& name, const QString& value);
    const QString* find(const QString& name) const;
    void clear() { values_.clear(); }

private:
    std::map<QString, QString> values_;
};

// The global variable list that every report reads.
Variables& globalVariables();

// ---- filled pages

struct DrawOp {
    Object::Kind kind;
    QRectF rect;   // mm on the page
    QString text;  // a text's content
    QImage image;  // a picture's content
    Font font;
    int align = 0;
    bool border = false;
    double pen = 0.2;
};

// Where a text is set: its rect, less what a framed text keeps off its frame.
QRectF textRect(const DrawOp& op);

struct Page {
    std::vector<DrawOp> ops;
};

struct Document {
    QString title;
    QSizeF pageSize;  // mm
    std::vector<Page> pages;

    // Every text of the pages in order, one per line (for a quick look).
    QString plainText() const;
};

// Fills the template: the title and summary bands read the first row of the
// data set (empty values when it has none), the master band is repeated for
// every row that passes its filter; the variables given first, then the
// global ones. Throws Error naming the template's file and line for a name
// that is neither a field nor a variable.
Document fill(const Template& tpl, const data::DataSet* dataSet, const Variables* variables = nullptr);

// ---- output

// Draws one page; the painter's device gives the resolution.
void drawPage(const Document& doc, int page, QPainter& painter);
// Every page on a paged device (a printer, a PDF writer); Error when the
// device refuses.
void drawAll(const Document& doc, QPagedPaintDevice& device);
void renderPdf(const Document& doc, const QString& fileName);
QImage renderImage(const Document& doc, int page, int dpi = 150);

// Where a print without dialog goes.
class Spooler {
public:
    virtual ~Spooler() = default;
    // Throws Error when nothing could be printed.
    virtual void print(const Document& doc, const QString& jobName) = 0;
};

// The system's default printer; Error "没有可用的打印机" when there is none.
class PrinterSpooler : public Spooler {
public:
    void print(const Document& doc, const QString& jobName) override;
};

// One PDF file per job in a folder: "<n>-<job>.pdf", n from 1.
class PdfSpooler : public Spooler {
public:
    explicit PdfSpooler(QString folder) : folder_(std::move(folder)) {}
    void print(const Document& doc, const QString& jobName) override;
    const std::vector<QString>& files() const { return files_; }

private:
    QString folder_;
    std::vector<QString> files_;
};

// The spooler of the process (a PrinterSpooler until another is set); the
// previous one is returned.
Spooler& spooler();
std::unique_ptr<Spooler> setSpooler(std::unique_ptr<Spooler> s);

// Prints the pages on the spooler, one job.
void printDirect(const Document& doc, const QString& jobName);

}  // namespace report
