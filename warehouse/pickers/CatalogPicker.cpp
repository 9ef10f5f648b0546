/*
 * Shows one kind of catalog entry in a modal grid and lets the user choose a row. Three constant
 * tables hold what differs between the kinds, and the constructor builds the buttons, filters and
 * columns from the chosen one. Showing the window restores the layout and then loads the rows;
 * later filter changes go to filterRows and do not repeat the load. A choice ends the dialog with
 * Ok and leaves the row current in CDS_HZ for the caller.
 */
#include "CatalogPicker.h"

#include "PickerCommon.h"
#include "U_DataLink.h"

#include "frame/DataModule.h"

namespace {

// The values go by position, so the bare flags are easy to mix up: the three after the size are
// centred, maximised and exportButton, the three after the header style are nameReadOnly,
// chooseAnywhere and headerSorting.
const CatalogKind kSuppliers{
    "frmZdyAttachGYS",
    "供应商资料管理",
    {"select * from KH_Zdy_Attachment where Type='GYS'"},
    QSize(1038, 618),
    false,
    false,
    false,
    {{"ZdyCode", "供应商编号"}, {"ZdyName", "供应商名称"}, {"DEFstr5", "类型", {"", "坯布厂", "加工厂", "自己"}, 1}},
    {{"ZdyCode", "供应商编号", 100}, {"ZdyName", "供应商名称", 180}, {"zdyNameTj", "统计单位名称", 100},
     {"DEFstr5", "类型", 100}, {"DEFstr1", "电话", 100}, {"DEFstr2", "手机", 100}, {"DEFstr3", "传真", 100},
     {"DEFNote1", "公司地址", 100}, {"DEFstr4", "联系人", 100}, {"Note", "备注", 100}},
    "handBlack",
    true,
    true,
    true,
    {"公用", "供应商资料"},
};

// DEFstr5 holds the salesperson here, while the other two kinds use it as a type with a fixed
// choice; that is why this filter has no items.
const CatalogKind kCustomers{
    "frmZdyAttachment",
    "客户资料管理",
    {"select * from KH_Zdy_Attachment where Type='KHName'"},
    QSize(1118, 652),
    true,
    true,
    false,
    {{"ZdyCode", "客户编号"}, {"ZdyName", "客户名称"}, {"DEFstr5", "业务员"}},
    {{"ZdyCode", "客户编号", 100}, {"ZdyName", "客户名称", 180}, {"zdyNameZ", "客户简称", 100},
     {"DEFstr5", "业务员", 100}, {"DEFStr6", "等级", 100}, {"DEFStr7", "地区", 100}, {"DEFstr1", "电话", 100},
     {"DEFstr2", "手机", 100}, {"DEFstr3", "传真", 100}, {"DEFNote1", "公司地址", 100},
     {"DEFNote2", "发货地址", 100}, {"DEFstr4", "联系人", 100}, {"Note", "备注", 100}, {"Filler", "操作员", 100},
     {"FillTime", "操作时间", 100}, {"DefFlt1", "欠款额度", 100}},
    "Default",
    false,
    false,
    true,
    {"客户自定义", "客户资料"},
};

// The statement's second line continues the where clause of the first, so the order of the lines
// matters. This is the one kind with an export button.
const CatalogKind kProducts{
    "frmZdyAttachCP",
    "产品资料管理",
    {"select * from KH_Zdy_Attachment where Type='CP'", "and isnull(khType,'')=''", "order by zdyCode"},
    QSize(1075, 569),
    false,
    false,
    true,
    {{"ZdyCode", "产品编号"}, {"ZdyName", "产品名称"}, {"DEFstr5", "类型", {"坯布", "成品", ""}, 1}},
    {{"ZdyCode", "产品编号", 100}, {"ZdyName", "产品名称", 180}, {"DEFstr5", "类型", 100},
     {"DEFstr1", "规格", 100}, {"DEFstr2", "成份", 100}, {"DEFstr3", "颜色", 100}, {"Mrate", "计划缩率(%)", 100},
     {"defNote2", "工艺", 100}, {"DEFstr4", "花号", 100}, {"DEFstr6", "色号", 100}, {"DEFstr7", "门幅", 100},
     {"DEFstr8", "克重", 100}, {"Note", "备注", 100}, {"Filler", "操作员", 100}, {"FillTime", "操作时间", 100}},
    "handBlack",
    true,
    false,
    false,
    {"客户自定义", "产品资料"},
};

}  // namespace

