// Pieces that the modal windows of the module share beyond the list
// skeleton (frame/ListCore.h): clicks, the tick column, centring, and the
// typed conditions of a query.
#pragma once

#include "data/query.h"
#include "grid/gridview.h"

#include <QLineEdit>

#include <functional>
#include <string>

namespace picker {

// A left click (button released) on the widget.
void onClick(QWidget* widget, const std::function<void()>& fn);

// A double click anywhere on the view's rows area, also below the last row.
void onViewDoubleClick(grid::GridView* view, const std::function<void()>& fn);

// The tick column "选择" on Ssel: a check box that posts at once.
grid::Column* addTickColumn(grid::GridView& view);

// Puts the window in the middle of the screen.
void centreOnScreen(QWidget* window);

// Appends "and <column> like :<param>" with the pattern %text% when the
// edit's trimmed text is not empty.
void addLikeCondition(data::Query& query, const std::string& column, const std::string& param,
                      const QLineEdit* edit);

}  // namespace picker
