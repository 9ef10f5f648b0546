// The column specs of the module's money lists (statements, receivable
// detail, order cost): 90 wide unless the table says otherwise.
#pragma once

#include "frame/Specs.h"

namespace moneylist {

inline constexpr int kColumnWidth = 90;

inline frame::ColumnSpec Column(const char* field, const char* caption, int width = kColumnWidth)
{
    return {field, caption, width};
}

// A column with a footer sum.
inline frame::ColumnSpec Summed(const char* field, const char* caption)
{
    return {field, caption, kColumnWidth, true, frame::Footer::Sum};
}

}  // namespace moneylist
