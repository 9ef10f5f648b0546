// SQL Server statements on SQLite. The text is read as tokens (literals,
// bracketed names, comments and parentheses respected), parentheses and
// case ... end become nodes of a tree, and each level of the tree is
// rewritten bottom-up: dbo. prefixes and table hints dropped, functions
// mapped, select lists and top N rewritten, '+' on texts made '||'.
#include "data/dialect.h"

#include "data/value.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <iterator>

namespace data::dialect {

namespace {

enum class Target { Sqlite, Postgres };

// The engine of the statement being rewritten, for messages.
thread_local Target currentTarget = Target::Sqlite;

[[noreturn]] void unsupported(const std::string& what)
{
    throw Error(std::string("SQL Server construct not supported on ")
                + (currentTarget == Target::Postgres ? "PostgreSQL" : "SQLite") + ": " + what);
}

std::string lower(std::string_view s)
{
    std::string r(s);
    for (char& c : r)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

bool iequals(std::string_view a, std::string_view b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

template <std::size_t N>
bool oneOf(std::string_view word, const std::array<std::string_view, N>& set)
{
    return std::any_of(set.begin(), set.end(), [&](std::string_view w) { return iequals(word, w); });
}

// ---------------------------------------------------------------- tokens

enum class Tok { Space, Comment, Word, Name, String, Number, Param, Op, Open, Close, Comma, Semicolon, Dot };

struct Token {
    Tok kind;
    std::string text;  // Name: the name unquoted; String: the literal without an N prefix
    std::size_t pos = 0, end = 0;  // source range
};

bool identStart(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return std::isalpha(u) || c == '_' || c == '@' || c == '#' || u >= 0x80;
}

bool identChar(char c)
{
    return identStart(c) || std::isdigit(static_cast<unsigned char>(c)) || c == '$';
}

class Lexer {
public:
    explicit Lexer(std::string_view s) : s_(s) {}

    std::vector<Token> run()
    {
        std::vector<Token> out;
        while (i_ < s_.size()) {
            const std::size_t start = i_;
            Token t = next();
            t.pos = start;
            t.end = i_;
            out.push_back(std::move(t));
        }
        return out;
    }

private:
    char at(std::size_t k) const { return k < s_.size() ? s_[k] : '\0'; }

    Token take(Tok kind, std::size_t n)
    {
        Token t{kind, std::string(s_.substr(i_, n))};
        i_ += n;
        return t;
    }

    Token next()
    {
        const char c = s_[i_];
        if (std::isspace(static_cast<unsigned char>(c))) {
            std::size_t k = i_;
            while (k < s_.size() && std::isspace(static_cast<unsigned char>(s_[k])))
                ++k;
            return take(Tok::Space, k - i_);
        }
        if (c == '-' && at(i_ + 1) == '-') {
            const std::size_t nl = s_.find('\n', i_);
            return take(Tok::Comment, (nl == std::string_view::npos ? s_.size() : nl) - i_);
        }
        if (c == '/' && at(i_ + 1) == '*')
            return blockComment();
        if (c == '\'')
            return stringLiteral(i_);
        if ((c == 'N' || c == 'n') && at(i_ + 1) == '\'')
            return stringLiteral(i_ + 1);
        if (c == '[')
            return quotedName(']');
        if (c == '"')
            return quotedName('"');
        if (std::isdigit(static_cast<unsigned char>(c))
            || (c == '.' && std::isdigit(static_cast<unsigned char>(at(i_ + 1)))))
            return number();
        if (c == ':' && identStart(at(i_ + 1))) {
            std::size_t k = i_ + 1;
            while (k < s_.size() && identChar(s_[k]))
                ++k;
            return take(Tok::Param, k - i_);
        }
        if (identStart(c)) {
            std::size_t k = i_;
            while (k < s_.size() && identChar(s_[k]))
                ++k;
            return take(Tok::Word, k - i_);
        }
        switch (c) {
        case '(': return take(Tok::Open, 1);
        case ')': return take(Tok::Close, 1);
        case ',': return take(Tok::Comma, 1);
        case ';': return take(Tok::Semicolon, 1);
        case '.': return take(Tok::Dot, 1);
        default: break;
        }
        static constexpr std::array<std::string_view, 15> twoChar = {
            "<=", ">=", "<>", "!=", "!<", "!>", "||", "+=", "-=", "*=", "/=", "%=", "&=", "|=", "^="};
        const std::string_view two = s_.substr(i_, 2);
        if (std::find(twoChar.begin(), twoChar.end(), two) != twoChar.end())
            return take(Tok::Op, 2);
        if (std::string_view("+-*/%=<>&|^~!").find(c) != std::string_view::npos)
            return take(Tok::Op, 1);
        throw Error("Unexpected character '" + std::string(1, c) + "' in SQL statement");
    }

    Token blockComment()
    {
        std::size_t k = i_ + 2;
        int depth = 1;  // SQL Server nests block comments
        while (depth > 0) {
            if (k + 1 >= s_.size())
                throw Error("Unterminated comment in SQL statement");
            if (s_[k] == '/' && s_[k + 1] == '*') {
                ++depth;
                k += 2;
            } else if (s_[k] == '*' && s_[k + 1] == '/') {
                --depth;
                k += 2;
            } else {
                ++k;
            }
        }
        return take(Tok::Comment, k - i_);
    }

    Token stringLiteral(std::size_t quote)
    {
        std::size_t k = quote + 1;
        for (;;) {
            if (k >= s_.size())
                throw Error("Unterminated string literal in SQL statement");
            if (s_[k] == '\'') {
                if (at(k + 1) != '\'')
                    break;
                ++k;
            }
            ++k;
        }
        Token t{Tok::String, std::string(s_.substr(quote, k + 1 - quote))};
        i_ = k + 1;
        return t;
    }

    Token quotedName(char close)
    {
        std::string name;
        std::size_t k = i_ + 1;
        for (;;) {
            if (k >= s_.size())
                throw Error("Unterminated quoted name in SQL statement");
            if (s_[k] == close) {
                if (at(k + 1) != close)
                    break;
                ++k;
            }
            name += s_[k++];
        }
        i_ = k + 1;
        return Token{Tok::Name, name};
    }

    Token number()
    {
        std::size_t k = i_;
        const auto digits = [&] {
            while (k < s_.size() && std::isdigit(static_cast<unsigned char>(s_[k])))
                ++k;
        };
        if (s_[k] == '0' && (at(k + 1) == 'x' || at(k + 1) == 'X')) {
            k += 2;
            while (k < s_.size() && std::isxdigit(static_cast<unsigned char>(s_[k])))
                ++k;
            return take(Tok::Number, k - i_);
        }
        digits();
        if (at(k) == '.') {
            ++k;
            digits();
        }
        if ((at(k) == 'e' || at(k) == 'E')
            && (std::isdigit(static_cast<unsigned char>(at(k + 1)))
                || ((at(k + 1) == '+' || at(k + 1) == '-') && std::isdigit(static_cast<unsigned char>(at(k + 2)))))) {
            k += 2;
            digits();
        }
        return take(Tok::Number, k - i_);
    }

    std::string_view s_;
    std::size_t i_ = 0;
};

std::vector<Token> tokenize(std::string_view s) { return Lexer(s).run(); }

bool isSpaceTok(const Token& t) { return t.kind == Tok::Space || t.kind == Tok::Comment; }

std::vector<Token> significant(std::vector<Token> tokens)
{
    tokens.erase(std::remove_if(tokens.begin(), tokens.end(), isSpaceTok), tokens.end());
    return tokens;
}

bool isWordTok(const Token& t, std::string_view w) { return t.kind == Tok::Word && iequals(t.text, w); }

// ------------------------------------------------------------------ tree

// A leaf token, a parenthesised group (kids without the parentheses), a
// case ... end expression (kids with both words), or text already in
// SQLite's form (raw).
struct Node {
    enum Kind { Leaf, Group, Case, Raw } kind = Leaf;
    Token tok;
    std::vector<Node> kids;
    bool text = false;  // raw: the expression yields text
};

Node leaf(Tok kind, std::string text) { return Node{Node::Leaf, Token{kind, std::move(text)}, {}, false}; }
Node raw(std::string sql, bool text) { return Node{Node::Raw, Token{Tok::Word, std::move(sql)}, {}, text}; }
Node group(std::vector<Node> kids) { return Node{Node::Group, Token{Tok::Open, "("}, std::move(kids), false}; }

bool isSpace(const Node& n) { return n.kind == Node::Leaf && isSpaceTok(n.tok); }
bool isLeaf(const Node& n, Tok kind) { return n.kind == Node::Leaf && n.tok.kind == kind; }
bool isWord(const Node& n, std::string_view w) { return isLeaf(n, Tok::Word) && iequals(n.tok.text, w); }
bool isOp(const Node& n, std::string_view op) { return isLeaf(n, Tok::Op) && n.tok.text == op; }

using Nodes = std::vector<Node>;

std::size_t nextSig(const Nodes& v, std::size_t i)
{
    while (i < v.size() && isSpace(v[i]))
        ++i;
    return i;
}

std::size_t lastSig(const Nodes& v)
{
    for (std::size_t i = v.size(); i > 0; --i)
        if (!isSpace(v[i - 1]))
            return i - 1;
    return v.size();
}

std::size_t prevSig(const Nodes& v, std::size_t i)
{
    while (i > 0)
        if (!isSpace(v[--i]))
            return i;
    return v.size();
}

enum class Stop { Eof, Close, End };

Nodes parseNodes(const std::vector<Token>& t, std::size_t& i, Stop stop)
{
    Nodes out;
    while (i < t.size()) {
        const Token& tok = t[i];
        if (tok.kind == Tok::Open) {
            ++i;
            Node g = group(parseNodes(t, i, Stop::Close));
            if (i >= t.size())
                throw Error("Missing ')' in SQL statement");
            ++i;
            out.push_back(std::move(g));
        } else if (tok.kind == Tok::Close) {
            if (stop != Stop::Close)
                throw Error("Unbalanced ')' in SQL statement");
            return out;
        } else if (isWordTok(tok, "case")) {
            Node c{Node::Case, tok, {}, false};
            c.kids.push_back(Node{Node::Leaf, tok, {}, false});
            ++i;
            for (Node& k : parseNodes(t, i, Stop::End))
                c.kids.push_back(std::move(k));
            if (i >= t.size())
                throw Error("'case' without 'end' in SQL statement");
            c.kids.push_back(Node{Node::Leaf, t[i++], {}, false});
            out.push_back(std::move(c));
        } else if (isWordTok(tok, "end")) {
            if (stop != Stop::End)
                throw Error("'end' without 'case' in SQL statement");
            return out;
        } else {
            out.push_back(Node{Node::Leaf, tok, {}, false});
            ++i;
        }
    }
    if (stop == Stop::Close)
        throw Error("Missing ')' in SQL statement");
    return out;
}

void emit(const Nodes& v, std::string& out);

void emit(const Node& n, std::string& out)
{
    switch (n.kind) {
    case Node::Group:
        out += '(';
        emit(n.kids, out);
        out += ')';
        return;
    case Node::Case: emit(n.kids, out); return;
    case Node::Raw: out += n.tok.text; return;
    case Node::Leaf: break;
    }
    const Token& t = n.tok;
    switch (t.kind) {
    case Tok::Comment:
        if (t.text.rfind("/*", 0) == 0)
            out += ' ';
        return;  // a line comment's newline is the next space token
    case Tok::Name: {
        out += '"';
        for (char c : t.text) {
            if (c == '"')
                out += '"';
            out += c;
        }
        out += '"';
        return;
    }
    default: out += t.text;
    }
}

void emit(const Nodes& v, std::string& out)
{
    for (const Node& n : v)
        emit(n, out);
}

std::string trimmed(const std::string& s)
{
    const auto b = s.find_first_not_of(" \t\r\n\f\v");
    if (b == std::string::npos)
        return {};
    return s.substr(b, s.find_last_not_of(" \t\r\n\f\v") - b + 1);
}

std::string sql(const Nodes& v)
{
    std::string s;
    emit(v, s);
    return trimmed(s);
}

std::vector<Nodes> splitArgs(const Nodes& kids)
{
    std::vector<Nodes> args(1);
    for (const Node& n : kids) {
        if (isLeaf(n, Tok::Comma))
            args.emplace_back();
        else
            args.back().push_back(n);
    }
    if (args.size() == 1 && nextSig(args[0], 0) == args[0].size())
        args.clear();  // f()
    return args;
}

// ----------------------------------------------------------- text-ness

// Words that end an expression (a select list item, an operand chain).
constexpr std::array<std::string_view, 56> reserved = {
    "and", "or", "not", "like", "is", "in", "between", "exists", "as", "select", "from", "where", "on",
    "when", "then", "else", "end", "case", "group", "order", "by", "having", "union", "except",
    "intersect", "all", "distinct", "set", "values", "into", "join", "inner", "outer", "left", "right",
    "cross", "full", "asc", "desc", "escape", "limit", "update", "delete", "insert", "top", "with",
    "collate", "over", "partition", "percent", "ties", "apply", "pivot", "unpivot", "option", "for"};

bool isTextOperand(const Nodes& v);

bool hasConcat(const Nodes& v)
{
    return std::any_of(v.begin(), v.end(), [](const Node& n) { return isOp(n, "||"); });
}

bool caseIsText(const Nodes& kids)
{
    for (std::size_t i = 0; i < kids.size(); ++i) {
        if (!isWord(kids[i], "then") && !isWord(kids[i], "else"))
            continue;
        Nodes branch;
        for (std::size_t k = i + 1; k < kids.size(); ++k) {
            if (isWord(kids[k], "when") || isWord(kids[k], "else") || isWord(kids[k], "end"))
                break;
            branch.push_back(kids[k]);
        }
        if (hasConcat(branch) || isTextOperand(branch))
            return true;
    }
    return false;
}

// Does the operand (one term of a '+' chain) yield text: a string literal,
// a text function, a cast to text, or a group or case that does.
bool isTextOperand(const Nodes& v)
{
    static constexpr std::array<std::string_view, 15> textFunctions = {
        "rtrim", "ltrim", "trim", "upper", "lower", "replace", "substr", "getpinyin", "char", "nchar",
        "strftime", "date", "datetime", "time", "quote"};
    static constexpr std::array<std::string_view, 6> passThrough = {"ifnull", "coalesce", "nullif", "iif", "max", "min"};
    std::vector<const Node*> sig;
    for (const Node& n : v)
        if (!isSpace(n))
            sig.push_back(&n);
    if (sig.size() == 1) {
        const Node& n = *sig[0];
        switch (n.kind) {
        case Node::Raw: return n.text;
        case Node::Group: return hasConcat(n.kids) || isTextOperand(n.kids);
        case Node::Case: return caseIsText(n.kids);
        case Node::Leaf: return n.tok.kind == Tok::String;
        }
    }
    if (sig.size() == 2 && isLeaf(*sig[0], Tok::Word) && sig[1]->kind == Node::Group) {
        const std::string& name = sig[0]->tok.text;
        if (oneOf(name, textFunctions))
            return true;
        if (oneOf(name, passThrough)) {
            const auto args = splitArgs(sig[1]->kids);
            return std::any_of(args.begin(), args.end(), isTextOperand);
        }
    }
    return false;
}

bool isCall(const Nodes& v, std::string_view name)
{
    const std::size_t a = nextSig(v, 0);
    const std::size_t b = nextSig(v, a + 1);
    return b < v.size() && isWord(v[a], name) && v[b].kind == Node::Group && nextSig(v, b + 1) == v.size();
}

// ------------------------------------------------------------- functions

bool isPlainInteger(const std::string& s)
{
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}


enum class Unit { Year, Month, Day, Week, Hour, Minute, Second, DayOfYear, Weekday };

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
    for (const auto& [name, unit] : units)
        if (iequals(arg[i].tok.text, name))
            return unit;
    if (iequals(arg[i].tok.text, "dy") || iequals(arg[i].tok.text, "y"))
        return Unit::DayOfYear;
    if (iequals(arg[i].tok.text, "dw"))
        return Unit::Weekday;
    unsupported("date part '" + arg[i].tok.text + "'");
}

std::string field(const char* format, const std::string& x)
{
    return "cast(strftime('" + std::string(format) + "'," + x + ") as integer)";
}

std::string seconds(const std::string& x) { return "cast(strftime('%s'," + x + ") as integer)"; }

// SQL Server counts the boundaries crossed between a and b.
std::string dateDiff(Unit unit, const std::string& a, const std::string& b)
{
    switch (unit) {
    case Unit::Day: return "cast(julianday(date(" + b + "))-julianday(date(" + a + ")) as integer)";
    case Unit::Month:
        return "((" + field("%Y", b) + "-" + field("%Y", a) + ")*12+" + field("%m", b) + "-" + field("%m", a) + ")";
    case Unit::Year: return "(" + field("%Y", b) + "-" + field("%Y", a) + ")";
    case Unit::Hour: return "(" + seconds(b) + "/3600-" + seconds(a) + "/3600)";
    case Unit::Minute: return "(" + seconds(b) + "/60-" + seconds(a) + "/60)";
    case Unit::Second: return "(" + seconds(b) + "-" + seconds(a) + ")";
    default: unsupported("datediff by this date part");
    }
}

// A date modifier "N unit" for n times factor units.
std::string modifier(const std::string& n, int factor, const char* unit)
{
    const bool literal = !n.empty()
        && std::all_of(n.begin() + (n[0] == '-' || n[0] == '+' ? 1 : 0), n.end(),
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })
        && n.find_first_of("0123456789") != std::string::npos;
    if (literal)
        return "'" + std::to_string(std::stoll(n) * factor) + " " + unit + "'";
    std::string count = "cast(" + n + " as integer)";
    if (factor != 1)
        count += "*" + std::to_string(factor);
    return "(" + count + ")||' " + unit + "'";
}

// Months are added as SQL Server does: the day is kept, or the last day of
// the target month when that month is shorter; the time of day is kept.
std::string addMonths(const std::string& d, const std::string& m)
{
    const std::string target = "'start of month'," + m;
    return "datetime(" + d + "," + target + ",(min(cast(strftime('%d'," + d + ") as integer),cast(strftime('%d',"
        + d + "," + target + ",'+1 month','-1 day') as integer))-1)||' days',time(" + d + "))";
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
    case Unit::Weekday: return "(" + field("%w", x) + "+1)";
    default: unsupported("datepart by week");
    }
}

// A convert style of dates: its number, the strftime pattern and the width
// of its text on the embedded engine, the to_char pattern on PostgreSQL.
struct DateStyle {
    int style;
    const char* format;
    std::size_t width;
    const char* toChar;
};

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

struct TypeName {
    std::string name;                 // lower case
    std::vector<std::string> params;  // varchar(10) -> {"10"}
};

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
    if (k != v.size())
        unsupported("conversion to '" + sql(v) + "'");
    return t;
}

