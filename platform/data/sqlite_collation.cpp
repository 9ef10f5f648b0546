#include "sqlite_collation.h"

#include "text/text.h"

#include <sqlite3.h>

#include <string_view>

namespace data {

int compareServerText(void*, int n1, const void* p1, int n2, const void* p2)
{
    auto a = std::string_view(static_cast<const char*>(p1), size_t(n1));
    auto b = std::string_view(static_cast<const char*>(p2), size_t(n2));
    while (!a.empty() && a.back() == ' ')
        a.remove_suffix(1);
    while (!b.empty() && b.back() == ' ')
        b.remove_suffix(1);
    return text::compareNoCase(a, b);
}

void registerServerCollation(sqlite3* db)
{
    sqlite3_create_collation(db, kServerCollation, SQLITE_UTF8, nullptr, compareServerText);
}

}  // namespace data
