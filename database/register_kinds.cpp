#include "register_kinds.h"

#include "text/text.h"

#include <array>
#include <string>

namespace database {

const RegisterKind kReceiptRegister{"收款登记", kReceivableSide, -1, "FK"};
const RegisterKind kPaymentRegister{"付款登记", kPayableSide, -1, "FK"};
const RegisterKind kPayableRegister{"应付款登记", kPayableSide, 1, "YF"};
const RegisterKind kReceivableRegister{"应收款登记", kReceivableSide, 1, "YS"};
const RegisterKind kInputInvoiceRegister{"应付款发票登记", kPayableSide, 1, "YF"};
const RegisterKind kOutputInvoiceRegister{"应收款发票登记", kReceivableSide, 1, "YF"};

const RegisterKind kAutomaticReceivable{"应收款登记", kReceivableSide, 1, "CS", 3};

std::string AccountBalanceSql(std::string_view amountColumn, std::string_view crid)
{
    // Summed in ten-thousandths, whole numbers that a double adds exactly
    // (the embedded engine sums doubles, and 4 decimals of a sum of many
    // rows near the top of the range would drift).
    return "(select isnull(sum(round(R." + std::string(amountColumn)
        + "*10000)*R.QtyFlag),0)/10000 from YF_Money_CR R where R.CRID=" + std::string(crid) + ")";
}

std::span<const RegisterKind* const> RegisterKinds()
{
    static const std::array<const RegisterKind*, 6> kinds = {&kReceiptRegister,    &kPaymentRegister,
                                                              &kPayableRegister,    &kReceivableRegister,
                                                              &kInputInvoiceRegister, &kOutputInvoiceRegister};
    return kinds;
}

const RegisterKind* FindRegisterKind(std::string_view crType)
{
    const std::string t = text::trim(crType);
    for (const RegisterKind* k : RegisterKinds())
        if (t == k->crType)
            return k;
    return nullptr;
}

}  // namespace database
