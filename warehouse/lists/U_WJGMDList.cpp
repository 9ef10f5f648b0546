/*
 * Sets up the outsourced-processing receipt list for TMovementList; the delete rule is left at the
 * default of movelist::ListKind.
 */
#include "U_WJGMDList.h"

#include "U_WJGCKInPut.h"

QPointer<TfrmWJGMDList> frmWJGMDList;

namespace {

using movelist::Family;

const movelist::ListKind kList{
    .family = Family::Receipts,
    .store = Store::Outsourced,
    .caption = "外加工入库列表",
    .layoutName = "外加工入库列表",
    .exportTitle = "外加工入库列表",
    .editor = movelist::makeEditor<TfrmWJGCKInPut, &frmWJGCKInPut>,
};

}  // namespace

TfrmWJGMDList::TfrmWJGMDList(ui::Application& app, QWidget* owner)
    : TMovementList(app, owner, kList)
{
}
