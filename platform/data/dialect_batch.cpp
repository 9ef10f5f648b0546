// Batches: a SQL Server batch split into its statements where a statement
// keyword starts the next one, and a script split at its semicolons.
#include "data/dialect.h"
#include "dialect_p.h"

#include "data/value.h"

namespace data::dialect {

using namespace detail;

namespace {

// "with" is left out on purpose of the splitting: it opens a statement only at the start or after
// a semicolon, so a "with" later in a statement does not cut it.
constexpr std::array<std::string_view, 22> statementWords = {
    "select", "insert", "update", "delete", "exec", "execute", "declare", "set", "if", "while", "begin", "commit", "rollback", "truncate", "create", "drop", "alter", "merge", "print",
    "return", "use", "raiserror"};

// The statement being collected. begin is npos while none is open, and kind is its first word in
// lower case, or empty when it starts with something else, such as a parenthesis.
struct Statement {
    std::size_t begin = std::string_view::npos;
    std::string kind;
    bool setSeen = false;     // update: its set clause started
    bool sourceSeen = false;  // insert: its values, select or exec started
};

// Tells whether a statement keyword belongs to the open statement. Each flag lets its clause in
// once: in "update T set a = 1 set ..." the first set continues the update and the second starts a
// new statement.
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

// A word inside the statement: where an update's set clause or an insert's
// source starts.
void note(Statement& s, const std::string& w)
{
    // Runs after continues has accepted the word, since setting the flag earlier would make the
    // update's own set look like a new statement.
    if (s.kind == "update" && w == "set")
        s.setSeen = true;
    if ((s.kind == "insert" || s.kind == "with")
        && (w == "values" || w == "select" || w == "exec" || w == "execute" || w == "insert" || w == "update"
            || w == "delete"))
        s.sourceSeen = true;
}

}  // namespace

std::vector<std::string> splitBatch(std::string_view batch)
{
    std::vector<std::string> out;
    Statement cur;
    const auto flush = [&](std::size_t end) {
        // With no statement open there is nothing to add, so repeated semicolons yield no empty
        // entries. The reset below also clears the flags for the next statement.
        if (cur.begin != std::string_view::npos) {
            std::string s = trimmed(std::string(batch.substr(cur.begin, end - cur.begin)));
            if (!s.empty())
                out.push_back(std::move(s));
        }
        cur = Statement{};
    };
    int depth = 0;
    const Token* prev = nullptr;
    // Kept in a named vector because prev points into it across iterations.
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
        // Keywords count only outside parentheses and not after a dot, so a column written T.set
        // does not split the batch.
        const bool word = depth == 0 && t.kind == Tok::Word && !(prev && prev->kind == Tok::Dot);
        const std::string w = word ? lower(t.text) : std::string();
        if (cur.begin == std::string_view::npos) {
            cur.begin = t.pos;
            cur.kind = w;
        } else if (word && oneOf(w, statementWords) && !continues(cur, w, prev)) {
            // The new keyword's position ends the old statement and begins the next: "update T set
            // a = 1 select 2" gives "update T set a = 1" and "select 2".
            flush(t.pos);
            cur.begin = t.pos;
            cur.kind = w;
        } else if (word) {
            note(cur, w);
        }
        prev = &t;
    }
    if (depth != 0)
        throw Error("Missing ')' in SQL batch");
    // The last statement needs no semicolon and runs to the end of the batch.
    flush(batch.size());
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
            // The piece is tokenized again so that one without a significant token is dropped even
            // though its text is not empty.
            if (!significant(tokenize(s)).empty())
                out.push_back(std::move(s));
            // Starts past the semicolon, which belongs to neither piece.
            begin = t.end;
        }
    }
    std::string s = trimmed(std::string(text.substr(begin)));
    if (!significant(tokenize(s)).empty())
        out.push_back(std::move(s));
    return out;
}

}  // namespace data::dialect
