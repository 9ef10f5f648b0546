#include "CatalogPicker.h"

#include "PickerCommon.h"
#include "U_DataLink.h"

#include "frame/DataModule.h"
#include "frame/U_RTFun.h"

#include <QVBoxLayout>

namespace {

const CatalogKind kSuppliers{
    "frmZdyAttachGYS",
    "供应商资料管理",
    {"select * from KH_Zdy_Attachment where Type='GYS'"},
    QSize(1038, 618),
    false,
    false,
    false,
    "供应商编号",
    "供应商名称",
    "类型",
    {QString(), QStringLiteral("坯布厂"), QStringLiteral("加工厂"), QStringLiteral("自己")},
    {{"ZdyCode", "供应商编号"}, {"ZdyName", "供应商名称"}, {"zdyNameTj", "统计单位名称"}, {"DEFstr5", "类型"},
     {"DEFstr1", "电话"}, {"DEFstr2", "手机"}, {"DEFstr3", "传真"}, {"DEFNote1", "公司地址"},
     {"DEFstr4", "联系人"}, {"Note", "备注"}},
    "handBlack",
    true,
    true,
    true,
    "公用",
    "供应商资料",
};

const CatalogKind kCustomers{
    "frmZdyAttachment",
    "客户资料管理",
    {"select * from KH_Zdy_Attachment where Type='KHName'"},
    QSize(1118, 652),
    true,
    true,
    false,
    "客户编号",
    "客户名称",
    "业务员",
    {},
    {{"ZdyCode", "客户编号"}, {"ZdyName", "客户名称"}, {"zdyNameZ", "客户简称"}, {"DEFstr5", "业务员"},
     {"DEFStr6", "等级"}, {"DEFStr7", "地区"}, {"DEFstr1", "电话"}, {"DEFstr2", "手机"}, {"DEFstr3", "传真"},
     {"DEFNote1", "公司地址"}, {"DEFNote2", "发货地址"}, {"DEFstr4", "联系人"}, {"Note", "备注"},
     {"Filler", "操作员"}, {"FillTime", "操作时间"}, {"DefFlt1", "欠款额度"}},
    "Default",
    false,
    false,
    true,
    "客户自定义",
    "客户资料",
};

const CatalogKind kProducts{
    "frmZdyAttachCP",
    "产品资料管理",
    {"select * from KH_Zdy_Attachment where Type='CP'", "and isnull(khType,'')=''", "order by zdyCode"},
    QSize(1075, 569),
    false,
    false,
    true,
    "产品编号",
    "产品名称",
    "类型",
    {QStringLiteral("坯布"), QStringLiteral("成品"), QString()},
    {{"ZdyCode", "产品编号"}, {"ZdyName", "产品名称"}, {"DEFstr5", "类型"}, {"DEFstr1", "规格"},
     {"DEFstr2", "成份"}, {"DEFstr3", "颜色"}, {"Mrate", "计划缩率(%)"}, {"defNote2", "工艺"},
     {"DEFstr4", "花号"}, {"DEFstr6", "色号"}, {"DEFstr7", "门幅"}, {"DEFstr8", "克重"}, {"Note", "备注"},
     {"Filler", "操作员"}, {"FillTime", "操作时间"}},
    "handBlack",
    true,
    false,
    false,
    "客户自定义",
    "产品资料",
};

QString u8(const char* s) { return QString::fromUtf8(s); }

}  // namespace

const CatalogKind& catalogKind(Catalog which)
{
    switch (which) {
    case Catalog::Suppliers: return kSuppliers;
    case Catalog::Customers: return kCustomers;
    case Catalog::Products: break;
    }
    return kProducts;
}

