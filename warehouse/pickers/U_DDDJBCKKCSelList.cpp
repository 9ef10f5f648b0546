#include "U_DDDJBCKKCSelList.h"

#include "U_DataLink.h"

#include "frame/DataModule.h"
#include "frame/U_RTFun.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

QPointer<TfrmDDDJBCKKCSelList> frmDDDJBCKKCSelList;

namespace {

// The parcel grid hides its tick column, so it keeps a layout of its own.
const QString kLayoutGroup = QStringLiteral("待检布仓库");
const QString kLayoutName = QStringLiteral("订单待检布库存选择列表");

QString u8(const char* s) { return QString::fromUtf8(s); }

ui::Panel* newPanel(const char* name, QWidget* parent)
{
    auto* panel = new ui::Panel(parent);
    panel->setObjectName(u8(name));
    return panel;
}

ui::Edit* addEdit(picker::FilterPanel& panel, const char* name, const char* label)
{
    return static_cast<ui::Edit*>(panel.add({name, label}));
}

}  // namespace

TfrmDDDJBCKKCSelList::TfrmDDDJBCKKCSelList(ui::Application& app)
    : ui::Dialog(app)
{
    setObjectName(QStringLiteral("frmDDDJBCKKCSelList"));
    setCaption(QStringLiteral("订单待检布库存选择列表"));
    resize(1280, 700);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    ToolBar1 = picker::newToolBar(this);
    TBRafresh = ToolBar1->addButton(QStringLiteral("TBRafresh"), QStringLiteral("刷新"), frame::GlyphRefresh);
    ToolButton1 = ToolBar1->addButton(QStringLiteral("ToolButton1"), QStringLiteral("确定"), frame::GlyphOk);
    ToolButton1->setVisible(false);
    TBClose = ToolBar1->addButton(QStringLiteral("TBClose"), QStringLiteral("关闭"), frame::GlyphClose);
    layout->addWidget(ToolBar1);

    Panel6 = newPanel("Panel6", this);
    picker::FilterPanel top(Panel6, 1);
    Edit7 = addEdit(top, "Edit7", "编号");
    layout->addWidget(Panel6);

    auto* sides = new ui::Splitter(Qt::Horizontal, this);
    buildOrderSide(sides);
    buildParcelSide(sides);
    layout->addWidget(sides, 1);

    connect(TBRafresh, &QToolButton::clicked, this, [this] { TBRafreshClick(); });
    connect(ToolButton1, &QToolButton::clicked, this, [this] { ToolButton1Click(); });
    connect(TBClose, &QToolButton::clicked, this, [this] { TBCloseClick(); });
    connect(MenuItem1, &QAction::triggered, this, [this] { MenuItem1Click(); });
    connect(MenuItem2, &QAction::triggered, this, [this] { MenuItem2Click(); });
    picker::onEnter({Edit1, Edit2, Edit10, Edit12}, this, [this] { Edit1KeyPress(); });
    picker::onEnter({OrderNo, KuWei, RCGangNo, PRTColor, PRTHX}, this, [this] { OrderNoKeyPress(); });
}

void TfrmDDDJBCKKCSelList::buildOrderSide(QWidget* parent)
{
    Panel3 = newPanel("Panel3", parent);
    auto* column = new QVBoxLayout(Panel3);
    column->setContentsMargins(0, 0, 0, 0);

    Panel5 = newPanel("Panel5", Panel3);
    picker::FilterPanel filters(Panel5, 2);
    Edit1 = addEdit(filters, "Edit1", "订单号");
    Edit2 = addEdit(filters, "Edit2", "客户");
    Edit10 = addEdit(filters, "Edit10", "颜色");
    Edit12 = addEdit(filters, "Edit12", "花型花号");
    column->addWidget(Panel5);

    ADOQueryOrder.setConnection(DataLink_Corvessa ? &DataLink_Corvessa->ADOLink : nullptr);

    TV2 = new grid::GridView(Panel3);
    TV2->setObjectName(QStringLiteral("TV2"));
    picker::addTickColumn(*TV2);
    const std::pair<const char*, const char*> columns[] = {
        {"OrderNo", "订单号"}, {"CustomerNoName", "客户"}, {"MPRTCode", "编号"}, {"MPRTCodeName", "品名"},
        {"PRTColor", "颜色"}, {"PRTHX", "花号花型"}, {"OrdDate", "下单日期"}, {"MPRTSpec", "规格"},
        {"MPRTCF", "成分"}, {"MPRTMF", "门幅"}, {"MPRTKZ", "克重"},
    };
    for (const auto& [field, caption] : columns) {
        grid::Column* c = TV2->addColumn(u8(field), u8(caption));
        c->setReadOnly(true);
        c->setWidth(90);
    }
    TV2->columnByField(QStringLiteral("OrdDate"))->setEditor(grid::Editor::Date);
    TV2->setUserGrouping(false);
    picker::styleGrid(*TV2, "Default");
    TV2->setDataSet(&CDS_Order);
    column->addWidget(TV2, 1);

    PopupMenu2 = new ui::PopupMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    MenuItem1 = PopupMenu2->addItem(QStringLiteral("MenuItem1"), QStringLiteral("全选"));
    MenuItem2 = PopupMenu2->addItem(QStringLiteral("MenuItem2"), QStringLiteral("全弃"));
    TV2->setPopupMenu(PopupMenu2);
}

