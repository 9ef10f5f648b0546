/*
 * Binds the shared statement window to the receivables definition.
 */
#include "U_YSSKList.h"

QPointer<TfrmYSSKList> frmYSSKList;

TfrmYSSKList::TfrmYSSKList(ui::Application& app, QWidget* owner)
    : TStatementList(app, owner, statement::kReceivables)
{
}
