// Grey-cloth stock: the grey-cloth parcels with a balance other than 0.
#pragma once

#include "StockList.h"

#include <QPointer>

class TfrmPBCKKCList : public TStockList {
    Q_OBJECT
public:
    TfrmPBCKKCList(ui::Application& app, QWidget* owner);
};

extern QPointer<TfrmPBCKKCList> frmPBCKKCList;
