// What a DECIMAL(p,s) column holds: finite numbers that, rounded to s
// decimals, stay below 10^(min(p,15)-s) in absolute value. A number passes
// through a binary double on its way to and from either engine, and a
// double carries every decimal of up to 15 significant digits exactly
// (decimal, double, decimal: the same digits), but not every one of 16, so
// no column holds more than 15: DECIMAL(18,4) holds 11 digits before the
// point. Both engines keep to it: the server by its types (numeric(15,4)),
// the embedded engine by the column guards (sqlite_guards.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace data {

struct DecimalType {
    int precision = 18;
    int scale = 4;
};

// The most significant digits a number column holds, whatever it declares.
inline constexpr int kMostDigits = 15;

// The type as the engines keep it: the precision at most kMostDigits, the
// scale at most the precision.
DecimalType heldDecimalType(DecimalType declared);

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
