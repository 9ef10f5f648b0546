/*
 * Shows order lines and parcels side by side, each side with its own query, data set and filter
 * boxes. Enter in a side's box reloads that side alone, while the refresh button reloads both. All
 * filter texts go into the SQL, so a changed text has no effect until the next load. OK needs at
 * least one parcel and one ticked order line; the parcel itself is taken from the current row of
 * CDS_Main.
 */
#include "U_DDDJBCKKCSelList.h"

#include "PickerCommon.h"
#include "U_DataLink.h"

#include "frame/DataModule.h"
#include "frame/U_RTFun.h"

#include "ui/Utf8.h"

#include <QVBoxLayout>

// A QPointer turns null by itself when the dialog is deleted.
QPointer<TfrmDDDJBCKKCSelList> frmDDDJBCKKCSelList;

namespace {

using ui::u8;

// The parcel grid hides its tick column, so it keeps a layout of its own.
const PickerFrame kFrame{"frmDDDJBCKKCSelList", "订单待检布库存选择列表", QSize(1280, 700),
                         {Info(Store::AwaitingInspection).layoutFolder, "订单待检布库存选择列表"}, {.perRow = 3, .fixedWidth = false},
                         /*stacked=*/false};

const std::vector<frame::ColumnSpec> kOrderColumns = {
    {"OrderNo", "订单号", 90},  {"CustomerNoName", "客户", 90}, {"MPRTCode", "编号", 90},
    {"MPRTCodeName", "品名", 90}, {"PRTColor", "颜色", 90},      {"PRTHX", "花号花型", 90},
    {"OrdDate", "下单日期", 90}, {"MPRTSpec", "规格", 90},        {"MPRTCF", "成分", 90},
    {"MPRTMF", "门幅", 90},     {"MPRTKZ", "克重", 90},
};

ui::Panel* newPanel(const char* name, QWidget* parent)
{
    auto* panel = new ui::Panel(parent);
    panel->setObjectName(u8(name));
    return panel;
}

}  // namespace

TfrmDDDJBCKKCSelList::TfrmDDDJBCKKCSelList(ui::Application& app)
    : TPickerWindow(app, kFrame)
    , CDS_Main(core_.CDS_Main)
{
    // kFrame sets stacked to false, so the window's layout is made here and the skeleton's tool
    // bar, panel and grid have to be placed by hand.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    TBRafresh = core_.addTool("TBRafresh", "刷新", frame::GlyphRefresh, [this] { TBRafreshClick(); });
    ToolButton1 = core_.addTool("ToolButton1", "确定", frame::GlyphOk, [this] { ToolButton1Click(); });
    ToolButton1->setVisible(false);
    TBClose = core_.addTool("TBClose", "关闭", frame::GlyphClose, [this] { TBCloseClick(); });
    layout->addWidget(ToolBar1);

    frame::FilterPanel top(*this, this, "Panel6", {.perRow = 1, .fixedWidth = false});
    Panel6 = top.panel();
    // Edit7 gets no Enter handler. Its text is read by both queries, so it takes effect on each
    // side at that side's next load.
    Edit7 = top.addEdit("Edit7", "编号");
    layout->addWidget(Panel6);

    auto* sides = new ui::Splitter(Qt::Horizontal, this);
    // The order side is built first and so becomes the left half of the splitter.
    buildOrderSide(sides);
    buildParcelSide(sides);
    // The stretch of 1 gives the two grids all the height left by the tool bar and the top panel.
    layout->addWidget(sides, 1);
}

void TfrmDDDJBCKKCSelList::buildOrderSide(QWidget* parent)
{
    Panel3 = newPanel("Panel3", parent);
    auto* column = new QVBoxLayout(Panel3);
    column->setContentsMargins(0, 0, 0, 0);

    frame::FilterPanel filters(*this, Panel3, "Panel5", {.perRow = 2, .fixedWidth = false});
    Panel5 = filters.panel();
    Edit1 = filters.addEdit("Edit1", "订单号");
    Edit2 = filters.addEdit("Edit2", "客户");
    Edit10 = filters.addEdit("Edit10", "颜色");
    Edit12 = filters.addEdit("Edit12", "花型花号");
    for (ui::Edit* edit : {Edit1, Edit2, Edit10, Edit12})
        filters.onEnter(edit, [this] { Edit1KeyPress(); });
    column->addWidget(Panel5);

    // The order side does not go through core_, so its query needs its own connection; without a
    // data module that is null.
    ADOQueryOrder.setConnection(DataLink_Corvessa ? &DataLink_Corvessa->ADOLink : nullptr);

    TV2 = new grid::GridView(Panel3);
    TV2->setObjectName(QStringLiteral("TV2"));
    picker::addTickColumn(*TV2);
    frame::ApplyColumns(*TV2, kOrderColumns);
    // The date editor is set after ApplyColumns, which creates the OrdDate column.
    TV2->columnByField(QStringLiteral("OrdDate"))->setEditor(grid::Editor::Date);
    TV2->setUserGrouping(false);
    frame::StyleGrid(*TV2, DataLink_Corvessa.data());
    TV2->setDataSet(&CDS_Order);
    column->addWidget(TV2, 1);

    // Only the order grid gets a tick menu, since parcels are not ticked in this dialog.
    const TickMenu menu = addTickMenu(*TV2, CDS_Order, "PopupMenu2", "MenuItem1", "MenuItem2");
    PopupMenu2 = menu.menu;
    MenuItem1 = menu.all;
    MenuItem2 = menu.none;
}