// What a convert or a cast asks for, with the types and styles both engines
// take; anything else is refused here.
struct Conversion {
    enum Kind { Text, DatedText, DateTime, Date, Integer, Decimal, Money, Float } kind;
    TypeName type;
    const DateStyle* style = nullptr;  // DatedText only
    std::string length() const { return type.params.empty() ? std::string() : type.params[0]; }
    std::string scale() const { return type.params.size() > 1 ? type.params[1] : "0"; }
};

Conversion conversion(const Nodes& type, const Nodes* styleArg)
{
    static constexpr std::array<std::string_view, 7> textTypes = {"varchar", "nvarchar", "char", "nchar", "text", "ntext", "sysname"};
    static constexpr std::array<std::string_view, 6> intTypes = {"int", "integer", "bigint", "smallint", "tinyint", "bit"};
    TypeName t = typeName(type);
    const std::string style = styleArg ? sql(*styleArg) : std::string();
    if (oneOf(t.name, textTypes)) {
        if (style.empty())
            return {Conversion::Text, std::move(t)};
        const auto s = std::find_if(dateStyles.begin(), dateStyles.end(),
                                    [&](const DateStyle& d) { return std::to_string(d.style) == style; });
        if (s == dateStyles.end())
            unsupported("convert with style " + style);
        return {Conversion::DatedText, std::move(t), &*s};
    }
    if (t.name == "datetime" || t.name == "smalldatetime" || t.name == "datetime2" || t.name == "date") {
        static constexpr std::array<std::string_view, 7> isoStyles = {"20", "120", "21", "121", "23", "126", ""};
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

Node convertTo(const Nodes& type, const std::string& x, const Nodes* styleArg)
{
    const Conversion c = conversion(type, styleArg);
    switch (c.kind) {
    case Conversion::Text: return raw("cast(" + x + " as text)", true);
    case Conversion::DatedText: {
        std::string r = "strftime('" + std::string(c.style->format) + "'," + x + ")";
        if (isPlainInteger(c.length()) && std::stoul(c.length()) < c.style->width)
            r = "substr(" + r + ",1," + c.length() + ")";
        return raw(r, true);
    }
    case Conversion::DateTime: return raw("datetime(" + x + ")", true);
    case Conversion::Date: return raw("date(" + x + ")", true);
    case Conversion::Integer: return raw("cast(" + x + " as integer)", false);
    case Conversion::Decimal: return raw("round(cast(" + x + " as real)," + c.scale() + ")", false);
    case Conversion::Money: return raw("round(cast(" + x + " as real),4)", false);
    case Conversion::Float: return raw("cast(" + x + " as real)", false);
    }
    unsupported("conversion to " + c.type.name);
}

// ------------------------------------------------ PostgreSQL functions

namespace pg {

std::string ts(const std::string& x) { return "cast(" + x + " as timestamp)"; }
std::string text(const std::string& x) { return "cast(" + x + " as text)"; }
std::string extract(const char* field, const std::string& x)
{
    return "cast(extract(" + std::string(field) + " from " + ts(x) + ") as integer)";
}
std::string epochDiv(const std::string& x, int by)
{
    return "cast(floor(extract(epoch from " + ts(x) + ")/" + std::to_string(by) + ") as bigint)";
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

// ------------------------------------------------------- function table

using Args = std::vector<Nodes>;
using CallRewrite = Node (*)(const std::string& name, const Args& args);

// One SQL Server function with a given number of arguments (-1: any) and
// its form on each engine; a null rewrite keeps the call as written. Rows
// marked `embedded` name functions of SQLite, the only ones rewritten in
// statements written for the embedded engine.
struct FunctionRewrite {
    std::string_view name;
    int arity;
    CallRewrite sqlite;
    CallRewrite postgres;
    bool embedded = false;
};

std::string arg(const Args& a, std::size_t i) { return sql(a[i]); }

[[noreturn]] Node refuse(const std::string& name, const Args&) { unsupported("function " + name + "()"); }

Node convertCall(const Args& a, Node (*to)(const Nodes&, const std::string&, const Nodes*))
{
    return to(a[0], arg(a, 1), a.size() == 3 ? &a[2] : nullptr);
}

Node castCall(const Args& a, Node (*to)(const Nodes&, const std::string&, const Nodes*))
{
    const Nodes& v = a[0];
    const auto as = std::find_if(v.begin(), v.end(), [](const Node& n) { return isWord(n, "as"); });
    if (as == v.end())
        throw Error("cast without 'as' in SQL statement");
    return to(Nodes(as + 1, v.end()), sql(Nodes(v.begin(), as)), nullptr);
}

Node yearMonthDay(const std::string& name, const Args& a, bool postgres)
{
    const std::string fn = lower(name);
    if (postgres)
        return raw(pg::extract(fn.c_str(), arg(a, 0)), false);
    return raw(field(fn == "year" ? "%Y" : fn == "month" ? "%m" : "%d", arg(a, 0)), false);
}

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
         return raw("strpos(" + pg::text(arg(a, 1)) + " collate \"C\"," + pg::text(arg(a, 0)) + ")", false);
     }},
    {"charindex", 3, [](const std::string&, const Args&) -> Node { unsupported("charindex with a start position"); },
     [](const std::string&, const Args&) -> Node { unsupported("charindex with a start position"); }},
    {"left", 2, [](const std::string&, const Args& a) { return raw("substr(" + arg(a, 0) + ",1," + arg(a, 1) + ")", true); },
     [](const std::string&, const Args& a) { return raw("left(" + pg::text(arg(a, 0)) + "," + arg(a, 1) + ")", true); }},
    {"right", 2,
     [](const std::string&, const Args& a) {
         if (!isPlainInteger(arg(a, 1)))
             unsupported("right() with a computed length");
         return raw(arg(a, 1) == "0" ? "''" : "substr(" + arg(a, 0) + ",-" + arg(a, 1) + ")", true);
     },
     [](const std::string&, const Args& a) {
         if (!isPlainInteger(arg(a, 1)))
             unsupported("right() with a computed length");
         return raw("right(" + pg::text(arg(a, 0)) + "," + arg(a, 1) + ")", true);
     }},
    {"replace", 3, nullptr,
     [](const std::string&, const Args& a) {
         return raw("replace(" + pg::text(arg(a, 0)) + " collate \"C\"," + pg::text(arg(a, 1)) + "," + pg::text(arg(a, 2)) + ")",
                    true);
     }},
    {"convert", 2, [](const std::string&, const Args& a) { return convertCall(a, convertTo); },
     [](const std::string&, const Args& a) { return convertCall(a, pg::convertTo); }},
    {"convert", 3, [](const std::string&, const Args& a) { return convertCall(a, convertTo); },
     [](const std::string&, const Args& a) { return convertCall(a, pg::convertTo); }},
    {"cast", 1, [](const std::string&, const Args& a) { return castCall(a, convertTo); },
     [](const std::string&, const Args& a) { return castCall(a, pg::convertTo); }},
    {"datediff", 3,
     [](const std::string&, const Args& a) { return raw(dateDiff(datePart(a[0]), arg(a, 1), arg(a, 2)), false); },
     [](const std::string&, const Args& a) { return raw(pg::dateDiff(datePart(a[0]), arg(a, 1), arg(a, 2)), false); }},
    {"dateadd", 3,
     [](const std::string&, const Args& a) { return raw(dateAdd(datePart(a[0]), arg(a, 1), arg(a, 2)), true); },
     [](const std::string&, const Args& a) { return raw(pg::dateAdd(datePart(a[0]), arg(a, 1), arg(a, 2)), false); }},
    {"datepart", 2, [](const std::string&, const Args& a) { return raw(datePartOf(datePart(a[0]), arg(a, 1)), false); },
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

// The rewrite of a call for the engine, or nullopt when the call stays as written.
std::optional<Node> rewriteCall(const std::string& name, const Nodes& argNodes, Target target, bool native)
{
    const Args args = splitArgs(argNodes);
    std::string arities;
    for (const FunctionRewrite& f : kFunctions) {
        if (!iequals(f.name, name) || (native && !f.embedded))
            continue;
        if (f.arity >= 0 && std::size_t(f.arity) != args.size()) {
            arities += (arities.empty() ? "" : " or ") + std::to_string(f.arity);
            continue;
        }
        const CallRewrite r = target == Target::Postgres ? f.postgres : f.sqlite;
        if (!r)
            return std::nullopt;
        return r(name, args);
    }
    if (!arities.empty())
        throw Error("Function " + name + " takes " + arities + " arguments");
    return std::nullopt;
}

// ------------------------------------------------------------ passes

void checkLeaves(const Nodes& v)
{
    static constexpr std::array<std::string_view, 4> clauses = {"apply", "pivot", "unpivot", "option"};
    for (const Node& n : v) {
        if (n.kind != Node::Leaf)
            continue;
        const Token& t = n.tok;
        if (t.kind == Tok::Word && t.text[0] == '@')
            unsupported("variable " + t.text);
        if (t.kind == Tok::Word && t.text[0] == '#')
            unsupported("temporary table " + t.text);
        if (t.kind == Tok::Word && oneOf(t.text, clauses))
            unsupported("'" + t.text + "'");
        if (t.kind == Tok::Op && t.text.size() == 2 && t.text != "<=" && t.text != ">=" && t.text != "<>"
            && t.text != "!=" && t.text != "||")
            unsupported("operator " + t.text);
    }
}

// dbo.X -> X
void removeOwner(Nodes& v)
{
    for (std::size_t i = 0; i + 1 < v.size(); ++i) {
        const bool dbo = (isLeaf(v[i], Tok::Word) || isLeaf(v[i], Tok::Name)) && iequals(v[i].tok.text, "dbo");
        const std::size_t p = prevSig(v, i);
        if (dbo && isLeaf(v[i + 1], Tok::Dot) && (p == v.size() || !isLeaf(v[p], Tok::Dot)))
            v.erase(v.begin() + std::ptrdiff_t(i), v.begin() + std::ptrdiff_t(i) + 2);
    }
}

bool isHintGroup(const Node& g)
{
    static constexpr std::array<std::string_view, 14> hints = {
        "nolock", "readuncommitted", "readcommitted", "readpast", "repeatableread", "serializable",
        "updlock", "xlock", "rowlock", "paglock", "tablock", "tablockx", "holdlock", "nowait"};
    if (g.kind != Node::Group)
        return false;
    bool any = false;
    for (const Node& n : g.kids) {
        if (isSpace(n) || isLeaf(n, Tok::Comma))
            continue;
        if (!isLeaf(n, Tok::Word) || !oneOf(n.tok.text, hints))
            return false;
        any = true;
    }
    return any;
}

// Erases v[from..to] with the blanks before it; returns where it stood.
std::size_t eraseWithBlanks(Nodes& v, std::size_t from, std::size_t to)
{
    while (from > 0 && isSpace(v[from - 1]))
        --from;
    v.erase(v.begin() + std::ptrdiff_t(from), v.begin() + std::ptrdiff_t(to) + 1);
    return from;
}

// with(nolock), or a bare (nolock) after a table name: SQLite has no locking hints.
void removeHints(Nodes& v)
{
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (isWord(v[i], "with")) {
            const std::size_t g = nextSig(v, i + 1);
            if (g >= v.size() || v[g].kind != Node::Group)
                continue;
            if (!isHintGroup(v[g]))
                unsupported("table hint with" + sql({v[g]}));
            i = eraseWithBlanks(v, i, g);
        } else if (isHintGroup(v[i])) {
            const std::size_t p = prevSig(v, i);
            if (p < v.size() && (isLeaf(v[p], Tok::Word) || isLeaf(v[p], Tok::Name)))
                i = eraseWithBlanks(v, i, i);
        }
    }
}

void rewriteCalls(Nodes& v, Target target, bool native)
{
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (!native && isWord(v[i], "current_timestamp")) {
            v[i] = target == Target::Postgres ? raw("cast(clock_timestamp() as timestamp(0))", false)
                                              : raw("getdate()", true);
            continue;
        }
        if (!isLeaf(v[i], Tok::Word))
            continue;
        static constexpr std::array<std::string_view, 6> tableBefore = {"into", "from", "join", "update", "table", "."};
        const std::size_t g = nextSig(v, i + 1);
        const std::size_t p = prevSig(v, i);
        if (g >= v.size() || v[g].kind != Node::Group || (p < v.size() && v[p].kind == Node::Leaf && oneOf(v[p].tok.text, tableBefore)))
            continue;  // a table name followed by its column list
        if (auto r = rewriteCall(v[i].tok.text, v[g].kids, target, native)) {
            v[i] = std::move(*r);
            v.erase(v.begin() + std::ptrdiff_t(i) + 1, v.begin() + std::ptrdiff_t(g) + 1);
        }
    }
}

// alias = expr  ->  expr as alias
Nodes rewriteSelectItem(Nodes item)
{
    const std::size_t a = nextSig(item, 0);
    const std::size_t eq = nextSig(item, a + 1);
    if (eq >= item.size() || !isOp(item[eq], "="))
        return item;
    const Node& alias = item[a];
    const bool named = isLeaf(alias, Tok::Name) || isLeaf(alias, Tok::String)
        || (isLeaf(alias, Tok::Word) && !oneOf(alias.tok.text, reserved) && alias.tok.text[0] != '@');
    if (!named)
        return item;
    const std::size_t e = nextSig(item, eq + 1);
    const std::size_t last = lastSig(item);
    if (e >= item.size())
        throw Error("Select item '" + sql(item) + "' has no expression");
    Nodes out(item.begin(), item.begin() + std::ptrdiff_t(a));
    out.insert(out.end(), item.begin() + std::ptrdiff_t(e), item.begin() + std::ptrdiff_t(last) + 1);
    out.push_back(leaf(Tok::Space, " "));
    out.push_back(leaf(Tok::Word, "as"));
    out.push_back(leaf(Tok::Space, " "));
    out.push_back(alias);
    out.insert(out.end(), item.begin() + std::ptrdiff_t(last) + 1, item.end());
    return out;
}

// The count of "top N" / "top (N)".
Node topCount(const Nodes& sel, std::size_t c)
{
    if (c < sel.size() && isLeaf(sel[c], Tok::Number) && isPlainInteger(sel[c].tok.text))
        return sel[c];
    if (c < sel.size() && sel[c].kind == Node::Group) {
        const Nodes& k = sel[c].kids;
        const std::size_t n = nextSig(k, 0);
        if (n < k.size() && nextSig(k, n + 1) == k.size()
            && (isLeaf(k[n], Tok::Param) || (isLeaf(k[n], Tok::Number) && isPlainInteger(k[n].tok.text))))
            return k[n];
    }
    unsupported("top with a count other than a whole number or a parameter");
}

// One select of a level, from its 'select' to the end of the level or the
// next union: top N becomes limit N at its end, alias = expr items become
// expr as alias.
void rewriteSelect(Nodes& sel, bool compound)
{
    static constexpr std::array<std::string_view, 8> clauseWords = {
        "from", "into", "where", "group", "having", "order", "for", "option"};
    std::size_t p = nextSig(sel, 1);
    if (p < sel.size() && (isWord(sel[p], "distinct") || isWord(sel[p], "all")))
        p = nextSig(sel, p + 1);
    std::optional<Node> limit;
    if (p < sel.size() && isWord(sel[p], "top")) {
        if (compound)
            unsupported("top in a union");
        const std::size_t c = nextSig(sel, p + 1);
        limit = topCount(sel, c);
        const std::size_t after = nextSig(sel, c + 1);
        if (after < sel.size() && isWord(sel[after], "percent"))
            unsupported("top ... percent");
        if (after < sel.size() && isWord(sel[after], "with"))
            unsupported("top ... with ties");
        sel.erase(sel.begin() + std::ptrdiff_t(p), sel.begin() + std::ptrdiff_t(after));
    }
    for (const Node& n : sel)
        if (isWord(n, "for"))
            unsupported("select ... for");
    std::size_t end = p;
    while (end < sel.size() && !(isLeaf(sel[end], Tok::Word) && oneOf(sel[end].tok.text, clauseWords)))
        ++end;
    if (end < sel.size() && isWord(sel[end], "into"))
        unsupported("select ... into");

    Nodes out(sel.begin(), sel.begin() + std::ptrdiff_t(p));
    Nodes item;
    for (std::size_t i = p; i <= end; ++i) {
        if (i == end || isLeaf(sel[i], Tok::Comma)) {
            for (Node& n : rewriteSelectItem(std::move(item)))
                out.push_back(std::move(n));
            item.clear();
            if (i < end)
                out.push_back(sel[i]);
        } else {
            item.push_back(sel[i]);
        }
    }
    out.insert(out.end(), sel.begin() + std::ptrdiff_t(end), sel.end());
    if (limit) {
        const std::size_t last = lastSig(out) + 1;
        const std::array<Node, 4> tail = {leaf(Tok::Space, " "), leaf(Tok::Word, "limit"), leaf(Tok::Space, " "), *limit};
        out.insert(out.begin() + std::ptrdiff_t(last), tail.begin(), tail.end());
    }
    sel = std::move(out);
}

bool isCompoundWord(const Node& n)
{
    return isWord(n, "union") || isWord(n, "except") || isWord(n, "intersect");
}

void rewriteSelects(Nodes& v)
{
    const bool compound = std::any_of(v.begin(), v.end(), isCompoundWord);
    Nodes out;
    std::size_t i = 0;
    while (i < v.size()) {
        if (!isWord(v[i], "select")) {
            out.push_back(std::move(v[i++]));
            continue;
        }
        std::size_t end = i + 1;
        while (end < v.size() && !isCompoundWord(v[end]))
            ++end;
        Nodes sel(std::make_move_iterator(v.begin() + std::ptrdiff_t(i)), std::make_move_iterator(v.begin() + std::ptrdiff_t(end)));
        rewriteSelect(sel, compound);
        std::move(sel.begin(), sel.end(), std::back_inserter(out));
        i = end;
    }
    v = std::move(out);
}

bool isBoundary(const Node& n)
{
    if (isLeaf(n, Tok::Comma) || isLeaf(n, Tok::Semicolon))
        return true;
    if (isLeaf(n, Tok::Op)) {
        static constexpr std::array<std::string_view, 7> comparisons = {"=", "<>", "!=", "<", ">", "<=", ">="};
        return oneOf(n.tok.text, comparisons);
    }
    return isLeaf(n, Tok::Word) && oneOf(n.tok.text, reserved);
}

// One expression between boundaries: a '+' chain with a text operand
// becomes a '||' chain; operands holding operators are parenthesised, as
// '||' binds tighter than any arithmetic in SQLite.
void rewriteChain(Nodes& seg)
{
    std::vector<std::size_t> ops;  // binary + and -
    bool prevOperand = false;
    for (std::size_t i = 0; i < seg.size(); ++i) {
        if (isSpace(seg[i]))
            continue;
        const bool sign = isOp(seg[i], "+") || isOp(seg[i], "-");
        if (sign && prevOperand)
            ops.push_back(i);
        prevOperand = !isLeaf(seg[i], Tok::Op);
    }
    if (ops.empty())
        return;
    std::vector<std::pair<std::size_t, std::size_t>> operands;
    std::size_t from = 0;
    for (std::size_t op : ops) {
        operands.emplace_back(from, op);
        from = op + 1;
    }
    operands.emplace_back(from, seg.size());
    const auto slice = [&](std::pair<std::size_t, std::size_t> r) {
        return Nodes(seg.begin() + std::ptrdiff_t(r.first), seg.begin() + std::ptrdiff_t(r.second));
    };
    bool text = false;
    for (const auto& r : operands) {
        const Nodes o = slice(r);
        if (isCall(o, "getdate") || isCall(o, "getutcdate"))
            unsupported("date arithmetic with + or -; use dateadd");
        text = text || isTextOperand(o);
    }
    if (!text)
        return;
    if (std::any_of(ops.begin(), ops.end(), [&](std::size_t i) { return isOp(seg[i], "-"); }))
        unsupported("'-' in a string concatenation");
    Nodes out;
    for (std::size_t k = 0; k < operands.size(); ++k) {
        Nodes o = slice(operands[k]);
        const bool complex = std::any_of(o.begin(), o.end(), [](const Node& n) { return isLeaf(n, Tok::Op); });
        if (complex) {
            const std::size_t a = nextSig(o, 0), b = lastSig(o) + 1;
            Nodes inner(o.begin() + std::ptrdiff_t(a), o.begin() + std::ptrdiff_t(b));
            Nodes wrapped(o.begin(), o.begin() + std::ptrdiff_t(a));
            wrapped.push_back(group(std::move(inner)));
            wrapped.insert(wrapped.end(), o.begin() + std::ptrdiff_t(b), o.end());
            o = std::move(wrapped);
        }
        std::move(o.begin(), o.end(), std::back_inserter(out));
        if (k < ops.size())
            out.push_back(leaf(Tok::Op, "||"));
    }
    seg = std::move(out);
}

void rewriteConcat(Nodes& v)
{
    Nodes out, seg;
    const auto flush = [&] {
        rewriteChain(seg);
        std::move(seg.begin(), seg.end(), std::back_inserter(out));
        seg.clear();
    };
    for (Node& n : v) {
        if (isBoundary(n)) {
            flush();
            out.push_back(std::move(n));
        } else {
            seg.push_back(std::move(n));
        }
    }
    flush();
    v = std::move(out);
}

// x [not] like p  ->  cast(x as text) collate "C" [not] ilike p escape ''
// PostgreSQL refuses LIKE under the nondeterministic text collation; the
// embedded engine's LIKE ignores the case of ASCII letters and knows no
// escape character, and so does this form.
void rewriteLike(Nodes& v)
{
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (!isWord(v[i], "like"))
            continue;
        std::size_t opStart = i;
        const std::size_t p = prevSig(v, i);
        const bool negated = p < v.size() && isWord(v[p], "not");
        if (negated)
            opStart = p;
        std::size_t left = opStart;
        while (left > 0 && !isBoundary(v[left - 1]))
            --left;
        left = nextSig(v, left);
        std::size_t right = nextSig(v, i + 1);
        std::size_t end = right;
        while (end < v.size() && !isBoundary(v[end]))
            ++end;
        if (left >= opStart || right >= end)
            throw Error("like without an operand in SQL statement");
        const std::size_t after = nextSig(v, end);
        const bool escaped = after < v.size() && isWord(v[after], "escape");
        Nodes out;
        out.push_back(raw("cast(" + sql(Nodes(v.begin() + std::ptrdiff_t(left), v.begin() + std::ptrdiff_t(opStart)))
                              + " as text) collate \"C\" " + (negated ? "not " : "") + "ilike ",
                          false));
        out.insert(out.end(), v.begin() + std::ptrdiff_t(right), v.begin() + std::ptrdiff_t(end));
        if (!escaped)
            out.push_back(raw(" escape ''", false));
        v.erase(v.begin() + std::ptrdiff_t(left), v.begin() + std::ptrdiff_t(end));
        v.insert(v.begin() + std::ptrdiff_t(left), out.begin(), out.end());
        i = left + out.size() - 1;
    }
}

