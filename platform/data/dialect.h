// The system's SQL Server statements on SQLite and PostgreSQL: batches split
// into statements, procedure calls read, and each statement rewritten into
// the form the engine accepts. A construct that has no faithful rewrite throws
// data::Error naming it; nothing is passed on half-translated.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace data::dialect {

// Splits a batch into statements. A statement ends at ';' or where a
// statement keyword (select, insert, update, delete, exec, declare, set,
// if, truncate, create, drop, ...) starts the next one at the top level,
// outside parentheses, literals and comments. "insert ... select",
// "union [all] select", "(select ...)" and "update ... set" stay one
// statement. Empty statements are dropped.
std::vector<std::string> splitBatch(std::string_view batch);

// A stored-procedure call: exec NAME arg, arg ...
struct ExecArg {
    enum Kind { Text, Number, Null, Param } kind;
    std::string text;  // Text: the value ('' undoubled); Number: as written; Param: name without ':'
};
struct ExecCall {
    std::string name;  // without a dbo. prefix
    std::vector<ExecArg> args;
};

// nullopt when the statement is no exec statement; throws data::Error on a
// malformed one.
std::optional<ExecCall> parseExec(std::string_view statement);

// A name as one quoted identifier, "[name]" with ']' doubled: whatever the
// name holds, parseExec reads it back as the whole name.
std::string quoteName(std::string_view name);

// Rewrites one statement into SQLite's form.
std::string toSqlite(std::string_view statement);

// The PostgreSQL collation of text columns (an ICU collation on blank-padded
// text), and the ICU locale of the text comparison on both engines: the root
// collation at its second level (sqlite_collation.h).
inline constexpr std::string_view kTextCollation = "mill_ci";
inline constexpr std::string_view kTextCollationLocale = "und-u-ks-level2";

// One statement in PostgreSQL's form.
struct PgStatement {
    std::string sql;
    std::vector<std::string> params;     // the :name of each $n, from $1
    std::vector<std::string> spellings;  // names as the statement writes them
    std::vector<std::string> created;    // create table: its name, then its columns'
};

// Rewrites one SQL Server statement into PostgreSQL's form.
PgStatement toPostgres(std::string_view statement);
// Rewrites one statement written for the embedded engine (the row writer's,
// the procedures', a schema's) into PostgreSQL's form.
PgStatement nativeToPostgres(std::string_view statement);
// Splits a script at the semicolons outside parentheses, literals and comments.
std::vector<std::string> splitStatements(std::string_view text);

}  // namespace data::dialect
