// What the files of the SQL dialect share: the text helpers, the tokens,
// the statement tree, the function table with each engine's forms, the
// passes and PostgreSQL's statement parts. Internal to the data library.
#pragma once

#include <algorithm>
#include <array>
#include <cctype>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace data::dialect::detail {

enum class Target { Sqlite, Postgres };

// Refuses a construct, naming the engine of the statement being rewritten
// (dialect.cpp).
[[noreturn]] void unsupported(const std::string& what);

// ----------------------------------------------------- tokens (dialect_tokens.cpp)

std::string lower(std::string_view s);

inline bool iequals(std::string_view a, std::string_view b)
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

enum class Tok { Space, Comment, Word, Name, String, Number, Param, Op, Open, Close, Comma, Semicolon, Dot };

struct Token {
    Tok kind;
    std::string text;  // Name: the name unquoted; String: the literal without an N prefix
    std::size_t pos = 0, end = 0;  // source range
};

std::vector<Token> tokenize(std::string_view s);
std::vector<Token> significant(std::vector<Token> tokens);

inline bool isSpaceTok(const Token& t) { return t.kind == Tok::Space || t.kind == Tok::Comment; }
inline bool isWordTok(const Token& t, std::string_view w) { return t.kind == Tok::Word && iequals(t.text, w); }

// ------------------------------------------------------- tree (dialect_tree.cpp)

// A leaf token, a parenthesised group (kids without the parentheses), a
// case ... end expression (kids with both words), or text already in
// the target engine's form (raw).
struct Node {
    enum Kind { Leaf, Group, Case, Raw } kind = Leaf;
    Token tok;
    std::vector<Node> kids;
    bool text = false;  // raw: the expression yields text
};

using Nodes = std::vector<Node>;

inline Node leaf(Tok kind, std::string text) { return Node{Node::Leaf, Token{kind, std::move(text)}, {}, false}; }
inline Node raw(std::string sql, bool text) { return Node{Node::Raw, Token{Tok::Word, std::move(sql)}, {}, text}; }
inline Node group(Nodes kids) { return Node{Node::Group, Token{Tok::Open, "("}, std::move(kids), false}; }

inline bool isSpace(const Node& n) { return n.kind == Node::Leaf && isSpaceTok(n.tok); }
inline bool isLeaf(const Node& n, Tok kind) { return n.kind == Node::Leaf && n.tok.kind == kind; }
inline bool isWord(const Node& n, std::string_view w) { return isLeaf(n, Tok::Word) && iequals(n.tok.text, w); }
inline bool isOp(const Node& n, std::string_view op) { return isLeaf(n, Tok::Op) && n.tok.text == op; }

// The first node at or after i that is no blank (v.size() when none).
inline std::size_t nextSig(const Nodes& v, std::size_t i)
{
    while (i < v.size() && isSpace(v[i]))
        ++i;
    return i;
}

// The last node that is no blank (v.size() when none).
inline std::size_t lastSig(const Nodes& v)
{
    for (std::size_t i = v.size(); i > 0; --i)
        if (!isSpace(v[i - 1]))
            return i - 1;
    return v.size();
}

// The last node before i that is no blank (v.size() when none).
inline std::size_t prevSig(const Nodes& v, std::size_t i)
{
    while (i > 0)
        if (!isSpace(v[--i]))
            return i;
    return v.size();
}

// The tree of a statement's tokens; throws data::Error on unbalanced
// parentheses or case ... end.
Nodes parseTree(const std::vector<Token>& tokens);
// The nodes as SQL text, trimmed.
std::string sql(const Nodes& v);
std::string trimmed(const std::string& s);
// A group's kids split at its commas; none for "()".
std::vector<Nodes> splitArgs(const Nodes& kids);
// Does the operand (one term of a '+' chain) yield text.
bool isTextOperand(const Nodes& v);
// Is v one call of the function `name`.
bool isCall(const Nodes& v, std::string_view name);

// -------------------------------------------- functions (dialect_functions.cpp)

bool isPlainInteger(const std::string& s);

enum class Unit { Year, Month, Day, Week, Hour, Minute, Second, DayOfYear, Weekday };

// A convert style of dates: its number, the strftime pattern and the width
// of its text on the embedded engine, the to_char pattern on PostgreSQL.
struct DateStyle {
    int style;
    const char* format;
    std::size_t width;
    const char* toChar;
};

struct TypeName {
    std::string name;                 // lower case
    std::vector<std::string> params;  // varchar(10) -> {"10"}
};

// What a convert or a cast asks for, with the types and styles both engines
// take; anything else is refused here.
struct Conversion {
    enum Kind { Text, DatedText, DateTime, Date, Integer, Decimal, Money, Float } kind;
    TypeName type;
    const DateStyle* style = nullptr;  // DatedText only
    std::string length() const { return type.params.empty() ? std::string() : type.params[0]; }
    std::string scale() const { return type.params.size() > 1 ? type.params[1] : "0"; }
};

Conversion conversion(const Nodes& type, const Nodes* styleArg);

// The rewrite of a call for the engine, or nullopt when the call stays as written.
std::optional<Node> rewriteCall(const std::string& name, const Nodes& argNodes, Target target, bool native);

// The functions' forms on SQLite (dialect_sqlite.cpp).
namespace sqlite {
std::string field(const char* format, const std::string& x);
std::string dateDiff(Unit unit, const std::string& a, const std::string& b);
std::string dateAdd(Unit unit, const std::string& n, const std::string& d);
std::string datePartOf(Unit unit, const std::string& x);
Node convertTo(const Nodes& type, const std::string& x, const Nodes* styleArg);
}  // namespace sqlite

// The functions' forms on PostgreSQL (dialect_postgres.cpp).
namespace pg {
std::string text(const std::string& x);
std::string extract(const char* field, const std::string& x);
std::string dateDiff(Unit unit, const std::string& a, const std::string& b);
std::string dateAdd(Unit unit, const std::string& n, const std::string& d);
std::string datePartOf(Unit unit, const std::string& x);
Node convertTo(const Nodes& type, const std::string& x, const Nodes* styleArg);
}  // namespace pg

// --------------------------------------------------- passes (dialect_passes.cpp)

struct Pass {
    Target target;
    bool native;  // written for the embedded engine, not for SQL Server
};

// Rewrites each level of the tree bottom-up.
void rewrite(Nodes& v, const Pass& pass);

// ------------------------------------- PostgreSQL's statement parts (dialect_postgres.cpp)

// Names as the statement spells them, once per name whatever its case.
std::vector<std::string> spellings(const std::vector<Token>& tokens);
// Parameters, quoted names and collations in PostgreSQL's terms.
void postgresLeaves(Nodes& v, std::vector<std::string>& params);
// create table in PostgreSQL's column types.
void postgresTable(Nodes& v, std::vector<std::string>& created);

}  // namespace data::dialect::detail