void TfrmDDDJBCKKCSelList::buildParcelSide(QWidget* parent)
{
    Panel4 = newPanel("Panel4", parent);
    auto* column = new QVBoxLayout(Panel4);
    column->setContentsMargins(0, 0, 0, 0);
    // Panel1 and cxGrid2 already exist from the base constructor; adding them to this layout makes
    // them children of Panel4.
    column->addWidget(Panel1);
    column->addWidget(core_.cxGrid2, 1);

    frame::FilterPanel& filters = core_.filters();
    OrderNo = filters.addEdit("OrderNo", "订单号");
    KuWei = filters.addEdit("KuWei", "库位");
    RCGangNo = filters.addEdit("RCGangNo", "染厂缸号");
    PRTColor = filters.addEdit("PRTColor", "颜色");
    PRTHX = filters.addEdit("PRTHX", "花型花号");
    for (ui::Edit* edit : {OrderNo, KuWei, RCGangNo, PRTColor, PRTHX})
        filters.onEnter(edit, [this] { OrderNoKeyPress(); });

    Tv1->setEditable(true);
    Tv1->setCellSelect(true);
    addParcelColumns(*Tv1, Store::AwaitingInspection);
    // addParcelColumns adds a tick column for every caller, so it is hidden here and also kept out
    // of the customization list, where the user could otherwise bring it back.
    grid::Column* tick = Tv1->columnByField(QStringLiteral("Ssel"));
    tick->setVisible(false);
    tick->setVisibleForCustomization(false);
}

TfrmDDDJBCKKCSelList::~TfrmDDDJBCKKCSelList()
{
    // CDS_Order is a member and is destroyed before the QWidget base deletes its child widgets.
    // Detaching it here keeps TV2 from pointing at a dead data set in between.
    TV2->setDataSet(nullptr);
}

void TfrmDDDJBCKKCSelList::FormShow() { showCentred(); }

void TfrmDDDJBCKKCSelList::FormClose(ui::CloseAction& action)
{
    action = ui::CloseAction::Free;
}

void TfrmDDDJBCKKCSelList::InitStockGrid()
{
    core_.runQuery([this](data::Query& query) {
        // This must run first: it writes the select, the joins and the where that the conditions
        // below extend. The S conditions also rely on the order line join, which is present only
        // for warehouses with parcelOrderLine set.
        addParcelQuery(query, Store::AwaitingInspection);
        // The order number, colour and pattern are those the grid shows: of the
        // parcel's order (M) and order line (S).
        picker::addLikeCondition(query, "A.SPCode", "SPCode", Edit7);
        picker::addLikeCondition(query, "M.OrderNo", "OrderNo", OrderNo);
        picker::addLikeCondition(query, "A.KuWei", "KuWei", KuWei);
        picker::addLikeCondition(query, "A.RCGangNo", "RCGangNo", RCGangNo);
        picker::addLikeCondition(query, "S.PRTColor", "PRTColor", PRTColor);
        picker::addLikeCondition(query, "S.PRTHX", "PRTHX", PRTHX);
    });
}

void TfrmDDDJBCKKCSelList::InitOrderGrid()
{
    Requery(ADOQueryOrder, CDS_Order, [this](data::Query& query) {
        // The left join keeps an order that has no lines; it appears as one row whose line fields
        // are null.
        query.sql().add(
            " select A.*,B.* from JYOrder_Main A left join JYOrder_Sub B on A.MainId=B.MainId  where A.Status='1'");
        // The same Edit7 text is matched with MPRTCode here and with SPCode on the parcel side.
        picker::addLikeCondition(query, "A.MPRTCode", "MPRTCode", Edit7);
        picker::addLikeCondition(query, "A.orderno", "orderno", Edit1);
        picker::addLikeCondition(query, "A.customernoname", "customernoname", Edit2);
        picker::addLikeCondition(query, "A.MPRTColor", "MPRTColor", Edit10);
        picker::addLikeCondition(query, "A.MPRThx", "MPRThx", Edit12);
    });
}

void TfrmDDDJBCKKCSelList::TBRafreshClick()
{
    InitStockGrid();
    InitOrderGrid();
}

void TfrmDDDJBCKKCSelList::ToolButton1Click()
{
    if (CDS_Main.isEmpty())
        return;
    // This locate moves CDS_Order only, so the current row of CDS_Main, which the caller reads as
    // the parcel, stays where the user left it.
    if (!CDS_Order.isEmpty() && CDS_Order.locate("Ssel", data::Value(true)))
        setModalResult(ui::ModalResult::Ok);
    else
        application().messageBox(QStringLiteral("没有选择数据!"), QStringLiteral("提示"));
}

void TfrmDDDJBCKKCSelList::TBCloseClick() { closeStoringLayout(); }

void TfrmDDDJBCKKCSelList::Edit1KeyPress() { InitOrderGrid(); }

void TfrmDDDJBCKKCSelList::OrderNoKeyPress() { InitStockGrid(); }
