/*
 * Turns a row's received amounts, shipped quantity and date into a colour name; an exception while
 * reading one of them counts as no colour.
 */
#include "Ageing.h"

#include <cmath>

namespace ysdetail {

namespace {

const char* styleOfAge(long age)
{
    if (age <= 0)
        return "Green";
    if (age < 30)
        return nullptr;
    if (age < 60)
        return "QHuangSe";
    if (age < 90)
        return "Red";
    return "Green";
}

bool isEmpty(const data::Value& v)
{
    const std::string* t = v.textIf();
    return v.isNull() || (t && text::trim(*t).empty());
}

// An empty amount is not zero, so a row whose received value is Null takes no colour.
bool isZero(const data::Value& v) { return !isEmpty(v) && v.asFloat() == 0.0; }

}  // namespace

const char* AgeingStyle(const AgeingRow& row, const text::DateTime& reference)
{
    try {
        if (!isZero(row.received) || !isZero(row.receivedLocal))
            return nullptr;
        if (isEmpty(row.qty) || !(row.qty.asFloat() > 0.0) || isEmpty(row.date))
            return nullptr;
        const double days = double(reference.msecs() - row.date.asDateTime().msecs()) / 86400000.0;
        // Rounds to the nearest day: 29.5 days becomes 30, QHuangSe, and 0.4 becomes 0, Green.
        return styleOfAge(std::lround(days));
    } catch (const std::exception&) {
        return nullptr;
    }
}

}  // namespace ysdetail
