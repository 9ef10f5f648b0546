// The passes over each level of a statement's tree: refusals of what has no
// rewrite, dbo. prefixes and table hints dropped, calls rewritten through
// the function table, select lists and top N rewritten, '+' on texts made
// '||', and for PostgreSQL like and string aliases.
#include "dialect_p.h"

#include "data/value.h"

#include <iterator>

namespace data::dialect::detail {

namespace {

// Words that end an expression (a select list item, an operand chain).
constexpr std::array<std::string_view, 56> reserved = {
    "and", "or", "not", "like", "is", "in", "between", "exists", "as", "select", "from", "where", "on",
    "when", "then", "else", "end", "case", "group", "order", "by", "having", "union", "except",
    "intersect", "all", "distinct", "set", "values", "into", "join", "inner", "outer", "left", "right",
    "cross", "full", "asc", "desc", "escape", "limit", "update", "delete", "insert", "top", "with",
    "collate", "over", "partition", "percent", "ties", "apply", "pivot", "unpivot", "option", "for"};

// Sees the leaves of one level only; rewrite() calls it again for each group and case. It tests
// Word tokens, so a column named option is refused when bare but passes as a quoted name.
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
        // Single-character operators pass. Of the two-character ones only those listed here do, so
        // += or !< is refused.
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
        // A dbo after another dot is a middle part, as in sales.dbo.X, and stays, since dropping
        // it would leave sales.X, another name.
        const std::size_t p = prevSig(v, i);
        if (dbo && isLeaf(v[i + 1], Tok::Dot) && (p == v.size() || !isLeaf(v[p], Tok::Dot)))
            v.erase(v.begin() + std::ptrdiff_t(i), v.begin() + std::ptrdiff_t(i) + 2);
    }
}

// True when the group holds at least one hint and nothing else but blanks and commas. Without the
// any flag an empty group would count as hints, and removeHints would strip the parentheses from
// getdate() before the call is looked up.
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
        // A with that opens a common table expression is followed by a name, not a group, and is
        // left alone.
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

// Looks up each word followed by a group. Keywords such as in and values get there too and stay as
// written, because the function table has no row for them.
void rewriteCalls(Nodes& v, Target target, bool native)
{
    for (std::size_t i = 0; i < v.size(); ++i) {
        // SQLite has a current_timestamp of its own, in UTC, so the word becomes a getdate() call
        // there. The result is marked as text on SQLite and not on PostgreSQL.
        if (!native && isWord(v[i], "current_timestamp")) {
            v[i] = target == Target::Postgres ? raw("cast(clock_timestamp() as timestamp(0))", false)
                                              : raw("getdate()", true);
            continue;
        }
        if (!isLeaf(v[i], Tok::Word))
            continue;
        // The dot covers a qualified name: in into x.left (a, b) the word before the group is a
        // table, not the function left.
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
    // Only an = directly after the first node marks an alias. For total = a + b, a points at total
    // and eq at the sign; for an empty item eq lies past the end and the item comes back
    // unchanged.
    const std::size_t a = nextSig(item, 0);
    const std::size_t eq = nextSig(item, a + 1);
    if (eq >= item.size() || !isOp(item[eq], "="))
        return item;
    const Node& alias = item[a];
    // A string counts as well, so 'Total' = x becomes x as 'Total', which quoteStringAliases later
    // turns into a quoted name for PostgreSQL.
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
        // The group must hold exactly one node besides blanks. That node is returned without the
        // parentheses, so top (5) and top 5 both give limit 5.
        const std::size_t n = nextSig(k, 0);
        if (n < k.size() && nextSig(k, n + 1) == k.size()
            && (isLeaf(k[n], Tok::Param) || (isLeaf(k[n], Tok::Number) && isPlainInteger(k[n].tok.text))))
            return k[n];
    }
    unsupported("top with a count other than a whole number or a parameter");
}

// Takes "top N" away from sel[p] when it stands there; answers its count.
std::optional<Node> takeTop(Nodes& sel, std::size_t p, bool compound)
{
    if (p >= sel.size() || !isWord(sel[p], "top"))
        return std::nullopt;
    // A limit after the last select would cut the whole union rather than this one part, so top
    // has no equivalent there.
    if (compound)
        unsupported("top in a union");
    const std::size_t c = nextSig(sel, p + 1);
    Node limit = topCount(sel, c);
    const std::size_t after = nextSig(sel, c + 1);
    if (after < sel.size() && isWord(sel[after], "percent"))
        unsupported("top ... percent");
    if (after < sel.size() && isWord(sel[after], "with"))
        unsupported("top ... with ties");
    // Removes top, the count and the blanks up to the next node, so the select list now starts at
    // p, which the caller goes on using.
    sel.erase(sel.begin() + std::ptrdiff_t(p), sel.begin() + std::ptrdiff_t(after));
    return limit;
}

