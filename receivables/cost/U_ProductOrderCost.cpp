/*
 * Shows the costs of production orders in one grid and, below it, the payments, receipts and
 * payables registered for the order under the cursor. Loading by dates, loading by number and
 * filtering all end in afterLoad, which refills the three detail grids; a cursor move refills them
 * only when it reaches another order, judged by detailsOf_. One table describes the detail grids
 * and drives their building, loading and layouts, so its order must agree with the functions that
 * turn an index into a grid or a data set.
 */
#include "U_ProductOrderCost.h"

#include "MoneyColumns.h"
#include "U_DataLink.h"

#include "frame/DataModule.h"
#include "frame/SpecControls.h"
#include "frame/U_RTFun.h"

#include <QHBoxLayout>
#include <QScopeGuard>
#include <QSplitter>
#include <QVBoxLayout>

QPointer<TfrmProductOrderCost> frmProductOrderCost;

namespace {

QString u8(const char* s) { return QString::fromUtf8(s); }

constexpr char kLayoutGroup[] = "生产指示单管理";
constexpr char kCostSql[] = " exec P_View_Cost :begdate,:enddate,:WSql";
// Register rows of one order and kind that belong to an account.
constexpr char kDetailSql[] =
    "select A.* from YF_Money_CR A inner join YF_Money_KC B on A.CRID=B.CRID "
    "where A.MainId=:MainId and A.CRType=:CRType";

using frame::Footer;
using moneylist::Column;
using moneylist::Summed;

const std::vector<frame::ColumnSpec> kOrderColumns = {
    Column("OrderNo", "订单号"),      Column("OrdDefStr1", "产品编号"), Column("Filler", "业务员"),
    Column("CustomerNoName", "客户"), Column("MPRTCodeName", "中文名称"), Column("OrderQty", "订单数量"),
    Column("OrderUnit", "数量单位"),  Column("PRTPrice", "单价"),     Column("PriceUnit", "计价单位"),
    Summed("FHQty", "实发数量"),       Summed("YSKYB", "应收款(原币)"), Summed("YSK", "应收款"),
    Summed("SKYB", "收款(原币)"),      Column("DPQty", "到坯数量"),    Column("DPUnit", "到坯单位"),
    Summed("YMoneyYB", "余额(原币)"),  Summed("YMoneyBB", "余额(本币)"), Summed("SK", "收款"),
    Summed("YFK", "应付款"),           Summed("FK", "付款"),            Summed("MLR", "毛利润"),
    Column("OrdDate", "制单日期"),    Column("DlyDate", "交货日期"),  Column("MPRTMF", "门幅"),
    Column("MPRTKZ", "克重"),
};

// Filter boxes, each named after the result column it filters (tag 2).
const frame::FilterSpec kFilterBoxes[] = {
    {"OrderNoM", "订单号"},    {"CustomerNoName", "客户"}, {"Filler", "业务员"},  {"MPRTCodeName", "中文名称"},
    {"OrdDefStr1", "产品编号"}, {"MPRTKZ", "克重"},       {"MPRTMF", "门幅"},
};

// The amount of a detail grid, summed.
constexpr frame::ColumnSpec kDetailAmount{.field = "BBMoney", .caption = "金额", .footer = Footer::Sum};

}  // namespace

// A detail grid: its register kind, layout name and columns.
struct TfrmProductOrderCost::Detail {
    const char* name;
    // The CRType value that selects this grid's register rows.
    const char* crType;
    // The name its column layout is saved and loaded under, within kLayoutGroup.
    const char* layout;
    int width;   // 0: the rest
    std::vector<frame::ColumnSpec> columns;   // named after the grid and the field
};

namespace {

// Payments, receipts, payables: the order in which they are loaded.
const std::vector<TfrmProductOrderCost::Detail>& details()
{
    // Entry 0 belongs to Tv2 and CDS_FK, 1 to Tv3 and CDS_SK, 2 to Tv4 and CDS_YFK. A new order
    // here has to be carried into detailView, detailCds and the constructor.
    static const std::vector<TfrmProductOrderCost::Detail> d{
        {"Tv2", "付款登记", "付款登记11", 0, {{"CRTime", "付款日期"}, {"YFName", "付款项目及摘要"}, kDetailAmount}},
        {"Tv3", "收款登记", "收款登记11", 335, {{"CRTime", "收款日期"}, {"YFName", "收款项目及摘要"}, kDetailAmount}},
        {"Tv4", "应付款登记", "应付款登记11", 528,
         {{"CRTime", "登记日期"},
          {"YFName", "应付款项目及摘要"},
          {"Qty", "数量"},
          {"QtyUnit", "单位"},
          {"Price", "单价"},
          {"HuiLv", "汇率"},
          kDetailAmount}},
    };
    return d;
}

}  // namespace

