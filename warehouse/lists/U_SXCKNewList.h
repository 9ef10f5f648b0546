// Grey-cloth receipts: the receipt lines of the grey-cloth warehouse; a sale
// return's delete takes its automatic receivable line.
#pragma once

#include "MovementList.h"

class TfrmSXCKNewList : public TMovementList {
    Q_OBJECT
public:
    TfrmSXCKNewList(ui::Application& app, QWidget* owner);
};

extern QPointer<TfrmSXCKNewList> frmSXCKNewList;
