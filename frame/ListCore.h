// The skeleton of the list windows and pickers: a tool bar ToolBar1, a
// filter panel Panel1 whose controls narrow the rows of the last query in
// memory, a read-only grid cxGrid2 with its view Tv1 over the client data
// set CDS_Main, the query ADOQueryMain on the data module's connection, a
// layout file, and the Excel export. A window composes one (a form for a
// list, a dialog for a picker), lays its parts out and adds its buttons,
// filter controls and columns from its own table of differences:
//
//     TfrmXxxList::TfrmXxxList(ui::Application& app, QWidget* owner)
//         : ui::Form(app, owner), core_(*this, *DataLink_Xxx, {"组", "名"})
//     {
//         core_.layOut();
//         core_.addTool("TBRafresh", "刷新", frame::GlyphRefresh, [this] { TBRafreshClick(); });
//         core_.addFilter({"FactoryName", "客户"}, [this] { core_.filterRows(); });
//         core_.applyColumns(kColumns);
//     }
//
// Every handler runs guarded: an exception goes to the application's error
// display. The controls keep the names the system's windows give them. A
// window with a second grid builds it from the same pieces: a FilterPanel,
// ApplyColumns, StyleGrid and Requery.
#pragma once

#include "DataModule.h"
#include "SpecControls.h"
#include "Specs.h"

