// The outsourced-processing issue editor "外加工出库": lines go by default
// to their parcel's own order line and factory; a transfer to that same
// order line and factory is refused.
#pragma once

#include "IssueEditor.h"

#include <QPointer>

class TfrmWJGCKOutPut : public TIssueEditor {
    Q_OBJECT
public:
    explicit TfrmWJGCKOutPut(ui::Application& app);
};

extern QPointer<TfrmWJGCKOutPut> frmWJGCKOutPut;