// Products leaves the switch and shares the final return, so a value outside the enum also gets a
// table rather than running off the end.
const CatalogKind& catalogKind(Catalog which)
{
    switch (which) {
    case Catalog::Suppliers: return kSuppliers;
    case Catalog::Customers: return kCustomers;
    case Catalog::Products: break;
    }
    return kProducts;
}

// The base class is built before kind_, so its arguments look the table up through which. CDS_HZ
// and Tv2 are other names for the set and view that core_ owns.
TCatalogPicker::TCatalogPicker(ui::Application& app, Catalog which)
    : TPickerWindow(app, {catalogKind(which).objectName, catalogKind(which).caption, catalogKind(which).size,
                          catalogKind(which).layout, {.perRow = 3, .fixedWidth = false}})
    , CDS_HZ(core_.CDS_Main)
    , Tv2(core_.Tv1)
    , kind_(catalogKind(which))
{
    if (kind_.maximised)
        setWindowState(Qt::WindowMaximized);

    TBRafresh = core_.addTool("TBRafresh", "刷新", frame::GlyphRefresh, [this] { TBRafreshClick(); });
    ToolButton2 = core_.addTool("ToolButton2", "过滤", frame::GlyphFind, [this] { ToolButton2Click(); });
    ToolButton1 = kind_.exportButton
        ? core_.addTool("ToolButton1", "导出", frame::GlyphExport, [this] { ToolButton1Click(); })
        : nullptr;
    TBClose = core_.addTool("TBClose", "关闭", frame::GlyphClose, [this] { TBCloseClick(); });

    std::vector<QWidget*> filters;
    for (const frame::FilterSpec& f : kind_.filters)
        filters.push_back(core_.addFilter(f, [this] { ZdyNameChange(); }));
    // The casts rely on the table's order: code first, name second, neither with a list of items.
    // DEFstr5 stays a plain QWidget because its control depends on the kind. With fewer than three
    // filters, at() throws.
    ZdyCode = static_cast<ui::Edit*>(filters.at(0));
    ZdyName = static_cast<ui::Edit*>(filters.at(1));
    DEFstr5 = filters.at(2);

    Tv2->setObjectName(QStringLiteral("Tv2"));
    for (const frame::ColumnSpec& c : kind_.columns)
        core_.addColumn(c);
    // The lookup needs the columns already added, and the ZdyName column is in each of the three
    // tables.
    grid::Column* name = Tv2->columnByField(QStringLiteral("ZdyName"));
    name->setFocusable(false);
    name->setReadOnly(kind_.nameReadOnly);
    Tv2->setEditable(true);
    Tv2->setFooterVisible(false);
    Tv2->setEnterToNextCell(true);
    Tv2->setSortingByHeader(kind_.headerSorting);
    frame::StyleGrid(*Tv2, DataLink_Corvessa.data(), kind_.headerStyle);
    if (kind_.chooseAnywhere)
        picker::onViewDoubleClick(Tv2, [this] { core_.guarded([this] { Tv2DblClick(); }); });
    else
        connect(Tv2, &grid::GridView::cellDoubleClicked, this, [this] { core_.guarded([this] { Tv2CellDblClick(); }); });
}

TCatalogPicker::~TCatalogPicker() = default;

// showCentred restores the layout too, so both branches do it once before the rows are loaded.
void TCatalogPicker::FormShow()
{
    if (kind_.centred)
        showCentred();
    else
        core_.restoreLayout();
    InitGrid();
}

void TCatalogPicker::InitGrid()
{
    core_.runQuery([this](data::Query& query) {
        for (const char* line : kind_.sql)
            query.sql().add(line);
    });
}

void TCatalogPicker::TBRafreshClick() { InitGrid(); }

void TCatalogPicker::ToolButton2Click() { core_.filterRows(); }

// Goes through the button, so typing in a filter and pressing 过滤 take the same path.
void TCatalogPicker::ZdyNameChange() { ToolButton2->click(); }

// Also reached from the Enter key through chooseRow. With no rows it does nothing and the dialog
// stays open, so an Ok result means there was a row to read.
void TCatalogPicker::Tv2DblClick()
{
    if (!CDS_HZ.isEmpty())
        setModalResult(ui::ModalResult::Ok);
}

void TCatalogPicker::ToolButton1Click() { core_.exportRows(kind_.caption); }

void TCatalogPicker::TBCloseClick() { closeStoringLayout(); }
