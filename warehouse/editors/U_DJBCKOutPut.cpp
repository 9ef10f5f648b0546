/*
 * Sets up the issue editor for cloth awaiting inspection and lets one parcel be issued to several
 * production orders at once. The picker supplies two data sets: the current parcel of CDS_Main,
 * used for every new line, and the ticked order lines of CDS_Order, each giving one line its
 * destination.
 */
#include "U_DJBCKOutPut.h"

#include "U_DDDJBCKKCSelList.h"

#include "frame/RTFunData.h"

#include "text/text.h"

QPointer<TfrmDJBCKOutPut> frmDJBCKOutPut;

namespace {

using data::Value;

const IssueKind& awaitingKind()
{
    static const IssueKind kind{
        Store::AwaitingInspection,
        {"frmDJBCKOutPut", "待检布出库", movement::kAwaitingIssue, issue::Tools(Store::AwaitingInspection),
         issue::Columns(Store::AwaitingInspection), issue::LoadSql(), issue::Checks(Store::AwaitingInspection),
         issue::ReplaceBoxes(Store::AwaitingInspection), "待检布出库登记Vantro"},
        false,
        true,
    };
    return kind;
}

Value trimmed(const data::DataSet& ds, const char* field) { return Value(text::trim(ds.value(field).asString())); }

}  // namespace

TfrmDJBCKOutPut::TfrmDJBCKOutPut(ui::Application& app)
    : TIssueEditor(app, awaitingKind())
{
}

void TfrmDJBCKOutPut::ToolButton2Click()
{
    TfrmDDDJBCKKCSelList picker(application());
    picker.ToolButton1->setVisible(true);
    if (picker.showModal() != ui::ModalResult::Ok)
        return;
    ControlsDisabled guard(picker.CDS_Main);
    data::DataSet& order = picker.CDS_Order;
    // Takes the first ticked order line on each pass. The remove at the end of the pass is what
    // ends the loop; without it locate would find the same line forever.
    while (order.locate("Ssel", Value(true))) {
        appendLine([&](data::DataSet& line) {
            // Must come first: it also sets the parcel's own order line as destination, which the
            // ticked order's values then overwrite.
            issue::FillFromParcel(Store::AwaitingInspection, line, picker.CDS_Main);
            line.setValue("ORDMainIdCK", trimmed(order, "MainId"));
            line.setValue("ORDSubIdCK", trimmed(order, "SubId"));
            line.setValue("CKOrderNo", order.value("OrderNo"));
            line.setValue("PRTColor", trimmed(order, "PRTColor"));
            line.setValue("PRTHX", trimmed(order, "PRTHX"));
        });
        order.remove();
    }
}
