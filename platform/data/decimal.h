// What a DECIMAL(p,s) column holds: finite numbers that, rounded to s
// decimals, stay below 10^(p-s) in absolute value. Both engines keep to it:
// the server by its types, the embedded engine by the column guards
// (sqlite_guards.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace data {

struct DecimalType {
    int precision = 18;
    int scale = 4;
};

// "DECIMAL(18,4)", "numeric(10)", "DEC(9, 2)" as declared; nullopt for any
// other type, a plain DECIMAL without precision included, and for a scale
// beyond 18 decimals.
std::optional<DecimalType> parseDecimalType(std::string_view declared);

// The number nearest to v rounded to `scale` decimals, halves away from
// zero: a value that already has no more decimals stays as it is.
double roundDecimal(double v, int scale);

// v as the column holds it (rounded to its scale); nullopt when the column
// cannot hold it.
std::optional<double> fitDecimal(double v, DecimalType type);

// Why the column cannot hold v, in the server's words and naming the
// column ("YF_Money_CR.Money"); empty when it can.
std::string decimalRefusal(double v, DecimalType type, std::string_view column);
// The same for a value that is no number.
std::string notANumber(std::string_view text, DecimalType type, std::string_view column);

}  // namespace data
