// The table of differences of the module's register windows: one row per
// window (codes 5, 52, 21, 15, 43, 8, 9) with its kind, counterparty list,
// layout, export title, range, list, toolbar, panel, columns with their edit
// kinds and the option-word rules. TRegisterWindow reads nothing else.
#pragma once

#include "RegisterEdits.h"

#include "frame/RegisterRows.h"
#include "frame/Specs.h"

#include <string>
#include <string_view>
#include <vector>

namespace regwin {

// What a cell does when its value changes or its button is pressed.
using regedit::CellKind;

// A column of the grid (named; visible unless an option word shows it) and
// what its cell does.
struct RegisterColumn {
    frame::ColumnSpec column;
    CellKind kind;
    int tag = 0;               // 2: written by the explicit save
    bool focusable = true;
    bool headerList = false;   // fixed pick list of the payment headers, posts at once
    bool orderColumn = false;  // hidden for good under "无订单号"
    bool foreignCurrency = false;  // hidden for good under "人民币"
    bool localAmount = false;      // captioned "金额" under "人民币" where the window says so
    bool invoiceColumn = false;    // shown only under "开票"
    bool piecesColumn = false;     // shown only under "匹数"
    bool headerColumn = false;     // hidden under the window's no-header word
};

enum class Tool { Refresh, Filter, Add, Replace, Delete, Save, Export, Sync, Close };

// Where the counterparties of 增行 come from.
enum class Party {
    Customers,  // "CustomerNoName", side word "收款"
    Suppliers,  // PartyListKey ("YFFactory" when blank), side word "付款"
};

enum class ListSource {
    Range,              // select C.OrderNo,A.* ... in the date range
    RangeWithReceipts,  // the same with the order's receivable (YSK) and open balance (YSKYE)
    PayableProcedure,   // exec P_View_YFK
    ReceivableOrders,   // the order's salesperson first and the contract columns
};

// Which host word hides the payment-header column, its label and its edit.
enum class HeaderRule { None, PayableNoHeader, InputInvoiceNoHeader };

// What the host's "人民币" does in a window beyond hiding the columns of
// foreign currency.
struct SingleCurrency {
    bool rateOnAdd = true;        // 增行 shows rate 1
    bool storesRateOnAdd = false; // ... and stores it
    bool rateOnEdit = false;      // a money edit counts and shows rate 1 (not stored)
    bool localCaption = true;     // the local amount reads "金额"
};

struct WindowKind {
    int code;
    const char* formClass;
    const char* caption;
    const RegisterKind* kind;
    Party party;
    const char* layout;       // folder "财务管理"
    const char* exportTitle;
    int rangeDays;            // begdate = server date - rangeDays
    bool loadOnShow;
    ListSource list;
    std::vector<Tool> tools;
    std::vector<frame::FilterSpec> panel;   // edits: every change filters the rows
    std::vector<RegisterColumn> columns;
    int orderSearchAbove = 0;        // Enter searches when the order text is longer (0: no search)
    bool orderSearchUntrimmed = false;
    std::vector<std::string> replaceFields = {};  // 一键替换
    const char* payMentMainType = "";
    bool headerItems = false;        // fills the payment-header pick list on show
    HeaderRule headerRule = HeaderRule::None;
    bool noOrderHidesPanel = true;   // "无订单号" also hides the panel's order edit
    SingleCurrency singleCurrency = {};  // what "人民币" does beyond hiding the foreign columns
    bool priceFromInvoiced = false;  // an invoiced amount on a quantity sets the price
    bool explicitSave = false;       // edits stay in CDS_HZ until 保存
    bool rateToOrder = false;        // a rate edit goes to the order's receivables
    bool orderPickMovesParty = false;  // the order's customer becomes the counterparty
    bool orderPickHeader = false;    // the order pick also takes the order's header
    bool guardAutomatic = false;     // look-ups refused on automatic rows
    bool anyTypeIsAutomatic = false;  // a row is automatic when YFType is not empty (else "自动生成")
    const char* automaticMessage = "自动生成的数据不能修改!";
    const char* automaticOrderMessage = "自动生成的数据不能修改!";
    bool orderPickShowsProduct = false;  // the order pick also shows product name and salesperson
    bool askTwiceOnAutomatic = false;
    Balance balance = Balance::Local;
    bool dropEmptyAccount = true;
};

const std::vector<WindowKind>& RegisterWindows();
// The row of a form code; throws std::out_of_range for a code without one.
const WindowKind& RegisterWindow(int code);

// The side word ("收款" or "付款") of the window's lists.
const char* SideWord(const WindowKind& def);

// How the window's money cells compute and which total they move, with
// the host's currency word.
regedit::AmountPolicy Amounts(const WindowKind& def, bool singleCurrency);

// The column of that objectName; throws std::out_of_range without one.
RegisterColumn& ColumnNamed(WindowKind& def, std::string_view name);

}  // namespace regwin
