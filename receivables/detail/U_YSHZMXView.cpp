/*
 * A thin form: kYSHZMXView tells the shared base what to show.
 */
#include "U_YSHZMXView.h"

QPointer<TfrmYSHZMXView> frmYSHZMXView;

TfrmYSHZMXView::TfrmYSHZMXView(ui::Application& app, QWidget* owner)
    : TReceivableDetail(app, owner, ysdetail::kYSHZMXView)
{
}
