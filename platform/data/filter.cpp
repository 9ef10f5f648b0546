/*
 * Turns a filter text into a tree of conditions and tests rows against it, one row or a whole list
 * at a time. The text is cut into tokens closed by an End token; a recursive-descent parser then
 * builds the nodes and resolves field names to indexes as it goes, so testing a row needs no name
 * lookup. A node answers for one row through eval() and for a list through select(), and the two
 * must agree. Row lists stay ascending throughout, because "or" and "not" combine them by walking
 * sorted lists. Syntax errors travel as an exception of their own until parse() turns them into
 * Error.
 */
#include "filter.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace data {

namespace {

// ---- characters

unsigned char lower(char c)
{
    // The unsigned copy matters: where char is signed, the bytes of UTF-8 characters would be
    // negative. They lie outside 'A' to 'Z' and pass unchanged, so only ASCII folds, as with 'Q'
    // (81) giving 'q' (113).
    auto u = static_cast<unsigned char>(c);
    return (u >= 'A' && u <= 'Z') ? u + 32 : u;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isNameStart(char c)
{
    // Any byte from 0x80 up belongs to a multi-byte UTF-8 character, so field names in other
    // scripts need no brackets. A digit cannot start a name, only continue one.
    auto u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u >= 0x80;
}

bool isNameChar(char c) { return isNameStart(c) || isDigit(c); }

bool isOperatorChar(char c) { return c == '=' || c == '<' || c == '>' || c == '!'; }

// The server ignores trailing blanks of texts it compares.
std::string_view trimTrailing(std::string_view s)
{
    // Everything up to code 32 goes, so tabs, line ends and other control characters count as
    // blanks here too. A text of blanks alone becomes empty.
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= 32)
        s.remove_suffix(1);
    return s;
}

// Index of the character after the one starting at i (UTF-8).
size_t nextChar(std::string_view s, size_t i)
{
    // The first step is unconditional, so the result is at least i + 1 and callers' loops advance.
    // Continuation bytes have the form 10xxxxxx and are skipped: from the start of a three-byte
    // character at 0 the result is 3.
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
        ++i;
    return i;
}

// ---- tokens

struct SyntaxError {
    std::string what;
};

// Being [[noreturn]], it may end a function that returns a value, as in next(), quoted() and
// comparison().
[[noreturn]] void fail(std::string what) { throw SyntaxError{std::move(what)}; }

// Keywords have no kind of their own: they arrive as Name, and the parser decides by position
// whether a word is a keyword or a field.
enum class Tok { End, Name, String, Number, Operator, Open, Close };

struct Token {
    Tok kind = Tok::End;
    std::string text;        // name, unquoted string, number or operator
    bool bracketed = false;  // [name]: never a keyword
};

std::string describe(const Token& t)
{
    return t.kind == Tok::End ? "end of text" : "'" + t.text + "'";
}

class Lexer {
public:
    explicit Lexer(std::string_view s) : s_(s) {}

    // Each call of next() consumes at least one character or throws, so the loop ends. The End
    // token added last means the parser finds a token to look at even for an empty text.
    std::vector<Token> run()
    {
        std::vector<Token> out;
        for (;;) {
            while (i_ < s_.size() && static_cast<unsigned char>(s_[i_]) <= 32)
                ++i_;
            if (i_ == s_.size())
                break;
            out.push_back(next());
        }
        out.push_back(Token{});
        return out;
    }

private:
    Token next()
    {
        // The first character alone decides the kind of token, and no blank is needed between
        // tokens: in "'%a%'and" the string ends at its quote and a name begins. A '-' starts a
        // number, since the syntax has no arithmetic.
        char c = s_[i_];
        if (c == '\'')
            return quoted();
        if (c == '[')
            return bracketed();
        if (c == '(' || c == ')') {
            ++i_;
            return Token{c == '(' ? Tok::Open : Tok::Close, std::string(1, c)};
        }
        if (isDigit(c) || c == '-' || c == '.')
            return number();
        if (isNameStart(c)) {
            size_t b = i_;
            while (i_ < s_.size() && isNameChar(s_[i_]))
                ++i_;
            return Token{Tok::Name, std::string(s_.substr(b, i_ - b))};
        }
        if (isOperatorChar(c)) {
            // The whole run of operator characters becomes one token, so ">=" is not split into
            // ">" and "=". A run such as "=>" also stays whole, and the parser's message can then
            // name it as written.
            size_t b = i_;
            while (i_ < s_.size() && isOperatorChar(s_[i_]))
                ++i_;
            return Token{Tok::Operator, std::string(s_.substr(b, i_ - b))};
        }
        fail("unexpected character '" + std::string(s_.substr(i_, nextChar(s_, i_) - i_)) + "'");
    }

