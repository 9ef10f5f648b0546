// The writes of the register windows: typed cells with the amount rule and
// their account, look-ups, the receipt's order pick, deletes, the payable
// save and the one-click replacement. Each runs in one transaction on the
// given connection and answers an outcome with the stored rows it concerns
// as they stand afterwards, which the window then shows; none shows
// anything. A row and the account it moves change together or not at all;
// balances still move by relative updates, so edits of one account from
// several windows add up.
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

// A stored register row: every column of YF_Money_CR by name.
using StoredRow = std::vector<data::Param>;

// Done, or refused with the system's messages; a refusal of the database
// comes as one of them with the database's own text as its detail. `rows`
// holds the stored rows the call concerns as they stand afterwards, read
// back after a refusal too (a row that is not stored has none).
struct EditOutcome : frame::Outcome {
    std::vector<StoredRow> rows;

    static EditOutcome refusedWith(std::string text);
    // The message, with the error's text as its detail.
    static EditOutcome failed(frame::Message message, const std::exception& e);
};

// Shown when the row an edit addresses is no longer stored.
inline constexpr char kRowGone[] = "该数据已被删除，请刷新!";
// Shown for a number that no amount column holds (not finite, or beyond
// DECIMAL(18,4)), typed or computed; nothing is written.
inline constexpr char kBadNumber[] = "数值超出范围!";
// Shown when the database refuses a cell's write or a delete.
inline constexpr char kWriteFailed[] = "保存失败!";
inline constexpr char kDeleteFailed[] = "删除失败!";

// What a cell of a register window does when its value changes or its
// button is pressed.
enum class CellKind {
    Fixed,        // shown only
    Plain,        // written at once; NULL when empty
    PlainText,    // written at once; '' when empty
    Date,         // date without time, written at once; NULL when empty
    Amount,       // Money: the amount rule, the account moves
    Rate,         // HuiLv: the amount rule, the account moves
    LocalAmount,  // BBMoney typed: the account moves
    Quantity,     // Qty: the amount rule
    Price,        // Price: the amount rule
    Pieces,       // PS
    Invoiced,     // KPMoney
    Agency,       // YFDefFlag1 check box
    Item,         // button: list "YFName"
    Currency,     // button: list "BZType"
    Unit,         // button: list "OrderUnit"
    PayMent,      // button: list "PayMent"
    Order,        // button: the production-order picker
};

// How a window's money cells compute and which total they move.
struct AmountPolicy {
    // Local: Money and BBMoney by the amount rule, KCBBMoney moves.
    // Invoiced: quantity, price and rate give KPMoney (a blank rate counts
    // as 1), KCKPMoney moves; Money and BBMoney stay.
    Balance balance = Balance::Local;
    bool rateIsOne = false;          // the rule takes rate 1 (the host's "人民币"); the stored rate stays
    bool rateToOrder = false;        // a rate edit goes to the receivables of the row's order first
    bool priceFromInvoiced = false;  // an invoiced amount on a quantity sets the price
};

// The columns a register window may write; a name outside this list is
// refused before any statement is built.
bool IsWritableColumn(const std::string& field);

// One typed cell of the stored row, in one transaction: the value (a blank
// number as 0, a blank text as NULL or '' as the kind says) kept to 4
// decimals, the amounts computed from it and the stored values of the
// row's other numbers, Editer := the operator, Edittime := the server's
// clock, and the account moved by the difference. A number that no amount
// column holds, typed or computed, is refused with kBadNumber; a row no
// longer stored with kRowGone. A blank YFID (a row whose 增行 failed) sends
// nothing and answers done without row.
EditOutcome EditCell(data::Connection& c, const std::string& yfid, CellKind kind, const std::string& field,
                     const data::Value& value, const AmountPolicy& policy, const std::string& userName);

// Columns of a look-up or an order pick with their values, Editer and
// Edittime; no total moves.
EditOutcome WriteColumns(data::Connection& c, const std::string& yfid, const ColumnValues& columns,
                         const std::string& userName);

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

// The name of the account an order's receivables and receipts go to: its
// customer, or its number when it has no customer name; empty when it has
// neither.
std::string OrderAccountName(const std::string& customerName, const std::string& orderNo);

// The receipt's order pick: the stored row takes the order, its header and
// the order's account (OrderAccountName, opened with side "应收收" when
// there is none) as counterparty; with a stored rate the rate goes to the
// order's receivables; the account the row leaves and the one it joins are
// recomputed. An order without customer name and number is refused with
// "订单号不能为空!", anything else that fails with "增行失败!"; nothing
// stays then.
EditOutcome PickReceiptOrder(data::Connection& c, const std::string& yfid, const OrderChoice& order,
                             const std::string& userName);

// Deletes the row and takes its amount out of its account; the account goes
// with its last row when dropEmptyAccount. A blank YFID sends nothing.
EditOutcome DeleteRow(data::Connection& c, const std::string& yfid, Balance balance, bool dropEmptyAccount);

// The payable save of the focused row of `row`: MainId, the saved fields
// (blank as 0 or NULL), BBMoney := Money, then both balances of the row's
// account from its rows. Refused with kBadNumber for an amount no column
// holds, with "保存失败!" on any other error.
EditOutcome SavePayableRow(data::Connection& c, const data::DataSet& row, const std::vector<SavedField>& fields);

// One-click replacement over the listed rows, all or none; answers the
// stored rows.
// A text column: each stored row takes its value as trimmed text ("" when
// empty); Editer and Edittime stay.
struct ReplacedRow {
    std::string yfid;
    data::Value value;
};
EditOutcome ReplaceText(data::Connection& c, const std::string& field, const std::vector<ReplacedRow>& rows);
// The price: each stored row takes the price (blank as 0), Money = BBMoney =
// price x quantity (a blank quantity as 0), and its account is recomputed.
EditOutcome ReplacePrice(data::Connection& c, const std::vector<ReplacedRow>& rows);

// The stored row of that number (every column), or nothing.
std::optional<StoredRow> ReadStoredRow(data::Connection& c, const std::string& yfid);

}  // namespace regedit