TfrmProductOrderCost::TfrmProductOrderCost(ui::Application& app, QWidget* owner)
    : TMoneyList(app, owner, "成本核算", {kLayoutGroup, "成本核算表1"}, true)
{
    // The data module must exist before this window is made: its connection and its header styles
    // are used directly from here on.
    ADOQueryPrint.setConnection(&DataLink_Dalvren->ADOLink);
    TBRafresh = addTool("TBRafresh", "刷新", frame::GlyphRefresh, [this] { TBRafreshClick(); });
    TBFind = addTool("TBFind", "过滤", frame::GlyphFind, [this] { TBFindClick(); });
    TBClose = addTool("TBClose", "关闭", frame::GlyphClose, [this] { TBCloseClick(); });
    buildPanel();
    Tv1->setHeaderStyle(DataLink_Dalvren->style(QStringLiteral("Default")));
    buildOrderColumns();

    // The order grid and the detail area below it, with a splitter between.
    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(core_.cxGrid2);
    auto* area = new QWidget(split);
    area->setObjectName(QStringLiteral("Panel2"));
    auto* row = new QHBoxLayout(area);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    Tv2 = buildDetail(details()[0], area);
    Tv3 = buildDetail(details()[1], area);
    Tv4 = buildDetail(details()[2], area);
    // Needs all three grids built, because detailView returns the members assigned just above.
    for (int i = 0; i < 3; ++i)
        detailView(i)->setDataSet(&detailCds(i));
    // The order on screen is not the index order: receipts and payables come first with fixed
    // widths of 335 and 528, and payments take the remaining width through the stretch of 1.
    row->addWidget(Tv3);
    row->addWidget(Tv4);
    row->addWidget(Tv2, 1);
    split->addWidget(area);
    // Extra height goes to the order grid when the window grows, as the detail area has no stretch
    // of its own.
    split->setStretchFactor(0, 1);
    split->setSizes({311, 329});
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(ToolBar1);
    box->addWidget(Panel1);
    box->addWidget(split, 1);
    // Connected last, when the detail grids and their data sets are in place, because the handler
    // may reload them.
    connect(Tv1, &grid::GridView::focusedRowChanged, this, [this] { guarded([this] { Tv1FocusedRecordChanged(); }); });
}

TfrmProductOrderCost::~TfrmProductOrderCost()
{
    // The grids are child widgets, which Qt deletes after this class's own members are gone, so
    // they release their data sets first.
    for (grid::GridView* v : {Tv2, Tv3, Tv4})
        v->setDataSet(nullptr);
}

grid::GridView* TfrmProductOrderCost::detailView(int index) const { return index == 0 ? Tv2 : index == 1 ? Tv3 : Tv4; }

data::DataSet& TfrmProductOrderCost::detailCds(int index) { return index == 0 ? CDS_FK : index == 1 ? CDS_SK : CDS_YFK; }

void TfrmProductOrderCost::buildPanel()
{
    BegDate = addDatePicker("BegDate", "制单日期");
    EndDate = addDatePicker("EndDate", "至");
    for (const frame::FilterSpec& f : kFilterBoxes) {
        QWidget* box = addFilter(f, [this] { TBFindClick(); });
        // The filter callback narrows rows already loaded, while Enter in this one box fetches
        // orders by number.
        if (std::string_view(f.name) == "OrderNoM")
            onEnter(static_cast<ui::Edit*>(box), [this] { OrderNoMKeyPress(); });
    }
}

void TfrmProductOrderCost::buildOrderColumns()
{
    addColumn({"SSel", "选择", moneylist::kColumnWidth, false})->setEditor(grid::Editor::Check);
    for (const frame::ColumnSpec& c : kOrderColumns) {
        grid::Column* col = addColumn(c);
        if (std::string_view(c.field) == "OrdDate" || std::string_view(c.field) == "DlyDate")
            col->setEditor(grid::Editor::Date);
    }
}

grid::GridView* TfrmProductOrderCost::buildDetail(const Detail& detail, QWidget* parent)
{
    auto* view = new grid::GridView(parent);
    view->setObjectName(u8(detail.name));
    view->setEditable(false);
    view->setCellSelect(false);
    view->setFooterVisible(true);
    view->setUserGrouping(false);
    view->setHeaderStyle(DataLink_Dalvren->style(QStringLiteral("FonePurple")));
    // A width of 0, as for Tv2, leaves the grid free to stretch.
    if (detail.width > 0)
        view->setFixedWidth(detail.width);
    for (const frame::ColumnSpec& c : detail.columns) {
        grid::Column* col = frame::AddColumn(*view, c, u8(detail.name));
        if (std::string_view(c.field) == "CRTime")
            col->setEditor(grid::Editor::Date);
    }
    return view;
}

