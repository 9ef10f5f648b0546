/*
 * Picks register window 15 and adds no behaviour to the base.
 */
#include "U_YFCRMivo.h"

QPointer<TfrmYFCRMivo> frmYFCRMivo;

TfrmYFCRMivo::TfrmYFCRMivo(ui::Application& app, QWidget* owner)
    : TRegisterWindow(app, owner, regwin::RegisterWindow(15))
{
}
