// The payables statement.
#pragma once

#include "StatementList.h"

#include <QPointer>

class TfrmYFFKList : public TStatementList {
    Q_OBJECT
public:
    TfrmYFFKList(ui::Application& app, QWidget* owner);
};

// Becomes null by itself when the window is destroyed.
extern QPointer<TfrmYFFKList> frmYFFKList;
