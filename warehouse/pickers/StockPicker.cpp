/*
 * Builds the SQL, the grid columns and the dialog that the single-warehouse parcel pickers share,
 * with the Store value choosing the variant through Info(store). Refreshing sends addParcelQuery
 * through core_.runQuery, and the filter controls then act through core_.filterRows, so their
 * values never enter the SQL. Ticks are kept in the Ssel field of CDS_Main, and OK ends the dialog
 * only when some row has it set. addParcelQuery and addParcelColumns are free functions because
 * the order and parcel picker calls them too.
 */
#include "StockPicker.h"

#include "MovementLines.h"
#include "U_DataLink.h"

#include "frame/DataModule.h"
#include "frame/U_RTFun.h"

#include "ui/Utf8.h"

#include <string_view>

namespace {

using ui::u8;


// The drop-downs and the goods' own filters run 过滤 themselves; the others
// press the button.
bool findsItself(const frame::FilterSpec& f)
{
    // As a string_view the name is compared by its characters; two const char* would be compared
    // by address.
    const std::string_view name = f.name;
    return !f.items.empty() || name == "SPID" || name == "SPName" || name == "SPSpec";
}

}  // namespace

void addParcelQuery(data::Query& query, Store store)
{
    data::SqlLines& sql = query.sql();
    // One flag governs both the S columns in the select and the join that supplies S; either
    // without the other breaks the statement or joins for nothing.
    const bool orderLine = Info(store).parcelOrderLine;
    sql.add(orderLine ? "select A.*,M.OrderNo OrderNo,S.SOrddefstr1 SOrddefstr1,S.PRTColor PRTColor,S.PRTHX PRTHX"
                      : "select A.*,M.OrderNo OrderNo");
    sql.add("from CK_SXPB_CR A");
    sql.add("left join JYOrder_Main M on M.MainId=A.OrdMainIdRK");
    if (orderLine)
        sql.add("left join JYOrder_Sub S on S.SubId=A.OrdSubIdRK");
    // The where clause comes last so that a caller can append further conditions after this call.
    sql.add("where " + movement::StockCondition(query, Info(store).name));
}

void addParcelColumns(grid::GridView& view, Store store)
{
    // Added ahead of the loop, the tick column stands first and escapes the read-only setting the
    // loop gives the others.
    picker::addTickColumn(view);
    for (const frame::ColumnSpec& def : Info(store).pickerColumns) {
        grid::Column* column = view.addColumn(u8(def.field), u8(def.caption));
        column->setVisible(def.visible);
        column->setWidth(def.width);
        const bool typed = store == Store::AwaitingInspection
            && (column->fieldName() == QLatin1String("CustomerNoName") || column->fieldName() == QLatin1String("SPCode"));
        column->setReadOnly(!typed);
    }
    // Both fields must be among the store's pickerColumns, as the column found is used at once.
    for (const char* sum : {"MXKCQty", "MXKCPiQty"})
        view.columnByField(u8(sum))->setFooterKind(grid::SummaryKind::Sum);
    view.setFooterVisible(true);
    view.setUserGrouping(false);
}

std::vector<frame::FilterSpec> stockFilters(Store store)
{
    return ParcelFilters(store, TypeList::Picker);
}

// The base is built before kind_ is bound, so its frame is read from the parameter. kind_ only
// refers to the row, which must outlive the dialog.
TStockPicker::TStockPicker(ui::Application& app, const StockKind& kind)
    : TPickerWindow(app, {kind.objectName, kind.caption, QSize(1100, 620),
                          {kind.layoutFolder ? kind.layoutFolder : Info(kind.store).layoutFolder, kind.layoutName},
                          {.perRow = 7, .fixedWidth = false}})
    , CDS_Main(core_.CDS_Main)
    , kind_(kind)
{
    TBRafresh = core_.addTool("TBRafresh", "刷新", frame::GlyphRefresh, [this] { TBRafreshClick(); });
    TBFind = core_.addTool("TBFind", "过滤", frame::GlyphFind, [this] { TBFindClick(); });
    ToolButton1 = core_.addTool("ToolButton1", "确定", frame::GlyphOk, [this] { ToolButton1Click(); });
    ToolButton1->setVisible(false);
    TBClose = core_.addTool("TBClose", "关闭", frame::GlyphClose, [this] { TBCloseClick(); });

    for (const frame::FilterSpec& f : stockFilters(kind_.store)) {
        std::function<void()> onChange;
        // A filter that is not immediate leaves onChange empty.
        if (f.immediate && findsItself(f))
            onChange = [this] { TBFindClick(); };
        else if (f.immediate)
            onChange = [this] { FactoryNameChange(); };
        core_.addFilter(f, std::move(onChange));
    }

    Tv1->setEditable(true);   // the ticks
    Tv1->setCellSelect(true);
    addParcelColumns(*Tv1, kind_.store);

    const TickMenu menu = addTickMenu(*Tv1, CDS_Main, "PopupMenu1", "N1", "N2");
    PopupMenu1 = menu.menu;
    N1 = menu.all;
    N2 = menu.none;
}

TStockPicker::~TStockPicker() = default;

void TStockPicker::FormShow() { showCentred(); }

void TStockPicker::FormClose(ui::CloseAction& action)
{
    action = ui::CloseAction::Free;
}

void TStockPicker::InitGrid()
{
    core_.runQuery([this](data::Query& query) { addParcelQuery(query, kind_.store); });
}

void TStockPicker::TBRafreshClick() { InitGrid(); }

void TStockPicker::TBFindClick() { core_.filterRows(); }

void TStockPicker::FactoryNameChange() { TBFind->click(); }

void TStockPicker::ToolButton1Click()
{
    if (CDS_Main.isEmpty())
        return;
    // locate also moves CDS_Main to the ticked row it finds.
    if (CDS_Main.locate("Ssel", data::Value(true)))
        setModalResult(ui::ModalResult::Ok);
    else
        application().messageBox(QStringLiteral("没有选择数据!"), QStringLiteral("提示"));
}

void TStockPicker::TBCloseClick() { closeStoringLayout(); }
