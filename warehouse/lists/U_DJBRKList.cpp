/*
 * Sets up the receipt list of the awaiting-inspection warehouse for TMovementList, with its editor
 * and its delete rule.
 */
#include "U_DJBRKList.h"

#include "ReceivableLines.h"
#include "U_DJBCKInPut.h"

QPointer<TfrmDJBRKList> frmDJBRKList;

namespace {

using movelist::Family;

// The values of onDelete go by position, so they must keep the order of that struct's fields.
const movelist::ListKind kList{
    .family = Family::Receipts,
    .store = Store::AwaitingInspection,
    .caption = "待检布入库列表",
    .layoutName = "待检布入库列表",
    .exportTitle = "待检布入库列表",
    .editor = movelist::makeEditor<TfrmDJBCKInPut, &frmDJBCKInPut>,
    .onDelete = {movement::RowsOnDelete::AllWhenType, receivable::kCustomerReturnType, false,
                 movement::PairOnDelete::OfStoredPYID},
};

}  // namespace

TfrmDJBRKList::TfrmDJBRKList(ui::Application& app, QWidget* owner)
    : TMovementList(app, owner, kList)
{
}
