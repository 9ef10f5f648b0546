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

}  // namespace peers
