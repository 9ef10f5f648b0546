// 供应商选择: the supplier master picker of the contract entry form, over the
// active suppliers of ZH_KH_Info, on the frame's list core. After an OK
// result the caller reads KHNameJC and ZKId of the current row of Order_Main.
#pragma once

#include "PickerWindow.h"
#include "ui/Form.h"

class TfrmGYSSelList : public TPickerWindow {
    Q_OBJECT
public:
    explicit TfrmGYSSelList(ui::Application& app);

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
    void chooseRow() override { ToolButton1Click(); }
};
