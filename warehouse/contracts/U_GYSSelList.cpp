#include "U_GYSSelList.h"

#include "PickerCommon.h"
#include "U_DataLink.h"

#include "frame/DataModule.h"
#include "frame/U_RTFun.h"

#include <QVBoxLayout>

namespace {

QString u8(const char* s) { return QString::fromUtf8(s); }

constexpr char kLayoutGroup[] = "供应商管理";
constexpr char kLayoutName[] = "供应商登记";

const picker::FilterField kFilters[] = {
    {"KHNameJC", "供应商简称"},
    {"KHCode", "供应商编号"},
    {"KHType", "供应商类型"},
    {"TJKHName", "统计单位名称"},
};

const std::pair<const char*, const char*> kColumns[] = {
    {"KHCode", "供应商编号"}, {"KHName", "供应商全称"}, {"KHNameJC", "供应商简称"}, {"KHType", "供应商类型"},
    {"TJKHName", "统计单位名称"}, {"ZKTelNo", "电话"}, {"ZKFax", "传真"}, {"ZKAddress", "地址"},
};

}  // namespace

TfrmGYSSelList::TfrmGYSSelList(ui::Application& app)
    : ui::Dialog(app)
{
    setObjectName(QStringLiteral("frmGYSSelList"));
    setCaption(u8("供应商选择"));
    resize(906, 606);
    ADOQueryMain.setConnection(&DataLink_Corvessa->ADOLink);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ToolBar1 = picker::newToolBar(this);
    TBRafresh = ToolBar1->addButton(QStringLiteral("TBRafresh"), u8("刷新"), frame::GlyphRefresh);
    TBFind = ToolBar1->addButton(QStringLiteral("TBFind"), u8("过滤"), frame::GlyphFind);
    ToolButton1 = ToolBar1->addButton(QStringLiteral("ToolButton1"), u8("选择"), frame::GlyphPick);
    TBClose = ToolBar1->addButton(QStringLiteral("TBClose"), u8("关闭"), frame::GlyphClose);
    layout->addWidget(ToolBar1);

    Panel1 = new ui::Panel(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    picker::FilterPanel filters(Panel1, 4);
    for (const picker::FilterField& f : kFilters)
        picker::FilterPanel::onChange(filters.add(f), this, [this] { CustomerNoNameChange(); });
    layout->addWidget(Panel1);

    Tv1 = new grid::GridView(this);
    Tv1->setObjectName(QStringLiteral("Tv1"));
    Tv1->setEditable(false);
    Tv1->setCellSelect(false);
    for (const auto& [field, caption] : kColumns)
        Tv1->addColumn(u8(field), u8(caption))->setWidth(field == std::string_view("KHName") ? 200 : 100);
    picker::styleGrid(*Tv1, "Default");
    Tv1->setDataSet(&Order_Main);
    layout->addWidget(Tv1, 1);

    auto run = [this](void (TfrmGYSSelList::*handler)()) {
        return [this, handler] {
            try {
                (this->*handler)();
            } catch (const std::exception& e) {
                application().showException(e);
            }
        };
    };
    connect(TBRafresh, &QToolButton::clicked, this, run(&TfrmGYSSelList::TBRafreshClick));
    connect(TBFind, &QToolButton::clicked, this, run(&TfrmGYSSelList::TBFindClick));
    connect(ToolButton1, &QToolButton::clicked, this, run(&TfrmGYSSelList::ToolButton1Click));
    connect(TBClose, &QToolButton::clicked, this, run(&TfrmGYSSelList::TBCloseClick));
    connect(Tv1, &grid::GridView::cellDoubleClicked, this, run(&TfrmGYSSelList::Tv1CellDblClick));
}

TfrmGYSSelList::~TfrmGYSSelList()
{
    Tv1->setDataSet(nullptr);
}

void TfrmGYSSelList::FormShow()
{
    picker::centreOnScreen(this);
    LoadGridLayout(u8(kLayoutName), *Tv1, u8(kLayoutGroup));
    InitGrid();
}

void TfrmGYSSelList::InitGrid()
{
    picker::ControlsDisabled guard(ADOQueryMain);
    ADOQueryMain.close();
    ADOQueryMain.sql().clear();
    for (const char* line : {"select A.* ", " from ZH_KH_Info A  ", " where Type='GYS' ", " and Valid='Y' "})
        ADOQueryMain.sql().add(line);
    ADOQueryMain.open();
    picker::rebuildCds(ADOQueryMain, Order_Main);
}

void TfrmGYSSelList::TBRafreshClick() { InitGrid(); }

void TfrmGYSSelList::TBFindClick() { picker::filterFromPanel(Panel1, ADOQueryMain, Order_Main); }

void TfrmGYSSelList::CustomerNoNameChange() { TBFind->click(); }

// An empty list returns nothing: OK would hand the caller no row to read.
void TfrmGYSSelList::ToolButton1Click()
{
    if (Order_Main.isActive() && !Order_Main.isEmpty())
        setModalResult(ui::ModalResult::Ok);
}

void TfrmGYSSelList::Tv1CellDblClick() { ToolButton1Click(); }

void TfrmGYSSelList::TBCloseClick()
{
    SaveGridLayout(u8(kLayoutName), *Tv1, u8(kLayoutGroup));
    close();
}
