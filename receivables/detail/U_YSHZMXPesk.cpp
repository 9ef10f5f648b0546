/*
 * The base class does the work; kYSHZMXPesk selects the variant.
 */
#include "U_YSHZMXPesk.h"

QPointer<TfrmYSHZMXPesk> frmYSHZMXPesk;

TfrmYSHZMXPesk::TfrmYSHZMXPesk(ui::Application& app, QWidget* owner)
    : TReceivableDetail(app, owner, ysdetail::kYSHZMXPesk)
{
}
