// The server's text comparison (letter case and trailing blanks ignored) as
// the SQLite collation CI_AS, for code that opens a bare SQLite handle.
#pragma once

struct sqlite3;

namespace data {

void registerServerCollation(sqlite3* db);

}  // namespace data
