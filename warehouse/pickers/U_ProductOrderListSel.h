// The production-order line picker: lines of active orders matching an
// order number of at least 3 GBK bytes, with the sales contract's data and
// the awaiting-inspection receipts of each line.
// Caller: create, showModal; after OK read the current row of Order_Main, or
// every row whose Ssel is true.
#pragma once

#include "PickerWindow.h"

#include "data/query.h"
#include "grid/gridview.h"
#include "ui/Controls.h"
#include "ui/Form.h"

#include <QPointer>

class TfrmProductOrderListSel : public TPickerWindow {
    Q_OBJECT
public:
    explicit TfrmProductOrderListSel(ui::Application& app);
    ~TfrmProductOrderListSel() override;

    ui::ToolButton* ToolButton3;     // "选择"
    ui::ToolButton* TBClose;
    ui::Edit* OrderNoM;              // 订单号
    ui::Edit* MPRTCodeName;          // 品名
    ui::Edit* PRTColor;              // 颜色
    ui::Edit* SOrddefstr1;           // 色号
    ui::Edit* PRTHX;                 // 花型
    data::DataSet& Order_Main;       // the grid cxGrid1 and its view Tv1
    ui::PopupMenu* PopupMenu1;
    QAction* N1;                     // "全选"
    QAction* MenuItem1;              // "全弃"

    void InitGrid();
    void OrderNoMKeyPress();         // Enter
    void ToolButton3Click();
    void Tv1DblClick();
    void TBCloseClick();

protected:
    void FormShow() override;
    void chooseRow() override { ToolButton3Click(); }
};

extern QPointer<TfrmProductOrderListSel> frmProductOrderListSel;
