/*
 * Runs the register windows from one class, with the WindowKind definition deciding tools,
 * filters, columns, list query and edit rules. The constructor builds the controls; FormShow then
 * restores the layout, sets the dates, applies the option words and may load the list. InitGrid
 * and the order search both go through runList into CDS_HZ, the row set behind the grid. Edits and
 * look-ups are written at once through regedit and the stored rows shown back, unless the
 * definition has explicitSave; then they stay in CDS_HZ until the save button.
 */
#include "RegisterWindow.h"

#include "U_DataLink.h"

#include "CustomLists.h"
#include "SyncReceivable.h"
#include "U_ProductOrderNewList.h"
#include "U_Fun.h"

#include "frame/U_RTFun.h"
#include "ui/Utf8.h"


#include <QGridLayout>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QVBoxLayout>

using data::Value;
using regwin::CellKind;
using regwin::RegisterColumn;
using regwin::Tool;
using text::trim;

namespace {

constexpr char kLayoutGroup[] = "财务管理";
constexpr char kHeaderItems[] = "select Name=ZdyName,code='' from KH_Zdy where Type='OrdDefStr2' ";

using ui::u8;

// Joins a sales contract as `alias` on the number `key` when it is the first
// contract of that number: none of the number has a lower MainId under the
// text collation, the order the procedures take it in too. The engines read the
// first contracts once (the server) or along the number's index (the
// embedded engine), instead of one look-up per register row and column. (Not
// a derived table of first contracts: the embedded engine's automatic index
// on one compares the number byte by byte, letter case and all.)
std::string firstContract(const std::string& alias, const std::string& key)
{
    // The conditions sit in the join, not in a where clause, so register rows without a contract
    // stay listed. With contracts A1 and A2 under one number, A2 is left out because A1 is lower,
    // and the register row appears once instead of twice. The alias passed in must not be X, which
    // the subquery uses itself.
    return " left join JYOrderCon_Main " + alias + " on " + alias + ".ConNo=" + key
        + " and not exists (select 1 from JYOrderCon_Main X where X.ConNo=" + alias + ".ConNo"
        + " and X.MainId<" + alias + ".MainId)";
}

// Enter in a line edit runs the handler.
class EnterFilter : public QObject {
public:
    // The parent owns the filter, so it needs no delete of its own.
    EnterFilter(QObject* parent, std::function<void()> onEnter) : QObject(parent), onEnter_(std::move(onEnter)) {}

protected:
    // The key is handed on after the handler has run, so the line edit still sees Enter.
    // Key_Return is the main key, Key_Enter the one on the number pad.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                onEnter_();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> onEnter_;
};

// The kinds whose edit makes keepEdit round the number and work out the amounts again.
bool moneyKind(CellKind k)
{
    return k == CellKind::Amount || k == CellKind::Rate || k == CellKind::LocalAmount || k == CellKind::Quantity
        || k == CellKind::Price;
}

}  // namespace

// The toolbar, panel, grid and row set are taken from core_, so core_ has to be declared ahead of
// them in the class. DataLink_Dalvren is dereferenced here and must exist before a window is
// created.
TRegisterWindow::TRegisterWindow(ui::Application& app, QWidget* owner, const regwin::WindowKind& def)
    : ui::Form(app, owner)
    , def_(def)
    , core_(*this, *DataLink_Dalvren, {kLayoutGroup, def.layout}, 16)
    , ToolBar1(core_.ToolBar1)
    , Panel1(core_.Panel1)
    , Tv2(core_.Tv1)
    , ADOQueryMain(core_.ADOQueryMain)
    , ADOQueryTemp(&DataLink_Dalvren->ADOLink)
    , ADOQueryCmd(&DataLink_Dalvren->ADOLink)
    , CDS_HZ(core_.CDS_Main)
{
    // Drops the leading letter of the class name: "TfrmX" becomes "frmX".
    setObjectName(u8(def.formClass).mid(1));
    setCaption(u8(def.caption));
    resize(1100, 640);
    core_.setRowKey("YFID");
    core_.keepWrittenRows();
    buildControls();
    addColumns();
}

TRegisterWindow::~TRegisterWindow() = default;

