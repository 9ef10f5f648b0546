// The text comparison of the mill's data on both engines: ICU's root
// collation at its second level (dialect::kTextCollationLocale) with trailing
// blanks ignored: letter case, letter width (ＡＢＣ and ABC) and ignorable
// characters ignored, accents and ß/ss not. The server has it as that ICU
// collation on blank-padded text; SQLite as the collation CI_AS, which our
// connections register, code that opens a bare SQLite handle registers with
// registerServerCollation, and libmillsqlite.so registers in the sqlite3
// shell (.load).
#pragma once

#include <string_view>

struct sqlite3;

namespace data {

inline constexpr const char* kServerCollation = "CI_AS";

// A collation function as sqlite3_create_collation takes it (UTF-8 text).
int compareServerText(void*, int n1, const void* p1, int n2, const void* p2);

// A positive number that changes when the comparison's order may change
// (ICU's version of the collation): indexes built under another number must
// be built again (sqlite_guards.h).
int serverCollationVersion();

void registerServerCollation(sqlite3* db);

}  // namespace data
