/*
 * Sets up the outsourced-processing issue list for TMovementList; no onDelete is given, so
 * deleting follows the default rule of movelist::ListKind.
 */
#include "U_WJGCKOutList.h"

#include "U_WJGCKOutPut.h"

QPointer<TfrmWJGCKOutList> frmWJGCKOutList;

namespace {

using movelist::Family;

const movelist::ListKind kList{
    .family = Family::Issues,
    .store = Store::Outsourced,
    .caption = "外加工出库列表",
    .layoutName = "外加工出库列表Vantro",
    .exportTitle = "外加工出库列表",
    .editor = movelist::makeEditor<TfrmWJGCKOutPut, &frmWJGCKOutPut>,
};

}  // namespace

TfrmWJGCKOutList::TfrmWJGCKOutList(ui::Application& app, QWidget* owner)
    : TMovementList(app, owner, kList)
{
}