// expr as 'Caption'  ->  expr as "Caption": PostgreSQL takes no literal as a name.
void quoteStringAliases(Nodes& v)
{
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (!isLeaf(v[i], Tok::String))
            continue;
        const std::size_t p = prevSig(v, i);
        if (p >= v.size() || !isWord(v[p], "as"))
            continue;
        std::string name = "\"";
        const std::string& lit = v[i].tok.text;
        for (std::size_t k = 1; k + 1 < lit.size(); ++k) {
            if (lit[k] == '\'')
                ++k;
            if (lit[k] == '"')
                name += '"';
            name += lit[k];
        }
        v[i] = raw(name + "\"", false);
    }
}

struct Pass {
    Target target;
    bool native;  // written for the embedded engine, not for SQL Server
};

void rewrite(Nodes& v, const Pass& pass)
{
    for (Node& n : v)
        if (n.kind == Node::Group || n.kind == Node::Case)
            rewrite(n.kids, pass);
    if (!pass.native) {
        checkLeaves(v);
        removeOwner(v);
        removeHints(v);
    }
    rewriteCalls(v, pass.target, pass.native);
    if (!pass.native) {
        rewriteSelects(v);
        rewriteConcat(v);
    }
    if (pass.target == Target::Postgres) {
        rewriteLike(v);
        if (!pass.native)
            quoteStringAliases(v);
    }
}

