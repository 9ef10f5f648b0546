/*
 * Sets up the receipt editor for cloth awaiting inspection and adds entry of many lines at once.
 * The kind built here gives the base class its columns, query, checks, replace boxes and fills.
 * The same order fills serve the single-line order button and the multi-line picker, so both give
 * a line the same order and product fields. The receivable row of a customer return is left to the
 * receivable functions, which get the current line of CDS_Sub.
 */
#include "U_DJBCKInPut.h"

#include "ReceivableLines.h"
#include "U_DataLink.h"
#include "U_ProductOrderListSel.h"

#include "frame/DataModule.h"
#include "text/text.h"

QPointer<TfrmDJBCKInPut> frmDJBCKInPut;

namespace {

using entry::ReplaceValue;

// Choosing a processing factory writes its code and name twice, as FactoryNo/FactoryName and as
// FromFactoryNo/FromFactoryName. The second name has no visible column here, so the line kind has
// to carry it as an extra to get it saved.
const ReceiptKind& awaitingKind()
{
    static const movement::LineKind line = receipt::WithHiddenFromFactory(movement::kAwaitingReceipt);
    static const ReceiptKind kind{
        Store::AwaitingInspection,
        {"frmDJBCKInPut",
         "待检布入库",
         line,
         {{"TBSave", "保存", frame::GlyphSave, entry::Tool::Save},
          {"ToolButton1", "多行新增", frame::GlyphAddRows, entry::Tool::MultiAdd},
          {"TBAdd", "新增", frame::GlyphAdd, entry::Tool::Add},
          {"TBDel", "删除", frame::GlyphDelete, entry::Tool::Delete},
          {"ToolButton2", "一键替换", frame::GlyphReplace, entry::Tool::Replace},
          {"TBClose", "关闭", frame::GlyphClose, entry::Tool::Close}},
         receipt::Columns(Store::AwaitingInspection),
         receipt::LoadSql(Store::AwaitingInspection),
         receipt::Checks(Store::AwaitingInspection),
         {{"入库类型", "CRType", ReplaceValue::Text},
          {"加 工 厂", "FactoryName", ReplaceValue::Text},
          {"染厂缸号", "RCGangNo", ReplaceValue::Text},
          {"存放工厂", "ToFactoryName", ReplaceValue::Text},
          {"库    位", "KuWei", ReplaceValue::Text},
          {"匹    数", "PiQty", ReplaceValue::Whole},
          {"数    量", "Qty", ReplaceValue::Number},
          {"数量单位", "QtyUnit", ReplaceValue::Text},
          {"备    注", "Note", ReplaceValue::Text}},
         "待检布入库登记"},
        {{"ORDMainIdRK", "MainId"},
         {"ORDSubIdRK", "SubId"},
         {"OrderNo", "OrderNo"},
         {"CustomerNoName", "CustomerNoName"},
         {"SPCode", "MPRTCode"},
         {"SOrddefstr1", "SOrddefstr1"},
         {"PRTColor", "PRTColor"},
         {"PRTHX", "PRTHX"},
         {"SPName", "MPRTCodeName"},
         {"SPSpec", "MPRTSpec"},
         {"SPCF", "MPRTCF"},
         {"SPMF", "MPRTMF"},
         {"SPKZ", "MPRTKZ"}},
        {{"FactoryNo", "ZdyCode"}, {"FactoryName", "ZdyName"}, {"FromFactoryNo", "ZdyCode"},
         {"FromFactoryName", "ZdyName"}},
        {"WJGName", "外加工名称"},
        "v1Column18",
        {},
    };
    return kind;
}

}  // namespace

TfrmDJBCKInPut::TfrmDJBCKInPut(ui::Application& app)
    : TReceiptEditor(app, awaitingKind())
{
}

// One line per ticked order line, in the picker's order: today's date, the
// order keys and the product; the rest is left to the clerk.
void TfrmDJBCKInPut::ToolButton1Click()
{
    TfrmProductOrderListSel picker(application());
    // Leaving the picker any other way than with Ok adds no line.
    if (picker.showModal() != ui::ModalResult::Ok)
        return;
    data::DataSet& chosen = picker.Order_Main;
    const int tick = chosen.fieldIndex("Ssel");
    // Walks by row index and reads the tick without moving the data set. With rows 2 and 4 of five
    // ticked, two lines are added, in that order.
    for (int row = 0; row < chosen.recordCount(); ++row) {
        if (!chosen.valueAt(row, tick).asBoolean())
            continue;
        // The fills below read the picker's current record, so the move has to come before
        // appendLine.
        chosen.moveTo(row);
        appendLine([&](data::DataSet& line) {
            line.setValue("CRTime", data::Value(text::DateTime::today()));
            for (const entry::Fill& f : receiptKind().orderFills)
                line.setValue(f.line, data::Value(chosen.trimmedText(f.chosen)));
        });
    }
}

void TfrmDJBCKInPut::ToolButton2Click() { ReplaceClick(); }

frame::Outcome TfrmDJBCKInPut::MakeReturnReceivable()
{
    return receivable::WriteCustomerReturnReceivable(ADOQueryCmd, CDS_Sub, UserName);
}
