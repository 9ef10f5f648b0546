// The issue editors: an entry editor whose lines draw on stock parcels. Each
// line issues part or all of one parcel picked from the warehouse's stock
// picker; the save checks every parcel, writes the transfer receipt of a
// "平移出库" line and, in the grey-cloth editor, the receivable row of a
// sale. The members (grey cloth, outsourced processing, cloth awaiting
// inspection) differ in the rows of issue::Columns and issue::Checks and in
// their IssueKind; their own handlers live in their units.
//
// Opening (the issue lists): as every entry editor (EntryEditor.h); for a
// stored line TBAdd and TBDel are hidden, the awaiting-inspection editor's
// 多行新增 and 一键替换 stay.
#pragma once

#include "EntryEditor.h"
#include "StockPicker.h"

#include <vector>

namespace issue {

// The member's grid columns and checks before saving, in order.
std::vector<entry::EditorColumn> Columns(Store store);
std::vector<entry::LineCheck> Checks(Store store);
// Every column of the line of :SPID with the order numbers of both orders
// (OrderNo, OrderNoCK) and 色号, 颜色, 花型花号 of the order line it goes to.
std::vector<const char*> LoadSql();
// 保存 新增 删除 关闭, and for the awaiting-inspection editor 多行新增 and
// 一键替换 with its seven boxes.
std::vector<entry::ToolDef> Tools(Store store);
std::vector<entry::ReplaceBox> ReplaceBoxes(Store store);

// A line added from a parcel of the stock picker: the parcel's goods, order
// and remaining quantity and pieces, and (outsourced processing, awaiting
// inspection) the parcel's own order line and factory as destination.
void FillFromParcel(Store store, data::DataSet& line, const data::DataSet& parcel);

}  // namespace issue

struct IssueKind {
    Store store;          // and its stock picker for 新增
    entry::EditorKind editor;
    bool transfers;       // "平移出库" lines write their transfer receipt
    bool typeLock;        // a stored line keeps its type
};

class TIssueEditor : public TEntryEditor {
    Q_OBJECT
public:
    // 新增: one line per ticked parcel of the stock picker.
    void TBAddClick() override;

    virtual void v1Column11PropertiesButtonClick();   // 出到加工厂(/客户)
    void v1Column5PropertiesButtonClick();            // 出到订单号

protected:
    TIssueEditor(ui::Application& app, const IssueKind& kind);

    const IssueKind& issueKind() const { return issueKind_; }

    frame::Outcome afterParcel(const movement::SavedLine& line) override;
    void Tv1MouseDown() override;
    bool beforeDeleteQuestion(const std::string& number) override;
    // The stored line with its transfer receipt and, where the kind keeps
    // them, its automatic receivable row, in one transaction.

private:
    void applyTypeLock();

    const IssueKind& issueKind_;
};
