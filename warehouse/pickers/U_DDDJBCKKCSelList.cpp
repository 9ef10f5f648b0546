#include "U_DDDJBCKKCSelList.h"

#include "PickerCommon.h"
#include "U_DataLink.h"

#include "frame/DataModule.h"
#include "frame/U_RTFun.h"

#include "ui/Utf8.h"

#include <QVBoxLayout>

QPointer<TfrmDDDJBCKKCSelList> frmDDDJBCKKCSelList;

namespace {

using ui::u8;

// The parcel grid hides its tick column, so it keeps a layout of its own.
const frame::LayoutFile kLayout{"待检布仓库", "订单待检布库存选择列表"};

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
    : ui::Dialog(app)
    , core_(*this, DataLink_Corvessa.data(), kLayout, {.perRow = 3, .fixedWidth = false})
    , ToolBar1(core_.ToolBar1)
    , Panel1(core_.Panel1)
    , ADOQueryMain(core_.ADOQueryMain)
    , CDS_Main(core_.CDS_Main)
    , Tv1(core_.Tv1)
{
    setObjectName(QStringLiteral("frmDDDJBCKKCSelList"));
    setCaption(QStringLiteral("订单待检布库存选择列表"));
    resize(1280, 700);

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
    Edit7 = top.addEdit("Edit7", "编号");
    layout->addWidget(Panel6);

    auto* sides = new ui::Splitter(Qt::Horizontal, this);
    buildOrderSide(sides);
    buildParcelSide(sides);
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

    ADOQueryOrder.setConnection(DataLink_Corvessa ? &DataLink_Corvessa->ADOLink : nullptr);

    TV2 = new grid::GridView(Panel3);
    TV2->setObjectName(QStringLiteral("TV2"));
    picker::addTickColumn(*TV2);
    frame::ApplyColumns(*TV2, kOrderColumns);
    TV2->columnByField(QStringLiteral("OrdDate"))->setEditor(grid::Editor::Date);
    TV2->setUserGrouping(false);
    frame::StyleGrid(*TV2, DataLink_Corvessa.data());
    TV2->setDataSet(&CDS_Order);
    column->addWidget(TV2, 1);

    PopupMenu2 = new ui::PopupMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    MenuItem1 = PopupMenu2->addItem(QStringLiteral("MenuItem1"), QStringLiteral("全选"));
    MenuItem2 = PopupMenu2->addItem(QStringLiteral("MenuItem2"), QStringLiteral("全弃"));
    TV2->setPopupMenu(PopupMenu2);
    connect(MenuItem1, &QAction::triggered, this, [this] { core_.guarded([this] { MenuItem1Click(); }); });
    connect(MenuItem2, &QAction::triggered, this, [this] { core_.guarded([this] { MenuItem2Click(); }); });
}

void TfrmDDDJBCKKCSelList::buildParcelSide(QWidget* parent)
{
    Panel4 = newPanel("Panel4", parent);
    auto* column = new QVBoxLayout(Panel4);
    column->setContentsMargins(0, 0, 0, 0);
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
    grid::Column* tick = Tv1->columnByField(QStringLiteral("Ssel"));
    tick->setVisible(false);
    tick->setVisibleForCustomization(false);
}

TfrmDDDJBCKKCSelList::~TfrmDDDJBCKKCSelList()
{
    TV2->setDataSet(nullptr);
}

void TfrmDDDJBCKKCSelList::FormShow()
{
    picker::centreOnScreen(this);
    core_.restoreLayout();
}

void TfrmDDDJBCKKCSelList::FormClose(ui::CloseAction& action)
{
    action = ui::CloseAction::Free;
}

void TfrmDDDJBCKKCSelList::InitStockGrid()
{
    core_.runQuery([this](data::Query& query) {
        addParcelQuery(query.sql(), Store::AwaitingInspection);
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
        query.sql().add(
            " select A.*,B.* from JYOrder_Main A left join JYOrder_Sub B on A.MainId=B.MainId  where A.Status='1'");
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
    if (!CDS_Order.isEmpty() && CDS_Order.locate("Ssel", data::Value(true)))
        setModalResult(ui::ModalResult::Ok);
    else
        application().messageBox(QStringLiteral("没有选择数据!"), QStringLiteral("提示"));
}

void TfrmDDDJBCKKCSelList::TBCloseClick()
{
    core_.storeLayout();
    close();
}

void TfrmDDDJBCKKCSelList::MenuItem1Click() { SetAllSelected(CDS_Order, true); }

void TfrmDDDJBCKKCSelList::MenuItem2Click() { SetAllSelected(CDS_Order, false); }

void TfrmDDDJBCKKCSelList::Edit1KeyPress() { InitOrderGrid(); }

void TfrmDDDJBCKKCSelList::OrderNoKeyPress() { InitStockGrid(); }
