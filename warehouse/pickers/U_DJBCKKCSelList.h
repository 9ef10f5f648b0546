// The parcel picker of the awaiting-inspection warehouse.
// Caller: create, show ToolButton1, showModal; after OK take and delete each
// row of CDS_Main whose Ssel is true.
#pragma once

#include "StockPicker.h"

#include <QPointer>

class TfrmDJBCKKCSelList : public TStockPicker {
    Q_OBJECT
public:
    explicit TfrmDJBCKKCSelList(ui::Application& app);
};

extern QPointer<TfrmDJBCKKCSelList> frmDJBCKKCSelList;
