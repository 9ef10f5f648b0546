/*
 * Describes the outsourced-processing issue editor as a single row of differences for the
 * Outsourced store and passes it to TIssueEditor; the window adds no behaviour of its own here.
 */
#include "U_WJGCKOutPut.h"

QPointer<TfrmWJGCKOutPut> frmWJGCKOutPut;

namespace {

const IssueKind& outsourcedKind()
{
    static const IssueKind kind{
        Store::Outsourced,
        {"frmWJGCKOutPut", "外加工出库", movement::kOutsourcedIssue, issue::Tools(Store::Outsourced),
         issue::Columns(Store::Outsourced), issue::LoadSql(), issue::Checks(Store::Outsourced),
         issue::ReplaceBoxes(Store::Outsourced), "外加工出库登记Vantro"},
        true,
        true,
    };
    return kind;
}

}  // namespace

TfrmWJGCKOutPut::TfrmWJGCKOutPut(ui::Application& app)
    : TIssueEditor(app, outsourcedKind())
{
}