// ----------------------------------------------------- statement kinds

std::size_t findWord(const Nodes& v, std::string_view w, std::size_t from = 0)
{
    for (std::size_t i = from; i < v.size(); ++i)
        if (isWord(v[i], w))
            return i;
    return v.size();
}

void fixInsert(Nodes& v, std::size_t kw)
{
    const std::size_t n = nextSig(v, kw + 1);
    if (n < v.size() && !isWord(v[n], "into")) {
        const std::array<Node, 2> into = {leaf(Tok::Space, " "), leaf(Tok::Word, "into")};
        v.insert(v.begin() + std::ptrdiff_t(kw) + 1, into.begin(), into.end());
    }
    if (findWord(v, "exec") < v.size() || findWord(v, "execute") < v.size())
        unsupported("insert ... exec");
}

void checkUpdate(const Nodes& v, std::size_t kw)
{
    const std::size_t t = nextSig(v, kw + 1);
    if (t < v.size() && isWord(v[t], "top"))
        unsupported("update top");
    if (t >= v.size() || !(isLeaf(v[t], Tok::Word) || isLeaf(v[t], Tok::Name)))
        throw Error("update without a table name");
    // SQLite's update ... from must not name the target again; SQL Server's
    // "update A set ... from T A" form does.
    for (std::size_t i = findWord(v, "from", t + 1); i < v.size(); ++i)
        if ((isLeaf(v[i], Tok::Word) || isLeaf(v[i], Tok::Name)) && iequals(v[i].tok.text, v[t].tok.text))
            unsupported("update with its target in the from clause");
}

