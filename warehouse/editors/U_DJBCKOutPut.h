// The awaiting-inspection issue editor "待检布出库": several lines on one
// parcel from ticked production-order lines (多行新增), copying chosen
// fields of the focused line into every line (一键替换), and no delete of an
// inspected line.
#pragma once

#include "IssueEditor.h"

#include <QPointer>

class TfrmDJBCKOutPut : public TIssueEditor {
    Q_OBJECT
public:
    explicit TfrmDJBCKOutPut(ui::Application& app);

    // 多行新增: one line per ticked order line of the order and parcel
    // picker, all on the parcel current there.
    void ToolButton2Click();
    // 一键替换: shows the replace panel.
    void ToolButton1Click() { ReplaceClick(); }

protected:
    void MultiAddClick() override { ToolButton2Click(); }
};

extern QPointer<TfrmDJBCKOutPut> frmDJBCKOutPut;
