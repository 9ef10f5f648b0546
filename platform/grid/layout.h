// Layout files of grid views: column order, widths, visibility, sorting,
// grouping and summaries, in an INI file of our own.
#pragma once

#include <QString>

namespace grid {

class GridView;

// Writes the layout; the file's folder must exist. Throws std::runtime_error
// with the clerk's text (ui::CannotWriteText) when the file cannot be written
// (an existing file is then left as it was).
void saveLayout(const GridView& view, const QString& path);

// Applies a stored layout. Columns are matched by name (the field name for a
// column without one); columns of the file the view does not have are
// ignored, and columns the file lacks keep their settings and place. False
// when the file does not exist; throws std::runtime_error when it cannot be read.
bool restoreLayout(GridView& view, const QString& path);

}  // namespace grid
