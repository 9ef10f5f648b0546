/*
 * Defines the outsourced-processing parcel list for TStockList; the definition is also used by the
 * window class derived from this one.
 */
#include "U_WJGCKKCList.h"

QPointer<TfrmWJGCKKCList> frmWJGCKKCList;

namespace {
constexpr stock::ListKind kList{.store = Store::Outsourced,
                               .caption = "外加工库存列表",
                               .layoutName = "外加工库存列表",
                               .exportTitle = "外加工库存列表"};
}  // namespace

TfrmWJGCKKCList::TfrmWJGCKKCList(ui::Application& app, QWidget* owner)
    : TStockList(app, owner, kList)
{
}
