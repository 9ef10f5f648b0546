// Receivable detail per order.
#pragma once

#include "ReceivableDetail.h"

#include <QPointer>

class TfrmYSHZMX : public TReceivableDetail {
    Q_OBJECT
public:
    TfrmYSHZMX(ui::Application& app, QWidget* owner);
};

// QPointer becomes null by itself once the form is destroyed, so test it.
extern QPointer<TfrmYSHZMX> frmYSHZMX;
