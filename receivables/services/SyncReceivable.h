// 同步 of the receivable window: the focused row becomes the automatic sales
// receivable of its production order at its price, with the quantity and
// pieces of the order's deliveries at that price.
#pragma once

#include "RegisterEdits.h"

#include <string>

namespace regedit {

// The checks before the question, in order: "单价不能为空!" (a blank
// price), "订单号不能为空!", "当前数据存在自动生成的数据无需同步!" (a row that is
// not automatic, as the clerk sees it, whose order already has an automatic
// row at the price), "生产指示单没有相对应的价格不能同步!". Done when the row
// may be synchronised.
EditOutcome CheckSync(data::Connection& c, const std::string& mainId, const data::Value& price, bool automatic);

// Rewrites the stored row in one transaction that holds the order, so that
// a second clerk's synchronisation of it waits (on the server a lock on the
// order's row; the embedded database's write lock): the automatic-row check
// of CheckSync again, then the delivery date (the earliest delivery), the
// account of OrderAccountName (opened without counterparty code), currency
// and unit of the order line at the price (the lowest SubId), kind, side,
// sign, "自动生成", "销售金额", quantity and pieces summed from the
// "正常出库"/"正品" deliveries of lines at the price, Money and BBMoney; both
// the account it leaves and the one it joins are recomputed. Refused with
// the check's message, with "没有发货不能同步应收款!" when the order has no
// delivery, with "订单号不能为空!" for an order without customer name and
// number, with "同步失败!" (the database's text as detail) on any error;
// nothing stays then. The window lists its rows anew after it.
EditOutcome SyncReceivable(data::Connection& c, const std::string& yfid, const std::string& mainId,
                           double price, bool automatic, const std::string& userName);

}  // namespace regedit
