// Report templates: what does not parse names its file and line; filling
// repeats master rows over pages with their headers, footers, page numbers,
// sums and formats; the pages read back from a PDF with pdftotext.
#include "cells.h"
#include "peers.h"

#include "report/report.h"
#include "ui/Utf8.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using ui::u8;

report::Template parse(const char* text)
{
    return report::Template::parse(u8(text), QStringLiteral("test.rmf"));
}

// Order lines: Name, Qty, Price, Day.
void lines(data::DataSet& ds, int count)
{
    ds.setFields({{"Name", data::FieldType::Text, 20},
                  {"Qty", data::FieldType::Number},
                  {"Price", data::FieldType::Number},
                  {"Day", data::FieldType::DateTime}});
    for (int i = 1; i <= count; ++i) {
        ds.append();
        ds.setValue("Name", data::Value("纱线" + std::to_string(i)));
        ds.setValue("Qty", data::Value(i * 10.5));
        ds.setValue("Price", data::Value(2.0));
        ds.setValue("Day", data::Value(text::DateTime::fromParts(2026, 3, i % 28 + 1, 9, 30)));
        ds.post();
    }
}

TEST(ReportTemplate, WhatDoesNotParseNamesTheFileAndLine)
{
    struct Case {
        const char* text;
        int line;
        const char* reason;
    };
    const Case cases[] = {
        {"page 100\n", 1, "page"},
        {"page 100 70 margins 1 2\n", 1, "margins"},
        {"# c\nband title 10\ntext 1 1 20 | [A]\n", 3, "text"},
        {"band title 10\ntext 1 1 20 5 | [A\n", 2, "]"},
        {"band title 10\ntext 1 1 20 5 | [A +]\n", 2, "A +"},
        {"band title 10\ntext 1 1 20 5 | [NOSUCH(A)]\n", 2, "NOSUCH"},
        {"band title 10\ntext 1 1 20 5 shiny | x\n", 2, "shiny"},
        {"band title 10\ntext 1 1 20 5\n", 2, "|"},
        {"text 1 1 20 5 | x\n", 1, "band"},
        {"band side 10\n", 1, "side"},
        {"band title ten\n", 1, "ten"},
        {"font \"WenQuanYi Micro Hei\n", 1, "引号"},
        {"banner 1\n", 1, "banner"},
        {"page 100 70\n", 0, "band"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            parse(c.text);
            ADD_FAILURE() << "parsed";
        } catch (const report::Error& e) {
            const QString what = QString::fromUtf8(e.what());
            if (c.line > 0)
                EXPECT_TRUE(what.startsWith(QStringLiteral("test.rmf:%1: ").arg(c.line))) << e.what();
            else
                EXPECT_TRUE(what.startsWith(QStringLiteral("test.rmf:"))) << e.what();
            EXPECT_TRUE(what.contains(u8(c.reason))) << e.what();
        }
    }
    EXPECT_THROW(report::Template::load(QStringLiteral("/no/such/file.rmf")), report::Error);
}

TEST(ReportFill, AnUnknownNameStopsTheFillAtItsLine)
{
    data::DataSet ds;
    lines(ds, 1);
    const report::Template t = parse("band title 10\ntext 0 0 50 5 | [Name]\ntext 0 5 50 5 | [Qtty]\n");
    try {
        report::fill(t, &ds);
        ADD_FAILURE() << "filled";
    } catch (const report::Error& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QStringLiteral("test.rmf:3: "))) << e.what();
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("Qtty"))) << e.what();
    }
}

