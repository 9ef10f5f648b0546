// Loading a template and filling it into pages.
#include "report.h"

#include "expression.h"

#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QImageReader>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace report {

namespace {

// Must stay the same as the fallback family used for drawing.
const QString kDefaultFamily = QStringLiteral("WenQuanYi Micro Hei");

// One template line cut up. hasContent tells an empty content after '|' from a line without '|'.
struct Line {
    QStringList words;
    QString content;
    bool hasContent = false;
};

// Words before the first '|' outside quotes; the rest is the content.
Line splitLine(const QString& s, const std::function<void(const QString&)>& fail)
{
    // Quotes keep spaces and '|' inside a word: font "Noto Sans" 10 gives the words font, Noto
    // Sans and 10.
    Line out;
    QString word;
    bool quoted = false, inWord = false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (quoted) {
            if (c == u'"')
                quoted = false;
            else
                word += c;
            continue;
        }
        if (c == u'"') {
            // Marks a word as begun even if nothing follows, so that "" counts as an empty word
            // instead of vanishing.
            quoted = inWord = true;
            continue;
        }
        if (c == u'|') {
            out.hasContent = true;
            // One space after '|' belongs to the notation and is dropped; further ones are
            // content. The two characters \n become a line break.
            out.content = s.mid(i + 1);
            if (out.content.startsWith(u' '))
                out.content.remove(0, 1);
            out.content.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
            break;
        }
        if (c.isSpace()) {
            if (inWord)
                out.words << word;
            word.clear();
            inWord = false;
            continue;
        }
        word += c;
        inWord = true;
    }
    if (quoted)
        fail(QStringLiteral("引号没有结束"));
    if (inWord)
        out.words << word;
    return out;
}

// Reads a template line by line into t_. Two things carry over between lines: the current font,
// which later objects copy, and the last band, which receives them.
class TemplateParser {
public:
    TemplateParser(Template& t) : t_(t) { font_.family = kDefaultFamily; }

    void line(const QString& raw, int lineNo)
    {
        // Stored first, because fail() and the new bands and objects take their line number from
        // it.
        lineNo_ = lineNo;
        const QString trimmed = raw.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u'#'))
            return;
        Line l = splitLine(trimmed, [this](const QString& why) { fail(why); });
        const QString key = l.words.takeFirst().toLower();
        if (key == u"page")
            page(l.words);
        else if (key == u"font")
            font(l.words);
        else if (key == u"band")
            band(l.words);
        else if (key == u"text" || key == u"picture" || key == u"line" || key == u"frame")
            object(key, l);
        else
            fail(QStringLiteral("未知的关键字 '%1'").arg(key));
    }

    void finish()
    {
        if (t_.bands.empty())
            fail(QStringLiteral("模板没有任何 band"));
    }

