/*
 * Sets up the grey-cloth receipt list for TMovementList, with an editor factory of its own that
 * passes the catalog mode on to the form.
 */
#include "U_SXCKNewList.h"

#include "ReceivableLines.h"
#include "U_SXCKInPut.h"

QPointer<TfrmSXCKNewList> frmSXCKNewList;

namespace {

using movelist::Family;

// The mode is set before the form is handed over. The caller owns the form through the unique_ptr;
// frmSXCKInPut merely points to it.
std::unique_ptr<TEntryEditor> catalogEditor(ui::Application& app, const QString& catalogMode)
{
    auto form = std::make_unique<TfrmSXCKInPut>(app);
    form->CatalogMode = catalogMode;
    frmSXCKInPut = form.get();
    return form;
}

const movelist::ListKind kList{
    .family = Family::Receipts,
    .store = Store::GreyCloth,
    .caption = "坯布入库列表",
    .layoutName = "坯布入库列表",
    .exportTitle = "坯布入库列表",
    .editor = catalogEditor,
    .catalogMode = true,
    .onDelete = {movement::RowsOnDelete::AllWhenType, receivable::kSaleReturnType, false,
                 movement::PairOnDelete::OfStoredPYID},
};

}  // namespace

TfrmSXCKNewList::TfrmSXCKNewList(ui::Application& app, QWidget* owner)
    : TMovementList(app, owner, kList)
{
}
