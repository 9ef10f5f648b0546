// One SQL Server statement in an engine's form. The text is read as tokens
// (literals, bracketed names, comments and parentheses respected),
// parentheses and case ... end become nodes of a tree, each level of the
// tree is rewritten bottom-up by the passes, and the statement's kind gets
// its own checks: only select, with, insert, update, delete and truncate
// are run.
#include "data/dialect.h"
#include "dialect_p.h"

#include "data/value.h"

namespace data::dialect {

namespace detail {

namespace {

// The engine of the statement being rewritten, for messages.
thread_local Target currentTarget = Target::Sqlite;

}  // namespace

[[noreturn]] void unsupported(const std::string& what)
{
    throw Error(std::string("SQL Server construct not supported on ")
                + (currentTarget == Target::Postgres ? "PostgreSQL" : "SQLite") + ": " + what);
}

}  // namespace detail

using namespace detail;

namespace {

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
    p.nodes = parseTree(p.tokens);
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

}  // namespace data::dialect