private:
    [[noreturn]] void fail(const QString& why) const
    {
        throw Error(QStringLiteral("%1:%2: %3").arg(t_.fileName).arg(lineNo_).arg(why).toStdString());
    }

    // Refuses negative values as well as words that are no number. Sizes and pen widths in the
    // options pass through here too.
    double number(const QString& w) const
    {
        bool ok = false;
        const double v = w.toDouble(&ok);
        if (!ok || v < 0)
            fail(QStringLiteral("'%1' 不是尺寸(毫米)").arg(w));
        return v;
    }

    // Checks the minimum only, so that the callers can index that many words.
    void need(const QStringList& words, int count, const char* what) const
    {
        if (words.size() < count)
            fail(QStringLiteral("%1 需要 %2 个数值").arg(QString::fromUtf8(what)).arg(count));
    }

    void page(const QStringList& w)
    {
        need(w, 2, "page");
        t_.pageSize = QSizeF(number(w[0]), number(w[1]));
        if (t_.pageSize.width() <= 0 || t_.pageSize.height() <= 0)
            fail(QStringLiteral("页面尺寸不能为 0"));
        // Margins come in groups of five words, the keyword and four numbers. In "page 210 297
        // margins 10 10 10 10" the group starts at index 2 and its last number is at index 6.
        for (int i = 2; i < w.size(); i += 5) {
            if (w[i].toLower() != u"margins" || i + 4 >= w.size())
                fail(QStringLiteral("page 之后只能是 margins <左> <上> <右> <下>"));
            t_.margins = QMarginsF(number(w[i + 1]), number(w[i + 2]), number(w[i + 3]), number(w[i + 4]));
        }
    }

    void font(const QStringList& w)
    {
        need(w, 2, "font");
        // Replaces the whole font, so bold and italic end with the next font line unless it names
        // them again. Objects already read keep their copies.
        font_ = Font{w[0], number(w[1]), false, false};
        for (int i = 2; i < w.size(); ++i) {
            const QString o = w[i].toLower();
            if (o == u"bold")
                font_.bold = true;
            else if (o == u"italic")
                font_.italic = true;
            else
                fail(QStringLiteral("font 的选项 '%1' 无法识别").arg(w[i]));
        }
    }

    void band(const QStringList& w)
    {
        need(w, 2, "band");
        static const std::pair<const char*, BandKind> kinds[] = {
            {"title", BandKind::Title},           {"pageheader", BandKind::PageHeader},
            {"columnheader", BandKind::ColumnHeader}, {"master", BandKind::Master},
            {"summary", BandKind::Summary},       {"pagefooter", BandKind::PageFooter},
        };
        Band b;
        // Keeps the source line with the band.
        b.line = lineNo_;
        const QString k = w[0].toLower();
        // The table is in lower case to match k, which makes the band names case-insensitive.
        auto it = std::find_if(std::begin(kinds), std::end(kinds),
                               [&](const auto& p) { return k == QLatin1String(p.first); });
        if (it == std::end(kinds))
            fail(QStringLiteral("未知的 band '%1'").arg(w[0]));
        b.kind = it->second;
        b.height = number(w[1]);
        t_.bands.push_back(std::move(b));
    }

    void object(const QString& key, const Line& l)
    {
        if (t_.bands.empty())
            fail(QStringLiteral("%1 必须在 band 之内").arg(key));
        need(l.words, 4, key.toUtf8().constData());
        Object o;
        o.line = lineNo_;
        o.font = font_;
        o.align = Qt::AlignLeft | Qt::AlignVCenter;
        const double a = number(l.words[0]), b = number(l.words[1]), c = number(l.words[2]), d = number(l.words[3]);
        if (key == u"line") {
            o.kind = Object::Kind::Line;
            // The end points keep their order, so a rising line has a negative height. Code that
            // needs top and bottom therefore normalizes the rect first.
            o.rect = QRectF(QPointF(a, b), QPointF(c, d));
        } else {
            o.rect = QRectF(a, b, c, d);
            o.kind = key == u"text" ? Object::Kind::Text
                : key == u"picture" ? Object::Kind::Picture
                                    : Object::Kind::Frame;
        }
        // Horizontal and vertical alignment are held apart, so that an option replaces one without
        // touching the other. Of two options for the same direction the later wins.
        int h = Qt::AlignLeft, v = Qt::AlignVCenter;
        for (int i = 4; i < l.words.size(); ++i) {
            const QString opt = l.words[i].toLower();
            if (opt == u"left") h = Qt::AlignLeft;
            else if (opt == u"center") h = Qt::AlignHCenter;
            else if (opt == u"right") h = Qt::AlignRight;
            else if (opt == u"top") v = Qt::AlignTop;
            else if (opt == u"middle") v = Qt::AlignVCenter;
            else if (opt == u"bottom") v = Qt::AlignBottom;
            else if (opt == u"border") o.border = true;
            else if (opt == u"stretch") o.stretch = true;
            else if (opt == u"bold") o.font.bold = true;
            else if (opt.startsWith(u"size=")) o.font.size = number(opt.mid(5));
            else if (opt.startsWith(u"pen=")) o.pen = number(opt.mid(4));
            else fail(QStringLiteral("%1 的选项 '%2' 无法识别").arg(key, l.words[i]));
        }
        o.align = h | v;
        if (o.kind == Object::Kind::Text || o.kind == Object::Kind::Picture) {
            if (!l.hasContent)
                fail(QStringLiteral("%1 缺少 '|' 之后的内容").arg(key));
            o.content = l.content;
            try {
                // The result is thrown away: this parse only makes a syntax error appear at load
                // time with its line. Unknown names are not found until the template is filled.
                expr::TextTemplate::parse(o.content);
            } catch (const std::runtime_error& e) {
                fail(QString::fromStdString(e.what()));
            }
        }
        t_.bands.back().objects.push_back(std::move(o));
    }

    Template& t_;
    Font font_;
    int lineNo_ = 0;
};

