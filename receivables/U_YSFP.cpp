/*
 * Picks register window 9 and adds no behaviour to the base.
 */
#include "U_YSFP.h"

QPointer<TfrmYSFP> frmYSFP;

TfrmYSFP::TfrmYSFP(ui::Application& app, QWidget* owner)
    : TRegisterWindow(app, owner, regwin::RegisterWindow(9))
{
}
