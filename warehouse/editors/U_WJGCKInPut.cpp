/*
 * Sets up the outsourced-processing receipt editor purely through its kind; all behaviour comes
 * from the base class.
 */
#include "U_WJGCKInPut.h"

QPointer<TfrmWJGCKInPut> frmWJGCKInPut;

namespace {

const ReceiptKind& outsourcedKind()
{
    // A static of its own, initialised before the kind that is built from it; it adds the hidden
    // FromFactoryName, which the factory choice fills, to the saved columns.
    static const movement::LineKind line = receipt::WithHiddenFromFactory(movement::kOutsourcedReceipt);
    static const ReceiptKind kind{
        Store::Outsourced,
        {"frmWJGCKInPut", "外加工入库", line, receipt::BasicTools(), receipt::Columns(Store::Outsourced),
         receipt::LoadSql(Store::Outsourced), receipt::Checks(Store::Outsourced), {}, "外加工入库登记"},
        {{"ORDMainIdRK", "MainId"},
         {"ORDSubIdRK", "SubId"},
         {"OrderNo", "OrderNo"},
         {"CustomerNoName", "CustomerNoName"},
         {"spcode", "MPRTCode"},
         {"SOrddefstr1", "SOrddefstr1"},
         {"PRTColor", "PRTColor"},
         {"PRTHX", "PRTHX"}},
        {{"FactoryNo", "ZdyCode"}, {"FactoryName", "ZdyName"}, {"FromFactoryNo", "ZdyCode"},
         {"FromFactoryName", "ZdyName"}},
        {"PBName", "坯布名称"},
        nullptr,
        {},
    };
    return kind;
}

}  // namespace

TfrmWJGCKInPut::TfrmWJGCKInPut(ui::Application& app)
    : TReceiptEditor(app, outsourcedKind())
{
}