void TRegisterWindow::buildControls()
{
    // Buttons missing from the definition stay null, so code that touches one has to test it
    // first.
    TBRafresh = ToolButton2 = ToolButton3 = ToolButton4 = TBDel = ToolButton5 = ToolButton1 = TBClose = nullptr;
    auto add = [this](const char* name, const char* caption, int glyph, void (TRegisterWindow::*handler)()) {
        return core_.addTool(name, caption, glyph, [this, handler] { (this->*handler)(); });
    };
    for (Tool t : def_.tools) {
        switch (t) {
        case Tool::Refresh: TBRafresh = add("TBRafresh", "刷新", frame::GlyphRefresh, &TRegisterWindow::TBRafreshClick); break;
        case Tool::Filter: ToolButton2 = add("ToolButton2", "过滤", frame::GlyphFind, &TRegisterWindow::ToolButton2Click); break;
        case Tool::Add: ToolButton3 = add("ToolButton3", "增行", frame::GlyphAdd, &TRegisterWindow::ToolButton3Click); break;
        // Replace and Sync share ToolButton4 and its handler, which looks into def_.tools to tell
        // them apart. A definition is therefore expected to list one of the two, not both.
        case Tool::Replace: ToolButton4 = add("ToolButton4", "一键替换", frame::GlyphReplace, &TRegisterWindow::ToolButton4Click); break;
        case Tool::Sync: ToolButton4 = add("ToolButton4", "同步", frame::GlyphReplace, &TRegisterWindow::ToolButton4Click); break;
        case Tool::Delete: TBDel = add("TBDel", "删除", frame::GlyphDelete, &TRegisterWindow::TBDelClick); break;
        case Tool::Save: ToolButton5 = add("ToolButton5", "保存", frame::GlyphSave, &TRegisterWindow::ToolButton5Click); break;
        case Tool::Export: ToolButton1 = add("ToolButton1", "导出", frame::GlyphExport, &TRegisterWindow::ToolButton1Click); break;
        case Tool::Close: TBClose = add("TBClose", "关闭", frame::GlyphClose, &TRegisterWindow::TBCloseClick); break;
        }
    }

    begdate = new ui::DateTimePicker(Panel1);
    begdate->setObjectName(QStringLiteral("begdate"));
    Enddate = new ui::DateTimePicker(Panel1);
    Enddate->setObjectName(QStringLiteral("Enddate"));
    core_.addPanelControl(QStringLiteral("查询日期"), begdate);
    core_.addPanelControl(QStringLiteral("-----"), Enddate);
    for (const frame::FilterSpec& p : def_.panel) {
        // The order number gets its own change handler, which waits for enough characters, and a
        // database search on Enter. The other filters react to each change.
        const bool order = std::string(p.name) == "OrderNo";
        QWidget* edit = core_.addFilter(p, [this, order] {
            if (order)
                OrderNoChange();
            else
                FactoryNameChange();
        });
        // Created with the edit as parent, so the filter lives as long as the edit it watches. The
        // search runs under guarded like the grid handlers below.
        if (order)
            edit->installEventFilter(new EnterFilter(edit, [this] { core_.guarded([this] { OrderNoKeyPress(); }); }));
    }

    Tv2->setObjectName(QStringLiteral("Tv2"));
    Tv2->setEditable(true);
    Tv2->setCellSelect(true);
    Tv2->setEnterToNextCell(true);
    connect(Tv2, &grid::GridView::editCommitted, this,
            [this](grid::Column* c) { core_.guarded([&] { cellChanged(c); }); });
    connect(Tv2, &grid::GridView::buttonClicked, this,
            [this](grid::Column* c) { core_.guarded([&] { cellButton(c); }); });
    ShowCellRefusals(*Tv2);
    core_.layOut();
}

void TRegisterWindow::addColumns()
{
    for (const RegisterColumn& d : def_.columns) {
        grid::Column* c = core_.addColumn(d.column);
        c->setTag(d.tag);
        c->setFocusable(d.focusable);
        // Order and payment cells are filled from their pickers only, so typing is closed while
        // their button stays available.
        c->setReadOnly(d.kind == CellKind::Fixed || d.kind == CellKind::Order || d.kind == CellKind::PayMent);
        switch (d.kind) {
        case CellKind::Date: c->setEditor(grid::Editor::Date); break;
        case CellKind::Agency:
            c->setEditor(grid::Editor::Check);
            c->setImmediatePost(true);
            break;
        case CellKind::Item:
        case CellKind::Currency:
        case CellKind::Unit:
        case CellKind::PayMent:
        case CellKind::Order: c->setEditor(grid::Editor::Button); break;
        default: break;
        }
        // Comes after the switch on purpose: a header list replaces whatever editor the kind has
        // chosen.
        if (d.headerList) {
            c->setEditor(grid::Editor::PickList);
            c->setPickListFixed(true);
            c->setImmediatePost(true);
        }
    }
}

