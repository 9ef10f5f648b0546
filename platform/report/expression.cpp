/*
 * Turns expression text into a tree of nodes and computes the tree's value against a Scope. Parser
 * descends by precedence, from sums through products and signs to single operands, and checks
 * function names and argument counts on the way. eval() then walks the finished tree and relies on
 * those checks, while names are resolved only at that point, through lookup(). TextTemplate cuts a
 * text into literals and bracketed expressions and joins their results with display(). Errors
 * leave as std::runtime_error without a file or line, which the caller has to add.
 */
#include "expression.h"

#include "report.h"

#include <cmath>
#include <algorithm>
#include <stdexcept>

namespace report::expr {

using data::Value;

// One node of the tree. Negate has one argument, Binary has left and right in that order, and Call
// has the number that primary() checked for its function, so eval() indexes args without testing
// the size.
struct Node {
    enum class Kind { Number, Text, Name, Call, Negate, Binary };
    Kind kind = Kind::Number;
    double number = 0;
    QString text;  // literal text, name, function name (upper case), operator
    std::vector<std::unique_ptr<Node>> args;
};

namespace {

[[noreturn]] void fail(const QString& why)
{
    throw std::runtime_error(why.toStdString());
}

// Characters above 127 count as name characters, so Chinese field names need no quoting. Digits
// count too, but primary() tests for a number first, so a name cannot start with one.
bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'#' || c == u'.' || c.unicode() > 127;
}

// Holds the source by reference, so the string must outlive the parser.
class Parser {
public:
    explicit Parser(const QString& s) : s_(s) {}

    std::unique_ptr<Node> parseAll()
    {
        // additive() stops at the first character it cannot use. Without the test for leftovers,
        // "1 2" would pass as 1.
        auto n = additive();
        skip();
        if (i_ < s_.size())
            fail(QStringLiteral("表达式 '%1' 在 '%2' 处无法识别").arg(s_, s_.mid(i_)));
        return n;
    }

private:
    void skip()
    {
        while (i_ < s_.size() && s_[i_].isSpace())
            ++i_;
    }
    // Skips spaces even when the character does not match, so the position may move on a false
    // result. That is harmless because spaces between tokens carry no meaning.
    bool take(QChar c)
    {
        skip();
        if (i_ < s_.size() && s_[i_] == c) {
            ++i_;
            return true;
        }
        return false;
    }
    std::unique_ptr<Node> binary(QChar op, std::unique_ptr<Node> l, std::unique_ptr<Node> r)
    {
        auto n = std::make_unique<Node>();
        n->kind = Node::Kind::Binary;
        n->text = op;
        n->args.push_back(std::move(l));
        n->args.push_back(std::move(r));
        return n;
    }
    // The loop makes the operators left-associative: 7-2-1 becomes (7-2)-1 = 4. A recursive right
    // side would give 7-(2-1) = 6.
    std::unique_ptr<Node> additive()
    {
        auto l = multiplicative();
        for (;;) {
            if (take(u'+'))
                l = binary(u'+', std::move(l), multiplicative());
            else if (take(u'-'))
                l = binary(u'-', std::move(l), multiplicative());
            else
                return l;
        }
    }
    std::unique_ptr<Node> multiplicative()
    {
        auto l = unary();
        for (;;) {
            if (take(u'*'))
                l = binary(u'*', std::move(l), unary());
            else if (take(u'/'))
                l = binary(u'/', std::move(l), unary());
            else
                return l;
        }
    }
    // The sign binds tighter than * and /, so -2*3 is (-2)*3. The recursion accepts repeated
    // signs: --2 is 2.
    std::unique_ptr<Node> unary()
    {
        if (take(u'-')) {
            auto n = std::make_unique<Node>();
            n->kind = Node::Kind::Negate;
            n->args.push_back(unary());
            return n;
        }
        return primary();
    }
    std::unique_ptr<Node> primary()
    {
        skip();
        if (i_ >= s_.size())
            fail(QStringLiteral("表达式 '%1' 不完整").arg(s_));
        auto n = std::make_unique<Node>();
        const QChar c = s_[i_];
        if (take(u'(')) {
            n = additive();
            if (!take(u')'))
                fail(QStringLiteral("表达式 '%1' 缺少 ')'").arg(s_));
            return n;
        }
        // A quote inside a text is written twice: 'it''s' gives it's. A single quote ends the
        // text.
        if (c == u'\'') {
            ++i_;
            n->kind = Node::Kind::Text;
            for (;;) {
                if (i_ >= s_.size())
                    fail(QStringLiteral("表达式 '%1' 的文字缺少结尾的 '").arg(s_));
                if (s_[i_] == u'\'') {
                    if (i_ + 1 < s_.size() && s_[i_ + 1] == u'\'') {
                        n->text += u'\'';
                        i_ += 2;
                        continue;
                    }
                    ++i_;
                    break;
                }
                n->text += s_[i_++];
            }
            return n;
        }
        if (c.isDigit()) {
            const qsizetype start = i_;
            while (i_ < s_.size() && (s_[i_].isDigit() || s_[i_] == u'.'))
                ++i_;
            bool ok = false;
            n->number = s_.mid(start, i_ - start).toDouble(&ok);
            if (!ok)
                fail(QStringLiteral("表达式 '%1' 的数字无法识别").arg(s_));
            return n;
        }
        if (!isNameChar(c))
            fail(QStringLiteral("表达式 '%1' 在 '%2' 处无法识别").arg(s_, s_.mid(i_)));
        const qsizetype start = i_;
        while (i_ < s_.size() && isNameChar(s_[i_]))
            ++i_;
        n->text = s_.mid(start, i_ - start);
        n->kind = Node::Kind::Name;
        // A name followed by '(' is a call, even with spaces between them. Function names are
        // raised to upper case, so sum(x) works; other names keep their case for the lookup.
        if (take(u'(')) {
            n->kind = Node::Kind::Call;
            n->text = n->text.toUpper();
            if (!take(u')')) {
                do
                    n->args.push_back(additive());
                while (take(u','));
                if (!take(u')'))
                    fail(QStringLiteral("表达式 '%1' 缺少 ')'").arg(s_));
            }
            const QString& f = n->text;
            const size_t argc = n->args.size();
            // Checked while parsing, so that a wrong function or count shows up when the template
            // loads and not when it is filled.
            const bool fits = (f == u"SUM" && argc == 1) || (f == u"COUNT" && argc == 0)
                || (f == u"FMT" && argc == 2) || (f == u"DATE" && argc == 1);
            if (!fits)
                fail(QStringLiteral("未知的函数或参数个数不对: %1").arg(f));
        }
        return n;
    }

