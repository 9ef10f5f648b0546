/*
 * Opens the shared parcel picker on the awaiting-inspection stock; kPicker is static because the
 * base keeps a reference.
 */
#include "U_DJBCKKCSelList.h"

QPointer<TfrmDJBCKKCSelList> frmDJBCKKCSelList;

namespace {

const StockKind kPicker{Store::AwaitingInspection, "frmDJBCKKCSelList", "待检布库存选择列表", "待检布库存选择列表"};

}  // namespace

TfrmDJBCKKCSelList::TfrmDJBCKKCSelList(ui::Application& app)
    : TStockPicker(app, kPicker)
{
}
