// Filter expressions of client data sets, in the syntax the windows write:
//   SPName like '%坯布%'and CRType = '采购入库' or (Qty >= 10)
// Letter case is ignored in names, keywords and comparisons. In "like", % and *
// match any run and _ one character; "like '%a\_1%' escape '\'" takes the
// character after the escape character as it stands.
#pragma once

#include "value.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace data {

// Gives a filter the fields of the row under test.
class FieldReader {
public:
    virtual ~FieldReader() = default;
    virtual Value value(int field) const = 0;
    // Fast path: true and the text when the field holds text.
    virtual bool text(int field, std::string_view& out) const = 0;
};

// Gives a filter the fields of many rows, a run of rows at a time.
class RowsReader {
public:
    virtual ~RowsReader() = default;
    virtual Value value(int row, int field) const = 0;
    // The field's text in each of the `n` rows; isText[i] false where the
    // row holds none (its value() then tells).
    virtual void texts(int field, const int* rows, size_t n, std::string_view* out, bool* isText) const = 0;
};

class FilterExpression {
public:
    using FieldLookup = std::function<int(std::string_view name)>;  // -1: no such field

    virtual ~FilterExpression() = default;

    // Throws Error with a readable message when the text does not parse or
    // names an unknown field. An empty text is not a filter: callers switch
    // filtering off instead.
    static std::unique_ptr<FilterExpression> parse(std::string_view text, const FieldLookup& lookup);

    virtual bool matches(const FieldReader& row) const = 0;
    // Keeps of the rows (ascending) those that match: what matches() says of
    // each, a condition at a time over all of them.
    virtual void select(const RowsReader& reader, std::vector<int>& rows) const = 0;
    // The fields whose text the filter reads, each once.
    virtual std::vector<int> textFields() const = 0;
};

}  // namespace data
