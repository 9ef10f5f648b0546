/*
 * Supplies the issue editors of three warehouses: tables that a Store value narrows to one
 * warehouse's columns, checks, tools and parcel values, and the window behaviour added to the base
 * editor. New lines come from a stock picker; each ticked parcel is copied into CDS_Sub through
 * one value table, and the clerk completes the rest by typing or with the column buttons. During a
 * save the base editor calls back for the transfer step, and before the delete question for a
 * possible refusal. The kind's transfers and typeLock settings switch the transfer step and the
 * lock on a stored line's type.
 */
#include "IssueEditor.h"

#include "ReceivableLines.h"
#include "Transfer.h"
#include "U_DJBCKKCSelList.h"
#include "U_DataLink.h"
#include "U_SXCKKCSelList.h"
#include "U_WJGCKKCSelList.h"

#include "frame/DataModule.h"
#include "frame/RegisterRows.h"
#include "frame/U_RTFun.h"
#include "text/text.h"

#include <memory>

namespace issue {

namespace {

using data::Value;
using entry::Entry;
using frame::Footer;
using entry::cell;
using entry::kAbsent;
using entry::MemberCell;
using entry::MemberRow;

// A column that all three members show alike.
MemberRow common(const char* name, const char* field, const char* caption, Entry entry, bool saved,
                 Footer footer = Footer::None, int width = 80)
{
    const MemberCell c = cell(caption, entry, saved);
    return MemberRow{name, field, {c, c, c}, footer, width};
}

// Cells stand in the order grey cloth, outsourced, awaiting inspection, and Columns indexes them
// with int(store), so the numeric values of Store must keep this order. The table is built once,
// on the first call.
const std::vector<MemberRow>& rows()
{
    // SPCode has two rows because its place differs: before 品名 for outsourced and awaiting
    // inspection, after it for grey cloth. No store has both cells present, so the name v1Column9
    // stays unique within a window.
    static const std::vector<MemberRow> all = {
        common("v1Column1", "SPID", "出库单号", Entry::Shown, false, Footer::None, 110),
        common("v1Column2", "CRTime", "出库时间", Entry::Date, true, Footer::None, 90),
        {"v1Column3", "CRType",
         {cell("出库类型", Entry::List, true, entry::EntryTypes(Store::GreyCloth, &StoreInfo::issueTypes)),
          cell("出库类型", Entry::List, true, entry::EntryTypes(Store::Outsourced, &StoreInfo::issueTypes)),
          cell("出库类型", Entry::List, true, entry::EntryTypes(Store::AwaitingInspection, &StoreInfo::issueTypes))}},
        {"v1Column4", "SSType", {cell("所属类型", Entry::Shown, true), kAbsent, kAbsent}},
        common("v1Column6", "QCOrderNo", "来自订单号", Entry::Shown, true),
        {"v1Column7", "FactoryName", entry::CaptionedCells(&FieldCaptions::supplier, Entry::Shown, true)},
        // The outsourced editor shows 客户 and 编号 from the parcel but does
        // not save them: they take no typing there.
        {"v1Column8", "CustomerNoName",
         {kAbsent, cell("客户", Entry::Shown, false), cell("客户", Entry::Typed, true)}},
        {"v1Column9", "SPCode", {kAbsent, cell("编号", Entry::Shown, false), cell("编号", Entry::Typed, true)}},
        common("v1Column10", "SPName", "品名", Entry::Shown, true),
        {"v1Column9", "SPCode", {cell("编号", Entry::Shown, true), kAbsent, kAbsent}},
        common("v1Column12", "SPSpec", "规格", Entry::Shown, true),
        common("v1Column13", "SPCF", "成分", Entry::Shown, true),
        common("v1Column14", "SPMF", "门幅", Entry::Shown, true),
        common("v1Column15", "SPKZ", "克重", Entry::Shown, true),
        {"v1Column16", "gx", {kAbsent, cell("上道工序", Entry::Typed, true), kAbsent}},
        {"v1Column17", "togx", {kAbsent, cell("本次工序", Entry::Typed, true), kAbsent}},
        {"v1Column18", "RCGangNo", {kAbsent, kAbsent, cell("染厂缸号", Entry::Shown, true)}},
        {"v1Column19", "GangNo", {kAbsent, kAbsent, cell("本厂缸号", Entry::Typed, true)}},
        common("v1Column20", "FromFactoryName", "来自工厂", Entry::Shown, true),
        common("v1Column22", "PiQty", "匹数", Entry::Typed, true, Footer::Sum),
        common("v1Column23", "Qty", "数量", Entry::Typed, true, Footer::Sum),
        common("v1Column24", "QtyUnit", "数量单位", Entry::Shown, true),
        {"v1Column11", "ToFactoryName", entry::CaptionedCells(&FieldCaptions::issueTo, Entry::Button, true),
         Footer::None, 110},
        common("v1Column5", "CKOrderNo", "出到订单号", Entry::Button, true),
        common("v1Column25", "SOrddefstr1", "色号", Entry::Shown, false),
        common("v1Column26", "PRTColor", "颜色", Entry::Shown, false),
        common("v1Column27", "PRTHX", "花型花号", Entry::Shown, false),
        {"v1Column28", "xs", entry::CaptionedCells(&FieldCaptions::factor, Entry::Typed, true), Footer::None, 90},
        {"v1Column21", "SYRName", {cell("出库抬头", Entry::ButtonTyped, true), kAbsent, kAbsent}},
        common("v1Column29", "Note", "备注", Entry::Typed, true),
    };
    return all;
}

// Compares trimmed text, so blanks around a stored type do not matter: "加工出库 " still counts as
// 加工出库.
bool typeIs(const data::DataSet& line, const char* type) { return line.trimmedText("CRType") == type; }

// The stores a row of the parcel values holds in.
constexpr StoreSet None{};
constexpr StoreSet Grey{Store::GreyCloth};
constexpr StoreSet Outsourced{Store::Outsourced};
constexpr StoreSet Awaiting{Store::AwaitingInspection};
constexpr StoreSet All{Store::GreyCloth, Store::Outsourced, Store::AwaitingInspection};
// The stores whose new lines start with the parcel's own order and factory as their destination.
// Grey cloth lines start without one.
constexpr StoreSet Destination{Store::Outsourced, Store::AwaitingInspection};

// A value a new line takes from its parcel.
struct ParcelValue {
    // The field written; `parcel` is the field read. They differ where a value changes its role,
    // as when the parcel's ToFactoryName becomes the line's FromFactoryName.
    const char* line;
    const char* parcel;
    StoreSet stores;
    // Trimming also turns the value into text. Leave a store out here where the value must keep
    // its type, as PiQty and Qty do.
    StoreSet trimmedIn = None;   // stores that trim the value
};

// A parcel with SPID "P1 ", MXKCPiQty 5 and MXKCQty 120 gives a line with FZSPID "P1", PiQty 5 and
// Qty 120, so the line proposes the parcel's full figures. FZSPID is the link back to the parcel;
// the line's own SPID is not set here. CRType is not among the copied values either.
const ParcelValue kParcelValues[] = {
    {"ORDMainIdRK", "ORDMainIdRK", All, All},
    {"ORDSubIdRK", "ORDSubIdRK", All, All},
    {"ORDMainIdCK", "ORDMainIdRK", Destination, Destination},
    {"ORDSubIdCK", "ORDSubIdRK", Destination, Destination},
    {"QCOrderNo", "OrderNo", All},
    {"CKOrderNo", "OrderNo", Destination},
    {"FactoryName", "FactoryName", All},
    {"FactoryNo", "FactoryNo", All},
    {"SPName", "SPName", All},
    {"SPSpec", "SPSpec", All},
    {"SPCF", "SPCF", All},
    {"SPMF", "SPMF", All},
    {"SPKZ", "SPKZ", All},
    {"QtyUnit", "QtyUnit", All},
    {"SSType", "SSType", Grey},
    {"SPCode", "SPCode", Grey},
    {"CPID", "CPID", Grey},
    {"SOrddefstr1", "SOrddefstr1", Destination, Destination},
    {"PRTColor", "PRTColor", Destination, Destination},
    {"PRTHX", "PRTHX", Destination, Destination},
    {"CustomerNoName", "CustomerNoName", Destination, Awaiting},
    {"spcode", "spcode", Destination, Awaiting},
    {"gx", "gx", Outsourced},
    {"togx", "togx", Outsourced},
    {"RCGangNo", "RCGangNo", Awaiting},
    {"FromFactoryName", "ToFactoryName", All},
    {"FromFactoryNo", "ToFactoryNo", All},
    {"ToFactoryName", "ToFactoryName", Destination},
    {"ToFactoryNo", "ToFactoryNo", Destination},
    {"PiQty", "MXKCPiQty", All},
    {"Qty", "MXKCQty", All},
    {"FZSPID", "SPID", All, All},
};

}  // namespace

std::vector<entry::EditorColumn> Columns(Store store) { return entry::MemberColumns(rows(), int(store)); }

// The order of the list decides which message the clerk sees first: a missing 出库时间 is reported
// before a missing 数量. These checks use the default Missing::Blank, which catches null and blank
// text but lets a typed 0 pass.
std::vector<entry::LineCheck> Checks(Store store)
{
    std::vector<entry::LineCheck> out = {
        {"CRTime", "出库时间不能为空!"},
        {"CRType", "出库类型不能为空!"},
        {"ToFactoryName", "出到加工厂不能为空!"},
    };
    // Grey cloth may leave without a target order, so this check is left out there and a narrower
    // one is added below.
    if (store != Store::GreyCloth)
        out.push_back({"CKOrderNo", "出到订单号不能为空!"});
    out.push_back({"Qty", "数量不能为空!"});
    out.push_back({"PiQty", "匹数不能为空!"});
    switch (store) {
    case Store::GreyCloth: {
        // Limits a check to lines of one type: a 加工出库 line without CKOrderNo stops the save, while
        // a line of another type passes with the field empty.
        const auto processing = [](const data::DataSet& line) { return typeIs(line, "加工出库"); };
        out.push_back({"CKOrderNo", "加工出库的数据出到订单号不能为空!", processing});
        out.push_back({"ToFactoryName", "加工出库的数据出到出到加工厂不能为空!", processing});
        break;
    }
    case Store::Outsourced:
        // With no field given, the line fails as soon as IsSameOrderTransfer holds for it.
        out.push_back({nullptr, transfer::kSameOrderRefused, transfer::IsSameOrderTransfer});
        break;
    case Store::AwaitingInspection:
        break;
    }
    return out;
}

// The order numbers and colour values are looked up by the ids kept on the line, with subselects
// instead of joins: an id without a match gives null and the line still loads, and several matches
// cannot multiply it. The colour values follow ORDSubIdCK, the target order's line.
std::vector<const char*> LoadSql()
{
    return {
        "select A.*,OrderNo=(select top 1 B.OrderNo from JYOrder_Main B where B.MainId=A.ORDMainIdRK)",
        ",OrderNoCK=(select top 1 C.OrderNo from JYOrder_Main C where C.MainId=A.ORDMainIdCK)",
        ",SOrddefstr1=(select top 1 D.SOrddefstr1 from JYOrder_Sub D where D.SubId=A.ORDSubIdCK)",
        ",PRTColor=(select top 1 D.PRTColor from JYOrder_Sub D where D.SubId=A.ORDSubIdCK)",
        ",PRTHX=(select top 1 D.PRTHX from JYOrder_Sub D where D.SubId=A.ORDSubIdCK)",
        "from CK_SXPB_CR A where A.SPID=:SPID",
    };
}

std::vector<entry::ToolDef> Tools(Store store)
{
    using entry::Tool;
    if (store != Store::AwaitingInspection)
        return {
            {"TBSave", "保存", frame::GlyphSave, Tool::Save},
            {"TBAdd", "新增", frame::GlyphAdd, Tool::Add},
            {"TBDel", "删除", frame::GlyphDelete, Tool::Delete},
            {"TBClose", "关闭", frame::GlyphClose, Tool::Close},
        };
    // The object names do not follow the toolbar order: ToolButton2 is 多行新增 and ToolButton1 is
    // 一键替换.
    return {
        {"TBSave", "保存", frame::GlyphSave, Tool::Save},
        {"ToolButton2", "多行新增", frame::GlyphAddRows, Tool::MultiAdd},
        {"TBAdd", "新增", frame::GlyphAdd, Tool::Add},
        {"TBDel", "删除", frame::GlyphDelete, Tool::Delete},
        {"ToolButton1", "一键替换", frame::GlyphReplace, Tool::Replace},
        {"TBClose", "关闭", frame::GlyphClose, Tool::Close},
    };
}

// An empty list means the window gets no replace panel, so this condition must agree with the one
// in Tools that offers 一键替换. 染厂缸号 cannot be typed in the grid, but its box can still spread the
// focused line's value.
std::vector<entry::ReplaceBox> ReplaceBoxes(Store store)
{
    using entry::ReplaceValue;
    if (store != Store::AwaitingInspection)
        return {};
    return {
        {"出库类型", "CRType", ReplaceValue::Text},  {"本厂缸号", "GangNo", ReplaceValue::Text},
        {"匹    数", "PiQty", ReplaceValue::Whole},  {"换算系数", "Xs", ReplaceValue::Number},
        {"备    注", "Note", ReplaceValue::Text},    {"数    量", "Qty", ReplaceValue::Number},
        {"染厂缸号", "RCGangNo", ReplaceValue::Text},
    };
}

// The line must already accept writes, which appendLine sees to. Values outside the store's rows
// are left alone: a grey cloth line gets no ToFactoryName, so the clerk has to pick one before the
// checks let it be saved.
void FillFromParcel(Store store, data::DataSet& line, const data::DataSet& parcel)
{
    line.setValue("CRTime", Value(text::DateTime::today()));
    for (const ParcelValue& v : kParcelValues) {
        if (!v.stores.has(store))
            continue;
        const Value value = parcel.value(v.parcel);
        line.setValue(v.line, v.trimmedIn.has(store) ? Value(text::trim(value.asString())) : value);
    }
}

}  // namespace issue

