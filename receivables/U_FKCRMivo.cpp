/*
 * Picks register window 21 and adds no behaviour to the base.
 */
#include "U_FKCRMivo.h"

QPointer<TfrmFKCRMivo> frmFKCRMivo;

TfrmFKCRMivo::TfrmFKCRMivo(ui::Application& app, QWidget* owner)
    : TRegisterWindow(app, owner, regwin::RegisterWindow(21))
{
}
