// Awaiting-inspection issues: the issue lines of the cloth awaiting inspection,
// with ticks on the inspection issues; an inspected line cannot be deleted.
#pragma once

#include "MovementList.h"

class TfrmDJBCKOutList : public TMovementList {
    Q_OBJECT
public:
    TfrmDJBCKOutList(ui::Application& app, QWidget* owner);
};

extern QPointer<TfrmDJBCKOutList> frmDJBCKOutList;
