// The private part of a grid view: its state and the work behind its public
// functions. The item model, the delegate, the rows widgets and the footer reach the
// view through it. Internal to the grid library.
#pragma once

#include "gridmodel.h"
#include "gridview.h"

#include <QPointer>
#include <QStringList>

#include <optional>

class QMenu;

namespace grid {

class GridModel;
class GridRows;
class GridTree;
class GridTable;
class GridDelegate;
class FooterBar;

class GridViewPrivate {
public:
    explicit GridViewPrivate(GridView* view) : q(view) {}
    static GridViewPrivate* get(GridView* view) { return view->d.get(); }

    void build();   // the rows widgets, model, delegate and footer, and their wiring

    enum Change { CaptionChange, VisibleChange, WidthChange, LookChange, SummaryChange, BindingChange };

    void columnChanged(Column* column, Change what);
    void summariesChanged();
    void setColumnSort(Column* column, SortOrder order);
    void setColumnGroup(Column* column, int level);
    void requestRebuild();
    void requestReshape();
    void applyColumnSections(const QList<Column*>& visualOrder);
    void applyPalette();
    void showRows(bool grouped);
    void applyHeaderMarks();
    void beforeRebuild();
    void keepExpanded();
    void afterRebuild();
    void syncCurrentFromDataSet(bool reveal, bool afterReset = false);
    void currentIndexChanged(const QModelIndex& current);
    void moveToNextCell();
    bool canOpenEditor(int row, const Column* column) const;
    bool canOpenEditor(int row, const Column* column, int field) const;   // the column's field known
    bool commitValue(int row, Column* column, data::Value v);
    bool parseCellText(const Column* column, const QString& text, data::Value& out, QString& error) const;
    void headerClicked(int logical);
    void showHeaderMenu(const QPoint& pos);
    Column* logicalColumn(int logical) const;
    int firstFocusableColumn() const;   // logical, -1 when none
    QString groupRowText(int level, const data::Value& key, const std::vector<int>& rows) const;
    std::vector<const SummaryItem*> groupRowItems(const Column* groupColumn) const;
    data::Value groupFooterValue(int level, const std::vector<int>& rows, const Column* column, QString* format) const;
    std::vector<double> sums(Rows rows, const std::vector<int>& fields) const;
    data::Value summaryValue(Rows rows, const Column* column, SummaryKind kind) const;
    void computeFooter() const;
    void updateFooter();
    void fitWidths();                   // see Column::width
    bool fittedToRows() const { return fitted_ == Fitted::Rows; }
    void keepWidth(Column* column) { column->widthKept_ = true; }

    GridView* const q;
    data::DataSet* ds_ = nullptr;
    std::vector<Column*> columns_;   // the item model's column order
    std::vector<std::unique_ptr<SummaryGroup>> summaryGroups_;
    GridRows* rows_ = nullptr;      // the widget on screen: table_ or tree_
    GridTree* tree_ = nullptr;
    GridTable* table_ = nullptr;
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
    GridView::RowStyle rowStyle_;
    GridView::RowReadOnly rowReadOnly_;
    int updateDepth_ = 0;
    bool rebuildPending_ = false;
    bool reshapePending_ = false;
    int syncing_ = 0;
    int arranging_ = 0;
    QStringList expanded_;           // key paths of expanded groups across rebuilds
    enum class Fitted { Nothing, Captions, Rows };
    Fitted fitted_ = Fitted::Nothing;  // how far column widths were fitted
    int fittedTotal_ = -1;             // the data set's rows, filtered or not, at the last fit
    int focusColumn_ = -1;           // logical column kept across rebuilds
    mutable int footerGen_ = -1;     // footer values of the model's generation
    mutable std::vector<data::Value> footerCache_;
};

}  // namespace grid
