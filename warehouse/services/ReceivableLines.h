// Automatic receivable lines: register rows of kind "应收款登记" marked
// "自动生成" that grey-cloth sales and sale returns and awaiting-inspection
// customer returns book into the receivables register. The writers run in
// the editor's saving transaction on the line being saved (the current row
// of its line data set, number included).
#pragma once

#include "database/warehouse_kinds.h"
#include "frame/Outcome.h"

#include "data/query.h"

#include <string>

namespace receivable {

// YFName of the automatic rows, and the movement types that cause them.
inline constexpr char kSaleName[] = "坯布销售";
inline constexpr char kSaleReturnName[] = "坯布销售退回";
inline constexpr char kCustomerReturnName[] = "客户退货";
inline constexpr char kSaleType[] = "销售出库";
using database::kSaleReturnType;
inline constexpr char kCustomerReturnType[] = "客户退货";

// Deletes the register rows of the movement line (MainId = its number) with
// that YFName, or of every name when yfName is empty, and recomputes the
// account of each deleted row whose CRID is not 0. In the caller's
// transaction.
void DeleteReceivableRows(data::Query& query, const std::string& number, const std::string& yfName);

// Grey-cloth sale issue: booked to the account of its ToFactoryName (opened
// when missing), quantities without money. Refused with the numbering
// routine's message and "取应收最大号失败!".
frame::Outcome WriteSaleReceivable(data::Query& cmd, data::DataSet& line, const std::string& userName);
// Grey-cloth sale return: negative quantities on the account of its
// FactoryName. Refused as the sale's.
frame::Outcome WriteSaleReturnReceivable(data::Query& cmd, data::DataSet& line, const std::string& userName);
// Awaiting-inspection customer return: negative quantities priced from the
// production-order line, no account. Refused with the numbering routine's
// message and "取成品应收最大号失败!".
frame::Outcome WriteCustomerReturnReceivable(data::Query& cmd, data::DataSet& line, const std::string& userName);

}  // namespace receivable
