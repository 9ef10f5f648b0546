// The custom item list window with a tick per item, for picking several:
// after an OK result the caller reads every row of ClientDataSet1 whose SSel
// is true. Saving a name and deleting work as in TfrmZDYHelp.
#pragma once

#include "U_ZDYHelp.h"

class TfrmZDYHelpSel : public TZDYListWindow {
    Q_OBJECT

public:
    explicit TfrmZDYHelpSel(ui::Application& app);
};

extern QPointer<TfrmZDYHelpSel> frmZDYHelpSel;
