// Summary groups of a view: which summaries a group row and a group footer
// show when the view is grouped by one of the group's linked columns.
#pragma once

#include "column.h"

#include <vector>

namespace grid {

enum class SummaryPosition { GroupRow, GroupFooter };

struct SummaryItem {
    Column* column = nullptr;
    SummaryKind kind = SummaryKind::Sum;
    QString format;      // formatFloat pattern; may carry text, e.g. "数量小计=#,0.0"
    SummaryPosition position = SummaryPosition::GroupRow;
};

// A group applies to the grouping levels whose column it links; a group
// without links applies to grouping columns that no group links.
class SummaryGroup {
public:
    explicit SummaryGroup(GridView* view) : view_(view) {}

    SummaryItem& addItem(Column* column, SummaryKind kind, const QString& format = QString(),
                         SummaryPosition position = SummaryPosition::GroupRow);
    void clearItems();
    const std::vector<SummaryItem>& items() const { return items_; }

    void addLink(Column* column);
    void removeLink(Column* column);
    void clearLinks();
    bool isLinked(const Column* column) const;
    const std::vector<Column*>& links() const { return links_; }

private:
    friend class GridView;
    void forget(Column* column);   // the column is being removed from the view
    void changed();

    GridView* view_;
    std::vector<SummaryItem> items_;
    std::vector<Column*> links_;
};

}  // namespace grid
