/*
 * Sets up the issue list of the awaiting-inspection warehouse as a row of settings for
 * TMovementList, and adds a button that prints labels for the ticked lines.
 */
#include "U_DJBCKOutList.h"

#include "U_DJBCKOutPut.h"
#include "U_DataLink.h"
#include "labels/InspectionLabels.h"

#include "frame/DataModule.h"

QPointer<TfrmDJBCKOutList> frmDJBCKOutList;

namespace {

using movelist::Family;

const movelist::ListKind kList{
    .family = Family::Issues,
    .store = Store::AwaitingInspection,
    .caption = "待检布出库列表",
    .layoutName = "待检布出库列表Vantro",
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
    // The print query has its own connection setting, made here, so the data module must exist
    // before the window is built.
    ADOQueryPrint.setConnection(&DataLink_Corvessa->ADOLink);
    ToolButton3 = addTool("ToolButton3", "打印检验指示单", frame::GlyphPrint, [this] { ToolButton3Click(); });
}

void TfrmDJBCKOutList::ToolButton3Click()
{
    // The ticks are read from CDS_Main, the list's own rows; the label query and its data set are
    // passed in separately.
    labels::PrintTickedLabels(application(), CDS_Main, ADOQueryPrint, CDS_PRT);
}
