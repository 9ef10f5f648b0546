// The register window of form code 8: input invoices.
#pragma once

#include "register/RegisterWindow.h"

#include <QPointer>

class TfrmYFFP : public TRegisterWindow {
    Q_OBJECT
public:
    TfrmYFFP(ui::Application& app, QWidget* owner);
};

extern QPointer<TfrmYFFP> frmYFFP;
