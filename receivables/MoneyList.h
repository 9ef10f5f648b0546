// The list windows of the receivables module: a tool bar, a filter panel
// whose controls narrow the rows of the last query in memory, a grid over
// the client data set CDS_Main, a layout restored on show and stored by
// 关闭. The statements, the receivable detail windows and the order cost
// window build on it.
#pragma once

#include "data/query.h"
#include "grid/gridview.h"
#include "ui/Controls.h"
#include "ui/Form.h"

#include <QGridLayout>

#include <functional>
#include <string>
#include <utility>
#include <vector>

class QVBoxLayout;

namespace moneylist {

// Layout/<group>/<name>.dbg
struct LayoutFile {
    const char* group;
    const char* name;
};

// A client data set that lets its owner write a changed row before it is
// posted: the hook may change the new values; throwing keeps the edit.
class ClientDataSet : public data::DataSet {
public:
    using PostHook = std::function<void(const std::vector<data::Value>& before, std::vector<data::Value>& after)>;
    void setPostHook(PostHook hook) { hook_ = std::move(hook); }

protected:
    void beforePost(const std::vector<data::Value>& before, std::vector<data::Value>& after, bool inserting) override;

private:
    PostHook hook_;
};

}  // namespace moneylist

class TMoneyList : public ui::Form {
    Q_OBJECT
public:
    ~TMoneyList() override;

    ui::ToolBar* ToolBar1;
    ui::Panel* Panel1;
    grid::GridView* Tv1;
    data::Query ADOQueryMain;
    moneylist::ClientDataSet CDS_Main;
    data::Query ADOQueryTemp;

protected:
    TMoneyList(ui::Application& app, QWidget* owner, const char* caption, const moneylist::LayoutFile& layout);

    // A button of ToolBar1 whose click runs the handler; a failure goes to
    // the application's error display.
    ui::ToolButton* addTool(const char* name, const char* caption, int glyph, std::function<void()> handler);
    // A labelled control of Panel1, after those placed before; the label.
    ui::Label* addPanelControl(const QString& label, QWidget* control, int width = 110);
    ui::DateTimePicker* addDatePicker(const char* name);
    // The handler runs (guarded) whenever the control's text changes.
    void onChange(QWidget* control, std::function<void()> handler);
    void onEnter(QLineEdit* edit, std::function<void()> handler);
    grid::Column* addColumn(const char* field, const char* caption, bool sum = false);

    // Replaces ADOQueryMain's statement, opens it with the parameters (all
    // as texts) and rebuilds CDS_Main.
    void runQuery(const std::string& sql, const std::vector<std::pair<std::string, std::string>>& params);
    // Rebuilds CDS_Main from the rows of ADOQueryMain that pass its filter.
    void reloadCds();
    // Only after a query: filters ADOQueryMain by the text and rebuilds
    // CDS_Main; runs no SQL.
    void filterRows(const std::string& filter);
    // The panel's condition: equality for tag 1, substring for tag 2.
    std::string panelFilter();
    // The server's date, after its message the empty date.
    text::DateTime serverDate();
    void restoreLayout();
    void storeLayout();
    // The export field chooser over the grid's columns and the rows of
    // ADOQueryMain that its filter leaves, when the query has rows.
    void exportRows(const char* title);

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

    // The form's layout: tool bar, panel, then what the window adds.
    QVBoxLayout* body() const { return body_; }

private:
    moneylist::LayoutFile layout_;
    QVBoxLayout* body_;
    QGridLayout* panelGrid_;
    int panelCount_ = 0;
};

// Dates as the list procedures take them.
std::string DateText(const QDate& date);
QDate ToQDate(const text::DateTime& d);
