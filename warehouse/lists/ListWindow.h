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

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace lists {

using ColumnDef = frame::ColumnSpec;
using FilterControl = frame::FilterSpec;
using LayoutFile = frame::LayoutFile;

// Computed columns of the movement lines (alias A) that several lists show,
// each with the join that brings it (aliases E, M and S are taken here).
// A name of a custom list may be repeated: the English name is the first
// row's by number, so the list never fails and no line is doubled.
struct Companion {
    const char* column;
    const char* join;
};
inline constexpr char kEnglishNameJoin[] =
    "left join (select K.ZDYName, K.Note from KH_ZDY K join (select ZDYName, min(ZDYNo) as ZDYNo from KH_ZDY "
    "where Type='PBName' group by ZDYName) F on F.ZDYNo=K.ZDYNo) E on E.ZDYName=A.SPName";
inline constexpr Companion kEnglishName{"SPEName=E.Note", kEnglishNameJoin};
inline constexpr Companion kOrderNo{"OrderNo=M.OrderNo", "left join JYOrder_Main M on M.MainId=A.OrdMainIdRK"};
// The order line a parcel belongs to.
inline constexpr char kParcelLineJoin[] = "left join JYOrder_Sub S on S.SubId=A.OrdSubIdRK";
inline constexpr Companion kParcelOrderLine[] = {
    {"SOrddefstr1=S.SOrddefstr1", kParcelLineJoin},
    {"PRTColor=S.PRTColor", kParcelLineJoin},
    {"PRTHX=S.PRTHX", kParcelLineJoin},
};

// "select A.*" with the companions, "from CK_SXPB_CR A", then each join once.
class MovementSelect {
public:
    void add(const Companion& c)
    {
        add(c.column);
        if (std::find(joins_.begin(), joins_.end(), std::string(c.join)) == joins_.end())
            joins_.push_back(c.join);
    }
    void add(const char* column) { columns_ += std::string(",\n  ") + column; }
    void join(const char* join) { joins_.push_back(join); }
    std::string text() const
    {
        std::string sql = "select A.*" + columns_ + "\nfrom CK_SXPB_CR A";
        for (const std::string& j : joins_)
            sql += "\n" + j;
        return sql;
    }

private:
    std::string columns_;
    std::vector<std::string> joins_;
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
    void runQuery(const std::function<void(data::Query&)>& build) { core_.runQuery(build); }
    void reloadCds() { core_.reloadCds(); }
    void filterRows() { core_.filterRows(); }
    void dropRow(const std::string& spid) { core_.dropRow(spid); }
    // The field that names a row for dropRow (SPID unless a list says otherwise).
    void setRowKey(const char* field) { core_.setRowKey(field); }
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
