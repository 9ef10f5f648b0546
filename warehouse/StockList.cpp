/*
 * Builds the stock lists and the read-only window that shows one of them. The content value picks
 * a warehouse index, and the tables hold one caption per warehouse, where a null leaves the column
 * or filter out; the inspection summary has its own tables and a grouped statement. InitGrid runs
 * the statement in ADOQueryMain and copies the rows to CDS_Main, which the grid displays.
 * Filtering works on the query that is already open and copies again, so it needs a refresh first.
 * Showing the window only restores the grid layout and loads no rows.
 */
#include "StockList.h"

#include "U_DataLink.h"

#include "frame/U_RTFun.h"

#include <QGridLayout>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <array>

namespace stock {

namespace {

// Warehouses of the parcel lists, as columns of the tables below.
enum { Grey, Outs, Insp };

// The result indexes the three-entry arrays below, so it must stay within the enum. Any content
// other than the first two falls to the inspection warehouse.
int warehouseOf(Content c)
{
    switch (c) {
    case Content::GreyCloth: return Grey;
    case Content::Outsourced: return Outs;
    default: return Insp;
    }
}

// What is stock in each warehouse: a receipt line whose parcel balance is
// not 0 (grey cloth: a parcel below 0 is stock too) or above 0.
struct StockRule {
    const char* warehouse;
    // Operator and limit, appended directly to the balance column in the SQL text.
    const char* balance;
};
// Rows must follow the order of the enum, as stockCondition picks them by index.
constexpr std::array<StockRule, 3> kRules = {{{"坯布", "<>0"}, {"外加工", ">0"}, {"待检布", ">0"}}};

// For grey cloth this gives "where A.CKName='坯布' and A.CRFlag='入库' and A.MXKCQty<>0". Only receipt
// lines are taken because the parcel balance is kept on them. A null balance passes neither
// comparison, so such a line is not listed.
std::string stockCondition(int w)
{
    return std::string("where A.CKName='") + kRules[size_t(w)].warehouse
        + "' and A.CRFlag='入库' and A.MXKCQty" + kRules[size_t(w)].balance;
}

// A column of a parcel list: caption per warehouse (none: not in that list).
struct ParcelColumn {
    // Must match a column of the statement built by parcelSql, either from A.* or from an added
    // sub-select.
    const char* field;
    std::array<const char*, 3> caption;
    int width;
    // Index of the warehouse where the column is created but starts hidden; -1 matches none. This
    // differs from a null caption, which creates no column at all.
    int hiddenIn = -1;
};

// The order here is the order of the grid columns. One field may be headed differently:
// FactoryName is the cloth supplier for grey cloth and the processing factory elsewhere. A caption
// added for a warehouse also needs the field in that warehouse's statement.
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
    // Becomes the control's object name, which ties it to the field it filters.
    const char* name;
    std::array<const char*, 3> label;
    // An empty list makes the control an edit; otherwise it is a drop-down list.
    std::array<std::vector<const char*>, 3> items = {};
    // When false, changing the control does nothing until 过滤 is pressed.
    bool immediate = true;
};

const std::vector<ParcelFilter>& parcelFilters()
{
    // The order is the order on the panel, six to a row, counting only the filters the warehouse
    // has.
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

// The fields must match the result names in summarySql, including CYEName, which exists only
// there.
const std::vector<ColumnDef> kSummaryColumns = {
    {"OrderNo", "订单号", 90},        {"CustomerNoName", "客户", 100}, {"SPCode", "编号", 70},
    {"SPName", "中文品名", 100},      {"CYEName", "英文品名", 120},    {"FactoryName", "加工厂", 120},
    {"MXKCPiQty", "库存匹数", 60},    {"MXKCQty", "库存数量", 70},     {"QtyUnit", "数量单位", 55},
};

// The customer filter is the one here that waits for the button instead of acting on each change.
const std::vector<FilterDef> kSummaryFilters = {
    {"OrderNo", "订单号", {}, true},
    {"CustomerNoName", "客户", {}, false},
    {"SPName", "品名", {}, true},
    {"FactoryName", "加工厂", {}, true},
};

// A name of a custom list or a product file may be repeated: the sub-select
// takes the first row by key, never fails the list.
const char* kEnglishName =
    "SPEName=(select top 1 Note from KH_ZDY where Type='PBName' and ZDYName=A.SPName order by ZDYNo)";
// There is no "top 1" here, so MainId must match at most one order: SQL Server fails a sub-select
// used as a value when it returns more rows. Without a match the number is null and the line stays
// in the list.
const char* kOrderNo = "OrderNo=(select OrderNo from JYOrder_Main where MainId=A.OrdMainIdRK)";
// SubId must likewise match at most one order line.
const char* kOrderLine[] = {
    "SOrddefstr1=(select SOrddefstr1 from JYOrder_Sub where SubId=A.OrdSubIdRK)",
    "PRTColor=(select PRTColor from JYOrder_Sub where SubId=A.OrdSubIdRK)",
    "PRTHX=(select PRTHX from JYOrder_Sub where SubId=A.OrdSubIdRK)",
};

// Adds just the computed fields that the warehouse's columns show: the English name is left out
// for inspection, and the order line's colour and pattern fields are left out for grey cloth.
std::string parcelSql(int w)
{
    std::string sql = "select A.*";
    if (w != Insp)
        sql += std::string(",\n  ") + kEnglishName;
    sql += std::string(",\n  ") + kOrderNo;
    if (w != Grey)
        for (const char* item : kOrderLine)
            sql += std::string(",\n  ") + item;
    return sql + "\nfrom CK_SXPB_CR A\n" + stockCondition(w);
}

// Parcels are added up per order, customer, product, factory and unit: two with 10.5 and 4.25 in
// the same group become one row of 14.75. The unit is part of the key so that different units are
// never added together. Grouping goes by the order's id, so two orders with the same number would
// stay two rows.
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
    // Captions are chosen by warehouse index, and rows with a null caption have been skipped.
    return out;
}

// Follows the same rule as columns: a null label means the warehouse has no such control.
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

// The build steps read def_ and create the widgets, so they come before the layout that stacks
// them. Only the grid has a stretch factor and takes the spare height. The query gets its
// connection here but is not opened.
TStockList::TStockList(ui::Application& app, QWidget* owner, const stock::ListDef& def)
    : ui::Form(app, owner)
    , def_(def)
{
    setCaption(QString::fromUtf8(def.caption));
    resize(1000, 600);
    ADOQueryMain.setConnection(&DataLink_Corvessa->ADOLink);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildToolBar();
    buildFilters();
    buildGrid();
    layout->addWidget(ToolBar1);
    layout->addWidget(Panel1);
    layout->addWidget(cxGrid2, 1);
}

TStockList::~TStockList()
{
    // CDS_Main is a member and is destroyed before the base class deletes the child widgets.
    // Detaching it keeps the grid from holding a data set that no longer exists.
    Tv1->setDataSet(nullptr);
}

void TStockList::buildToolBar()
{
    ToolBar1 = new ui::ToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setImages(DataLink_Corvessa->QuorinImgList);
    TBRafresh = ToolBar1->addButton(QStringLiteral("TBRafresh"), QStringLiteral("刷新"), frame::GlyphRefresh);
    TBFind = ToolBar1->addButton(QStringLiteral("TBFind"), QStringLiteral("过滤"), frame::GlyphFind);
    ToolButton2 = ToolBar1->addButton(QStringLiteral("ToolButton2"), QStringLiteral("导出"), frame::GlyphExport);
    TBClose = ToolBar1->addButton(QStringLiteral("TBClose"), QStringLiteral("关闭"), frame::GlyphClose);
    // Each handler runs through guarded because Qt does not support exceptions leaving a slot.
    connect(TBRafresh, &QToolButton::clicked, this, [this] { guarded([this] { TBRafreshClick(); }); });
    connect(TBFind, &QToolButton::clicked, this, [this] { guarded([this] { TBFindClick(); }); });
    connect(ToolButton2, &QToolButton::clicked, this, [this] { guarded([this] { ToolButton2Click(); }); });
    connect(TBClose, &QToolButton::clicked, this, [this] { guarded([this] { TBCloseClick(); }); });
}

// The controls are made from the filter table of the list's content, so a new filter needs a table
// row and no code here.
void TStockList::buildFilters()
{
    Panel1 = new ui::Panel(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* grid = new QGridLayout(Panel1);
    grid->setContentsMargins(8, 6, 8, 6);
    grid->setHorizontalSpacing(6);
    constexpr int kPerRow = 6;
    int i = 0;
    for (const stock::FilterDef& f : stock::filters(def_.content)) {
        auto* label = new ui::Label(QString::fromUtf8(f.label), Panel1);
        QWidget* control;
        if (f.items.empty()) {
            auto* edit = new ui::Edit(Panel1);
            // Each keystroke filters again, by way of a click on the filter button.
            if (f.immediate)
                connect(edit, &QLineEdit::textChanged, this, [this] { guarded([this] { FactoryNameChange(); }); });
            control = edit;
        } else {
            auto* combo = new ui::ComboBox(Panel1, ui::ComboBox::Style::DropDownList);
            // The empty entry comes first and is therefore the initial choice; it also lets the
            // user take a choice back, as this list accepts no typing.
            combo->addItem(QString());
            for (const char* item : f.items)
                combo->addItem(QString::fromUtf8(item));
            // Connected after the items are added, because adding the first one already changes
            // the current text and would start the filter.
            if (f.immediate)
                connect(combo, &QComboBox::currentTextChanged, this, [this] { guarded([this] { TBFindClick(); }); });
            control = combo;
        }
        control->setObjectName(QString::fromUtf8(f.name));
        control->setFixedWidth(110);
        // Matches the last argument of BuildPanelFilter in TBFindClick; a control without this tag
        // would not belong to that group.
        ui::setTag(control, 2);
        // Each filter uses two grid columns, label then control. The eighth one (i = 7) goes to
        // row 1, columns 2 and 3.
        grid->addWidget(label, i / kPerRow, 2 * (i % kPerRow), Qt::AlignRight);
        grid->addWidget(control, i / kPerRow, 2 * (i % kPerRow) + 1);
        ++i;
    }
    // Column 12 lies beyond the twelve in use and takes the spare width, which keeps the controls
    // packed to the left.
    grid->setColumnStretch(2 * kPerRow, 1);
}

// Needs no open query: the columns come from the table, and the data set is attached while still
// empty.
void TStockList::buildGrid()
{
    cxGrid2 = new QWidget(this);
    cxGrid2->setObjectName(QStringLiteral("cxGrid2"));
    auto* box = new QVBoxLayout(cxGrid2);
    box->setContentsMargins(0, 0, 0, 0);
    Tv1 = new grid::GridView(cxGrid2);
    Tv1->setObjectName(QStringLiteral("Tv1"));
    box->addWidget(Tv1);

    Tv1->setEditable(false);
    Tv1->setCellSelect(false);
    Tv1->setFooterVisible(true);
    Tv1->setUserGrouping(false);
    Tv1->setHeaderStyle(DataLink_Corvessa->style(QStringLiteral("Default")));
    Tv1->setSelectionStyle(DataLink_Corvessa->style(QStringLiteral("SHuangSe")));
    for (const stock::ColumnDef& c : stock::columns(def_.content)) {
        const QString field = QString::fromUtf8(c.field);
        // The column's own name is the field with "v1" before it, such as v1SPID.
        grid::Column* col = Tv1->addColumn(field, QString::fromUtf8(c.caption), QStringLiteral("v1") + field);
        col->setWidth(c.width);
        col->setVisible(c.visible);
        // Only the two balance columns are totalled in the footer.
        if (field == QLatin1String("MXKCQty") || field == QLatin1String("MXKCPiQty"))
            col->setFooterKind(grid::SummaryKind::Sum);
    }
    Tv1->setDataSet(&CDS_Main);
}

// The body can stay in the source file because its callers are here too. It catches std::exception
// and what derives from it; other thrown types pass through.
template <class F>
void TStockList::guarded(F&& handler)
{
    try {
        handler();
    } catch (const std::exception& e) {
        application().showException(e);
    }
}

void TStockList::FormShow()
{
    // Runs after the constructor has made the columns, so a restored layout can replace their
    // default widths and visibility. An error is displayed and the window still opens.
    guarded([this] {
        LoadGridLayout(QString::fromUtf8(def_.layoutName), *Tv1, QString::fromUtf8(def_.layoutGroup));
    });
}

void TStockList::FormClose(ui::CloseAction& action)
{
    // The window is disposed of once closed, so it must not be used afterwards; opening the list
    // again needs a new one.
    action = ui::CloseAction::Free;
}

void TStockList::reloadCds()
{
    CDS_Main.disableControls();
    // Enables the controls on every way out, including a throw while copying.
    const auto enable = qScopeGuard([this] { CDS_Main.enableControls(); });
    // The fields must be set up before rows can be copied into them.
    PrepareCdsFields(ADOQueryMain, CDS_Main);
    CopyQueryToCds(ADOQueryMain, CDS_Main);
}

// Loads the list from the database again. The panel is not read here; its values take effect
// through TBFindClick.
void TStockList::InitGrid()
{
    ADOQueryMain.disableControls();
    const auto enable = qScopeGuard([this] { ADOQueryMain.enableControls(); });
    ADOQueryMain.close();
    // Adding appends to the statement, so the previous text has to be cleared or a second refresh
    // would run both.
    ADOQueryMain.sql().clear();
    ADOQueryMain.sql().add(stock::stockSql(def_.content));
    ADOQueryMain.open();
    reloadCds();
}

void TStockList::TBRafreshClick()
{
    InitGrid();
}

void TStockList::TBFindClick()
{
    // Before the first refresh there are no rows to narrow, so typing in a filter is ignored
    // instead of raising an error.
    if (!ADOQueryMain.isActive())
        return;
    ApplyQueryFilter(ADOQueryMain, BuildPanelFilter(Panel1, 1, 2));
    reloadCds();
}

void TStockList::FactoryNameChange()
{
    // Goes through the button's clicked signal, so typing and pressing the button take the same
    // path.
    TBFind->click();
}

void TStockList::ToolButton2Click()
{
    // Tests the rows left after filtering: if the filter hides everything, nothing is exported.
    if (CDS_Main.isEmpty())
        return;
    ExportGridToXls(QString::fromUtf8(def_.exportTitle), Tv1);
}

void TStockList::TBCloseClick()
{
    // Stored before close, since closing frees the window and its grid. If storing fails, the
    // exception skips close and the window stays open. Closing the window in another way does not
    // store the layout, as FormClose does not do it.
    SaveGridLayout(QString::fromUtf8(def_.layoutName), *Tv1, QString::fromUtf8(def_.layoutGroup));
    close();
}
