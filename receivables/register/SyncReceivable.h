// 同步 of the receivable window: the focused row becomes the automatic sales
// receivable of its production order at its price, with the quantity and
// pieces of the order's deliveries at that price.
#pragma once

#include "RegisterEdits.h"

#include <string>

namespace regedit {

// The checks before the question, in order: "单价不能为空!", "订单号不能为空!",
// "当前数据存在自动生成的数据无需同步!" (a hand row whose order already has an
// automatic row at the price), "生产指示单没有相对应的价格不能同步!". Done when
// the row may be synchronised.
EditOutcome CheckSync(data::Connection& c, const std::string& mainId, const std::string& priceText,
                      bool automatic);

// Rewrites the stored row in one transaction: the delivery date (the earliest
// delivery), the customer's account (named by the order number when the
// order has no customer name), currency and unit of the order line at the
// price (the lowest SubId), kind, side, sign, "自动生成", "销售金额", quantity
// and pieces summed from the "正常出库"/"正品" deliveries of lines at the
// price, Money and BBMoney; both the account it leaves and the one it joins
// are recomputed. Refused with "没有发货不能同步应收款!" when the order has no
// delivery, with "同步失败!" on any error; nothing stays then.
EditOutcome SyncReceivable(data::Connection& c, const std::string& yfid, const std::string& mainId,
                           double price, const std::string& userName);

}  // namespace regedit
