// The balance of a parcel (a receipt line of CK_SXPB_CR): the quantity and
// pieces of its own line and of every line that names it in FZSPID, each
// signed by CRQtyFlag, rounded to 4 places, 0 without lines. The movement
// services keep MXKCQty and MXKCPiQty with it; the demo data fills them
// the same way.
#pragma once

#include <string>

namespace database {

// "MXKCQty=(...),MXKCPiQty=(...)" for the parcel whose SPID is the SQL term
// `parcel` (a parameter, or a column of the updated row).
std::string ParcelBalanceAssignments(const std::string& parcel);

}  // namespace database
