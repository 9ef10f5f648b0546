// The stock lists of the warehouses: the open parcels of one warehouse, and
// the awaiting-inspection stock summed per order and product. One window
// class; each list is a row of differences (its content, captions, layout
// file and export title) held by its own unit.
#pragma once

#include "ListWindow.h"

#include <string>
#include <vector>

namespace stock {

// What a list shows: the parcels of one warehouse, or the summary.
enum class Content { GreyCloth, Outsourced, Inspection, InspectionSummary };

struct ListKind {
    Content content;
    const char* caption;       // while the window is built; the export sets the host's
    const char* layoutGroup;   // Layout/<group>/<name>.dbg
    const char* layoutName;
    const char* exportTitle;
};

using lists::ColumnDef;

// A filter control of a list: an edit, or a drop-down list of the items
// (with an empty entry first) when it has items.
struct FilterDef {
    const char* name;    // the field it filters
    const char* label;
    std::vector<const char*> items;
    bool immediate;      // filters as its text changes
};

// The stock statement, the grid columns and the filter controls of a content.
std::string stockSql(Content content);
std::vector<ColumnDef> columns(Content content);
std::vector<FilterDef> filters(Content content);

}  // namespace stock

class TStockList : public TListWindow {
    Q_OBJECT
public:
    TStockList(ui::Application& app, QWidget* owner, const stock::ListKind& def);

    const stock::ListKind& definition() const { return def_; }

    // Runs the stock statement and refills CDS_Main.
    void InitGrid();

    void TBRafreshClick();
    void TBFindClick();
    void FactoryNameChange();
    void ToolButton2Click();
    void TBCloseClick();

    ui::ToolButton* TBRafresh;
    ui::ToolButton* TBFind;
    ui::ToolButton* ToolButton2;
    ui::ToolButton* TBClose;

protected:
    void FormShow() override;

private:
    const stock::ListKind& def_;
};
