/*
 * Opens the shared parcel picker on outsourced stock; its layout folder is the warehouse's own.
 */
#include "U_WJGCKKCSelList.h"

QPointer<TfrmWJGCKKCSelList> frmWJGCKKCSelList;

namespace {

const StockKind kPicker{Store::Outsourced, "frmWJGCKKCSelList", "外加工库存选择列表", "外加工库存选择列表"};

}  // namespace

TfrmWJGCKKCSelList::TfrmWJGCKKCSelList(ui::Application& app)
    : TStockPicker(app, kPicker)
{
}