    Token quoted()
    {
        std::string v;
        // A doubled quote stands for one quote and does not end the text: 'it''s' gives it's. Just
        // '' gives an empty string token, since the second quote has no third behind it.
        for (++i_; i_ < s_.size(); ++i_) {
            if (s_[i_] == '\'') {
                if (i_ + 1 < s_.size() && s_[i_ + 1] == '\'') {
                    v += '\'';
                    ++i_;
                    continue;
                }
                ++i_;
                return Token{Tok::String, std::move(v)};
            }
            v += s_[i_];
        }
        fail("missing closing quote");
    }

    Token bracketed()
    {
        // The name runs to the first ']' and is kept as written, blanks included; there is no way
        // to put a ']' into it.
        size_t e = s_.find(']', i_);
        if (e == std::string_view::npos)
            fail("missing ']'");
        std::string name(s_.substr(i_ + 1, e - i_ - 1));
        if (name.empty())
            fail("empty field name '[]'");
        i_ = e + 1;
        return Token{Tok::Name, std::move(name), true};
    }

    Token number()
    {
        size_t b = i_;
        if (s_[i_] == '-')
            ++i_;
        // Digits on both sides of the point are counted together, so "5." and ".5" pass while "-"
        // and "." fail. Exponents and a second point are not taken: "1.2.3" yields "1.2" and ".3",
        // which the parser then refuses as unexpected.
        size_t digits = 0;
        for (; i_ < s_.size() && isDigit(s_[i_]); ++i_)
            ++digits;
        if (i_ < s_.size() && s_[i_] == '.')
            for (++i_; i_ < s_.size() && isDigit(s_[i_]); ++i_)
                ++digits;
        std::string text(s_.substr(b, i_ - b));
        if (digits == 0)
            fail("'" + text + "' is no number");
        return Token{Tok::Number, std::move(text)};
    }

