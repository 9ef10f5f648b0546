/*
 * Base window of the lists: core_ builds the toolbar, panel, grid and data sets, and the public
 * members only point into it, so it must be declared, and thus initialised, before them.
 */
#include "ListWindow.h"

#include "U_DataLink.h"
#include "ui/Utf8.h"

namespace {

using ui::u8;

}  // namespace

TListWindow::TListWindow(ui::Application& app, QWidget* owner, const char* caption, const lists::LayoutFile& layout)
    : ui::Form(app, owner)
    , core_(*this, DataLink_Corvessa.data(), layout)
    , ToolBar1(core_.ToolBar1)
    , Panel1(core_.Panel1)
    , cxGrid2(core_.cxGrid2)
    , Tv1(core_.Tv1)
    , ADOQueryMain(core_.ADOQueryMain)
    , CDS_Main(core_.CDS_Main)
{
    setCaption(u8(caption));
    resize(1000, 600);
    core_.layOut();
}

TListWindow::~TListWindow() = default;

void TListWindow::FormClose(ui::CloseAction& action)
{
    action = ui::CloseAction::Free;
}
