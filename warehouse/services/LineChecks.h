// Checks a movement line's save and delete make for themselves, whatever the
// window checked before: each answers the refusal text, empty when the line
// may go on.
#pragma once

#include "MovementLines.h"

#include <exception>
#include <string>

namespace movement {

// The line's numbers fit their DECIMAL(18,4) columns and are numbers at all;
// an issue has a quantity and draws on an existing receipt parcel of its own
// warehouse.
std::string CheckLine(const LineKind& kind, data::Connection& connection, const data::DataSet& line);

// The stored row of the number has the delete's direction and warehouse
// (CKName), so the delete's rules (a receipt with issues stays) are the row's
// own. A missing row passes.
std::string CheckDeletedRow(Store store, Direction direction, data::Connection& connection,
                            const std::string& number);

// The message of a save or delete that failed with an exception: failure
// ("保存异常!", "删除异常!"), with the database's reason when another clerk
// held the database past the busy wait; a lost connection to the server says
// so (frame::FailureOrLost).
frame::Message FailureText(const char* failure, const std::exception& error);

}  // namespace movement
