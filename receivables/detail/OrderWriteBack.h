// The few production-order columns that the receivable detail windows write:
// the collection status and note of an order, the note of an order line and
// the agency window's manual open balance. The column comes from this fixed
// table by the grid field that was edited, never from the grid itself.
#pragma once

#include "frame/Outcome.h"

#include "data/query.h"

#include <string>
#include <string_view>

namespace ysdetail {

struct OrderWrite {
    const char* field;    // field of the list row that is edited
    const char* table;    // JYOrder_Main or JYOrder_Sub
    const char* column;   // column written
    const char* key;      // key field, in the list row and in the table
    bool balance;         // a manual balance: a number, and YSYBFlag := 1
};

// The write of an edited field (nullptr when the field writes nothing).
const OrderWrite* FindOrderWrite(std::string_view field);

// Writes the edited text (trimmed) for the row of the key, in one statement
// with its value and key as parameters. A note: a blank text writes Null. A
// manual balance: a blank text writes 0; a text that is no number is
// refused and nothing is written. `stored` takes the value written (the
// trimmed text, "" for Null; the number as text for a balance). A database
// error refuses with the database's message.
frame::Outcome WriteOrderValue(data::Query& cmd, const OrderWrite& write, const std::string& key,
                               const std::string& text, std::string& stored);

// The refusal of a manual balance that is no number.
inline constexpr char kNotANumber[] = "请输入正确的数字!";

}  // namespace ysdetail
