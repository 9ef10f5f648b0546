// The grey-cloth issue editor "坯布出库": the destination is a factory or,
// for a sale, a customer; a heading company; the receivable row of a sale
// and the transfer receipt of a transfer.
#pragma once

#include "IssueEditor.h"

#include <QPointer>

class TfrmSXCKOutPut : public TIssueEditor {
    Q_OBJECT
public:
    explicit TfrmSXCKOutPut(ui::Application& app);

    // Supplier catalog, or the customer catalog for a "销售出库" line.
    void v1Column11PropertiesButtonClick() override;
    // 出库抬头 from the custom list "OrdDefStr2".
    void v1Column21PropertiesButtonClick();
    // The "坯布销售" register row of the current line.
    frame::Outcome MakeSaleReceivable();

protected:
    frame::Outcome writeReceivable() override { return MakeSaleReceivable(); }
};

extern QPointer<TfrmSXCKOutPut> frmSXCKOutPut;
