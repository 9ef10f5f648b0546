/*
 * Provides the common base of the picker dialogs: it builds the list core inside a dialog, sends
 * Enter on a row to the derived class's chooseRow, and offers centring, layout storing and a tick
 * menu. Derived windows add their own tools, filters and columns to core_.
 */
#include "PickerWindow.h"

#include "PickerCommon.h"
#include "U_DataLink.h"

#include "frame/DataModule.h"
#include "frame/RTFunData.h"

#include "grid/rowkeys.h"
#include "ui/Utf8.h"

// The public references are bound to parts of core_, so core_ has to be built before them.
TPickerWindow::TPickerWindow(ui::Application& app, const PickerFrame& frame)
    : ui::Dialog(app)
    , core_(*this, DataLink_Corvessa.data(), frame.layout, frame.look)
    , ToolBar1(core_.ToolBar1)
    , Panel1(core_.Panel1)
    , ADOQueryMain(core_.ADOQueryMain)
    , Tv1(core_.Tv1)
{
    setObjectName(ui::u8(frame.objectName));
    setCaption(ui::u8(frame.caption));
    resize(frame.size);
    if (frame.stacked)
        core_.layOut();
    // chooseRow is virtual and runs when Enter is pressed, not during construction, so the derived
    // class's version is reached.
    grid::onRowsEnter(Tv1, [this] { core_.guarded([this] { chooseRow(); }); });
}

TPickerWindow::~TPickerWindow() = default;

void TPickerWindow::showCentred()
{
    picker::centreOnScreen(this);
    core_.restoreLayout();
}

void TPickerWindow::closeStoringLayout()
{
    core_.storeLayout();
    close();
}

TPickerWindow::TickMenu TPickerWindow::addTickMenu(grid::GridView& view, data::DataSet& rows, const char* menu,
                                                  const char* all, const char* none)
{
    auto* popup = new ui::PopupMenu(this);
    popup->setObjectName(ui::u8(menu));
    const TickMenu tick{popup, popup->addItem(ui::u8(all), QStringLiteral("全选")),
                        popup->addItem(ui::u8(none), QStringLiteral("全弃"))};
    view.setPopupMenu(popup);
    // The handlers keep the address of rows, so that data set must live as long as the menu can be
    // used.
    data::DataSet* set = &rows;
    connect(tick.all, &QAction::triggered, this, [this, set] { core_.guarded([set] { SetAllSelected(*set, true); }); });
    connect(tick.none, &QAction::triggered, this,
            [this, set] { core_.guarded([set] { SetAllSelected(*set, false); }); });
    return tick;
}
