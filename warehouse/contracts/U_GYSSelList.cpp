/*
 * Lets the user pick one active supplier from a grid. FormShow centres the window and runs the
 * query, the filter boxes narrow the loaded rows without a new query, and the pick button and a
 * double click both end the dialog with OK. The chosen supplier is simply the current row of
 * Order_Main, an alias of the core's dataset, so the caller must read it while the picker still
 * exists.
 */
#include "U_GYSSelList.h"

#include "PickerCommon.h"
#include "U_DataLink.h"

#include "frame/U_RTFun.h"

namespace {

const PickerFrame kFrame{"frmGYSSelList", "供应商选择", QSize(906, 606), {"供应商管理", "供应商登记"}, {.perRow = 4}};

const std::vector<frame::FilterSpec> kFilters = {
    {"KHNameJC", "供应商简称"},
    {"KHCode", "供应商编号"},
    {"KHType", "供应商类型"},
    {"TJKHName", "统计单位名称"},
};

const std::vector<frame::ColumnSpec> kColumns = {
    {"KHCode", "供应商编号", 100}, {"KHName", "供应商全称", 200}, {"KHNameJC", "供应商简称", 100},
    {"KHType", "供应商类型", 100}, {"TJKHName", "统计单位名称", 100}, {"ZKTelNo", "电话", 100},
    {"ZKFax", "传真", 100},        {"ZKAddress", "地址", 160},
};

}  // namespace

TfrmGYSSelList::TfrmGYSSelList(ui::Application& app)
    : TPickerWindow(app, kFrame)
{
    TBRafresh = core_.addTool("TBRafresh", "刷新", frame::GlyphRefresh, [this] { TBRafreshClick(); });
    TBFind = core_.addTool("TBFind", "过滤", frame::GlyphFind, [this] { TBFindClick(); });
    ToolButton1 = core_.addTool("ToolButton1", "选择", frame::GlyphPick, [this] { ToolButton1Click(); });
    TBClose = core_.addTool("TBClose", "关闭", frame::GlyphClose, [this] { TBCloseClick(); });
    for (const frame::FilterSpec& f : kFilters)
        core_.addFilter(f, [this] { CustomerNoNameChange(); });
    core_.applyColumns(kColumns);
    Tv1->setFooterVisible(false);
    connect(Tv1, &grid::GridView::cellDoubleClicked, this, [this] { core_.guarded([this] { Tv1CellDblClick(); }); });
}

void TfrmGYSSelList::FormShow()
{
    core_.guarded([this] {
        showCentred();
        InitGrid();
    });
}

void TfrmGYSSelList::InitGrid()
{
    // Only rows of type GYS that are marked valid are offered; a supplier that is switched off
    // drops out at the next refresh.
    core_.runQuery("select A.* \n from ZH_KH_Info A  \n where Type='GYS' \n and Valid='Y' ");
}

void TfrmGYSSelList::TBRafreshClick() { InitGrid(); }

void TfrmGYSSelList::TBFindClick() { core_.filterRows(); }

// Goes through the button, so a change in a filter box filters only while TBFind is enabled.
void TfrmGYSSelList::CustomerNoNameChange() { TBFind->click(); }

// An empty list returns nothing: OK would hand the caller no row to read.
void TfrmGYSSelList::ToolButton1Click()
{
    if (Order_Main.isActive() && !Order_Main.isEmpty())
        setModalResult(ui::ModalResult::Ok);
}

void TfrmGYSSelList::Tv1CellDblClick() { ToolButton1Click(); }

void TfrmGYSSelList::TBCloseClick() { closeStoringLayout(); }
