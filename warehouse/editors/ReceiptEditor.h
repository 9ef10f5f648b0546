// The receipt editors: an entry editor whose lines become stock parcels.
// The members (grey cloth, outsourced processing, cloth awaiting inspection)
// differ in the rows of receipt::Columns and receipt::Checks and in their
// ReceiptKind; their own handlers live in their units.
#pragma once

#include "EntryEditor.h"

#include <utility>
#include <vector>

namespace receipt {

// The member's grid columns and checks before saving, in order.
std::vector<entry::EditorColumn> Columns(Store store);
std::vector<entry::LineCheck> Checks(Store store);
// The key columns locked while the opened parcel has issue lines.
std::vector<const char*> KeyFields(Store store);
// Every column of the line of :SPID, its order number and, where the
// warehouse shows its parcels' order line, 色号, 颜色 and 花型花号 of it.
std::vector<const char*> LoadSql(Store store);
// 保存 新增 删除 关闭.
std::vector<entry::ToolDef> BasicTools();

// A receipt line kind whose hidden 来自工厂 is written as an extra column
// (the grid saves only the columns it shows).
movement::LineKind WithHiddenFromFactory(const movement::LineKind& kind);

}  // namespace receipt

struct ReceiptKind {
    Store store;
    entry::EditorKind editor;
    std::vector<entry::Fill> orderFills;       // 订单号: what the chosen order line fills
    std::vector<entry::Fill> factoryFills;     // 加工厂 / 坯布供应商/客户 from the catalog row
    entry::ListPick productList;               // 品名 from a custom list
    const char* kuWeiColumn;                   // the 库位 button column, nullptr: none
    // Further columns whose button opens a custom list (grey cloth).
    std::vector<std::pair<const char*, entry::ListPick>> listColumns;
};

class TReceiptEditor : public TEntryEditor {
    Q_OBJECT
public:
    // 新增: today's line on an empty grid, else a copy of the focused line
    // without its number.
    void TBAddClick() override;

    void v1Column13PropertiesButtonClick();            // 订单号
    virtual void v1Column14PropertiesButtonClick();    // 坯布供应商/客户 or 加工厂
    virtual void v2Column1PropertiesButtonClick();     // 品名
    void v1Column11PropertiesButtonClick();            // 存放工厂
    void v1Column16PropertiesButtonClick();            // 来自工厂
    void KuWeiButtonClick();                           // 库位 (v1Column5 / v1Column18)
    // A column of the kind's listColumns: its custom list fills it.
    void listColumnClick(const char* columnName);

    // True while the opened line's parcel has issue lines.
    bool keysLocked() const { return keysLocked_; }

protected:
    TReceiptEditor(ui::Application& app, const ReceiptKind& kind);
    void FormShow() override;

    const ReceiptKind& receiptKind() const { return receiptKind_; }
    // After an added line.
    virtual void lineAdded() {}

private:
    const ReceiptKind& receiptKind_;
    bool keysLocked_ = false;
};
