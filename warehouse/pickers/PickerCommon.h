// Pieces that the modal pickers of the module share: their tool bar, their
// filter panels, their grids' look, and the steps that fill a client data set
// from a query.
#pragma once

#include "data/query.h"
#include "grid/gridview.h"
#include "ui/Controls.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <string>

class QGridLayout;

namespace picker {

// Disables a data set's controls for the life of the guard: the controls are
// enabled again also when a step in between throws.
class ControlsDisabled {
public:
    explicit ControlsDisabled(data::DataSet& ds) : ds_(ds) { ds_.disableControls(); }
    ~ControlsDisabled() { ds_.enableControls(); }
    ControlsDisabled(const ControlsDisabled&) = delete;
    ControlsDisabled& operator=(const ControlsDisabled&) = delete;

private:
    data::DataSet& ds_;
};

// The tool bar of a picker with the module's glyphs.
ui::ToolBar* newToolBar(QWidget* parent);

// One filter control of a panel: a plain edit, or a drop-down list when it
// has items (an item "" is the entry that sets no condition).
struct FilterField {
    const char* name;     // the control's name = the column it filters
    const char* label;
    int tag = 2;          // 1 equality, 2 substring
    QStringList items = {};
};

// Lays labelled filter controls on a panel, `perRow` pairs a row. The
// controls are direct children of the panel, in the order given, as
// BuildPanelFilter reads them.
class FilterPanel {
public:
    FilterPanel(ui::Panel* panel, int perRow);
    QWidget* add(const FilterField& field);
    // Calls fn on every change of the control's text.
    static void onChange(QWidget* control, QObject* context, const std::function<void()>& fn);

private:
    ui::Panel* panel_;
    QGridLayout* layout_;
    int perRow_;
    int count_ = 0;
};

// Calls fn on Enter in each edit.
void onEnter(std::initializer_list<QLineEdit*> edits, QObject* context, const std::function<void()>& fn);

// A left click (button released) on the widget.
void onClick(QWidget* widget, const std::function<void()>& fn);

// A double click anywhere on the view's rows area, also below the last row.
void onViewDoubleClick(grid::GridView* view, const std::function<void()>& fn);

// Header style by name, selection and search style SHuangSe.
void styleGrid(grid::GridView& view, const char* headerStyle);

// The tick column "选择" on Ssel: a check box that posts at once.
grid::Column* addTickColumn(grid::GridView& view);

// Puts the window in the middle of the screen.
void centreOnScreen(QWidget* window);

// Rebuilds the client data set from the query's rows that pass its filter.
void rebuildCds(data::DataSet& query, data::DataSet& cds);

// Filter run of a picker: only while the query is open, the panel's
// condition (equality tag 1, substring tag 2) becomes the query's filter and
// the client data set is rebuilt from the rows that pass it.
void filterFromPanel(QWidget* panel, data::Query& query, data::DataSet& cds);

// Appends "and <column> like :<param>" with the pattern %text% when the
// edit's trimmed text is not empty.
void addLikeCondition(data::Query& query, const std::string& column, const std::string& param,
                      const QLineEdit* edit);

}  // namespace picker
