// Purchase and processing contracts (Contract_Main with its lines in
// Contract_Sub): the save of the entry form, the deletes of a line from the
// entry form and from the list, and the packing-list locks (JYOrder_Main_MD).
// Each runs SQL and returns what happened; the windows show the messages,
// after any rollback.
#pragma once

#include "frame/Outcome.h"
#include "frame/RTFunData.h"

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

// True when a packing list refers to the contract, or to the line.
bool ContractInPackingList(data::Query& query, const std::string& mainId);
bool LineInPackingList(data::Query& query, const std::string& subId);

struct ContractSave {
    data::Query& cmd;                 // ADOCmd: writes; its connection carries the transaction
    std::string contractMainId;       // trimmed; empty: a new contract
    data::DataSet& lines;             // Order_Sub
    std::string userName;
    std::string supplierCode;         // FactoryNo
    text::DateTime serverNow;         // EditTime of an existing contract
    // The header controls into the Contract_Main row being written.
    std::function<void(data::DataSet& row)> fillHeader;
    // The line's fields written into its Contract_Sub row (SavedFields of
    // the grid's tag-0 columns).
    std::vector<SavedField> lineFields;
};

struct SaveResult : frame::Outcome {
    std::string mainId;  // the saved contract's number
};

// Writes the header and every line in one transaction: numbers for a new
// header and new lines (database::kContractNumber, kContractLineNumber), each
// line's number into its SubId.
// Refused without a number (the numbering message, then kNoMainNumber or
// kNoLineNumber) or after any other failure (kSaveFailed, after
// "设置Cds保存信息失败!" when a line's field could not be set). A failure rolls
// everything back and clears the line numbers this attempt drew, so the
// next save draws new ones.
SaveResult SaveContract(const ContractSave& save);

// Deletes the stored line at once, outside any transaction.
void DeleteStoredLine(data::Query& query, const std::string& subId);

// The contract list's delete of one line, in one transaction: refused for a
// line a packing list refers to; the header goes when no line of it remains
// (or when the line has no number).
frame::Outcome DeleteListLine(data::Query& cmd, const std::string& mainId, const std::string& subId);

}  // namespace contracts
