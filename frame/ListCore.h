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
// display. The controls keep the names the system's windows give them.
#pragma once

#include "DataModule.h"
#include "Specs.h"

#include "data/query.h"
#include "grid/gridview.h"
#include "ui/Controls.h"
#include "ui/Form.h"

#include <QGridLayout>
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

// How the filter panel lays its controls out.
struct PanelLook {
    int perRow = 6;          // labelled controls a row
    bool fixedWidth = true;  // controls 110 wide (else at least 110)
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
    // A labelled control of Panel1, after those placed before.
    void addPanelControl(const QString& label, QWidget* control, int width = 110);
    // The filter's control (NewFilterControl) in the panel; with a handler,
    // every change of its text runs it.
    QWidget* addFilter(const FilterSpec& filter, std::function<void()> onChange = {});
    // The handler runs (guarded) whenever the control's text changes.
    void onChange(QWidget* control, std::function<void()> handler);

    // ---- columns
    // The spec's column of Tv1 (AddColumn: named "v1" + field unless the
    // spec names it).
    grid::Column* addColumn(const ColumnSpec& column);
    // The columns in order, read-only.
    void applyColumns(const std::vector<ColumnSpec>& columns);

    // ---- query and rows
    // Replaces ADOQueryMain's statement, opens it and rebuilds CDS_Main.
    void runQuery(const std::string& sql, const std::vector<std::pair<std::string, data::Value>>& params = {});
    // Rebuilds CDS_Main from the rows of ADOQueryMain that pass its filter.
    void reloadCds();
    // Only after a query: filters ADOQueryMain by Panel1 (equality tag 1,
    // substring tag 2) and rebuilds CDS_Main; runs no SQL.
    void filterRows();
    // Leaves a row (by its key, SPID unless set) out of CDS_Main until the
    // next query.
    void dropRow(const std::string& spid);
    void setRowKey(const char* field) { rowKey_ = field; }

    // ---- export and layout
    // The grid into an Excel file under the title, when the query has rows.
    void exportRows(const char* title);
    void restoreLayout();
    void storeLayout();

    // Runs the handler; an exception goes to the application's error display.
    void guarded(const std::function<void()>& handler) const;

private:
    ui::Form& window_;
    LayoutFile layout_;
    QGridLayout* panelGrid_;
    PanelLook look_;
    int panelCount_ = 0;
    std::set<std::string> dropped_;   // rows deleted here since the last query
    const char* rowKey_ = "SPID";
};

}  // namespace frame
