// The kinds of register rows (YF_Money_CR.CRType). A kind fixes the side of
// its rows and of their account (CRFlag, ZdyStr1), the sign by which a row
// moves the account's balances (QtyFlag) and the row's number (YFID): its
// prefix and the digits of the day's counter. The register windows, the
// warehouse's automatic receivable lines, the list procedures and the demo
// data all read them here.
#pragma once

#include "document_numbers.h"

#include <span>
#include <string>
#include <string_view>

namespace database {

// Sides of a register row (CRFlag) and of an account (ZdyStr1).
inline constexpr char kReceivableSide[] = "应收收";
inline constexpr char kPayableSide[] = "应付付";

struct RegisterKind {
    const char* crType;
    const char* side;
    int qtyFlag;
    const char* prefix;
    int digits = 4;

    // Its rows' numbers, in the register.
    constexpr NumberKind number() const { return {prefix, "YF_Money_CR", digits}; }
};

extern const RegisterKind kReceiptRegister;        // 收款登记
extern const RegisterKind kPaymentRegister;        // 付款登记
extern const RegisterKind kPayableRegister;        // 应付款登记
extern const RegisterKind kReceivableRegister;     // 应收款登记
extern const RegisterKind kInputInvoiceRegister;   // 应付款发票登记
extern const RegisterKind kOutputInvoiceRegister;  // 应收款发票登记

// The receivable rows that the warehouse writes for its sales and returns:
// 应收款登记 under a number of their own.
extern const RegisterKind kAutomaticReceivable;
// YFType of the rows that a save writes itself (the warehouse's receivable
// lines, a synchronised order's row): a clerk does not edit them.
inline constexpr char kAutomaticType[] = "自动生成";
// YFName of an order's synchronised sales receivable.
inline constexpr char kSalesAmountItem[] = "销售金额";
// PayMent of a payment in cash.
inline constexpr char kCashPayment[] = "现金";
// What a receipt's item (YFName) holds when it is a tax refund.
inline constexpr char kTaxRefundWord[] = "退税";

// An account's balance in one amount column of its rows (Money, BBMoney):
// the sum of the amount signed by each row's QtyFlag over the register rows
// R whose CRID equals `crid` (an SQL expression), 0 without rows, kept to 4
// decimals. A scalar sub-query, parenthesised.
std::string AccountBalanceSql(std::string_view amountColumn, std::string_view crid);

// The six kinds a register window enters, and the kind of a CRType (trimmed;
// nullptr when it is none of them).
std::span<const RegisterKind* const> RegisterKinds();
const RegisterKind* FindRegisterKind(std::string_view crType);

}  // namespace database
