/*
 * Supplies what the receipt editors share: the column table, the checks before saving, the load
 * query, the basic tools and the click handlers. A member editor composes the functions of
 * namespace receipt into its ReceiptKind and hands that to the constructor, which wires the grid
 * buttons to the handlers. The handlers then read the kind to learn which catalog or order fields
 * go into which fields of CDS_Sub, the data set of the entry's lines. Showing the form also
 * decides whether the key columns are locked, which they are while the opened parcel has issue
 * lines.
 */
#include "ReceiptEditor.h"

#include "ReceivableLines.h"

#include "frame/DataModule.h"
#include "frame/U_RTFun.h"
#include "text/text.h"

#include <string_view>

namespace receipt {

namespace {

using entry::Entry;
using frame::Footer;
using entry::kAbsent;
using entry::MemberCell;
using entry::MemberRow;
using entry::cell;

// One row per grid column, its three cells in the order grey cloth, outsourced, awaiting
// inspection. Columns passes the Store value as the cell index, so this order must match the enum.
// KuWei stands in two rows: v1Column18 serves awaiting inspection and v1Column5 grey cloth, each
// absent where the other is present, and outsourced has neither.
const std::vector<MemberRow>& rows()
{
    const QStringList units{"Kg", "M", "Y"};
    // Built on the first call and shared by reference afterwards, so a member's special case
    // belongs in Columns, not here.
    static const std::vector<MemberRow> all = {
        {"v1Column3", "SPID", {cell("入库单号", Entry::Shown, false), cell("入库单号", Entry::Shown, false),
                               cell("入库单号", Entry::Shown, false)}},
        {"v1Column4", "CRTime", {cell("入库时间", Entry::Date, true), cell("入库时间", Entry::Date, true),
                                 cell("入库时间", Entry::Date, true)}},
        {"v1Column6", "CRType",
         {cell("入库类型", Entry::List, true, entry::EntryTypes(Store::GreyCloth, &StoreInfo::receiptTypes)),
          cell("入库类型", Entry::List, true, entry::EntryTypes(Store::Outsourced, &StoreInfo::receiptTypes)),
          cell("入库类型", Entry::List, true, entry::EntryTypes(Store::AwaitingInspection, &StoreInfo::receiptTypes))}},
        {"v1Column9", "SSType", {cell("所属类型", Entry::List, true, {"自己", "客户"}), kAbsent, kAbsent}},
        {"v1Column12", "GX", {kAbsent, cell("上道工序", Entry::Typed, true), kAbsent}},
        {"v1Column15", "ToGX", {kAbsent, cell("下道工序", Entry::Typed, true), kAbsent}},
        {"v1Column13", "OrderNo", {cell("订单号", Entry::Button, false), cell("订单号", Entry::Button, false),
                                   cell("订单号", Entry::Button, false)}},
        {"v1Column17", "SPCode", {cell("编号", Entry::ButtonTyped, true), cell("编号", Entry::Shown, false),
                                  cell("编号", Entry::Typed, true)}},
        {"v1Column19", "CustomerNoName", {kAbsent, cell("客户", Entry::Shown, false), cell("客户", Entry::Typed, true)}},
        {"v1Column20", "SOrddefstr1", {kAbsent, cell("色号", Entry::Shown, false), cell("色号", Entry::Shown, false)}},
        {"v1Column21", "PRTColor", {kAbsent, cell("颜色", Entry::Shown, false), cell("颜色", Entry::Shown, false)}},
        {"v1Column22", "PRTHX", {kAbsent, cell("花型花号", Entry::Shown, false), cell("花型花号", Entry::Shown, false)}},
        {"v1Column14", "FactoryName", entry::CaptionedCells(&FieldCaptions::receiptFrom, Entry::Button, true)},
        {"v1Column23", "RCGangNo", {kAbsent, kAbsent, cell("染厂缸号", Entry::Typed, true)}},
        {"v2Column1", "SPName", {cell("品名", Entry::ButtonTyped, true), cell("品名", Entry::ButtonTyped, true),
                                 cell("品名", Entry::ButtonTyped, true)}},
        {"v1Column8", "SPSpec", {cell("规格", Entry::ButtonTyped, true), cell("规格", Entry::Typed, true),
                                 cell("规格", Entry::Typed, true)}},
        {"v1Column7", "SPCF",
         entry::CaptionedCells(&FieldCaptions::composition, {Entry::ButtonTyped, Entry::Typed, Entry::Typed}, true)},
        {"v1Column1", "SPMF", {cell("门幅", Entry::ButtonTyped, true), cell("门幅", Entry::Typed, true),
                               cell("门幅", Entry::Typed, true)}},
        {"v1Column10", "SPKZ", {cell("克重", Entry::ButtonTyped, true), cell("克重", Entry::Typed, true),
                                cell("克重", Entry::Typed, true)}},
        {"v1Column11", "ToFactoryName", {cell("存放工厂", Entry::Button, true), cell("存放工厂", Entry::Button, true),
                                         cell("存放工厂", Entry::Button, true)}},
        {"v1Column18", "KuWei", {kAbsent, kAbsent, cell("库位", Entry::Button, true)}},
        {"v1Column24", "PiQty", {cell("匹数", Entry::Typed, true), cell("匹数", Entry::Typed, true),
                                 cell("匹数", Entry::Typed, true)}, Footer::Sum},
        {"v1Column25", "Qty", {cell("数量", Entry::Typed, true), cell("数量", Entry::Typed, true),
                               cell("数量", Entry::Typed, true)}, Footer::Sum},
        {"v1Column26", "QtyUnit", {cell("数量单位", Entry::List, true, units), cell("数量单位", Entry::List, true, units),
                                   cell("数量单位", Entry::List, true, units)}},
        {"v1Column5", "KuWei", {cell("库位", Entry::Button, true), kAbsent, kAbsent}},
        // Hidden where the 加工厂 fills it: written by the line kind, not by the grid.
        {"v1Column16", "FromFactoryName",
         {cell("来自工厂", Entry::Button, true), MemberCell{true, "来自工厂", Entry::Button, false, {}, false},
          MemberCell{true, "来自工厂", Entry::Button, false, {}, false}}},
        {"v1Column27", "defstr1", {kAbsent, cell("工厂单号", Entry::Typed, true), kAbsent}},
        {"v1Column28", "Note", {cell("备注", Entry::Typed, true), cell("备注", Entry::Typed, true),
                                cell("备注", Entry::Typed, true)}},
    };
    return all;
}

// Compares the trimmed type, so blanks around a stored CRType make no difference.
bool typeIs(const data::DataSet& line, const char* type) { return line.trimmedText("CRType") == type; }

}  // namespace

// Takes the member's cell from each table row, then sets the one footer the table can't express: a
// row has a single footer for all three members, but SPID is counted in one of them only.
std::vector<entry::EditorColumn> Columns(Store store)
{
    std::vector<entry::EditorColumn> out = entry::MemberColumns(rows(), int(store));
    // The awaiting-inspection editor counts its lines under 入库单号.
    if (store == Store::AwaitingInspection)
        for (entry::EditorColumn& col : out)
            if (std::string_view(col.column.field) == "SPID")
                col.column.footer = Footer::Count;
    return out;
}

// An entry with a predicate applies only to lines for which it returns true; the others apply to
// every line. For grey cloth the sequence is CRTime, CRType, SSType, SPName, ToFactoryName,
// FactoryName, PiQty, Qty, QtyUnit, FromFactoryName.
std::vector<entry::LineCheck> Checks(Store store)
{
    std::vector<entry::LineCheck> out = {
        {"CRTime", "入库时间不能为空!"},
        {"CRType", "入库类型不能为空!"},
    };
    // The other two members have no SSType column, so a clerk could not satisfy this check there.
    if (store == Store::GreyCloth)
        out.push_back({"SSType", "所属类型不能为空!"});
    out.push_back({"SPName", "品名不能为空!"});
    if (store == Store::AwaitingInspection)
        out.push_back({"OrderNo", "订单号不能为空!"});
    out.push_back({"ToFactoryName", "存放工厂不能为空!"});
    // FactoryName is the same field in all three members but is captioned supplier or processing
    // factory, so the message has to follow the caption.
    switch (store) {
    case Store::GreyCloth:
        out.push_back({"FactoryName", "供应商不能为空!"});
        break;
    case Store::Outsourced:
        out.push_back({"FactoryName", "加工厂不能为空!"});
        break;
    case Store::AwaitingInspection:
        // A customer return may be saved without a processing factory; every other type needs one.
        out.push_back({"FactoryName", "加工厂不能为空!",
                       [](const data::DataSet& line) { return !typeIs(line, receivable::kCustomerReturnType); }});
        break;
    }
    out.push_back({"PiQty", "匹数不能为空!"});
    out.push_back({"Qty", "数量不能为空!"});
    out.push_back({"QtyUnit", "数量单位不能为空!"});
    // Only a production return must name the factory it comes from. In the outsourced and
    // awaiting-inspection editors that column is hidden, and choosing the processing factory fills
    // it.
    out.push_back({"FromFactoryName", "生产退回的数据，来自工厂不能为空!",
                   [](const data::DataSet& line) { return typeIs(line, "生产退回"); }});
    return out;
}

std::vector<const char*> KeyFields(Store store)
{
    std::vector<const char*> keys = {"CRType", "OrderNo", "FactoryName", "SPName", "SPSpec",
                                     "SPCF",   "SPMF",    "SPKZ",        "ToFactoryName"};
    if (store == Store::GreyCloth)
        keys.push_back("SSType");
    return keys;
}

// The receipt row holds only the ids of its order, so the order number is looked up by
// ORDMainIdRK. As a scalar subquery it gives null when no order matches, where an inner join would
// lose the line; top 1 keeps it to one value.
std::vector<const char*> LoadSql(Store store)
{
    std::vector<const char*> sql = {
        "select A.*,OrderNo=(select top 1 B.OrderNo from JYOrder_Main B where B.MainId=A.ORDMainIdRK)"};
    // These three come from the order line, found by ORDSubIdRK rather than by the order id used
    // above. They feed the colour and pattern columns, which the grey-cloth grid does not have.
    if (Info(store).parcelOrderLine) {
        sql.push_back(",SOrddefstr1=(select top 1 C.SOrddefstr1 from JYOrder_Sub C where C.SubId=A.ORDSubIdRK)");
        sql.push_back(",PRTColor=(select top 1 C.PRTColor from JYOrder_Sub C where C.SubId=A.ORDSubIdRK)");
        sql.push_back(",PRTHX=(select top 1 C.PRTHX from JYOrder_Sub C where C.SubId=A.ORDSubIdRK)");
    }
    sql.push_back("from CK_SXPB_CR A where A.SPID=:SPID");
    return sql;
}

std::vector<entry::ToolDef> BasicTools()
{
    return {
        {"TBSave", "保存", frame::GlyphSave, entry::Tool::Save},
        {"TBAdd", "新增", frame::GlyphAdd, entry::Tool::Add},
        {"TBDel", "删除", frame::GlyphDelete, entry::Tool::Delete},
        {"TBClose", "关闭", frame::GlyphClose, entry::Tool::Close},
    };
}

// Works on a copy, so the line kind passed in stays as it is for its other users.
movement::LineKind WithHiddenFromFactory(const movement::LineKind& kind)
{
    movement::LineKind out = kind;
    out.extras.push_back({"FromFactoryName", "FromFactoryName", movement::ColumnRule::Text});
    return out;
}

}  // namespace receipt