TEST(ReportFill, ExpressionsShowValuesAsTheDataHoldsThem)
{
    data::DataSet ds;
    lines(ds, 3);
    report::Variables vars;
    vars.set(QStringLiteral("Title"), u8("订购单"));
    report::globalVariables().set(QStringLiteral("title"), u8("全局"));
    report::globalVariables().set(QStringLiteral("Clerk"), u8("吴婷"));
    const report::Template t = parse(
        "band title 10\n"
        "text 0 0 90 5 | [Title] [Clerk] [[x] [Name] [DATE(Day)] [Day]\n"
        "band master 5\n"
        "text 0 0 90 5 | [LINE]:[Qty]*[Price]=[Qty*Price] [FMT(Qty,2)] [Name+'/'+Qty] [Qty/0]|\n"
        "band summary 5\n"
        "text 0 0 90 5 | [COUNT()] [SUM(Qty*Price)] [FMT(SUM(Qty),1)] [-(1+2)*3]\n");
    const report::Document doc = report::fill(t, &ds, &vars);
    report::globalVariables().clear();
    EXPECT_EQ(doc.plainText().split(u'\n'),
              (QStringList{u8("订购单 吴婷 [x] 纱线1 2026-03-02 2026-03-02 09:30:00"),
                           u8("1:10.5*2=21 10.50 纱线1/10.5 |"), u8("2:21*2=42 21.00 纱线2/21 |"),
                           u8("3:31.5*2=63 31.50 纱线3/31.5 |"), u8("3 126 63.0 -9")}));

    data::DataSet empty;
    lines(empty, 0);
    const report::Document blank = report::fill(parse("band title 5\ntext 0 0 50 5 | <[Name]>\n"), &empty);
    ASSERT_EQ(blank.pages.size(), 1u);
    EXPECT_EQ(blank.plainText(), QStringLiteral("<>"));
}

// 60 rows of 10 mm on A5 pages: the rows flow over pages, each page with
// its header, the column header where rows continue, the footer with page
// numbers, and the totals once after the last row.
TEST(ReportFill, MasterRowsFlowOverPagesReadBackFromThePdf)
{
    data::DataSet ds;
    lines(ds, 60);
    const report::Template t = parse(
        "page 148 210 margins 10 10 10 10\n"
        "band pageheader 10\ntext 0 0 128 10 center | 纱线明细\n"
        "band title 10\ntext 0 0 128 10 | 只在第一页\n"
        "band columnheader 8\ntext 0 0 60 8 border | 品名\ntext 60 0 40 8 border | 数量\n"
        "band master 10\ntext 0 0 60 10 border | [Name]\ntext 60 0 40 10 right border | [FMT(Qty,2)]\n"
        "band summary 10\ntext 0 0 128 10 | 合计 [FMT(SUM(Qty),2)]\n"
        "band pagefooter 8\ntext 0 0 128 8 center | 第 [PAGE] 页 共 [PAGES] 页\n");
    const report::Document doc = report::fill(t, &ds);
    // 190 mm a page: 10 header + 8 footer; page 1 also 10 title.
    // Rows: page 1 (190-28-8)/10 = 15, then (190-18-8)/10 = 16 a page.
    ASSERT_EQ(doc.pages.size(), 4u);

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("lines.pdf"));
    report::renderPdf(doc, pdf);
    EXPECT_EQ(peers::pdfPages(pdf), 4);
    const QStringList pages = peers::pdfText(pdf).split(u'\f');
    ASSERT_GE(pages.size(), 4);
    auto has = [](const QString& page, const QString& pattern) {
        return page.contains(QRegularExpression(pattern));
    };
    for (int p = 0; p < 4; ++p) {
        SCOPED_TRACE(p);
        EXPECT_TRUE(pages[p].contains(u8("纱线明细")));
        EXPECT_TRUE(pages[p].contains(u8("品名")));
        EXPECT_TRUE(has(pages[p], u8("第\\s*%1\\s*页\\s*共\\s*4\\s*页").arg(p + 1)));
        EXPECT_EQ(pages[p].contains(u8("只在第一页")), p == 0);
        EXPECT_EQ(pages[p].contains(u8("合计")), p == 3);
    }
    EXPECT_TRUE(has(pages[0], u8("纱线15\\s+157.50")));
    EXPECT_FALSE(pages[0].contains(u8("纱线16")));
    EXPECT_TRUE(has(pages[1], u8("纱线16\\s+168.00")));
    EXPECT_TRUE(has(pages[3], u8("合计\\s*19215.00")));
}

