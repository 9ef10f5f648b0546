// A grid view over a data set: columns, editing that posts to the data set,
// footer and group summaries, grouping, sorting, styles and the focused row,
// which is the data set's cursor.
#pragma once

#include "column.h"
#include "style.h"
#include "summary.h"

#include "data/dataset.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAbstractItemModel;
class QMenu;
class QTreeView;

namespace grid {

class GridModel;
class GridTree;
class GridDelegate;
class FooterBar;

// Kinds of rows in the view's item model (RowKindRole).
enum class RowKind { Data, Group, GroupFooter };

// Extra roles of the view's item model, for code that walks it (export, tests).
enum Role {
    RowKindRole = 0x0100 + 1,   // int(RowKind)
    DataRowRole,                // data rows: position in the data set's filtered rows
    SummaryValueRole,           // group footers: the column's summary as double or qlonglong
    SummaryFormatRole,          // group footers: the column's summary pattern
};

class GridView : public QWidget {
    Q_OBJECT

public:
    using RowStyle = std::function<const Style*(int row)>;
    using RowReadOnly = std::function<bool(int row)>;

    explicit GridView(QWidget* parent = nullptr);
    ~GridView() override;

    // The data set is not owned: unbind it (setDataSet(nullptr)) or delete the
    // view before the data set goes.
    void setDataSet(data::DataSet* ds);
    data::DataSet* dataSet() const { return ds_; }

    // Columns, in their order on screen.
    Column* addColumn(const QString& fieldName, const QString& caption = QString(), const QString& name = QString());
    void removeColumn(Column* column);
    void clearColumns();
    int columnCount() const { return int(columns_.size()); }
    Column* column(int index) const;
    QList<Column*> columns() const;
    Column* columnByName(const QString& name) const;     // letter case ignored
    Column* columnByField(const QString& field) const;   // letter case ignored

    // Options
    bool isEditable() const { return editable_; }
    void setEditable(bool on);
    bool cellSelect() const { return cellSelect_; }       // off: whole rows, nothing editable
    void setCellSelect(bool on);
    bool isFooterVisible() const { return footerVisible_; }
    void setFooterVisible(bool on);
    bool groupFootersVisible() const { return groupFooters_; }
    void setGroupFootersVisible(bool on);
    bool enterToNextCell() const { return enterNext_; }
    void setEnterToNextCell(bool on) { enterNext_ = on; }
    bool incSearch() const { return incSearch_; }
    void setIncSearch(bool on) { incSearch_ = on; }
    bool sortingByHeader() const { return sortingByHeader_; }   // a header click sorts
    void setSortingByHeader(bool on) { sortingByHeader_ = on; }
    bool userGrouping() const { return userGrouping_; }         // the header menu offers grouping
    void setUserGrouping(bool on) { userGrouping_ = on; }
    bool columnCustomization() const { return customization_; } // moving, showing and hiding columns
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
    int summaryGroupCount() const { return int(summaryGroups_.size()); }
    SummaryGroup& summaryGroup(int i) { return *summaryGroups_.at(size_t(i)); }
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

    // Changes between beginUpdate and endUpdate rebuild the rows once.
    void beginUpdate();
    void endUpdate();

    QTreeView* treeView() const;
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

private:
    friend class Column;
    friend class SummaryGroup;
    friend class GridModel;
    friend class GridTree;
    friend class GridDelegate;
    friend class FooterBar;

    enum Change { CaptionChange, VisibleChange, WidthChange, LookChange, SummaryChange, BindingChange };

    void columnChanged(Column* column, Change what);
    void summariesChanged();
    void setColumnSort(Column* column, SortOrder order);
    void setColumnGroup(Column* column, int level);
    void requestRebuild();
    void requestReshape();
    void applyColumnSections(const QList<Column*>& visualOrder);
    void applyPalette();
    void beforeRebuild();
    void afterRebuild();
    void syncCurrentFromDataSet(bool reveal);
    void currentIndexChanged(const QModelIndex& current);
    void moveToNextCell();
    bool canOpenEditor(int row, const Column* column) const;
    bool commitValue(int row, Column* column, data::Value v);
    bool parseCellText(const Column* column, const QString& text, data::Value& out, QString& error) const;
    void headerClicked(int logical);
    void showHeaderMenu(const QPoint& pos);
    Column* logicalColumn(int logical) const;
    int firstFocusableColumn() const;   // logical, -1 when none
    QString groupRowText(int level, const data::Value& key, const std::vector<int>& rows) const;
    std::vector<const SummaryItem*> groupRowItems(const Column* groupColumn) const;
    data::Value groupFooterValue(int level, const std::vector<int>& rows, const Column* column, QString* format) const;
    data::Value summaryValue(const std::vector<int>& rows, const Column* column, SummaryKind kind) const;
    void updateFooter();

    data::DataSet* ds_ = nullptr;
    std::vector<Column*> columns_;   // the item model's column order
    std::vector<std::unique_ptr<SummaryGroup>> summaryGroups_;
    GridTree* tree_;
    GridModel* model_;
    GridDelegate* delegate_;
    FooterBar* footer_;
    QPointer<QMenu> popupMenu_;
    bool editable_ = true;
    bool cellSelect_ = true;
    bool footerVisible_ = false;
    bool groupFooters_ = true;
    bool enterNext_ = false;
    bool incSearch_ = true;
    bool sortingByHeader_ = true;
    bool userGrouping_ = false;
    bool customization_ = true;
    std::optional<Style> headerStyle_;
    std::optional<Style> selectionStyle_;
    RowStyle rowStyle_;
    RowReadOnly rowReadOnly_;
    int updateDepth_ = 0;
    bool rebuildPending_ = false;
    bool reshapePending_ = false;
    int syncing_ = 0;
    int arranging_ = 0;
    QStringList expanded_;           // key paths of expanded groups across rebuilds
    int focusColumn_ = -1;           // logical column kept across rebuilds
    mutable int footerGen_ = -1;     // footer values of the model's generation
    mutable std::vector<std::optional<data::Value>> footerCache_;
};

}  // namespace grid
