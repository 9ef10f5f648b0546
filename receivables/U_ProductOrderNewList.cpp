/*
 * Builds a modal order list around a ListCore, which supplies the tool bar, panel, grid and query,
 * and adds the filter boxes, the date range and two ways to fetch. A refresh by date and a search
 * by number both end in load, which runs one procedure with different arguments; the filter
 * narrows rows already fetched. FormShow sets the dates and itself asks for no rows. A pick only
 * sets the modal result, and the caller then reads the current row of Order_Main.
 */
#include "U_ProductOrderNewList.h"

#include "U_DataLink.h"

#include "frame/DataModule.h"
#include "frame/Module.h"
#include "frame/U_RTFun.h"
#include "grid/rowkeys.h"
#include "text/text.h"

#include <QDateTimeEdit>

QPointer<TfrmProductOrderNewList> frmProductOrderNewList;

namespace {

const frame::LayoutFile kLayout{"生产指示单管理", "指示单列表10"};
// WSql takes further conditions, each starting with " and ", so that they can be strung together;
// a refresh for all operators sends it empty.
const char* const kStatement = "exec P_View_Order :begdate,:enddate,:WSql";
// An order number longer than this many GBK bytes runs the search.
constexpr int kSearchAfterBytes = 3;

const std::vector<frame::ColumnSpec> kColumns = {
    {"OrderNo", "订单号"},          {"ConNo", "合同号"},         {"OrdDefStr1", "公司编号"},
    {"OrdDefStr2", "公司台头"},     {"OrdPerson1", "业务员"},    {"JGFactoryName", "染厂"},
    {"OrdDate", "制单日期"},        {"DlyDate", "交货日期"},     {"CustomerNoName", "客户"},
    {"MPRTCodeName", "中文名称"},   {"MPRTSpec", "规格"},        {"MPRTCF", "成分"},
    {"MPRTMF", "门幅"},             {"MPRTKZ", "克重"},          {"Note", "备注及要求"},
    {"OrderQty", "数量"},
};

// Used in the constructor's initialiser list: throwing here stops the window from being built
// without a connection for its queries.
frame::TDataLink& dataModule()
{
    if (frame::TDataLink* dm = frame::dataModule())
        return *dm;
    throw data::Error("the module has no data module");
}

std::string day(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")).toStdString(); }

// The operator's own orders, as a condition of the procedure.
std::string ownRecords() { return " and A.Filler=" + QuotedStr(text::trim(UserName)); }

}  // namespace

// The public pointers and references are aliases into core_, so core_ must stay declared before
// them in the class. The two extra queries use the data module's connection.
TfrmProductOrderNewList::TfrmProductOrderNewList(ui::Application& app)
    : ui::Dialog(app), core_(*this, dataModule(), kLayout, 5), ToolBar1(core_.ToolBar1), Panel1(core_.Panel1),
      Tv1(core_.Tv1), ADOQueryMain(core_.ADOQueryMain), Order_Main(core_.CDS_Main),
      ADOQueryCmd(&dataModule().ADOLink), ADOQueryTemp(&dataModule().ADOLink)
{
    setObjectName(QStringLiteral("frmProductOrderNewList"));
    setCaption(QStringLiteral("生产指示单"));
    resize(1100, 620);
    core_.layOut();
    core_.setQueryFilter(frame::ListCore::QueryFilter::Drop);
    for (QWidget* skyBlue : {static_cast<QWidget*>(ToolBar1), static_cast<QWidget*>(Panel1)})
        skyBlue->setStyleSheet(QStringLiteral("background-color: rgb(166, 202, 240)"));

    TBRafresh = core_.addTool("TBRafresh", "刷新", frame::GlyphRefresh, [this] { InitGrid(); });
    TBFind = core_.addTool("TBFind", "过滤", frame::GlyphFind, [this] { TBFindClick(); });
    ToolButton3 = core_.addTool("ToolButton3", "选择", frame::GlyphPick, [this] { ToolButton3Click(); });
    TBClose = core_.addTool("TBClose", "关闭", frame::GlyphClose, [this] { TBCloseClick(); });

    BegDate = new ui::DateTimePicker(Panel1);
    BegDate->setObjectName(QStringLiteral("BegDate"));
    EndDate = new ui::DateTimePicker(Panel1);
    EndDate->setObjectName(QStringLiteral("EndDate"));
    for (ui::DateTimePicker* p : {BegDate, EndDate})
        p->editor()->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    core_.addPanelControl(QStringLiteral("制单日期"), BegDate);
    core_.addPanelControl(QStringLiteral("至"), EndDate);
    OrderNoM = filterBox("OrderNoM", "订单号");
    CustomerNoName = filterBox("CustomerNoName", "客户");
    JGFactoryName = filterBox("JGFactoryName", "染厂");
    OrdPerson1 = filterBox("OrdPerson1", "业务员");
    MPRTCF = filterBox("MPRTCF", "成分");
    PRTColor = filterBox("PRTColor", "颜色");
    // The grid has no PRTColor column for this box to match.
    PRTColor->setEnabled(false);
    MPRTCodeName = filterBox("MPRTCodeName", "中文名称");
    ConNo = filterBox("ConNo", "合同号");
    MPRTSpec = filterBox("MPRTSpec", "规格");
    OrdDefStr1 = filterBox("OrdDefStr1", "公司编号");
    MPRTKZ = filterBox("MPRTKZ", "克重");
    MPRTMF = filterBox("MPRTMF", "门幅");
    // Changes in this box already filter the fetched rows; Enter goes to the database instead.
    connect(OrderNoM, &QLineEdit::returnPressed, this, [this] { core_.guarded([this] { OrderNoMKeyPress(); }); });

    // FormCreate: the grid fills the client area; only the hidden tick column
    // takes the focus, so nothing can be typed.
    grid::Column* tick = core_.addColumn({"SSel", "选择", 40, false});
    tick->setEditor(grid::Editor::Check);
    tick->setImmediatePost(true);
    core_.applyColumns(kColumns);
    for (grid::Column* c : Tv1->columns())
        c->setFocusable(c == tick);
    // OrdDate and DlyDate have to stay in kColumns, since the columns found here are used at once.
    Tv1->columnByField(QStringLiteral("OrdDate"))->setEditor(grid::Editor::Date);
    Tv1->columnByField(QStringLiteral("DlyDate"))->setEditor(grid::Editor::Date);
    connect(Tv1, &grid::GridView::doubleClicked, this, [this] { core_.guarded([this] { Tv1DblClick(); }); });
    grid::onRowsEnter(Tv1, [this] { core_.guarded([this] { Tv1DblClick(); }); });
}

TfrmProductOrderNewList::~TfrmProductOrderNewList() = default;

ui::Edit* TfrmProductOrderNewList::filterBox(const char* name, const char* label)
{
    // The cast relies on addFilter making a ui::Edit for a spec of name and label alone.
    return static_cast<ui::Edit*>(core_.addFilter({name, label}, [this] { TBFindClick(); }));
}

// Evaluated at each load, so a caller can still set AllOrders after construction.
bool TfrmProductOrderNewList::allOrders() const { return AllOrders || option::AllOrders(); }

void TfrmProductOrderNewList::FormShow()
{
    core_.restoreLayout();
    // Follows restoreLayout, so the restored layout does not have the last word on the tick
    // column.
    SetDesignVisible(*Tv1->columnByField(QStringLiteral("SSel")), false);
    // The range hangs on the server's date, not the workstation's: 15 March there gives 8 to 15
    // March.
    const QDate today = ui::toQDateTime(GetServerDate2(ADOQueryTemp)).date();
    BegDate->setDate(today.addDays(-7));
    EndDate->setDate(today);
}

void TfrmProductOrderNewList::FormClose(ui::CloseAction& action)
{
    action = ui::CloseAction::Free;
}

// The list of the statement; on a failure the rows shown stay as they were.
// A new list drops the filter of the panel until its next change.
void TfrmProductOrderNewList::load(const std::string& begdate, const std::string& enddate, const std::string& wsql)
{
    // The condition travels as a parameter value that is itself SQL text, which is why the
    // literals inside it are quoted beforehand with QuotedStr.
    core_.runQuery(kStatement, {{"begdate", data::Value(begdate)}, {"enddate", data::Value(enddate)},
                                {"WSql", data::Value(wsql)}});
}

void TfrmProductOrderNewList::InitGrid()
{
    // The end date is sent one day later than shown, 2024-03-15 as 2024-03-16. A bare date means
    // midnight, so the hours of the last day lie before the bound.
    load(day(BegDate->date()), day(EndDate->date().addDays(1)), allOrders() ? std::string() : ownRecords());
}

void TfrmProductOrderNewList::OrderNoMKeyPress()
{
    const std::string number = text::trim(OrderNoM->text().toStdString());
    // "A12" does nothing and "A123" searches; two Chinese characters, at two GBK bytes each, are
    // enough as well.
    if (text::gbkLength(number) <= kSearchAfterBytes)
        return;
    // The wildcards let the number match anywhere in OrderNo: "1234" becomes like '%1234%'.
    std::string wsql = " and A.OrderNo like " + QuotedStr("%" + number + "%");
    if (!allOrders())
        wsql += ownRecords();
    // Fixed wide dates replace the pickers, so an order is found outside the range on the panel
    // too. The limit to the operator's own orders still holds.
    load("1900-01-01", "2050-01-01", wsql);
}

// Changed dates have no effect here; they count at the next refresh.
void TfrmProductOrderNewList::TBFindClick() { core_.filterRows(); }

// An empty list gives no order: the caller would write an empty one.
void TfrmProductOrderNewList::ToolButton3Click()
{
    if (!Order_Main.isEmpty())
        setModalResult(ui::ModalResult::Ok);
}

void TfrmProductOrderNewList::Tv1DblClick() { ToolButton3Click(); }

void TfrmProductOrderNewList::TBCloseClick()
{
    // The modal result is for a showModal call; a window shown otherwise is closed explicitly.
    // ToolButton3Click does not store the layout, this path does.
    setModalResult(ui::ModalResult::Cancel);
    if (!isModal())
        close();
    core_.storeLayout();
}
