#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <utility>

namespace data {

// Statement texts as a connection's engine takes them, translated once: a
// list that a window runs again and again costs its parse only the first
// time. At most a thousand or so are kept; when full, it starts over. A
// translation that throws keeps nothing.
template <class Translation>
class KeptTranslations {
public:
    template <class Translate>
    const Translation& get(const std::string& text, Translate&& translate)
    {
        if (auto it = kept_.find(text); it != kept_.end())
            return it->second;
        Translation t = translate();
        if (kept_.size() >= kMost)
            kept_.clear();
        return kept_.emplace(text, std::move(t)).first->second;
    }
    void clear() { kept_.clear(); }

private:
    static constexpr std::size_t kMost = 1024;
    std::unordered_map<std::string, Translation> kept_;
};

}  // namespace data