// Keeps a reference to the kind, not a copy, so the kind must outlive the editor; the member
// editors pass function-local statics. The lambdas call the handlers by name at click time, so an
// override of v1Column14 or v2Column1 in a member is reached without wiring it again.
TReceiptEditor::TReceiptEditor(ui::Application& app, const ReceiptKind& kind)
    : TEntryEditor(app, kind.editor), receiptKind_(kind)
{
    onButton("v1Column13", [this] { v1Column13PropertiesButtonClick(); });
    onButton("v1Column14", [this] { v1Column14PropertiesButtonClick(); });
    onButton("v2Column1", [this] { v2Column1PropertiesButtonClick(); });
    onButton("v1Column11", [this] { v1Column11PropertiesButtonClick(); });
    onButton("v1Column16", [this] { v1Column16PropertiesButtonClick(); });
    if (kind.kuWeiColumn)
        onButton(kind.kuWeiColumn, [this] { KuWeiButtonClick(); });
    // The lambda outlives the loop, so it captures the name pointer by value and not the loop's
    // reference. The pointer itself must stay valid as long as the kind does.
    for (const auto& entry : kind.listColumns) {
        const char* name = entry.first;
        onButton(name, [this, name] { listColumnClick(name); });
    }
}

// The base class runs first because the lock depends on the line in CDS_Sub.
void TReceiptEditor::FormShow()
{
    TEntryEditor::FormShow();
    const std::string number = text::trim(EditSPID.toStdString());
    // With an empty CDS_Sub the query is skipped and the keys stay open, as for a new entry.
    keysLocked_ = !CDS_Sub.isEmpty() && movement::HasIssueLines(ADOQueryTemp, number);
    // Called with false as well as true, so the columns follow the flag in both directions.
    setColumnsLocked(receipt::KeyFields(receiptKind_.store), keysLocked_);
}

