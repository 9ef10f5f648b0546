/*
 * Picks register window 8 and adds no behaviour to the base.
 */
#include "U_YFFP.h"

QPointer<TfrmYFFP> frmYFFP;

TfrmYFFP::TfrmYFFP(ui::Application& app, QWidget* owner)
    : TRegisterWindow(app, owner, regwin::RegisterWindow(8))
{
}