// Gives null when the window's definition has no such filter or the name belongs to a nested
// widget; callers have to test the result.
QWidget* TRegisterWindow::panelEdit(const char* name) const
{
    return Panel1->findChild<QWidget*>(u8(name), Qt::FindDirectChildrenOnly);
}

// Matches by object name and not by position, so moved columns still find their definition. A null
// column gives null.
const RegisterColumn* TRegisterWindow::columnDef(const grid::Column* column) const
{
    for (const RegisterColumn& d : def_.columns)
        if (column && column->objectName() == u8(d.column.name))
            return &d;
    return nullptr;
}

data::Connection& TRegisterWindow::connection() { return DataLink_Dalvren->ADOLink; }

// ---- show, list, filter

void TRegisterWindow::FormShow()
{
    // Restored before applyOptionWords runs, so a saved layout cannot bring back a column that an
    // option word hides.
    core_.restoreLayout();
    // Today comes from the server, which keeps the range independent of the workstation's clock.
    const text::DateTime today = GetServerDate(ADOQueryTemp);
    const QDate end(today.year(), today.month(), today.day());
    Enddate->setDate(end);
    // With rangeDays 30 and an end date on the 31st, the range begins on the 1st of that month.
    begdate->setDate(end.addDays(-def_.rangeDays));
    if (def_.headerItems) {
        for (grid::Column* c : Tv2->columns())
            if (const RegisterColumn* d = columnDef(c); d && d->headerList)
                FillColumnComboItems(ADOQueryTemp, *c, kHeaderItems, false, 0);
    }
    applyOptionWords();
    // Without loadOnShow the row set stays inactive until a refresh or a search; ToolButton3Click
    // allows for that.
    if (def_.loadOnShow)
        InitGrid();
}

// Also takes the column out of the customization list, since hiding alone would let the user
// switch it on again.
void TRegisterWindow::hideForGood(grid::Column* column)
{
    SetDesignVisible(*column, false);
    column->setVisibleForCustomization(false);
}

void TRegisterWindow::applyOptionWords()
{
    // The definition's rule and the matching option word must both hold; the word alone does
    // nothing in windows with another rule.
    const bool noHeader = (def_.headerRule == regwin::HeaderRule::PayableNoHeader && option::PayableNoHeader())
        || (def_.headerRule == regwin::HeaderRule::InputInvoiceNoHeader && option::InputInvoiceNoHeader());
    for (grid::Column* c : Tv2->columns()) {
        const RegisterColumn* d = columnDef(c);
        if (!d)
            continue;
        if ((d->orderColumn && option::NoOrderNo()) || (d->foreignCurrency && option::SingleCurrency())
            || (d->headerColumn && noHeader))
            hideForGood(c);
        // The foreign currency columns are hidden under this option, so the local amount can carry
        // the plain caption.
        if (d->localAmount && def_.singleCurrency.localCaption && option::SingleCurrency())
            c->setCaption(QStringLiteral("金额"));
        // Set in both directions, shown or hidden, and left available for customization, unlike
        // the columns above.
        if (d->invoiceColumn)
            SetDesignVisible(*c, option::ShowInvoiced());
        if (d->piecesColumn)
            SetDesignVisible(*c, option::ShowPieces());
    }
    // A panel control and the label the skeleton placed before it.
    auto hidePanel = [this](const char* name) {
        QWidget* w = panelEdit(name);
        auto* grid = qobject_cast<QGridLayout*>(Panel1->layout());
        if (!w || !grid)
            return;
        int row = 0, col = 0, rows = 0, cols = 0;
        grid->getItemPosition(grid->indexOf(w), &row, &col, &rows, &cols);
        // The label sits in the same grid row, one cell to the left. A control in column 0 has no
        // such cell, and only the control itself is hidden.
        if (QLayoutItem* label = col > 0 ? grid->itemAtPosition(row, col - 1) : nullptr; label && label->widget())
            label->widget()->hide();
        w->hide();
    };
    if (option::NoOrderNo() && def_.noOrderHidesPanel)
        hidePanel("OrderNo");
    if (noHeader)
        hidePanel("ComTaiTou");
}

// Focusing a widget that already has the focus does nothing, so the detour through the grid makes
// begdate lose it once in any case. Callers do this before they read the dates or the rows.
void TRegisterWindow::focusBegDate()
{
    begdate->setFocus();
    Tv2->setFocus(Qt::OtherFocusReason);
    begdate->setFocus();
}

