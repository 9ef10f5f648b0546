// The [expressions] of a template's texts: fields, variables, numbers,
// 'texts', + - * / and parentheses, and the functions SUM, COUNT, FMT and
// DATE. Parsed when the template loads, evaluated when it fills.
#pragma once

#include "data/dataset.h"

#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace report {

class Variables;

namespace expr {

struct Node;

// What a name stands for while a band is filled.
struct Scope {
    const data::DataSet* dataSet = nullptr;
    int row = -1;                       // view row of the data set; -1: empty values
    std::vector<const Variables*> variables;
    int lineNo = 0;                     // LINE: the master row number from 1
};

class Expression {
public:
    // Throws std::runtime_error with the reason.
    static Expression parse(const QString& text);
    data::Value evaluate(const Scope& scope) const;

    Expression();
    ~Expression();
    Expression(Expression&&) noexcept;
    Expression& operator=(Expression&&) noexcept;

private:
    std::unique_ptr<Node> root_;
};

// A text with [expressions]: literal pieces and expressions in turn.
class TextTemplate {
public:
    static TextTemplate parse(const QString& text);  // throws std::runtime_error
    QString evaluate(const Scope& scope) const;

private:
    struct Piece {
        QString literal;
        std::shared_ptr<Expression> expression;
    };
    std::vector<Piece> pieces_;
};

// A value as a report shows it: numbers without trailing zeros (at most 4
// decimals), dates "yyyy-MM-dd" (with the time when there is one).
QString display(const data::Value& v);

// Page numbers are known only when the pages are laid out: PAGE and PAGES
// evaluate to these markers, replaced then.
inline const QString kPageMarker = QStringLiteral("\x01P\x01");
inline const QString kPagesMarker = QStringLiteral("\x01T\x01");

}  // namespace expr
}  // namespace report
