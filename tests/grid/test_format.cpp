#include "grid/format.h"

#include <gtest/gtest.h>

namespace {

struct FormatCase {
    const char* pattern;
    double value;
    const char* expected;
};

TEST(FormatFloat, PatternsOfColumnsAndSummaries)
{
    const FormatCase cases[] = {
        {"#,0.00", 1234.5, "1,234.50"},
        {"#,0.00", 1234567.891, "1,234,567.89"},
        {"#,0.00", 123.0, "123.00"},
        {"#,0.0", 0.05, "0.1"},                      // half away from zero
        {"#,0.0", -0.05, "-0.1"},
        {"0", 2.5, "3"},
        {"0", -2.5, "-3"},
        {"0.00", 1.005, "1.01"},                     // as written, not as stored in binary
        {"#,0.00", 0.1 + 0.2 - 0.3, "0.00"},         // no "-0.00" for a sum that is zero
        {"0", -0.0001, "0"},
        {"#,0.0", 999.96, "1,000.0"},                // carry into a new digit and group
        {"0.0#", 1.5, "1.5"},
        {"0.0#", 1.256, "1.26"},
        {"#.##", 0.5, ".5"},
        {"数量小计=#,0.0", 12.75, "数量小计=12.8"},
        {"PO#小计=#,0.0", 3.0, "PO#小计=3.0"},       // digits of the caption stay text
        {"0.00元", 3.456, "3.46元"},
        {"\"合计:\"0", 7.0, "合计:7"},
        {"0;(0);零", -5.0, "(5)"},
        {"0;(0);零", 0.0, "零"},
        {"0;(0)", 4.0, "4"},
        {"", 0.1 + 0.2, "0.3"},
        {"", 12.0, "12"},
        {"", -0.0, "0"},
        {"", 1234567.25, "1234567.25"},
        {"", 123456789012.3456, "123456789012.3456"},  // an amount shows all its 4 decimals
        {"", -99999999999999.5, "-99999999999999.5"},
    };
    for (const FormatCase& c : cases)
        EXPECT_EQ(grid::formatFloat(QString::fromUtf8(c.pattern), c.value).toStdString(), c.expected)
            << "pattern " << c.pattern << " value " << c.value;
}

// Money and prices show the decimals an amount holds: two at least, up to
// the four stored, exact at every magnitude an amount can have, so that rows
// shown add up to the sum shown.
TEST(FormatFloat, AmountsShowTheDecimalsTheyHold)
{
    const FormatCase cases[] = {
        {"#,0.00##", 1.005, "1.005"},
        {"#,0.00##", 1.005 + 1.005 + 1.005, "3.015"},   // not 3.0149999999999997 rounded
        {"#,0.00##", 99.9999, "99.9999"},
        {"#,0.00##", 100.0, "100.00"},
        {"#,0.00##", 0.01, "0.01"},
        {"#,0.00##", -0.0001, "-0.0001"},
        {"#,0.00##", 12288.6878, "12,288.6878"},
        {"#,0.00##", 999999999999.9999, "999,999,999,999.9999"},
        {"#,0.00##", 12345678901234.5684, "12,345,678,901,234.5684"},
        {"#,0.00##", -12345678901234.5684, "-12,345,678,901,234.5684"},
        {"#,0.00##", 1234567890123.4568, "1,234,567,890,123.4568"},
        {"#,0.00##", 0.1 + 0.2, "0.30"},                 // a sum not kept to 4 decimals
        {"0.00##", 24.3, "24.30"},
        {"0.00##", 0.0, "0.00"},
        {"0.00##", 12.5, "12.50"},
        {"0.00##", 1234.5678, "1234.5678"},
        {"#,0.00", 12345678901234.5684, "12,345,678,901,234.57"},   // fewer decimals: rounded from the exact ones
        {"0.000", 1234567890123.4565, "1234567890123.457"},
        {"", 12345678901234.5684, "12345678901234.5684"},
        {"", 999999999999.9999, "999999999999.9999"},
        {"", 1e-20, "0"},
        {"", 1e20, "100000000000000000000"},
    };
    for (const FormatCase& c : cases)
        EXPECT_EQ(grid::formatFloat(QString::fromUtf8(c.pattern), c.value).toStdString(), c.expected)
            << "pattern " << c.pattern << " value " << c.value;
}

TEST(FormatFloat, SpreadsheetFormats)
{
    EXPECT_EQ(grid::toSpreadsheetFormat(QStringLiteral("#,0.00")), QStringLiteral("#,##0.00"));
    EXPECT_EQ(grid::toSpreadsheetFormat(QStringLiteral("#,0.00##")), QStringLiteral("#,##0.00##"));
    EXPECT_EQ(grid::toSpreadsheetFormat(QStringLiteral("0.00##")), QStringLiteral("0.00##"));
    EXPECT_EQ(grid::toSpreadsheetFormat(QStringLiteral("#,#")), QStringLiteral("#,###"));
    EXPECT_EQ(grid::toSpreadsheetFormat(QStringLiteral("0")), QStringLiteral("0"));
    EXPECT_EQ(grid::toSpreadsheetFormat(QStringLiteral("数量小计=#,0.0")), QStringLiteral("\"数量小计=\"#,##0.0"));
    EXPECT_EQ(grid::toSpreadsheetFormat(QStringLiteral("0.0#;(0.0#)")), QStringLiteral("0.0#;\"(\"0.0#\")\""));
    EXPECT_EQ(grid::toSpreadsheetFormat(QString()), QString());
}

}  // namespace
