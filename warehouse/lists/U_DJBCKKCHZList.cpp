/*
 * Defines the one stock list here with summary set, so TStockList takes the grouped statement and
 * the shared summary columns and filters instead of the warehouse's parcel ones.
 */
#include "U_DJBCKKCHZList.h"

QPointer<TfrmDJBCKKCHZList> frmDJBCKKCHZList;

namespace {
constexpr stock::ListKind kList{.store = Store::AwaitingInspection,
                               .summary = true,
                               .caption = "待检汇总库存列表",
                               .layoutName = "待检汇总库存列表",
                               .exportTitle = "待检布库存"};
}  // namespace

TfrmDJBCKKCHZList::TfrmDJBCKKCHZList(ui::Application& app, QWidget* owner)
    : TStockList(app, owner, kList)
{
}
