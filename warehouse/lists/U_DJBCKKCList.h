// Awaiting-inspection stock: the parcels of cloth awaiting inspection with a
// balance above 0.
#pragma once

#include "StockList.h"

#include <QPointer>

class TfrmDJBCKKCList : public TStockList {
    Q_OBJECT
public:
    TfrmDJBCKKCList(ui::Application& app, QWidget* owner);
};

extern QPointer<TfrmDJBCKKCList> frmDJBCKKCList;
