/*
 * Defines the grey-cloth parcel list for TStockList; summary stays false, so columns and filters
 * come from the warehouse itself.
 */
#include "U_PBCKKCList.h"

QPointer<TfrmPBCKKCList> frmPBCKKCList;

namespace {
constexpr stock::ListKind kList{.store = Store::GreyCloth,
                               .caption = "坯布库存列表",
                               .layoutName = "坯布库存列表",
                               .exportTitle = "坯布库存列表"};
}  // namespace

TfrmPBCKKCList::TfrmPBCKKCList(ui::Application& app, QWidget* owner)
    : TStockList(app, owner, kList)
{
}
