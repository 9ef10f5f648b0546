#include "StockPicker.h"

#include "MovementLines.h"
#include "U_DataLink.h"

#include "frame/DataModule.h"
#include "frame/U_RTFun.h"

#include "ui/Utf8.h"

#include <QVBoxLayout>

#include <array>

namespace {

using ui::u8;

// The parcel grid's columns; a caption per warehouse (grey cloth,
// outsourced, awaiting inspection), none where the warehouse lacks the column.
struct ParcelColumn {
    const char* field;
    std::array<const char*, 3> caption;
    std::array<bool, 3> hidden = {};
};

const ParcelColumn kParcelColumns[] = {
    {"SPID", {"入库单号", "入库单号", "入库单号"}},
    {"CRTime", {"入库时间", "入库时间", "入库时间"}},
    {"CRType", {"入库类型", "入库类型", "入库类型"}},
    {"SSType", {"所属类型", nullptr, nullptr}},
    {"OrderNo", {"订单号", "订单号", "订单号"}},
    {"FactoryName", {"坯布供应商", "加工厂", "加工厂"}},
    {"SOrddefstr1", {nullptr, "色号", "色号"}},
    {"PRTColor", {nullptr, "颜色", "颜色"}},
    {"PRTHX", {nullptr, "花号花型", "花号花型"}},
    {"CustomerNoName", {nullptr, nullptr, "客户"}},
    {"SPCode", {"编号", nullptr, "编号"}},
    {"SPName", {"品名", "品名", "品名"}},
    {"SPSpec", {"规格", "规格", "规格"}},
    {"SPCF", {"称呼", "成分", "成分"}},
    {"SPMF", {"门幅", "门幅", "门幅"}},
    {"SPKZ", {"克重", "克重", "克重"}},
    {"FromFactoryName", {"来自工厂", "来自工厂", "来自工厂"}, {false, true, false}},
    {"ToFactoryName", {"存放工厂", "存放工厂", "存放工厂"}},
    {"KuWei", {"库位", nullptr, "库位"}},
    {"RCGangNo", {nullptr, nullptr, "染厂缸号"}},
    {"MXKCPiQty", {"库存匹数", "库存匹数", "库存匹数"}},
    {"MXKCQty", {"库存数量", "库存数量", "库存数量"}},
    {"QtyUnit", {"数量单位", "数量单位", "数量单位"}},
    {"Note", {"备注", "备注", "备注"}},
};

using Filter = StockKind::Filter;
using OnChange = StockKind::OnChange;

const StockKind kGreyCloth{
    "frmSXCKKCSelList",
    "坯布库存选择列表",
    Stock::GreyCloth,
    {
        {{"SPID", "入库单号"}, OnChange::Find},
        {{"CRType", "入库类型", {"采购入库", "加工入库", "生产退回", "平移入库", "期初入库"}}, OnChange::Find},
        {{"SPName", "品名"}, OnChange::Find},
        {{"SPSpec", "规格"}, OnChange::Find},
        {{"FactoryName", "坯布供应商"}, OnChange::PressFind},
        {{"SPCF", "称呼"}, OnChange::PressFind},
        {{"OrderNo", "订单号"}, OnChange::PressFind},
        {{"SSType", "所属类型", {"自己", "客户"}}, OnChange::Find},
        {{"ToFactoryName", "存放工厂"}, OnChange::PressFind},
        {{"SPCode", "编号"}, OnChange::None},
    },
    "纱线仓库",
    "纱线库存选择列表",
};

const StockKind kOutsourced{
    "frmWJGCKKCSelList",
    "外加工库存选择列表",
    Stock::Outsourced,
    {
        {{"SPID", "入库单号"}, OnChange::Find},
        {{"CRType", "入库类型", {"加工完成", "平移入库", "生产退回"}}, OnChange::Find},
        {{"SPName", "品名"}, OnChange::Find},
        {{"SPSpec", "规格"}, OnChange::Find},
        {{"FactoryName", "加工厂"}, OnChange::PressFind},
        {{"SPCF", "成分"}, OnChange::PressFind},
        {{"OrderNo", "订单号"}, OnChange::PressFind},
        {{"ToFactoryName", "存放工厂"}, OnChange::PressFind},
    },
    "外加工仓库",
    "外加工库存选择列表",
};

const StockKind kAwaitingInspection{
    "frmDJBCKKCSelList",
    "待检布库存选择列表",
    Stock::AwaitingInspection,
    {
        {{"SPID", "入库单号"}, OnChange::Find},
        {{"CRType", "入库类型", {"加工完成", "回修完成", "检验退回", "期初入库"}}, OnChange::Find},
        {{"SPName", "品名"}, OnChange::Find},
        {{"SPSpec", "规格"}, OnChange::Find},
        {{"FactoryName", "加工厂"}, OnChange::PressFind},
        {{"SPCF", "成分"}, OnChange::PressFind},
        {{"OrderNo", "订单号"}, OnChange::PressFind},
        {{"ToFactoryName", "存放工厂"}, OnChange::PressFind},
        {{"KuWei", "库位"}, OnChange::PressFind},
        {{"RCGangNo", "染厂缸号"}, OnChange::PressFind},
        {{"PRTColor", "颜色"}, OnChange::PressFind},
        {{"SOrddefstr1", "色号"}, OnChange::PressFind},
        {{"PRTHX", "花型花号"}, OnChange::PressFind},
    },
    "待检布仓库",
    "待检布库存选择列表",
};

}  // namespace

