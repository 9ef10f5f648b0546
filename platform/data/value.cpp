/*
 * Converts, coerces and compares the typed values of the data layer. The conversions switch on the
 * variant's index, so their case numbers must follow the order of the alternatives in value.h.
 * Text passes through one strict number parser. Coercion builds on the conversions and adds its
 * own rule for blank text; comparison tries numbers and dates first and falls back to text.
 */
#include "value.h"

#include "decimal.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstdio>

namespace data {

double round4(double v) { return roundDecimal(v, 4); }

namespace {

// Succeeds only if strtod consumes the trimmed text to its end: "12x" stops early and fails.
// "1e400" fails through errno, which strtod sets but does not clear, hence the reset before the
// call. For blank text out stays unset.
bool parseNumber(std::string_view s, double& out)
{
    std::string t = text::trim(s);
    if (t.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtod(t.c_str(), &end);
    return end == t.c_str() + t.size() && errno == 0;
}

std::string formatNumber(double d)
{
    // Whole numbers below 1e15 print plain, 3.0 as "3"; others get 15 significant digits, which
    // hides binary rounding: 0.1 + 0.2 gives "0.3".
    if (d == std::floor(d) && std::fabs(d) < 1e15) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.0f", d);
        return buf;
    }
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15g", d);
    return buf;
}

}  // namespace

FieldType Value::type() const
{
    switch (v_.index()) {
    case 1: return FieldType::Boolean;
    case 2: return FieldType::Integer;
    case 3: return FieldType::Number;
    case 4: return FieldType::Text;
    case 5: return FieldType::DateTime;
    default: return FieldType::Unknown;
    }
}

std::string Value::asString() const
{
    switch (v_.index()) {
    case 1: return std::get<bool>(v_) ? "True" : "False";
    case 2: return std::to_string(std::get<std::int64_t>(v_));
    case 3: return formatNumber(std::get<double>(v_));
    case 4: return std::get<std::string>(v_);
    case 5: {
        const DateTime& d = std::get<DateTime>(v_);
        return d.hasTime() ? d.toIsoString() : d.toDateString();
    }
    default: return {};
    }
}

std::int64_t Value::asInteger() const
{
    switch (v_.index()) {
    case 1: return std::get<bool>(v_) ? 1 : 0;
    case 2: return std::get<std::int64_t>(v_);
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3. Numeric text below follows the
    // same rule.
    case 3: return std::int64_t(std::llround(std::get<double>(v_)));
    case 4: {
        double d;
        if (text::trim(std::get<std::string>(v_)).empty())
            return 0;
        if (!parseNumber(std::get<std::string>(v_), d))
            throw Error("'" + std::get<std::string>(v_) + "' is not a valid integer value");
        return std::int64_t(std::llround(d));
    }
    // The cast drops the time of day: 45000.75 days give 45000.
    case 5: return std::int64_t(std::get<DateTime>(v_).toOleDays());
    default: return 0;
    }
}

double Value::asFloat() const
{
    switch (v_.index()) {
    case 1: return std::get<bool>(v_) ? 1 : 0;
    case 2: return double(std::get<std::int64_t>(v_));
    case 3: return std::get<double>(v_);
    case 4: {
        double d;
        if (text::trim(std::get<std::string>(v_)).empty())
            return 0;
        if (!parseNumber(std::get<std::string>(v_), d))
            throw Error("'" + std::get<std::string>(v_) + "' is not a valid floating point value");
        return d;
    }
    case 5: return std::get<DateTime>(v_).toOleDays();
    default: return 0;
    }
}

bool Value::asBoolean() const
{
    switch (v_.index()) {
    case 1: return std::get<bool>(v_);
    case 2: return std::get<std::int64_t>(v_) != 0;
    case 3: return std::get<double>(v_) != 0;
    // Text is held to a stricter rule than numbers: integer 2 is true, but the text "2" throws.
    case 4: {
        std::string t = text::trim(std::get<std::string>(v_));
        if (text::equalsNoCase(t, "true") || t == "1")
            return true;
        if (t.empty() || text::equalsNoCase(t, "false") || t == "0")
            return false;
        throw Error("'" + t + "' is not a valid boolean value");
    }
    default: return false;
    }
}

DateTime Value::asDateTime() const
{
    switch (v_.index()) {
    case 5: return std::get<DateTime>(v_);
    case 4: {
        if (text::trim(std::get<std::string>(v_)).empty())
            return DateTime::fromParts(1899, 12, 30);
        auto d = DateTime::parse(std::get<std::string>(v_));
        if (!d)
            throw Error("'" + std::get<std::string>(v_) + "' is not a valid date");
        return *d;
    }
    case 0: return DateTime::fromParts(1899, 12, 30);
    default: {
        // A number is a day count from 1899-12-30, as the mill's stored data has dates.
        double days = asFloat();
        // Shifts the day count, then scales days to milliseconds: 25569.5 gives 43200000. Rounding
        // absorbs the error of the fraction.
        return DateTime::fromMsecs(std::int64_t(std::llround((days - 25569.0) * 86400000.0)));
    }
    }
}

// Blank text becomes null for integer, number and date fields, although asInteger() and asFloat()
// alone would give 0; for a boolean field it becomes false. Null stays null whatever the target,
// and text that cannot be converted throws Error.
Value coerce(const Value& v, FieldType to)
{
    if (v.isNull() || v.type() == to)
        return v;
    switch (to) {
    case FieldType::Boolean: return Value(v.asBoolean());
    case FieldType::Integer:
        if (const std::string* s = v.textIf(); s && text::trim(*s).empty())
            return Value();
        return Value(v.asInteger());
    case FieldType::Number:
        if (const std::string* s = v.textIf(); s && text::trim(*s).empty())
            return Value();
        return Value(v.asFloat());
    case FieldType::DateTime:
        if (const std::string* s = v.textIf(); s && text::trim(*s).empty())
            return Value();
        return Value(v.asDateTime());
    case FieldType::Text: return Value(v.asString());
    default: return v;
    }
}

namespace {

int sign(double d) { return d < 0 ? -1 : (d > 0 ? 1 : 0); }

bool isNumeric(const Value& v)
{
    auto t = v.type();
    return t == FieldType::Integer || t == FieldType::Number || t == FieldType::Boolean;
}

}  // namespace

int compareValues(const Value& a, const Value& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    // Booleans count as numbers, so true equals 1.
    if (isNumeric(a) && isNumeric(b))
        return sign(a.asFloat() - b.asFloat());
    if (a.type() == FieldType::DateTime || b.type() == FieldType::DateTime) {
        // Text that is no date makes asDateTime() throw; the pair is then ordered as text and the
        // comparison still gives a result.
        try {
            return a.asDateTime() < b.asDateTime() ? -1 : (b.asDateTime() < a.asDateTime() ? 1 : 0);
        } catch (const Error&) {
            // fall through to text comparison
        }
    }
    // A number against numeric text compares by value, so 10 sorts after "9". Two texts skip this
    // step, and there "10" comes before "9".
    if (isNumeric(a) || isNumeric(b)) {
        double x, y;
        if (parseNumber(a.asString(), x) && parseNumber(b.asString(), y))
            return sign(x - y);
    }
    return text::compareNoCase(text::trimRight(a.asString()), text::trimRight(b.asString()));
}

}  // namespace data
