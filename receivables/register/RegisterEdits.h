// The writes of the register windows: cell edits, amount edits with their
// account, look-ups, the receipt's order pick, deletes, the payable save and
// the one-click replacement. Each runs in one transaction on the given
// connection and answers an outcome; none shows anything. A row and the
// account it moves change together or not at all; balances still move by
// relative updates, so edits of one account from several windows add up.
#pragma once

#include "frame/Outcome.h"
#include "frame/RTFunData.h"
#include "frame/RegisterRows.h"

#include "data/connection.h"
#include "data/dataset.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace regedit {

// An outcome whose refusal may be a database error (shown on the
// application's error display) rather than one of the system's messages.
struct EditOutcome : frame::Outcome {
    std::string databaseError;

    static EditOutcome failed(const std::exception& e);
    static EditOutcome refusedWith(std::string text);
};

// Shown when the row an edit addresses is no longer stored.
inline constexpr char kRowGone[] = "该数据已被删除，请刷新!";

// The columns a register window may write cell by cell; a name outside this
// list is refused before any statement is built.
bool IsWritableColumn(const std::string& field);

// Columns with values (numbers rounded to 4 decimals), Editer := the
// operator, Edittime := the server's clock. When the columns hold the row's
// local amount (or, with Balance::Invoiced, its invoiced amount) the account
// moves by the difference to the stored amount in the same transaction.
// A blank YFID (a row whose 增行 failed) sends nothing and answers done.
EditOutcome WriteColumns(data::Connection& c, const std::string& yfid, const ColumnValues& columns,
                         const std::string& userName, Balance balance = Balance::Local);

// The receipt's rate edit with the row's order: every receivable row of the
// order takes the rate and BBMoney = Money x rate, the local balance of every
// receivable-side account holding a row of the order is recomputed, then the
// row's own rate edit (columns as WriteColumns) adjusts its account.
EditOutcome WriteRateWithOrder(data::Connection& c, const std::string& yfid, const std::string& mainId, double rate,
                               const ColumnValues& columns, const std::string& userName);

// The production order a row is tied to, as the picker returns it.
struct OrderChoice {
    std::string mainId;
    std::string orderNo;
    std::string header;        // OrdDefStr2
    std::string customerName;  // CustomerNoName
    std::string customerNo;    // CustomerNo
    std::string productName = {};  // MPRTCodeName
    std::string salesperson = {};  // Filler
};

// The receipt's order pick: the stored row takes the order, its header and
// its customer as counterparty, on the customer's account (opened with side
// "应收收" when there is none); with a non-blank rate the rate goes to the
// order's receivables; both the old and the new account are recomputed.
// Refused with "增行失败!" and nothing stored on any error. newCrid gets the
// row's account.
EditOutcome PickReceiptOrder(data::Connection& c, const std::string& yfid, std::int64_t oldCrid,
                             const OrderChoice& order, const std::string& rateText, const std::string& userName,
                             std::int64_t& newCrid);

// Deletes the row and takes its amount out of its account; the account goes
// with its last row when dropEmptyAccount. A blank YFID sends nothing.
EditOutcome DeleteRow(data::Connection& c, const std::string& yfid, Balance balance, bool dropEmptyAccount);

// The payable save of the focused row of `row`: MainId, the saved fields
// (blank as 0 or NULL), BBMoney := Money, then both balances of the row's
// account from its rows. Refused with "保存失败!" on any error.
EditOutcome SavePayableRow(data::Connection& c, data::DataSet& row, const std::vector<SavedField>& fields);

// One-click replacement over the listed rows, all or none.
// A text column: each stored row takes its value as trimmed text ("" when
// empty); Editer and Edittime stay.
struct ReplacedRow {
    std::string yfid;
    std::string value;
};
EditOutcome ReplaceText(data::Connection& c, const std::string& field, const std::vector<ReplacedRow>& rows);
// The price: each stored row takes the price (blank as 0), Money = BBMoney =
// price x quantity (a blank quantity as 0), and its account is recomputed.
EditOutcome ReplacePrice(data::Connection& c, const std::vector<ReplacedRow>& rows);

// The stored row of that number (every column), or nothing.
std::optional<std::vector<data::Param>> ReadStoredRow(data::Connection& c, const std::string& yfid);

}  // namespace regedit
