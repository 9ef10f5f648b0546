/*
 * Loads production-order lines with their order, contract and receipt totals, and lets the user
 * pick from them. Showing the dialog and pressing Enter in any filter box both lead to InitGrid,
 * which does nothing until the order number is long enough. The filter texts become SQL
 * conditions, so each change needs a new load. The button, a double click and chooseRow all end in
 * ToolButton3Click, which asks for a row but not for a tick.
 */
#include "U_ProductOrderListSel.h"

#include "PickerCommon.h"
#include "U_DataLink.h"

#include "database/warehouse_kinds.h"
#include "frame/DataModule.h"
#include "frame/U_RTFun.h"
#include "text/text.h"
#include "ui/Utf8.h"

QPointer<TfrmProductOrderListSel> frmProductOrderListSel;

namespace {

const PickerFrame kFrame{"frmProductOrderListSel", "生产指示单选择", QSize(1209, 674),
                         {"生产指示单管理", "指示单列表选择坯布仓库"}, {.perRow = 5, .fixedWidth = false}};

// The fewest GBK bytes of an order number that runs the load.
constexpr int kMinOrderNoBytes = 3;

// The constructor assigns the edit members by position in this list, so a reordered or inserted
// entry must be matched there.
const std::vector<frame::FilterSpec> kFilters = {
    {"OrderNoM", "订单号"}, {"MPRTCodeName", "品名"}, {"PRTColor", "颜色"}, {"SOrddefstr1", "色号"}, {"PRTHX", "花型"},
};

// Every name in kTyped and each column the constructor looks up by field must be listed here.
// RKPiQty and RKQty are computed by the query in InitGrid.
const std::vector<frame::ColumnSpec> kColumns = {
    {"OrderNo", "订单号", 90},          {"ConNo", "合同号", 90},
    {"KHConNO", "PO#", 90},             {"PRTkuanNo", "款号", 90},
    {"CustomerNoName", "客户", 90},     {"MPRTCode", "产品编号", 90},
    {"DlyDate", "交货日期", 90},        {"MPRTCodeName", "中文名称", 90},
    {"MPRTSpec", "规格", 90},           {"MPRTMF", "门幅", 90},
    {"MPRTKZ", "克重", 90},             {"PRTColor", "颜色", 90},
    {"SOrddefstr1", "色号", 90},        {"PRTHX", "花型花号", 90},
    {"PRTOrderKgQty", "公斤数", 90, false},
    {"PRTOrderQty", "数量", 90, true, frame::Footer::Sum},
    {"OrderUnit", "数量单位", 90},      {"RKPiQty", "待检布入库匹数", 90},
    {"RKQty", "待检布入库数量", 90},
};

// The columns that take typing (into Order_Main only) and the focus; the
// hidden kilograms take the focus too.
const char* const kTyped[] = {"CustomerNoName", "RKPiQty", "RKQty"};

}  // namespace

TfrmProductOrderListSel::TfrmProductOrderListSel(ui::Application& app)
    : TPickerWindow(app, kFrame)
    , Order_Main(core_.CDS_Main)
{

    ToolButton3 = core_.addTool("ToolButton3", "选择", frame::GlyphPick, [this] { ToolButton3Click(); });
    TBClose = core_.addTool("TBClose", "关闭", frame::GlyphClose, [this] { TBCloseClick(); });

    std::vector<ui::Edit*> edits;
    for (const frame::FilterSpec& f : kFilters) {
        // The cast relies on addFilter making a plain edit for these specs, which give only a
        // field and a caption and no drop-down items.
        edits.push_back(static_cast<ui::Edit*>(core_.addFilter(f)));
        core_.onEnter(edits.back(), [this] { OrderNoMKeyPress(); });
    }
    OrderNoM = edits.at(0);
    MPRTCodeName = edits.at(1);
    PRTColor = edits.at(2);
    SOrddefstr1 = edits.at(3);
    PRTHX = edits.at(4);

    // FormCreate: the grid fills the rest of the window.
    core_.cxGrid2->setObjectName(QStringLiteral("cxGrid1"));
    Tv1->setEditable(true);   // the ticks and the typed columns
    Tv1->setCellSelect(true);
    picker::addTickColumn(*Tv1);
    core_.applyColumns(kColumns);
    // Focus is first taken from every column but the tick, then given back to the typed ones
    // below; in the reverse order this loop would undo them.
    for (grid::Column* column : Tv1->columns())
        column->setFocusable(column->fieldName() == QLatin1String("Ssel"));
    for (const char* typed : kTyped) {
        grid::Column* column = Tv1->columnByField(ui::u8(typed));
        column->setReadOnly(false);
        column->setFocusable(true);
    }
    Tv1->columnByField(QStringLiteral("PRTOrderKgQty"))->setFocusable(true);
    Tv1->columnByField(QStringLiteral("DlyDate"))->setEditor(grid::Editor::Date);

    const TickMenu menu = addTickMenu(*Tv1, Order_Main, "PopupMenu1", "N1", "MenuItem1");
    PopupMenu1 = menu.menu;
    N1 = menu.all;
    MenuItem1 = menu.none;
    picker::onViewDoubleClick(Tv1, [this] { core_.guarded([this] { Tv1DblClick(); }); });
}

