#include "U_ProductOrderListSel.h"

#include "PickerCommon.h"
#include "U_DataLink.h"

#include "frame/DataModule.h"
#include "frame/U_RTFun.h"
#include "text/text.h"

#include <QVBoxLayout>

QPointer<TfrmProductOrderListSel> frmProductOrderListSel;

namespace {

const QString kLayoutGroup = QStringLiteral("生产指示单管理");
const QString kLayoutName = QStringLiteral("指示单列表选择坯布仓库");

// The fewest GBK bytes of an order number that runs the load.
constexpr int kMinOrderNoBytes = 3;

QString u8(const char* s) { return QString::fromUtf8(s); }

// The grid's columns; the editable ones take typing into Order_Main only.
struct OrderColumn {
    const char* field;
    const char* caption;
    bool editable = false;
};

const OrderColumn kColumns[] = {
    {"OrderNo", "订单号"},          {"ConNo", "合同号"},
    {"KHConNO", "PO#"},             {"PRTkuanNo", "款号"},
    {"CustomerNoName", "客户", true}, {"MPRTCode", "产品编号"},
    {"DlyDate", "交货日期"},        {"MPRTCodeName", "中文名称"},
    {"MPRTSpec", "规格"},           {"MPRTMF", "门幅"},
    {"MPRTKZ", "克重"},             {"PRTColor", "颜色"},
    {"SOrddefstr1", "色号"},        {"PRTHX", "花型花号"},
    {"PRTOrderKgQty", "公斤数"},    {"PRTOrderQty", "数量"},
    {"OrderUnit", "数量单位"},      {"RKPiQty", "待检布入库匹数", true},
    {"RKQty", "待检布入库数量", true},
};

}  // namespace

