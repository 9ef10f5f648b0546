// The skeleton of the warehouse's list windows: a tool bar, a filter panel
// whose controls narrow the rows of the last query in memory, a read-only
// grid over the client data set CDS_Main, a layout file restored on show
// and stored by 关闭, and the Excel export. The stock lists and the receipt
// and issue lists build on it; each adds its buttons, filter controls and
// columns from its own table of differences.
#pragma once

#include "data/query.h"
#include "grid/gridview.h"
#include "ui/Controls.h"
#include "ui/Form.h"

#include <QGridLayout>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace lists {

// A grid column of a list.
struct ColumnDef {
    const char* field;
    const char* caption;
    int width;
    bool visible = true;
};

// A filter control of Panel1 (tag 2): an edit, or a drop-down list of the
// items with an empty entry first when it has items.
struct FilterControl {
    const char* name;   // objectName: the field it filters
    const char* label;
    std::vector<const char*> items;
};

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

// Layout/<group>/<name>.dbg
struct LayoutFile {
    const char* group;
    const char* name;
};

}  // namespace lists

class TListWindow : public ui::Form {
    Q_OBJECT
public:
    ~TListWindow() override;

    ui::ToolBar* ToolBar1;
    ui::Panel* Panel1;
    QWidget* cxGrid2;
    grid::GridView* Tv1;
    data::Query ADOQueryMain;
    data::DataSet CDS_Main;

protected:
    TListWindow(ui::Application& app, QWidget* owner, const char* caption, const lists::LayoutFile& layout);

    // A button of ToolBar1 whose click runs the handler; a failure goes to
    // the application's error display.
    ui::ToolButton* addTool(const char* name, const char* caption, int glyph, std::function<void()> handler);
    // A labelled control of Panel1, six to a row, after those placed before.
    void addPanelControl(const QString& label, QWidget* control);
    QWidget* addFilter(const lists::FilterControl& filter);
    // The handler runs (guarded) whenever the control's text changes.
    void onChange(QWidget* control, std::function<void()> handler);
    grid::Column* addColumn(const lists::ColumnDef& column);

    // Replaces ADOQueryMain's statement, opens it and rebuilds CDS_Main.
    void runQuery(const std::string& sql, const std::vector<std::pair<std::string, data::Value>>& params = {});
    // Rebuilds CDS_Main from the rows of ADOQueryMain that pass its filter.
    void reloadCds();
    // Only after a query: filters ADOQueryMain by Panel1 (equality tag 1,
    // substring tag 2) and rebuilds CDS_Main; runs no SQL.
    void filterRows();
    // Leaves a line out of CDS_Main from now until the next query.
    void dropRow(const std::string& spid);
    // The grid into an Excel file under the title, when the query has rows.
    void exportRows(const char* title);
    void restoreLayout();
    void storeLayout();

    template <class F>
    void guarded(F&& handler)
    {
        try {
            handler();
        } catch (const std::exception& e) {
            application().showException(e);
        }
    }

    void FormClose(ui::CloseAction& action) override;

private:
    lists::LayoutFile layout_;
    QGridLayout* panelGrid_;
    int panelCount_ = 0;
    std::set<std::string> dropped_;   // lines deleted here since the last query
};
