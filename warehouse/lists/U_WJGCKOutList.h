// Outsourced-processing issues: the issue lines of the outsourced-processing
// warehouse; a transfer's delete takes its receipt.
#pragma once

#include "MovementList.h"

class TfrmWJGCKOutList : public TMovementList {
    Q_OBJECT
public:
    TfrmWJGCKOutList(ui::Application& app, QWidget* owner);
};

extern QPointer<TfrmWJGCKOutList> frmWJGCKOutList;
