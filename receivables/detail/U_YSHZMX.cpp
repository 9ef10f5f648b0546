/*
 * Defines the form by passing the kYSHZMX definition to the shared base.
 */
#include "U_YSHZMX.h"

QPointer<TfrmYSHZMX> frmYSHZMX;

TfrmYSHZMX::TfrmYSHZMX(ui::Application& app, QWidget* owner)
    : TReceivableDetail(app, owner, ysdetail::kYSHZMX)
{
}