void fixDelete(Nodes& v, std::size_t kw)
{
    std::size_t n = nextSig(v, kw + 1);
    if (n < v.size() && isWord(v[n], "top"))
        unsupported("delete top");
    if (n < v.size() && !isWord(v[n], "from")) {
        const std::array<Node, 2> from = {leaf(Tok::Word, "from"), leaf(Tok::Space, " ")};
        v.insert(v.begin() + std::ptrdiff_t(n), from.begin(), from.end());
    }
    n = nextSig(v, kw + 1);
    if (findWord(v, "from", n + 1) < v.size())
        unsupported("delete with a second from clause");
}

void fixTruncate(Nodes& v, std::size_t kw)
{
    const std::size_t t = nextSig(v, kw + 1);
    const std::size_t name = nextSig(v, t + 1);
    if (t >= v.size() || !isWord(v[t], "table") || name >= v.size() || nextSig(v, name + 1) != v.size())
        throw Error("Malformed truncate statement");
    v = {leaf(Tok::Word, "delete"), leaf(Tok::Space, " "), leaf(Tok::Word, "from"), leaf(Tok::Space, " "), v[name]};
}

void dropFinalSemicolon(Nodes& v)
{
    const std::size_t last = lastSig(v);
    if (last < v.size() && isLeaf(v[last], Tok::Semicolon))
        v.erase(v.begin() + std::ptrdiff_t(last));
    if (std::any_of(v.begin(), v.end(), [](const Node& n) { return isLeaf(n, Tok::Semicolon); }))
        throw Error("Several statements given where one is expected");
}

