/*
 * Opens the shared catalog picker on customers, adding no behaviour.
 */
#include "U_ZdyAttachment.h"

QPointer<TfrmZdyAttachment> frmZdyAttachment;

TfrmZdyAttachment::TfrmZdyAttachment(ui::Application& app)
    : TCatalogPicker(app, Catalog::Customers)
{
}
