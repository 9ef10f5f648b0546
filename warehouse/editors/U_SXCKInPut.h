// The grey-cloth receipt editor "坯布入库": ownership, the catalog mode of
// products, custom lists behind the product columns, and the receivable row
// of a sale return.
#pragma once

#include "ReceiptEditor.h"

#include <QPointer>

class TfrmSXCKInPut : public TReceiptEditor {
    Q_OBJECT
public:
    explicit TfrmSXCKInPut(ui::Application& app);

    // Non-blank: products come from the product catalog (the list copies
    // ProductCatalogMode into it for a new entry).
    QString CatalogMode;

    // Supplier catalog, or the customer catalog for a "销售退回" line.
    void v1Column14PropertiesButtonClick() override;
    // Custom list "PBName", or the product catalog in catalog mode.
    void v2Column1PropertiesButtonClick() override;
    void Tv1MouseDown() override;
    void v1Column5PropertiesButtonClick() { KuWeiButtonClick(); }                 // 库位
    void v1Column17PropertiesButtonClick() { listColumnClick("v1Column17"); }    // 编号
    void v1Column8PropertiesButtonClick() { listColumnClick("v1Column8"); }      // 规格
    void v1Column7PropertiesButtonClick() { listColumnClick("v1Column7"); }      // 称呼
    void v1Column1PropertiesButtonClick() { listColumnClick("v1Column1"); }      // 门幅
    void v1Column10PropertiesButtonClick() { listColumnClick("v1Column10"); }    // 克重
    // The "坯布销售退回" register row of the current line.
    frame::Outcome MakeReturnReceivable();

protected:
    void FormShow() override;
    frame::Outcome writeReceivable() override { return MakeReturnReceivable(); }
    void lineAdded() override { applyCatalogLocks(); }

private:
    bool catalogMode() const;
    void applyCatalogLocks();
};

extern QPointer<TfrmSXCKInPut> frmSXCKInPut;
