// Outsourced-processing stock: the parcels of the processing factories with a
// balance above 0.
#pragma once

#include "StockList.h"

#include <QPointer>

class TfrmWJGCKKCList : public TStockList {
    Q_OBJECT
public:
    TfrmWJGCKKCList(ui::Application& app, QWidget* owner);
};

extern QPointer<TfrmWJGCKKCList> frmWJGCKKCList;
