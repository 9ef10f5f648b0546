// Awaiting-inspection stock summed per order, customer, product, factory and
// unit. Its grid differs from the parcel list's, so it keeps a layout file of
// its own.
#pragma once

#include "StockList.h"

#include <QPointer>

class TfrmDJBCKKCHZList : public TStockList {
    Q_OBJECT
public:
    TfrmDJBCKKCHZList(ui::Application& app, QWidget* owner);
};

extern QPointer<TfrmDJBCKKCHZList> frmDJBCKKCHZList;