// Cells marked stretch grow together by what the tallest needs, and the band
// with them; a cell without stretch keeps its size. A band that no longer
// fits then moves whole to the next page. Read back from the PDF: every text
// whole and inside its cell.
TEST(ReportFill, StretchedCellsGrowTogetherAndMoveWhole)
{
    data::DataSet ds;
    ds.setFields({{"Name", data::FieldType::Text, 80}, {"Note", data::FieldType::Text, 200}});
    const char* rows[][2] = {
        {"纱线1", "短"}, {"纱线2", ""}, {"纱线3", "短"}, {"纱线4", ""},
        {"全棉弹力府绸防水涂层面料（出口款）", "大货前须确认颜色，色差不得低于4级，每批须附检验报告，大货前须确认"},
        {"纱线6", "短"},
    };
    for (const auto& r : rows) {
        ds.append();
        ds.setValue("Name", data::Value(r[0]));
        ds.setValue("Note", data::Value(r[1]));
        ds.post();
    }
    const report::Template t = parse(
        "page 100 60 margins 5 5 5 5\n"
        "band columnheader 6\ntext 0 0 8 6 border | 序\ntext 8 0 30 6 border | 品名\n"
        "text 38 0 40 6 border | 其他要求\ntext 78 0 12 6 border | 页\n"
        "band master 8\n"
        "text 0 0 8 8 center border stretch | [LINE]\n"
        "text 8 0 30 8 border stretch | [Name]\n"
        "text 38 0 40 8 top border stretch | [Note]\n"
        "frame 78 0 12 8 stretch\n"
        "text 78 0 12 4 | [PAGE]\n");
    const report::Document doc = report::fill(t, &ds);

    // 50 mm a page: the header and four rows of 8 fill 38, the tall fifth row
    // moves to page 2 after its header.
    ASSERT_EQ(doc.pages.size(), 2u);
    struct Row {
        int page;
        std::vector<report::DrawOp> ops;  // LINE, Name, Note, frame, PAGE
    };
    std::vector<Row> lines;
    for (int p = 0; p < 2; ++p) {
        const auto& ops = doc.pages[size_t(p)].ops;
        for (size_t i = 4; i + 5 <= ops.size(); i += 5)  // after the column header's 4 cells
            lines.push_back({p, std::vector<report::DrawOp>(ops.begin() + std::ptrdiff_t(i),
                                                            ops.begin() + std::ptrdiff_t(i + 5))});
    }
    ASSERT_EQ(lines.size(), 6u);
    for (size_t r = 0; r < lines.size(); ++r) {
        SCOPED_TRACE(r + 1);
        const auto& ops = lines[r].ops;
        EXPECT_EQ(lines[r].page, r < 4 ? 0 : 1);
        EXPECT_EQ(ops[0].text, QString::number(r + 1));
        for (int c = 1; c < 4; ++c) {  // the stretching cells and the frame: one top, one height
            EXPECT_DOUBLE_EQ(ops[c].rect.top(), ops[0].rect.top());
            EXPECT_DOUBLE_EQ(ops[c].rect.height(), ops[0].rect.height());
        }
        EXPECT_DOUBLE_EQ(ops[4].rect.height(), 4);  // no stretch: its own size
        if (r == 4) {
            EXPECT_GT(ops[0].rect.height(), 14);
            EXPECT_DOUBLE_EQ(ops[0].rect.top(), 11);  // right under the header on page 2
        } else {
            EXPECT_DOUBLE_EQ(ops[0].rect.height(), 8);
        }
    }
    EXPECT_DOUBLE_EQ(lines[5].ops[0].rect.top(), lines[4].ops[0].rect.bottom());

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("stretch.pdf"));
    report::renderPdf(doc, pdf);
    const QStringList cut = peers::cutTexts(doc, pdf);
    EXPECT_TRUE(cut.isEmpty()) << cut.join(u'\n').toStdString();
}

