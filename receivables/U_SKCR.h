// The register window of form code 5: receipts.
#pragma once

#include "register/RegisterWindow.h"

#include <QPointer>

class TfrmSKCR : public TRegisterWindow {
    Q_OBJECT
public:
    TfrmSKCR(ui::Application& app, QWidget* owner);
};

extern QPointer<TfrmSKCR> frmSKCR;
