// The register window: the register rows of one kind in a date range, added
// through the counterparty list, edited cell by cell (or, in the payable
// window, kept until 保存) and deleted, each change going to the database
// with its account. One class for every register window; a row of the table
// of differences (WindowKind.h) says how each one differs.
#pragma once

#include "WindowKind.h"
#include "RegisterEdits.h"

#include "CustomLists.h"

#include "frame/ListCore.h"

#include "data/query.h"
#include "grid/gridview.h"
#include "ui/Controls.h"
#include "ui/Form.h"

#include <optional>
#include <string>

class TRegisterWindow : public ui::Form {
    Q_OBJECT
public:
    TRegisterWindow(ui::Application& app, QWidget* owner, const regwin::WindowKind& def);
    ~TRegisterWindow() override;

    const regwin::WindowKind& definition() const { return def_; }

private:
    const regwin::WindowKind& def_;
    frame::ListCore core_;   // tool bar, filter panel, grid, list query and client data set

public:
    ui::ToolBar* ToolBar1;
    ui::ToolButton* TBRafresh;
    ui::ToolButton* ToolButton2;   // 过滤
    ui::ToolButton* ToolButton3;   // 增行
    ui::ToolButton* ToolButton4;   // 一键替换 or 同步
    ui::ToolButton* TBDel;
    ui::ToolButton* ToolButton5;   // 保存
    ui::ToolButton* ToolButton1;   // 导出
    ui::ToolButton* TBClose;
    ui::Panel* Panel1;
    ui::DateTimePicker* begdate;
    ui::DateTimePicker* Enddate;
    grid::GridView* Tv2;        // the skeleton's grid view, under the register windows' name
    data::Query& ADOQueryMain;  // the list
    data::Query ADOQueryTemp;   // look-ups and the server date
    data::Query ADOQueryCmd;    // inserts
    data::DataSet& CDS_HZ;

protected:
    void FormShow() override;
    void FormClose(ui::CloseAction& action) override;

    void InitGrid();
    void TBRafreshClick();
    void ToolButton2Click();
    void FactoryNameChange();
    void OrderNoChange();
    void OrderNoKeyPress();
    void ToolButton3Click();
    void TBDelClick();
    void ToolButton1Click();
    void ToolButton4Click();
    void ToolButton5Click();
    void TBCloseClick();

    // The cell handlers and look-up buttons.
    void cellChanged(grid::Column* column);
    void cellButton(grid::Column* column);

private:
    void buildControls();
    void addColumns();
    void applyOptionWords();
    void hideForGood(grid::Column* column);
    QWidget* panelEdit(const char* name) const;

    void runList(const std::string& where, const data::Params& params);
    void focusBegDate();

    void keepEdit(const regwin::RegisterColumn& def);
    void synchronise();
    // Shows the stored rows an edit answers (each kept for the filter), then
    // its messages: a window only ever shows what is stored.
    void showStored(const regedit::EditOutcome& outcome);
    void showStoredRow(const regedit::StoredRow& stored);

    dalvren::Side side() const;
    void pickListItem(const regwin::RegisterColumn& def);
    void pickOrder();
    std::optional<regedit::OrderChoice> chooseOrder();
    bool automatic() const;
    bool refusedAsAutomatic(const char* message);

    bool ask(const char* question);
    std::string rowText(const char* field) const;
    double rowNumber(const char* field) const;  // blank: 0
    void setRow(const char* field, const data::Value& value);
    const regwin::RegisterColumn* columnDef(const grid::Column* column) const;
    data::Connection& connection();
};
