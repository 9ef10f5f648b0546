// Awaiting-inspection receipts: the receipt lines of the cloth awaiting
// inspection; a customer return's delete takes its automatic receivable line.
#pragma once

#include "MovementList.h"

class TfrmDJBRKList : public TMovementList {
    Q_OBJECT
public:
    TfrmDJBRKList(ui::Application& app, QWidget* owner);
};

extern QPointer<TfrmDJBRKList> frmDJBRKList;
