// The parcel picker of the outsourced-processing warehouse.
// Caller: create, show ToolButton1, showModal; after OK take and delete each
// row of CDS_Main whose Ssel is true.
#pragma once

#include "StockPicker.h"

#include <QPointer>

class TfrmWJGCKKCSelList : public TStockPicker {
    Q_OBJECT
public:
    explicit TfrmWJGCKKCSelList(ui::Application& app);
};

extern QPointer<TfrmWJGCKKCSelList> frmWJGCKKCSelList;
