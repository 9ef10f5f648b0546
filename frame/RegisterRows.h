// Register rows (YF_Money_CR), counterparty accounts (YF_Money_KC) and the
// account counter (YF_Money_CRID): the operations that every register window
// of the receivables module and the warehouse's automatic receivable lines
// perform on them. Each runs on the caller's queries and connection; values
// are always bound as parameters.
#pragma once

#include "Outcome.h"

#include "database/register_kinds.h"

#include "data/query.h"
#include "text/text.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The register kinds and sides (database/register_kinds.h), by the names
// the modules use.
using database::FindRegisterKind;
using database::kAutomaticReceivable;
using database::kInputInvoiceRegister;
using database::kOutputInvoiceRegister;
using database::kPayableRegister;
using database::kPayableSide;
using database::kPaymentRegister;
using database::kReceiptRegister;
using database::kReceivableRegister;
using database::kReceivableSide;
using database::RegisterKind;
using database::RegisterKinds;

// The server's date (no time); throws data::Error after the outcome took
// GetServerDate's message, instead of handing back its 1899-12-30.
text::DateTime RequireServerDate(data::Query& query, frame::Outcome& outcome);

// A new YFID of the kind from Get_SY_MaxBH (prefix, "YF_Money_CR", digits,
// 1) on the query. False after the outcome took the numbering routine's
// message.
bool NewRegisterNo(data::Query& query, const RegisterKind& kind, std::string& yfid, frame::Outcome& outcome);

// The account of the name (trimmed; letter case and trailing blanks ignored),
// opened when there is none: the counter advanced and read back, and a row
// with the trimmed code (none when factoryNo is nullopt), name and side. In
// the caller's transaction. An opener that loses a race for a new name takes
// the account the winner opened.
std::int64_t OpenAccount(data::Query& query, const std::optional<std::string>& factoryNo,
                         const std::string& factoryName, const std::string& side);

// Stores the row that 增行 has just appended to `row` (positioned on it) as a
// new register row of the kind, in one transaction of its own: number,
// account, the row with the operator, kind, side, sign, counterparty and
// server date. On success the displayed row takes YFID and CRID. On failure
// everything is rolled back, the displayed row is removed from `row`, and the
// outcome is refused with the step's message and then "取最大号失败！"
// (numbering) or "增行失败!" (anything else).
frame::Outcome InsertRecord(data::Query& cmd, data::Query& temp, data::DataSet& row, const RegisterKind& kind,
                  const std::string& factoryNo, const std::string& factoryName, const std::string& userName);

// The amount rule after an edit of Qty, Price, Money or HuiLv (or BBMoney
// itself), on the row's numbers (a blank one is 0), each first kept to 4
// decimals as its column keeps it: Money or HuiLv edited gives BBMoney =
// HuiLv x Money; Qty or Price gives Money = Price x Qty and BBMoney =
// HuiLv x Price x Qty; BBMoney keeps the typed amount.
struct LineValues {
    double qty = 0;
    double price = 0;
    double money = 0;
    double huiLv = 0;
    double bbMoney = 0;
};
struct LineAmounts {
    double money = 0;
    double bbMoney = 0;
};
LineAmounts ComputeLineAmounts(std::string_view editedColumn, const LineValues& values);

// What a DECIMAL(18,4) column holds (data/decimal.h): a finite number
// below 10^11 once kept to 4 decimals, the same on both engines.
bool StorableNumber(double v);

// The account balance that a row's amount moves.
enum class Balance {
    Local,     // KCBBMoney, moved by BBMoney
    Invoiced,  // KCKPMoney, moved by KPMoney
};

// Moves the account's balance by qtyFlag x (new - old). One relative
// statement; runs in the caller's transaction.
void AdjustAccountBalance(data::Query& query, std::int64_t crid, int qtyFlag, double oldAmount, double newAmount,
                          Balance balance = Balance::Local);

// One edit of a stored register row: the columns take the values (numbers
// rounded to 4 decimals), Editer the operator and Edittime the server's
// clock. When the columns hold the amount that moves `balance` (BBMoney or
// KPMoney), the stored amount is read first and the row's account moved by
// the difference, all in one transaction (the caller's when one is open).
// Column names come from the caller's code, never from typed text.
using ColumnValues = std::vector<data::Param>;
void UpdateRegisterRow(data::Query& query, const std::string& yfid, const ColumnValues& columns,
                       const std::string& userName, Balance balance = Balance::Local);

// Sets KCMoney and KCBBMoney of the account from its rows (0 without rows).
void RecomputeAccount(data::Query& query, std::int64_t crid);
// The same for the account of the row with that YFID.
void RecomputeAccountOfRow(data::Query& query, const std::string& yfid);

// Deletes one register row, takes its stored amount out of its account and,
// with dropEmptyAccount, deletes the account when no row of it is left; in
// one transaction (the caller's when one is open). A blank YFID sends
// nothing to the database and answers false.
bool DeleteRegisterRow(data::Query& query, const std::string& yfid, Balance balance = Balance::Local,
                       bool dropEmptyAccount = true);
