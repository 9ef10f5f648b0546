#include "U_WJGCKKCSelList.h"

QPointer<TfrmWJGCKKCSelList> frmWJGCKKCSelList;

TfrmWJGCKKCSelList::TfrmWJGCKKCSelList(ui::Application& app)
    : TStockPicker(app, Store::Outsourced)
{
}
