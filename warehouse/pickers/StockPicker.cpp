#include "StockPicker.h"

#include "MovementLines.h"
#include "U_DataLink.h"

#include "frame/DataModule.h"
#include "frame/U_RTFun.h"

#include "ui/Utf8.h"

#include <QVBoxLayout>

#include <string_view>

namespace {

using ui::u8;


const StockKind kKinds[] = {
    {"frmSXCKKCSelList", "坯布库存选择列表", "纱线仓库", "纱线库存选择列表"},
    {"frmWJGCKKCSelList", "外加工库存选择列表", "外加工仓库", "外加工库存选择列表"},
    {"frmDJBCKKCSelList", "待检布库存选择列表", "待检布仓库", "待检布库存选择列表"},
};

// The drop-downs and the goods' own filters run 过滤 themselves; the others
// press the button.
bool findsItself(const frame::FilterSpec& f)
{
    const std::string_view name = f.name;
    return !f.items.empty() || name == "SPID" || name == "SPName" || name == "SPSpec";
}

}  // namespace

void addParcelQuery(data::SqlLines& sql, Store store)
{
    const bool orderLine = Info(store).parcelOrderLine;
    sql.add(orderLine ? "select A.*,M.OrderNo OrderNo,S.SOrddefstr1 SOrddefstr1,S.PRTColor PRTColor,S.PRTHX PRTHX"
                      : "select A.*,M.OrderNo OrderNo");
    sql.add("from CK_SXPB_CR A");
    sql.add("left join JYOrder_Main M on M.MainId=A.OrdMainIdRK");
    if (orderLine)
        sql.add("left join JYOrder_Sub S on S.SubId=A.OrdSubIdRK");
    sql.add("where " + movement::StockCondition(Info(store).name));
}

void addParcelColumns(grid::GridView& view, Store store)
{
    picker::addTickColumn(view);
    for (const frame::ColumnSpec& def : Info(store).pickerColumns) {
        grid::Column* column = view.addColumn(u8(def.field), u8(def.caption));
        column->setVisible(def.visible);
        column->setWidth(def.width);
        const bool typed = store == Store::AwaitingInspection
            && (column->fieldName() == QLatin1String("CustomerNoName") || column->fieldName() == QLatin1String("SPCode"));
        column->setReadOnly(!typed);
    }
    for (const char* sum : {"MXKCQty", "MXKCPiQty"})
        view.columnByField(u8(sum))->setFooterKind(grid::SummaryKind::Sum);
    view.setFooterVisible(true);
    view.setUserGrouping(false);
}

const StockKind& stockKind(Store store)
{
    return kKinds[size_t(store)];
}

std::vector<frame::FilterSpec> stockFilters(Store store)
{
    return ParcelFilters(store, TypeList::Picker);
}

TStockPicker::TStockPicker(ui::Application& app, Store store)
    : ui::Dialog(app)
    , core_(*this, DataLink_Corvessa.data(), {stockKind(store).layoutGroup, stockKind(store).layoutName},
            {.perRow = 7, .fixedWidth = false})
    , ToolBar1(core_.ToolBar1)
    , Panel1(core_.Panel1)
    , ADOQueryMain(core_.ADOQueryMain)
    , CDS_Main(core_.CDS_Main)
    , Tv1(core_.Tv1)
    , store_(store)
    , kind_(stockKind(store))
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

    for (const frame::FilterSpec& f : stockFilters(store_)) {
        std::function<void()> onChange;
        if (f.immediate && findsItself(f))
            onChange = [this] { TBFindClick(); };
        else if (f.immediate)
            onChange = [this] { FactoryNameChange(); };
        core_.addFilter(f, std::move(onChange));
    }

    Tv1->setEditable(true);   // the ticks
    Tv1->setCellSelect(true);
    addParcelColumns(*Tv1, store_);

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
    core_.runQuery([this](data::Query& query) { addParcelQuery(query.sql(), store_); });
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
