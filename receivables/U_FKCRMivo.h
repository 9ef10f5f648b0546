// The register window of form code 21: payments.
#pragma once

#include "register/RegisterWindow.h"

#include <QPointer>

class TfrmFKCRMivo : public TRegisterWindow {
    Q_OBJECT
public:
    TfrmFKCRMivo(ui::Application& app, QWidget* owner);
};

extern QPointer<TfrmFKCRMivo> frmFKCRMivo;
