// Movement lines of the grey-cloth, outsourced-processing and awaiting-
// inspection warehouses (CK_SXPB_CR): value sets, parcel balances, the stock
// rule, line numbers, and the save and delete that every entry window runs
// inside one transaction.
#pragma once

#include "Store.h"

#include "database/warehouse_kinds.h"
#include "frame/Outcome.h"
#include "frame/RTFunData.h"

#include "data/query.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace movement {

// CRFlag and the transfer pair's CRType
using database::kIssueFlag;
using database::kReceiptFlag;
inline constexpr const auto& kTransferIssue = database::kTransferIssueType;
inline constexpr const auto& kTransferReceipt = database::kTransferReceiptType;

// Refusals of a parcel that fell below 0.
inline constexpr char kReceiptRefused[] = "入库数小于出库数不能保存!";
inline constexpr char kIssueRefused[] = "出库数大于库存数不能保存!";
inline constexpr char kHasIssues[] = "已有出库记录，不能删除!";
inline constexpr char kInspected[] = "已检验不能删除数据!";
inline constexpr char kSaveFailed[] = "保存异常!";
inline constexpr char kDeleteFailed[] = "删除异常!";

enum class Direction { Receipt, Issue };

using ::Numbering;

// A receipt line of the warehouse (CKName) with this balance is stock, by the
// warehouse's stock rule (StoreInfo::belowZeroIsStock).
bool IsStock(std::string_view warehouse, std::string_view crFlag, double balance);
// The same rule as a condition on a balance column, e.g. "A.MXKCQty<>0".
std::string StockBalanceCondition(std::string_view warehouse, std::string_view balanceColumn);
// The lines of the warehouse and direction among those of the alias, as the
// condition "A.CKName=:CKName and A.CRFlag=:CRFlag"; the warehouse (trimmed)
// and the direction's flag are set on the query as those parameters.
std::string LinesCondition(data::Query& query, std::string_view warehouse, Direction direction,
                           std::string_view alias = "A");
// The stock of the warehouse among the lines of the alias: its receipt lines
// (LinesCondition, its parameters set on the query) that pass the stock rule,
// e.g. "A.CKName=:CKName and A.CRFlag=:CRFlag and A.MXKCQty<>0". The stock
// lists and pickers select with it.
std::string StockCondition(data::Query& query, std::string_view warehouse, std::string_view alias = "A");

// ---- parcels

// Sets MXKCQty and MXKCPiQty of the parcel row from all rows of the parcel,
// in one statement on the query's connection (inside the caller's
// transaction).
void RecomputeParcel(data::Query& query, const std::string& parcel);
// MXKCQty of the parcel row read again; nullopt when there is no such row.
std::optional<double> ParcelBalance(data::Query& query, const std::string& parcel);
// True when issue lines (CRQtyFlag -1) draw on the parcel.
bool HasIssueLines(data::Query& query, const std::string& parcel);

// ---- transfer pairs and inspection

// The transfer receipts ("平移入库", PYID = the issue's number) paired with
// the issue of that number.
std::vector<std::string> TransferReceipts(data::Query& query, const std::string& issue);
// True when issue lines draw on a receipt paired with the issue.
bool HasOnwardIssues(data::Query& query, const std::string& issue);
// Deletes the receipts paired with the issue.
void DeleteTransferReceipts(data::Query& query, const std::string& issue);
// True when the line has an inspection record (WFB_MJJY.APID).
bool IsInspected(data::Query& query, const std::string& number);

// A new line number of the numbering's kind.
// False after the outcome took the numbering routine's message and then the
// numbering's failure text.
bool NextLineNo(data::Query& query, const Numbering& numbering, std::string& number, frame::Outcome& outcome);

// ---- the editors' table of differences

// How an extra column of the row is written from the line.
enum class ColumnRule {
    Text,              // the source's text, trimmed
    Number,            // the source as a number, blank 0, 4 decimals
    TextWhenNotBlank,  // the trimmed text, only when it is not blank
};

struct ExtraColumn {
    const char* column;  // of CK_SXPB_CR
    const char* source;  // field of the line data set
    ColumnRule rule;
};

// Which register rows a delete of the line takes with it (their accounts
// recomputed).
enum class RowsOnDelete {
    None,
    All,           // every row of the line (MainId = its number), whatever its YFName
    AllWhenType,   // every row of the line, when its stored CRType is `type`
};

