// Reading rendered reports back with programs nobody here wrote: pdftotext,
// pdfinfo and pdftoppm (poppler-utils) and zbarimg (zbar-tools).
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace peers {

// Standard output of the program; empty after a failure to start or a
// non-zero exit of a program other than zbarimg's "nothing found" (4).
inline QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The text of a PDF, in reading order (layout kept).
inline QString pdfText(const QString& pdf)
{
    return run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
}

inline int pdfPages(const QString& pdf)
{
    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    for (const QString& line : info.split(u'\n'))
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    return -1;
}

// The first page of a PDF as <stem>.png at the resolution.
inline QString pdfToPng(const QString& pdf, const QString& stem, int dpi = 200)
{
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi),
                                     QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                     QStringLiteral("1"), QStringLiteral("-singlefile"), pdf, stem});
    return stem + QStringLiteral(".png");
}

// Every QR or bar code that zbarimg finds in an image, one per line.
inline QStringList decode(const QString& image)
{
    QProcess p;
    p.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), image});
    p.waitForFinished(60000);
    QString out = QString::fromUtf8(p.readAllStandardOutput());
    if (out.endsWith(u'\n'))
        out.chop(1);
    return p.exitCode() == 0 ? out.split(u'\n') : QStringList();
}

}  // namespace peers