TfrmProductOrderListSel::~TfrmProductOrderListSel() = default;

void TfrmProductOrderListSel::FormShow()
{
    showCentred();
    // A new dialog has an empty order number and loads nothing here; rows appear at once only if
    // the caller filled OrderNoM before showing it.
    InitGrid();
}

void TfrmProductOrderListSel::InitGrid()
{
    // The length is counted in GBK, where a Chinese character takes two bytes and an ASCII one
    // takes one: "A12" gives 3 and loads, while "订" gives 2 and does not, though it is 3 bytes in
    // UTF-8. Returning here leaves the rows already loaded in place, whatever the other boxes
    // hold.
    if (text::gbkLength(text::trim(OrderNoM->text().toStdString())) < kMinOrderNoBytes)
        return;
    core_.runQuery([this](data::Query& query) {
        data::SqlLines& sql = query.sql();
        sql.add("select B.*,A.*,A.OrderNo orderNoM,c.CustomerNoName,c.KhconNo,C.ConPerson2,C.ConPerson3,C.conDefstr2,"
                "C.conDefstr6,C.condefstr10,C.priceNote,C.Payment,C.ShippMent,  ");
        // top 1 is needed because SQL Server rejects a scalar subquery that returns more than one
        // row.
        sql.add("PriceUnit1=(select top 1 PriceUnit from JYordercon_sub X where X.mainID=C.mainid)");
        // Receipt lines only: the columns are the line's awaiting-inspection receipts.
        sql.add(",RKPiQty=(select sum(PiQty) from CK_SXPB_CR x where CKName=:CKName and x.CRFlag=:CRFlag "
                "and x.ORDMainIdRK=A.Mainid and x.ORDSubIdRK=A.Subid and x.SPColor=A.PRTColor and x.SPHX=A.PRTHX)");
        // A subselect keeps one row per order line: receipts of 30 and 20 show as 50 on that line.
        // A line without matching receipts gets null, not 0, and a null colour or pattern on
        // either side matches nothing.
        sql.add(",RKQty=(select sum(Qty) from CK_SXPB_CR x where CKName=:CKName and x.CRFlag=:CRFlag "
                "and x.ORDMainIdRK=A.Mainid and x.ORDSubIdRK=A.Subid and x.SPColor=A.PRTColor and x.SPHX=A.PRTHX)");
        // Each parameter is set once, though both subselects name it.
        query.setParam("CKName", data::Value(database::kAwaitingInspectionWarehouse.name));
        query.setParam("CRFlag", data::Value(database::kReceiptFlag));
        sql.add("from JYOrder_sub A");
        sql.add("inner join  JYOrder_Main B on B.mainID=A.mainID ");
        // The left join keeps orders that have no contract, with the contract fields null.
        sql.add("left  join JYOrderCon_Main C on C.conNO=B.conNO ");
        // A null status counts as '0' and is left out; the comparison is between strings, so '1'
        // passes.
        sql.add("where isnull(B.status,'0')>'0' ");
        picker::addLikeCondition(query, "B.OrderNo", "OrderNoM", OrderNoM);
        picker::addLikeCondition(query, "B.MPRTCodeName", "MPRTCodeName", MPRTCodeName);
        picker::addLikeCondition(query, "A.PRTColor", "PRTColor", PRTColor);
        picker::addLikeCondition(query, "A.SOrddefstr1", "SOrddefstr1", SOrddefstr1);
        picker::addLikeCondition(query, "A.PRTHX", "PRTHX", PRTHX);
    });
}

void TfrmProductOrderListSel::OrderNoMKeyPress() { InitGrid(); }

void TfrmProductOrderListSel::ToolButton3Click()
{
    // With no rows the dialog simply stays open.
    if (!Order_Main.isEmpty())
        setModalResult(ui::ModalResult::Ok);
}

void TfrmProductOrderListSel::Tv1DblClick() { ToolButton3Click(); }

void TfrmProductOrderListSel::TBCloseClick() { closeStoringLayout(); }
