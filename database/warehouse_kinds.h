// The warehouses of the movement lines (CK_SXPB_CR): each one's CKName, the
// movement types (CRType) its receipt and issue lines carry, its stock rule
// and the numbers of its lines. The warehouse's windows and services, the
// list procedures and the demo data all read them here.
#pragma once

#include "document_numbers.h"

#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace database {

// Directions of a movement line (CRFlag).
inline constexpr char kReceiptFlag[] = "入库";
inline constexpr char kIssueFlag[] = "出库";

// The transfer pair: an issue of one warehouse and the receipt its save
// writes into the same warehouse.
inline constexpr char kTransferIssueType[] = "平移出库";
inline constexpr char kTransferReceiptType[] = "平移入库";

// The grey-cloth receipt of goods a customer sent back: not cloth received
// for an order.
inline constexpr char kSaleReturnType[] = "销售退回";

// Finished-goods deliveries (CK_BanCP_CR): the movement type and grade of
// the deliveries that a sale counts.
inline constexpr char kDeliveredType[] = "正常出库";
inline constexpr char kFirstGrade[] = "正品";

struct WarehouseKind {
    const char* name;                       // CKName
    std::vector<const char*> receiptTypes;  // what its receipt lines carry (transfer receipts aside)
    std::vector<const char*> issueTypes;
    // The stock rule: a receipt line whose balance is not 0 is stock, or
    // above 0 only.
    bool belowZeroIsStock;
    NumberKind receipt;
    NumberKind issue;
    std::optional<NumberKind> transfer;     // the transfer receipts its issues write
};

extern const WarehouseKind kGreyClothWarehouse;           // 坯布
extern const WarehouseKind kOutsourcedWarehouse;          // 外加工
extern const WarehouseKind kAwaitingInspectionWarehouse;  // 待检布

// The three, and the one of a CKName (trimmed; nullptr for another name).
std::span<const WarehouseKind* const> Warehouses();
const WarehouseKind* FindWarehouse(std::string_view name);

}  // namespace database
