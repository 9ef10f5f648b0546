// 供应商选择: the supplier master picker of the contract entry form, over the
// active suppliers of ZH_KH_Info, on the frame's list core. After an OK
// result the caller reads KHNameJC and ZKId of the current row of Order_Main.
#pragma once

#include "frame/ListCore.h"
#include "ui/Form.h"

class TfrmGYSSelList : public ui::Dialog {
    Q_OBJECT
public:
    explicit TfrmGYSSelList(ui::Application& app);

private:
    frame::ListCore core_;

public:
    ui::ToolBar*& ToolBar1 = core_.ToolBar1;
    ui::Panel*& Panel1 = core_.Panel1;
    grid::GridView*& Tv1 = core_.Tv1;
    data::Query& ADOQueryMain = core_.ADOQueryMain;
    data::DataSet& Order_Main = core_.CDS_Main;
    ui::ToolButton* TBRafresh;
    ui::ToolButton* TBFind;
    ui::ToolButton* ToolButton1;   // 选择
    ui::ToolButton* TBClose;

    void InitGrid();
    void TBRafreshClick();
    void TBFindClick();
    void CustomerNoNameChange();
    void ToolButton1Click();
    void Tv1CellDblClick();
    void TBCloseClick();

protected:
    void FormShow() override;
};
