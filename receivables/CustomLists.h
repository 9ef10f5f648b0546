// The value lists the module keeps in KH_ZDY, and its custom list window:
// the frame's TfrmZDYHelp on a connection of its own, with its own glyphs,
// without the spare-text columns, its layout stored by 关闭 and 选择 only.
#pragma once

#include "frame/U_ZDYHelp.h"

#include <optional>
#include <string>

namespace dalvren {

// The variant of the module's custom list window.
const TZDYListWindow::Variant& CustomListWindow();

// A list of the module and the side of the window that opens it.
enum class ListKind {
    Counterparty,   // receivable side: "CustomerNoName"; payable side: PartyListKey or "YFFactory"
    Item,           // "YFName", 项目及摘要
    QuantityUnit,   // "OrderUnit"
    Currency,       // "BZType"
    PaymentMethod,  // "PayMent": every item
    FinancePayment, // "PayMent": the items of MainType 财务 (input invoices, payments)
};
enum class Side { Receivable, Payable };  // 收款 (codes 5, 9, 43, 52) or 付款 (codes 8, 15, 21)

struct ListOpening {
    QString key, title, mainType;  // mainType empty: every item
};
// What the window opens for a list from a window of the side, with the
// host's option words as they stand now.
ListOpening OpenListFor(ListKind list, Side side);

struct ListChoice {
    std::string ZdyNo, ZdyName;  // trimmed
};
// Opens the module's custom list window on the list as a registration
// window does; the current row after 选择, nothing otherwise.
std::optional<ListChoice> PickFromList(ui::Application& app, ListKind list, Side side);

}  // namespace dalvren
