#include "StockList.h"

#include "MovementLines.h"

#include "frame/DataModule.h"

#include <array>

namespace stock {

namespace {

// Warehouses of the parcel lists, as columns of the tables below.
enum { Grey, Outs, Insp };

int warehouseOf(Content c)
{
    switch (c) {
    case Content::GreyCloth: return Grey;
    case Content::Outsourced: return Outs;
    default: return Insp;
    }
}

// The stock of each warehouse, by the warehouse's stock rule.
std::string stockCondition(int w)
{
    constexpr const char* kWarehouses[] = {movement::kGreyCloth, movement::kOutsourced,
                                           movement::kAwaitingInspection};
    return "where " + movement::StockCondition(kWarehouses[w]);
}

// A column of a parcel list: caption per warehouse (none: not in that list).
struct ParcelColumn {
    const char* field;
    std::array<const char*, 3> caption;
    int width;
    int hiddenIn = -1;
};

const ParcelColumn kParcelColumns[] = {
    {"SPID", {"入库单号", "入库单号", "入库单号"}, 100},
    {"CRTime", {"入库时间", "入库时间", "入库时间"}, 80},
    {"CRType", {"入库类型", "入库类型", "入库类型"}, 70},
    {"SSType", {"所属类型", nullptr, nullptr}, 60},
    {"OrderNo", {"订单号", "订单号", "订单号"}, 90},
    {"FactoryName", {"坯布供应商", "加工厂", "加工厂"}, 120},
    {"SOrddefstr1", {nullptr, "色号", "色号"}, 60},
    {"PRTColor", {nullptr, "颜色", "颜色"}, 60},
    {"PRTHX", {nullptr, "花号花型", "花号花型"}, 70},
    {"CustomerNoName", {nullptr, "客户", "客户"}, 100},
    {"SPCode", {"编号", "编号", "编号"}, 70},
    {"SPName", {"品名", "品名", "品名"}, 100},
    {"SPSpec", {"规格", "规格", "规格"}, 80},
    {"SPEName", {"英文品名", "英文品名", nullptr}, 100},
    {"SPCF", {"称呼", "成分", "成分"}, 80},
    {"SPMF", {"门幅", "门幅", "门幅"}, 50},
    {"SPKZ", {"克重", "克重", "克重"}, 50},
    {"FromFactoryName", {"来自工厂", "来自工厂", "来自工厂"}, 100, Outs},
    {"ToFactoryName", {"存放工厂", "存放工厂", "存放工厂"}, 100},
    {"KuWei", {"库位", nullptr, "库位"}, 60},
    {"RCGangNo", {nullptr, nullptr, "染厂缸号"}, 70},
    {"MXKCPiQty", {"库存匹数", "库存匹数", "库存匹数"}, 60},
    {"MXKCQty", {"库存数量", "库存数量", "库存数量"}, 70},
    {"QtyUnit", {"数量单位", "数量单位", "数量单位"}, 55},
    {"Note", {"备注", "备注", "备注"}, 120},
};

// A filter control of a parcel list: label per warehouse (none: not in that
// list) and the items of a drop-down list per warehouse.
struct ParcelFilter {
    const char* name;
    std::array<const char*, 3> label;
    std::array<std::vector<const char*>, 3> items = {};
    bool immediate = true;
};

const std::vector<ParcelFilter>& parcelFilters()
{
    static const std::vector<ParcelFilter> table = {
        {"SPID", {"入库单号", "入库单号", "入库单号"}},
        {"CRType",
         {"入库类型", "入库类型", "入库类型"},
         {{{"采购入库", "加工入库", "平移入库", "生产退回", "期初入库"},
           {"加工完成", "生产退回", "成品回修", "上道工序完成"},
           {"加工完成", "回修完成", "检验退回", "期初入库"}}}},
        {"SPName", {"品名", "品名", "品名"}},
        {"SPSpec", {"规格", "规格", "规格"}},
        {"FactoryName", {"坯布供应商", "加工厂", "加工厂"}},
        {"SPCF", {"称呼", "成分", "成分"}},
        {"OrderNo", {"订单号", "订单号", "订单号"}},
        {"SSType", {"所属类型", nullptr, nullptr}, {{{"自己", "客户"}, {}, {}}}},
        {"ToFactoryName", {"存放工厂", "存放工厂", "存放工厂"}},
        {"SPCode", {"编号", nullptr, nullptr}, {}, false},
        {"KuWei", {nullptr, nullptr, "库位"}},
        {"RCGangNo", {nullptr, nullptr, "染厂缸号"}},
        {"PRTColor", {nullptr, nullptr, "颜色"}},
        {"SOrddefstr1", {nullptr, nullptr, "色号"}},
        {"PRTHX", {nullptr, nullptr, "花型花号"}},
        {"CustomerNoName", {nullptr, nullptr, "客户"}, {}, false},
    };
    return table;
}

const std::vector<ColumnDef> kSummaryColumns = {
    {"OrderNo", "订单号", 90},        {"CustomerNoName", "客户", 100}, {"SPCode", "编号", 70},
    {"SPName", "中文品名", 100},      {"CYEName", "英文品名", 120},    {"FactoryName", "加工厂", 120},
    {"MXKCPiQty", "库存匹数", 60},    {"MXKCQty", "库存数量", 70},     {"QtyUnit", "数量单位", 55},
};

const std::vector<FilterDef> kSummaryFilters = {
    {"OrderNo", "订单号", {}, true},
    {"CustomerNoName", "客户", {}, false},
    {"SPName", "品名", {}, true},
    {"FactoryName", "加工厂", {}, true},
};

std::string parcelSql(int w)
{
    lists::MovementSelect select;
    if (w != Insp)
        select.add(lists::kEnglishName);
    select.add(lists::kOrderNo);
    if (w != Grey)
        for (const lists::Companion& c : lists::kParcelOrderLine)
            select.add(c);
    return select.text() + "\n" + stockCondition(w);
}

std::string summarySql()
{
    return "select OrderNo=(select OrderNo from JYOrder_Main where MainId=A.OrdMainIdRK),\n"
           "  CYEName=(select top 1 CYEName from CP_YDang where CYNo=A.SPCode order by CYEName),\n"
           "  A.CustomerNoName, A.SPCode, A.SPName, A.FactoryName,\n"
           "  MXKCPiQty=round(sum(A.MXKCPiQty),4), MXKCQty=round(sum(A.MXKCQty),4), A.QtyUnit\n"
           "from CK_SXPB_CR A\n"
           + stockCondition(Insp)
           + "\ngroup by A.OrdMainIdRK, A.CustomerNoName, A.SPCode, A.SPName, A.FactoryName, A.QtyUnit";
}

}  // namespace

std::string stockSql(Content content)
{
    return content == Content::InspectionSummary ? summarySql() : parcelSql(warehouseOf(content));
}

std::vector<ColumnDef> columns(Content content)
{
    if (content == Content::InspectionSummary)
        return kSummaryColumns;
    const int w = warehouseOf(content);
    std::vector<ColumnDef> out;
    for (const ParcelColumn& c : kParcelColumns)
        if (c.caption[size_t(w)])
            out.push_back({c.field, c.caption[size_t(w)], c.width, c.hiddenIn != w});
    return out;
}

std::vector<FilterDef> filters(Content content)
{
    if (content == Content::InspectionSummary)
        return kSummaryFilters;
    const int w = warehouseOf(content);
    std::vector<FilterDef> out;
    for (const ParcelFilter& f : parcelFilters())
        if (f.label[size_t(w)])
            out.push_back({f.name, f.label[size_t(w)], f.items[size_t(w)], f.immediate});
    return out;
}

}  // namespace stock