void addParcelQuery(data::SqlLines& sql, Stock stock)
{
    const bool orderLine = stock != Stock::GreyCloth;
    sql.add(orderLine ? "select A.*,M.OrderNo OrderNo,S.SOrddefstr1 SOrddefstr1,S.PRTColor PRTColor,S.PRTHX PRTHX"
                      : "select A.*,M.OrderNo OrderNo");
    sql.add("from CK_SXPB_CR A");
    sql.add("left join JYOrder_Main M on M.MainId=A.OrdMainIdRK");
    if (orderLine)
        sql.add("left join JYOrder_Sub S on S.SubId=A.OrdSubIdRK");
    constexpr const char* kWarehouses[] = {movement::kGreyCloth, movement::kOutsourced,
                                           movement::kAwaitingInspection};
    sql.add("where " + movement::StockCondition(kWarehouses[size_t(stock)]));
}

void addParcelColumns(grid::GridView& view, Stock stock)
{
    const size_t k = size_t(stock);
    picker::addTickColumn(view);
    for (const ParcelColumn& def : kParcelColumns) {
        if (!def.caption[k])
            continue;
        grid::Column* column = view.addColumn(u8(def.field), u8(def.caption[k]));
        column->setVisible(!def.hidden[k]);
        column->setWidth(column->fieldName() == QLatin1String("CRTime") ? 130 : 90);
        const bool typed = stock == Stock::AwaitingInspection
            && (column->fieldName() == QLatin1String("CustomerNoName") || column->fieldName() == QLatin1String("SPCode"));
        column->setReadOnly(!typed);
    }
    for (const char* sum : {"MXKCQty", "MXKCPiQty"})
        view.columnByField(u8(sum))->setFooterKind(grid::SummaryKind::Sum);
    view.setFooterVisible(true);
    view.setUserGrouping(false);
}

const StockKind& stockKind(Stock stock)
{
    switch (stock) {
    case Stock::GreyCloth: return kGreyCloth;
    case Stock::Outsourced: return kOutsourced;
    case Stock::AwaitingInspection: break;
    }
    return kAwaitingInspection;
}

TStockPicker::TStockPicker(ui::Application& app, Stock stock)
    : ui::Dialog(app)
    , core_(*this, DataLink_Corvessa.data(), {stockKind(stock).layoutGroup, stockKind(stock).layoutName},
            {.perRow = 7, .fixedWidth = false})
    , ToolBar1(core_.ToolBar1)
    , Panel1(core_.Panel1)
    , ADOQueryMain(core_.ADOQueryMain)
    , CDS_Main(core_.CDS_Main)
    , Tv1(core_.Tv1)
    , kind_(stockKind(stock))
{
    setObjectName(u8(kind_.objectName));
    setCaption(u8(kind_.caption));
    resize(1100, 620);
    core_.layOut();

    TBRafresh = core_.addTool("TBRafresh", "刷新", frame::GlyphRefresh, [this] { TBRafreshClick(); });
    TBFind = core_.addTool("TBFind", "过滤", frame::GlyphFind, [this] { TBFindClick(); });
    ToolButton1 = core_.addTool("ToolButton1", "确定", frame::GlyphOk, [this] { ToolButton1Click(); });
    ToolButton1->setVisible(false);
    TBClose = core_.addTool("TBClose", "关闭", frame::GlyphClose, [this] { TBCloseClick(); });

    for (const Filter& f : kind_.filters) {
        std::function<void()> onChange;
        if (f.onChange == OnChange::Find)
            onChange = [this] { TBFindClick(); };
        else if (f.onChange == OnChange::PressFind)
            onChange = [this] { FactoryNameChange(); };
        core_.addFilter(f.field, std::move(onChange));
    }

    Tv1->setEditable(true);   // the ticks
    Tv1->setCellSelect(true);
    addParcelColumns(*Tv1, kind_.stock);

    PopupMenu1 = new ui::PopupMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    N1 = PopupMenu1->addItem(QStringLiteral("N1"), QStringLiteral("全选"));
    N2 = PopupMenu1->addItem(QStringLiteral("N2"), QStringLiteral("全弃"));
    Tv1->setPopupMenu(PopupMenu1);
    connect(N1, &QAction::triggered, this, [this] { core_.guarded([this] { N1Click(); }); });
    connect(N2, &QAction::triggered, this, [this] { core_.guarded([this] { N2Click(); }); });
}

TStockPicker::~TStockPicker() = default;

void TStockPicker::FormShow()
{
    picker::centreOnScreen(this);
    core_.restoreLayout();
}

void TStockPicker::FormClose(ui::CloseAction& action)
{
    action = ui::CloseAction::Free;
}

void TStockPicker::InitGrid()
{
    core_.runQuery([this](data::Query& query) { addParcelQuery(query.sql(), kind_.stock); });
}

void TStockPicker::TBRafreshClick() { InitGrid(); }

void TStockPicker::TBFindClick() { core_.filterRows(); }

void TStockPicker::FactoryNameChange() { TBFind->click(); }

void TStockPicker::ToolButton1Click()
{
    if (CDS_Main.isEmpty())
        return;
    if (CDS_Main.locate("Ssel", data::Value(true)))
        setModalResult(ui::ModalResult::Ok);
    else
        application().messageBox(QStringLiteral("没有选择数据!"), QStringLiteral("提示"));
}

void TStockPicker::N1Click() { SetAllSelected(CDS_Main, true); }

void TStockPicker::N2Click() { SetAllSelected(CDS_Main, false); }

void TStockPicker::TBCloseClick()
{
    core_.storeLayout();
    close();
}
