// The list procedures of the receivables and payables module.
#pragma once

#include "data/connection.h"

namespace database {

void registerMoneyProcedures(data::Registry& registry);

}  // namespace database