    std::string_view s_;
    size_t i_ = 0;
};

// ---- tree

// One row of a RowsReader.
class OneRow : public FieldReader {
public:
    // Keeps a reference to the reader, so it must not outlive it; select() creates one per row,
    // just for the call of eval().
    OneRow(const RowsReader& reader, int row) : reader_(reader), row_(row) {}
    Value value(int field) const override { return reader_.value(row_, field); }
    bool text(int field, std::string_view& out) const override
    {
        bool isText = false;
        reader_.texts(field, &row_, 1, &out, &isText);
        return isText;
    }

private:
    const RowsReader& reader_;
    int row_;
};

// Rows of `all` (both in the same order) not in `some`, a part of it.
std::vector<int> without(const std::vector<int>& all, const std::vector<int>& some)
{
    // One pass over both lists, which works only because they share their order: all {1,3,5,7} and
    // some {3,7} give {1,5}. A row in `some` that is missing from `all` would stop j there, and
    // later matches would be kept wrongly.
    std::vector<int> out;
    out.reserve(all.size() - some.size());
    size_t j = 0;
    for (int r : all) {
        if (j < some.size() && some[j] == r)
            ++j;
        else
            out.push_back(r);
    }
    return out;
}

// Keeps the rows whose field passes: `onText` for a text, else `onValue`
// for its value; the texts are read a run of rows at a time.
template <class OnText, class OnValue>
void selectByText(const RowsReader& reader, int field, std::vector<int>& rows, OnText onText, OnValue onValue)
{
    constexpr size_t kRun = 256;
    std::string_view texts[kRun];
    bool isText[kRun];
    // Kept rows are written back into the same vector. `kept` never gets ahead of the row being
    // read, so no unread row is overwritten.
    size_t kept = 0;
    for (size_t at = 0; at < rows.size(); at += kRun) {
        const size_t n = std::min(kRun, rows.size() - at);
        // The reader must set isText for each of the n rows, as the arrays are not cleared between
        // runs. The views have to stay valid until the run is tested, also across the value()
        // calls made for its other rows.
        reader.texts(field, rows.data() + at, n, texts, isText);
        for (size_t i = 0; i < n; ++i) {
            const int r = rows[at + i];
            if (isText[i] ? onText(texts[i]) : onValue(reader.value(r, field)))
                rows[kept++] = r;
        }
    }
    rows.resize(kept);
}

// An overriding select() must keep exactly the rows for which eval() is true, in their given
// order. textFields() may name a field more than once; CompiledFilter removes the repeats.
class Node {
public:
    virtual ~Node() = default;
    virtual bool eval(const FieldReader& row) const = 0;
    virtual void textFields(std::vector<int>& out) const = 0;
    // A row at a time, unless the condition knows a faster way.
    virtual void select(const RowsReader& reader, std::vector<int>& rows) const
    {
        size_t kept = 0;
        for (int r : rows)
            if (eval(OneRow(reader, r)))
                rows[kept++] = r;
        rows.resize(kept);
    }
};

using NodePtr = std::unique_ptr<Node>;

// "and" (all parts hold) or "or" (some part holds), flattened.
class Junction : public Node {
public:
    explicit Junction(bool all) : all_(all) {}
    void add(NodePtr p) { parts_.push_back(std::move(p)); }
    bool eval(const FieldReader& row) const override
    {
        // Stops at the first part that settles the answer: a false one for "and", a true one for
        // "or". If none does, the result is all_ itself.
        for (const NodePtr& p : parts_)
            if (p->eval(row) != all_)
                return !all_;
        return all_;
    }
    void textFields(std::vector<int>& out) const override
    {
        for (const NodePtr& p : parts_)
            p->textFields(out);
    }
    // "and": each part narrows the rows; "or": each part searches the rows
    // no part before it took.
    void select(const RowsReader& reader, std::vector<int>& rows) const override
    {
        // Later parts see only what earlier ones left, and once no row is left the others are not
        // asked at all.
        if (all_) {
            for (const NodePtr& p : parts_)
                if (!rows.empty())
                    p->select(reader, rows);
            return;
        }
        // With rows {1,2,3,4}, a first part that takes {2,4} leaves {1,3} in `rest`; if the second
        // takes {3}, found becomes {2,3,4}. The parts' hits never overlap, so no row appears
        // twice, and merging sorted lists keeps the result ascending.
        std::vector<int> rest = rows, found;
        for (const NodePtr& p : parts_) {
            if (rest.empty())
                break;
            std::vector<int> hit = rest;
            p->select(reader, hit);
            rest = without(rest, hit);
            std::vector<int> both;
            both.reserve(found.size() + hit.size());
            std::merge(found.begin(), found.end(), hit.begin(), hit.end(), std::back_inserter(both));
            found = std::move(both);
        }
        rows = std::move(found);
    }

private:
    bool all_;
    std::vector<NodePtr> parts_;
};

// Plain negation: "not x like '%a%'" holds for a null x.
class Negation : public Node {
public:
    explicit Negation(NodePtr inner) : inner_(std::move(inner)) {}
    bool eval(const FieldReader& row) const override { return !inner_->eval(row); }
    void textFields(std::vector<int>& out) const override { inner_->textFields(out); }
    void select(const RowsReader& reader, std::vector<int>& rows) const override
    {
        // The inner condition works on a copy, because the full list is still needed to subtract
        // from: {1,2,3} with inner hits {2} gives {1,3}.
        std::vector<int> hit = rows;
        inner_->select(reader, hit);
        rows = without(rows, hit);
    }

private:
    NodePtr inner_;
};

class NullTest : public Node {
public:
    NullTest(int field, bool wantNull) : field_(field), wantNull_(wantNull) {}
    bool eval(const FieldReader& row) const override
    {
        // A field that yields a text is not null, even when that text is empty, so value() is
        // asked only when there is no text.
        std::string_view s;
        if (row.text(field_, s))
            return !wantNull_;
        return row.value(field_).isNull() == wantNull_;
    }
    void textFields(std::vector<int>& out) const override { out.push_back(field_); }

private:
    int field_;
    bool wantNull_;
};

enum class Op { Eq, Ne, Lt, Gt, Le, Ge };

// Accepts the listed spellings only; for any other run of operator characters the result is empty
// and the parser reports an unknown operator.
std::optional<Op> operatorOf(std::string_view s)
{
    if (s == "=") return Op::Eq;
    if (s == "<>") return Op::Ne;
    if (s == "<") return Op::Lt;
    if (s == ">") return Op::Gt;
    if (s == "<=") return Op::Le;
    if (s == ">=") return Op::Ge;
    return std::nullopt;
}

// A field against a literal. Null fields compare false, also for "<>".
class Comparison : public Node {
public:
    Comparison(int field, Op op, Value literal) : field_(field), op_(op), literal_(std::move(literal))
    {
        // The literal is folded and trimmed once here, so testing a row has to fold only the
        // field's own bytes. Number literals leave isText_ false and go through value() alone.
        if (const std::string* s = literal_.textIf()) {
            folded_ = text::toLowerAscii(trimTrailing(*s));
            isText_ = true;
            try {
                date_ = Value(literal_.asDateTime());
            } catch (const Error&) {
                // not a date: date fields compare it as text
            }
        }
    }

