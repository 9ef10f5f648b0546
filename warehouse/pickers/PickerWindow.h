// The warehouse's pickers: a modal dialog on the frame's list skeleton
// (frame::ListCore) named, captioned, sized and laid out from its row
// (PickerFrame). Each picker family adds its buttons, filters and columns
// from its own table of differences; its unit holds the row.
#pragma once

#include "frame/ListCore.h"

#include "data/query.h"
#include "grid/gridview.h"
#include "ui/Controls.h"
#include "ui/Form.h"

#include <QSize>

// What every picker states about its window.
struct PickerFrame {
    const char* objectName;
    const char* caption;
    QSize size;
    frame::LayoutFile layout;
    frame::PanelLook look;
    bool stacked = true;   // the tool bar, the panel and the grid one above the other
};

class TPickerWindow : public ui::Dialog {
    Q_OBJECT
public:
    ~TPickerWindow() override;

protected:
    frame::ListCore core_;

public:
    ui::ToolBar* ToolBar1;
    ui::Panel* Panel1;
    data::Query& ADOQueryMain;
    grid::GridView* Tv1;   // the grid cxGrid2 and its view

protected:
    TPickerWindow(ui::Application& app, const PickerFrame& frame);

    // Takes the focused row (or the ticked ones) as the picker's double
    // click or its 确定 does; Enter on the grid's rows calls it.
    virtual void chooseRow() = 0;

    // Centres the window on the screen and restores its layout file.
    void showCentred();
    // Stores the layout file and closes.
    void closeStoringLayout();
    // The grid's pop-up menu of two items: tick every row of the data set
    // ("全选") and clear every tick ("全弃"); the names are the menu's and
    // its items'.
    struct TickMenu {
        ui::PopupMenu* menu;
        QAction* all;
        QAction* none;
    };
    TickMenu addTickMenu(grid::GridView& view, data::DataSet& rows, const char* menu, const char* all,
                         const char* none);
};
