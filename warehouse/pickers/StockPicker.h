// The parcel pickers of the issue editors: the open receipt lines (parcels)
// of one warehouse, ticked in CDS_Main and read by the caller after OK. The
// parcel side of the order and parcel picker is built from the same parts.
#pragma once

#include "PickerCommon.h"
#include "PickerWindow.h"
#include "Store.h"

#include "data/query.h"
#include "grid/gridview.h"
#include "ui/Controls.h"
#include "ui/Form.h"

#include <vector>

// The parcel query of a warehouse: A.* of CK_SXPB_CR, the order number of
// the parcel's order, and where the warehouse shows its parcels' order line
// (outsourced, awaiting inspection) SOrddefstr1, PRTColor and PRTHX; only receipt
// lines that pass the warehouse's stock rule (grey cloth: remaining quantity
// not zero, negatives included; the others: above zero), the warehouse and
// the receipt flag set on the query as parameters. The order's columns come
// from M (JYOrder_Main), the line's from S (JYOrder_Sub), so a caller may add
// conditions on them.
void addParcelQuery(data::Query& query, Store store);

// The parcel grid's columns: the tick "选择", then the warehouse's
// (StoreInfo::pickerColumns), with footer sums of 库存数量 and 库存匹数.
// Only the tick and, in the awaiting-inspection warehouse, 客户 and 编号
// accept typing.
void addParcelColumns(grid::GridView& view, Store store);

// What sets the parcel pickers apart, besides the warehouse's parcel
// columns; each picker's unit holds its row.
struct StockKind {
    Store store;
    const char* objectName;
    const char* caption;
    const char* layoutName;
    const char* layoutFolder = nullptr;   // the warehouse's unless named
};

// The filter controls of the warehouse's picker. A control that is not
// immediate runs nothing as it changes; the others filter at once (过滤).
std::vector<frame::FilterSpec> stockFilters(Store store);

class TStockPicker : public TPickerWindow {
    Q_OBJECT
public:
    ~TStockPicker() override;

    ui::ToolButton* TBRafresh;
    ui::ToolButton* TBFind;
    ui::ToolButton* ToolButton1;     // "确定": hidden until the caller shows it
    ui::ToolButton* TBClose;
    data::DataSet& CDS_Main;
    ui::PopupMenu* PopupMenu1;
    QAction* N1;                     // "全选"
    QAction* N2;                     // "全弃"

    void InitGrid();
    void TBRafreshClick();
    void TBFindClick();
    void FactoryNameChange();
    void ToolButton1Click();
    void TBCloseClick();

    const StockKind& kind() const { return kind_; }

protected:
    TStockPicker(ui::Application& app, const StockKind& kind);
    void FormShow() override;
    void chooseRow() override { ToolButton1Click(); }
    void FormClose(ui::CloseAction& action) override;

private:
    const StockKind& kind_;
};
