// The parcel picker of the grey-cloth warehouse.
// Caller: create, show ToolButton1, showModal; after OK take and delete each
// row of CDS_Main whose Ssel is true.
#pragma once

#include "StockPicker.h"

#include <QPointer>

class TfrmSXCKKCSelList : public TStockPicker {
    Q_OBJECT
public:
    explicit TfrmSXCKKCSelList(ui::Application& app);
};

extern QPointer<TfrmSXCKKCSelList> frmSXCKKCSelList;
