/*
 * Configures the shared movement list for cloth issued while it awaits inspection: kList carries
 * the store, captions, editor and delete rules, and the constructor hands it to TMovementList,
 * which does the work.
 */
#include "U_DJBCKOutList.h"

#include "U_DJBCKOutPut.h"

QPointer<TfrmDJBCKOutList> frmDJBCKOutList;

namespace {

using movelist::Family;
using movelist::Store;

const movelist::ListDef kList{
    .family = Family::Issues,
    .store = Store::AwaitingInspection,
    .caption = "待检布出库列表",
    .layout = {"待检布仓库", "待检布出库列表Vantro"},
    .exportTitle = "待检布出库列表",
    .editor = movelist::makeEditor<TfrmDJBCKOutPut, &frmDJBCKOutPut>,
    .onDelete = {.inspectionCheck = true, .pair = movement::PairOnDelete::OfStoredPYID},
    .ticks = true,
    .spidEveryChange = true,
    .quietFilter = "CustomerNoName",
};

}  // namespace

TfrmDJBCKOutList::TfrmDJBCKOutList(ui::Application& app, QWidget* owner)
    : TMovementList(app, owner, kList)
{
}
