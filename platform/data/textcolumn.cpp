/*
 * Copies one text of each row into a single byte buffer and remembers where it lies and which row
 * it came from.
 */
#include "textcolumn.h"

#include <cstring>
#include <limits>

namespace data {

namespace {
// Past this the column is built again, letting go of the blocks it holds.
constexpr std::size_t kMostPins = 64;
constexpr std::size_t kTypicalText = 16;
}

void TextColumn::prepare(std::size_t rows)
{
    // bytes_ only grows between rebuilds, so a text stored over an older one leaves the old bytes
    // behind. With 10,000 entries the column is emptied after more than 6,024 such stores.
    if (reread_ > entries_.size() / 2 + 1024 || pins_.size() > kMostPins
        || bytes_.size() > std::numeric_limits<std::uint32_t>::max() / 2) {
        entries_.clear();
        bytes_.clear();
        reread_ = 0;
        pins_.clear();
        pinned_.clear();
        lastBlock_ = nullptr;
    }
    if (entries_.empty())
        bytes_.reserve(rows * kTypicalText);
    entries_.resize(rows);
}

std::string_view TextColumn::store(std::size_t r, const RowRef& row, const std::string_view* text)
{
    Entry& e = entries_[r];
    if (e.row)
        ++reread_;
    pin(row);
    e.row = row.get();
    if (!text || bytes_.size() + text->size() >= kNotText) {
        e.size = kNotText;
        return {};
    }
    e.at = std::uint32_t(bytes_.size());
    e.size = std::uint32_t(text->size());
    bytes_.insert(bytes_.end(), text->begin(), text->end());
    // The view lasts only until a later store, which may move the buffer.
    return std::string_view(bytes_.data() + e.at, e.size);
}

void TextColumn::pin(const RowRef& row)
{
    const void* b = row.block();
    if (b == lastBlock_)
        return;
    lastBlock_ = b;
    if (pinned_.insert(b).second)
        pins_.push_back(row);
}

}  // namespace data
