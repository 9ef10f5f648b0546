/*
 * Opens the shared catalog picker on suppliers, adding no behaviour.
 */
#include "U_ZdyAttachGYS.h"

QPointer<TfrmZdyAttachGYS> frmZdyAttachGYS;

TfrmZdyAttachGYS::TfrmZdyAttachGYS(ui::Application& app)
    : TCatalogPicker(app, Catalog::Suppliers)
{
}