// Every text prints whole, legibly and inside its page: a name too long for
// its box first shrinks to a legible size, then wraps and grows, pushing what
// lies below it (and the frame around it) down; a note longer than a page
// continues on the next pages between the header and the footer. Read back
// from the PDF: every text whole inside its box, no two boxes overlapping.
TEST(ReportFill, LongTextsGrowPushDownAndContinueOnTheNextPage)
{
    const QString name = u8("浙江省绍兴市柯桥区恒达纺织印染服装进出口贸易有限责任公司第二分公司");
    QString note;
    for (int i = 1; i <= 100; ++i)
        note += u8("第%1条：大货前须确认颜色与手感，色差不得低于4级，每批须附检验报告。").arg(i);
    report::Variables vars;
    vars.set(QStringLiteral("Name"), name);
    vars.set(QStringLiteral("Note"), note);
    const report::Template t = parse(
        "page 148 210 margins 10 10 10 10\n"
        "band pageheader 8\ntext 0 0 128 8 center | 纱线订购合同\n"
        "band title 36\n"
        "text 0 0 128 8 center bold size=16 | [Name]\n"
        "text 0 8 64 6 | 需方：[Name]\n"
        "text 64 8 64 6 | 合同编号：HT-01\n"
        "text 0 14 128 6 | 交货日期：2026-03-01\n"
        "frame 0 20 128 16\n"
        "text 2 22 60 6 bold | 供方：[Name]\n"
        "text 2 28 60 6 | 日期：\n"
        "band summary 6\ntext 0 0 128 6 top stretch | 其他：[Note]\n"
        "band summary 6\ntext 0 0 128 6 | 签字：\n"
        "band pagefooter 8\ntext 0 2 128 6 center | 第 [PAGE] 页 共 [PAGES] 页\n");
    const report::Document doc = report::fill(t, nullptr, &vars);
    ASSERT_GE(doc.pages.size(), 3u);

    // The body: 10 mm margins; the footer's 8 mm at its bottom.
    const QStringList stray = peers::strayObjects(doc, QRectF(10, 10, 128, 190), 192);
    EXPECT_TRUE(stray.isEmpty()) << stray.join(u'\n').toStdString();
    QString printedNote;
    for (size_t p = 0; p < doc.pages.size(); ++p) {
        SCOPED_TRACE(p + 1);
        const auto& ops = doc.pages[p].ops;
        EXPECT_EQ(ops.front().text, u8("纱线订购合同"));
        EXPECT_EQ(ops.back().text, u8("第 %1 页 共 %2 页").arg(p + 1).arg(doc.pages.size()));
        for (const report::DrawOp& op : ops) {
            if (op.kind == report::Object::Kind::Text) {
                EXPECT_GE(op.font.size, 7) << "not legible: " << op.text.toStdString();
            }
            if (op.text.size() > 4 && (u8("其他：") + note).contains(op.text))
                printedNote += op.text;
        }
    }
    EXPECT_EQ(printedNote, u8("其他：") + note);
    EXPECT_TRUE(doc.pages.back().ops.size() > 2 && doc.pages.back().ops[doc.pages.back().ops.size() - 2].text == u8("签字："));

    // The frame around the signature texts still holds them.
    const auto& first = doc.pages[0].ops;
    const auto frame = std::find_if(first.begin(), first.end(),
                                    [](const report::DrawOp& op) { return op.kind == report::Object::Kind::Frame; });
    ASSERT_NE(frame, first.end());
    for (const report::DrawOp& op : first)
        if (op.text.startsWith(u8("供方")) || op.text.startsWith(u8("日期"))) {
            EXPECT_TRUE(frame->rect.contains(op.rect)) << op.text.toStdString();
        }

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("long.pdf"));
    report::renderPdf(doc, pdf);
    const QStringList cut = peers::cutTexts(doc, pdf);
    EXPECT_TRUE(cut.isEmpty()) << cut.join(u'\n').toStdString();
}