// Builds the list statement for the window's source and loads it. For the payable procedure
// `where` is the complete statement; for the others it is only the condition, added after the
// joins.
void TRegisterWindow::runList(const std::string& where, const data::Params& params)
{
    data::SqlLines sql;
    data::Params kinds;
    bool contracts = false;
    switch (def_.list) {
    case regwin::ListSource::PayableProcedure:
        sql << where;
        break;
    case regwin::ListSource::ReceivableOrders:
        sql << " select C.Filler,C.OrderNo,C.MPRTCodeName,A.*,P.PayMent as PIPayMent,H.CPZHName,H.CPCFBi";
        contracts = true;
        break;
    case regwin::ListSource::RangeWithReceipts:
        // Only the date range list carries the receipt sums. The order search and the empty list
        // lack :begdate and fall through to the plain select, so YSK and YSKYE may be absent from
        // the row set.
        if (where.find(":begdate") != std::string::npos) {
            sql
                << " select C.OrderNo,A.*,"
                << " isnull((select sum(R.Money) from YF_Money_CR R where R.MainId=A.MainId"
                << "  and R.YFName=:SalesName and R.CRType=:Receivable),0) as YSK,"
                << " isnull((select sum(R.Money) from YF_Money_CR R where R.MainId=A.MainId"
                << "  and R.YFName=:SalesName and R.CRType=:Receivable),0)"
                << "  -isnull((select sum(S.Money) from YF_Money_CR S where S.MainId=A.MainId"
                << "  and S.CRType=:Receipt),0) as YSKYE";
            // Bound in this branch only, because the other statements have no such placeholders.
            kinds = {{"SalesName", Value(database::kSalesAmountItem)},
                     {"Receivable", Value(kReceivableRegister.crType)},
                     {"Receipt", Value(kReceiptRegister.crType)}};
            break;
        }
        [[fallthrough]];
    case regwin::ListSource::Range:
        sql << " select C.OrderNo,A.* ";
        break;
    }
    if (def_.list != regwin::ListSource::PayableProcedure) {
        // The inner join drops rows without an account; the left join keeps rows that are tied to
        // no order.
        sql << "  from YF_Money_CR A"
            << " inner join YF_Money_KC B on A.CRID=B.CRID"
            << " left join JYOrder_Main C on A.MainId=C.MainId";
        if (contracts) {
            // Both joins refer to C and must come after it: H goes by the order's contract number,
            // P by its order number.
            sql << firstContract("H", "C.ConNo") << firstContract("P", "C.OrderNo");
        }
        sql << where;
    }
    std::vector<std::pair<std::string, Value>> bound;
    for (const data::Param& p : params)
        bound.emplace_back(p.name, p.value);
    for (const data::Param& p : kinds)
        bound.emplace_back(p.name, p.value);
    core_.runQuery(sql.text(), bound);
    CDS_HZ.first();
}

void TRegisterWindow::InitGrid()
{
    // The upper bound is the day after the end date, compared with "<", so the last day counts in
    // full: an end on the 30th still lists a row entered at 23:59 that evening.
    const data::Params dates = {
        {"begdate", Value(begdate->date().toString(QStringLiteral("yyyy-MM-dd")).toStdString())},
        {"Enddate", Value(Enddate->date().addDays(1).toString(QStringLiteral("yyyy-MM-dd")).toStdString())}};
    if (def_.list == regwin::ListSource::PayableProcedure) {
        runList(" exec P_View_YFK :begdate,:Enddate,1,'' ", dates);
        return;
    }
    data::Params p = dates;
    p.push_back({"CRType", Value(def_.kind->crType)});
    runList("where A.CRTime>=:begdate and A.CRTime<:Enddate and A.CRType=:CRType ", p);
}

void TRegisterWindow::TBRafreshClick()
{
    // Must precede InitGrid, which reads the date pickers.
    focusBegDate();
    InitGrid();
}

void TRegisterWindow::ToolButton2Click() { core_.filterRows(); }

void TRegisterWindow::FactoryNameChange() { ToolButton2Click(); }

void TRegisterWindow::OrderNoChange()
{
    auto* edit = qobject_cast<QLineEdit*>(panelEdit("OrderNo"));
    // Filtering starts at the third character: "AB" changes nothing, "AB1" filters.
    if (edit && edit->text().trimmed().size() > 2)
        ToolButton2Click();
}

