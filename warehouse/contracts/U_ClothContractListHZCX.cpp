/*
 * Shows contract lines in a grid and starts work on the focused one. Rows reach CDS_Main by one of
 * two queries on the same select, the date range of InitGrid or the order number search of
 * conPress, and the filter boxes then narrow what is loaded. The row actions read MainId and SubId
 * from the current row, so each checks hasRows first. New, edit, copy and view all pass through
 * openEntry, which differs only in the flags it sets. ADOQueryTemp is shared by the server date,
 * the type list and the print.
 */
#include "U_ClothContractListHZCX.h"

#include "ContractService.h"
#include "U_ClothContractInPutSXMX.h"

#include "U_DataLink.h"

#include "frame/DataModule.h"
#include "frame/U_RTFun.h"
#include "report/preview.h"
#include "text/text.h"
#include "ui/Utf8.h"

#include <QFileInfo>

QPointer<TfrmClothContractListHZCX> frmClothContractListHZCX;

namespace {

using data::Value;
using text::trim;

using ui::u8;

// One row per contract line: the header columns repeat on each, and a contract without lines does
// not appear because the join is inner. Money is computed here, so 120 at a price of 8.5 shows
// 1020, and it is null when either factor is null. InitGrid and conPress append their where clause
// directly, so the text has to end after the join.
constexpr char kSelect[] = "select A.*,B.*,Money=B.C_Qty*B.Price from Contract_Main A"
                           " inner join Contract_Sub B on A.MainId=B.MainId";
// Name and Code are the same column, so the text shown for a type is also its code. Types
// containing 回检 are kept out of the filter.
constexpr char kTypeItems[] =
    "select ZdyName Name,ZdyName Code from KH_Zdy where TYpe='JGGX' and ZdyName not like '%回检%'";
constexpr char kTemplate[] = "Report/纱线订购合同.rmf";
constexpr char kExportTitle[] = "坯布合同订单列表";

using frame::Footer;

const lists::ColumnDef kColumns[] = {
    {"ConNo", "订单号", 100},      {"ConType", "合同类型", 70},    {"QDTime", "签订日期", 80},
    {"DLYDate", "交货日期", 80},   {"C_Code", "产品编号", 80},     {"C_CodeName", "产品名称", 110},
    {"C_Spec", "规格", 100},       {"FactoryNoName", "供应商", 100}, {"C_Qty", "数量", 80, true, Footer::Sum},
    {"C_Unit", "单位", 50},        {"Price", "单价", 60},          {"Money", "总价", 90, true, Footer::Sum},
    {"C_Note", "备注", 120},       {"Filler", "登记人", 60},       {"FillTime", "登记时间", 130},
};

}  // namespace

