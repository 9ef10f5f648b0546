// The SQL Server functions: the date parts and conversions their arguments
// name, and the table of each function's form on either engine.
#include "dialect_p.h"

#include "data/value.h"

#include <cctype>

namespace data::dialect::detail {

namespace {

// conversion() compares the first column with the style as written and hands out a pointer into
// this table, so the rows need static storage. The width has to match what the format prints: %f
// gives seconds with three decimals, so style 121 makes 10 + 1 + 12 = 23 characters. The quotes
// around T make to_char copy it instead of reading it as a pattern.
constexpr std::array<DateStyle, 17> dateStyles = {{
    {20, "%Y-%m-%d %H:%M:%S", 19, "YYYY-MM-DD HH24:MI:SS"},
    {120, "%Y-%m-%d %H:%M:%S", 19, "YYYY-MM-DD HH24:MI:SS"},
    {21, "%Y-%m-%d %H:%M:%f", 23, "YYYY-MM-DD HH24:MI:SS.MS"},
    {121, "%Y-%m-%d %H:%M:%f", 23, "YYYY-MM-DD HH24:MI:SS.MS"},
    {23, "%Y-%m-%d", 10, "YYYY-MM-DD"},
    {126, "%Y-%m-%dT%H:%M:%f", 23, "YYYY-MM-DD\"T\"HH24:MI:SS.MS"},
    {101, "%m/%d/%Y", 10, "MM/DD/YYYY"},
    {102, "%Y.%m.%d", 10, "YYYY.MM.DD"},
    {103, "%d/%m/%Y", 10, "DD/MM/YYYY"},
    {104, "%d.%m.%Y", 10, "DD.MM.YYYY"},
    {105, "%d-%m-%Y", 10, "DD-MM-YYYY"},
    {110, "%m-%d-%Y", 10, "MM-DD-YYYY"},
    {111, "%Y/%m/%d", 10, "YYYY/MM/DD"},
    {112, "%Y%m%d", 8, "YYYYMMDD"},
    {8, "%H:%M:%S", 8, "HH24:MI:SS"},
    {108, "%H:%M:%S", 8, "HH24:MI:SS"},
    {24, "%H:%M:%S", 8, "HH24:MI:SS"}}};

// Reads one word and an optional group of parameters, skipping blanks and comments between them.
// decimal(10, 2) gives the name decimal and the params 10 and 2; the parameters themselves are not
// checked here.
TypeName typeName(const Nodes& v)
{
    const std::size_t i = nextSig(v, 0);
    if (i >= v.size() || !isLeaf(v[i], Tok::Word))
        unsupported("conversion to '" + sql(v) + "'");
    TypeName t{lower(v[i].tok.text), {}};
    std::size_t k = nextSig(v, i + 1);
    if (k < v.size() && v[k].kind == Node::Group) {
        for (const Nodes& p : splitArgs(v[k].kids))
            t.params.push_back(lower(sql(p)));
        k = nextSig(v, k + 1);
    }
    // Whatever follows the name and its parameters, such as the second word of double precision,
    // refuses the type rather than being dropped.
    if (k != v.size())
        unsupported("conversion to '" + sql(v) + "'");
    return t;
}

Unit datePart(const Nodes& arg)
{
    const std::size_t i = nextSig(arg, 0);
    if (i >= arg.size() || !isLeaf(arg[i], Tok::Word) || nextSig(arg, i + 1) != arg.size())
        unsupported("date part '" + sql(arg) + "'");
    static const std::array<std::pair<std::string_view, Unit>, 22> units = {{
        {"year", Unit::Year}, {"yy", Unit::Year}, {"yyyy", Unit::Year},
        {"month", Unit::Month}, {"mm", Unit::Month}, {"m", Unit::Month},
        {"day", Unit::Day}, {"dd", Unit::Day}, {"d", Unit::Day},
        {"week", Unit::Week}, {"wk", Unit::Week}, {"ww", Unit::Week},
        {"hour", Unit::Hour}, {"hh", Unit::Hour},
        {"minute", Unit::Minute}, {"mi", Unit::Minute}, {"n", Unit::Minute},
        {"second", Unit::Second}, {"ss", Unit::Second}, {"s", Unit::Second},
        {"dayofyear", Unit::DayOfYear}, {"weekday", Unit::Weekday}}};
    // Short forms lie close together: m and mm are months, mi and n are minutes. A name in none of
    // the lists, quarter for one, ends in the refusal below.
    for (const auto& [name, unit] : units)
        if (iequals(arg[i].tok.text, name))
            return unit;
    if (iequals(arg[i].tok.text, "dy") || iequals(arg[i].tok.text, "y"))
        return Unit::DayOfYear;
    if (iequals(arg[i].tok.text, "dw"))
        return Unit::Weekday;
    unsupported("date part '" + arg[i].tok.text + "'");
}

}  // namespace

// Digits only: an empty string, a sign, a blank or a decimal point makes it false. The length is
// not limited, so true does not promise that the number fits an int.
bool isPlainInteger(const std::string& s)
{
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// The type is classified first because it decides what a style may be: a text type takes any row
// of dateStyles, a date type only the ISO ones, and the other types none. The result keeps the
// full TypeName, so bigint and tinyint both come out as Integer but can still be told apart.
Conversion conversion(const Nodes& type, const Nodes* styleArg)
{
    static constexpr std::array<std::string_view, 7> textTypes = {"varchar", "nvarchar", "char", "nchar", "text", "ntext", "sysname"};
    static constexpr std::array<std::string_view, 6> intTypes = {"int", "integer", "bigint", "smallint", "tinyint", "bit"};
    TypeName t = typeName(type);
    const std::string style = styleArg ? sql(*styleArg) : std::string();
    if (oneOf(t.name, textTypes)) {
        if (style.empty())
            return {Conversion::Text, std::move(t)};
        // The style is compared as text, so only the literal number matches: 120 finds its row,
        // while 100 + 20 or a parameter is refused.
        const auto s = std::find_if(dateStyles.begin(), dateStyles.end(),
                                    [&](const DateStyle& d) { return std::to_string(d.style) == style; });
        if (s == dateStyles.end())
            unsupported("convert with style " + style);
        return {Conversion::DatedText, std::move(t), &*s};
    }
    if (t.name == "datetime" || t.name == "smalldatetime" || t.name == "datetime2" || t.name == "date") {
        static constexpr std::array<std::string_view, 7> isoStyles = {"20", "120", "21", "121", "23", "126", ""};
        // The numbered styles taken here put the year first; 103, though a row of dateStyles, is
        // refused because its text starts with the day.
        if (!oneOf(style, isoStyles))
            unsupported("convert to a date with style " + style);
        const Conversion::Kind kind = t.name == "date" ? Conversion::Date : Conversion::DateTime;
        return {kind, std::move(t)};
    }
    if (!style.empty())
        unsupported("convert to " + t.name + " with a style");
    if (oneOf(t.name, intTypes))
        return {Conversion::Integer, std::move(t)};
    if (t.name == "decimal" || t.name == "numeric")
        return {Conversion::Decimal, std::move(t)};
    if (t.name == "money" || t.name == "smallmoney")
        return {Conversion::Money, std::move(t)};
    if (t.name == "float" || t.name == "real")
        return {Conversion::Float, std::move(t)};
    unsupported("conversion to " + t.name);
}

// ------------------------------------------------------- function table

namespace {

using Args = std::vector<Nodes>;
using CallRewrite = Node (*)(const std::string& name, const Args& args);

// One SQL Server function with a given number of arguments (-1: any) and
// its form on each engine; a null rewrite keeps the call as written. Rows
// marked `embedded` name functions of SQLite, the only ones rewritten in
// statements written for the embedded engine.
struct FunctionRewrite {
    std::string_view name;
    // A name may stand in several rows with different counts, as charindex and convert do;
    // rewriteCall takes the row whose count fits.
    int arity;
    // Called after the arguments are counted, so a row may index them up to its arity without a
    // check; a row of arity -1 has no such promise.
    CallRewrite sqlite;
    CallRewrite postgres;
    // Does not hide the row from SQL Server statements: an ifnull there is rewritten for
    // PostgreSQL as well.
    bool embedded = false;
};

// Nested calls are rewritten before the outer one, so the text returned here already holds their
// form for the target engine.
std::string arg(const Args& a, std::size_t i) { return sql(a[i]); }

// Declared to return Node, which it never does, so that it fits the CallRewrite pointers of the
// table.
[[noreturn]] Node refuse(const std::string& name, const Args&) { unsupported("function " + name + "()"); }

Node convertCall(const Args& a, Node (*to)(const Nodes&, const std::string&, const Nodes*))
{
    return to(a[0], arg(a, 1), a.size() == 3 ? &a[2] : nullptr);
}

// The argument arrives as one piece: in cast(x as decimal(10,2)) the comma sits inside the type's
// own group, so splitArgs finds none at this level and the call counts one argument.
Node castCall(const Args& a, Node (*to)(const Nodes&, const std::string&, const Nodes*))
{
    const Nodes& v = a[0];
    // The first 'as' is the cast's own, since that of a nested cast lies inside a group or has
    // become raw text.
    const auto as = std::find_if(v.begin(), v.end(), [](const Node& n) { return isWord(n, "as"); });
    if (as == v.end())
        throw Error("cast without 'as' in SQL statement");
    return to(Nodes(as + 1, v.end()), sql(Nodes(v.begin(), as)), nullptr);
}

// Three functions share this rewrite and the name tells them apart: on PostgreSQL the lowered name
// is itself the field to extract, on SQLite it selects a strftime pattern, with day as the
// remaining case.
Node yearMonthDay(const std::string& name, const Args& a, bool postgres)
{
    const std::string fn = lower(name);
    if (postgres)
        return raw(pg::extract(fn.c_str(), arg(a, 0)), false);
    return raw(sqlite::field(fn == "year" ? "%Y" : fn == "month" ? "%m" : "%d", arg(a, 0)), false);
}

// The first row from the top that fits by name and count wins. The lambdas capture nothing, which
// lets them convert to plain function pointers. The flag given to raw() records whether the result
// is text, which later decides whether a '+' beside it becomes '||'; dateadd is text on SQLite but
// not on PostgreSQL.
const FunctionRewrite kFunctions[] = {
    {"isnull", 2,
     // A function's result has no collation on SQLite: text compares as the server's would only with CI_AS.
     [](const std::string&, const Args& a) {
         const bool textual = isTextOperand(a[0]) || isTextOperand(a[1]);
         return raw("ifnull(" + arg(a, 0) + "," + arg(a, 1) + ")" + (textual ? " collate CI_AS" : ""), textual);
     },
     [](const std::string&, const Args& a) {
         return raw("coalesce(" + arg(a, 0) + "," + arg(a, 1) + ")", isTextOperand(a[0]) || isTextOperand(a[1]));
     }},
    // len ignores trailing blanks
    {"len", 1, [](const std::string&, const Args& a) { return raw("length(rtrim(" + arg(a, 0) + "))", false); },
     [](const std::string&, const Args& a) { return raw("length(rtrim(" + pg::text(arg(a, 0)) + "))", false); }},
    {"substring", 3,
     [](const std::string&, const Args& a) { return raw("substr(" + arg(a, 0) + "," + arg(a, 1) + "," + arg(a, 2) + ")", true); },
     [](const std::string&, const Args& a) {
         return raw("substr(" + pg::text(arg(a, 0)) + "," + arg(a, 1) + "," + arg(a, 2) + ")", true);
     }},
    // Substring searches need a deterministic collation on PostgreSQL.
    {"charindex", 2, [](const std::string&, const Args& a) { return raw("instr(" + arg(a, 1) + "," + arg(a, 0) + ")", false); },
     [](const std::string&, const Args& a) {
         // charindex names the text sought first and strpos the text searched first, so the
         // arguments change places: charindex('b', name) looks for 'b' in name.
         return raw("strpos(" + pg::text(arg(a, 1)) + " collate \"C\"," + pg::text(arg(a, 0)) + ")", false);
     }},
    {"charindex", 3, [](const std::string&, const Args&) -> Node { unsupported("charindex with a start position"); },
     [](const std::string&, const Args&) -> Node { unsupported("charindex with a start position"); }},
    {"left", 2, [](const std::string&, const Args& a) { return raw("substr(" + arg(a, 0) + ",1," + arg(a, 1) + ")", true); },
     [](const std::string&, const Args& a) { return raw("left(" + pg::text(arg(a, 0)) + "," + arg(a, 1) + ")", true); }},
    {"right", 2,
     [](const std::string&, const Args& a) {
         // The minus sign is put before the length as written, so with n + 1 it would cover n
         // alone and give -n + 1.
         if (!isPlainInteger(arg(a, 1)))
             unsupported("right() with a computed length");
         // A negative start counts from the end: right('abcdef', 2) becomes substr('abcdef',-2)
         // and gives 'ef'. Zero needs its own case, as substr with a start of 0 and no length
         // returns the whole string.
         return raw(arg(a, 1) == "0" ? "''" : "substr(" + arg(a, 0) + ",-" + arg(a, 1) + ")", true);
     },
     [](const std::string&, const Args& a) {
         // PostgreSQL reads a negative length as all but the first characters; taking digits only
         // keeps that reading out and refuses the same lengths as on SQLite.
         if (!isPlainInteger(arg(a, 1)))
             unsupported("right() with a computed length");
         return raw("right(" + pg::text(arg(a, 0)) + "," + arg(a, 1) + ")", true);
     }},
    {"replace", 3, nullptr,
     [](const std::string&, const Args& a) {
         return raw("replace(" + pg::text(arg(a, 0)) + " collate \"C\"," + pg::text(arg(a, 1)) + "," + pg::text(arg(a, 2)) + ")",
                    true);
     }},
    {"convert", 2, [](const std::string&, const Args& a) { return convertCall(a, sqlite::convertTo); },
     [](const std::string&, const Args& a) { return convertCall(a, pg::convertTo); }},
    {"convert", 3, [](const std::string&, const Args& a) { return convertCall(a, sqlite::convertTo); },
     [](const std::string&, const Args& a) { return convertCall(a, pg::convertTo); }},
    {"cast", 1, [](const std::string&, const Args& a) { return castCall(a, sqlite::convertTo); },
     [](const std::string&, const Args& a) { return castCall(a, pg::convertTo); }},
    {"datediff", 3,
     [](const std::string&, const Args& a) { return raw(sqlite::dateDiff(datePart(a[0]), arg(a, 1), arg(a, 2)), false); },
     [](const std::string&, const Args& a) { return raw(pg::dateDiff(datePart(a[0]), arg(a, 1), arg(a, 2)), false); }},
    {"dateadd", 3,
     [](const std::string&, const Args& a) { return raw(sqlite::dateAdd(datePart(a[0]), arg(a, 1), arg(a, 2)), true); },
     [](const std::string&, const Args& a) { return raw(pg::dateAdd(datePart(a[0]), arg(a, 1), arg(a, 2)), false); }},
    {"datepart", 2, [](const std::string&, const Args& a) { return raw(sqlite::datePartOf(datePart(a[0]), arg(a, 1)), false); },
     [](const std::string&, const Args& a) { return raw(pg::datePartOf(datePart(a[0]), arg(a, 1)), false); }},
    {"year", 1, [](const std::string& n, const Args& a) { return yearMonthDay(n, a, false); },
     [](const std::string& n, const Args& a) { return yearMonthDay(n, a, true); }},
    {"month", 1, [](const std::string& n, const Args& a) { return yearMonthDay(n, a, false); },
     [](const std::string& n, const Args& a) { return yearMonthDay(n, a, true); }},
    {"day", 1, [](const std::string& n, const Args& a) { return yearMonthDay(n, a, false); },
     [](const std::string& n, const Args& a) { return yearMonthDay(n, a, true); }},
    // getdate() is a function registered with SQLite; the server's clock on PostgreSQL.
    {"getdate", 0, nullptr,
     [](const std::string&, const Args&) { return raw("cast(clock_timestamp() as timestamp(0))", false); }},
    {"getutcdate", 0, [](const std::string&, const Args&) { return raw("datetime('now')", true); },
     [](const std::string&, const Args&) { return raw("cast(now() at time zone 'utc' as timestamp(0))", false); }},
    // SQLite's own names in statements written for the embedded engine.
    {"ifnull", 2, nullptr,
     [](const std::string&, const Args& a) { return raw("coalesce(" + arg(a, 0) + "," + arg(a, 1) + ")", false); }, true},
    {"last_insert_rowid", 0, nullptr, [](const std::string&, const Args&) { return raw("lastval()", false); }, true},
    {"datetime", 2, nullptr,
     [](const std::string&, const Args& a) {
         if (!iequals(arg(a, 0), "'now'") || !iequals(arg(a, 1), "'localtime'"))
             unsupported("datetime(" + arg(a, 0) + "," + arg(a, 1) + ")");
         return raw("cast(localtimestamp as timestamp(0))", false);
     }, true},
    {"stuff", -1, refuse, refuse}, {"patindex", -1, refuse, refuse}, {"replicate", -1, refuse, refuse},
    {"space", -1, refuse, refuse}, {"str", -1, refuse, refuse}, {"datename", -1, refuse, refuse},
    {"newid", -1, refuse, refuse}, {"isnumeric", -1, refuse, refuse}, {"isdate", -1, refuse, refuse},
    {"datalength", -1, refuse, refuse}, {"object_id", -1, refuse, refuse}, {"scope_identity", -1, refuse, refuse},
    {"ident_current", -1, refuse, refuse}, {"eomonth", -1, refuse, refuse}, {"format", -1, refuse, refuse},
    {"choose", -1, refuse, refuse}, {"string_agg", -1, refuse, refuse}, {"try_convert", -1, refuse, refuse},
    {"try_cast", -1, refuse, refuse}, {"parse", -1, refuse, refuse}, {"ascii", -1, refuse, refuse},
    {"reverse", -1, refuse, refuse},
};

}  // namespace

// The rewrite of a call for the engine, or nullopt when the call stays as written.
std::optional<Node> rewriteCall(const std::string& name, const Nodes& argNodes, Target target, bool native)
{
    // An empty pair of parentheses yields no arguments, which is how getdate() meets its arity of
    // 0.
    const Args args = splitArgs(argNodes);
    std::string arities;
    for (const FunctionRewrite& f : kFunctions) {
        if (!iequals(f.name, name) || (native && !f.embedded))
            continue;
        if (f.arity >= 0 && std::size_t(f.arity) != args.size()) {
            // Collected for the message alone: convert with one argument reads "takes 2 or 3
            // arguments".
            arities += (arities.empty() ? "" : " or ") + std::to_string(f.arity);
            continue;
        }
        const CallRewrite r = target == Target::Postgres ? f.postgres : f.sqlite;
        if (!r)
            return std::nullopt;
        return r(name, args);
    }
    // Reached when rows matched the name but none the count; a name without rows falls through and
    // stays as written.
    if (!arities.empty())
        throw Error("Function " + name + " takes " + arities + " arguments");
    return std::nullopt;
}

}  // namespace data::dialect::detail