TStockList::TStockList(ui::Application& app, QWidget* owner, const stock::ListKind& def)
    : TListWindow(app, owner, def.caption, {def.layoutGroup, def.layoutName})
    , def_(def)
{
    TBRafresh = addTool("TBRafresh", "刷新", frame::GlyphRefresh, [this] { TBRafreshClick(); });
    TBFind = addTool("TBFind", "过滤", frame::GlyphFind, [this] { TBFindClick(); });
    ToolButton2 = addTool("ToolButton2", "导出", frame::GlyphExport, [this] { ToolButton2Click(); });
    TBClose = addTool("TBClose", "关闭", frame::GlyphClose, [this] { TBCloseClick(); });

    for (const stock::FilterDef& f : stock::filters(def_.content)) {
        QWidget* control = addFilter({f.name, f.label, f.items});
        if (!f.immediate)
            continue;
        if (f.items.empty())
            onChange(control, [this] { FactoryNameChange(); });
        else
            onChange(control, [this] { TBFindClick(); });
    }

    for (const stock::ColumnDef& c : stock::columns(def_.content)) {
        grid::Column* col = addColumn(c);
        const QString field = col->fieldName();
        if (field == QLatin1String("MXKCQty") || field == QLatin1String("MXKCPiQty"))
            col->setFooterKind(grid::SummaryKind::Sum);
    }
}

void TStockList::FormShow()
{
    guarded([this] { restoreLayout(); });
}

void TStockList::InitGrid()
{
    runQuery(stock::stockSql(def_.content));
}

void TStockList::TBRafreshClick()
{
    InitGrid();
}

void TStockList::TBFindClick()
{
    filterRows();
}

void TStockList::FactoryNameChange()
{
    TBFind->click();
}

void TStockList::ToolButton2Click()
{
    exportRows(def_.exportTitle);
}

void TStockList::TBCloseClick()
{
    storeLayout();
    close();
}