// ---- the window

namespace {

using data::Value;

std::unique_ptr<TStockPicker> newStockPicker(Store store, ui::Application& app)
{
    switch (store) {
    case Store::GreyCloth:
        return std::make_unique<TfrmSXCKKCSelList>(app);
    case Store::Outsourced:
        return std::make_unique<TfrmWJGCKKCSelList>(app);
    // Leaves the switch for the return below, which also gives the function a result for a value
    // outside the cases.
    case Store::AwaitingInspection:
        break;
    }
    return std::make_unique<TfrmDJBCKKCSelList>(app);
}

}  // namespace

// The base class keeps a reference to kind.editor, so that object must outlive the window.
TIssueEditor::TIssueEditor(ui::Application& app, const IssueKind& kind)
    : TEntryEditor(app, kind.editor), issueKind_(kind)
{
    onButton("v1Column11", [this] { v1Column11PropertiesButtonClick(); });
    onButton("v1Column5", [this] { v1Column5PropertiesButtonClick(); });
    // The row number is ignored because applyTypeLock reads the current line of CDS_Sub itself.
    if (kind.typeLock)
        connect(Tv1, &grid::GridView::focusedRowChanged, this, [this](int) { applyTypeLock(); });
}

// Adds one line per ticked parcel. Cancelling the picker, or confirming it with nothing ticked,
// adds none.
void TIssueEditor::TBAddClick()
{
    std::unique_ptr<TStockPicker> picker = newStockPicker(issueKind_.store, application());
    picker->ToolButton1->setVisible(true);
    if (picker->showModal() != ui::ModalResult::Ok)
        return;
    // Declared after picker, so it is released before the picker and its data set are destroyed.
    ControlsDisabled guard(picker->CDS_Main);
    // Each round looks for a ticked row, copies it and removes it. Without the removal, locate
    // would find the same row again and the loop would not end. Three ticked rows give three
    // lines, and the fourth search ends the loop.
    while (picker->CDS_Main.locate("Ssel", Value(true))) {
        appendLine([&](data::DataSet& line) { issue::FillFromParcel(issueKind_.store, line, picker->CDS_Main); });
        picker->CDS_Main.remove();
    }
}