// ---- filling

constexpr double kMeasureDpi = 300;

// Measuring must use the same font settings as drawing, or the computed heights do not fit the
// output.
QFont qfont(const Font& f)
{
    QFont q(f.family.isEmpty() ? kDefaultFamily : f.family);
    q.setPointSizeF(f.size);
    q.setBold(f.bold);
    q.setItalic(f.italic);
    return q;
}

// The tiny image is not drawn on. It gives the font metrics a fixed 300 dpi, so the layout does
// not depend on the screen or the printer.
const QImage& measureDevice()
{
    static const QImage device = [] {
        QImage i(8, 8, QImage::Format_RGB32);
        i.setDotsPerMeterX(int(kMeasureDpi / 0.0254));
        i.setDotsPerMeterY(int(kMeasureDpi / 0.0254));
        return i;
    }();
    return device;
}

// A text is measured a little narrower than it is drawn, so that no device
// whose font metrics differ slightly wraps it into a line more than measured.
constexpr double kSlack = 0.4;     // mm
constexpr double kPad = 0.5;       // mm below the last line
constexpr double kLegible = 7;     // points: a text shrinks to fit its box down to this size, no further
// Points taken off per try while a text is shrunk.
constexpr double kShrinkStep = 0.5;

// Height in mm of a text set in the width (mm), wrapped at words.
double textHeight(const QString& text, const Font& font, double widthMm)
{
    // The floor of 1 mm keeps the width positive for very narrow boxes.
    widthMm = std::max(1.0, widthMm - kSlack);
    const double px = kMeasureDpi / 25.4;
    QFontMetricsF fm(qfont(font), &measureDevice());
    // The huge height leaves the width as the only limit, so the result is the full height of the
    // wrapped text.
    const QRectF r = fm.boundingRect(QRectF(0, 0, widthMm * px, 1e6), Qt::TextWordWrap, text);
    return r.height() / px + kPad;
}

// The wrapped lines of a text as drawText sets them: where each starts in the
// text and where it ends below the text's top (mm).
struct TextLine {
    int start;
    double bottom;
};

std::vector<TextLine> textLines(const QString& text, const Font& font, double widthMm)
{
    // Same narrowing as in textHeight(), so that both break a text at the same places.
    widthMm = std::max(1.0, widthMm - kSlack);
    const double px = kMeasureDpi / 25.4;
    QString laid = text;
    // QTextLayout breaks at a line separator, not at '\n'. The exchange is one character for one,
    // so the line starts are valid positions in the original text.
    laid.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(laid, qfont(font), &measureDevice());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    std::vector<TextLine> lines;
    double y = 0;
    layout.beginLayout();
    // createLine() returns an invalid line when the text is used up. The line's width has to be
    // set before its height and the next line are asked for.
    for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
        l.setLineWidth(widthMm * px);
        l.setPosition(QPointF(0, y));
        y += l.height();
        lines.push_back({l.textStart(), y / px});
    }
    layout.endLayout();
    return lines;
}

// A text too large for its box (not one that stretches with its band): the
// largest size down to the legible minimum at which it fits the box, else
// its own size, and it grows instead.
Font fittingFont(const QString& text, const Font& font, const QRectF& box)
{
    // A box lower than one line counts as one line high, so that a single line in a flat box keeps
    // its size.
    const double oneLine = textHeight(QStringLiteral("X"), font, box.width());
    if (textHeight(text, font, box.width()) <= std::max(box.height(), oneLine) + 1e-6)
        return font;
    // A 10 point font is tried at 9.5, 9 and so on down to 7. A font below 7.5 points has no step
    // left and is returned as it is. The tiny tolerance absorbs rounding in the comparison.
    for (Font f = font; f.size - kShrinkStep >= kLegible - 1e-6;) {
        f.size -= kShrinkStep;
        if (textHeight(text, f, box.width()) <= box.height() + 1e-6)
            return f;
    }
    return font;
}

