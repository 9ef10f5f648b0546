// Transfers between orders: an issue line of type "平移出库" and the
// receipt "平移入库" that its save writes into the same warehouse, a parcel
// of its own under the issue's destination order line and factory. Both
// rows carry the issue's number in PYID; the pair is written, rewritten
// and deleted together.
#pragma once

#include "MovementLines.h"

#include <string>
#include <vector>

namespace transfer {

inline constexpr char kCannotChange[] = "已有出库记录，不能修改!";
inline constexpr char kSameOrderRefused[] = "同一单号，同一工厂不能平移数据!";

// A line that would move stock to the order line and factory where it
// already is: a transfer whose FromFactoryName equals its ToFactoryName and
// whose ORDSubIdRK equals its ORDSubIdCK (all trimmed).
bool IsSameOrderTransfer(const data::DataSet& line);

// The step that the issue save runs after a line's parcel has passed
// (LineSave::afterParcel), on the save's queries and line (the current row
// of save.lines). A "平移出库" line gets its receipt written or rewritten
// and that receipt's parcel checked; a stored line of another type loses the
// receipt it had, unless issue lines draw on it. Refused with the step's
// messages: no "YR" number, "出库数大于库存数不能保存!" or "已有出库记录，
// 不能修改!".
frame::Outcome AfterIssueParcel(const movement::LineSave& save, const movement::SavedLine& issue);

}  // namespace transfer