// The first line starts with today's date; later ones repeat the focused line, so the clerk
// changes only what differs.
void TReceiptEditor::TBAddClick()
{
    if (CDS_Sub.isEmpty()) {
        appendLine([](data::DataSet& line) { line.setValue("CRTime", data::Value(text::DateTime::today())); });
    } else {
        // The copy carries the source line's SPID too. It is set to null before posting, otherwise
        // two lines would share one number.
        DuplicateRecord(CDS_Sub);
        CDS_Sub.edit();
        CDS_Sub.setValue("SPID", data::Value());
        CDS_Sub.post();
    }
    // Reached on both paths, so a member can put its column state right after any line added here;
    // the grey-cloth editor renews its catalog locks this way.
    lineAdded();
}

void TReceiptEditor::v1Column13PropertiesButtonClick() { pickOrderLine(receiptKind_.orderFills); }

// The kind decides what the chosen factory fills: grey cloth takes code and name once, the other
// two also write the same pair into the FromFactory fields.
void TReceiptEditor::v1Column14PropertiesButtonClick()
{
    pickCatalog(Catalog::Suppliers, receiptKind_.factoryFills);
}

void TReceiptEditor::v2Column1PropertiesButtonClick() { pickCustomList(receiptKind_.productList, "SPName"); }