    bool eval(const FieldReader& row) const override
    {
        // Text against text takes the path without copies. A number literal, or a field that holds
        // no text, goes through holdsFor().
        std::string_view s;
        if (isText_ && row.text(field_, s))
            return holds(compareText(s));
        return holdsFor(row.value(field_));
    }
    void select(const RowsReader& reader, std::vector<int>& rows) const override
    {
        // With a number literal no texts are wanted, so reading them in runs would gain nothing;
        // the base class goes row by row.
        if (!isText_)
            return Node::select(reader, rows);
        selectByText(
            reader, field_, rows, [this](std::string_view s) { return holds(compareText(s)); },
            [this](const Value& v) { return holdsFor(v); });
    }
    void textFields(std::vector<int>& out) const override
    {
        if (isText_)
            out.push_back(field_);
    }

private:
    bool holdsFor(const Value& v) const
    {
        // Tested before any operator, so "Qty <> 5" drops a null row while "not Qty = 5" keeps it:
        // there the inner comparison is false and the negation turns it round.
        if (v.isNull())
            return false;
        // A date field is compared with the literal's date value when the literal could be read as
        // one, so the order is that of dates, not of their spelling.
        if (date_ && v.type() == FieldType::DateTime)
            return holds(compareValues(v, *date_));
        return holds(compareValues(v, literal_));
    }

    // compareValues() for two texts, without copies.
    int compareText(std::string_view s) const
    {
        // folded_ has already been trimmed and lowered, so only the field's side is treated here.
        // 'ABC ' against the literal 'abc' gives 0; 'ab' against 'abc' agrees for two bytes, and
        // the shorter text sorts first, giving -1.
        s = trimTrailing(s);
        // Valid for these two operators alone, because they ask only whether the result is 0; for
        // the others a difference in length says nothing about the order.
        if ((op_ == Op::Eq || op_ == Op::Ne) && s.size() != folded_.size())
            return 1;   // unequal; the order does not count here
        size_t n = std::min(s.size(), folded_.size());
        for (size_t i = 0; i < n; ++i) {
            unsigned char x = lower(s[i]);
            unsigned char y = static_cast<unsigned char>(folded_[i]);
            if (x != y)
                return x < y ? -1 : 1;
        }
        return s.size() == folded_.size() ? 0 : (s.size() < folded_.size() ? -1 : 1);
    }

    // Takes the sign of a three-way comparison, field first and literal second; swapping the two
    // would turn "<" into ">".
    bool holds(int c) const
    {
        switch (op_) {
        case Op::Eq: return c == 0;
        case Op::Ne: return c != 0;
        case Op::Lt: return c < 0;
        case Op::Gt: return c > 0;
        case Op::Le: return c <= 0;
        case Op::Ge: return c >= 0;
        }
        return false;
    }

