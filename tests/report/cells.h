// The filled cells of a report against what its PDF shows of them
// (pdftotext -bbox): each text whole and inside its box.
#pragma once

#include "peers.h"

#include "report/report.h"

#include <QRegularExpression>

namespace peers {

// One line per text that the PDF does not show whole inside its box: its
// words (those whose middle lies in the box) joined without blanks differ from
// the text, or a word sticks out of the box by more than the tolerance (mm).
inline QStringList cutTexts(const report::Document& doc, const QString& pdf, double tolerance = 0.3)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const std::vector<Word> words = pdfWords(pdf);
    QStringList cut;
    for (int p = 0; p < int(doc.pages.size()); ++p) {
        for (const report::DrawOp& op : doc.pages[size_t(p)].ops) {
            if (op.kind != report::Object::Kind::Text || op.text.trimmed().isEmpty())
                continue;
            QString shown;
            for (const Word& w : words) {
                if (w.page != p || !op.rect.contains(w.box.center()))
                    continue;
                shown += w.text;
                if (!op.rect.adjusted(-tolerance, -tolerance, tolerance, tolerance).contains(w.box))
                    cut << QStringLiteral("'%1' sticks out of '%2'").arg(w.text, op.text);
            }
            shown.remove(blanks);
            if (shown != QString(op.text).remove(blanks))
                cut << QStringLiteral("'%1' shows as '%2'").arg(op.text, shown);
        }
    }
    return cut;
}

// One line per object of the pages that lies outside the body (the page less
// its margins), runs across the footer's top (objects wholly below it are the
// footer's), or, for a text, overlaps another text.
inline QStringList strayObjects(const report::Document& doc, const QRectF& body, double footerTop)
{
    constexpr double e = 1e-6;
    QStringList stray;
    for (int p = 0; p < int(doc.pages.size()); ++p) {
        const auto& ops = doc.pages[size_t(p)].ops;
        for (size_t i = 0; i < ops.size(); ++i) {
            const report::DrawOp& op = ops[i];
            const QRectF r = op.rect.normalized();
            const QString name = QStringLiteral("page %1 '%2' at %3,%4 %5x%6 mm")
                                     .arg(p + 1)
                                     .arg(op.text.left(16))
                                     .arg(r.x())
                                     .arg(r.y())
                                     .arg(r.width())
                                     .arg(r.height());
            if (r.left() < body.left() - e || r.top() < body.top() - e || r.right() > body.right() + e
                || r.bottom() > body.bottom() + e)
                stray << name + QStringLiteral(" outside the page");
            if (r.top() < footerTop - e && r.bottom() > footerTop + e)
                stray << name + QStringLiteral(" across the footer");
            if (op.kind != report::Object::Kind::Text)
                continue;
            for (size_t k = i + 1; k < ops.size(); ++k) {
                const QRectF both = r.intersected(ops[k].rect.normalized());
                if (ops[k].kind == report::Object::Kind::Text && both.width() > e && both.height() > e)
                    stray << name + QStringLiteral(" over '%1'").arg(ops[k].text.left(16));
            }
        }
    }
    return stray;
}

}  // namespace peers
