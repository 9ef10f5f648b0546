// Stored-procedure calls: exec NAME arg, arg ... read into the name and
// its arguments, and names quoted so that the reading gives them back whole.
#include "data/dialect.h"
#include "dialect_p.h"

#include "data/value.h"

namespace data::dialect {

using namespace detail;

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

}  // namespace data::dialect