void TRegisterWindow::OrderNoKeyPress()
{
    auto* edit = qobject_cast<QLineEdit*>(panelEdit("OrderNo"));
    // A limit of 0 switches the search on Enter off for this window.
    if (!edit || def_.orderSearchAbove == 0)
        return;
    const QString typed = def_.orderSearchUntrimmed ? edit->text() : edit->text().trimmed();
    // The length must exceed the limit, so a limit of 3 asks for four characters. Trailing blanks
    // count only with orderSearchUntrimmed; the pattern itself is trimmed either way.
    if (typed.size() <= def_.orderSearchAbove)
        return;
    focusBegDate();
    const std::string pattern = "%" + trim(edit->text().toStdString()) + "%";
    if (def_.list == regwin::ListSource::PayableProcedure) {
        runList(" exec P_View_YFK :begdate,:Enddate,2,:orderno ",
                {{"begdate", Value(begdate->date().toString(QStringLiteral("yyyy-MM-dd")).toStdString())},
                 {"Enddate", Value(Enddate->date().addDays(1).toString(QStringLiteral("yyyy-MM-dd")).toStdString())},
                 {"orderno", Value(pattern)}});
        return;
    }
    // No dates here, so the search also finds rows outside the range shown in the panel.
    runList("where C.OrderNo like :OrderNo and A.CRType=:CRType ",
            {{"OrderNo", Value(pattern)}, {"CRType", Value(def_.kind->crType)}});
}

// ---- 增行

void TRegisterWindow::ToolButton3Click()
{
    const auto party = dalvren::PickFromList(application(), dalvren::ListKind::Counterparty, side());
    if (!party)
        return;
    const std::string& no = party->ZdyNo;
    const std::string& name = party->ZdyName;
    const text::DateTime today = GetServerDate(ADOQueryTemp);
    // An empty result still brings the columns that the append needs. The payable window is left
    // out because runList would take this condition as its whole statement.
    if (!CDS_HZ.isActive() && def_.list != regwin::ListSource::PayableProcedure)
        runList("where 1=0 ", {});
    CDS_HZ.append();
    CDS_HZ.setValue("FactoryNo", Value(no));
    CDS_HZ.setValue("FactoryName", Value(name));
    CDS_HZ.setValue("CRTime", Value(today));
    if (def_.singleCurrency.rateOnAdd && option::SingleCurrency())
        CDS_HZ.setValue("HuiLv", Value(1.0));
    // The row is posted to the row set before it is stored. If InsertRecord refuses, no step here
    // removes it, and writes for a row with a blank YFID send nothing.
    CDS_HZ.post();
    const frame::Outcome added = InsertRecord(ADOQueryCmd, ADOQueryTemp, CDS_HZ, *def_.kind, no, name, UserName);
    ShowOutcome(added);
    // Needs the number of the stored row, so it follows a successful insert. rateOnAdd only fills
    // the screen; storesRateOnAdd decides whether the rate is written too.
    if (added && def_.singleCurrency.storesRateOnAdd && option::SingleCurrency())
        showStored(regedit::WriteColumns(connection(), rowText("YFID"), {{"HuiLv", Value(1.0)}}, UserName));
}

// ---- cells

std::string TRegisterWindow::rowText(const char* field) const
{
    if (CDS_HZ.isEmpty() || CDS_HZ.fieldIndex(field) < 0)
        return {};
    return trim(CDS_HZ.value(field).asString());
}

// Null, a missing field and an empty list read as 0; use the row set's value where null has to
// differ from 0.
double TRegisterWindow::rowNumber(const char* field) const
{
    if (CDS_HZ.isEmpty() || CDS_HZ.fieldIndex(field) < 0 || CDS_HZ.value(field).isNull())
        return 0;
    return CDS_HZ.value(field).asFloat();
}

// Opens an edit if none is open and leaves the post to the caller, so several calls in a row make
// one change. Fields the list lacks are ignored.
void TRegisterWindow::setRow(const char* field, const Value& value)
{
    if (CDS_HZ.fieldIndex(field) < 0)
        return;
    if (CDS_HZ.state() == data::DataSet::State::Browse)
        CDS_HZ.edit();
    CDS_HZ.setValue(field, value);
}

void TRegisterWindow::cellChanged(grid::Column* column)
{
    const RegisterColumn* d = columnDef(column);
    if (!d || CDS_HZ.isEmpty())
        return;
    // Nothing is sent in this mode; the save button writes the row later.
    if (def_.explicitSave) {
        keepEdit(*d);
        return;
    }
    switch (d->kind) {
    case CellKind::Fixed:
    case CellKind::Item:
    case CellKind::Currency:
    case CellKind::Unit:
    case CellKind::PayMent:
    // Look-up columns are written by pickListItem and pickOrder, so a committed cell edit sends
    // nothing for them.
    case CellKind::Order: return;
    default: break;
    }
    showStored(regedit::EditCell(connection(), rowText("YFID"), d->kind, d->column.field,
                                 CDS_HZ.value(d->column.field), regwin::Amounts(def_, option::SingleCurrency()),
                                 UserName));
}

