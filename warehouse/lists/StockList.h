// The stock lists of the warehouses: the open parcels of one warehouse, and
// the awaiting-inspection stock summed per order and product. One window
// class; each list is a row of differences (its warehouse, parcels or
// summary, captions, layout file and export title) held by its own unit.
#pragma once

#include "ListWindow.h"
#include "Store.h"

#include <string>
#include <vector>

namespace stock {

struct ListKind {
    Store store;
    bool summary = false;      // the stock summed per order and product, not the parcels
    const char* caption = nullptr;  // while the window is built; the export sets the host's
    const char* layoutName = nullptr;  // in the warehouse's layout folder
    const char* exportTitle = nullptr;
};

using lists::ColumnDef;
using lists::FilterControl;

// The stock statement of a list, added to the query with the parameters of
// its stock condition; the grid columns and the filter controls of a list. A
// filter control that is not immediate runs nothing as it changes.
void stockQuery(data::Query& query, const ListKind& def);
std::vector<ColumnDef> columns(const ListKind& def);
std::vector<FilterControl> filters(const ListKind& def);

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
