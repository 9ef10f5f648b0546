// The product picker: products of the catalog whose khType is empty; 导出 writes the grid to Excel.
// Caller: create, showModal, and after OK read the current row of CDS_HZ.
#pragma once

#include "CatalogPicker.h"

#include <QPointer>

class TfrmZdyAttachCP : public TCatalogPicker {
    Q_OBJECT
public:
    explicit TfrmZdyAttachCP(ui::Application& app);
};

extern QPointer<TfrmZdyAttachCP> frmZdyAttachCP;
