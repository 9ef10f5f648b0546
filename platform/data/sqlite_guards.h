// Column guards of the embedded engine. SQLite keeps whatever a column is
// given; the server refuses what a DECIMAL(p,s) column cannot hold and
// rounds extra decimals. Each table with such columns gets two triggers,
// after insert and after update of those columns, that call mill_decimal
// (sqlite_decimal.h) on the values written: a refusal fails the statement
// and undoes it, a value with more decimals is rounded in place. The layer
// keeps the triggers in line with the tables whenever it opens a database
// and after a statement that creates or alters a table, so databases made
// before the guards get them too.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace data {

// The SQL function the guards call (sqlite_decimal.h).
inline constexpr const char* kDecimalFunction = "mill_decimal";

// The statements (drop trigger, create trigger) that bring the database's
// guards in line with its tables, and those that rebuild its text indexes
// when they were built under another order of CI_AS (sqlite_collation.h);
// none when all is in line.
std::vector<std::string> guardChanges(sqlite3* db);

// True when the statement's text starts with CREATE or ALTER.
bool changesSchema(const char* sql);

// The text after its leading blanks, semicolons and comments.
std::string_view skipBlanksAndComments(std::string_view sql);

}  // namespace data
