/*
 * Builds one table of the three warehouses and answers lookups from it. The table is made on the
 * first call of stores(): the literal entries go through withParcels, which turns two shared
 * column tables into each warehouse's own stock and picker columns, and the result then stays
 * unchanged for the life of the program. Info, FindStore, OfferedTypes and Captions all read that
 * table, and ParcelFilters combines the last two into the filter controls of one warehouse. Arrays
 * with one slot per warehouse are indexed by the numeric value of Store, so the enum, the table
 * and the caption rows must keep the same order.
 */
#include "Store.h"

#include "database/warehouse_kinds.h"
#include "text/text.h"

namespace {

using Column = frame::KindColumn<kStoreCount>;

// A field's caption in each of the warehouses.
std::array<const char*, kStoreCount> captionsOf(const std::vector<StoreInfo>& stores,
                                                const char* FieldCaptions::*field)
{
    // Value-initialised, so a warehouse absent from the list keeps nullptr, the same mark as a
    // field its windows do not have.
    std::array<const char*, kStoreCount> out{};
    // The slot comes from info.store and not from the position in the list, so this function works
    // whatever the order of the entries.
    for (const StoreInfo& info : stores)
        out[std::size_t(info.store)] = info.captions.*field;
    return out;
}

// The warehouses with the parcel columns of their stock lists and pickers.
std::vector<StoreInfo> withParcels(std::vector<StoreInfo> stores)
{
    // The captions are read from the parameter. Calling Captions() here would re-enter stores()
    // while its static table is still being initialised, which is undefined behaviour.
    const auto supplier = captionsOf(stores, &FieldCaptions::supplier);
    const auto composition = captionsOf(stores, &FieldCaptions::composition);
    // Each row holds one caption per warehouse in the order grey cloth, outsourced, awaiting
    // inspection, with nullptr where the warehouse has no such column. RCGangNo, for example, has
    // a caption in the third slot alone, so it belongs to the awaiting-inspection list.
    const Column stockList[] = {
        {"SPID", InEveryStore("入库单号"), 100},
        {"CRTime", InEveryStore("入库时间"), 80},
        {"CRType", InEveryStore("入库类型"), 70},
        {"SSType", {"所属类型", nullptr, nullptr}, 60},
        {"OrderNo", InEveryStore("订单号"), 90},
        {"FactoryName", supplier, 120},
        {"SOrddefstr1", {nullptr, "色号", "色号"}, 60},
        {"PRTColor", {nullptr, "颜色", "颜色"}, 60},
        {"PRTHX", {nullptr, "花号花型", "花号花型"}, 70},
        {"CustomerNoName", {nullptr, "客户", "客户"}, 100},
        {"SPCode", InEveryStore("编号"), 70},
        {"SPName", InEveryStore("品名"), 100},
        {"SPSpec", InEveryStore("规格"), 80},
        {"SPEName", {"英文品名", "英文品名", nullptr}, 100},
        {"SPCF", composition, 80},
        {"SPMF", InEveryStore("门幅"), 50},
        {"SPKZ", InEveryStore("克重"), 50},
        {"FromFactoryName", InEveryStore("来自工厂"), 100, {false, true, false}},
        {"ToFactoryName", InEveryStore("存放工厂"), 100},
        {"KuWei", {"库位", nullptr, "库位"}, 60},
        {"RCGangNo", {nullptr, nullptr, "染厂缸号"}, 70},
        {"MXKCPiQty", InEveryStore("库存匹数"), 60},
        {"MXKCQty", InEveryStore("库存数量"), 70},
        {"QtyUnit", InEveryStore("数量单位"), 55},
        {"Note", InEveryStore("备注"), 120},
    };
    // Kept apart from the stock list because widths and captions differ: CustomerNoName has a
    // caption for outsourced processing in the stock list but not here, and SPCode has none for it
    // here.
    const Column picker[] = {
        {"SPID", InEveryStore("入库单号"), 90},
        {"CRTime", InEveryStore("入库时间"), 130},
        {"CRType", InEveryStore("入库类型"), 90},
        {"SSType", {"所属类型", nullptr, nullptr}, 90},
        {"OrderNo", InEveryStore("订单号"), 90},
        {"FactoryName", supplier, 90},
        {"SOrddefstr1", {nullptr, "色号", "色号"}, 90},
        {"PRTColor", {nullptr, "颜色", "颜色"}, 90},
        {"PRTHX", {nullptr, "花号花型", "花号花型"}, 90},
        {"CustomerNoName", {nullptr, nullptr, "客户"}, 90},
        {"SPCode", {"编号", nullptr, "编号"}, 90},
        {"SPName", InEveryStore("品名"), 90},
        {"SPSpec", InEveryStore("规格"), 90},
        {"SPCF", composition, 90},
        {"SPMF", InEveryStore("门幅"), 90},
        {"SPKZ", InEveryStore("克重"), 90},
        {"FromFactoryName", InEveryStore("来自工厂"), 90, {false, true, false}},
        {"ToFactoryName", InEveryStore("存放工厂"), 90},
        {"KuWei", {"库位", nullptr, "库位"}, 90},
        {"RCGangNo", {nullptr, nullptr, "染厂缸号"}, 90},
        {"MXKCPiQty", InEveryStore("库存匹数"), 90},
        {"MXKCQty", InEveryStore("库存数量"), 90},
        {"QtyUnit", InEveryStore("数量单位"), 90},
        {"Note", InEveryStore("备注"), 90},
    };
    // The entries arrive with empty column lists; this loop fills both, using the warehouse's enum
    // value to choose the caption slot.
    for (StoreInfo& info : stores) {
        const std::size_t k = std::size_t(info.store);
        info.stockColumns = frame::ColumnsOf<kStoreCount>(stockList, k);
        info.pickerColumns = frame::ColumnsOf<kStoreCount>(picker, k);
    }
    return stores;
}

// The function-local static is built once, on first use, and references into it stay valid
// afterwards. The entries must stand in the order of Store, because Info indexes the vector
// directly: Store::Outsourced has the value 1 and must be the second entry.
const std::vector<StoreInfo>& stores()
{
    // The outsourced-processing lists offer the receipt types but the one
    // that transfers write; its receipt editor offers them all.
    const std::vector<const char*> outsourcedReceipts = {"加工完成", "生产退回", "成品回修", "上道工序完成"};
    // The transfer numbers of grey cloth and outsourced processing are dereferenced below, so both
    // kinds must have one. Awaiting inspection gets std::nullopt instead, which
    // transfer::AfterIssueParcel answers with an exception if a transfer is saved there.
    const database::WarehouseKind& grey = database::kGreyClothWarehouse;
    const database::WarehouseKind& outsourced = database::kOutsourcedWarehouse;
    const database::WarehouseKind& inspection = database::kAwaitingInspectionWarehouse;
    static const std::vector<StoreInfo> all = withParcels({
        {
            Store::GreyCloth,
            grey.name,
            "坯布仓库",
            {.values = grey.receiptTypes,
             .movements = {"采购入库", "加工入库", "平移入库", "生产退回", "期初入库", "销售退回"},
             .stock = {"采购入库", "加工入库", "平移入库", "生产退回", "期初入库"},
             .picker = {"采购入库", "加工入库", "生产退回", "平移入库", "期初入库"}},
            {.values = grey.issueTypes},
            grey.belowZeroIsStock,
            false,
            true,
            {.supplier = "坯布供应商",
             .receiptFrom = "坯布供应商/客户",
             .composition = "称呼",
             .issueTo = "出到加工厂/客户",
             .factor = "公斤/米 系数"},
            {grey.receipt, "取坯布入库编号失败!"},
            {grey.issue, "取坯布出库编号失败!"},
            Numbering{*grey.transfer, "取坯布平移入库编号失败!"},
            {},
            {},
        },
        {
            Store::Outsourced,
            outsourced.name,
            "外加工仓库",
            {.values = outsourced.receiptTypes,
             .movements = outsourcedReceipts,
             .stock = outsourcedReceipts,
             .picker = {"加工完成", "平移入库", "生产退回"}},
            {.values = outsourced.issueTypes},
            outsourced.belowZeroIsStock,
            true,
            true,
            {.supplier = "加工厂",
             .receiptFrom = "加工厂",
             .composition = "成分",
             .issueTo = "出到加工厂",
             .factor = nullptr},
            {outsourced.receipt, "取外加工入库编号失败!"},
            {outsourced.issue, "取外加工出库编号失败!"},
            Numbering{*outsourced.transfer, "取外加工平移入库编号失败!"},
            {},
            {},
        },
        {
            Store::AwaitingInspection,
            inspection.name,
            "待检布仓库",
            {.values = inspection.receiptTypes,
             .movements = {"加工完成", "回修完成", "检验退回", "期初入库", "客户退货"},
             .stock = {"加工完成", "回修完成", "检验退回", "期初入库"},
             .picker = {"加工完成", "回修完成", "检验退回", "期初入库"}},
            {.values = inspection.issueTypes},
            inspection.belowZeroIsStock,
            true,
            false,
            {.supplier = "加工厂",
             .receiptFrom = "加工厂",
             .composition = "成分",
             .issueTo = "出到加工厂",
             .factor = "换算系数"},
            {inspection.receipt, "取待检布入库编号失败!"},
            {inspection.issue, "取待检布出库编号失败!"},
            std::nullopt,
            {},
            {},
        },
    });
    return all;
}

}  // namespace