// Fills one document. run() walks the bands, place() finds room for each, fillBand() computes its
// objects in band coordinates and put() moves them onto the current page. y_ is the position on
// the page; height_ is a second result of fillBand() and changes with every call.
class Filler {
public:
    Filler(const Template& t, const data::DataSet* ds, const Variables* vars) : t_(t), ds_(ds)
    {
        scope_.dataSet = ds;
        // The variables given by the caller come before the global ones and win over them. A null
        // vars is skipped in the lookup.
        scope_.variables = {vars, &globalVariables()};
        doc_.title = QFileInfo(t.fileName).completeBaseName();
        doc_.pageSize = t.pageSize;
    }

    Document run()
    {
        const int rows = ds_ ? ds_->recordCount() : 0;
        // Must be known before the first newPage(), because bottom() subtracts it whenever a band
        // is placed. With a 297 mm page, a 10 mm margin and 8 mm of footers, bands end at 279.
        footer_ = 0;
        for (const Band& b : t_.bands)
            if (b.kind == BandKind::PageFooter)
                footer_ += b.height;
        newPage();
        // Row -1 makes fields evaluate to empty values when there are no rows.
        placeAll(BandKind::Title, rows > 0 ? 0 : -1);
        bool header = false;
        for (int r = 0; r < rows; ++r) {
            for (const Band& b : t_.bands) {
                if (b.kind != BandKind::Master)
                    continue;
                // The column header waits for the first master band, so a report without rows
                // prints none. With several master bands, each row goes through them in template
                // order.
                if (!header) {
                    placeAll(BandKind::ColumnHeader, r);
                    header = true;
                }
                scope_.lineNo = r + 1;
                place(b, r, true);
            }
        }
        // LINE counts master rows, so it is back to 0 in the summary.
        scope_.lineNo = 0;
        placeAll(BandKind::Summary, rows > 0 ? 0 : -1);
        finishPage();
        // The number of pages is final only now, so the PAGES markers can be replaced only after
        // the last page is finished.
        const QString total = QString::number(doc_.pages.size());
        for (Page& p : doc_.pages)
            for (DrawOp& op : p.ops)
                op.text.replace(expr::kPagesMarker, total);
        // Hands the document over instead of copying it, so a Filler is good for one run.
        return std::move(doc_);
    }

private:
    [[noreturn]] void fail(int line, const char* what) const
    {
        throw Error(QStringLiteral("%1:%2: %3").arg(t_.fileName).arg(line).arg(QString::fromUtf8(what)).toStdString());
    }

    double bottom() const { return t_.pageSize.height() - t_.margins.bottom() - footer_; }

    void newPage()
    {
        // The page has to exist before its header is placed, because put() appends to the last
        // page.
        doc_.pages.emplace_back();
        y_ = t_.margins.top();
        placeAll(BandKind::PageHeader, -1);
    }

    void finishPage()
    {
        // Footers start at the end of the usable area, in the space that footer_ reserved, and go
        // straight to put(): place() would find no room for them there.
        y_ = bottom();
        for (const Band& b : t_.bands)
            if (b.kind == BandKind::PageFooter) {
                std::vector<DrawOp> ops = fillBand(b, -1);
                put(std::move(ops), height_);
            }
    }

    void placeAll(BandKind kind, int row)
    {
        for (const Band& b : t_.bands)
            if (b.kind == kind)
                place(b, row, kind == BandKind::Master);
    }

    // Places the band at y, on a new page (with the column header again
    // before a master row) when it does not fit. A band taller than a page
    // is split: what fits goes on this page, the rest continues on the next
    // below its headers.
    void place(const Band& b, int row, bool master)
    {
        std::vector<DrawOp> ops = fillBand(b, row);
        // Copied because turn() fills header and footer bands, which overwrite height_.
        double height = height_;
        auto turn = [&] {
            finishPage();
            newPage();
            if (master)
                placeAll(BandKind::ColumnHeader, row);
        };
        // Where the first band below the page headers starts; a band already at this height gains
        // nothing from another page.
        const double top = t_.margins.top() + headerHeight();
        // A band that fits an empty page is moved as a whole. With bottom() at 287 and top at 10,
        // a band of 30 mm at y 270 would end at 300, so it turns the page; one of 280 mm is more
        // than the 277 available and is split in the loop below.
        if (y_ + height > bottom() + 1e-6 && y_ > top + 1e-6 && height <= bottom() - top + 1e-6)
            turn();
        while (y_ + height > bottom() + 1e-6) {
            Split s = split(std::move(ops), height, bottom() - y_);
            // split() has consumed ops, so the rest must be taken back before either branch goes
            // on.
            ops = std::move(s.rest);
            if (s.cut <= 1e-6) {
                if (y_ <= top + 1e-6)
                    break;  // not one line fits an empty page: it prints as it is
                turn();
                continue;
            }
            // The first part must be put before the turn, which moves y_ to the next page.
            put(std::move(s.first), s.cut);
            height = s.restHeight;
            turn();
        }
        put(std::move(ops), height);
    }

