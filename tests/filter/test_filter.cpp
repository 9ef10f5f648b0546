/*
 * Runs a table of filter texts against four fixed rows, compares which rows pass, and checks that
 * malformed texts are refused with data::Error. Each text is parsed with lookup, which turns a
 * field name into a position in kFields, and that position is then used directly on a row's
 * values. The parsed expression is evaluated one row at a time through Row and over lists of row
 * numbers through Rows. Both readers run with the text shortcut on and off, so one expected string
 * has to hold for every route.
 */
#include "data/filter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using data::DateTime;
using data::FieldReader;
using data::FilterExpression;
using data::Value;

namespace {

// A position here is the field number: Qty is 2, so the third value of a row in rows() is its
// quantity. Moving or inserting a name means changing the rows the same way.
const std::vector<std::string> kFields = {"SPName", "CRType", "Qty", "Num", "Made", "Note"};

int lookup(std::string_view name)
{
    // Letter case is ignored, so [spname] and SPNAME both give 0; -1 marks a name that is not in
    // the table.
    for (size_t i = 0; i < kFields.size(); ++i)
        if (text::equalsNoCase(kFields[i], name))
            return int(i);
    return -1;
}

// A row of values; with fastText off it never offers the text shortcut, so
// every condition takes the path through value().
class Row : public FieldReader {
public:
    // The row is held by reference, so the values must outlive the reader; the tests pass rows
    // from the static table.
    Row(const std::vector<Value>& values, bool fastText) : values_(values), fastText_(fastText) {}
    Value value(int field) const override { return values_.at(size_t(field)); }
    bool text(int field, std::string_view& out) const override
    {
        // A null pointer means the value holds no text. The function then returns false and leaves
        // out untouched. Otherwise out views the stored string without copying it.
        const std::string* s = values_.at(size_t(field)).textIf();
        if (!fastText_ || !s)
            return false;
        out = *s;
        return true;
    }

private:
    const std::vector<Value>& values_;
    bool fastText_;
};

// The same rows read many at a time.
class Rows : public data::RowsReader {
public:
    Rows(const std::vector<std::vector<Value>>& rows, bool fastText) : rows_(rows), fastText_(fastText) {}
    Value value(int row, int field) const override { return rows_.at(size_t(row)).at(size_t(field)); }
    void texts(int field, const int* rows, size_t n, std::string_view* out, bool* isText) const override
    {
        // Results go by position in the request, not by row number: for rows {1, 3} slot 0
        // describes row 1 and slot 1 describes row 3.
        for (size_t i = 0; i < n; ++i)
            isText[i] = Row(rows_.at(size_t(rows[i])), fastText_).text(field, out[i]);
    }

private:
    const std::vector<std::vector<Value>>& rows_;
    bool fastText_;
};

const std::vector<std::vector<Value>>& rows()
{
    // Rows 0 and 1 share a day but only row 1 has a time, so Made = '2026-12-17' passes row 0
    // alone while >= passes both. Row 1 has a null Note and row 3 an empty one, which keeps "is
    // null" apart from blank text.
    static const std::vector<std::vector<Value>> r = {
        {"白坯布", "采购入库", 12.5, 3, DateTime::fromParts(2026, 12, 17), "It's ok  "},
        {"坯布 (黑)", "采购退货", 10.0, -4, DateTime::fromParts(2026, 12, 17, 8, 30), Value()},
        {"Cotton Yarn", "采购入库", Value(), 100, DateTime::fromParts(2025, 1, 2), "abc"},
        {"白布", "调拨入库", -4.5, 0, Value(), ""},
    };
    return r;
}

struct Case {
    const char* filter;
    const char* expected;  // one digit per row: 1 = passes
};

// A comparison with a null value is false, and "not" then makes it true: row 1 fails Note <> 'abc'
// but passes not Note like '%a%'.
const Case kCases[] = {
    // what the filter panels build: no blank before "and"
    {"SPName like '%坯布%'and SPName like '%白%'and CRType like '%采购入库%'", "1000"},
    {"[spname]like'白%'", "1001"},
    {"[CRType] = '采购入库'", "1010"},
    // texts: letter case and trailing blanks ignored, doubled quotes
    {"SPName = '白布'", "0001"},
    {"spname = 'COTTON YARN   '", "0010"},
    {"Note = 'it''s OK'", "1000"},
    {"SPName < 'D'", "0010"},
    {"Note <> 'abc'", "1001"},
    // like: wildcards anywhere, _ is one character
    {"SPNAME LIKE 'cotton%'", "0010"},
    {"SPName like 'c*y_rn'", "0010"},
    {"SPName like '白_布'", "1000"},
    {"SPName like '__'", "0001"},
    {"SPName like '%布'", "1001"},
    {"SPName like '%(黑)'", "0100"},
    {"Note like 'It''s%'", "1000"},
    {"Note like '%B%'", "0010"},
    {"Note like 'abc '", "0000"},
    // like '%text%': a search for the text, letters of any case
    {"SPName like '%YARN%'", "0010"},
    {"SPName like '%布 (%'", "0100"},
    {"Note like '%''S O%'", "1000"},
    {"Note like '%ok %'", "0000"},
    {"SPName like '%%'", "1111"},
    // escape: the next character stands for itself
    {"SPName like '%n\\_y%' escape '\\'", "0000"},
    {"SPName like '%n_y%' escape '\\'", "0010"},
    {"Note like 'It''s%'escape'!'", "1000"},
    {"Note like '%!%%' escape '!'", "0000"},
    {"Note like 'It!''s ok' escape '!'", "1000"},
    {"SPName like 'Cotton!*%' escape '!'", "0000"},
    {"Num like '10%'", "0010"},
    {"Made like '2026-12-17%'", "1100"},
    // nulls
    {"Note is null", "0100"},
    {"Note = null", "0100"},
    {"Note is not null", "1011"},
    {"Note <> NULL", "1011"},
    {"Qty <> 1", "1101"},
    {"not Note like '%a%'", "1101"},
    {"Note not like '%a%'", "1101"},
    // numbers
    {"Qty > 10", "1000"},
    {"Qty >= 10", "1100"},
    {"Qty < -4", "0001"},
    {"Qty = -4.5", "0001"},
    {"Num <= 0", "0101"},
    {"Num = 12.5 or Qty = 12.5", "1000"},
    // dates against texts
    {"Made = '2026-12-17'", "1000"},
    {"Made >= '2026-12-17'", "1100"},
    {"Made < '2026-01-01'", "0010"},
    {"Made > '2026-12-17 08:00'", "0100"},
    // precedence: not > and > or
    {"CRType like '%入库' or SPName = '白布' and Num = 3", "1011"},
    {"(CRType like '%入库' or SPName = '白布') and Num = 3", "1000"},
    {"not Num = 3 and Num > 0", "0010"},
    {"Num = 3 OR Num = 0 AND NOT Qty > 0", "1001"},
    {"(Num=3)or(Num=0)", "1001"},
    {"((Num = 3 or Num = -4)) and not (SPName like '%黑%')", "1000"},
    {"not (Num = 3 or Note is null)", "0011"},
    {"Qty > 11 or SPName like '%布%' or Note is null", "1101"},
};

TEST(Filter, MatchesRows)
{
    for (const Case& c : kCases) {
        auto f = FilterExpression::parse(c.filter, lookup);
        for (bool fast : {true, false}) {
            std::string got;
            for (const auto& values : rows())
                got += f->matches(Row(values, fast)) ? '1' : '0';
            EXPECT_EQ(got, c.expected) << c.filter << (fast ? "" : " (through value())");
            // A condition at a time over all the rows, and over some.
            for (const std::vector<int>& among : {std::vector<int>{0, 1, 2, 3}, std::vector<int>{1, 3}}) {
                // select narrows the list in place and keeps its order: with "1001" and the rows
                // {1, 3} it must leave {3}.
                std::vector<int> selected = among, expected;
                f->select(Rows(rows(), fast), selected);
                for (int r : among)
                    if (c.expected[r] == '1')
                        expected.push_back(r);
                EXPECT_EQ(selected, expected) << c.filter << (fast ? "" : " (through value())");
            }
        }
    }
}

TEST(Filter, RejectsMalformedText)
{
    // In 'abc'' the doubled quote counts as a character, so the text is still open at the end.
    // [and] is read as a field name, which lookup does not know.
    const char* bad[] = {
        "",
        "   ",
        "SPName = 'abc",
        "SPName = 'abc''",
        "(Num = 3",
        "Num = 3)",
        "()",
        "Num =",
        "Num",
        "= 3",
        "and Num = 3",
        "Num = 3 and",
        "Num = 3 or or Num = 4",
        "not",
        "Num = 3 Num = 4",
        "Num = 3 'x'",
        "Num == 3",
        "Num != 3",
        "Num contains 'x'",
        "Num = -",
        "Num = 3; delete",
        "SPName like 5",
        "SPName like 'x' escape",
        "SPName like 'x' escape 'ab'",
        "SPName like 'x' escape ''",
        "SPName like 'x' escape 5",
        "Num < null",
        "Note is 'x'",
        "[Num = 3",
        "[] = 3",
        "Nope = 1",
        "[and] = 1",
    };
    for (const char* text : bad)
        EXPECT_THROW(FilterExpression::parse(text, lookup), data::Error) << text;

    // A parser that recurses for each bracket could run out of stack here; the text has to end in
    // data::Error instead.
    std::string deep(10000, '(');
    EXPECT_THROW(FilterExpression::parse(deep + "Num = 3", lookup), data::Error);
}

TEST(Filter, ErrorNamesTheUnknownField)
{
    try {
        // The first condition is valid, so the error must come from the second one and quote the
        // name as it was typed.
        FilterExpression::parse("Num = 3 and SPNmae like '%x%'", lookup);
        FAIL() << "no error";
    } catch (const data::Error& e) {
        EXPECT_NE(std::string(e.what()).find("SPNmae"), std::string::npos) << e.what();
    }
}

}  // namespace
