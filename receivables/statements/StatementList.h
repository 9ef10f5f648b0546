// The counterparty statements: the statement procedure's lines for a date
// range, narrowed in memory by counterparty (name or pinyin initials) and
// payment header, with footer sums and the export. One window class; each
// statement is a row of differences held by its own unit.
#pragma once

#include "MoneyList.h"
#include "StatementKind.h"

class TStatementList : public TMoneyList {
    Q_OBJECT
public:
    TStatementList(ui::Application& app, QWidget* owner, const statement::StatementKind& def);

    const statement::StatementKind& definition() const { return def_; }

    // Runs the statement over the date range and refills the grid.
    void InitGrid();

    void TBRafreshClick();
    void ToolButton2Click();
    void ToolButton1Click();
    void TBCloseClick();

    ui::ToolButton* TBRafresh;
    ui::ToolButton* ToolButton2;
    ui::ToolButton* ToolButton1;
    ui::ToolButton* TBClose;
    ui::DateTimePicker* begdate;
    ui::DateTimePicker* Enddate;
    ui::Edit* FactoryName;
    ui::Edit* ComTaiTou;
    ui::Label* ComTaiTouLabel;

protected:
    void FormShow() override;

private:
    void buildPanel();
    void buildColumns();

    const statement::StatementKind& def_;
};
