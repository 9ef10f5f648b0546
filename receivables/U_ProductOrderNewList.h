// The production-order picker of the register windows: orders from
// P_View_Order for a date range, narrowed by a filter panel or found by
// order number, the order under the cursor handed back on 选择 (a double
// click or Enter on the rows alike).
// Caller: create, set AllOrders when every operator's orders are wanted,
// showModal; after OK read the current row of Order_Main. The picker never
// changes the operator context.
#pragma once

#include "frame/ListCore.h"

#include "data/query.h"
#include "grid/gridview.h"
#include "ui/Controls.h"
#include "ui/Form.h"

#include <QPointer>

class TfrmProductOrderNewList : public ui::Dialog {
    Q_OBJECT
public:
    explicit TfrmProductOrderNewList(ui::Application& app);
    ~TfrmProductOrderNewList() override;

    // Every operator's orders; otherwise only the operator's own unless the
    // host's rights word is "高权限".
    bool AllOrders = false;

private:
    frame::ListCore core_;  // tool bar, filter panel, grid, query and client data set

public:
    ui::ToolBar* ToolBar1;
    ui::ToolButton* TBRafresh;    // 刷新
    ui::ToolButton* TBFind;       // 过滤
    ui::ToolButton* ToolButton3;  // 选择
    ui::ToolButton* TBClose;      // 关闭
    ui::Panel* Panel1;
    ui::DateTimePicker* BegDate;
    ui::DateTimePicker* EndDate;
    ui::Edit* OrderNoM;           // 订单号, also the order-number search
    ui::Edit* CustomerNoName;
    ui::Edit* JGFactoryName;
    ui::Edit* OrdPerson1;
    ui::Edit* MPRTCF;
    ui::Edit* PRTColor;           // never holds text
    ui::Edit* MPRTCodeName;
    ui::Edit* ConNo;
    ui::Edit* MPRTSpec;
    ui::Edit* OrdDefStr1;
    ui::Edit* MPRTKZ;
    ui::Edit* MPRTMF;
    grid::GridView* Tv1;
    data::Query& ADOQueryMain;    // the list
    data::DataSet& Order_Main;    // its rows as the callers read them
    data::Query ADOQueryCmd;      // the callers' own update
    data::Query ADOQueryTemp;     // server date

    void InitGrid();              // 刷新
    void OrderNoMKeyPress();      // Enter in 订单号
    void TBFindClick();           // 过滤, and every change of a filter box
    void ToolButton3Click();
    void Tv1DblClick();
    void TBCloseClick();

protected:
    void FormShow() override;
    void FormClose(ui::CloseAction& action) override;

private:
    bool allOrders() const;
    void load(const std::string& begdate, const std::string& enddate, const std::string& wsql);
    ui::Edit* filterBox(const char* name, const char* label);
};

extern QPointer<TfrmProductOrderNewList> frmProductOrderNewList;