TfrmProductOrderListSel::TfrmProductOrderListSel(ui::Application& app)
    : ui::Dialog(app)
{
    setObjectName(QStringLiteral("frmProductOrderListSel"));
    setCaption(QStringLiteral("生产指示单选择"));
    resize(1209, 674);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    ToolBar1 = picker::newToolBar(this);
    ToolButton3 = ToolBar1->addButton(QStringLiteral("ToolButton3"), QStringLiteral("选择"), frame::GlyphPick);
    TBClose = ToolBar1->addButton(QStringLiteral("TBClose"), QStringLiteral("关闭"), frame::GlyphClose);
    layout->addWidget(ToolBar1);

    Panel1 = new ui::Panel(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    picker::FilterPanel filters(Panel1, 5);
    auto edit = [&filters](const char* name, const char* label) {
        return static_cast<ui::Edit*>(filters.add({name, label}));
    };
    OrderNoM = edit("OrderNoM", "订单号");
    MPRTCodeName = edit("MPRTCodeName", "品名");
    PRTColor = edit("PRTColor", "颜色");
    SOrddefstr1 = edit("SOrddefstr1", "色号");
    PRTHX = edit("PRTHX", "花型");
    layout->addWidget(Panel1);

    ADOQueryMain.setConnection(DataLink_Corvessa ? &DataLink_Corvessa->ADOLink : nullptr);

    // FormCreate: the grid fills the rest of the window.
    Tv1 = new grid::GridView(this);
    Tv1->setObjectName(QStringLiteral("Tv1"));
    picker::addTickColumn(*Tv1);
    for (const OrderColumn& def : kColumns) {
        grid::Column* column = Tv1->addColumn(u8(def.field), u8(def.caption));
        column->setWidth(90);
        column->setReadOnly(!def.editable);
        column->setFocusable(def.editable);
    }
    Tv1->columnByField(QStringLiteral("DlyDate"))->setEditor(grid::Editor::Date);
    grid::Column* kg = Tv1->columnByField(QStringLiteral("PRTOrderKgQty"));
    kg->setVisible(false);
    kg->setFocusable(true);
    Tv1->columnByField(QStringLiteral("PRTOrderQty"))->setFooterKind(grid::SummaryKind::Sum);
    Tv1->setFooterVisible(true);
    Tv1->setUserGrouping(false);
    picker::styleGrid(*Tv1, "Default");
    Tv1->setDataSet(&Order_Main);
    layout->addWidget(Tv1, 1);

    PopupMenu1 = new ui::PopupMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    N1 = PopupMenu1->addItem(QStringLiteral("N1"), QStringLiteral("全选"));
    MenuItem1 = PopupMenu1->addItem(QStringLiteral("MenuItem1"), QStringLiteral("全弃"));
    Tv1->setPopupMenu(PopupMenu1);

    connect(ToolButton3, &QToolButton::clicked, this, [this] { ToolButton3Click(); });
    connect(TBClose, &QToolButton::clicked, this, [this] { TBCloseClick(); });
    connect(N1, &QAction::triggered, this, [this] { N1Click(); });
    connect(MenuItem1, &QAction::triggered, this, [this] { MenuItem1Click(); });
    picker::onEnter({OrderNoM, MPRTCodeName, PRTColor, SOrddefstr1, PRTHX}, this, [this] { OrderNoMKeyPress(); });
    picker::onViewDoubleClick(Tv1, [this] { Tv1DblClick(); });
}

TfrmProductOrderListSel::~TfrmProductOrderListSel()
{
    Tv1->setDataSet(nullptr);
}

void TfrmProductOrderListSel::FormShow()
{
    picker::centreOnScreen(this);
    InitForm();
}

void TfrmProductOrderListSel::InitForm()
{
    LoadGridLayout(kLayoutName, *Tv1, kLayoutGroup);
    InitGrid();
}

void TfrmProductOrderListSel::InitGrid()
{
    if (text::gbkLength(text::trim(OrderNoM->text().toStdString())) < kMinOrderNoBytes)
        return;
    picker::ControlsDisabled guard(ADOQueryMain);
    ADOQueryMain.close();
    ADOQueryMain.clearParams();
    data::SqlLines& sql = ADOQueryMain.sql();
    sql.clear();
    sql.add("select B.*,A.*,A.OrderNo orderNoM,c.CustomerNoName,c.KhconNo,C.ConPerson2,C.ConPerson3,C.conDefstr2,"
            "C.conDefstr6,C.condefstr10,C.priceNote,C.Payment,C.ShippMent,  ");
    sql.add("PriceUnit1=(select top 1 PriceUnit from JYordercon_sub X where X.mainID=C.mainid)");
    // Receipt lines only: the columns are the line's awaiting-inspection receipts.
    sql.add(",RKPiQty=(select sum(PiQty) from CK_SXPB_CR x where CKName='待检布' and x.CRFlag='入库' "
            "and x.ORDMainIdRK=A.Mainid and x.ORDSubIdRK=A.Subid and x.SPColor=A.PRTColor and x.SPHX=A.PRTHX)");
    sql.add(",RKQty=(select sum(Qty) from CK_SXPB_CR x where CKName='待检布' and x.CRFlag='入库' "
            "and x.ORDMainIdRK=A.Mainid and x.ORDSubIdRK=A.Subid and x.SPColor=A.PRTColor and x.SPHX=A.PRTHX)");
    sql.add("from JYOrder_sub A");
    sql.add("inner join  JYOrder_Main B on B.mainID=A.mainID ");
    sql.add("left  join JYOrderCon_Main C on C.conNO=B.conNO ");
    sql.add("where isnull(B.status,'0')>'0' ");
    picker::addLikeCondition(ADOQueryMain, "B.OrderNo", "OrderNoM", OrderNoM);
    picker::addLikeCondition(ADOQueryMain, "B.MPRTCodeName", "MPRTCodeName", MPRTCodeName);
    picker::addLikeCondition(ADOQueryMain, "A.PRTColor", "PRTColor", PRTColor);
    picker::addLikeCondition(ADOQueryMain, "A.SOrddefstr1", "SOrddefstr1", SOrddefstr1);
    picker::addLikeCondition(ADOQueryMain, "A.PRTHX", "PRTHX", PRTHX);
    ADOQueryMain.open();
    picker::rebuildCds(ADOQueryMain, Order_Main);
}

void TfrmProductOrderListSel::OrderNoMKeyPress() { InitGrid(); }

void TfrmProductOrderListSel::ToolButton3Click()
{
    if (!Order_Main.isEmpty())
        setModalResult(ui::ModalResult::Ok);
}

void TfrmProductOrderListSel::Tv1DblClick() { ToolButton3Click(); }

void TfrmProductOrderListSel::N1Click() { SetAllSelected(Order_Main, true); }

void TfrmProductOrderListSel::MenuItem1Click() { SetAllSelected(Order_Main, false); }

void TfrmProductOrderListSel::TBCloseClick()
{
    close();
    SaveGridLayout(kLayoutName, *Tv1, kLayoutGroup);
}
