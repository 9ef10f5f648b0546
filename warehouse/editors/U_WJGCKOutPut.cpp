#include "U_WJGCKOutPut.h"

QPointer<TfrmWJGCKOutPut> frmWJGCKOutPut;

namespace {

const IssueKind& outsourcedKind()
{
    using issue::Member;
    static const IssueKind kind{
        Member::Outsourced,
        {"frmWJGCKOutPut", "外加工出库", movement::kOutsourcedIssue, issue::Tools(Member::Outsourced),
         issue::Columns(Member::Outsourced), issue::LoadSql(), issue::Checks(Member::Outsourced),
         issue::ReplaceBoxes(Member::Outsourced), "外加工仓库", "外加工出库登记Vantro"},
        Stock::Outsourced,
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