    int field_;
    Op op_;
    Value literal_;
    bool isText_ = false;
    std::string folded_;         // the text literal, lower case, no trailing blanks
    std::optional<Value> date_;  // the text literal as a date, for date fields
};

// "like" on the field's text: % or * any run, _ one character; ASCII letters
// ignore case. As on the server, trailing blanks of the field do not count,
// those of the pattern do. After the escape character (when there is one) a
// wildcard or the escape character itself stands for itself.
class Like : public Node {
public:
    Like(int field, std::string_view pattern, std::optional<char> escape = std::nullopt) : field_(field)
    {
        // pattern_ and literal_ grow together, one entry per byte. With '\' as escape, 'a\_1%'
        // becomes pattern_ "a_1%" with only the '_' marked literal. An escape character in last
        // place has nothing to protect and is treated as an ordinary pattern character.
        const std::string lowered = text::toLowerAscii(pattern);
        for (size_t i = 0; i < lowered.size(); ++i) {
            char c = lowered[i];
            if (escape && c == *escape && i + 1 < lowered.size()) {
                pattern_ += lowered[++i];
                literal_.push_back(true);
                continue;
            }
            // Both "any run" wildcards become '%', so the matching code knows only one. An escaped
            // '*' took the branch above and stays a '*'.
            pattern_ += c == '*' ? '%' : c;
            literal_.push_back(false);
        }
        // Must follow the loop, since it reads the finished pattern_ and literal_. The needle is
        // the pattern without its two outer '%'; "%%" leaves it empty, and contains() then finds
        // it in any text.
        findOnly_ = containsPattern();
        if (findOnly_) {
            needle_ = pattern_.substr(1, pattern_.size() - 2);
            // If the needle has no ASCII letter, folding the field could not change the result: a
            // folded capital becomes a letter, which matches none of the needle's bytes.
            // contains() then compares raw bytes.
            foldCase_ = std::any_of(needle_.begin(), needle_.end(), [](char c) { return c >= 'a' && c <= 'z'; });
        }
    }

    bool eval(const FieldReader& row) const override
    {
        std::string_view s;
        if (row.text(field_, s))
            return match(trimTrailing(s));
        return matchValue(row.value(field_));
    }
    void textFields(std::vector<int>& out) const override { out.push_back(field_); }
    void select(const RowsReader& reader, std::vector<int>& rows) const override
    {
        selectByText(
            reader, field_, rows, [this](std::string_view s) { return match(trimTrailing(s)); },
            [this](const Value& v) { return matchValue(v); });
    }

private:
    bool matchValue(const Value& v) const
    {
        // A null matches no pattern, not even '%'. Other values without a text are matched by
        // their string form, held in `t` because the trimmed view points into it.
        if (v.isNull())
            return false;
        const std::string t = v.asString();
        return match(trimTrailing(t));
    }

    bool is(size_t pi, char wildcard) const
    {
        // The bounds check lets match() ask about the position just past the pattern, where the
        // answer is false.
        return pi < pattern_.size() && pattern_[pi] == wildcard && !literal_[pi];
    }

    // '%text%' with no other wildcard and text starting a character: a
    // search for the text, which can only find it where a character starts.
    bool containsPattern() const
    {
        const size_t n = pattern_.size();
        if (n < 2 || !is(0, '%') || !is(n - 1, '%'))
            return false;
        for (size_t i = 1; i + 1 < n; ++i)
            if (is(i, '%') || is(i, '_'))
                return false;
        // A needle beginning with a continuation byte could be found in the middle of a character,
        // where match() would not look, so such patterns take the general way. With n == 2 the
        // needle is empty and there is no such byte to check.
        return n == 2 || (static_cast<unsigned char>(pattern_[1]) & 0xC0) != 0x80;
    }

    // Field texts are short: a plain loop beats the library's search.
    bool contains(std::string_view s) const
    {
        const size_t n = needle_.size();
        // Written as at + n <= s.size(), because s.size() - n would wrap round for a needle longer
        // than the text.
        for (size_t at = 0; at + n <= s.size(); ++at) {
            size_t i = 0;
            if (foldCase_)
                while (i < n && lower(s[at + i]) == static_cast<unsigned char>(needle_[i]))
                    ++i;
            else
                while (i < n && s[at + i] == needle_[i])
                    ++i;
            if (i == n)
                return true;
        }
        return false;
    }