TCatalogPicker::TCatalogPicker(ui::Application& app, Catalog which)
    : ui::Dialog(app), kind_(catalogKind(which))
{
    setObjectName(u8(kind_.objectName));
    setCaption(u8(kind_.caption));
    resize(kind_.size);
    if (kind_.maximised)
        setWindowState(Qt::WindowMaximized);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    ToolBar1 = picker::newToolBar(this);
    TBRafresh = ToolBar1->addButton(QStringLiteral("TBRafresh"), QStringLiteral("刷新"), frame::GlyphRefresh);
    ToolButton2 = ToolBar1->addButton(QStringLiteral("ToolButton2"), QStringLiteral("过滤"), frame::GlyphFind);
    ToolButton1 = kind_.exportButton
        ? ToolBar1->addButton(QStringLiteral("ToolButton1"), QStringLiteral("导出"), frame::GlyphExport)
        : nullptr;
    TBClose = ToolBar1->addButton(QStringLiteral("TBClose"), QStringLiteral("关闭"), frame::GlyphClose);
    layout->addWidget(ToolBar1);

    Panel1 = new ui::Panel(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    picker::FilterPanel filters(Panel1, 3);
    ZdyCode = static_cast<ui::Edit*>(filters.add({"ZdyCode", kind_.codeLabel}));
    ZdyName = static_cast<ui::Edit*>(filters.add({"ZdyName", kind_.nameLabel}));
    DEFstr5 = filters.add({"DEFstr5", kind_.typeLabel, kind_.typeItems.isEmpty() ? 2 : 1, kind_.typeItems});
    for (QWidget* control : {static_cast<QWidget*>(ZdyCode), static_cast<QWidget*>(ZdyName), DEFstr5})
        picker::FilterPanel::onChange(control, this, [this] { ZdyNameChange(); });
    layout->addWidget(Panel1);

    ADOQueryMain.setConnection(DataLink_Corvessa ? &DataLink_Corvessa->ADOLink : nullptr);

    Tv2 = new grid::GridView(this);
    Tv2->setObjectName(QStringLiteral("Tv2"));
    for (const auto& [field, caption] : kind_.columns) {
        grid::Column* column = Tv2->addColumn(u8(field), u8(caption));
        column->setWidth(100);
    }
    grid::Column* name = Tv2->columnByField(QStringLiteral("ZdyName"));
    name->setFocusable(false);
    name->setReadOnly(kind_.nameReadOnly);
    name->setWidth(180);
    Tv2->setCellSelect(false);  // whole rows
    Tv2->setEnterToNextCell(true);
    Tv2->setSortingByHeader(kind_.headerSorting);
    Tv2->setUserGrouping(false);
    picker::styleGrid(*Tv2, kind_.headerStyle);
    Tv2->setDataSet(&CDS_HZ);
    layout->addWidget(Tv2, 1);

    connect(TBRafresh, &QToolButton::clicked, this, [this] { TBRafreshClick(); });
    connect(ToolButton2, &QToolButton::clicked, this, [this] { ToolButton2Click(); });
    if (ToolButton1)
        connect(ToolButton1, &QToolButton::clicked, this, [this] { ToolButton1Click(); });
    connect(TBClose, &QToolButton::clicked, this, [this] { TBCloseClick(); });
    if (kind_.chooseAnywhere)
        picker::onViewDoubleClick(Tv2, [this] { Tv2DblClick(); });
    else
        connect(Tv2, &grid::GridView::cellDoubleClicked, this, [this] { Tv2CellDblClick(); });
}

TCatalogPicker::~TCatalogPicker()
{
    Tv2->setDataSet(nullptr);
}

void TCatalogPicker::FormShow()
{
    if (kind_.centred)
        picker::centreOnScreen(this);
    LoadGridLayout(u8(kind_.layoutName), *Tv2, u8(kind_.layoutGroup));
    InitGrid();
}

void TCatalogPicker::InitGrid()
{
    picker::ControlsDisabled guard(ADOQueryMain);
    ADOQueryMain.close();
    ADOQueryMain.sql().clear();
    for (const char* line : kind_.sql)
        ADOQueryMain.sql().add(line);
    ADOQueryMain.open();
    picker::rebuildCds(ADOQueryMain, CDS_HZ);
}

void TCatalogPicker::TBRafreshClick() { InitGrid(); }

void TCatalogPicker::ToolButton2Click() { picker::filterFromPanel(Panel1, ADOQueryMain, CDS_HZ); }

void TCatalogPicker::ZdyNameChange() { ToolButton2->click(); }

void TCatalogPicker::Tv2DblClick()
{
    if (!CDS_HZ.isEmpty())
        setModalResult(ui::ModalResult::Ok);
}

void TCatalogPicker::ToolButton1Click()
{
    if (!ADOQueryMain.isEmpty())
        ExportGridToXls(caption(), Tv2);
}

void TCatalogPicker::TBCloseClick()
{
    SaveGridLayout(u8(kind_.layoutName), *Tv2, u8(kind_.layoutGroup));
    close();
}
