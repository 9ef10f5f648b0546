// libmillsqlite.so: the mill database's text collation and the function of
// its column guards for the standard SQLite tools. In the sqlite3 shell:
// .load <folder>/libmillsqlite
#include "sqlite_collation.h"

#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1

#include "sqlite_decimal.h"

extern "C" __attribute__((visibility("default"))) int sqlite3_millsqlite_init(sqlite3* db, char**,
                                                                              const sqlite3_api_routines* api)
{
    SQLITE_EXTENSION_INIT2(api);
    const int rc = sqlite3_create_collation(db, data::kServerCollation, SQLITE_UTF8, nullptr, data::compareServerText);
    return rc != SQLITE_OK ? rc : data::sqlite_decimal::registerFunction(db);
}