    bool match(std::string_view s) const
    {
        if (findOnly_)
            return contains(s);
        const std::string& p = pattern_;
        size_t pi = 0, si = 0;
        // On a mismatch the last '%' takes one more character and matching resumes behind it;
        // earlier ones need no retry. For "a%c" on "abcc", '%' first takes "b", the pattern ends
        // at the first 'c' with text left over, so '%' grows to "bc" and the last 'c' completes
        // the match.
        size_t starP = std::string::npos, starS = 0;
        while (si < s.size()) {
            if (is(pi, '%')) {
                starP = ++pi;
                starS = si;
            } else if (is(pi, '_')) {
                ++pi;
                // Steps over a whole UTF-8 character, so one '_' covers one character of several
                // bytes.
                si = nextChar(s, si);
            } else if (pi < p.size() && lower(s[si]) == static_cast<unsigned char>(p[pi])) {
                ++pi;
                ++si;
            } else if (starP != std::string::npos) {
                pi = starP;
                starS = nextChar(s, starS);
                si = starS;
            } else {
                return false;
            }
        }
        // The text is used up, so whatever remains of the pattern must be '%', which can match
        // nothing: an empty text matches "%" but not "_".
        while (is(pi, '%'))
            ++pi;
        return pi == p.size();
    }

    int field_;
    std::string pattern_;
    std::vector<bool> literal_;  // per byte of pattern_: escaped, not a wildcard
    bool findOnly_ = false;      // see containsPattern
    bool foldCase_ = false;      // the text to find has letters
    std::string needle_;
};

// ---- parser: or < and < not < condition

class Parser {
public:
    // Only a reference to the lookup is kept, so the parser must not outlive the call that
    // supplied it; parse() uses it as a local.
    Parser(std::vector<Token> tokens, const FilterExpression::FieldLookup& lookup)
        : tokens_(std::move(tokens)), lookup_(lookup)
    {
    }

    NodePtr run()
    {
        NodePtr root = disjunction();
        // The grammar stops at the first token it cannot use, so this check is what refuses a
        // stray ')' or a second condition without "and" or "or".
        if (peek().kind != Tok::End)
            fail("unexpected " + describe(peek()));
        return root;
    }

private:
    static constexpr int kMaxDepth = 200;

    const Token& peek() const { return tokens_[pos_]; }
    // Stays on the End token instead of running past it. The references returned remain valid
    // during parsing, because tokens_ is not changed after construction.
    const Token& take() { return tokens_[pos_ < tokens_.size() - 1 ? pos_++ : pos_]; }

    bool isKeyword(const Token& t, std::string_view word) const
    {
        // Brackets switch keywords off, so a field called "like" can be written [like].
        return t.kind == Tok::Name && !t.bracketed && text::equalsNoCase(t.text, word);
    }

    bool accept(std::string_view word)
    {
        if (!isKeyword(peek(), word))
            return false;
        // Needs no bounds check: a keyword is a Name token, so at least the End token follows it.
        ++pos_;
        return true;
    }

    void expect(std::string_view word)
    {
        if (!accept(word))
            fail("expected '" + std::string(word) + "' but found " + describe(peek()));
    }

    NodePtr disjunction()
    {
        return junction(false, "or", [this] { return conjunction(); });
    }

    NodePtr conjunction()
    {
        return junction(true, "and", [this] { return negation(); });
    }

    template<typename Next>
    NodePtr junction(bool all, std::string_view word, Next next)
    {
        // `next` parses the level that binds tighter: "a or b and c" gives an "or" of a and the
        // pair (b, c). A single part is returned as it is, so a Junction has at least two, and "a
        // or b or c" is one node with three parts.
        NodePtr first = next();
        if (!isKeyword(peek(), word))
            return first;
        auto j = std::make_unique<Junction>(all);
        j->add(std::move(first));
        while (accept(word))
            j->add(next());
        return j;
    }

    NodePtr negation()
    {
        // "not" takes only the next condition or parenthesis: "not a = 1 and b = 2" negates the
        // first comparison alone.
        if (accept("not"))
            return std::make_unique<Negation>(negation());
        if (peek().kind != Tok::Open)
            return condition();
        take();
        // Counts parentheses open at the same time, not their total, as it drops again after each
        // inner expression. On failure it is not restored, since the exception ends the parse.
        if (++depth_ > kMaxDepth)
            fail("too many nested parentheses");
        NodePtr inner = disjunction();
        --depth_;
        if (peek().kind != Tok::Close)
            fail("missing ')' before " + describe(peek()));
        take();
        return inner;
    }