// ------------------------------------------------------------ batches

constexpr std::array<std::string_view, 22> statementWords = {
    "select", "insert", "update", "delete", "exec", "execute", "declare", "set", "if", "while", "begin", "commit", "rollback", "truncate", "create", "drop", "alter", "merge", "print",
    "return", "use", "raiserror"};

struct Statement {
    std::size_t begin = std::string_view::npos;
    std::string kind;
    bool setSeen = false;     // update: its set clause started
    bool sourceSeen = false;  // insert: its values, select or exec started
};

bool continues(Statement& s, const std::string& w, const Token* prev)
{
    if (w == "select" && prev && prev->kind == Tok::Word
        && (iequals(prev->text, "union") || iequals(prev->text, "all") || iequals(prev->text, "except")
            || iequals(prev->text, "intersect")))
        return true;
    if (s.kind == "insert" && !s.sourceSeen && (w == "select" || w == "exec" || w == "execute"))
        return true;
    if (s.kind == "update" && !s.setSeen && w == "set")
        return true;
    if (s.kind == "with" && !s.sourceSeen && (w == "select" || w == "insert" || w == "update" || w == "delete"))
        return true;
    return false;
}

}  // namespace

std::vector<std::string> splitBatch(std::string_view batch)
{
    std::vector<std::string> out;
    Statement cur;
    const auto flush = [&](std::size_t end) {
        if (cur.begin != std::string_view::npos) {
            std::string s = trimmed(std::string(batch.substr(cur.begin, end - cur.begin)));
            if (!s.empty())
                out.push_back(std::move(s));
        }
        cur = Statement{};
    };
    int depth = 0;
    const Token* prev = nullptr;
    const std::vector<Token> tokens = tokenize(batch);
    for (const Token& t : tokens) {
        if (isSpaceTok(t))
            continue;
        if (t.kind == Tok::Open)
            ++depth;
        else if (t.kind == Tok::Close && --depth < 0)
            throw Error("Unbalanced ')' in SQL batch");
        if (depth == 0 && t.kind == Tok::Semicolon) {
            flush(t.pos);
            prev = nullptr;
            continue;
        }
        const bool word = depth == 0 && t.kind == Tok::Word && !(prev && prev->kind == Tok::Dot);
        const std::string w = word ? lower(t.text) : std::string();
        if (cur.begin == std::string_view::npos) {
            cur.begin = t.pos;
            cur.kind = w;
        } else if (word && oneOf(w, statementWords) && !continues(cur, w, prev)) {
            flush(t.pos);
            cur.begin = t.pos;
            cur.kind = w;
        } else if (word) {
            if (cur.kind == "update" && w == "set")
                cur.setSeen = true;
            if ((cur.kind == "insert" || cur.kind == "with")
                && (w == "values" || w == "select" || w == "exec" || w == "execute" || w == "insert"
                    || w == "update" || w == "delete"))
                cur.sourceSeen = true;
        }
        prev = &t;
    }
    if (depth != 0)
        throw Error("Missing ')' in SQL batch");
    flush(batch.size());
    return out;
}

