// The outsourced-processing receipt editor "外加工入库": process steps, the
// factory's own document number; the 加工厂 is also where the goods come from.
#pragma once

#include "ReceiptEditor.h"

#include <QPointer>

class TfrmWJGCKInPut : public TReceiptEditor {
    Q_OBJECT
public:
    explicit TfrmWJGCKInPut(ui::Application& app);
};

extern QPointer<TfrmWJGCKInPut> frmWJGCKInPut;
