// The receivable detail windows: receivables per production order (or per
// order line) as a procedure computes them. The four windows differ only by
// this table: statement, rows, layout, export title, filter panel, search,
// editable columns, rights and ageing colours.
#pragma once

#include "frame/Specs.h"

#include <string>
#include <vector>

namespace ysdetail {

enum class Cell {
    Fixed,    // not focusable, never edited
    Text,     // typed text, written back
    Status,   // the collection statuses and 3 empty items, written back
    Number,   // the manual balance, written back
};

// A column of the grid and what its cell does.
struct DetailColumn {
    frame::ColumnSpec column;
    Cell cell = Cell::Fixed;
    bool dateOnly = false;
};

enum class Search {
    None,
    WithinDates,   // from 4 characters, the dates of the pickers
    AllDates,      // from 3 characters, every date
};

struct DetailKind {
    const char* caption;       // design caption
    const char* listSql;
    const char* layoutName;    // in the folder "财务管理"
    const char* exportTitle;
    std::vector<frame::FilterSpec> filters;   // the name box has tag 0
    const char* nameBox;       // matched with KHZJM too (nullptr: none)
    Search search;
    bool ownRows;              // only the operator's rows unless the rights word is "管理"
    bool ageing;               // colours unpaid shipped rows by their age; whole-row selection
    std::vector<DetailColumn> columns;
};

extern const DetailKind kYSHZMX;       // code 10
extern const DetailKind kYSHZMXPesk;   // code 101
extern const DetailKind kYSHZMXDL;     // code 102
extern const DetailKind kYSHZMXView;   // code 103

inline constexpr char kLayoutGroup[] = "财务管理";
inline constexpr char kOrderNoBox[] = "OrderNo";
// The order-number search of the windows that search within the dates.
inline constexpr char kSearchSql[] = " exec  P_OrderNo_YSK :begdate,:enddate,2,:orderno ";
// The dates of the search over every date.
inline constexpr char kAllDatesBegin[] = "2000-01-01";
inline constexpr char kAllDatesEnd[] = "2050-10-10";

// 已交单, 已承兑, 已押汇, 已收款, 押汇中, 借款.
const std::vector<const char*>& CollectionStatuses();

// The WSql of the query window: the order-number pattern (none when empty)
// and, unless manager, " and A.Filler=" with the trimmed operator name; the
// literals quoted with their quotes doubled.
std::string ViewConditions(const std::string& orderNo, bool manager, const std::string& userName);

}  // namespace ysdetail