    const QString& s_;
    qsizetype i_ = 0;
};

bool isText(const Value& v) { return v.type() == data::FieldType::Text; }

double number(const Value& v)
{
    try {
        return v.asFloat();
    } catch (const std::exception&) {
        fail(QStringLiteral("'%1' 不是数字").arg(QString::fromStdString(v.asString())));
    }
}

Value eval(const Node& n, const Scope& scope);

Value lookup(const QString& name, const Scope& scope)
{
    // The built-in names come first and hide a field or variable of the same name.
    if (name.compare(u"PAGE", Qt::CaseInsensitive) == 0)
        return Value(kPageMarker.toStdString());
    if (name.compare(u"PAGES", Qt::CaseInsensitive) == 0)
        return Value(kPagesMarker.toStdString());
    if (name.compare(u"LINE", Qt::CaseInsensitive) == 0)
        return Value(scope.lineNo);
    if (scope.dataSet) {
        const int f = scope.dataSet->fieldIndex(name.toStdString());
        // A known field settles the search even without a valid row: it gives an empty value then,
        // and a variable of the same name is not tried.
        if (f >= 0)
            return scope.row >= 0 && scope.row < scope.dataSet->recordCount() ? scope.dataSet->valueAt(scope.row, f)
                                                                               : Value();
    }
    // The first list that knows the name wins, so the order of scope.variables is the priority.
    // Null entries are allowed.
    for (const Variables* vars : scope.variables)
        if (vars)
            if (const QString* v = vars->find(name))
                return Value(v->toStdString());
    fail(QStringLiteral("未知的字段或变量 '%1'").arg(name));
}

Value eval(const Node& n, const Scope& scope)
{
    switch (n.kind) {
    case Node::Kind::Number: return Value(n.number);
    case Node::Kind::Text: return Value(n.text.toStdString());
    case Node::Kind::Name: return lookup(n.text, scope);
    case Node::Kind::Negate: return Value(-number(eval(*n.args[0], scope)));
    case Node::Kind::Binary: {
        const Value l = eval(*n.args[0], scope);
        const Value r = eval(*n.args[1], scope);
        const QChar op = n.text[0];
        // One text operand is enough to make + join: 'No. ' + 5 gives "No. 5", while 2 + 5 gives
        // 7. The number is joined as display() shows it.
        if (op == u'+' && (isText(l) || isText(r)))
            return Value(display(l).toStdString() + display(r).toStdString());
        // From here both sides must be numbers. Each result goes through round4 before an outer
        // operation uses it, so a long expression is rounded at every step.
        const double a = number(l), b = number(r);
        if (op == u'+')
            return Value(data::round4(a + b));
        if (op == u'-')
            return Value(data::round4(a - b));
        if (op == u'*')
            return Value(data::round4(a * b));
        // Division by zero gives an empty value instead of an error, so one such row does not stop
        // the report.
        return b == 0 ? Value() : Value(data::round4(a / b));
    }
    case Node::Kind::Call: {
        if (n.text == u"COUNT")
            return Value(scope.dataSet ? scope.dataSet->recordCount() : 0);
        if (n.text == u"SUM") {
            double sum = 0;
            // Works on a copy of the scope, so the caller's row stays as it was. The whole
            // argument is evaluated per row, which makes SUM(Qty*Price) a sum of products; empty
            // values are skipped, so 2, empty and 3 give 5.
            Scope each = scope;
            for (int r = 0; scope.dataSet && r < scope.dataSet->recordCount(); ++r) {
                each.row = r;
                const Value v = eval(*n.args[0], each);
                if (!v.isNull())
                    sum += number(v);
            }
            return Value(data::round4(sum));
        }
        const Value v = eval(*n.args[0], scope);
        if (n.text == u"FMT") {
            if (v.isNull())
                return Value("");
            // The count of decimals is held to 0..8. The result is text, so a following + joins:
            // FMT(1,2)+1 gives "1.001".
            const int decimals = int(number(eval(*n.args[1], scope)));
            return Value(QString::number(number(v), 'f', std::clamp(decimals, 0, 8)).toStdString());
        }
        // DATE
        if (v.isNull())
            return Value("");
        if (v.type() == data::FieldType::DateTime)
            return Value(v.asDateTime().toDateString());
        // A date kept as text is cut to its first ten bytes: "2024-05-01 08:30" gives
        // "2024-05-01". A shorter text stays whole.
        return Value(v.asString().substr(0, 10));
    }
    }
    return Value();
}

}  // namespace

