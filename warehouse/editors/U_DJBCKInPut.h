// The awaiting-inspection receipt editor "待检布入库": order lines fill the
// product, 多行新增 makes one line per ticked order line, 一键替换 copies
// the focused line's ticked columns into every line, and a "客户退货" line
// books its receivable row.
#pragma once

#include "ReceiptEditor.h"

#include <QPointer>

class TfrmDJBCKInPut : public TReceiptEditor {
    Q_OBJECT
public:
    explicit TfrmDJBCKInPut(ui::Application& app);

    void ToolButton1Click();   // 多行新增
    void ToolButton2Click();   // 一键替换: shows Panel4
    void v1Column18PropertiesButtonClick() { KuWeiButtonClick(); }   // 库位
    // The "客户退货" register row of the current line.
    frame::Outcome MakeReturnReceivable();

protected:
    void MultiAddClick() override { ToolButton1Click(); }
    frame::Outcome writeReceivable() override { return MakeReturnReceivable(); }
};

extern QPointer<TfrmDJBCKInPut> frmDJBCKInPut;
