/*
 * Turns a number and a pattern into text, and the same pattern into a spreadsheet's number format.
 * Both public functions cut the pattern at its semicolons with splitSections and read the parts
 * they need with parseSection. For a value, decimalOf first produces a string of decimal digits,
 * decimalDigits rounds that string, and renderNumber adds padding, grouping and the point.
 * Rounding works on decimal digits, not on the binary value, and the test for zero looks at the
 * same rounded digits that are shown.
 */
#include "format.h"

#include "data/value.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace grid {

namespace {

// One section of a pattern: literal text around one run of digit placeholders.
struct Section {
    QString prefix;
    QString suffix;
    bool hasNumber = false;
    int minInt = 0;       // '0' before the point
    int minDec = 0;       // '0' after the point
    int maxDec = 0;       // '0' and '#' after the point
    bool thousands = false;
};

bool isRunChar(QChar c) { return c == u'0' || c == u'#' || c == u',' || c == u'.'; }

// Quotes stay in the parts because parseSection still has to tell quoted text from placeholders. A
// semicolon inside quotes does not cut. The result holds at least one part, which formatFloat
// relies on when it takes sections[0].
QStringList splitSections(const QString& pattern)
{
    QStringList out;
    QString cur;
    QChar quote;
    for (QChar c : pattern) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u';') {
            out << cur;
            cur.clear();
            continue;
        }
        cur += c;
    }
    out << cur;
    return out;
}

// Splits a section into literal parts and the last run of placeholders.
Section parseSection(const QString& s)
{
    struct Piece {
        QString text;
        bool literal;
    };
    std::vector<Piece> pieces;
    QChar quote;
    for (QChar c : s) {
        if (!quote.isNull()) {
            if (c == quote) {
                quote = QChar();
                continue;
            }
        } else if (c == u'"' || c == u'\'') {
            quote = c;
            continue;
        }
        const bool literal = !quote.isNull() || !isRunChar(c);
        if (pieces.empty() || pieces.back().literal != literal)
            pieces.push_back({QString(), literal});
        pieces.back().text += c;
    }
    // The last run with a 0 or # in it takes the number; earlier runs and runs of bare points or
    // commas become plain text. In "No. 0.0" the first point therefore joins the prefix.
    int run = -1;
    for (int i = int(pieces.size()) - 1; i >= 0 && run < 0; --i) {
        const Piece& p = pieces[size_t(i)];
        if (!p.literal && (p.text.contains(u'0') || p.text.contains(u'#')))
            run = i;
    }
    Section sec;
    for (int i = 0; i < int(pieces.size()); ++i) {
        if (i == run)
            continue;
        (run < 0 || i < run ? sec.prefix : sec.suffix) += pieces[size_t(i)].text;
    }
    if (run < 0)
        return sec;
    sec.hasNumber = true;
    const QString& r = pieces[size_t(run)].text;
    const qsizetype point = r.indexOf(u'.');
    const QString intPart = point < 0 ? r : r.left(point);
    const QString decPart = point < 0 ? QString() : r.mid(point + 1);
    // For "#,0.00" this gives minInt 1, thousands on, minDec 2 and maxDec 2.
    sec.minInt = int(intPart.count(u'0'));
    sec.thousands = intPart.contains(u',');
    sec.minDec = int(decPart.count(u'0'));
    sec.maxDec = sec.minDec + int(decPart.count(u'#'));
    return sec;
}

// The decimal a number stands for, as digits d1 d2 ... with the point after
// intLen of them. An amount kept to 4 decimals is that amount exactly, at
// any magnitude (glibc prints a binary value's exact decimal, here rounded to
// the 4 places the amount has); any other number is its 15 significant
// digits, so that a sum such as 0.1 + 0.2 reads 0.3.
struct Decimal {
    std::string digits;
    int intLen = 0;
};

Decimal decimalOf(double v)
{
    char buf[48];
    Decimal d;
    const double a = std::fabs(v);
    // 12.5 prints as "12.5000" and becomes the digits 125000 with intLen 2.
    if (a < 1e15 && data::round4(v) == v) {
        std::snprintf(buf, sizeof buf, "%.4f", a);
        const char* point = std::strchr(buf, '.');
        d.digits.assign(buf, size_t(point - buf));
        d.digits += point + 1;
        d.intLen = int(point - buf);
        return d;
    }
    std::snprintf(buf, sizeof buf, "%.14e", a);
    d.digits += buf[0];
    for (const char* p = buf + 2; *p && *p != 'e'; ++p)
        d.digits += *p;
    // The exponent places the point: 0.00012 prints with e-04, so intLen is -3 and decimalDigits
    // has to fill in the zeros.
    d.intLen = std::atoi(std::strchr(buf, 'e') + 1) + 1;
    return d;
}

// Decimal digits of |v| rounded half away from zero to `decimals` places,
// taken from its decimal so that 1.005 rounds as written.
struct Digits {
    std::string intPart;   // without leading zeros, may be empty
    std::string decPart;   // exactly `decimals` digits
};

