// The counterparty statements: one line per counterparty for a date range,
// as the statement procedure computes it. The payables and the receivables
// statement differ only by this table.
#pragma once

#include "frame/Specs.h"

#include <string>
#include <vector>

namespace statement {

struct StatementKind {
    const char* caption;       // design caption
    const char* procedure;     // own procedure
    const char* layoutName;    // in the folder "财务管理"
    const char* exportTitle;
    std::vector<frame::ColumnSpec> columns;
};

extern const StatementKind kPayables;      // code 3
extern const StatementKind kReceivables;   // code 6

inline constexpr char kLayoutGroup[] = "财务管理";
// Columns that only the option words show.
inline constexpr const char* kInvoiceFields[] = {"BQKP", "WKP"};
inline constexpr char kHeaderField[] = "ComTaiTou";

// " exec <procedure> :begdate,:Enddate": the procedure the host names
// (trimmed, as one quoted name) in place of the statement's own one when it
// is not blank.
std::string StatementSql(const StatementKind& def, const std::string& hostProcedure);

}  // namespace statement
