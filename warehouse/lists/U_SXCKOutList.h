// Grey-cloth issues: the issue lines of the grey-cloth warehouse; a sale's
// delete takes its automatic receivable line, a transfer's its receipt.
#pragma once

#include "MovementList.h"

class TfrmSXCKOutList : public TMovementList {
    Q_OBJECT
public:
    TfrmSXCKOutList(ui::Application& app, QWidget* owner);
};

extern QPointer<TfrmSXCKOutList> frmSXCKOutList;
