// The one description of a grid column and of a filter control, used by
// every window's table of differences. Plain data (no widget), so the
// services' descriptors can hold their columns too. Tables whose rows
// differ per kind (a caption per warehouse, say) write a KindColumn or
// KindFilter row and take the kind's list with ColumnsOf / FiltersOf.
#pragma once

#include "text/text.h"

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

namespace frame {

enum class Footer { None, Sum, Count };

// A grid column: field, caption, width, shown by design, footer summary.
// name is the column's objectName where the window names it (else "v1" +
// field).
struct ColumnSpec {
    const char* field;
    const char* caption;
    int width = 80;
    bool visible = true;
    Footer footer = Footer::None;
    bool blankIsZero = false;   // group-footer format "0": a blank cell reads as 0
    const char* name = nullptr;
};

// Whether a field holds money, so its column shows two to four decimals with
// grouped thousands: a name with "Money" in it (any letter case), or one of
// the sums the list procedures and register lists return under other names.
// Quantities and rates are not money: they show what they hold.
inline bool IsMoneyField(std::string_view field)
{
    constexpr std::string_view kOtherMoney[] = {
        "YSK", "YSKYB", "YSKYE", "SK", "SKYB", "YFK", "FK", "MLR", "BQKP", "WKP",
        "DefFlt1",   // a customer's credit limit
    };
    for (std::string_view name : kOtherMoney)
        if (field == name)
            return true;
    constexpr std::string_view kMoney = "money";
    for (std::size_t i = 0; i + kMoney.size() <= field.size(); ++i) {
        std::size_t k = 0;
        while (k < kMoney.size() && (field[i + k] | 0x20) == kMoney[k])
            ++k;
        if (k == kMoney.size())
            return true;
    }
    return false;
}

// Whether a field holds a price (单价): a name ending in "Price", any letter
// case ("Price", "PRTPrice"). Its column shows two to four decimals.
inline bool IsPriceField(std::string_view field)
{
    constexpr std::string_view kPrice = "price";
    return field.size() >= kPrice.size() && text::equalsNoCase(field.substr(field.size() - kPrice.size()), kPrice);
}

// A filter control of the panel: an edit, or a drop-down list of the items
// (with an empty entry, first unless the items place one "", chosen at
// first; with emptyFirst off, no empty entry is added and nothing is chosen
// at first). Its tag says how BuildPanelFilter reads it (1 equality,
// 2 substring, 0 not at all); an immediate filter narrows the rows as its
// text changes.
struct FilterSpec {
    const char* name;    // objectName: the field it filters
    const char* label;
    std::vector<const char*> items = {};
    int tag = 2;
    bool immediate = true;
    bool emptyFirst = true;
    int width = 110;
};

// A column row of a table over N kinds: a caption per kind (nullptr: the
// kind has no such column), hidden by design in some kinds.
template <std::size_t N>
struct KindColumn {
    const char* field;
    std::array<const char*, N> caption;
    int width = 80;
    std::array<bool, N> hidden = {};
};

// A filter row of a table over N kinds: a label per kind (nullptr: not in
// that kind) and the drop-down items per kind.
template <std::size_t N>
struct KindFilter {
    const char* name;
    std::array<const char*, N> label;
    std::array<std::vector<const char*>, N> items = {};
    int tag = 2;
    bool immediate = true;
};

// The columns of one kind, in the table's order.
template <std::size_t N, class Table>
std::vector<ColumnSpec> ColumnsOf(const Table& table, std::size_t kind)
{
    std::vector<ColumnSpec> out;
    for (const KindColumn<N>& c : table)
        if (c.caption[kind])
            out.push_back({c.field, c.caption[kind], c.width, !c.hidden[kind]});
    return out;
}

// The filters of one kind, in the table's order.
template <std::size_t N, class Table>
std::vector<FilterSpec> FiltersOf(const Table& table, std::size_t kind)
{
    std::vector<FilterSpec> out;
    for (const KindFilter<N>& f : table)
        if (f.label[kind])
            out.push_back({f.name, f.label[kind], f.items[kind], f.tag, f.immediate});
    return out;
}

}  // namespace frame
