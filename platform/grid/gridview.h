// A grid view over a data set: columns, editing that posts to the data set,
// footer and group summaries, grouping, sorting, styles and the focused row,
// which is the data set's cursor.
#pragma once

#include "column.h"
#include "style.h"
#include "summary.h"

#include "data/dataset.h"
#include "ui/PendingInput.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QAbstractItemModel;
class QMenu;
class QAbstractItemView;
class QHeaderView;

namespace grid {

class GridViewPrivate;

// Kinds of rows in the view's item model (RowKindRole).
enum class RowKind { Data, Group, GroupFooter };

// Extra roles of the view's item model, for code that walks it (export, tests).
enum Role {
    RowKindRole = 0x0100 + 1,   // int(RowKind)
    DataRowRole,                // data rows: position in the data set's filtered rows
    SummaryValueRole,           // group footers: the column's summary as double or qlonglong
    SummaryFormatRole,          // group footers: the column's summary pattern
};

// Its open cell editor is the form's typed input (ui::PendingInput): every
// button and menu of the form posts it first.
class GridView : public QWidget, public ui::PendingInput {
    Q_OBJECT

public:
    using RowStyle = std::function<const Style*(int row)>;
    using RowReadOnly = std::function<bool(int row)>;

    explicit GridView(QWidget* parent = nullptr);
    ~GridView() override;

    // The data set is not owned: unbind it (setDataSet(nullptr)) or delete the
    // view before the data set goes.
    void setDataSet(data::DataSet* ds);
    data::DataSet* dataSet() const;

    // Columns, in their order on screen.
    Column* addColumn(const QString& fieldName, const QString& caption = QString(), const QString& name = QString());
    void removeColumn(Column* column);
    void clearColumns();
    int columnCount() const;
    Column* column(int index) const;
    QList<Column*> columns() const;
    Column* columnByName(const QString& name) const;     // letter case ignored
    Column* columnByField(const QString& field) const;   // letter case ignored

    // Options
    bool isEditable() const;
    void setEditable(bool on);
    bool cellSelect() const;       // off: whole rows, nothing editable
    void setCellSelect(bool on);
    bool isFooterVisible() const;
    void setFooterVisible(bool on);
    bool groupFootersVisible() const;
    void setGroupFootersVisible(bool on);
    bool enterToNextCell() const;
    void setEnterToNextCell(bool on);
    bool incSearch() const;
    void setIncSearch(bool on);
    bool sortingByHeader() const;   // a header click sorts
    void setSortingByHeader(bool on);
    bool userGrouping() const;         // the header menu offers grouping
    void setUserGrouping(bool on);
    bool columnCustomization() const; // moving, showing and hiding columns
    void setColumnCustomization(bool on);

    // Styles
    void setHeaderStyle(const Style& s);
    void setSelectionStyle(const Style& s);
    void setRowStyle(RowStyle fn);          // asked whenever a data row is painted
    void setRowReadOnly(RowReadOnly fn);    // true: the row refuses edits

    // Grouping and sorting
    QList<Column*> groupedColumns() const;  // by level
    bool isGrouped() const { return !groupedColumns().isEmpty(); }
    void groupBy(Column* column);           // adds a level
    void clearGrouping();
    QList<Column*> sortedColumns() const;   // by sort index
    void clearSorting();
    void expandAll();
    void collapseAll();

    // Summary groups (group rows and group footers)
    SummaryGroup& addSummaryGroup();
    int summaryGroupCount() const;
    SummaryGroup& summaryGroup(int i);
    void clearSummaryGroups();

    // Footer: sums rounded to 4 decimals, counts of rows; null with no rows.
    data::Value footerValue(const Column* column) const;
    QString footerText(const Column* column) const;

    // Rows are positions among the data set's filtered rows.
    int focusedRow() const;
    void setFocusedRow(int row);
    Column* focusedColumn() const;
    void setFocusedColumn(Column* column);
    data::Value value(int row, const Column* column) const;
    QString displayText(int row, const Column* column) const;

    // Editing as the user does it; false when the cell refuses.
    bool canEdit(int row, const Column* column) const;          // the value can be changed
    bool setCellText(int row, Column* column, const QString& text);
    bool toggleCheck(int row, Column* column);
    bool pressButton(int row, Column* column);
    bool showEditor();                                          // on the focused cell
    // Posts what the open cell editor holds, as leaving the cell does;
    // false when the grid cannot read it (the editor stays open).
    bool postEditor();
    bool postInput() override { return postEditor(); }

    // Changes between beginUpdate and endUpdate rebuild the rows once.
    void beginUpdate();
    void endUpdate();

    // The widget showing the rows: a table while ungrouped, a tree while
    // grouped. Grouping on or off changes it.
    QAbstractItemView* rowsView() const;
    QHeaderView* header() const;
    QAbstractItemModel* model() const;
    int modelColumn(const Column* column) const;   // column of the item model
    // The header's pop-up menu for a column (or none): sorting, grouping and
    // the columns offered for customisation. The caller owns it.
    QMenu* createHeaderMenu(Column* at, QWidget* parent = nullptr);
    void setPopupMenu(QMenu* menu);    // shown on a right click over the rows

signals:
    void doubleClicked();                                // on a data row
    void cellDoubleClicked(grid::Column* column, int row);
    void mousePressed(Qt::MouseButton button);           // after the row takes the focus, before the click acts
    void editCommitted(grid::Column* column, const QString& fieldName);   // an edited cell was posted
    void editFailed(grid::Column* column, const QString& message);
    void buttonClicked(grid::Column* column);
    void focusedRowChanged(int row);

protected:
    void showEvent(QShowEvent* event) override;

private:
    friend class GridViewPrivate;
    std::unique_ptr<GridViewPrivate> d;
};

}  // namespace grid
