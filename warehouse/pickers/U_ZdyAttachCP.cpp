/*
 * Opens the shared catalog picker on products, adding no behaviour.
 */
#include "U_ZdyAttachCP.h"

QPointer<TfrmZdyAttachCP> frmZdyAttachCP;

TfrmZdyAttachCP::TfrmZdyAttachCP(ui::Application& app)
    : TCatalogPicker(app, Catalog::Products)
{
}