// A master row taller than a page continues on the next one below the column
// header again: its cells keep their whole lines on each page, their frames
// drawn in two parts of one height per page.
TEST(ReportFill, AMasterRowTallerThanAPageContinuesBelowTheColumnHeader)
{
    data::DataSet ds;
    ds.setFields({{"Name", data::FieldType::Text, 20}, {"Note", data::FieldType::Text, 4000}});
    QString note;
    for (int i = 1; i <= 40; ++i)
        note += u8("第%1条：色差不得低于4级。").arg(i);
    for (const QString& n : {u8("短"), note}) {
        ds.append();
        ds.setValue("Name", data::Value(u8("纱线").toStdString()));
        ds.setValue("Note", data::Value(n.toStdString()));
        ds.post();
    }
    const report::Template t = parse(
        "page 100 80 margins 5 5 5 5\n"
        "band columnheader 6\ntext 0 0 30 6 border | 品名\ntext 30 0 60 6 border | 其他要求\n"
        "band master 8\ntext 0 0 30 8 border stretch | [Name]\ntext 30 0 60 8 top border stretch | [Note]\n"
        "band pagefooter 6\ntext 0 0 90 6 center | 第 [PAGE] 页\n");
    const report::Document doc = report::fill(t, &ds);
    ASSERT_GE(doc.pages.size(), 3u);
    const QStringList stray = peers::strayObjects(doc, QRectF(5, 5, 90, 70), 69);
    EXPECT_TRUE(stray.isEmpty()) << stray.join(u'\n').toStdString();
    QString shown;
    for (size_t p = 0; p < doc.pages.size(); ++p) {
        SCOPED_TRACE(p + 1);
        const auto& ops = doc.pages[p].ops;
        ASSERT_GE(ops.size(), 5u);
        EXPECT_EQ(ops[0].text, u8("品名"));   // the column header on every page
        for (size_t i = 2; i + 1 < ops.size(); i += 2) {
            EXPECT_DOUBLE_EQ(ops[i].rect.top(), ops[i + 1].rect.top());
            EXPECT_DOUBLE_EQ(ops[i].rect.height(), ops[i + 1].rect.height());
            if (p > 0 || i > 2)
                shown += ops[i + 1].text;
        }
    }
    EXPECT_EQ(shown, note);

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("row.pdf"));
    report::renderPdf(doc, pdf);
    const QStringList cut = peers::cutTexts(doc, pdf);
    EXPECT_TRUE(cut.isEmpty()) << cut.join(u'\n').toStdString();
}

TEST(ReportOutput, ThePdfSpoolerWritesOneFilePerJobAndPicturesKeepTheirShape)
{
    QTemporaryDir dir;
    QImage square(21, 21, QImage::Format_RGB32);
    square.fill(Qt::black);
    const QString file = dir.filePath(QStringLiteral("black.png"));
    ASSERT_TRUE(square.save(file));
    report::Variables vars;
    vars.set(QStringLiteral("PIC"), file);
    const report::Template t = parse("page 60 40 margins 0 0 0 0\nband title 40\npicture 0 0 60 20 | [PIC]\n");
    const report::Document doc = report::fill(t, nullptr, &vars);
    const QImage page = report::renderImage(doc, 0, 254);  // 10 pixels a mm
    EXPECT_EQ(page.pixelColor(100, 100), QColor(Qt::black));   // inside the 20 mm square
    EXPECT_EQ(page.pixelColor(300, 100), QColor(Qt::white));   // right of it: not stretched
    EXPECT_EQ(page.pixelColor(100, 300), QColor(Qt::white));

    auto spool = std::make_unique<report::PdfSpooler>(dir.filePath(QStringLiteral("spool")));
    report::PdfSpooler* pdfs = spool.get();
    report::setSpooler(std::move(spool));
    report::printDirect(doc, u8("标签 1"));
    report::printDirect(doc, u8("标签 2"));
    const auto used = report::setSpooler(nullptr);
    ASSERT_EQ(pdfs->files().size(), 2u);
    for (const QString& f : pdfs->files())
        EXPECT_EQ(peers::pdfPages(f), 1) << f.toStdString();
}

}  // namespace