// Applies an edit to the row set alone: numbers are rounded and the amounts derived again, text is
// trimmed.
void TRegisterWindow::keepEdit(const RegisterColumn& d)
{
    if (moneyKind(d.kind)) {
        // Kept to 4 decimals as the save will store it; the amounts follow
        // from the numbers so kept.
        setRow(d.column.field, Value(data::round4(rowNumber(d.column.field))));
        // Set before the amounts are computed, because the computation takes the rate from the
        // row.
        if (def_.singleCurrency.rateOnEdit && option::SingleCurrency())
            setRow("HuiLv", Value(1.0));
        // The first argument names the edited field, next to the row's current numbers.
        const LineAmounts a = ComputeLineAmounts(d.column.field, {rowNumber("Qty"), rowNumber("Price"),
                                                                  rowNumber("Money"), rowNumber("HuiLv"),
                                                                  rowNumber("BBMoney")});
        setRow("Money", Value(a.money));
        setRow("BBMoney", Value(a.bbMoney));
    } else if (CDS_HZ.value(d.column.field).type() == data::FieldType::Text) {
        setRow(d.column.field, Value(trim(CDS_HZ.value(d.column.field).asString())));
    }
    // The edit may have been opened by setRow or by the grid; without one there is nothing to
    // post.
    if (CDS_HZ.state() != data::DataSet::State::Browse)
        CDS_HZ.post();
}

// Rows go first, so the grid already shows the stored state while a message is on screen.
void TRegisterWindow::showStored(const regedit::EditOutcome& outcome)
{
    for (const regedit::StoredRow& row : outcome.rows)
        showStoredRow(row);
    ShowOutcome(outcome);
}

// Copies a stored row into the listed row with the same number. A row that is not listed, or has
// no number, is passed over.
void TRegisterWindow::showStoredRow(const regedit::StoredRow& stored)
{
    std::string yfid;
    for (const data::Param& p : stored)
        if (text::equalsNoCase(p.name, "YFID"))
            yfid = trim(p.value.asString());
    const int key = CDS_HZ.fieldIndex("YFID");
    int row = -1;
    // Searches by index, so the cursor does not move, and stops at the first match because row is
    // then no longer negative.
    for (int r = 0; key >= 0 && !yfid.empty() && r < CDS_HZ.recordCount() && row < 0; ++r)
        if (trim(CDS_HZ.valueAt(r, key).asString()) == yfid)
            row = r;
    if (row < 0)
        return;
    // An open edit is dropped, since the values just read from the database take its place.
    if (CDS_HZ.state() != data::DataSet::State::Browse)
        CDS_HZ.cancel();
    const int focused = CDS_HZ.recNo();
    CDS_HZ.moveTo(row);
    CDS_HZ.edit();
    // The order's number (and in the receivable list its salesperson) come
    // before the row's own columns of the same names.
    const bool orderFiller = def_.list == regwin::ListSource::ReceivableOrders;
    for (const data::Param& p : stored) {
        if (text::equalsNoCase(p.name, "OrderNO") || (orderFiller && text::equalsNoCase(p.name, "Filler")))
            continue;
        if (CDS_HZ.fieldIndex(p.name) >= 0)
            CDS_HZ.setValue(p.name, p.value);
    }
    CDS_HZ.post();
    // keepRow names no row, so it is called while the written row is still current, before the
    // cursor returns to the focused one.
    core_.keepRow();
    CDS_HZ.moveTo(focused);
}

// ---- look-ups

bool TRegisterWindow::automatic() const
{
    const std::string type = rowText("YFType");
    return def_.anyTypeIsAutomatic ? !type.empty() : type == database::kAutomaticType;
}

// True means the tip has been shown and the caller has to stop.
bool TRegisterWindow::refusedAsAutomatic(const char* message)
{
    if (!def_.guardAutomatic || !automatic())
        return false;
    ShowTip(message);
    return true;
}

void TRegisterWindow::cellButton(grid::Column* column)
{
    const RegisterColumn* d = columnDef(column);
    if (!d || CDS_HZ.isEmpty())
        return;
    if (d->kind == CellKind::Order)
        pickOrder();
    else
        pickListItem(*d);
}

dalvren::Side TRegisterWindow::side() const
{
    return def_.party == regwin::Party::Customers ? dalvren::Side::Receivable : dalvren::Side::Payable;
}

