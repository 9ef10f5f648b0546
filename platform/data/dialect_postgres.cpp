// SQL Server statements in PostgreSQL's form: the functions through
// extract, intervals, to_char and numeric casts; parameters, quoted names
// and collations in PostgreSQL's terms; create table in its column types.
#include "dialect_p.h"

#include "data/decimal.h"
#include "data/dialect.h"

#include <iterator>

namespace data::dialect::detail {

namespace pg {

namespace {

std::string ts(const std::string& x) { return "cast(" + x + " as timestamp)"; }
std::string epochDiv(const std::string& x, int by)
{
    return "cast(floor(extract(epoch from " + ts(x) + ")/" + std::to_string(by) + ") as bigint)";
}

}  // namespace

std::string text(const std::string& x) { return "cast(" + x + " as text)"; }
std::string extract(const char* field, const std::string& x)
{
    return "cast(extract(" + std::string(field) + " from " + ts(x) + ") as integer)";
}

std::string dateDiff(Unit unit, const std::string& a, const std::string& b)
{
    switch (unit) {
    case Unit::Day: return "(cast(" + b + " as date)-cast(" + a + " as date))";
    case Unit::Month:
        return "((" + extract("year", b) + "-" + extract("year", a) + ")*12+" + extract("month", b) + "-"
            + extract("month", a) + ")";
    case Unit::Year: return "(" + extract("year", b) + "-" + extract("year", a) + ")";
    case Unit::Hour: return "(" + epochDiv(b, 3600) + "-" + epochDiv(a, 3600) + ")";
    case Unit::Minute: return "(" + epochDiv(b, 60) + "-" + epochDiv(a, 60) + ")";
    case Unit::Second: return "(" + epochDiv(b, 1) + "-" + epochDiv(a, 1) + ")";
    default: unsupported("datediff by this date part");
    }
}

// Months are added as SQL Server adds them: PostgreSQL also keeps the day or
// takes the last day of a shorter month.
std::string dateAdd(Unit unit, const std::string& n, const std::string& d)
{
    const auto add = [&](const char* step) {
        return "cast(" + ts(d) + "+cast(" + n + " as integer)*interval '" + step + "' as timestamp(0))";
    };
    switch (unit) {
    case Unit::Day: return add("1 day");
    case Unit::Week: return add("7 days");
    case Unit::Hour: return add("1 hour");
    case Unit::Minute: return add("1 minute");
    case Unit::Second: return add("1 second");
    case Unit::Month: return add("1 month");
    case Unit::Year: return add("1 year");
    default: unsupported("dateadd by this date part");
    }
}

std::string datePartOf(Unit unit, const std::string& x)
{
    switch (unit) {
    case Unit::Year: return extract("year", x);
    case Unit::Month: return extract("month", x);
    case Unit::Day: return extract("day", x);
    case Unit::Hour: return extract("hour", x);
    case Unit::Minute: return extract("minute", x);
    case Unit::Second: return "cast(floor(extract(second from " + ts(x) + ")) as integer)";
    case Unit::DayOfYear: return extract("doy", x);
    case Unit::Weekday: return "(" + extract("dow", x) + "+1)";
    default: unsupported("datepart by week");
    }
}

Node convertTo(const Nodes& type, const std::string& x, const Nodes* styleArg)
{
    const Conversion c = conversion(type, styleArg);
    switch (c.kind) {
    case Conversion::Text: return raw(text(x), true);
    case Conversion::DatedText: {
        std::string r = "to_char(" + ts(x) + ",'" + std::string(c.style->toChar) + "')";
        if (isPlainInteger(c.length()))
            r = "left(" + r + "," + c.length() + ")";
        return raw(r, true);
    }
    case Conversion::DateTime: return raw("cast(" + x + " as timestamp(0))", false);
    case Conversion::Date: return raw("cast(cast(" + x + " as date) as timestamp(0))", false);
    case Conversion::Integer: return raw("cast(trunc(cast(" + x + " as numeric)) as bigint)", false);
    case Conversion::Decimal: return raw("round(cast(" + x + " as numeric)," + c.scale() + ")", false);
    case Conversion::Money: return raw("round(cast(" + x + " as numeric),4)", false);
    case Conversion::Float: return raw("cast(" + x + " as double precision)", false);
    }
    unsupported("conversion to " + c.type.name);
}

}  // namespace pg

// Names as the statement spells them, once per name whatever its case.
std::vector<std::string> spellings(const std::vector<Token>& tokens)
{
    std::vector<std::string> out;
    for (const Token& t : tokens) {
        const bool name = t.kind == Tok::Name || (t.kind == Tok::Word && t.text[0] != '@' && t.text[0] != '#');
        if (!name || t.text.empty())
            continue;
        if (std::none_of(out.begin(), out.end(), [&](const std::string& s) { return iequals(s, t.text); }))
            out.push_back(t.text);
    }
    return out;
}

// Leaves in PostgreSQL's terms before any rewrite: :name parameters become
// $n, quoted names fold to lower case as unquoted ones do (names compare
// without letter case on the mill's server), and every text collation is
// the layer's case- and trailing-blank-insensitive one.
void postgresLeaves(Nodes& v, std::vector<std::string>& params)
{
    for (std::size_t i = 0; i < v.size(); ++i) {
        Node& n = v[i];
        if (n.kind == Node::Group || n.kind == Node::Case) {
            postgresLeaves(n.kids, params);
            continue;
        }
        if (n.kind != Node::Leaf)
            continue;
        if (n.tok.kind == Tok::Param) {
            const std::string name = n.tok.text.substr(1);
            auto it = std::find_if(params.begin(), params.end(), [&](const std::string& p) { return iequals(p, name); });
            if (it == params.end())
                it = params.insert(params.end(), name);
            n.tok.text = "$" + std::to_string(it - params.begin() + 1);
        } else if (n.tok.kind == Tok::Name) {
            n.tok.text = lower(n.tok.text);
        } else if (isLeaf(n, Tok::Word) || isLeaf(n, Tok::Name)) {
            const std::size_t p = prevSig(v, i);
            // RTRIM (bytes, trailing blanks ignored) is "C" on blank-padded text.
            if (p < v.size() && isWord(v[p], "collate") && isLeaf(n, Tok::Word) && iequals(n.tok.text, "RTRIM"))
                n = leaf(Tok::Name, "C");
            else if (p < v.size() && isWord(v[p], "collate") && !iequals(n.tok.text, "C") && !iequals(n.tok.text, "POSIX"))
                n = leaf(Tok::Word, std::string(kTextCollation));
        }
    }
}

namespace {

// A column of a create table: the column item[c] of type item[t] in
// PostgreSQL's type, numbers kept finite, autoincrement as an identity.
void postgresColumn(Nodes& item, std::size_t c, std::size_t t)
{
    static constexpr std::array<std::string_view, 6> textTypes = {"text", "clob", "varchar", "nvarchar", "char", "nchar"};
    const std::string type = lower(item[t].tok.text);
    const std::size_t len = nextSig(item, t + 1);
    if (oneOf(type, textTypes)) {
        item[t] = leaf(Tok::Word, "bpchar");  // text sizes are not enforced, as on SQLite
        if (len < item.size() && item[len].kind == Node::Group)
            item.erase(item.begin() + std::ptrdiff_t(len));
    } else if (type == "datetime" || type == "smalldatetime" || type == "date") {
        item[t] = leaf(Tok::Word, "timestamp(0)");
    } else if (type == "real" || type == "float" || type == "double") {
        item[t] = leaf(Tok::Word, "double precision");
    } else if (type == "bit") {
        item[t] = leaf(Tok::Word, "integer");
    } else if (type == "decimal" || type == "numeric") {
        // The precision the embedded engine's guards keep too (decimal.h).
        if (const auto declared = parseDecimalType(type + (len < item.size() ? sql({item[len]}) : std::string()))) {
            const DecimalType held = heldDecimalType(*declared);
            item[t] = leaf(Tok::Word, "numeric(" + std::to_string(held.precision) + "," + std::to_string(held.scale)
                                          + ")");
            item.erase(item.begin() + std::ptrdiff_t(len));
        }
        // The server's numeric takes NaN, which no column of ours holds.
        const std::string column = isLeaf(item[c], Tok::Name) ? "\"" + lower(item[c].tok.text) + "\""
                                                               : item[c].tok.text;
        item.push_back(raw(" check (" + column + " <> 'NaN')", false));
    }
    for (std::size_t k = t + 1; k < item.size(); ++k) {
        if (isWord(item[k], "autoincrement")) {
            item[k] = leaf(Tok::Space, "");
            item[t] = leaf(Tok::Word, item[t].tok.text + " generated by default as identity");
        }
    }
}

}  // namespace

// create table: the embedded engine's column types in PostgreSQL's, numbers
// kept finite; the table's and columns' names as written go to `created`.
void postgresTable(Nodes& v, std::vector<std::string>& created)
{
    std::size_t i = nextSig(v, 0);                  // create
    i = nextSig(v, i + 1);                          // table
    std::size_t name = nextSig(v, i + 1);
    while (name < v.size() && (isWord(v[name], "if") || isWord(v[name], "not") || isWord(v[name], "exists")))
        name = nextSig(v, name + 1);
    const std::size_t g = nextSig(v, name + 1);
    if (name >= v.size() || g >= v.size() || v[g].kind != Node::Group)
        return;
    created.push_back(v[name].tok.text);
    static constexpr std::array<std::string_view, 5> constraints = {"primary", "unique", "check", "foreign", "constraint"};
    Nodes out;
    for (Nodes& item : splitArgs(v[g].kids)) {
        const std::size_t c = nextSig(item, 0);
        const std::size_t t = nextSig(item, c + 1);
        if (c < item.size() && !oneOf(item[c].tok.text, constraints) && t < item.size() && isLeaf(item[t], Tok::Word)) {
            created.push_back(item[c].tok.text);
            postgresColumn(item, c, t);
        }
        if (!out.empty())
            out.push_back(leaf(Tok::Comma, ","));
        std::move(item.begin(), item.end(), std::back_inserter(out));
    }
    v[g].kids = std::move(out);
}

}  // namespace data::dialect::detail
