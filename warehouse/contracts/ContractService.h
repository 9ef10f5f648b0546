// Purchase and processing contracts (Contract_Main with its lines in
// Contract_Sub): the save of the entry form, the deletes of a line from the
// entry form and from the list, and the packing-list locks (JYOrder_Main_MD).
// Each runs SQL and returns what happened; the windows show the messages,
// after any rollback.
#pragma once

#include "data/query.h"

#include <functional>
#include <string>
#include <vector>

namespace contracts {

inline constexpr char kPackingListLine[] = "已经录入码单不能删除数据!";
inline constexpr char kNoMainNumber[] = "取合同流水号失败!";
inline constexpr char kNoLineNumber[] = "生成合同明细表流水号异常！";
inline constexpr char kSaveFailed[] = "保存失败！";
inline constexpr char kDeleteFailed[] = "数据删除异常！";

// A message for the clerk, in the order the window shows them.
struct Message {
    std::string text;
    std::string caption;
    bool information = false;  // the information icon (else none)
};

struct Outcome {
    bool done = false;
    std::vector<Message> messages;
};

// True when a packing list refers to the contract, or to the line.
bool ContractInPackingList(data::Query& query, const std::string& mainId);
bool LineInPackingList(data::Query& query, const std::string& subId);

// A document number of Get_SY_MaxBH; empty when none comes back (the
// numbering message is then the caller's to show).
std::string DrawNumber(data::Query& query, const std::string& prefix, const std::string& table, int digits,
                       int dated);
// "无法生成流水号(<prefix>)", caption "提示信息", information icon.
Message NumberingMessage(const std::string& prefix);

struct ContractSave {
    data::Query& cmd;                 // ADOCmd: writes; its connection carries the transaction
    std::string contractMainId;       // trimmed; empty: a new contract
    data::DataSet& lines;             // Order_Sub
    std::string userName;
    std::string supplierCode;         // FactoryNo
    text::DateTime serverNow;         // EditTime of an existing contract
    // The header controls into the Contract_Main row being written.
    std::function<void(data::DataSet& row)> fillHeader;
    // The current line's grid columns into the Contract_Sub row; false
    // fails the save.
    std::function<bool(data::DataSet& row)> fillLine;
};

struct SaveResult : Outcome {
    std::string mainId;  // the saved contract's number
};

// Writes the header and every line in one transaction: numbers for a new
// header ("CM") and new lines ("CS"), each line's number into its SubId.
// A failure rolls everything back and clears the line numbers this attempt
// drew, so the next save draws new ones.
SaveResult SaveContract(const ContractSave& save);

// Deletes the stored line at once, outside any transaction.
void DeleteStoredLine(data::Query& query, const std::string& subId);

// The contract list's delete of one line, in one transaction: refused for a
// line a packing list refers to; the header goes when no line of it remains
// (or when the line has no number).
Outcome DeleteListLine(data::Query& cmd, const std::string& mainId, const std::string& subId);

}  // namespace contracts