    // The result of split(): what stays, and what continues with its coordinates counted from the
    // cut.
    struct Split {
        double cut = 0;  // mm from the band's top that stay on this page
        std::vector<DrawOp> first, rest;
        double restHeight = 0;
    };

    // Splits a band's objects at the room left on the page, moved up to the
    // last whole line of every text across it. A text across the cut keeps
    // its lines above it and continues with the rest; a frame or a line
    // across it is drawn in two parts.
    static Split split(std::vector<DrawOp> ops, double height, double room)
    {
        Split s;
        s.cut = room;
        for (const DrawOp& op : ops) {
            if (op.kind != Object::Kind::Text || op.rect.top() >= s.cut || op.rect.bottom() <= room + 1e-6)
                continue;
            // With 20 mm of room and a text at 2 mm whose lines end 5, 10, 15 and 20 mm below its
            // top, the third ends at 17 and the fourth at 22, so the cut moves up to 17. If no
            // line fits, the cut moves to the text's top and the text goes over whole.
            double fits = 0;
            for (const TextLine& l : textLines(op.text, op.font, textRect(op).width()))
                if (op.rect.top() + l.bottom <= room + 1e-6)
                    fits = l.bottom;
            s.cut = std::min(s.cut, op.rect.top() + fits);
        }
        const double cut = s.cut;
        s.restHeight = height - cut;
        for (DrawOp& op : ops) {
            // A rising line has its top and bottom exchanged; the comparisons need them in order.
            const QRectF r = op.rect.normalized();
            if (r.bottom() <= cut + 1e-6) {
                s.first.push_back(std::move(op));
                continue;
            }
            if (r.top() >= cut - 1e-6 || op.kind == Object::Kind::Picture) {
                // An object below the cut moves up by the cut: from 25 mm to 8 for a cut at 17. A
                // picture across it cannot be divided, so it moves by its own top, to 0, and may
                // need more height than the rest had.
                op.rect.translate(0, -std::min(cut, r.top()));
                s.restHeight = std::max(s.restHeight, op.rect.normalized().bottom());
                s.rest.push_back(std::move(op));
                continue;
            }
            DrawOp above = op;
            if (op.kind == Object::Kind::Line) {
                QPointF p1 = op.rect.topLeft(), p2 = op.rect.bottomRight();
                if (p1.y() > p2.y())
                    std::swap(p1, p2);
                // The point where the line meets the cut, by proportion: from (0,0) to (100,40)
                // with the cut at 10, x is 100 * 10 / 40 = 25. The height is not zero here, since
                // the line starts above the cut and ends below it.
                const QPointF at(p1.x() + (p2.x() - p1.x()) * (cut - p1.y()) / (p2.y() - p1.y()), cut);
                above.rect = QRectF(p1, at);
                op.rect = QRectF(at, p2).translated(0, -cut);
            } else {
                above.rect = QRectF(r.left(), r.top(), r.width(), cut - r.top());
                op.rect = QRectF(r.left(), 0, r.width(), r.bottom() - cut);
            }
            if (op.kind == Object::Kind::Text) {
                // The lines above the cut stay, the next line starts the rest.
                qsizetype at = op.text.size();
                for (const TextLine& l : textLines(op.text, op.font, textRect(op).width()))
                    if (r.top() + l.bottom > cut + 1e-6) {
                        at = l.start;
                        break;
                    }
                above.text = op.text.left(at);
                // The line break at the cut would add an empty line to the upper part.
                while (above.text.endsWith(u'\n'))
                    above.text.chop(1);
                op.text = op.text.mid(at);
                // Measured again, since the remaining lines with their padding may need more than
                // what was left of the box.
                op.rect.setHeight(std::max(op.rect.height(), textHeight(op.text, op.font, textRect(op).width())));
                s.restHeight = std::max(s.restHeight, op.rect.bottom());
            }
            s.first.push_back(std::move(above));
            s.rest.push_back(std::move(op));
        }
        return s;
    }

