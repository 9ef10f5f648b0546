/*
 * Picks register window 5 and adds no behaviour to the base.
 */
#include "U_SKCR.h"

QPointer<TfrmSKCR> frmSKCR;

TfrmSKCR::TfrmSKCR(ui::Application& app, QWidget* owner)
    : TRegisterWindow(app, owner, regwin::RegisterWindow(5))
{
}
