// Receivable detail of the agency business, with the manual open balance.
#pragma once

#include "ReceivableDetail.h"

#include <QPointer>

class TfrmYSHZMXDL : public TReceivableDetail {
    Q_OBJECT
public:
    TfrmYSHZMXDL(ui::Application& app, QWidget* owner);
};

extern QPointer<TfrmYSHZMXDL> frmYSHZMXDL;
