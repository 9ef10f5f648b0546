// The ageing colours of the receivable query: an unpaid shipped row takes a
// style by the days between its date and the reference date.
#pragma once

#include "data/value.h"
#include "text/text.h"

namespace ysdetail {

// The values of one row as shown.
struct AgeingRow {
    data::Value received;        // SKYBMoney
    data::Value receivedLocal;   // SKBBMoney
    data::Value qty;             // Qty
    data::Value date;            // CRTime
};

// The style's name: "Green" on or after the reference date and from 90 days,
// "QHuangSe" from 30 to 59 days, "Red" from 60 to 89, none (nullptr) from 1
// to 29 days, when anything was received, when nothing was shipped, when a
// value is empty, and when the values cannot be read.
const char* AgeingStyle(const AgeingRow& row, const text::DateTime& reference);

}  // namespace ysdetail
