// The server's text comparison (letter case and trailing blanks ignored) as
// the SQLite collation CI_AS. Our connections register it, code that opens a
// bare SQLite handle calls registerServerCollation, and libmillsqlite.so
// registers the same function in the sqlite3 shell (.load).
#pragma once

struct sqlite3;

namespace data {

inline constexpr const char* kServerCollation = "CI_AS";

// A collation function as sqlite3_create_collation takes it (UTF-8 text).
int compareServerText(void*, int n1, const void* p1, int n2, const void* p2);

void registerServerCollation(sqlite3* db);

}  // namespace data