    NodePtr condition()
    {
        // Expects a field first, then what is asked of it. A bare keyword is refused here so that
        // a misplaced "and" or "null" is reported as such and not as an unknown field.
        const Token& name = take();
        if (name.kind != Tok::Name || isReserved(name))
            fail("expected a field name but found " + describe(name));
        int field = lookup_ ? lookup_(name.text) : -1;
        if (field < 0)
            fail("field '" + name.text + "' not found");

        if (accept("is")) {
            bool negated = accept("not");
            expect("null");
            return std::make_unique<NullTest>(field, !negated);
        }
        bool negated = accept("not");
        // After "not" only "like" may follow, hence the expect(); without "not", a missing "like"
        // means a plain comparison, handled further down.
        if (negated || isKeyword(peek(), "like")) {
            expect("like");
            const Token& pattern = take();
            if (pattern.kind != Tok::String)
                fail("expected a quoted pattern after 'like' but found " + describe(pattern));
            std::optional<char> escape;
            if (accept("escape")) {
                const Token& e = take();
                // The size is in bytes, because Like compares the escape with the pattern byte by
                // byte.
                if (e.kind != Tok::String || e.text.size() != 1)
                    fail("expected one quoted character after 'escape' but found " + describe(e));
                escape = e.text[0];
            }
            NodePtr like = std::make_unique<Like>(field, pattern.text, escape);
            return negated ? std::make_unique<Negation>(std::move(like)) : std::move(like);
        }
        if (peek().kind != Tok::Operator)
            fail("expected an operator after '" + name.text + "' but found " + describe(peek()));
        const Token& opToken = take();
        std::optional<Op> op = operatorOf(opToken.text);
        if (!op)
            fail("unknown operator '" + opToken.text + "'");
        return comparison(field, *op, opToken.text);
    }

    NodePtr comparison(int field, Op op, const std::string& opText)
    {
        const Token& lit = take();
        if (lit.kind == Tok::String)
            return std::make_unique<Comparison>(field, op, Value(lit.text));
        if (lit.kind == Tok::Number)
            return std::make_unique<Comparison>(field, op, numberValue(lit.text));
        // "= null" and "<> null" become null tests, since a Comparison is false for null fields
        // and could not find them. A bare field name is no value here, so two fields cannot be
        // compared.
        if (isKeyword(lit, "null")) {
            if (op != Op::Eq && op != Op::Ne)
                fail("null can only follow '=' or '<>', not '" + opText + "'");
            return std::make_unique<NullTest>(field, op == Op::Eq);
        }
        fail("expected a value after '" + opText + "' but found " + describe(lit));
    }

    static Value numberValue(const std::string& s)
    {
        const char* end = s.data() + s.size();
        // Without a point the number is kept as an integer: "10" gives the integer 10, "10.0" a
        // double. An integer too large for 64 bits fails the first conversion and falls through to
        // double.
        if (s.find('.') == std::string::npos) {
            std::int64_t i = 0;
            if (std::from_chars(s.data(), end, i).ec == std::errc())
                return Value(i);
        }
        double d = 0;
        if (std::from_chars(s.data(), end, d).ec != std::errc())
            fail("'" + s + "' is no number");
        return Value(d);
    }

    bool isReserved(const Token& t) const
    {
        for (std::string_view w : {"and", "or", "not", "like", "is", "null"})
            if (isKeyword(t, w))
                return true;
        return false;
    }

    std::vector<Token> tokens_;
    const FilterExpression::FieldLookup& lookup_;
    size_t pos_ = 0;
    int depth_ = 0;
};

class CompiledFilter : public FilterExpression {
public:
    explicit CompiledFilter(NodePtr root) : root_(std::move(root)) {}
    bool matches(const FieldReader& row) const override { return root_->eval(row); }
    void select(const RowsReader& reader, std::vector<int>& rows) const override { root_->select(reader, rows); }
    std::vector<int> textFields() const override
    {
        std::vector<int> out;
        root_->textFields(out);
        // unique() drops only neighbouring repeats, so the sort must come first: {3,1,3} becomes
        // {1,3}.
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return out;
    }

private:
    NodePtr root_;
};

}  // namespace

std::unique_ptr<FilterExpression> FilterExpression::parse(std::string_view text, const FieldLookup& lookup)
{
    // Covers both the cutting into tokens and the parsing. An empty text fails as well, with "end
    // of text" found where a field name was expected.
    try {
        Parser parser(Lexer(text).run(), lookup);
        return std::make_unique<CompiledFilter>(parser.run());
    } catch (const SyntaxError& e) {
        throw Error("Invalid filter \"" + std::string(text) + "\": " + e.what);
    }
}

}  // namespace data