// Code and name are filled from the same catalog row, so ToFactoryNo can't drift from the name
// shown.
void TReceiptEditor::v1Column11PropertiesButtonClick()
{
    pickCatalog(Catalog::Suppliers, {{"ToFactoryNo", "ZdyCode"}, {"ToFactoryName", "ZdyName"}});
}

void TReceiptEditor::v1Column16PropertiesButtonClick()
{
    pickCatalog(Catalog::Suppliers, {{"FromFactoryNo", "ZdyCode"}, {"FromFactoryName", "ZdyName"}});
}

void TReceiptEditor::KuWeiButtonClick() { pickCustomList({"KuWei", "库位"}, "KuWei"); }

// Finds the custom list that the kind assigns to the column and writes the choice into the field
// the column is bound to. For grey cloth, "v1Column8" is bound to SPSpec and paired with the list
// "PBspec", so the picked specification goes into SPSpec. An unknown column, or one without a
// list, does nothing.
void TReceiptEditor::listColumnClick(const char* columnName)
{
    const grid::Column* c = column(columnName);
    if (!c)
        return;
    // Held in a named variable because constData below points into it; a temporary would be gone
    // before the list is opened.
    const QByteArray field = c->fieldName().toUtf8();
    for (const auto& [name, list] : receiptKind_.listColumns)
        if (std::string_view(name) == columnName)
            pickCustomList(list, field.constData());
}