// Which transfer receipts go with a deleted issue (and refuse the delete
// while issue lines draw on them).
enum class PairOnDelete {
    OfNumber,      // the receipts paired with the issue's number, whatever its type
    OfStoredPYID,  // a "平移出库" line only: the rows of its stored PYID (none when blank)
};

// What a delete of a stored line checks and takes with it; a row of the
// table of the window that deletes (editor or list).
struct DeleteRule {
    RowsOnDelete rows = RowsOnDelete::None;
    const char* type = nullptr;    // AllWhenType
    bool inspectionCheck = false;  // an inspected line is refused
    PairOnDelete pair = PairOnDelete::OfNumber;
};

struct LineKind {
    Store store;
    Direction direction;
    bool checkParcel;                 // re-read the parcel and refuse below 0
    std::vector<ExtraColumn> extras;  // written after the saved fields
    const char* receivableName;       // YFName of the automatic rows rewritten with every line (nullptr: none)
    const char* receivableType;       // CRType of the lines that get one (nullptr: none)
    DeleteRule onDelete;              // the editor's delete of a stored line

    const char* warehouse() const { return Info(store).name; }  // CKName
    // The warehouse's receipt or issue numbers.
    const Numbering& numbering() const
    {
        return direction == Direction::Receipt ? Info(store).receipt : Info(store).issue;
    }
};

extern const LineKind kGreyClothReceipt;   // TfrmSXCKInPut
extern const LineKind kOutsourcedReceipt;  // TfrmWJGCKInPut
extern const LineKind kAwaitingReceipt;    // TfrmDJBCKInPut
extern const LineKind kGreyClothIssue;     // TfrmSXCKOutPut
extern const LineKind kOutsourcedIssue;    // TfrmWJGCKOutPut
extern const LineKind kAwaitingIssue;      // TfrmDJBCKOutPut

// ---- saving

// One line as the save has written it, for the transfer step.
struct SavedLine {
    std::string number;  // SPID
    std::string parcel;  // FZSPID
    bool inserted;
};

struct LineSave {
    const LineKind& kind;
    data::Query& cmd;        // ADOQueryCmd: writes; its connection carries the transaction
    data::Query& temp;       // ADOQueryTemp: reads
    data::DataSet& lines;    // CDS_Sub
    std::vector<SavedField> saved;   // the editor's saved columns (SavedFields of its grid, tag 2)
    std::string userName;
    // After the line's parcel passed: the transfer receipt. A refusal ends
    // the save with its messages.
    std::function<frame::Outcome(const SavedLine&)> afterParcel = {};
    // For a line of kind.receivableType, after its number is in the line:
    // the automatic receivable line. A refusal ends the save with its
    // messages and "保存异常!".
    std::function<frame::Outcome()> receivable = {};
};

// Writes every line of the data set, in its order, in one transaction on
// the command query's connection: numbers for new lines, the row with its
// fixed, saved and extra columns and authorship, the parcel recompute and
// check, the number into the line, the automatic receivable line. Any
// failure rolls everything back, clears the numbers that this attempt gave
// to lines and answers refused with its messages (caption "提示") and the
// row of the line it stopped at; the caller shows them. The line data set's
// controls are enabled again in every case.
frame::Outcome SaveMovementLines(const LineSave& save);

// Opens the row of the number on the command query, appends it (insert) or
// edits it, lets `fill` write its columns, writes Filler (insert) or Editer
// and EditTime (update) and posts. For the transfer step as for the save;
// a failure throws, the server date's message then in the outcome.
void WriteLineRow(data::Query& cmd, data::Query& temp, const std::string& number, bool insert,
                  const std::string& userName, frame::Outcome& outcome,
                  const std::function<void(data::DataSet& row)>& fill);

// ---- deleting

// Why the stored line of the number cannot be deleted, or nothing: an
// inspected line (where the rule checks it), a receipt whose parcel has issue
// lines, an issue whose transfer receipts have. For the check before the
// clerk is asked; the delete checks again.
std::optional<std::string> DeleteRefusal(Direction direction, const DeleteRule& rule, data::Query& query,
                                         const std::string& number);

// Deletes the stored line of the number in one transaction of its own, after
// the checks of DeleteRefusal inside it: an issue's parcel is recomputed and
// its transfer receipts go with it, and the register rows the rule names. A
// stored row of another direction or warehouse (CKName) is refused. Refused
// with the refusal or "删除异常!" after the rollback. A blank number touches
// no table.
frame::Outcome DeleteMovementLine(Store store, Direction direction, const DeleteRule& rule,
                                  data::Query& cmd, const std::string& number);

}  // namespace movement
