// The warehouse's list windows: a form on the frame's list skeleton
// (frame::ListCore) whose layout file is restored on show and stored by 关闭.
// The stock lists and the receipt and issue lists build on it; each adds its
// buttons, filter controls and columns from its own table of differences.
#pragma once

#include "frame/ListCore.h"

#include "data/query.h"
#include "grid/gridview.h"
#include "ui/Controls.h"
#include "ui/Form.h"

#include <functional>
#include <string>
#include <vector>

namespace lists {

using ColumnDef = frame::ColumnSpec;
using FilterControl = frame::FilterSpec;
using LayoutFile = frame::LayoutFile;

// Computed columns of the movement lines (alias A) that several lists show.
// A name of a custom list may be repeated: the English name is the first
// row's by number, so the list never fails.
inline constexpr char kEnglishName[] =
    "SPEName=(select top 1 Note from KH_ZDY where Type='PBName' and ZDYName=A.SPName order by ZDYNo)";
inline constexpr char kOrderNo[] = "OrderNo=(select OrderNo from JYOrder_Main where MainId=A.OrdMainIdRK)";
// The order line a parcel belongs to.
inline constexpr const char* kParcelOrderLine[] = {
    "SOrddefstr1=(select SOrddefstr1 from JYOrder_Sub where SubId=A.OrdSubIdRK)",
    "PRTColor=(select PRTColor from JYOrder_Sub where SubId=A.OrdSubIdRK)",
    "PRTHX=(select PRTHX from JYOrder_Sub where SubId=A.OrdSubIdRK)",
};

}  // namespace lists

class TListWindow : public ui::Form {
    Q_OBJECT
public:
    ~TListWindow() override;

protected:
    frame::ListCore core_;

public:
    ui::ToolBar* ToolBar1;
    ui::Panel* Panel1;
    QWidget* cxGrid2;
    grid::GridView* Tv1;
    data::Query& ADOQueryMain;
    data::DataSet& CDS_Main;

protected:
    TListWindow(ui::Application& app, QWidget* owner, const char* caption, const lists::LayoutFile& layout);

    ui::ToolButton* addTool(const char* name, const char* caption, int glyph, std::function<void()> handler)
    {
        return core_.addTool(name, caption, glyph, std::move(handler));
    }
    void addPanelControl(const QString& label, QWidget* control) { core_.addPanelControl(label, control); }
    QWidget* addFilter(const lists::FilterControl& filter) { return core_.addFilter(filter); }
    void onChange(QWidget* control, std::function<void()> handler) { core_.onChange(control, std::move(handler)); }
    grid::Column* addColumn(const lists::ColumnDef& column) { return core_.addColumn(column); }
    void runQuery(const std::string& sql, const std::vector<std::pair<std::string, data::Value>>& params = {})
    {
        core_.runQuery(sql, params);
    }
    void reloadCds() { core_.reloadCds(); }
    void filterRows() { core_.filterRows(); }
    void dropRow(const std::string& spid) { core_.dropRow(spid); }
    void exportRows(const char* title) { core_.exportRows(title); }
    void restoreLayout() { core_.restoreLayout(); }
    void storeLayout() { core_.storeLayout(); }

    template <class F>
    void guarded(F&& handler)
    {
        core_.guarded(std::forward<F>(handler));
    }

    void FormClose(ui::CloseAction& action) override;
};
