// The statement tree: parentheses and case ... end as nodes over the
// tokens, the tree written back as SQL, and whether an expression yields
// text.
#include "dialect_p.h"

#include "data/value.h"

namespace data::dialect::detail {

namespace {

// Turns a token list into a tree and the tree back into SQL, and judges from its shape whether an
// expression yields text. parseTree descends through parseNodes with one index shared by all
// levels; Stop tells a level which token ends it, and the level leaves that token for its caller
// to step over. sql walks the nodes through emit, which restores the parentheses and quotes that
// the tree holds only implicitly. isTextOperand and caseIsText call each other to look inside
// groups, calls and case branches.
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
            // Also raised inside an open case: in (case when a then b) the parenthesis arrives
            // while End is awaited.
            if (stop != Stop::Close)
                throw Error("Unbalanced ')' in SQL statement");
            return out;
        } else if (isWordTok(tok, "case")) {
            Node c{Node::Case, tok, {}, false};
            // The words case and end are kept as first and last child, so emit prints a case from
            // its children alone; a Group stores no parentheses and emit adds them.
            c.kids.push_back(Node{Node::Leaf, tok, {}, false});
            ++i;
            for (Node& k : parseNodes(t, i, Stop::End))
                c.kids.push_back(std::move(k));
            // A nested call waiting for End returns quietly when the tokens run out, so the
            // missing end is noticed here.
            if (i >= t.size())
                throw Error("'case' without 'end' in SQL statement");
            c.kids.push_back(Node{Node::Leaf, t[i++], {}, false});
            out.push_back(std::move(c));
        } else if (isWordTok(tok, "end")) {
            // Only a case may be closed by end, so a begin ... end block is rejected as well.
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
    // Whichever way the source quoted it, a name comes out in double quotes, with inner ones
    // doubled: a"b becomes "a""b".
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

bool hasConcat(const Nodes& v)
{
    return std::any_of(v.begin(), v.end(), [](const Node& n) { return isOp(n, "||"); });
}

// One text branch is enough: case when a then 1 else 'x' end is text. Literals in the conditions
// don't count, as only what follows then or else is collected. A nested case is a single node, so
// its own when and else cannot cut a branch short.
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

}  // namespace

Nodes parseTree(const std::vector<Token>& tokens)
{
    std::size_t pos = 0;
    return parseNodes(tokens, pos, Stop::Eof);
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

// Commas inside parentheses sit in a child Group and do not split: a,(b,c) gives two arguments.
// Arguments are copies and keep their blanks.
std::vector<Nodes> splitArgs(const Nodes& kids)
{
    std::vector<Nodes> args(1);
    for (const Node& n : kids) {
        if (isLeaf(n, Tok::Comma))
            args.emplace_back();
        else
            args.back().push_back(n);
    }
    // Only a single blank argument means an empty list; a lone comma still gives two empty
    // arguments.
    if (args.size() == 1 && nextSig(args[0], 0) == args[0].size())
        args.clear();  // f()
    return args;
}

// Does the operand (one term of a '+' chain) yield text: a string literal,
// a text function, a cast to text, or a group or case that does.
bool isTextOperand(const Nodes& v)
{
    // The date functions are listed because SQLite returns their results as text.
    static constexpr std::array<std::string_view, 15> textFunctions = {
        "rtrim", "ltrim", "trim", "upper", "lower", "replace", "substr", "getpinyin", "char", "nchar",
        "strftime", "date", "datetime", "time", "quote"};
    // The result of these takes its type from the arguments, so one text argument makes the call
    // text: ifnull(x,'none') is text, ifnull(x,0) is not.
    static constexpr std::array<std::string_view, 6> passThrough = {"ifnull", "coalesce", "nullif", "iif", "max", "min"};
    std::vector<const Node*> sig;
    for (const Node& n : v)
        if (!isSpace(n))
            sig.push_back(&n);
    // A lone column name is a Leaf but no string, so it counts as not text: column types are not
    // known here.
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
    // Longer sequences, such as a.b or 2*3, count as not text; callers that must notice || ask
    // hasConcat as well.
    return false;
}

// True only if the call is all there is: upper(a) passes, upper(a)||b does not. Testing b against
// the size first also keeps v[a] in range, since a lies before b.
bool isCall(const Nodes& v, std::string_view name)
{
    const std::size_t a = nextSig(v, 0);
    const std::size_t b = nextSig(v, a + 1);
    return b < v.size() && isWord(v[a], name) && v[b].kind == Node::Group && nextSig(v, b + 1) == v.size();
}

}  // namespace data::dialect::detail
