// Texts of the sources (UTF-8 literals, names from the tables) as QStrings.
#pragma once

#include <QString>

namespace ui {

inline QString u8(const char* s) { return QString::fromUtf8(s); }

}  // namespace ui
