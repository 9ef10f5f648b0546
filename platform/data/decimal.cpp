/*
 * Reads DECIMAL(p,s) declarations, rounds doubles to a scale, and decides whether a column can
 * hold the result. fitDecimal is the centre: it cuts the declared type to what the engines keep,
 * rounds with roundDecimal, then compares with the power of ten that bounds the digits before the
 * point. decimalRefusal asks fitDecimal first, so the message and the decision cannot disagree.
 * Nothing here keeps state, and a refusal is an empty optional or a text, not an exception.
 */
#include "decimal.h"

#include "text/text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace data {

namespace {

constexpr int kMostScale = 18;

__extension__ typedef unsigned __int128 Wide;

constexpr std::uint64_t kPow10[kMostScale + 1] = {
    1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000, 10000000000, 100000000000,
    1000000000000, 10000000000000, 100000000000000, 1000000000000000, 10000000000000000, 100000000000000000,
    1000000000000000000};

// v rounded on its exact binary value, for magnitudes where v * 10^scale
// would lose the bits that decide: v = m * 2^-shift, and m * 10^scale fits
// in 128 bits. The decimal result is read back as the nearest double, so a
// rounded value rounds to itself.
double roundExact(double v, int scale)
{
    int e = 0;
    const double f = std::frexp(std::fabs(v), &e);
    const auto m = std::uint64_t(std::ldexp(f, 53));
    const int shift = 53 - e;
    if (shift <= 0)
        return v;  // a whole number
    // Adding half of 2^shift before the shift rounds the magnitude's halves up, and the sign
    // returns only in the text, so halves go away from zero. With m below 2^53 and 10^18 below
    // 2^60 the sum stays far inside 128 bits.
    const Wide n = (Wide(m) * kPow10[scale] + (Wide(1) << (shift - 1))) >> shift;
    char digits[48];
    int len = 0;
    // Digits come out lowest first, and zeros are added until one stands before the point: n = 5
    // at scale 2 is stored as 5, 0, 0 and read back as 0.05.
    for (Wide x = n; x != 0 || len <= scale; x /= 10)
        digits[len++] = char('0' + int(x % 10));
    std::string s = v < 0 ? "-" : "";
    for (int i = len - 1; i >= 0; --i) {
        s += digits[i];
        if (i == scale && scale > 0)
            s += '.';
    }
    return std::strtod(s.c_str(), nullptr);
}

std::string typeText(DecimalType t)
{
    return "DECIMAL(" + std::to_string(t.precision) + "," + std::to_string(t.scale) + ")";
}

int readNumber(std::string_view& s)
{
    // -1 means no digits or a number above 1000, and parseDecimalType's range checks refuse it.
    // Stopping at 1000 also keeps n from overflowing on a long run of digits.
    int n = -1;
    while (!s.empty() && s.front() >= '0' && s.front() <= '9') {
        n = (n < 0 ? 0 : n) * 10 + (s.front() - '0');
        if (n > 1000)
            return -1;
        s.remove_prefix(1);
    }
    return n;
}

}  // namespace

std::optional<DecimalType> parseDecimalType(std::string_view declared)
{
    std::string d;
    for (char c : declared)
        if (c != ' ' && c != '\t')
            d += c;
    d = text::toUpperAscii(d);
    std::string_view s = d;
    bool named = false;
    // The parenthesis belongs to the name, so a bare DECIMAL finds no match.
    for (std::string_view name : {"DECIMAL(", "NUMERIC(", "DEC("})
        if (!named && s.substr(0, name.size()) == name) {
            s.remove_prefix(name.size());
            named = true;
        }
    if (!named)
        return std::nullopt;
    DecimalType t;
    t.precision = readNumber(s);
    t.scale = 0;
    if (!s.empty() && s.front() == ',') {
        s.remove_prefix(1);
        t.scale = readNumber(s);
    }
    // The rest must be exactly the closing parenthesis, so trailing text is refused. A precision
    // above 15 passes here and is cut later by heldDecimalType.
    if (s != ")" || t.precision < 1 || t.scale < 0 || t.scale > t.precision || t.scale > kMostScale)
        return std::nullopt;
    return t;
}

double roundDecimal(double v, int scale)
{
    if (!std::isfinite(v) || scale < 0 || scale > kMostScale)
        return v;
    const double p = double(kPow10[scale]);
    double r;
    if (std::fabs(v) * p < 1e15)
        r = std::round(v * p) / p;  // exact enough here, and a rounded value stays as it is
    else if (std::fabs(v) >= 9007199254740992.0)
        return v;  // 2^53 and beyond: whole numbers
    else
        r = roundExact(v, scale);
    return r == 0.0 ? 0.0 : r;  // no negative zero
}

DecimalType heldDecimalType(DecimalType declared)
{
    DecimalType t = declared;
    // Precision is cut first because the scale is limited by the cut value: DECIMAL(18,16) becomes
    // precision 15, scale 15.
    t.precision = std::min(t.precision, kMostDigits);
    t.scale = std::min(t.scale, t.precision);
    return t;
}

std::optional<double> fitDecimal(double v, DecimalType declared)
{
    const DecimalType type = heldDecimalType(declared);
    const int digits = type.precision - type.scale;
    const double limit = digits <= kMostScale ? double(kPow10[digits]) : std::pow(10.0, digits);
    // The limit applies to the rounded value: in DECIMAL(5,2), 999.994 is held as 999.99, but
    // 999.996 becomes 1000 and is refused.
    const double r = roundDecimal(v, type.scale);
    if (!(std::fabs(r) < limit))  // NaN and infinities too
        return std::nullopt;
    return r;
}

std::string decimalRefusal(double v, DecimalType type, std::string_view column)
{
    if (fitDecimal(v, type))
        return {};
    const std::string head = "numeric field overflow: " + std::string(column) + " " + typeText(type);
    if (std::isnan(v))
        return head + " cannot hold NaN";
    if (std::isinf(v))
        return head + " cannot hold an infinite value";
    const DecimalType held = heldDecimalType(type);
    return head + " must round to an absolute value less than 10^" + std::to_string(held.precision - held.scale);
}

std::string notANumber(std::string_view text, DecimalType type, std::string_view column)
{
    std::string shown(text.substr(0, 40));
    // If the first byte left out continues a UTF-8 character, bytes are dropped until the cut
    // falls before that character's lead byte.
    while (shown.size() < text.size() && !shown.empty() && (static_cast<unsigned char>(text[shown.size()]) & 0xC0) == 0x80)
        shown.pop_back();  // not inside a character
    return "invalid input for " + std::string(column) + " " + typeText(type) + ": '" + shown
         + (shown.size() < text.size() ? "...'" : "'") + " is not a number";
}

}  // namespace data
