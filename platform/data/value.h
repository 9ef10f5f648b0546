// A database value: null, boolean, integer, number, text or date-time.
#pragma once

#include "text/text.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <variant>

namespace data {

using text::DateTime;

// Errors of the data layer carry the engine's or the parser's message.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The database stayed locked by another connection past the busy wait: the
// same work may succeed when tried again.
class BusyError : public Error {
public:
    using Error::Error;
};

// The connection to the database server broke (the server restarted or went
// away): what the statement's transaction wrote is rolled back by the server,
// and nothing is repeated. what() is the server's or libpq's text; kMessage is
// what the clerk is told. The connection opens again at its next statement
// outside a transaction.
class ConnectionLost : public Error {
public:
    using Error::Error;
    static constexpr const char* kMessage = "与数据库服务器的连接已断开，操作未完成，请重试。";
};

enum class FieldType { Unknown, Boolean, Integer, Number, Text, DateTime };

// Quantities, prices and money are kept to 4 decimals.
double round4(double v);

class Value {
public:
    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : v_(b) {}
    Value(int i) : v_(std::int64_t(i)) {}
    Value(std::int64_t i) : v_(i) {}
    Value(double d) : v_(d) {}
    Value(const char* s) : v_(std::string(s)) {}
    Value(std::string s) : v_(std::move(s)) {}
    Value(std::string_view s) : v_(std::string(s)) {}
    Value(DateTime d) : v_(d) {}

    FieldType type() const;
    bool isNull() const { return v_.index() == 0; }

    // Conversions as the windows read fields: null gives "", 0, false.
    std::string asString() const;   // dates as "yyyy-MM-dd HH:mm:ss", or "yyyy-MM-dd" at midnight
    std::int64_t asInteger() const; // throws Error on text that is no number
    double asFloat() const;         // throws Error on text that is no number
    bool asBoolean() const;
    DateTime asDateTime() const;    // throws Error on text that is no date

    // Typed access without conversion; nullptr when the value is of another kind.
    const std::string* textIf() const { return std::get_if<std::string>(&v_); }

    friend bool operator==(const Value& a, const Value& b) { return a.v_ == b.v_; }

private:
    std::variant<std::monostate, bool, std::int64_t, double, std::string, DateTime> v_;
};

// Converts a value to a field's type as an assignment to that field would.
Value coerce(const Value& v, FieldType to);

// Three-way comparison as the server compares: numbers numerically, texts
// ignoring letter case and trailing blanks, dates in time order; a date against
// a text compares the text as a date. Nulls sort first.
int compareValues(const Value& a, const Value& b);

}  // namespace data