std::optional<ExecCall> parseExec(std::string_view statement)
{
    const std::vector<Token> t = significant(tokenize(statement));
    if (t.empty() || !(isWordTok(t[0], "exec") || isWordTok(t[0], "execute")))
        return std::nullopt;
    const auto malformed = [&](std::size_t i) -> Error {
        return Error("Malformed exec statement near '" + (i < t.size() ? t[i].text : std::string("end")) + "': "
                     + std::string(statement));
    };
    const auto isName = [](const Token& k) {
        return (k.kind == Tok::Word && k.text[0] != '@' && k.text[0] != '#') || k.kind == Tok::Name;
    };
    std::size_t i = 1;
    if (i < t.size() && t[i].kind == Tok::Open)
        unsupported("exec of a dynamic statement text");
    if (i < t.size() && t[i].kind == Tok::Word && t[i].text[0] == '@')
        unsupported("exec with a variable");
    if (i >= t.size() || !isName(t[i]))
        throw malformed(i);
    ExecCall call{t[i++].text, {}};
    if (i < t.size() && t[i].kind == Tok::Dot) {
        if (!iequals(call.name, "dbo"))
            unsupported("procedure owner " + call.name);
        if (++i >= t.size() || !isName(t[i]))
            throw malformed(i);
        call.name = t[i++].text;
    }
    const std::size_t end = (!t.empty() && t.back().kind == Tok::Semicolon) ? t.size() - 1 : t.size();
    if (i == end)
        return call;
    for (;;) {
        if (i >= end)
            throw malformed(i);
        const Token& a = t[i];
        if (a.kind == Tok::Op && (a.text == "-" || a.text == "+") && i + 1 < end && t[i + 1].kind == Tok::Number) {
            call.args.push_back({ExecArg::Number, (a.text == "-" ? "-" : "") + t[i + 1].text});
            ++i;
        } else if (a.kind == Tok::Number) {
            call.args.push_back({ExecArg::Number, a.text});
        } else if (a.kind == Tok::String) {
            std::string value;
            for (std::size_t k = 1; k + 1 < a.text.size(); ++k) {
                value += a.text[k];
                if (a.text[k] == '\'')
                    ++k;
            }
            call.args.push_back({ExecArg::Text, value});
        } else if (isWordTok(a, "null")) {
            call.args.push_back({ExecArg::Null, {}});
        } else if (a.kind == Tok::Param) {
            call.args.push_back({ExecArg::Param, a.text.substr(1)});
        } else if (a.kind == Tok::Word && a.text[0] == '@') {
            unsupported("named procedure arguments");
        } else if (isWordTok(a, "default")) {
            unsupported("default procedure arguments");
        } else {
            throw malformed(i);
        }
        ++i;
        if (i == end)
            return call;
        if (isWordTok(t[i], "output") || isWordTok(t[i], "out"))
            unsupported("output procedure arguments");
        if (t[i].kind != Tok::Comma)
            throw malformed(i);
        ++i;
    }
}

