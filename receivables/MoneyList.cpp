/*
 * Gives the module's list windows one path from SQL to grid rows, on top of the frame's list core.
 * A window builds its panel with the add methods, then calls runQuery, which fills ADOQueryMain
 * and through the core CDS_Main; filterRows later narrows the rows already fetched without going
 * back to the server. ADOQueryTemp is a separate query on the same connection, so asking for the
 * server date leaves the list's rows alone.
 */
#include "MoneyList.h"

#include "U_DataLink.h"
#include "U_Fun.h"

#include "frame/U_RTFun.h"

#include <QDateTimeEdit>

namespace {

constexpr int kFiltersPerRow = 8;

QString u8(const char* s) { return QString::fromUtf8(s); }

}  // namespace

// 5 March 2024 gives "2024-03-05"; an invalid date gives an empty text.
std::string DateText(const QDate& date) { return date.toString(QStringLiteral("yyyy-MM-dd")).toStdString(); }

QDate ToQDate(const text::DateTime& d) { return QDate(d.year(), d.month(), d.day()); }

// DataLink_Dalvren is dereferenced here, so the module's connect step must have run first. The
// references bind to parts of core_, which is declared before them and so is already built.
TMoneyList::TMoneyList(ui::Application& app, QWidget* owner, const char* caption, const frame::LayoutFile& layout,
                       bool ownLayout)
    : ui::Form(app, owner)
    , core_(*this, *DataLink_Dalvren, layout, kFiltersPerRow)
    , ToolBar1(core_.ToolBar1)
    , Panel1(core_.Panel1)
    , Tv1(core_.Tv1)
    , ADOQueryMain(core_.ADOQueryMain)
    , CDS_Main(core_.CDS_Main)
{
    setCaption(u8(caption));
    resize(1100, 640);
    ADOQueryTemp.setConnection(&DataLink_Dalvren->ADOLink);
    Tv1->setHeaderStyle(DataLink_Dalvren->style(QStringLiteral("FonePurple")));
    if (!ownLayout)
        core_.layOut();
}

TMoneyList::~TMoneyList() = default;

ui::DateTimePicker* TMoneyList::addDatePicker(const char* name, const char* label)
{
    auto* picker = new ui::DateTimePicker(Panel1);
    picker->setObjectName(u8(name));
    picker->editor()->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    core_.addPanelControl(u8(label), picker);
    return picker;
}

void TMoneyList::onEnter(QLineEdit* edit, std::function<void()> handler)
{
    // With this window as the context object, the connection ends when the window is destroyed, so
    // the handler cannot run on a dead window.
    connect(edit, &QLineEdit::returnPressed, this, [this, handler = std::move(handler)] { guarded(handler); });
}

void TMoneyList::runQuery(const std::string& sql, const std::vector<std::pair<std::string, std::string>>& params)
{
    std::vector<std::pair<std::string, data::Value>> values;
    for (const auto& [name, value] : params)
        values.emplace_back(name, data::Value(value));
    // A filter left by filterRows belongs to the previous rows and must not carry over to the new
    // statement.
    ADOQueryMain.setFiltered(false);
    core_.runQuery(sql, values);
    CDS_Main.first();
}

void TMoneyList::filterRows(const std::string& filter)
{
    if (!ADOQueryMain.isActive())
        return;
    ApplyQueryFilter(ADOQueryMain, filter);
    // CDS_Main holds the rows the grid side works with, so it is rebuilt after the filter is set;
    // the other order would leave it with the rows from before.
    core_.reloadCds();
    CDS_Main.first();
}

std::string TMoneyList::panelFilter() { return BuildPanelFilter(Panel1, 1, 2); }

text::DateTime TMoneyList::serverDate() { return GetServerDate(ADOQueryTemp); }

void TMoneyList::exportRows(const char* title)
{
    if (!ADOQueryMain.isActive() || ADOQueryMain.isEmpty())
        return;
    ExportWithFieldChoice(*Tv1, ADOQueryMain, u8(title));
}

void TMoneyList::FormClose(ui::CloseAction& action) { action = ui::CloseAction::Free; }
