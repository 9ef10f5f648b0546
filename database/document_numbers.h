// Document numbers: a prefix, the day (yyMMdd) and a counter of so many
// digits, unique in the table whose rows they name. The windows, the
// services and the demo data take each kind's parts here.
#pragma once

namespace database {

struct NumberKind {
    const char* prefix;
    const char* table;
    int digits;
};

inline constexpr NumberKind kContractNumber{"CM", "Contract_Main", 3};      // a contract's header
inline constexpr NumberKind kContractLineNumber{"CS", "Contract_Sub", 2};   // a contract's line
inline constexpr NumberKind kCustomItemNumber{"SY", "KH_ZDY", 3};           // an item of a custom list

}  // namespace database
