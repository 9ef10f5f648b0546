// Stored-procedure calls: exec NAME arg, arg ... read into the name and
// its arguments, and names quoted so that the reading gives them back whole.
#include "data/dialect.h"
#include "dialect_p.h"

#include "data/value.h"

namespace data::dialect {

using namespace detail;

namespace {

// A string literal's value: its quotes dropped, '' undoubled.
std::string literalValue(const std::string& literal)
{
    std::string value;
    // The first and last characters are skipped as the quotes. After a quote inside, the extra
    // step passes over its twin, so 'it''s' gives it's.
    for (std::size_t k = 1; k + 1 < literal.size(); ++k) {
        value += literal[k];
        if (literal[k] == '\'')
            ++k;
    }
    return value;
}

// The argument at t[i], i left on its last token; nullopt where no argument
// stands.
std::optional<ExecArg> argument(const std::vector<Token>& t, std::size_t& i, std::size_t end)
{
    const Token& a = t[i];
    // A sign is a token of its own and is joined to the number here: - 5 becomes "-5", while + 5
    // becomes "5". Checking against end keeps the lookahead within the arguments.
    if (a.kind == Tok::Op && (a.text == "-" || a.text == "+") && i + 1 < end && t[i + 1].kind == Tok::Number) {
        ++i;
        return ExecArg{ExecArg::Number, (a.text == "-" ? "-" : "") + t[i].text};
    }
    if (a.kind == Tok::Number)
        return ExecArg{ExecArg::Number, a.text};
    if (a.kind == Tok::String)
        return ExecArg{ExecArg::Text, literalValue(a.text)};
    if (isWordTok(a, "null"))
        return ExecArg{ExecArg::Null, {}};
    if (a.kind == Tok::Param)
        return ExecArg{ExecArg::Param, a.text.substr(1)};
    if (a.kind == Tok::Word && a.text[0] == '@')
        unsupported("named procedure arguments");
    if (isWordTok(a, "default"))
        unsupported("default procedure arguments");
    return std::nullopt;
}

}  // namespace

std::optional<ExecCall> parseExec(std::string_view statement)
{
    const std::vector<Token> t = significant(tokenize(statement));
    if (t.empty() || !(isWordTok(t[0], "exec") || isWordTok(t[0], "execute")))
        return std::nullopt;
    // Returns the error instead of throwing it, so callers write the throw themselves. An index
    // past the last token is reported as "end".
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
    // Tested before isName, which also rejects a leading @, so that a variable gets its own
    // message and not the general malformed one.
    if (i < t.size() && t[i].kind == Tok::Word && t[i].text[0] == '@')
        unsupported("exec with a variable");
    if (i >= t.size() || !isName(t[i]))
        throw malformed(i);
    ExecCall call{t[i++].text, {}};
    if (i < t.size() && t[i].kind == Tok::Dot) {
        // A dbo owner in any case is dropped, so dbo.P and DBO.P both call P; another owner is
        // refused rather than ignored.
        if (!iequals(call.name, "dbo"))
            unsupported("procedure owner " + call.name);
        if (++i >= t.size() || !isName(t[i]))
            throw malformed(i);
        call.name = t[i++].text;
    }
    // A final semicolon is kept out of the argument range, so "exec P;" returns a call without
    // arguments.
    const std::size_t end = (!t.empty() && t.back().kind == Tok::Semicolon) ? t.size() - 1 : t.size();
    if (i == end)
        return call;
    for (;;) {
        // Reached with nothing left only after a comma, so "exec P 1," is malformed rather than a
        // call with one argument.
        if (i >= end)
            throw malformed(i);
        std::optional<ExecArg> a = argument(t, i, end);
        if (!a)
            throw malformed(i);
        call.args.push_back(std::move(*a));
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
    // Only the closing bracket could end the name early, so it alone is doubled: a]b becomes
    // [a]]b].
    for (const char c : name) {
        out += c;
        if (c == ']')
            out += ']';
    }
    return out + "]";
}

}  // namespace data::dialect
