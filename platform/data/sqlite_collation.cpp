/*
 * Compares UTF-8 texts in ICU's order with trailing blanks ignored, and offers that comparison to
 * SQLite as a collation. One shared ServerCollator, built at first use, opens ICU and ranks the
 * 128 ASCII characters by asking it. A comparison strips the blanks, then walks the ranks when
 * both texts are ASCII and asks ICU otherwise. Registering the collation builds the collator
 * first.
 */
#include "sqlite_collation.h"

#include "dialect.h"

#include <sqlite3.h>
#include <unicode/ucol.h>
#include <unicode/uloc.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <numeric>
#include <stdexcept>
#include <string>
#include <string_view>

namespace data {

namespace {

// The server's collation (postgres_backend.cpp creates it from the same
// locale), with the rank of each ASCII character under it: the mill's keys
// are mostly ASCII, and ICU compares ASCII text character by character, so
// such texts compare by their ranks without a call into ICU.
class ServerCollator {
public:
    ServerCollator()
    {
        UErrorCode status = U_ZERO_ERROR;
        char locale[ULOC_FULLNAME_CAPACITY] = {};
        uloc_forLanguageTag(std::string(dialect::kTextCollationLocale).c_str(), locale, sizeof locale, nullptr, &status);
        collator_ = ucol_open(locale, &status);
        // ICU calls do nothing once status holds an error, so this one check covers the locale
        // conversion as well as the opening.
        if (U_FAILURE(status) || !collator_)
            throw std::runtime_error(std::string("ICU collation unavailable: ") + u_errorName(status));
        UVersionInfo v;
        ucol_getVersion(collator_, v);
        // The mask clears the sign bit, so the four version bytes pack into a number that is not
        // negative. Zero becomes 1 below, which keeps it apart from the user_version 0 of a fresh
        // SQLite file.
        version_ = int(((v[0] & 0x7F) << 24) | (v[1] << 16) | (v[2] << 8) | v[3]);
        if (version_ == 0)
            version_ = 1;

        std::array<int, 128> chars;
        std::iota(chars.begin(), chars.end(), 0);
        const auto order = [&](int a, int b) { return icu(one(a), one(b)); };
        std::stable_sort(chars.begin(), chars.end(), [&](int a, int b) { return order(a, b) < 0; });
        int rank = 0;
        for (size_t i = 0; i < chars.size(); ++i) {
            const int c = chars[i];
            if (icu(one(c), std::string_view()) == 0)
                continue;  // ignorable: rank 0
            // Equal neighbours share a rank: where ICU ignores case, A and a get the same one. The
            // test on rank gives the first character that counts rank 1, since 0 means ignorable.
            if (i == 0 || rank == 0 || order(chars[i - 1], c) != 0)
                ++rank;
            rank_[size_t(c)] = std::uint8_t(rank);
        }
    }
    ~ServerCollator() { ucol_close(collator_); }
    ServerCollator(const ServerCollator&) = delete;
    ServerCollator& operator=(const ServerCollator&) = delete;

    int compare(std::string_view a, std::string_view b) const
    {
        // The ranks cover codes below 128 only, so a single byte above that in either text sends
        // both to ICU.
        if (ascii(a) && ascii(b))
            return byRank(a, b);
        return icu(a, b);
    }
    int version() const { return version_; }

private:
    static std::string_view one(int c)
    {
        static const std::array<char, 128> all = [] {
            std::array<char, 128> a{};
            for (int i = 0; i < 128; ++i)
                a[size_t(i)] = char(i);
            return a;
        }();
        return std::string_view(&all[size_t(c)], 1);
    }
    static bool ascii(std::string_view s)
    {
        return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    }
    int icu(std::string_view a, std::string_view b) const
    {
        UErrorCode status = U_ZERO_ERROR;
        const UCollationResult r =
            ucol_strcollUTF8(collator_, a.data(), int32_t(a.size()), b.data(), int32_t(b.size()), &status);
        return r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0;
    }
    int byRank(std::string_view a, std::string_view b) const
    {
        size_t i = 0, j = 0;
        for (;;) {
            while (i < a.size() && rank_[size_t(a[i])] == 0)
                ++i;
            while (j < b.size() && rank_[size_t(b[j])] == 0)
                ++j;
            // The text that runs out first sorts first: ab against abc matches twice, then only
            // the first is at its end, giving -1. Both at their end gives 0.
            if (i == a.size() || j == b.size())
                return i == a.size() ? (j == b.size() ? 0 : -1) : 1;
            const int x = rank_[size_t(a[i++])], y = rank_[size_t(b[j++])];
            if (x != y)
                return x < y ? -1 : 1;
        }
    }

    UCollator* collator_ = nullptr;
    int version_ = 1;
    std::array<std::uint8_t, 128> rank_{};
};

// Built once, at the first call; if the constructor throws, the next call tries again.
const ServerCollator& collator()
{
    static const ServerCollator c;
    return c;
}

std::string_view withoutTrailingBlanks(const void* p, int n)
{
    auto s = std::string_view(static_cast<const char*>(p), size_t(n));
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

}  // namespace

int compareServerText(void*, int n1, const void* p1, int n2, const void* p2)
{
    return collator().compare(withoutTrailingBlanks(p1, n1), withoutTrailingBlanks(p2, n2));
}

int serverCollationVersion() { return collator().version(); }

void registerServerCollation(sqlite3* db)
{
    collator();  // a missing ICU fails here, not inside a comparison
    sqlite3_create_collation(db, kServerCollation, SQLITE_UTF8, nullptr, compareServerText);
}

}  // namespace data
