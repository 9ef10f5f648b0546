/*
 * Defines a stock list that leaves summary at false, so TStockList builds the parcel statement and
 * takes the warehouse's own columns.
 */
#include "U_DJBCKKCList.h"

QPointer<TfrmDJBCKKCList> frmDJBCKKCList;

namespace {
constexpr stock::ListKind kList{.store = Store::AwaitingInspection,
                               .caption = "待检布库存列表",
                               .layoutName = "待检布库存列表",
                               .exportTitle = "待检布库存"};
}  // namespace

TfrmDJBCKKCList::TfrmDJBCKKCList(ui::Application& app, QWidget* owner)
    : TStockList(app, owner, kList)
{
}
