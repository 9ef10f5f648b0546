/*
 * Maps an edited grid field to a fixed table, column and key, then stores the typed text with one
 * update. FindOrderWrite picks the entry, and WriteOrderValue builds the statement from its names,
 * while the value and key travel as parameters. Table and column names enter the SQL text
 * directly, so they must come from constants such as those in kWrites.
 */
#include "OrderWriteBack.h"

#include "text/text.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace ysdetail {

namespace {

constexpr std::array<OrderWrite, 4> kWrites{{
    {"OrdDefNote3", "JYOrder_Main", "OrdDefNote3", "MainId", false},
    {"OrdDefNote4", "JYOrder_Main", "OrdDefNote4", "MainId", false},
    {"SOrdDefNote4", "JYOrder_Sub", "SOrdDefNote4", "SubId", false},
    {"YSYBMoneyY", "JYOrder_Main", "YSYBMoneyFZ", "MainId", true},
}};

// The number of a text as a clerk types it: optional sign, digits, one
// decimal point; nothing else.
std::optional<double> parseNumber(const std::string& s)
{
    if (s.empty() || s.find_first_not_of("+-.0123456789") != std::string::npos)
        return std::nullopt;
    char* end = nullptr;
    const double d = std::strtod(s.c_str(), &end);
    // strtod must use up the whole text: 1.2.3 stops at the second point and is refused, as is a
    // run of digits too long for a double.
    if (end != s.c_str() + s.size() || !std::isfinite(d))
        return std::nullopt;
    // Four decimals are kept: 12.34567 becomes 12.3457.
    return std::round(d * 10000.0) / 10000.0;
}

std::string numberText(double d)
{
    std::string s = data::Value(d).asString();
    return s;
}

}  // namespace

const OrderWrite* FindOrderWrite(std::string_view field)
{
    for (const OrderWrite& w : kWrites)
        if (text::equalsNoCase(w.field, field))
            return &w;
    return nullptr;
}

frame::Outcome WriteOrderValue(data::Query& cmd, const OrderWrite& write, const std::string& key,
                               const std::string& typed, std::string& stored)
{
    const std::string value = text::trim(typed);
    data::Value bound;
    std::string sql = std::string("update ") + write.table + " set " + write.column + "=:value";
    if (write.balance) {
        const auto number = parseNumber(value.empty() ? std::string("0") : value);
        if (!number)
            return frame::Outcome::refused(kNotANumber);
        bound = data::Value(*number);
        sql += ",YSYBFlag=1";
        // Set before the update runs, so after a failed write it holds a value that was not
        // stored; the caller must look at the outcome first.
        stored = numberText(*number);
    } else {
        if (!value.empty())
            bound = data::Value(value);
        stored = value;
    }
    sql += std::string(" where ") + write.key + "=:key";
    try {
        cmd.close();
        cmd.sql().clear();
        cmd.sql().add(sql);
        cmd.clearParams();
        cmd.setParam("value", bound);
        cmd.setParam("key", data::Value(key));
        cmd.execSQL();
    } catch (const std::exception& e) {
        return frame::Outcome().refuse(frame::FailureOrLost({e.what()}, e));
    }
    return {};
}

}  // namespace ysdetail
