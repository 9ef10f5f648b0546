/*
 * Nothing but the kYSHZMXDL definition separates this form from its siblings.
 */
#include "U_YSHZMXDL.h"

QPointer<TfrmYSHZMXDL> frmYSHZMXDL;

TfrmYSHZMXDL::TfrmYSHZMXDL(ui::Application& app, QWidget* owner)
    : TReceivableDetail(app, owner, ysdetail::kYSHZMXDL)
{
}
