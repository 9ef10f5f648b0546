#include "U_DJBCKKCSelList.h"

QPointer<TfrmDJBCKKCSelList> frmDJBCKKCSelList;

TfrmDJBCKKCSelList::TfrmDJBCKKCSelList(ui::Application& app)
    : TStockPicker(app, Store::AwaitingInspection)
{
}