// An empty pick list means "same as values", so a window without a list of its own follows the
// warehouse's types. No entry list is set in the table, so TypeList::Entry yields values for all
// three warehouses. The reference points into this object and lives as long as it does.
const std::vector<const char*>& MovementTypes::offered(TypeList window) const
{
    const std::vector<const char*>* list = &values;
    switch (window) {
    case TypeList::Entry: list = &entry; break;
    case TypeList::Movements: list = &movements; break;
    case TypeList::Stock: list = &stock; break;
    case TypeList::Picker: list = &picker; break;
    }
    return list->empty() ? values : *list;
}

const StoreInfo& Info(Store store)
{
    // Unchecked index: store must be one of the three enumerators.
    return stores()[std::size_t(store)];
}

std::optional<Store> FindStore(std::string_view name)
{
    // Only the searched name is trimmed; the comparison with the table's names is then exact.
    const std::string n = text::trim(name);
    for (const StoreInfo& info : stores())
        if (n == info.name)
            return info.store;
    return std::nullopt;
}

// The member pointer picks the direction, receiptTypes or issueTypes. The lists are copied out, so
// the caller may change them without touching the shared table.
std::array<std::vector<const char*>, kStoreCount> OfferedTypes(MovementTypes StoreInfo::*types, TypeList window)
{
    std::array<std::vector<const char*>, kStoreCount> out;
    for (Store s : kStores)
        out[std::size_t(s)] = (Info(s).*types).offered(window);
    return out;
}

