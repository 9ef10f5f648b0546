/*
 * Builds the statement window from one StatementKind and fills it. The constructor adds buttons,
 * filter panel and columns; FormShow sets the dates and options and then calls InitGrid, which
 * runs the procedure. The date range goes to the database, whereas the counterparty and header
 * filters narrow the rows already loaded. The definition is held by reference and must outlive the
 * window.
 */
#include "StatementList.h"

#include "PartyFilter.h"
#include "U_DataLink.h"

#include "frame/DataModule.h"
#include "frame/U_RTFun.h"

namespace {

QString u8(const char* s) { return QString::fromUtf8(s); }

}  // namespace

TStatementList::TStatementList(ui::Application& app, QWidget* owner, const statement::StatementKind& def)
    : TMoneyList(app, owner, def.caption, {statement::kLayoutGroup, def.layoutName})
    , def_(def)
{
    TBRafresh = addTool("TBRafresh", "刷新", frame::GlyphRefresh, [this] { TBRafreshClick(); });
    ToolButton2 = addTool("ToolButton2", "过滤", frame::GlyphFind, [this] { ToolButton2Click(); });
    ToolButton1 = addTool("ToolButton1", "导出", frame::GlyphExport, [this] { ToolButton1Click(); });
    TBClose = addTool("TBClose", "关闭", frame::GlyphClose, [this] { TBCloseClick(); });
    buildPanel();
    Tv1->setObjectName(QStringLiteral("Tv2"));
    buildColumns();
}

void TStatementList::buildPanel()
{
    begdate = addDatePicker("begdate", "查询日期");
    Enddate = addDatePicker("Enddate", "至");
    // The counterparty is read by the window itself (tag 0).
    FactoryName = static_cast<ui::Edit*>(
        addFilter({.name = "FactoryName", .label = "对方单位", .tag = 0, .width = 140}, [this] { ToolButton2Click(); }));
    ComTaiTou = static_cast<ui::Edit*>(
        addFilter({.name = "ComTaiTou", .label = "支付台头", .width = 140}, [this] { ToolButton2Click(); }));
    // Takes the last label on the panel, which is the one addFilter has just made for ComTaiTou.
    // Another labelled control added in between would be hidden in its place.
    ComTaiTouLabel = Panel1->findChildren<ui::Label*>().constLast();
}

void TStatementList::buildColumns()
{
    for (const frame::ColumnSpec& c : def_.columns) {
        grid::Column* col = addColumn(c);
        if (std::string_view(c.field) == "FactoryName") {
            col->setFocusable(false);
            col->setReadOnly(true);
        }
    }
}

void TStatementList::FormShow()
{
    guarded([this] {
        // The stored layout comes first, so that the option switches below have the last word on
        // which columns show.
        core_.restoreLayout();
        const QDate end = ToQDate(serverDate());
        Enddate->setDate(end);
        begdate->setDate(end.addDays(-7));
        const bool invoiced = option::ShowInvoiced();
        for (const char* field : statement::kInvoiceFields) {
            if (grid::Column* col = Tv1->columnByField(u8(field))) {
                SetDesignVisible(*col, invoiced);
                col->setVisibleForCustomization(invoiced);
            }
        }
        const bool header = option::ShowPaymentHeader();
        if (grid::Column* col = Tv1->columnByField(u8(statement::kHeaderField))) {
            SetDesignVisible(*col, header);
            col->setVisibleForCustomization(header);
        }
        ComTaiTou->setVisible(header);
        ComTaiTouLabel->setVisible(header);
        // Runs last, because it reads the dates set above.
        InitGrid();
    });
}

void TStatementList::InitGrid()
{
    // The end date is sent as the following day: a chosen 2026-03-31 goes out as 2026-04-01, the
    // midnight that closes the chosen day.
    runQuery(statement::StatementSql(def_, option::HostStatsProcName()),
             {{"begdate", DateText(begdate->date())}, {"Enddate", DateText(Enddate->date().addDays(1))}});
}

void TStatementList::TBRafreshClick() { InitGrid(); }

void TStatementList::ToolButton2Click()
{
    // Before the first successful run there are no rows to narrow.
    if (!ADOQueryMain.isActive())
        return;
    filterRows(PartyFilter(panelFilter(), "FactoryName", FactoryName->text().toStdString()));
}

void TStatementList::ToolButton1Click() { exportRows(def_.exportTitle); }

void TStatementList::TBCloseClick()
{
    core_.storeLayout();
    close();
}
