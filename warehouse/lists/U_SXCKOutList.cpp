/*
 * Sets up the grey-cloth issue list for TMovementList; its delete rule is tied to the sale type
 * and to the pair found by the stored PYID.
 */
#include "U_SXCKOutList.h"

#include "ReceivableLines.h"
#include "U_SXCKOutPut.h"

QPointer<TfrmSXCKOutList> frmSXCKOutList;

namespace {

using movelist::Family;

const movelist::ListKind kList{
    .family = Family::Issues,
    .store = Store::GreyCloth,
    .caption = "坯布出库列表",
    .layoutName = "坯布出库列表Vantro",
    .exportTitle = "坯布出库列表",
    .editor = movelist::makeEditor<TfrmSXCKOutPut, &frmSXCKOutPut>,
    .onDelete = {movement::RowsOnDelete::AllWhenType, receivable::kSaleType, false,
                 movement::PairOnDelete::OfStoredPYID},
};

}  // namespace

TfrmSXCKOutList::TfrmSXCKOutList(ui::Application& app, QWidget* owner)
    : TMovementList(app, owner, kList)
{
}
