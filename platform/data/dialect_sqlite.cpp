// The SQL Server functions in SQLite's form: date arithmetic through
// strftime, julianday and date modifiers; conversions through cast, round
// and strftime patterns.
#include "dialect_p.h"

#include <cctype>

namespace data::dialect::detail::sqlite {

namespace {

// Builds SQLite expression text by pasting operands, already rendered as SQL, into templates;
// nothing here runs the SQL. dateDiff, dateAdd, datePartOf and convertTo choose a template by date
// unit or conversion kind, and hand units they have no template for to unsupported. Most of the
// date work rests on strftime cast to an integer, so a null operand gives a null result. The
// functions share no state, and an operand may appear several times in one result.
std::string seconds(const std::string& x) { return "cast(strftime('%s'," + x + ") as integer)"; }

// A date modifier "N unit" for n times factor units.
std::string modifier(const std::string& n, int factor, const char* unit)
{
    // An optional sign followed by digits alone counts as a literal. The last test turns away a
    // lone "-", which all_of accepts because nothing is left to check.
    const bool literal = !n.empty()
        && std::all_of(n.begin() + (n[0] == '-' || n[0] == '+' ? 1 : 0), n.end(),
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })
        && n.find_first_of("0123456789") != std::string::npos;
    // Folded here rather than in SQL: n "2" with factor 7 and unit "days" gives '14 days'.
    if (literal)
        return "'" + std::to_string(std::stoll(n) * factor) + " " + unit + "'";
    std::string count = "cast(" + n + " as integer)";
    if (factor != 1)
        count += "*" + std::to_string(factor);
    // The parentheses are needed because || binds tighter than * in SQLite; without them the unit
    // would be joined to the factor alone.
    return "(" + count + ")||' " + unit + "'";
}

// Months are added as SQL Server does: the day is kept, or the last day of
// the target month when that month is shorter; the time of day is kept.
std::string addMonths(const std::string& d, const std::string& m)
{
    // Going to the first of the month before adding keeps SQLite from rolling 31 January plus one
    // month over into March.
    const std::string target = "'start of month'," + m;
    // The smaller of the old day and the target month's last day, less one, is added to the first.
    // For 2024-01-31 plus one month that is min(31,29)-1 = 28 days after 2024-02-01, so
    // 2024-02-29. 'start of month' cleared the time, so time(d) adds it back.
    return "datetime(" + d + "," + target + ",(min(cast(strftime('%d'," + d + ") as integer),cast(strftime('%d',"
        + d + "," + target + ",'+1 month','-1 day') as integer))-1)||' days',time(" + d + "))";
}

}  // namespace

std::string field(const char* format, const std::string& x)
{
    return "cast(strftime('" + std::string(format) + "'," + x + ") as integer)";
}

// SQL Server counts the boundaries crossed between a and b.
std::string dateDiff(Unit unit, const std::string& a, const std::string& b)
{
    switch (unit) {
    // date() cuts off the time first, so 23:59 to 00:01 the next day counts as one day.
    case Unit::Day: return "cast(julianday(date(" + b + "))-julianday(date(" + a + ")) as integer)";
    case Unit::Month:
        // 2023-12-31 to 2024-01-01 gives (2024-2023)*12+1-12 = 1, though only a day has passed.
        return "((" + field("%Y", b) + "-" + field("%Y", a) + ")*12+" + field("%m", b) + "-" + field("%m", a) + ")";
    case Unit::Year: return "(" + field("%Y", b) + "-" + field("%Y", a) + ")";
    // Each side is divided before subtracting: 10:59 to 11:01 crosses one hour mark and gives 1,
    // where dividing the 120 second difference would give 0.
    case Unit::Hour: return "(" + seconds(b) + "/3600-" + seconds(a) + "/3600)";
    case Unit::Minute: return "(" + seconds(b) + "/60-" + seconds(a) + "/60)";
    case Unit::Second: return "(" + seconds(b) + "-" + seconds(a) + ")";
    default: unsupported("datediff by this date part");
    }
}

std::string dateAdd(Unit unit, const std::string& n, const std::string& d)
{
    switch (unit) {
    case Unit::Day: return "datetime(" + d + "," + modifier(n, 1, "days") + ")";
    case Unit::Week: return "datetime(" + d + "," + modifier(n, 7, "days") + ")";
    case Unit::Hour: return "datetime(" + d + "," + modifier(n, 1, "hours") + ")";
    case Unit::Minute: return "datetime(" + d + "," + modifier(n, 1, "minutes") + ")";
    case Unit::Second: return "datetime(" + d + "," + modifier(n, 1, "seconds") + ")";
    case Unit::Month: return addMonths(d, modifier(n, 1, "months"));
    // Years go through addMonths as twelve months to get the same day limit: 2024-02-29 plus one
    // year is 2025-02-28.
    case Unit::Year: return addMonths(d, modifier(n, 12, "months"));
    default: unsupported("dateadd by this date part");
    }
}

std::string datePartOf(Unit unit, const std::string& x)
{
    switch (unit) {
    case Unit::Year: return field("%Y", x);
    case Unit::Month: return field("%m", x);
    case Unit::Day: return field("%d", x);
    case Unit::Hour: return field("%H", x);
    case Unit::Minute: return field("%M", x);
    case Unit::Second: return field("%S", x);
    case Unit::DayOfYear: return field("%j", x);
    // %w numbers Sunday 0, so adding one gives Sunday 1 through Saturday 7.
    case Unit::Weekday: return "(" + field("%w", x) + "+1)";
    default: unsupported("datepart by week");
    }
}

Node convertTo(const Nodes& type, const std::string& x, const Nodes* styleArg)
{
    const Conversion c = conversion(type, styleArg);
    switch (c.kind) {
    case Conversion::Text: return raw("cast(" + x + " as text)", true);
    case Conversion::DatedText: {
        std::string r = "strftime('" + std::string(c.style->format) + "'," + x + ")";
        // The plain integer test must come first, since stoul throws on text that is no number. A
        // length of 10 on a 19 character style cuts to the date; a length at or above the width
        // needs no cut.
        if (isPlainInteger(c.length()) && std::stoul(c.length()) < c.style->width)
            r = "substr(" + r + ",1," + c.length() + ")";
        return raw(r, true);
    }
    // Flagged as text, unlike in the PostgreSQL form, because SQLite's date functions return text.
    case Conversion::DateTime: return raw("datetime(" + x + ")", true);
    case Conversion::Date: return raw("date(" + x + ")", true);
    case Conversion::Integer: return raw("cast(" + x + " as integer)", false);
    case Conversion::Decimal: return raw("round(cast(" + x + " as real)," + c.scale() + ")", false);
    case Conversion::Money: return raw("round(cast(" + x + " as real),4)", false);
    case Conversion::Float: return raw("cast(" + x + " as real)", false);
    }
    unsupported("conversion to " + c.type.name);
}

}  // namespace data::dialect::detail::sqlite