TfrmClothContractListHZCX::TfrmClothContractListHZCX(ui::Application& app, QWidget* owner)
    : TListWindow(app, owner, "采购合同", {"生产合同管理", "采购合同"})
{
    setObjectName(QStringLiteral("frmClothContractListHZCX"));
    resize(1242, 536);
    // SubId is the key because a MainId repeats for every line of its contract; dropRow is later
    // given the same id.
    setRowKey("SubId");
    ADOQueryCmd.setConnection(&DataLink_Corvessa->ADOLink);
    ADOQueryTemp.setConnection(&DataLink_Corvessa->ADOLink);

    TBRafresh = addTool("TBRafresh", "刷新", frame::GlyphRefresh, [this] { TBRafreshClick(); });
    TBFind = addTool("TBFind", "过滤", frame::GlyphFind, [this] { TBFindClick(); });
    TBAdd = addTool("TBAdd", "新增", frame::GlyphAdd, [this] { TBAddClick(); });
    TBEdit = addTool("TBEdit", "修改", frame::GlyphEdit, [this] { TBEditClick(); });
    ToolButton1 = addTool("ToolButton1", "复制", frame::GlyphCopy, [this] { ToolButton1Click(); });
    ToolButton2 = addTool("ToolButton2", "查看", frame::GlyphFind, [this] { ToolButton2Click(); });
    TBDel = addTool("TBDel", "删除", frame::GlyphDelete, [this] { TBDelClick(); });
    TBExport = addTool("TBExport", "导出", frame::GlyphExport, [this] { TBExportClick(); });
    TBPrint = addTool("TBPrint", "打印", frame::GlyphPrint, [this] { TBPrintClick(); });
    TBClose = addTool("TBClose", "关闭", frame::GlyphClose, [this] { TBCloseClick(); });
    for (ui::ToolButton* hidden : {TBAdd, TBEdit, ToolButton1, TBDel, TBExport, TBPrint})
        hidden->setVisible(false);

    BegDate = new ui::DateTimePicker(Panel1);
    BegDate->setObjectName(QStringLiteral("BegDate"));
    EndDate = new ui::DateTimePicker(Panel1);
    EndDate->setObjectName(QStringLiteral("EndDate"));
    addPanelControl(u8("查询日期"), BegDate);
    addPanelControl(u8("---"), EndDate);
    ConNo = static_cast<ui::Edit*>(addFilter({"ConNo", "订单号", {}}));
    C_Code = static_cast<ui::Edit*>(addFilter({"C_Code", "产品编号", {}}));
    FactoryNoName = static_cast<ui::Edit*>(addFilter({"FactoryNoName", "供应商", {}}));
    ConType = new ui::ComboBox(Panel1, ui::ComboBox::Style::DropDownList);
    ConType->setObjectName(QStringLiteral("ConType"));
    ui::setTag(ConType, 1);
    addPanelControl(u8("合同类型"), ConType);
    for (QWidget* control : {static_cast<QWidget*>(ConNo), static_cast<QWidget*>(C_Code),
                             static_cast<QWidget*>(FactoryNoName), static_cast<QWidget*>(ConType)})
        onChange(control, [this] { ConNoChange(); });
    connect(ConNo, &QLineEdit::returnPressed, this, [this] { guarded([this] { conPress(); }); });

    for (const lists::ColumnDef& c : kColumns) {
        grid::Column* col = addColumn(c);
        col->setReadOnly(true);
        const QString field = col->fieldName();
        if (field == QLatin1String("QDTime") || field == QLatin1String("DLYDate"))
            col->setEditor(grid::Editor::Date);
    }
}

void TfrmClothContractListHZCX::FormShow()
{
    guarded([this] { InitForm(); });
}

// Sets up the filters but loads no rows; those come with 刷新 or with Enter in the order number box.
// The dates come from the server, so a wrong workstation clock does not shift the range. With
// BegDate 30 days back and the end day counted in full, the default range spans 31 days.
void TfrmClothContractListHZCX::InitForm()
{
    restoreLayout();
    const text::DateTime today = GetServerDate(ADOQueryTemp);
    EndDate->setDateTime(ui::toQDateTime(today));
    BegDate->setDateTime(ui::toQDateTime(today.addDays(-30)));
    FillComboFromQuery(ADOQueryTemp, *ConType, false, kTypeItems);
}

void TfrmClothContractListHZCX::InitGrid()
{
    // The upper bound is the day after EndDate, compared with <, so the whole last day counts: an
    // EndDate of the 10th gives FillTime < the 11th and keeps a line entered at 23:59 on the 10th.
    const text::DateTime end = ui::fromQDateTime(EndDate->dateTime()).date().addDays(1);
    runQuery(std::string(kSelect) + " where A.FillTime>=:BegDate and A.FillTime<:EndDate",
             {{"BegDate", Value(text::formatDate(ui::fromQDateTime(BegDate->dateTime())))},
              {"EndDate", Value(text::formatDate(end))}});
}

void TfrmClothContractListHZCX::TBRafreshClick()
{
    InitGrid();
}

void TfrmClothContractListHZCX::TBFindClick()
{
    filterRows();
}

void TfrmClothContractListHZCX::ConNoChange()
{
    TBFindClick();
}

// Enter in the order number box goes to the database, while typing there only filters the loaded
// rows. The search ignores the date range and matches the text anywhere in ConNo. Input shorter
// than three after trimming is dropped without a message, so a short fragment does not pull in a
// large part of the table.
void TfrmClothContractListHZCX::conPress()
{
    const std::string typed = trim(ConNo->text().toStdString());
    if (text::gbkLength(typed) < 3)
        return;
    runQuery(std::string(kSelect) + " where A.ConNo like :ConNo", {{"ConNo", Value("%" + typed + "%")}});
}

