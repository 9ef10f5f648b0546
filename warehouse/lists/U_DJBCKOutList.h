// Awaiting-inspection issues: the issue lines of the cloth awaiting inspection,
// with ticks on the inspection issues; an inspected line cannot be deleted.
#pragma once

#include "MovementList.h"

class TfrmDJBCKOutList : public TMovementList {
    Q_OBJECT
public:
    TfrmDJBCKOutList(ui::Application& app, QWidget* owner);

    // 打印检验指示单: a label for every ticked line.
    void ToolButton3Click();

    ui::ToolButton* ToolButton3;
    data::Query ADOQueryPrint;   // the label row
    data::DataSet CDS_PRT;
};

extern QPointer<TfrmDJBCKOutList> frmDJBCKOutList;
