// The twin of the outsourced-processing stock list: the same parcels, grid,
// filters, layout file and export title, opened by a code of its own so that
// both may be open at once.
#pragma once

#include "U_WJGCKKCList.h"

#include <QPointer>

class TfrmWJGCKKCHZList : public TfrmWJGCKKCList {
    Q_OBJECT
public:
    TfrmWJGCKKCHZList(ui::Application& app, QWidget* owner);
};

extern QPointer<TfrmWJGCKKCHZList> frmWJGCKKCHZList;