void TIssueEditor::v1Column11PropertiesButtonClick()
{
    // Code and name are taken together, so ToFactoryNo keeps matching the name shown. The column
    // accepts no typing, which would change the name alone.
    pickCatalog(Catalog::Suppliers, {{"ToFactoryNo", "ZdyCode"}, {"ToFactoryName", "ZdyName"}});
}

void TIssueEditor::v1Column5PropertiesButtonClick()
{
    // The ids, the order number and the colour values must come from the same chosen row. The
    // colour columns are not saved; on reopening, LoadSql reads them again through ORDSubIdCK.
    pickOrderLine({{"ORDMainIdCK", "MainId"},
                   {"ORDSubIdCK", "SubId"},
                   {"CKOrderNo", "OrderNo"},
                   {"SOrddefstr1", "SOrddefstr1"},
                   {"PRTColor", "PRTColor"},
                   {"PRTHX", "PRTHX"}});
}

// An empty Outcome lets the save go on, which is the answer for kinds without transfers. Otherwise
// the step gets ADOQueryCmd, whose connection carries the save's transaction, and the columns
// tagged 2, the ones a save writes.
frame::Outcome TIssueEditor::afterParcel(const movement::SavedLine& line)
{
    if (!issueKind_.transfers)
        return {};
    return transfer::AfterIssueParcel({kind().line, ADOQueryCmd, ADOQueryTemp, CDS_Sub, SavedFields(*Tv1, 2), UserName},
                                      line);
}