#include "data/query.h"
#include "grid/gridview.h"
#include "ui/Controls.h"
#include "ui/Form.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QString>

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace frame {

// Layout/<group>/<name>.dbg
struct LayoutFile {
    const char* group;
    const char* name;
};

// How a filter panel lays its controls out.
struct PanelLook {
    int perRow = 6;          // labelled controls a row
    bool fixedWidth = true;  // controls 110 wide (else at least 110)
};

// Runs the handler; an exception goes to the window's error display
// (ShowError, under the failure's text: kHandlerFailed unless named; a tool
// button's is its caption and "失败!").
void RunGuarded(const ui::Form& window, const std::function<void()>& handler, const QString& failure = {});

// The columns in order (AddColumn), read-only.
void ApplyColumns(grid::GridView& view, const std::vector<ColumnSpec>& columns);

// Lays labelled controls out on a panel of its own, in the order added (as
// BuildPanelFilter reads them); the handlers it wires run guarded. The
// panel and its wiring outlive the object, which only builds.
class FilterPanel {
public:
    FilterPanel(ui::Form& window, QWidget* parent, const char* name, PanelLook look = {});

    ui::Panel* panel() const { return panel_; }
    // A labelled control, after those placed before.
    void addControl(const QString& label, QWidget* control, int width = 110);
    // The filter's control (NewFilterControl); with a handler, every change
    // of its text runs it.
    QWidget* addFilter(const FilterSpec& filter, std::function<void()> onChange = {});
    // A filter edit (no items).
    ui::Edit* addEdit(const char* name, const char* label, std::function<void()> onChange = {});
    // The handler runs whenever the control's text changes.
    void onChange(QWidget* control, std::function<void()> handler);
    // The handler runs on Enter in the edit.
    void onEnter(QLineEdit* edit, std::function<void()> handler);

private:
    ui::Form& window_;
    ui::Panel* panel_;
    QGridLayout* grid_;
    PanelLook look_;
    int count_ = 0;
};

class ListCore {
public:
    // The parts are children of the window; the query runs on the data
    // module's connection, the grid takes its header and selection styles
    // (none without a data module). The grid starts read-only with row
    // selection; a picker with ticks makes it editable.
    ListCore(ui::Form& window, TDataLink* dataModule, const LayoutFile& layout, PanelLook look = {});
    ListCore(ui::Form& window, TDataLink& dataModule, const LayoutFile& layout, int filtersPerRow = 6)
        : ListCore(window, &dataModule, layout, PanelLook{filtersPerRow})
    {
    }
    ~ListCore();
    ListCore(const ListCore&) = delete;
    ListCore& operator=(const ListCore&) = delete;

    ui::ToolBar* ToolBar1;
    ui::Panel* Panel1;
    QWidget* cxGrid2;
    grid::GridView* Tv1;
    data::Query ADOQueryMain;
    data::DataSet CDS_Main;

    // Stacks the tool bar, the panel and the grid (which takes the rest)
    // in the window. A window with a layout of its own places them itself.
    void layOut();

    // ---- tools and filters
    // A button of ToolBar1 whose click runs the handler, guarded.
    ui::ToolButton* addTool(const char* name, const char* caption, int glyph, std::function<void()> handler);
    // Panel1's controls: see FilterPanel.
    FilterPanel& filters() { return filters_; }
    void addPanelControl(const QString& label, QWidget* control, int width = 110)
    {
        filters_.addControl(label, control, width);
    }
    QWidget* addFilter(const FilterSpec& filter, std::function<void()> onChange = {})
    {
        return filters_.addFilter(filter, std::move(onChange));
    }
    void onChange(QWidget* control, std::function<void()> handler) { filters_.onChange(control, std::move(handler)); }
    void onEnter(QLineEdit* edit, std::function<void()> handler) { filters_.onEnter(edit, std::move(handler)); }

    // ---- columns
    // The described column of Tv1 (AddColumn: named "v1" + field unless the
    // description names it).
    grid::Column* addColumn(const ColumnSpec& column) { return AddColumn(*Tv1, column); }
    void applyColumns(const std::vector<ColumnSpec>& columns) { ApplyColumns(*Tv1, columns); }

    // ---- query and rows
    // What a new query does with the in-memory filter of the last: keep it,
    // so the rows still match the panel (the warehouse's windows), or drop
    // it, so every row shows until the next filter run (the receivables').
    enum class QueryFilter { Keep, Drop };
    void setQueryFilter(QueryFilter rule) { queryFilter_ = rule; }
    // Replaces ADOQueryMain's statement, opens it and rebuilds CDS_Main.
    void runQuery(const std::string& sql, const std::vector<std::pair<std::string, data::Value>>& params = {});
    // The same with the statement and parameters that build gives the query.
    void runQuery(const std::function<void(data::Query&)>& build);
    // Rebuilds CDS_Main from the rows of ADOQueryMain that pass its filter.
    void reloadCds();
    // Only after a query: filters ADOQueryMain by Panel1 (equality tag 1,
    // substring tag 2) and rebuilds CDS_Main; runs no SQL.
    void filterRows();
    // Leaves a row (by its key, SPID unless set) out of CDS_Main until the
    // next query.
    void dropRow(const std::string& spid);
    void setRowKey(const char* field) { rowKey_ = field; }

    // ---- a list whose window writes its rows
    // From now on each query's rows are copied (a new query drops the
    // filter), and the filter works on the copy, which the window's writes
    // reach (keepRow) and its deletes too (dropRow): after any filter the
    // grid shows the rows as the window last stored them, never as the
    // query once read them.
    void keepWrittenRows();
    // CDS_Main's current row as it now stands, into the rows the filter
    // works on, by its key (a row the last query did not read stays out).
    void keepRow();
    // The rows the filter works on: the copy, or ADOQueryMain.
    data::DataSet& listedRows() { return keepsRows_ ? static_cast<data::DataSet&>(kept_) : ADOQueryMain; }

    // ---- export and layout
    // The grid into an Excel file under the title, when the query has rows.
    void exportRows(const char* title);
    void restoreLayout();
    void storeLayout();

    // Runs the handler; an exception goes to the application's error display.
    void guarded(const std::function<void()>& handler, const QString& failure = {}) const
    {
        RunGuarded(window_, handler, failure);
    }

private:
    // Moves the copy's cursor to the row of the key; false when it holds none.
    bool findKept(const std::string& key);

    ui::Form& window_;
    LayoutFile layout_;
    FilterPanel filters_;
    std::set<std::string> dropped_;   // rows deleted here since the last query
    bool keepsRows_ = false;
    data::DataSet kept_;              // the last query's rows with the window's writes
    const char* rowKey_ = "SPID";
    QueryFilter queryFilter_ = QueryFilter::Keep;
};

}  // namespace frame
