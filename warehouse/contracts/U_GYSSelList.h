// 供应商选择: the supplier master picker of the contract entry form, over the
// active suppliers of ZH_KH_Info. After an OK result the caller reads
// KHNameJC and ZKId of the current row of Order_Main.
#pragma once

#include "data/query.h"
#include "grid/gridview.h"
#include "ui/Controls.h"
#include "ui/Form.h"

class TfrmGYSSelList : public ui::Dialog {
    Q_OBJECT
public:
    explicit TfrmGYSSelList(ui::Application& app);
    ~TfrmGYSSelList() override;

    ui::ToolBar* ToolBar1;
    ui::ToolButton* TBRafresh;
    ui::ToolButton* TBFind;
    ui::ToolButton* ToolButton1;   // 选择
    ui::ToolButton* TBClose;
    ui::Panel* Panel1;
    grid::GridView* Tv1;
    data::Query ADOQueryMain;
    data::DataSet Order_Main;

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
