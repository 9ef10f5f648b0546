#include "U_SXCKKCSelList.h"

QPointer<TfrmSXCKKCSelList> frmSXCKKCSelList;

TfrmSXCKKCSelList::TfrmSXCKKCSelList(ui::Application& app)
    : TStockPicker(app, Store::GreyCloth)
{
}
