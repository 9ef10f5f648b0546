// Named looks of grid parts: header, selection, rows, columns.
#pragma once

#include <QColor>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace grid {

// What a style sets; an unset member leaves the part's own look.
struct Style {
    QString name;
    std::optional<QColor> background;
    std::optional<QColor> textColor;
    std::optional<bool> bold;
};

// The styles of a data module, found by name (letter case ignored). The
// repository owns them; pointers stay valid while it lives.
class StyleRepository {
public:
    Style& add(const QString& name);      // replaces a style of the same name
    const Style* find(const QString& name) const;
    int count() const { return int(styles_.size()); }

private:
    std::vector<std::unique_ptr<Style>> styles_;
};

}  // namespace grid
