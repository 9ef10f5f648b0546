// The receivable detail windows: the receivables per production order (or
// order line) for a date range, narrowed in memory by the filter panel,
// searched by order number, with the collection status, notes and the
// agency balance written back into the production orders, and, in the
// query window, the operator's own rows only and the ageing colours. One
// window class; each window is a row of differences held by its own unit.
#pragma once

#include "DetailKind.h"
#include "MoneyList.h"

#include "frame/Outcome.h"

#include <map>

class TReceivableDetail : public TMoneyList {
    Q_OBJECT
public:
    TReceivableDetail(ui::Application& app, QWidget* owner, const ysdetail::DetailKind& def);
    ~TReceivableDetail() override;

    const ysdetail::DetailKind& definition() const { return def_; }

    // Runs the list statement over the date range and refills the grid.
    void InitGrid();

    void TBRafreshClick();
    void ToolButton2Click();
    void ToolButton1Click();
    void TBCloseClick();
    void OrderNoKeyPress();    // Enter in 订单号

    // The date the ageing colours count from: the server's date at the
    // first show.
    text::DateTime ageingReference() const { return reference_; }

    ui::ToolButton* TBRafresh;
    ui::ToolButton* ToolButton2;
    ui::ToolButton* ToolButton1;
    ui::ToolButton* TBClose;
    ui::DateTimePicker* begdate;
    ui::DateTimePicker* Enddate;
    data::Query ADOQueryCmd;

protected:
    void FormShow() override;

private:
    void buildPanel();
    void buildColumns();
    QWidget* control(const char* name) const;
    std::string conditions(const std::string& orderNo) const;
    void runFilter();
    void orderNoChanged();
    // The values of the row as stored, taken when an edit begins.
    struct StoredRow : data::DataSetObserver {
        std::vector<data::Value> values;
        void stateChanged(data::DataSet& ds) override;
        data::Value value(int field) const;
    };
    void writeBack(grid::Column* column);
    void editFailed(grid::Column* column, const QString& message);
    const grid::Style* ageingStyle(int row) const;

    const ysdetail::DetailKind& def_;
    std::map<std::string, QWidget*> controls_;
    StoredRow stored_;
    bool writing_ = false;
    text::DateTime reference_;
    bool shown_ = false;
};
