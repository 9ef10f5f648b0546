// Number formats of grid columns and summaries, in the pattern syntax the
// layouts and forms use: "0", "#,0.00", "数量小计=#,0.0", "pos;neg;zero".
#pragma once

#include <QString>

namespace grid {

// Formats a number with a pattern: '0' a digit always shown, '#' a digit
// when significant, '.' the decimal point, ',' thousands grouping, text in
// quotes or outside the digit run as it stands. Rounds half away from zero,
// from the number's exact decimal: an amount kept to 4 decimals at any
// magnitude, any other number as its 15 significant digits; a value that
// rounds to zero never shows a minus sign. An empty pattern gives the plain
// number with every decimal it has.
QString formatFloat(const QString& pattern, double value);

// The same pattern as a spreadsheet number format (literal text quoted);
// empty for the general format.
QString toSpreadsheetFormat(const QString& pattern);

}  // namespace grid
