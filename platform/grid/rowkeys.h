// Keys on a grid's rows that a window binds to an action of its own.
#pragma once

#include <functional>

namespace grid {

class GridView;

// Calls fn on Enter or Return (keypad too, no other modifier) on the view's
// rows while a data row is focused; the key goes no further. An open cell
// editor takes the key first, so Enter there still ends the edit.
void onRowsEnter(GridView* view, const std::function<void()>& fn);

}  // namespace grid