Digits decimalDigits(const Decimal& value, int decimals)
{
    std::string digits = value.digits;
    int intLen = value.intLen;
    // Zeros go in front until one digit stands before the point, so that keep is at least 1: the
    // digits 12 with intLen -3 become 000012 with intLen 1.
    if (intLen < 1) {
        digits.insert(0, size_t(1 - intLen), '0');
        intLen = 1;
    }
    const size_t keep = size_t(intLen + decimals);
    // 1.005 to two places has the digits 10050 and keep 3; the digit at index 3 is a 5, so 100
    // goes up to 101, read as 1.01.
    const bool up = keep < digits.size() && digits[keep] >= '5';
    digits.resize(keep, '0');
    // The carry runs leftwards through nines: 9.996 to two places is cut to 999, turns to 000 and
    // gains a leading 1, so intLen grows to 2 and the result is 10.00.
    for (size_t i = keep; up && i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            break;
        }
        digits[i] = '0';
        if (i == 0) {
            digits.insert(digits.begin(), '1');
            ++intLen;
        }
    }
    Digits d;
    d.intPart = digits.substr(0, size_t(intLen));
    d.decPart = digits.substr(size_t(intLen));
    const size_t nz = d.intPart.find_first_not_of('0');
    d.intPart = nz == std::string::npos ? std::string() : d.intPart.substr(nz);
    return d;
}

Digits decimalDigits(double v, int decimals) { return decimalDigits(decimalOf(v), decimals); }

// Holds for a value that rounded to zero as well as for an exact zero.
bool isZero(const Digits& d)
{
    return d.intPart.empty() && d.decPart.find_first_not_of('0') == std::string::npos;
}

QString renderNumber(const Section& s, const Digits& d)
{
    std::string in = d.intPart;
    if (int(in.size()) < s.minInt)
        in.insert(0, size_t(s.minInt) - in.size(), '0');
    if (s.thousands && in.size() > 3) {
        std::string grouped;
        // The first group takes what is left over from threes: 1234567 has lead 1 and gets commas
        // before indexes 1 and 4, giving 1,234,567.
        const size_t lead = in.size() % 3;
        for (size_t i = 0; i < in.size(); ++i) {
            if (i > 0 && i >= lead && (i - lead) % 3 == 0)
                grouped += ',';
            grouped += in[i];
        }
        in = grouped;
    }
    std::string dec = d.decPart;
    // Zeros from '#' places drop off the end, but not below the '0' places: 1.500 under "0.0##"
    // shows 1.5.
    while (int(dec.size()) > s.minDec && dec.back() == '0')
        dec.pop_back();
    std::string out = in;
    if (!dec.empty())
        out += "." + dec;
    return QString::fromStdString(out);
}

// Every decimal the number has (up to 15), none after them.
QString plainNumber(double v)
{
    const Decimal dec = decimalOf(v);
    Section s;
    s.hasNumber = true;
    s.minInt = 1;
    // A large number can have fewer digits than integer places, which would make this negative;
    // the clamp then leaves no decimals and decimalDigits pads with zeros.
    s.maxDec = std::clamp(int(dec.digits.size()) - dec.intLen, 0, 15);
    const Digits d = decimalDigits(dec, s.maxDec);
    return (v < 0 && !isZero(d) ? QStringLiteral("-") : QString()) + renderNumber(s, d);
}

}  // namespace

QString formatFloat(const QString& pattern, double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    if (pattern.trimmed().isEmpty())
        return plainNumber(value);
    const QStringList sections = splitSections(pattern);
    Section pos = parseSection(sections[0]);
    Section sec = pos;
    bool signInSection = false;
    // A section of its own for negative values brings its own sign, so no minus is added. When
    // that section is missing or empty, the first one serves with a minus.
    if (value < 0 && sections.size() >= 2 && !sections[1].isEmpty()) {
        sec = parseSection(sections[1]);
        signInSection = true;
    }
    Digits d = decimalDigits(value, sec.maxDec);
    // Zero is judged after rounding: 0.004 under "0.00;;nil" takes the third section. The digits
    // are then cut again, as that section may have other decimals.
    if (isZero(d) && sections.size() >= 3 && !sections[2].isEmpty()) {
        sec = parseSection(sections[2]);
        signInSection = true;
        d = decimalDigits(value, sec.maxDec);
    }
    if (!sec.hasNumber)
        return sec.prefix + sec.suffix;
    const bool minus = value < 0 && !signInSection && !isZero(d);
    return sec.prefix + (minus ? QStringLiteral("-") : QString()) + renderNumber(sec, d) + sec.suffix;
}

QString toSpreadsheetFormat(const QString& pattern)
{
    if (pattern.trimmed().isEmpty())
        return QString();
    auto quoted = [](const QString& t) {
        if (t.isEmpty())
            return QString();
        QString q = t;
        q.replace(u'"', QStringLiteral("\\\""));
        return QStringLiteral("\"") + q + QStringLiteral("\"");
    };
    QStringList out;
    for (const QString& raw : splitSections(pattern)) {
        Section s = parseSection(raw);
        QString number;
        if (s.hasNumber) {
            number = s.minInt > 0 ? QString(s.minInt, u'0') : QStringLiteral("#");
            // With minInt 1 the single "0" is filled up to "###0", and the comma goes in three
            // from the end.
            if (s.thousands) {
                // Grouped as spreadsheets write it: "#,##0".
                number = QString(std::max(4 - int(number.size()), 0), u'#') + number;
                number.insert(number.size() - 3, u',');
            }
            if (s.maxDec > 0)
                number += u'.' + QString(s.minDec, u'0') + QString(s.maxDec - s.minDec, u'#');
        }
        out << quoted(s.prefix) + number + quoted(s.suffix);
    }
    return out.join(u';');
}

}  // namespace grid