// One select of a level, from its 'select' to the end of the level or the
// next union: top N becomes limit N at its end, alias = expr items become
// expr as alias.
void rewriteSelect(Nodes& sel, bool compound)
{
    static constexpr std::array<std::string_view, 8> clauseWords = {
        "from", "into", "where", "group", "having", "order", "for", "option"};
    // sel[0] is the select itself. p ends up at the first item of the list, past a distinct or
    // all, which stays in front.
    std::size_t p = nextSig(sel, 1);
    if (p < sel.size() && (isWord(sel[p], "distinct") || isWord(sel[p], "all")))
        p = nextSig(sel, p + 1);
    const std::optional<Node> limit = takeTop(sel, p, compound);
    for (const Node& n : sel)
        if (isWord(n, "for"))
            unsupported("select ... for");
    // Finds the end of the select list. Subqueries are group nodes, so a from inside one does not
    // stop the search.
    std::size_t end = p;
    while (end < sel.size() && !(isLeaf(sel[end], Tok::Word) && oneOf(sel[end].tok.text, clauseWords)))
        ++end;
    if (end < sel.size() && isWord(sel[end], "into"))
        unsupported("select ... into");

    Nodes out(sel.begin(), sel.begin() + std::ptrdiff_t(p));
    Nodes item;
    // Runs one step past the last item so that i == end flushes it; that test comes first because
    // sel[end] may not exist.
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
    // select top 5 name from T order by name becomes select name from T order by name limit 5. A
    // subquery is a level of its own, so its limit lands inside its parentheses.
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
    // Determined over the whole level before the loop moves nodes away, so even the first select
    // knows that a union follows.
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

// Arithmetic operators are not boundaries, so a + b * c stays one segment, while comparisons,
// commas, semicolons and reserved words split. rewriteConcat and rewriteLike both take the extent
// of their operands from here.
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

// The positions of the binary + and - in an expression.
std::vector<std::size_t> binaryOps(const Nodes& seg)
{
    std::vector<std::size_t> ops;
    // A sign is binary only when an operand stands before it: in a + -b the + is reported and the
    // - is not, since the + leaves prevOperand false.
    bool prevOperand = false;
    for (std::size_t i = 0; i < seg.size(); ++i) {
        if (isSpace(seg[i]))
            continue;
        const bool sign = isOp(seg[i], "+") || isOp(seg[i], "-");
        if (sign && prevOperand)
            ops.push_back(i);
        prevOperand = !isLeaf(seg[i], Tok::Op);
    }
    return ops;
}

// An operand holding operators in parentheses, its blanks kept outside.
Nodes parenthesised(Nodes o)
{
    // 'n' + a * 2 must become 'n' || (a * 2), as otherwise || would take a alone. A signed operand
    // such as -b is wrapped too.
    const bool complex = std::any_of(o.begin(), o.end(), [](const Node& n) { return isLeaf(n, Tok::Op); });
    if (!complex)
        return o;
    const std::size_t a = nextSig(o, 0), b = lastSig(o) + 1;
    Nodes inner(o.begin() + std::ptrdiff_t(a), o.begin() + std::ptrdiff_t(b));
    Nodes wrapped(o.begin(), o.begin() + std::ptrdiff_t(a));
    wrapped.push_back(group(std::move(inner)));
    wrapped.insert(wrapped.end(), o.begin() + std::ptrdiff_t(b), o.end());
    return wrapped;
}

// One expression between boundaries: a '+' chain with a text operand
// becomes a '||' chain; operands holding operators are parenthesised, as
// '||' binds tighter than any arithmetic in SQLite.
void rewriteChain(Nodes& seg)
{
    const std::vector<std::size_t> ops = binaryOps(seg);
    if (ops.empty())
        return;
    // Half-open ranges: n operators give n + 1 operands, each with its surrounding blanks, which
    // keeps the spacing when the chain is put together again.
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
    // Only binary signs are in ops, so 'n' + -a is still accepted.
    if (std::any_of(ops.begin(), ops.end(), [&](std::size_t i) { return isOp(seg[i], "-"); }))
        unsupported("'-' in a string concatenation");
    Nodes out;
    for (std::size_t k = 0; k < operands.size(); ++k) {
        Nodes o = parenthesised(slice(operands[k]));
        std::move(o.begin(), o.end(), std::back_inserter(out));
        if (k < ops.size())
            out.push_back(leaf(Tok::Op, "||"));
    }
    seg = std::move(out);
}

void rewriteConcat(Nodes& v)
{
    Nodes out, seg;
    // Each segment is judged alone, so in a + 'x' = b + c the left side becomes a || chain and the
    // right side keeps its plus.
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
        // not is a reserved word and thus a boundary, so opStart has to move before it; otherwise
        // the walk back would stop at once and find no left operand.
        const bool negated = p < v.size() && isWord(v[p], "not");
        if (negated)
            opStart = p;
        std::size_t left = opStart;
        while (left > 0 && !isBoundary(v[left - 1]))
            --left;
        left = nextSig(v, left);
        std::size_t right = nextSig(v, i + 1);
        std::size_t end = right;
        // Stops at escape, and or or, which are boundaries, so an escape clause of the statement
        // stays where it is behind the rewritten part.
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
        // The pattern is copied as nodes; in SQL Server statements a '+' joining texts in it is
        // '||' by now, because rewriteConcat runs earlier.
        out.insert(out.end(), v.begin() + std::ptrdiff_t(right), v.begin() + std::ptrdiff_t(end));
        // PostgreSQL takes the backslash as escape character by default; an empty escape turns
        // that off.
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
        // Walks between the outer quotes. A doubled single quote counts as one, and a double quote
        // is doubled for the name: 'Say "it''s"' becomes "Say ""it's""".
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

}  // namespace

// Groups and cases go first, so the arguments a call renders as text are already rewritten. On one
// level the order matters: dbo. is gone before names are looked up, as a dot in front would stop
// the lookup; calls precede concatenation, which uses their text flag; aliases written with = are
// moved before string aliases are quoted. A native statement skips the passes for SQL Server's
// syntax.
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

}  // namespace data::dialect::detail
