// The register window of form code 15: payables kept until 保存.
#pragma once

#include "register/RegisterWindow.h"

#include <QPointer>

class TfrmYFCRMivo : public TRegisterWindow {
    Q_OBJECT
public:
    TfrmYFCRMivo(ui::Application& app, QWidget* owner);
};

extern QPointer<TfrmYFCRMivo> frmYFCRMivo;
