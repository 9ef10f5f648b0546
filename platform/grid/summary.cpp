/*
 * Keeps a group's summary items and linked columns, and reports edits to the attached view through
 * changed().
 */
#include "summary.h"

#include "gridview_p.h"

#include <algorithm>

namespace grid {

// The returned reference holds until the items change again: a later addItem() may move the
// vector's storage.
SummaryItem& SummaryGroup::addItem(Column* column, SummaryKind kind, const QString& format, SummaryPosition position)
{
    items_.push_back({column, kind, format, position});
    changed();
    return items_.back();
}

void SummaryGroup::clearItems()
{
    items_.clear();
    changed();
}

void SummaryGroup::addLink(Column* column)
{
    // A null or already linked column changes nothing and does not notify the view.
    if (column && !isLinked(column)) {
        links_.push_back(column);
        changed();
    }
}

void SummaryGroup::removeLink(Column* column)
{
    links_.erase(std::remove(links_.begin(), links_.end(), column), links_.end());
    changed();
}

void SummaryGroup::clearLinks()
{
    links_.clear();
    changed();
}

bool SummaryGroup::isLinked(const Column* column) const
{
    return std::find(links_.begin(), links_.end(), column) != links_.end();
}

// Removes both the links and the items, so that neither list keeps a pointer to the column.
void SummaryGroup::forget(Column* column)
{
    links_.erase(std::remove(links_.begin(), links_.end(), column), links_.end());
    items_.erase(std::remove_if(items_.begin(), items_.end(), [column](const SummaryItem& i) { return i.column == column; }),
                 items_.end());
}

void SummaryGroup::changed()
{
    if (view_)
        GridViewPrivate::get(view_)->summariesChanged();
}

}  // namespace grid