std::array<const char*, kStoreCount> Captions(const char* FieldCaptions::*field)
{
    return captionsOf(stores(), field);
}

// The window changes two things: the movement types offered under CRType and whether the customer
// box is added.
std::vector<frame::FilterSpec> ParcelFilters(Store store, TypeList window)
{
    // Rows follow the column tables' layout, one caption per warehouse, with optional pick items
    // per warehouse after it. SSType offers its two items for grey cloth and has neither caption
    // nor items elsewhere. For awaiting inspection, the CRType items of the stock window leave out
    // 客户退货, which the movements window offers.
    const std::vector<frame::KindFilter<kStoreCount>> table = {
        {"SPID", InEveryStore("入库单号")},
        {"CRType", InEveryStore("入库类型"), OfferedTypes(&StoreInfo::receiptTypes, window)},
        {"SPName", InEveryStore("品名")},
        {"SPSpec", InEveryStore("规格")},
        {"FactoryName", Captions(&FieldCaptions::supplier)},
        {"SPCF", Captions(&FieldCaptions::composition)},
        {"OrderNo", InEveryStore("订单号")},
        {"SSType", {"所属类型", nullptr, nullptr}, {{{"自己", "客户"}, {}, {}}}},
        {"ToFactoryName", InEveryStore("存放工厂")},
        {"SPCode", {"编号", nullptr, nullptr}, {}, 2, false},
        {"KuWei", {nullptr, nullptr, "库位"}},
        {"RCGangNo", {nullptr, nullptr, "染厂缸号"}},
        {"PRTColor", {nullptr, nullptr, "颜色"}},
        {"SOrddefstr1", {nullptr, nullptr, "色号"}},
        {"PRTHX", {nullptr, nullptr, "花型花号"}},
    };
    std::vector<frame::FilterSpec> out = frame::FiltersOf<kStoreCount>(table, std::size_t(store));
    // A table row can vary by warehouse but not by window, so this filter is appended after the
    // table has been resolved and comes last.
    if (window == TypeList::Stock && store == Store::AwaitingInspection)
        out.push_back({"CustomerNoName", "客户", {}, 2, false});
    return out;
}