std::string quoteName(std::string_view name)
{
    std::string out = "[";
    for (const char c : name) {
        out += c;
        if (c == ']')
            out += ']';
    }
    return out + "]";
}

namespace {

// The kind of a T-SQL statement that the layer runs, or a refusal.
std::string statementKind(const Nodes& v, std::size_t kw)
{
    if (kw >= v.size())
        throw Error("Empty SQL statement");
    if (!isLeaf(v[kw], Tok::Word))
        unsupported("statement beginning with '" + sql({v[kw]}) + "'");
    const std::string kind = lower(v[kw].tok.text);
    if (kind == "exec" || kind == "execute")
        unsupported("exec inside a statement; procedures are called through the procedure registry");
    if (kind != "select" && kind != "with" && kind != "insert" && kind != "update" && kind != "delete"
        && kind != "truncate")
        unsupported("'" + kind + "' statements");
    return kind;
}

void fixStatement(Nodes& v, std::size_t kw, const std::string& kind)
{
    if (kind == "insert")
        fixInsert(v, kw);
    else if (kind == "update")
        checkUpdate(v, kw);
    else if (kind == "delete")
        fixDelete(v, kw);
    else if (kind == "truncate")
        fixTruncate(v, kw);
}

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
    static constexpr std::array<std::string_view, 6> textTypes = {"text", "clob", "varchar", "nvarchar", "char", "nchar"};
    Nodes out;
    for (Nodes& item : splitArgs(v[g].kids)) {
        const std::size_t c = nextSig(item, 0);
        const std::size_t t = nextSig(item, c + 1);
        if (c < item.size() && !oneOf(item[c].tok.text, constraints) && t < item.size() && isLeaf(item[t], Tok::Word)) {
            created.push_back(item[c].tok.text);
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
        if (!out.empty())
            out.push_back(leaf(Tok::Comma, ","));
        std::move(item.begin(), item.end(), std::back_inserter(out));
    }
    v[g].kids = std::move(out);
}

// A statement's tokens and its tree without the final semicolon; messages
// of the rewrite name the target engine.
struct Parsed {
    std::vector<Token> tokens;
    Nodes nodes;
};

Parsed parse(std::string_view statement, Target target)
{
    currentTarget = target;
    Parsed p{tokenize(statement), {}};
    std::size_t pos = 0;
    p.nodes = parseNodes(p.tokens, pos, Stop::Eof);
    dropFinalSemicolon(p.nodes);
    return p;
}

}  // namespace

std::string toSqlite(std::string_view statement)
{
    Nodes v = parse(statement, Target::Sqlite).nodes;
    const std::size_t kw = nextSig(v, 0);
    const std::string kind = statementKind(v, kw);
    rewrite(v, Pass{Target::Sqlite, false});
    fixStatement(v, kw, kind);
    return sql(v);
}

PgStatement toPostgres(std::string_view statement)
{
    Parsed parsed = parse(statement, Target::Postgres);
    Nodes& v = parsed.nodes;
    const std::size_t kw = nextSig(v, 0);
    const std::string kind = statementKind(v, kw);
    PgStatement out;
    out.spellings = spellings(parsed.tokens);
    postgresLeaves(v, out.params);
    rewrite(v, Pass{Target::Postgres, false});
    fixStatement(v, kw, kind);
    out.sql = sql(v);
    return out;
}

PgStatement nativeToPostgres(std::string_view statement)
{
    Parsed parsed = parse(statement, Target::Postgres);
    Nodes& v = parsed.nodes;
    PgStatement out;
    out.spellings = spellings(parsed.tokens);
    const std::size_t kw = nextSig(v, 0);
    const std::size_t second = kw < v.size() ? nextSig(v, kw + 1) : v.size();
    if (second < v.size() && isWord(v[kw], "create") && isWord(v[second], "table"))
        postgresTable(v, out.created);
    postgresLeaves(v, out.params);
    rewrite(v, Pass{Target::Postgres, true});
    out.sql = sql(v);
    return out;
}

std::vector<std::string> splitStatements(std::string_view text)
{
    std::vector<std::string> out;
    std::size_t begin = 0;
    int depth = 0;
    for (const Token& t : tokenize(text)) {
        if (t.kind == Tok::Open)
            ++depth;
        else if (t.kind == Tok::Close)
            --depth;
        else if (t.kind == Tok::Semicolon && depth == 0) {
            std::string s = trimmed(std::string(text.substr(begin, t.pos - begin)));
            if (!significant(tokenize(s)).empty())
                out.push_back(std::move(s));
            begin = t.end;
        }
    }
    std::string s = trimmed(std::string(text.substr(begin)));
    if (!significant(tokenize(s)).empty())
        out.push_back(std::move(s));
    return out;
}

}  // namespace data::dialect
