// Export of a grid view to a spreadsheet file (.xlsx).
#pragma once

#include <QString>

namespace grid {

class GridView;

// Writes the view's shown columns in their order with the captions as the
// header row, every row with all groups expanded (group rows and group
// footers as the view has them), numbers as the stored numbers in the
// screen's number formats, dates as dates, and the footer summaries as the
// last row, labelled 合计. Throws std::runtime_error on failure; an
// existing file at the path is replaced only by a complete export.
void exportXlsx(const GridView& view, const QString& path);

}  // namespace grid
