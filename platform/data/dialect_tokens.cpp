// The tokens of a SQL statement: blanks, comments, words, quoted names,
// literals, parameters and operators, each with its range in the text.
#include "dialect_p.h"

#include "data/value.h"

#include <cctype>

namespace data::dialect::detail {

// Cuts SQL text into typed tokens in one pass from left to right. The Lexer's loop notes the
// offsets around each call of next, which picks a scanner from the current character and the one
// or two after it; the scanner moves i_ just past what it used. Blanks and comments become tokens
// too, so the ranges join without gaps and cover the whole text. Unclosed literals, quoted names
// and comments raise Error, as do characters that start no token.
std::string lower(std::string_view s)
{
    std::string r(s);
    for (char& c : r)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

namespace {

bool identStart(char c)
{
    const auto u = static_cast<unsigned char>(c);
    // Bytes from 0x80 up count as letters, so UTF-8 names stay whole without being decoded. The
    // unsigned cast matters: isalpha is undefined for negative values.
    return std::isalpha(u) || c == '_' || c == '@' || c == '#' || u >= 0x80;
}

bool identChar(char c)
{
    return identStart(c) || std::isdigit(static_cast<unsigned char>(c)) || c == '$';
}

// Keeps only a view, so the text must outlive the Lexer, while the tokens own copies. Good for one
// run, as i_ is not reset.
class Lexer {
public:
    explicit Lexer(std::string_view s) : s_(s) {}

    std::vector<Token> run()
    {
        std::vector<Token> out;
        while (i_ < s_.size()) {
            // The range covers the source as written, which can be more than the token's text:
            // N'ab' spans five characters, but its text is 'ab' with the quotes. Every scanner has
            // to use at least one character or this loop would not end.
            const std::size_t start = i_;
            Token t = next();
            t.pos = start;
            t.end = i_;
            out.push_back(std::move(t));
        }
        return out;
    }

private:
    // Returns a null character past the end, so looking ahead needs no bounds check.
    char at(std::size_t k) const { return k < s_.size() ? s_[k] : '\0'; }

    Token take(Tok kind, std::size_t n)
    {
        Token t{kind, std::string(s_.substr(i_, n))};
        i_ += n;
        return t;
    }

    Token next()
    {
        // The order of tests matters: comments come before the operators - and /, and .5 is tried
        // as a number before the dot becomes a token of its own.
        const char c = s_[i_];
        if (std::isspace(static_cast<unsigned char>(c)))
            return spaces();
        if (c == '-' && at(i_ + 1) == '-')
            return lineComment();
        if (c == '/' && at(i_ + 1) == '*')
            return blockComment();
        if (c == '\'')
            return stringLiteral(i_);
        // Tested before identStart, or the N would become a word of its own in front of the
        // literal.
        if ((c == 'N' || c == 'n') && at(i_ + 1) == '\'')
            return stringLiteral(i_ + 1);
        if (c == '[')
            return quotedName(']');
        if (c == '"')
            return quotedName('"');
        if (std::isdigit(static_cast<unsigned char>(c))
            || (c == '.' && std::isdigit(static_cast<unsigned char>(at(i_ + 1)))))
            return number();
        if (c == ':' && identStart(at(i_ + 1)))
            return identifier(Tok::Param, i_ + 1);
        if (identStart(c))
            return identifier(Tok::Word, i_);
        return punctuation(c);
    }

    Token spaces()
    {
        std::size_t k = i_;
        while (k < s_.size() && std::isspace(static_cast<unsigned char>(s_[k])))
            ++k;
        return take(Tok::Space, k - i_);
    }

    Token lineComment()
    {
        const std::size_t nl = s_.find('\n', i_);
        return take(Tok::Comment, (nl == std::string_view::npos ? s_.size() : nl) - i_);
    }

    // A word or a :parameter, whose name starts at `from`.
    Token identifier(Tok kind, std::size_t from)
    {
        std::size_t k = from;
        while (k < s_.size() && identChar(s_[k]))
            ++k;
        // Measured from i_ and not from `from`, so a parameter's text keeps its colon;
        // postgresLeaves strips it with substr(1).
        return take(kind, k - i_);
    }

    Token punctuation(char c)
    {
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
        // Pairs are tried first so that <= is not split into < and =. At the last character substr
        // yields a single character, which matches no pair.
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

    // Doubled quotes stay doubled and the outer quotes are kept: 'it''s' is stored as written, so
    // it can be written back unchanged. Only an N prefix is dropped.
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

    // Unlike a string literal, the name is stored bare: the delimiters go and a doubled closing
    // one becomes single, so [a]]b] yields a]b. Whoever writes it out has to quote it again.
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
        // An e belongs to the number only if a digit follows, directly or after a sign: 1e5 and
        // 1e-5 are single tokens, while 1e is the number 1 and a word. The step of two passes the
        // e and the sign or first digit.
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

}  // namespace

std::vector<Token> tokenize(std::string_view s) { return Lexer(s).run(); }

// The tokens that remain keep their pos and end, so they still point into the full text.
std::vector<Token> significant(std::vector<Token> tokens)
{
    tokens.erase(std::remove_if(tokens.begin(), tokens.end(), isSpaceTok), tokens.end());
    return tokens;
}

}  // namespace data::dialect::detail
