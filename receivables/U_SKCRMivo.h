// The register window of form code 52: receipts against production orders.
#pragma once

#include "register/RegisterWindow.h"

#include <QPointer>

class TfrmSKCRMivo : public TRegisterWindow {
    Q_OBJECT
public:
    TfrmSKCRMivo(ui::Application& app, QWidget* owner);
};

extern QPointer<TfrmSKCRMivo> frmSKCRMivo;
