// The order cost window: production orders with their money picture as the
// cost procedure computes it, and below them the receipts, payables and
// payments registered to the focused order. It only reads.
#pragma once

#include "MoneyList.h"

#include <QPointer>

class TfrmProductOrderCost : public TMoneyList {
    Q_OBJECT
public:
    TfrmProductOrderCost(ui::Application& app, QWidget* owner);
    ~TfrmProductOrderCost() override;

    // Runs the cost procedure over the date range and refills the grids.
    void InitGrid();

    void TBRafreshClick();
    void TBFindClick();
    void TBCloseClick();
    void OrderNoMKeyPress();          // Enter in 订单号
    void Tv1FocusedRecordChanged();   // the detail grids follow the focused order

    ui::ToolButton* TBRafresh;
    ui::ToolButton* TBFind;
    ui::ToolButton* TBClose;
    ui::DateTimePicker* BegDate;
    ui::DateTimePicker* EndDate;
    grid::GridView* Tv2;   // payments
    grid::GridView* Tv3;   // receipts
    grid::GridView* Tv4;   // payables
    data::DataSet CDS_FK;
    data::DataSet CDS_SK;
    data::DataSet CDS_YFK;
    data::Query ADOQueryPrint;

    struct Detail;

protected:
    void FormShow() override;

private:
    grid::GridView* detailView(int index) const;
    data::DataSet& detailCds(int index);
    void buildPanel();
    void buildOrderColumns();
    grid::GridView* buildDetail(const Detail& detail, QWidget* parent);
    void afterLoad();
    void loadDetails(const std::string& mainId);
    void eachLayout(bool store);

    std::string detailsOf_;   // MainId whose register rows the detail grids show
};

extern QPointer<TfrmProductOrderCost> frmProductOrderCost;
