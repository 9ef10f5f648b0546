/*
 * Picks register window 43 and adds no behaviour to the base.
 */
#include "U_YSCRTolu.h"

QPointer<TfrmYSCRTolu> frmYSCRTolu;

TfrmYSCRTolu::TfrmYSCRTolu(ui::Application& app, QWidget* owner)
    : TRegisterWindow(app, owner, regwin::RegisterWindow(43))
{
}
