// The customer picker: customers of the catalog.
// Caller: create, showModal, and after OK read the current row of CDS_HZ.
#pragma once

#include "CatalogPicker.h"

#include <QPointer>

class TfrmZdyAttachment : public TCatalogPicker {
    Q_OBJECT
public:
    explicit TfrmZdyAttachment(ui::Application& app);
};

extern QPointer<TfrmZdyAttachment> frmZdyAttachment;
