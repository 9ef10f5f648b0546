// The register window of form code 9: output invoices.
#pragma once

#include "register/RegisterWindow.h"

#include <QPointer>

class TfrmYSFP : public TRegisterWindow {
    Q_OBJECT
public:
    TfrmYSFP(ui::Application& app, QWidget* owner);
};

extern QPointer<TfrmYSFP> frmYSFP;