void TfrmDDDJBCKKCSelList::buildParcelSide(QWidget* parent)
{
    Panel4 = newPanel("Panel4", parent);
    auto* column = new QVBoxLayout(Panel4);
    column->setContentsMargins(0, 0, 0, 0);

    Panel1 = newPanel("Panel1", Panel4);
    picker::FilterPanel filters(Panel1, 3);
    OrderNo = addEdit(filters, "OrderNo", "订单号");
    KuWei = addEdit(filters, "KuWei", "库位");
    RCGangNo = addEdit(filters, "RCGangNo", "染厂缸号");
    PRTColor = addEdit(filters, "PRTColor", "颜色");
    PRTHX = addEdit(filters, "PRTHX", "花型花号");
    column->addWidget(Panel1);

    ADOQueryMain.setConnection(DataLink_Corvessa ? &DataLink_Corvessa->ADOLink : nullptr);

    Tv1 = new grid::GridView(Panel4);
    Tv1->setObjectName(QStringLiteral("Tv1"));
    addParcelColumns(*Tv1, Store::AwaitingInspection);
    grid::Column* tick = Tv1->columnByField(QStringLiteral("Ssel"));
    tick->setVisible(false);
    tick->setVisibleForCustomization(false);
    Tv1->setDataSet(&CDS_Main);
    column->addWidget(Tv1, 1);
}

TfrmDDDJBCKKCSelList::~TfrmDDDJBCKKCSelList()
{
    TV2->setDataSet(nullptr);
    Tv1->setDataSet(nullptr);
}

void TfrmDDDJBCKKCSelList::FormShow()
{
    picker::centreOnScreen(this);
    LoadGridLayout(kLayoutName, *Tv1, kLayoutGroup);
}

void TfrmDDDJBCKKCSelList::FormClose(ui::CloseAction& action)
{
    action = ui::CloseAction::Free;
}

void TfrmDDDJBCKKCSelList::InitStockGrid()
{
    picker::ControlsDisabled guard(ADOQueryMain);
    ADOQueryMain.close();
    ADOQueryMain.sql().clear();
    ADOQueryMain.clearParams();
    addParcelQuery(ADOQueryMain.sql(), Store::AwaitingInspection);
    // The order number, colour and pattern are those the grid shows: of the
    // parcel's order (M) and order line (S).
    picker::addLikeCondition(ADOQueryMain, "A.SPCode", "SPCode", Edit7);
    picker::addLikeCondition(ADOQueryMain, "M.OrderNo", "OrderNo", OrderNo);
    picker::addLikeCondition(ADOQueryMain, "A.KuWei", "KuWei", KuWei);
    picker::addLikeCondition(ADOQueryMain, "A.RCGangNo", "RCGangNo", RCGangNo);
    picker::addLikeCondition(ADOQueryMain, "S.PRTColor", "PRTColor", PRTColor);
    picker::addLikeCondition(ADOQueryMain, "S.PRTHX", "PRTHX", PRTHX);
    ADOQueryMain.open();
    picker::rebuildCds(ADOQueryMain, CDS_Main);
}

void TfrmDDDJBCKKCSelList::InitOrderGrid()
{
    picker::ControlsDisabled guard(ADOQueryOrder);
    ADOQueryOrder.close();
    ADOQueryOrder.sql().clear();
    ADOQueryOrder.clearParams();
    ADOQueryOrder.sql().add(
        " select A.*,B.* from JYOrder_Main A left join JYOrder_Sub B on A.MainId=B.MainId  where A.Status='1'");
    picker::addLikeCondition(ADOQueryOrder, "A.MPRTCode", "MPRTCode", Edit7);
    picker::addLikeCondition(ADOQueryOrder, "A.orderno", "orderno", Edit1);
    picker::addLikeCondition(ADOQueryOrder, "A.customernoname", "customernoname", Edit2);
    picker::addLikeCondition(ADOQueryOrder, "A.MPRTColor", "MPRTColor", Edit10);
    picker::addLikeCondition(ADOQueryOrder, "A.MPRThx", "MPRThx", Edit12);
    ADOQueryOrder.open();
    picker::rebuildCds(ADOQueryOrder, CDS_Order);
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
    SaveGridLayout(kLayoutName, *Tv1, kLayoutGroup);
    close();
}

void TfrmDDDJBCKKCSelList::MenuItem1Click() { SetAllSelected(CDS_Order, true); }

void TfrmDDDJBCKKCSelList::MenuItem2Click() { SetAllSelected(CDS_Order, false); }

void TfrmDDDJBCKKCSelList::Edit1KeyPress() { InitOrderGrid(); }

void TfrmDDDJBCKKCSelList::OrderNoKeyPress() { InitStockGrid(); }
