// Outsourced-processing receipts: the receipt lines of the outsourced-
// processing warehouse.
#pragma once

#include "MovementList.h"

class TfrmWJGMDList : public TMovementList {
    Q_OBJECT
public:
    TfrmWJGMDList(ui::Application& app, QWidget* owner);
};

extern QPointer<TfrmWJGMDList> frmWJGMDList;
