// The list windows of the receivables module on the frame's list skeleton:
// date pickers, parameters passed as texts, the module's data module, the
// server date, a filter text of the window's own, and the export through
// the field chooser. The statements, the receivable detail windows and the
// order cost window build on it.
#pragma once

#include "frame/ListCore.h"

#include "data/query.h"
#include "grid/gridview.h"
#include "ui/Controls.h"
#include "ui/Form.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

class TMoneyList : public ui::Form {
    Q_OBJECT
protected:
    frame::ListCore core_;

public:
    ~TMoneyList() override;

    // The skeleton's parts by the names the windows give them.
    ui::ToolBar* const ToolBar1;
    ui::Panel* const Panel1;
    grid::GridView* const Tv1;
    data::Query& ADOQueryMain;
    data::DataSet& CDS_Main;
    data::Query ADOQueryTemp;

protected:
    // ownLayout: the window places the skeleton's parts itself.
    TMoneyList(ui::Application& app, QWidget* owner, const char* caption, const frame::LayoutFile& layout,
               bool ownLayout = false);

    ui::ToolButton* addTool(const char* name, const char* caption, int glyph, std::function<void()> handler)
    {
        return core_.addTool(name, caption, glyph, std::move(handler));
    }
    ui::DateTimePicker* addDatePicker(const char* name, const char* label);
    // The filter's control in Panel1; every change of its text runs the handler.
    QWidget* addFilter(const frame::FilterSpec& filter, std::function<void()> onChange)
    {
        return core_.addFilter(filter, std::move(onChange));
    }
    void onEnter(QLineEdit* edit, std::function<void()> handler);
    grid::Column* addColumn(const frame::ColumnSpec& column) { return core_.addColumn(column); }

    // Switches the query's filter off, replaces its statement, opens it
    // with the parameters (all as texts) and rebuilds CDS_Main.
    void runQuery(const std::string& sql, const std::vector<std::pair<std::string, std::string>>& params);
    // Only after a query: filters ADOQueryMain by the text and rebuilds
    // CDS_Main; runs no SQL.
    void filterRows(const std::string& filter);
    // The panel's condition: equality for tag 1, substring for tag 2.
    std::string panelFilter();
    // The server's date, after its message the empty date.
    text::DateTime serverDate();
    // The export field chooser over the grid's columns and the rows of
    // ADOQueryMain that its filter leaves, when the query has rows.
    void exportRows(const char* title);

    template <class F>
    void guarded(F&& handler)
    {
        core_.guarded(std::forward<F>(handler));
    }

    void FormClose(ui::CloseAction& action) override;
};

// Dates as the list procedures take them.
std::string DateText(const QDate& date);
QDate ToQDate(const text::DateTime& d);
