// The order and parcel picker of the awaiting-inspection warehouse: open
// production-order lines (left, ticked in CDS_Order) beside the parcels of
// the warehouse (right, CDS_Main, no ticks).
// Caller: create, show ToolButton1, showModal; after OK the current row of
// CDS_Main is the parcel, and each row of CDS_Order whose Ssel is true is an
// order line (take and delete them one after the other).
#pragma once

#include "StockPicker.h"

#include <QPointer>

// The skeleton's tool bar, panel and grid are the parcel side.
class TfrmDDDJBCKKCSelList : public TPickerWindow {
    Q_OBJECT
public:
    explicit TfrmDDDJBCKKCSelList(ui::Application& app);
    ~TfrmDDDJBCKKCSelList() override;

    ui::ToolButton* TBRafresh;
    ui::ToolButton* ToolButton1;     // "确定": hidden until the caller shows it
    ui::ToolButton* TBClose;
    ui::Panel* Panel6;
    ui::Edit* Edit7;                 // 编号: both sides
    // order side
    ui::Panel* Panel3;
    ui::Panel* Panel5;
    ui::Edit* Edit1;                 // 订单号
    ui::Edit* Edit2;                 // 客户
    ui::Edit* Edit10;                // 颜色
    ui::Edit* Edit12;                // 花型花号
    data::Query ADOQueryOrder;
    data::DataSet CDS_Order;
    grid::GridView* TV2;             // the grid cxGrid1 and its view
    ui::PopupMenu* PopupMenu2;
    QAction* MenuItem1;              // "全选"
    QAction* MenuItem2;              // "全弃"
    // parcel side
    ui::Panel* Panel4;
    ui::Edit* OrderNo;
    ui::Edit* KuWei;
    ui::Edit* RCGangNo;
    ui::Edit* PRTColor;
    ui::Edit* PRTHX;
    data::DataSet& CDS_Main;

    void InitStockGrid();
    void InitOrderGrid();
    void TBRafreshClick();
    void ToolButton1Click();
    void TBCloseClick();
    void Edit1KeyPress();            // Enter
    void OrderNoKeyPress();          // Enter

protected:
    void FormShow() override;
    void chooseRow() override { ToolButton1Click(); }
    void FormClose(ui::CloseAction& action) override;

private:
    void buildOrderSide(QWidget* parent);
    void buildParcelSide(QWidget* parent);
};

extern QPointer<TfrmDDDJBCKKCSelList> frmDDDJBCKKCSelList;