// One loop serves both directions, so a layout is loaded under the same name and group it was
// stored under.
void TfrmProductOrderCost::eachLayout(bool store)
{
    for (int i = 0; i < int(details().size()); ++i) {
        const Detail& d = details()[size_t(i)];
        if (store)
            SaveGridLayout(u8(d.layout), *detailView(i), u8(kLayoutGroup));
        else
            LoadGridLayout(u8(d.layout), *detailView(i), u8(kLayoutGroup));
    }
}

void TfrmProductOrderCost::FormShow()
{
    guarded([this] {
        core_.restoreLayout();
        eachLayout(false);
        // The dates must be set before InitGrid, which takes its range from the pickers. A server
        // date of 31 March gives 1 to 31 March.
        const QDate today = ToQDate(GetServerDate2(ADOQueryTemp));
        BegDate->setDate(today.addDays(-30));
        EndDate->setDate(today);
        InitGrid();
    });
}

void TfrmProductOrderCost::InitGrid()
{
    // The end date goes out one day later than shown, 31 March as 1 April, so that the last day's
    // hours lie before the bound. WSql is empty: this window adds no limit to the operator's own
    // orders.
    runQuery(kCostSql,
             {{"begdate", DateText(BegDate->date())}, {"enddate", DateText(EndDate->date().addDays(1))}, {"WSql", ""}});
    // Reloads the details even if the same order is current again, so a refresh also brings in new
    // register rows.
    afterLoad();
}

void TfrmProductOrderCost::TBRafreshClick() { InitGrid(); }

void TfrmProductOrderCost::OrderNoMKeyPress()
{
    // Finds the box by its object name, which has to match the entry in kFilterBoxes.
    const std::string orderNo = text::trim(findChild<QLineEdit*>(QStringLiteral("OrderNoM"))->text().toStdString());
    // Counted in GBK bytes: "A12" is ignored, "A123" or two Chinese characters are searched.
    if (text::gbkLength(orderNo) < 4)
        return;
    // The pickers are left out and both dates sent empty, so the number is the one condition this
    // call supplies.
    runQuery(kCostSql, {{"begdate", ""}, {"enddate", ""}, {"WSql", " and A.OrderNo like " + QuotedStr("%" + orderNo + "%")}});
    afterLoad();
}

void TfrmProductOrderCost::TBFindClick()
{
    if (!ADOQueryMain.isActive())
        return;
    filterRows(panelFilter());
    // The filter can leave another order under the cursor, or none, so the details have to follow.
    afterLoad();
}

// An empty list passes an empty id on instead of skipping the load, so the previous order's
// details do not simply stay.
void TfrmProductOrderCost::afterLoad() { loadDetails(CDS_Main.isEmpty() ? std::string() : CDS_Main.value("MainId").asString()); }

void TfrmProductOrderCost::Tv1FocusedRecordChanged()
{
    // The signal may come with the same order still current; the comparison then spares three
    // queries, one per detail grid.
    const std::string mainId = CDS_Main.isEmpty() ? std::string() : CDS_Main.value("MainId").asString();
    if (mainId != detailsOf_)
        loadDetails(mainId);
}

void TfrmProductOrderCost::loadDetails(const std::string& mainId)
{
    // Recorded before the queries run, so a focus signal for the same order in the meantime starts
    // no second load.
    detailsOf_ = mainId;
    for (int i = 0; i < int(details().size()); ++i) {
        const Detail& d = details()[size_t(i)];
        ADOQueryPrint.close();
        // One query object serves the three kinds in turn. As add appends, the statement would
        // pile up from round to round without this clear.
        ADOQueryPrint.sql().clear();
        ADOQueryPrint.sql().add(kDetailSql);
        ADOQueryPrint.clearParams();
        ADOQueryPrint.setParam("MainId", data::Value(mainId));
        ADOQueryPrint.setParam("CRType", data::Value(d.crType));
        ADOQueryPrint.open();
        data::DataSet& cds = detailCds(i);
        cds.disableControls();
        // The guard ends with each round of the loop, so this data set's controls come back on
        // even when preparing or copying throws.
        const auto enable = qScopeGuard([&cds] { cds.enableControls(); });
        PrepareCdsFields(ADOQueryPrint, cds);
        CopyQueryToCds(ADOQueryPrint, cds);
        cds.first();
    }
    // The rows have been copied into the three data sets, so the grids do not need the query open.
    ADOQueryPrint.close();
}

void TfrmProductOrderCost::TBCloseClick()
{
    close();
    // Counterpart of FormShow: the layouts loaded there are written back here, the order grid's
    // through core_ and the detail grids' through eachLayout.
    core_.storeLayout();
    eachLayout(true);
}
