/*
 * Opens the shared parcel picker on grey cloth, naming its own layout folder instead of the
 * warehouse's.
 */
#include "U_SXCKKCSelList.h"

QPointer<TfrmSXCKKCSelList> frmSXCKKCSelList;

namespace {

const StockKind kPicker{Store::GreyCloth, "frmSXCKKCSelList", "坯布库存选择列表", "纱线库存选择列表", "纱线仓库"};

}  // namespace

TfrmSXCKKCSelList::TfrmSXCKKCSelList(ui::Application& app)
    : TStockPicker(app, kPicker)
{
}
