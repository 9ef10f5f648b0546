// One text field of a set's rows side by side, for filters that search it:
// a pass then reads a few contiguous bytes per row instead of the row.
#pragma once

#include "rowstore.h"

#include <cstdint>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace data {

// Entries are by storage row. Each remembers the row it was read from; where
// the set's row is another (edited, removed, reloaded) the caller reads the
// row again and stores it. The column keeps alive the blocks of the rows it
// remembers, so a remembered address never becomes another row's.
class TextColumn {
public:
    explicit TextColumn(int field) : field_(field) {}
    int field() const { return field_; }

    // Sizes the column to the set's rows; starts afresh when much of it has
    // been read again since it was built.
    void prepare(std::size_t rows);

    bool holds(std::size_t r, const std::uint8_t* row) const { return entries_[r].row == row; }

    enum class Found { Text, NotText, Stale };
    Found find(std::size_t r, const std::uint8_t* row, std::string_view& out) const
    {
        const Entry& e = entries_[r];
        if (e.row != row)
            return Found::Stale;
        if (e.size == kNotText)
            return Found::NotText;
        out = std::string_view(bytes_.data() + e.at, e.size);
        return Found::Text;
    }
    // Remembers what storage row r holds: its text, or not text (null text).
    std::string_view store(std::size_t r, const RowRef& row, const std::string_view* text);
    // Where the texts lie: a text found before stays readable while this stays.
    const char* texts() const { return bytes_.data(); }

private:
    static constexpr std::uint32_t kNotText = 0xFFFFFFFF;
    struct Entry {
        const std::uint8_t* row = nullptr;
        std::uint32_t at = 0;
        std::uint32_t size = kNotText;
    };
    void pin(const RowRef& row);

    int field_;
    std::vector<Entry, BulkAllocator<Entry>> entries_;
    std::vector<char, BulkAllocator<char>> bytes_;
    std::size_t reread_ = 0;           // entries stored over an older one
    std::vector<RowRef> pins_;         // one row of each block remembered
    std::unordered_set<const void*> pinned_;
    const void* lastBlock_ = nullptr;
};

}  // namespace data
