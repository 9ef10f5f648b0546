/*
 * Decides whether a movement line may be saved or a stored row deleted, and words the message when
 * a database action fails. The checks return the refusal text for the clerk, and an empty string
 * means no objection. CheckLine tests the numbers first, so the database is asked about the parcel
 * only for an issue line whose quantity is usable.
 */
#include "LineChecks.h"

#include "data/decimal.h"

#include <cmath>
#include <utility>

namespace movement {

namespace {

using data::Value;
using text::trim;

// The number columns a line writes, with the captions the clerk knows.
constexpr std::pair<const char*, const char*> kNumbers[] = {{"Qty", "数量"}, {"PiQty", "匹数"}, {"Xs", "系数"}};

// What the line's DECIMAL(18,4) columns hold (data/decimal.h).
bool fits(const Value& v)
{
    // Blank passes here; CheckLine refuses a blank Qty, and only for issues.
    if (v.isNull() || trim(v.asString()).empty())
        return true;
    try {
        // DECIMAL(18,4) leaves 14 digits before the point, so 99999999999999 fits and
        // 100000000000000 does not.
        return data::fitDecimal(v.asFloat(), data::DecimalType{18, 4}).has_value();
    } catch (const data::Error&) {
        return false;
    }
}

std::string checkNumbers(const data::DataSet& line)
{
    // A field the data set lacks is skipped, and the first bad number decides the message.
    for (const auto& [field, caption] : kNumbers)
        if (line.fieldIndex(field) >= 0 && !fits(line.value(field)))
            return std::string(caption) + "数值无效不能保存!";
    return {};
}

std::string checkParcel(const LineKind& kind, data::Connection& c, const std::string& parcel)
{
    if (parcel.empty())
        return "库存记录为空，不能保存!";
    data::Query q(&c);
    q.setSql("select CKName, CRFlag from CK_SXPB_CR where SPID=:SPID");
    q.setParam("SPID", Value(parcel));
    q.open();
    if (q.isEmpty())
        return "库存记录" + parcel + "不存在，不能保存!";
    // An issue may draw only on a receipt row of its own warehouse.
    if (trim(q.value("CKName").asString()) != kind.warehouse() || trim(q.value("CRFlag").asString()) != kReceiptFlag)
        return "库存记录" + parcel + "不是" + kind.warehouse() + "入库记录，不能保存!";
    return {};
}

}  // namespace

std::string CheckLine(const LineKind& kind, data::Connection& connection, const data::DataSet& line)
{
    if (std::string refusal = checkNumbers(line); !refusal.empty())
        return refusal;
    // Receipts name no source parcel and may leave Qty blank.
    if (kind.direction != Direction::Issue)
        return {};
    if (trim(line.value("Qty").asString()).empty())
        return "数量不能为空!";
    return checkParcel(kind, connection, trim(line.value("FZSPID").asString()));
}

std::string CheckDeletedRow(Store store, Direction direction, data::Connection& connection,
                            const std::string& number)
{
    data::Query q(&connection);
    q.setSql("select CRFlag, CKName from CK_SXPB_CR where SPID=:SPID");
    q.setParam("SPID", Value(number));
    q.open();
    // A number not in the table has nothing stored to protect.
    if (q.isEmpty())
        return {};
    const char* flag = direction == Direction::Receipt ? kReceiptFlag : kIssueFlag;
    if (trim(q.value("CRFlag").asString()) != flag)
        return "记录" + number + "不是" + flag + "记录，不能删除!";
    const char* warehouse = Info(store).name;
    if (trim(q.value("CKName").asString()) != warehouse)
        return "记录" + number + "不是" + warehouse + "仓库记录，不能删除!";
    return {};
}

frame::Message FailureText(const char* failure, const std::exception& error)
{
    // A BusyError keeps its own text below the failure line; every other error goes to
    // FailureOrLost.
    if (dynamic_cast<const data::BusyError*>(&error))
        return {std::string(failure) + "\n" + error.what()};
    return frame::FailureOrLost({failure}, error);
}

}  // namespace movement
