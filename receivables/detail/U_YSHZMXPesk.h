// Receivable detail per order line.
#pragma once

#include "ReceivableDetail.h"

#include <QPointer>

class TfrmYSHZMXPesk : public TReceivableDetail {
    Q_OBJECT
public:
    TfrmYSHZMXPesk(ui::Application& app, QWidget* owner);
};

extern QPointer<TfrmYSHZMXPesk> frmYSHZMXPesk;