bool TfrmClothContractListHZCX::hasRows() const
{
    return CDS_Main.isActive() && !CDS_Main.isEmpty();
}

// Runs the entry form in the mode its flags give. With current set, the focused row's MainId is
// passed on, so the caller must have checked hasRows. View is the edit mode with the save button
// and the line toolbar hidden. The form lives on the stack, and the global QPointer turns null by
// itself when it is destroyed.
void TfrmClothContractListHZCX::openEntry(int editState, bool current, int copy, bool view)
{
    TfrmClothContractInPutSXMX form(application());
    frmClothContractInPutSXMX = &form;
    form.EditState = editState;
    form.CopyContract = copy;
    if (current)
        form.ContractMainId = QString::fromStdString(trim(CDS_Main.value("MainId").asString()));
    if (view) {
        form.TBSave->setVisible(false);
        form.ToolBar2->setVisible(false);
    }
    form.showModal();
}

void TfrmClothContractListHZCX::TBAddClick()
{
    openEntry(0, false, 0, false);
}

void TfrmClothContractListHZCX::TBEditClick()
{
    if (hasRows())
        openEntry(1, true, 0, false);
}

// Copy sets EditState 1 as well as CopyContract 1: the form is pointed at the existing contract,
// which serves as the template.
void TfrmClothContractListHZCX::ToolButton1Click()
{
    if (hasRows())
        openEntry(1, true, 1, false);
}

void TfrmClothContractListHZCX::ToolButton2Click()
{
    if (hasRows())
        openEntry(1, true, 0, true);
}

void TfrmClothContractListHZCX::TBDelClick()
{
    if (!hasRows())
        return;
    if (application().messageBox(u8("确定要删除数据吗？"), u8("提示"), ui::MsgIcon::Question, ui::MsgButtons::YesNo)
        != ui::ModalResult::Yes)
        return;
    // Read before the delete, since the same id is needed afterwards to find the row in the grid.
    const std::string subId = trim(CDS_Main.value("SubId").asString());
    const frame::Outcome outcome =
        contracts::DeleteListLine(ADOQueryCmd, trim(CDS_Main.value("MainId").asString()), subId);
    ShowOutcome(outcome);
    // The row leaves the grid only after a successful delete, so a refused one stays visible.
    // Nothing is queried again.
    if (outcome)
        dropRow(subId);
}

void TfrmClothContractListHZCX::TBExportClick()
{
    exportRows(kExportTitle);
}

void TfrmClothContractListHZCX::TBPrintClick()
{
    if (!hasRows())
        return;
    // The query still holds the SQL and parameters of its last use, so it is closed and cleared
    // before the procedure call is set.
    ADOQueryTemp.close();
    ADOQueryTemp.clearParams();
    ADOQueryTemp.setSql("exec ClothContractSX_QryList :MainId,:WSql");
    ADOQueryTemp.setParam("MainId", Value(trim(CDS_Main.value("MainId").asString())));
    ADOQueryTemp.setParam("WSql", Value(""));
    ADOQueryTemp.open();
    // The report is fed from its own copy of the procedure's result, fetched by MainId, so it
    // depends neither on the focused line nor on the filter. The fields must be prepared before
    // the rows are copied.
    PrepareCdsFields(ADOQueryTemp, CDS_PRT);
    CopyQueryToCds(ADOQueryTemp, CDS_PRT);
    const QString path = application().appPath(u8(kTemplate));
    if (!QFileInfo::exists(path)) {
        application().messageBox(u8("没有找") + path, u8("提示"));
        return;
    }
    report::Document doc;
    // Loading and filling the template share one handler, so either failure shows its message and
    // no preview opens.
    try {
        doc = report::fill(report::Template::load(path), &CDS_PRT);
    } catch (const report::Error& e) {
        application().messageBox(QString::fromStdString(e.what()), u8("提示"), ui::MsgIcon::Error);
        return;
    }
    report::showPreview(application(), std::move(doc));
}

void TfrmClothContractListHZCX::TBCloseClick()
{
    // The layout is stored after close(), so the window object has to outlive its own closing.
    close();
    storeLayout();
}
