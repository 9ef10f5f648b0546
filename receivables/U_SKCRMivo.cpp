/*
 * Picks register window 52 and adds no behaviour to the base.
 */
#include "U_SKCRMivo.h"

QPointer<TfrmSKCRMivo> frmSKCRMivo;

TfrmSKCRMivo::TfrmSKCRMivo(ui::Application& app, QWidget* owner)
    : TRegisterWindow(app, owner, regwin::RegisterWindow(52))
{
}
