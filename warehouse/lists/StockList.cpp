/*
 * Turns a ListKind into a working stock window: its statement, its grid columns and its filter
 * controls are picked by the summary flag and the warehouse. The constructor lays out the buttons,
 * filters and columns, and showing the window restores the saved layout without running the
 * statement. Refreshing goes through InitGrid to stockQuery, while the find button and the filter
 * controls lead to filterRows instead.
 */
#include "StockList.h"

#include "MovementLines.h"

#include "frame/DataModule.h"

namespace stock {

namespace {

// The stock of the warehouse, by its stock rule; its parameters set on the
// query.
std::string stockCondition(data::Query& query, Store store)
{
    return "where " + movement::StockCondition(query, Info(store).name);
}


const std::vector<ColumnDef> kSummaryColumns = {
    {"OrderNo", "订单号", 90},        {"CustomerNoName", "客户", 100}, {"SPCode", "编号", 70},
    {"SPName", "中文品名", 100},      {"CYEName", "英文品名", 120},    {"FactoryName", "加工厂", 120},
    {"MXKCPiQty", "库存匹数", 60},    {"MXKCQty", "库存数量", 70},     {"QtyUnit", "数量单位", 55},
};

const std::vector<FilterControl> kSummaryFilters = {
    {"OrderNo", "订单号"},
    {"CustomerNoName", "客户", {}, 2, false},
    {"SPName", "品名"},
    {"FactoryName", "加工厂"},
};

// The order number is joined for every warehouse; the English name and the order-line companions
// go in only where the warehouse's Info asks for them. The condition comes last because the joins
// must stand before the where clause.
std::string parcelSql(data::Query& query, Store store)
{
    lists::MovementSelect select;
    if (Info(store).englishName)
        select.add(lists::kEnglishName);
    select.add(lists::kOrderNo);
    if (Info(store).parcelOrderLine)
        for (const lists::Companion& c : lists::kParcelOrderLine)
            select.add(c);
    return select.text() + "\n" + stockCondition(query, store);
}

// A product's English name, from its catalog row (CYNo is the key).
constexpr lists::Companion kCatalogEnglishName{"CYEName=Y.CYEName", "left join CP_YDang Y on Y.CYNo=A.SPCode"};

// Parcels that agree in every grouped column become one row: two parcels of 2 and 3 pieces show as
// 5. OrdMainIdRK is grouped on though it is not selected, so two orders with the same number keep
// separate rows. A column added to the select list without a sum must also be added to the group
// by, or SQL Server refuses the statement.
std::string summarySql(data::Query& query, Store store)
{
    return std::string("select ") + lists::kOrderNo.column + ", " + kCatalogEnglishName.column + ",\n"
           + "  A.CustomerNoName, A.SPCode, A.SPName, A.FactoryName,\n"
             "  MXKCPiQty=round(sum(A.MXKCPiQty),4), MXKCQty=round(sum(A.MXKCQty),4), A.QtyUnit\n"
             "from CK_SXPB_CR A\n"
           + lists::kOrderNo.join + "\n" + kCatalogEnglishName.join + "\n" + stockCondition(query, store)
           + "\ngroup by A.OrdMainIdRK, M.OrderNo, Y.CYEName, A.CustomerNoName, A.SPCode, A.SPName, A.FactoryName,"
             " A.QtyUnit";
}

}  // namespace

void stockQuery(data::Query& query, const ListKind& def)
{
    // The text is built before add runs, so the stock condition has already worked on this same
    // query when its statement arrives.
    query.sql().add(def.summary ? summarySql(query, def.store) : parcelSql(query, def.store));
}

std::vector<ColumnDef> columns(const ListKind& def)
{
    return def.summary ? kSummaryColumns : Info(def.store).stockColumns;
}

std::vector<FilterControl> filters(const ListKind& def)
{
    if (def.summary)
        return kSummaryFilters;
    return ParcelFilters(def.store, TypeList::Stock);
}

}  // namespace stock

// The window keeps a reference to def, not a copy, so the definition must outlive it; the list
// units pass constants of static storage.
TStockList::TStockList(ui::Application& app, QWidget* owner, const stock::ListKind& def)
    : TListWindow(app, owner, def.caption, {Info(def.store).layoutFolder, def.layoutName})
    , def_(def)
{
    TBRafresh = addTool("TBRafresh", "刷新", frame::GlyphRefresh, [this] { TBRafreshClick(); });
    TBFind = addTool("TBFind", "过滤", frame::GlyphFind, [this] { TBFindClick(); });
    ToolButton2 = addTool("ToolButton2", "导出", frame::GlyphExport, [this] { ToolButton2Click(); });
    TBClose = addTool("TBClose", "关闭", frame::GlyphClose, [this] { TBCloseClick(); });

    for (const stock::FilterControl& f : stock::filters(def_)) {
        QWidget* control = addFilter(f);
        // A control that is not immediate gets no handler, so its text takes effect at the next
        // filtering, such as a click on TBFind.
        if (!f.immediate)
            continue;
        // A control without a fixed choice of items goes through FactoryNameChange, which clicks
        // TBFind; one with items calls TBFindClick directly.
        if (f.items.empty())
            onChange(control, [this] { FactoryNameChange(); });
        else
            onChange(control, [this] { TBFindClick(); });
    }

    for (const stock::ColumnDef& c : stock::columns(def_)) {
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
    runQuery([this](data::Query& query) { stock::stockQuery(query, def_); });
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
    // The layout is stored while the window is still open, before close can start tearing it down.
    storeLayout();
    close();
}