// Defaulted here and not in the header, because destroying the unique_ptr needs the complete Node.
Expression::Expression() = default;
Expression::~Expression() = default;
Expression::Expression(Expression&&) noexcept = default;
Expression& Expression::operator=(Expression&&) noexcept = default;

Expression Expression::parse(const QString& text)
{
    Expression e;
    e.root_ = Parser(text).parseAll();
    return e;
}

Value Expression::evaluate(const Scope& scope) const
{
    // A default-constructed expression has no tree and evaluates to an empty value.
    return root_ ? eval(*root_, scope) : Value();
}

// "Total: [SUM(Qty)] pcs" becomes three pieces: literal, expression, literal. "[[" stands for one
// '[', and a ']' outside an expression is plain text.
TextTemplate TextTemplate::parse(const QString& text)
{
    TextTemplate t;
    QString literal;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'[' && i + 1 < text.size() && text[i + 1] == u'[') {
            literal += u'[';
            ++i;
            continue;
        }
        if (c != u'[') {
            literal += c;
            continue;
        }
        // The first ']' ends the expression, even one between quotes.
        const qsizetype end = text.indexOf(u']', i + 1);
        if (end < 0)
            fail(QStringLiteral("'[' 没有对应的 ']'"));
        if (!literal.isEmpty())
            t.pieces_.push_back({literal, nullptr});
        literal.clear();
        // Expression can be moved but not copied; the shared_ptr keeps Piece, and so TextTemplate,
        // copyable.
        t.pieces_.push_back({{}, std::make_shared<Expression>(Expression::parse(text.mid(i + 1, end - i - 1)))});
        i = end;
    }
    if (!literal.isEmpty())
        t.pieces_.push_back({literal, nullptr});
    return t;
}

QString TextTemplate::evaluate(const Scope& scope) const
{
    QString out;
    for (const Piece& p : pieces_)
        out += p.expression ? display(p.expression->evaluate(scope)) : p.literal;
    return out;
}

QString display(const Value& v)
{
    switch (v.type()) {
    case data::FieldType::Number: {
        // The fixed four decimals guarantee a point, which stops the chopping before whole digits:
        // 100 goes from "100.0000" over "100." to "100", and 12.5 from "12.5000" to "12.5".
        QString s = QString::number(data::round4(v.asFloat()), 'f', 4);
        while (s.endsWith(u'0'))
            s.chop(1);
        if (s.endsWith(u'.'))
            s.chop(1);
        // A tiny negative number that rounds to nothing would otherwise show its sign.
        return s == u"-0" ? QStringLiteral("0") : s;
    }
    default: {
        // Line breaks of any origin ("\r\n", a lone "\r") break the line.
        QString s = QString::fromStdString(v.asString());
        s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        s.replace(u'\r', u'\n');
        return s;
    }
    }
}

}  // namespace report::expr
