// Stored procedures and scalar functions of the mill database, as C++
// functions that every backend runs on the caller's connection.
#pragma once

#include "data/connection.h"

#include <string>
#include <string_view>

namespace database {

// Registers every procedure and function with the data layer's registry.
// Connections opened afterwards know them; call once at start-up.
void registerProcedures();

// The fields and rows of a statement run as written, without rewriting.
data::ResultSet selectNative(data::Connection& c, std::string_view sql, const data::Params& params = {});

// Pinyin initials of a name: one upper-case letter per Chinese character,
// white space left out, other characters kept as they are (letters
// upper-cased): "全棉 府绸" gives "QMFC".
std::string pinYinInitials(std::string_view name);

// A WSql argument: extra conditions " and <column> <op> <literal>" on the
// procedure's main rows (alias A). Parsed, checked against the columns the
// procedure allows, and turned into a parameterised condition text.
struct WhereClause {
    std::string sql;           // " and A.X = :w0 and ..." (empty: none)
    data::Params params;
};
WhereClause parseWSql(std::string_view wsql, const std::vector<std::string>& allowedColumns);

}  // namespace database
