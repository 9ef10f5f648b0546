/*
 * Holds the fixed table of warehouses and finds one by its name. The rules are plain data, so
 * callers compare a line's types and draw its numbers from the kind that FindWarehouse or
 * Warehouses gives them.
 */
#include "warehouse_kinds.h"

#include "text/text.h"

#include <array>
#include <string>

namespace database {

namespace {

// Movement line numbers: prefix, day and a counter of 3 digits.
constexpr NumberKind line(const char* prefix) { return {prefix, "CK_SXPB_CR", 3}; }

}  // namespace

// The one warehouse here whose receipt lines with a balance below 0 still count as stock.
const WarehouseKind kGreyClothWarehouse{
    "坯布",
    {"采购入库", "加工入库", "生产退回", "期初入库", kSaleReturnType},
    {"加工出库", "销售出库", "退货出库", "损耗出库", "平移出库", "预计出库"},
    true,
    line("PR"),
    line("PC"),
    line("YR"),
};

const WarehouseKind kOutsourcedWarehouse{
    "外加工",
    {"加工完成", "生产退回", "成品回修", "上道工序完成", "平移入库"},
    {"加工出库", "平移出库", "回修出库"},
    false,
    line("WR"),
    line("WC"),
    line("YR"),
};

// Transfers are not among its issue types, hence no number kind for transfer receipts.
const WarehouseKind kAwaitingInspectionWarehouse{
    "待检布",
    {"加工完成", "回修完成", "检验退回", "期初入库", "客户退货", "采购入库"},
    {"检验出库", "加工出库", "回修出库", "次布出库"},
    false,
    line("DR"),
    line(""),  // no prefix
    std::nullopt,
};

std::span<const WarehouseKind* const> Warehouses()
{
    // Static, because the returned span only points at the array.
    static const std::array<const WarehouseKind*, 3> all = {&kGreyClothWarehouse, &kOutsourcedWarehouse,
                                                            &kAwaitingInspectionWarehouse};
    return all;
}

const WarehouseKind* FindWarehouse(std::string_view name)
{
    const std::string n = text::trim(name);
    for (const WarehouseKind* w : Warehouses())
        if (n == w->name)
            return w;
    return nullptr;
}

}  // namespace database