// The type column follows the focused line: a stored line keeps its type, a
// line not stored yet takes one.
void TIssueEditor::applyTypeLock()
{
    grid::Column* type = Tv1->columnByField(QStringLiteral("CRType"));
    if (!type || !CDS_Sub.isActive())
        return;
    // Stays false for an empty grid and for a line without a number, so the type can be chosen
    // there.
    bool stored = false;
    if (!CDS_Sub.isEmpty()) {
        const std::string number = CDS_Sub.trimmedText("SPID");
        if (!number.empty() && ADOQueryTemp.connection()) {
            // A number on the line is not proof enough; only a row in CK_SXPB_CR counts as stored.
            // A separate query leaves whatever ADOQueryTemp holds untouched. This read runs on
            // every focus change when typeLock is set.
            data::Query q(ADOQueryTemp.connection());
            q.setSql("select top 1 SPID from CK_SXPB_CR where SPID=:SPID");
            q.setParam("SPID", Value(number));
            q.open();
            stored = !q.isEmpty();
        }
    }
    // Read-only applies to the whole column, not to one line, so it has to be worked out again
    // whenever the focus moves.
    type->setReadOnly(stored);
}

// A press on the row that already has the focus does not change the focused row, so the lock is
// renewed here too, for instance when that line has been saved since it took the focus.
void TIssueEditor::Tv1MouseDown()
{
    if (issueKind_.typeLock)
        applyTypeLock();
}

// The rule depends on the kind's direction and onDelete setting. A refusal is shown to the clerk
// here, and the false result then stops the delete before the question appears.
bool TIssueEditor::beforeDeleteQuestion(const std::string& number)
{
    const movement::LineKind& line = kind().line;
    const std::optional<std::string> refusal = movement::DeleteRefusal(line.direction, line.onDelete, ADOQueryTemp, number);
    if (refusal)
        message(refusal->c_str());
    return !refusal;
}

