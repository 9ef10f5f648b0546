#include "U_DJBCKKCHZList.h"

QPointer<TfrmDJBCKKCHZList> frmDJBCKKCHZList;

namespace {
constexpr stock::ListKind kList{stock::Content::InspectionSummary,
                               "待检汇总库存列表", "待检布仓库", "待检汇总库存列表", "待检布库存"};
}  // namespace

TfrmDJBCKKCHZList::TfrmDJBCKKCHZList(ui::Application& app, QWidget* owner)
    : TStockList(app, owner, kList)
{
}
