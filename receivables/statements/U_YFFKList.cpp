/*
 * Binds the shared statement window to the payables definition.
 */
#include "U_YFFKList.h"

QPointer<TfrmYFFKList> frmYFFKList;

TfrmYFFKList::TfrmYFFKList(ui::Application& app, QWidget* owner)
    : TStatementList(app, owner, statement::kPayables)
{
}