    double headerHeight() const
    {
        double h = 0;
        for (const Band& b : t_.bands)
            if (b.kind == BandKind::PageHeader)
                h += b.height;
        return h;
    }

    void put(std::vector<DrawOp> ops, double height)
    {
        // New pages are added at the end, so their count is the current page's number. Replacing
        // the marker here and not in fillBand() lets a band that was moved or split show the page
        // it lands on.
        const QString page = QString::number(doc_.pages.size());
        for (DrawOp& op : ops) {
            // From band to page coordinates: with a left margin of 10 and y_ at 50, an object at
            // (5,2) lands at (15,52).
            op.rect.translate(t_.margins.left(), y_);
            op.text.replace(expr::kPageMarker, page);
            doc_.pages.back().ops.push_back(std::move(op));
        }
        y_ += height;
    }

    // The band's objects with their values, in band coordinates; sets height_.
    // The texts that stretch grow together by what the tallest of them needs,
    // and the band with them, so that framed cells of a row stay one height.
    // Any other text too large for its box shrinks to a legible size or
    // grows; what lies below a growing object moves down by as much, a frame
    // around it grows with it, and the band grows by the most any object
    // moved or grew.
    std::vector<DrawOp> fillBand(const Band& b, int row)
    {
        // The expressions below read their fields from this row; -1 gives empty values.
        scope_.row = row;
        double stretch = 0;
        std::vector<DrawOp> ops;
        // Extra height per object. grow, shift and ops all share the indices of b.objects.
        std::vector<double> grow(b.objects.size(), 0);
        for (size_t i = 0; i < b.objects.size(); ++i) {
            const Object& o = b.objects[i];
            DrawOp op{o.kind, o.rect, {}, {}, o.font, o.align, o.border, o.pen};
            try {
                if (o.kind == Object::Kind::Text) {
                    op.text = expr::TextTemplate::parse(o.content).evaluate(scope_);
                    const double width = textRect(op).width();
                    if (o.stretch) {
                        // Keeps the largest need among the stretching texts: boxes of 6 mm with
                        // texts needing 9 and 14 give 8.
                        stretch = std::max(stretch, textHeight(op.text, o.font, width) - o.rect.height());
                    } else {
                        op.font = fittingFont(op.text, o.font, textRect(op));
                        // An unchanged size means that the text either fits or could not be shrunk
                        // enough. In the first case the difference is not positive and the growth
                        // stays 0; the subtracted height is the same one fittingFont() compared
                        // with.
                        if (op.font.size == o.font.size)
                            grow[i] = std::max(0.0, textHeight(op.text, op.font, width)
                                                        - std::max(o.rect.height(), textHeight(QStringLiteral("X"), op.font, width)));
                    }
                } else if (o.kind == Object::Kind::Picture) {
                    const QString file = expr::TextTemplate::parse(o.content).evaluate(scope_);
                    QImageReader reader(file);
                    // A file that cannot be read leaves a null image, which drawPage() passes
                    // over, so a missing picture does not stop the report.
                    op.image = reader.read();
                }
            } catch (const Error&) {
                // Caught ahead of std::exception, from which Error derives, so that its message
                // does not get a second file and line.
                throw;
            } catch (const std::exception& e) {
                fail(o.line, e.what());
            }
            ops.push_back(std::move(op));
        }
        // Every stretching object takes the common growth, frames and lines included, so the
        // borders of a row keep up with its tallest text.
        for (size_t i = 0; i < ops.size(); ++i)
            if (b.objects[i].stretch)
                grow[i] = stretch;

        // Top down: an object moves by the most that any object wholly above
        // it moved and grew; a frame grows to keep what it holds inside.
        std::vector<size_t> order(ops.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        auto box = [&](size_t i) { return b.objects[i].rect.normalized(); };
        // Sorted by top, so that the shifts of everything above an object are final when its own
        // is computed.
        std::stable_sort(order.begin(), order.end(), [&](size_t x, size_t y) { return box(x).top() < box(y).top(); });
        std::vector<double> shift(ops.size(), 0);
        for (size_t n = 0; n < order.size(); ++n) {
            const size_t j = order[n];
            for (size_t m = 0; m < n; ++m) {
                const size_t i = order[m];
                // Of three boxes from 0 to 5, 5 to 10 and 10 on, where the first grows by 3 and
                // the second by 2, the second moves by 3 and the third by 3 + 2 = 5. The strict
                // test on the tops keeps two flat lines at the same height from pushing each
                // other.
                if (box(i).bottom() <= box(j).top() + 1e-6 && box(i).top() < box(j).top())
                    shift[j] = std::max(shift[j], shift[i] + grow[i]);
            }
        }
        // Goes from the bottom up, so that an inner frame starting lower has its growth before the
        // outer one looks at it. Objects below a frame need no further shift, because what grew
        // inside it already pushed them.
        for (size_t n = order.size(); n-- > 0;) {
            const size_t j = order[n];
            if (b.objects[j].kind != Object::Kind::Frame)
                continue;
            // The frame moves by its own shift, so it grows only by what its contents moved and
            // grew beyond that: contents shifted by 3 and grown by 2 in an unmoved frame make it 5
            // higher.
            for (size_t i = 0; i < ops.size(); ++i)
                if (i != j && box(j).adjusted(-1e-6, -1e-6, 1e-6, 1e-6).contains(box(i)))
                    grow[j] = std::max(grow[j], shift[i] + grow[i] - shift[j]);
        }
        double most = 0;
        for (size_t i = 0; i < ops.size(); ++i) {
            ops[i].rect.translate(0, shift[i]);
            // A line that does not stretch has no growth of its own, and its shift came from an
            // object above it that is counted itself.
            if (ops[i].kind == Object::Kind::Line && !b.objects[i].stretch)
                continue;
            ops[i].rect.setHeight(ops[i].rect.height() + grow[i]);
            most = std::max(most, shift[i] + grow[i]);
        }
        // A 6 mm band whose tallest text needs 8 mm more becomes 14 mm high.
        height_ = b.height + std::max(most, stretch);
        return ops;
    }

    const Template& t_;
    const data::DataSet* ds_;
    expr::Scope scope_;
    Document doc_;
    // Distance in mm from the page's top to where the next band goes.
    double y_ = 0;
    double height_ = 0;
    // Total height in mm of the page footer bands.
    double footer_ = 0;
};

}  // namespace

