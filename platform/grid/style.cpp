/*
 * Finds styles by a linear search; each has its own allocation, so adding more does not move it.
 */
#include "style.h"

namespace grid {

Style& StyleRepository::add(const QString& name)
{
    for (auto& s : styles_) {
        // Overwriting in place keeps earlier pointers valid; they then see the blank style.
        if (s->name.compare(name, Qt::CaseInsensitive) == 0) {
            *s = Style{name, {}, {}, {}};
            return *s;
        }
    }
    styles_.push_back(std::make_unique<Style>(Style{name, {}, {}, {}}));
    return *styles_.back();
}

const Style* StyleRepository::find(const QString& name) const
{
    for (const auto& s : styles_)
        if (s->name.compare(name, Qt::CaseInsensitive) == 0)
            return s.get();
    return nullptr;
}

}  // namespace grid
