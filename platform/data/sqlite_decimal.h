// The SQL function mill_decimal(x, precision, scale, 'table.column') that
// the embedded engine's column guards call (sqlite_guards.h): a number
// rounded to the column's scale, an integer as it is, null as null, and an
// error naming the column for a value the column cannot hold. Defined here
// with internal linkage, so that the copy in the shell extension calls
// SQLite through the extension's routines: include sqlite3.h or
// sqlite3ext.h first.
#pragma once

#include "decimal.h"
#include "sqlite_guards.h"

#include <string>
#include <string_view>

namespace data::sqlite_decimal {

static void call(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const DecimalType type{sqlite3_value_int(argv[1]), sqlite3_value_int(argv[2])};
    const int kind = sqlite3_value_type(argv[0]);
    if (kind == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const bool number = kind == SQLITE_INTEGER || kind == SQLITE_FLOAT;
    const double v = number ? sqlite3_value_double(argv[0]) : 0;
    if (number) {
        if (const auto r = fitDecimal(v, type)) {
            if (kind == SQLITE_INTEGER)
                sqlite3_result_value(ctx, argv[0]);
            else
                sqlite3_result_double(ctx, *r);
            return;
        }
    }
    const char* name = reinterpret_cast<const char*>(sqlite3_value_text(argv[3]));
    const std::string_view column(name ? name : "");
    std::string refusal;
    if (number) {
        refusal = decimalRefusal(v, type, column);
    } else {
        const char* p = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
        refusal = notANumber(std::string_view(p ? p : "", size_t(sqlite3_value_bytes(argv[0]))), type, column);
    }
    sqlite3_result_error(ctx, refusal.c_str(), int(refusal.size()));
}

static int registerFunction(sqlite3* db)
{
    return sqlite3_create_function(db, kDecimalFunction, 4, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                   call, nullptr, nullptr);
}

}  // namespace data::sqlite_decimal