void TRegisterWindow::pickListItem(const RegisterColumn& d)
{
    dalvren::ListKind list;
    switch (d.kind) {
    case CellKind::Item: list = dalvren::ListKind::Item; break;
    case CellKind::Currency: list = dalvren::ListKind::Currency; break;
    case CellKind::Unit: list = dalvren::ListKind::QuantityUnit; break;
    case CellKind::PayMent:
        // A definition that names a payMentMainType picks from the finance payments, the others
        // from the payment methods.
        list = std::string(def_.payMentMainType).empty() ? dalvren::ListKind::PaymentMethod
                                                         : dalvren::ListKind::FinancePayment;
        break;
    default: return;
    }
    // The payable window guards only its item list; the receivable window all three.
    if ((d.kind == CellKind::Item || (def_.anyTypeIsAutomatic && d.kind != CellKind::PayMent))
        && refusedAsAutomatic(def_.automaticMessage))
        return;
    const auto chosen = dalvren::PickFromList(application(), list, side());
    if (!chosen)
        return;
    const std::string& no = chosen->ZdyNo;
    const std::string& name = chosen->ZdyName;
    ColumnValues columns = {{d.column.field, Value(name)}};
    // An item is stored as code and name together; writing just the name would leave the previous
    // code in YFCode.
    if (d.kind == CellKind::Item)
        columns.insert(columns.begin(), {"YFCode", Value(no)});
    if (!def_.explicitSave) {
        showStored(regedit::WriteColumns(connection(), rowText("YFID"), columns, UserName));
        return;
    }
    // The first setRow opens the edit and the post below closes it, so code and name change
    // together.
    for (const data::Param& p : columns)
        setRow(p.name.c_str(), p.value);
    CDS_HZ.post();
}

std::optional<regedit::OrderChoice> TRegisterWindow::chooseOrder()
{
    // Every register window picks from every operator's orders; the mode is
    // handed to the picker, the host's rights word stays as it was passed.
    TfrmProductOrderNewList picker(application());
    picker.AllOrders = true;
    if (picker.showModal() != ui::ModalResult::Ok || picker.Order_Main.isEmpty())
        return std::nullopt;
    // A field that the picker's query lacks becomes a blank text.
    auto text = [&](const char* f) {
        return picker.Order_Main.fieldIndex(f) < 0 ? std::string() : trim(picker.Order_Main.value(f).asString());
    };
    // Filled by position, and the members are all strings: a swapped pair, such as customer name
    // and number, would still compile.
    return regedit::OrderChoice{text("MainId"),         text("OrderNo"),    text("OrdDefStr2"),
                                text("CustomerNoName"), text("CustomerNo"), text("MPRTCodeName"),
                                text("Filler")};
}

void TRegisterWindow::pickOrder()
{
    // Asked before the picker opens, so nobody chooses an order for a row that will refuse it.
    if (refusedAsAutomatic(def_.automaticOrderMessage))
        return;
    const std::optional<regedit::OrderChoice> order = chooseOrder();
    if (!order)
        return;
    if (!def_.explicitSave) {
        regedit::EditOutcome out;
        // Here the pick also changes the counterparty and with it the account, which needs more
        // than a write of columns.
        if (def_.orderPickMovesParty) {
            out = regedit::PickReceiptOrder(connection(), rowText("YFID"), *order, UserName);
        } else {
            ColumnValues columns = {{"MainId", Value(order->mainId)}};
            if (def_.orderPickHeader)
                columns.push_back({"ComTaiTou", Value(order->header)});
            out = regedit::WriteColumns(connection(), rowText("YFID"), columns, UserName);
        }
        showStored(out);
        // After a refusal the row must not show the chosen order, so the steps below are skipped.
        if (!out.done)
            return;
    }
    // What the row shows of the order beside its stored columns.
    setRow("MainId", Value(order->mainId));
    // Order number, product and salesperson come from the order and are not written by this pick;
    // showStoredRow even skips the number. They have to be set by hand.
    setRow("OrderNo", Value(order->orderNo));
    if (def_.orderPickHeader)
        setRow("ComTaiTou", Value(order->header));
    if (def_.orderPickShowsProduct) {
        setRow("MPRTCodeName", Value(order->productName));
        setRow("Filler", Value(order->salesperson));
    }
    if (CDS_HZ.state() != data::DataSet::State::Browse)
        CDS_HZ.post();
    core_.keepRow();
}

// ---- 删除, 保存, 一键替换, 导出, 关闭

bool TRegisterWindow::ask(const char* question)
{
    return application().messageBox(u8(question), QStringLiteral("提示"), ui::MsgIcon::Question,
                                    ui::MsgButtons::YesNo)
        == ui::ModalResult::Yes;
}