Template Template::parse(const QString& text, const QString& fileName)
{
    Template t;
    t.fileName = fileName;
    TemplateParser p(t);
    const QStringList lines = text.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        QString l = lines[i];
        if (l.endsWith(u'\r'))
            l.chop(1);
        // Lines are counted from 1, as error messages show them. The first bad line throws and
        // ends the parse.
        p.line(l, i + 1);
    }
    p.finish();
    return t;
}

Template Template::load(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("%1:0: 无法打开报表文件").arg(path).toStdString());
    const QByteArray bytes = f.readAll();
    return parse(QString::fromUtf8(bytes), path);
}

void Variables::set(const QString& name, const QString& value)
{
    // Stored in lower case, as find() looks it up; an existing value is replaced.
    values_[name.toLower()] = value;
}

const QString* Variables::find(const QString& name) const
{
    auto it = values_.find(name.toLower());
    // The pointer leads into the map, so it must not be used after clear().
    return it == values_.end() ? nullptr : &it->second;
}

Variables& globalVariables()
{
    // Created on first use and shared by the process, so values set before a fill stay for later
    // reports.
    static Variables vars;
    return vars;
}

QString Document::plainText() const
{
    QStringList out;
    for (const Page& p : pages)
        for (const DrawOp& op : p.ops)
            if (op.kind == Object::Kind::Text && !op.text.isEmpty())
                out << op.text;
    return out.join(u'\n');
}

Document fill(const Template& tpl, const data::DataSet* dataSet, const Variables* variables)
{
    // A new Filler for each document, because run() gives its document away.
    return Filler(tpl, dataSet, variables).run();
}

}  // namespace report
