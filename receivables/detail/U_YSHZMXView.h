// Receivable detail query: own rows unless manager, ageing colours.
#pragma once

#include "ReceivableDetail.h"

#include <QPointer>

class TfrmYSHZMXView : public TReceivableDetail {
    Q_OBJECT
public:
    TfrmYSHZMXView(ui::Application& app, QWidget* owner);
};

extern QPointer<TfrmYSHZMXView> frmYSHZMXView;