void TRegisterWindow::TBDelClick()
{
    if (CDS_HZ.isEmpty())
        return;
    // An automatic row gets this extra question first; a No to either one ends the delete.
    if (def_.askTwiceOnAutomatic && automatic()
        && !ask("此数据是自动生成，确定要执行操作吗？"))
        return;
    if (!ask("确定要删除数据吗？"))
        return;
    const std::string yfid = rowText("YFID");
    const regedit::EditOutcome out = regedit::DeleteRow(connection(), yfid, def_.balance, def_.dropEmptyAccount);
    if (!out.done) {
        showStored(out);
        return;
    }
    // The row leaves the screen only after the database has reported the delete as done.
    core_.dropRow(yfid);
}

void TRegisterWindow::ToolButton5Click()
{
    if (CDS_HZ.isEmpty() || !ask("确定要保存数据吗？"))
        return;
    // Takes the focus away from the grid before the row and its fields are read for the save.
    ToolBar1->setFocus();
    const regedit::EditOutcome out = regedit::SavePayableRow(connection(), CDS_HZ, SavedFields(*Tv2, 2, true));
    // A refused save leaves the row's edits on screen for a second try.
    if (out.done)
        showStored(out);
    else
        ShowOutcome(out);
}

void TRegisterWindow::synchronise()
{
    if (CDS_HZ.isEmpty())
        return;
    const bool automaticRow = rowText("YFType") == database::kAutomaticType;
    // Checked before the question, so the user is not asked to confirm a sync that would be
    // refused. The price goes in as the raw value, where null still differs from 0; rowNumber
    // further down turns null into 0.
    const regedit::EditOutcome check =
        regedit::CheckSync(connection(), rowText("MainId"), CDS_HZ.value("Price"), automaticRow);
    if (!check.done) {
        ShowOutcome(check);
        return;
    }
    if (!ask("确定要同步数据吗？"))
        return;
    // Kept in a variable because the reload below replaces the rows and the current position with
    // them.
    const std::string yfid = rowText("YFID");
    const regedit::EditOutcome out = regedit::SyncReceivable(connection(), yfid, rowText("MainId"),
                                                             rowNumber("Price"), automaticRow, UserName);
    if (!out.done) {
        showStored(out);
        return;
    }
    ShowTip("同步成功!");
    TBRafreshClick();
    // The reload comes first, then the panel filter, and the row is looked up last, in the list as
    // it finally stands.
    ToolButton2Click();
    CDS_HZ.locate("YFID", Value(yfid));
}

void TRegisterWindow::ToolButton4Click()
{
    if (std::find(def_.tools.begin(), def_.tools.end(), Tool::Sync) != def_.tools.end()) {
        synchronise();
        return;
    }
    focusBegDate();
    if (CDS_HZ.isEmpty())
        return;
    const grid::Column* column = Tv2->focusedColumn();
    if (!column)
        return;
    const std::string field = column->fieldName().toStdString();
    const auto& fields = def_.replaceFields;
    // Columns that the definition does not name end here without a message.
    if (std::find(fields.begin(), fields.end(), field) == fields.end())
        return;
    if (!ask("确定要执行操作吗？"))
        return;
    const int focused = CDS_HZ.recNo();
    // The new value is put into the listed rows first; the loop below then collects number and
    // value of each row for the database.
    FillColumnDown(*Tv2, CDS_HZ);
    std::vector<regedit::ReplacedRow> rows;
    Tv2->beginUpdate();
    // The guard calls endUpdate on every way out, an exception included, so the grid is not left
    // frozen.
    const auto end = qScopeGuard([&] { Tv2->endUpdate(); });
    for (CDS_HZ.first(); !CDS_HZ.eof(); CDS_HZ.next())
        rows.push_back({rowText("YFID"), CDS_HZ.value(field)});
    CDS_HZ.moveTo(focused);
    // A price changes amounts and account balances as well, so it has its own write; the text
    // columns touch nothing else.
    showStored(field == "Price" ? regedit::ReplacePrice(connection(), rows)
                                : regedit::ReplaceText(connection(), field, rows));
}

void TRegisterWindow::ToolButton1Click()
{
    data::DataSet& listed = core_.listedRows();
    // Without a loaded, non-empty list the click does nothing.
    if (!listed.isActive() || listed.isEmpty())
        return;
    ExportWithFieldChoice(*Tv2, listed, u8(def_.exportTitle));
}

void TRegisterWindow::TBCloseClick()
{
    // The layout is read from the live grid, so it is stored before the window closes.
    core_.storeLayout();
    close();
}

void TRegisterWindow::FormClose(ui::CloseAction& action) { action = ui::CloseAction::Free; }
