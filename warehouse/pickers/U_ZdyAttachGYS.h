// The supplier picker: suppliers and factories of the catalog.
// Caller: create, showModal, and after OK read the current row of CDS_HZ.
#pragma once

#include "CatalogPicker.h"

#include <QPointer>

class TfrmZdyAttachGYS : public TCatalogPicker {
    Q_OBJECT
public:
    explicit TfrmZdyAttachGYS(ui::Application& app);
};

extern QPointer<TfrmZdyAttachGYS> frmZdyAttachGYS;
