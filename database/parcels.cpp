/*
 * Builds the assignments as correlated sub-queries from one template, so quantity and pieces are
 * summed by the same rule. The parcel term is pasted in as SQL text.
 */
#include "parcels.h"

namespace database {

namespace {

std::string balanceOf(const char* column, const std::string& parcel)
{
    return std::string("(select round(coalesce(sum(coalesce(B.") + column + ",0)*B.CRQtyFlag),0),4) "
           "from CK_SXPB_CR B where B.FZSPID=" + parcel + ")";
}

}  // namespace

std::string ParcelBalanceAssignments(const std::string& parcel)
{
    return "MXKCQty=" + balanceOf("Qty", parcel) + ",MXKCPiQty=" + balanceOf("PiQty", parcel);
}

}  // namespace database
