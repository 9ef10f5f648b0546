// The receivables statement.
#pragma once

#include "StatementList.h"

#include <QPointer>

class TfrmYSSKList : public TStatementList {
    Q_OBJECT
public:
    TfrmYSSKList(ui::Application& app, QWidget* owner);
};

// Becomes null by itself when the window is destroyed.
extern QPointer<TfrmYSSKList> frmYSSKList;
