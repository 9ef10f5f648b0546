// The register window of form code 43: receivables, synchronised from the order's deliveries.
#pragma once

#include "register/RegisterWindow.h"

#include <QPointer>

class TfrmYSCRTolu : public TRegisterWindow {
    Q_OBJECT
public:
    TfrmYSCRTolu(ui::Application& app, QWidget* owner);
};

extern QPointer<TfrmYSCRTolu> frmYSCRTolu;
