/*
 * Runs a receivable window from its DetailKind: the constructor builds tools, filter boxes and
 * columns, and showing the window sets the dates and loads the rows. InitGrid and the order search
 * replace the rows from the database, while runFilter narrows those already loaded. In a window
 * without ageing colours, an edit first leaves a snapshot of the row, then writeBack updates the
 * order table and corrects the cell. In the ageing window the grid asks ageingStyle for a row's
 * colour instead. The date pickers must be set before InitGrid, which reads them.
 */
#include "ReceivableDetail.h"

#include "Ageing.h"
#include "OrderWriteBack.h"
#include "PartyFilter.h"
#include "U_DataLink.h"

#include "frame/DataModule.h"
#include "frame/U_RTFun.h"

#include <QScopeGuard>

namespace {

QString u8(const char* s) { return QString::fromUtf8(s); }

std::string trimmedText(QWidget* w)
{
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        return text::trim(edit->text().toStdString());
    return {};
}

}  // namespace

// def is kept by reference and must outlive the window, as the namespace-level definitions do.
TReceivableDetail::TReceivableDetail(ui::Application& app, QWidget* owner, const ysdetail::DetailKind& def)
    : TMoneyList(app, owner, def.caption, {ysdetail::kLayoutGroup, def.layoutName})
    , def_(def)
{
    ADOQueryCmd.setConnection(&DataLink_Dalvren->ADOLink);
    TBRafresh = addTool("TBRafresh", "刷新", frame::GlyphRefresh, [this] { TBRafreshClick(); });
    ToolButton2 = addTool("ToolButton2", "过滤", frame::GlyphFind, [this] { ToolButton2Click(); });
    ToolButton1 = addTool("ToolButton1", "导出", frame::GlyphExport, [this] { ToolButton1Click(); });
    TBClose = addTool("TBClose", "关闭", frame::GlyphClose, [this] { TBCloseClick(); });
    buildPanel();
    Tv1->setObjectName(QStringLiteral("Tv2"));
    // Ageing and editing exclude each other: this branch connects no edit handlers and adds no
    // snapshot observer.
    if (def_.ageing) {
        Tv1->setRowStyle([this](int row) { return ageingStyle(row); });
    } else {
        Tv1->setEditable(true);
        Tv1->setCellSelect(true);
        CDS_Main.addObserver(&stored_);
        connect(Tv1, &grid::GridView::editCommitted, this,
                [this](grid::Column* column) { guarded([this, column] { writeBack(column); }); });
        connect(Tv1, &grid::GridView::editFailed, this,
                [this](grid::Column* column, const QString& message) { editFailed(column, message); });
    }
    buildColumns();
}

TReceivableDetail::~TReceivableDetail()
{
    // stored_ is destroyed before CDS_Main, which belongs to the base class, so it must be taken
    // off first or the data set would keep a dangling observer.
    CDS_Main.removeObserver(&stored_);
}

void TReceivableDetail::buildPanel()
{
    begdate = addDatePicker("begdate", "查询日期");
    Enddate = addDatePicker("Enddate", "至");
    for (const frame::FilterSpec& f : def_.filters) {
        const bool orderNo = std::string_view(f.name) == ysdetail::kOrderNoBox;
        // The order box goes through orderNoChanged, so one or two typed characters do not
        // refilter the rows.
        controls_[f.name] = addFilter(f, [this, orderNo] {
            if (orderNo)
                orderNoChanged();
            else
                runFilter();
        });
    }
    if (def_.search != ysdetail::Search::None)
        onEnter(qobject_cast<QLineEdit*>(control(ysdetail::kOrderNoBox)), [this] { OrderNoKeyPress(); });
}

void TReceivableDetail::buildColumns()
{
    QList<grid::PickItem> statuses;
    for (const char* item : ysdetail::CollectionStatuses())
        statuses.append({u8(item), {}});
    // Picking an empty item clears the status: WriteOrderValue writes the blank text as Null.
    for (int i = 0; i < 3; ++i)
        statuses.append({QString(), {}});
    for (const ysdetail::DetailColumn& c : def_.columns) {
        grid::Column* col = addColumn(c.column);
        col->setHeaderStyle(DataLink_Dalvren->style(QStringLiteral("Default")));
        if (c.dateOnly)
            col->setEditor(grid::Editor::Date);
        switch (c.cell) {
        case ysdetail::Cell::Fixed:
            // writeBack tests these same two flags, so a commit from a Fixed column is refused
            // before it reaches the order tables.
            col->setFocusable(false);
            col->setReadOnly(true);
            break;
        case ysdetail::Cell::Status:
            col->setEditor(grid::Editor::PickList);
            col->setPickItems(statuses);
            col->setImmediatePost(true);
            break;
        case ysdetail::Cell::Text:
        case ysdetail::Cell::Number:
            break;
        }
    }
}

QWidget* TReceivableDetail::control(const char* name) const
{
    const auto it = controls_.find(name);
    return it == controls_.end() ? nullptr : it->second;
}

void TReceivableDetail::FormShow()
{
    guarded([this] {
        core_.restoreLayout();
        const text::DateTime today = serverDate();
        // Taken once, so showing the window again on a later day resets the pickers but leaves the
        // colours counting from the first day.
        if (!shown_)
            reference_ = today;
        shown_ = true;
        Enddate->setDate(ToQDate(today));
        // On 20 June the range opens at 1 May.
        begdate->setDate(ToQDate(today).addDays(-50));
        InitGrid();
    });
}

std::string TReceivableDetail::conditions(const std::string& orderNo) const
{
    return ysdetail::ViewConditions(orderNo, option::Manager(), UserName);
}

void TReceivableDetail::InitGrid()
{
    // The end date is sent one day later than picked: 30 June binds 1 July.
    std::vector<std::pair<std::string, std::string>> params{
        {"begdate", DateText(begdate->date())}, {"enddate", DateText(Enddate->date().addDays(1))}};
    // Bound just for the window whose statement names :WSql; the blank order number leaves the
    // operator condition alone in it.
    if (def_.ownRows)
        params.push_back({"WSql", conditions("")});
    runQuery(def_.listSql, params);
}

void TReceivableDetail::TBRafreshClick()
{
    begdate->setFocus();
    InitGrid();
}

void TReceivableDetail::OrderNoKeyPress()
{
    const std::string orderNo = trimmedText(control(ysdetail::kOrderNoBox));
    switch (def_.search) {
    case ysdetail::Search::None:
        return;
    case ysdetail::Search::WithinDates:
        if (text::gbkLength(orderNo) < 4)
            return;
        begdate->setFocus();
        // The number is bound as a pattern, so typing 1234 sends %1234%.
        runQuery(ysdetail::kSearchSql, {{"begdate", DateText(begdate->date())},
                                        {"enddate", DateText(Enddate->date().addDays(1))},
                                        {"orderno", "%" + orderNo + "%"}});
        return;
    case ysdetail::Search::AllDates:
        if (text::gbkLength(orderNo) < 3)
            return;
        // The list statement is run again with wide fixed dates, and the pickers keep theirs.
        // Going through conditions holds the search to the operator's own rows as well, unless the
        // operator is a manager.
        runQuery(def_.listSql, {{"begdate", ysdetail::kAllDatesBegin},
                                {"enddate", ysdetail::kAllDatesEnd},
                                {"WSql", conditions(orderNo)}});
        return;
    }
}

void TReceivableDetail::runFilter()
{
    const std::string panel = panelFilter();
    // Without a name box the panel's condition stands alone.
    if (!def_.nameBox) {
        filterRows(panel);
        return;
    }
    filterRows(PartyFilter(panel, def_.nameBox, trimmedText(control(def_.nameBox))));
}

// Below 3 characters the last filter stays.
void TReceivableDetail::orderNoChanged()
{
    if (text::gbkLength(trimmedText(control(ysdetail::kOrderNoBox))) >= 3)
        runFilter();
}

void TReceivableDetail::ToolButton2Click() { runFilter(); }

void TReceivableDetail::ToolButton1Click() { exportRows(def_.exportTitle); }

void TReceivableDetail::TBCloseClick()
{
    core_.storeLayout();
    close();
}

void TReceivableDetail::StoredRow::stateChanged(data::DataSet& ds)
{
    // Other state changes are ignored, so the values from the start of the edit outlast the post
    // and are there for writeBack.
    if (ds.state() != data::DataSet::State::Edit)
        return;
    values.clear();
    for (int f = 0; f < ds.fieldCount(); ++f)
        values.push_back(ds.value(f));
}

// The grid has posted the edited cell: the order table takes the value; the
// cell then shows what was stored, or, when the write failed, the value
// stored before the edit, and the refusal is shown.
void TReceivableDetail::writeBack(grid::Column* column)
{
    // Correcting the cell below posts the row again; a commit raised by that must not start a
    // second write.
    if (writing_)
        return;
    const std::string field = column->fieldName().toStdString();
    const int f = CDS_Main.fieldIndex(field);
    const ysdetail::OrderWrite* write = ysdetail::FindOrderWrite(field);
    frame::Outcome outcome;
    std::string stored;
    // Refused without a message or a database call; the cell falls back to its old value.
    if (!write || column->isReadOnly() || !column->isFocusable())
        outcome.refuse();
    else
        outcome = ysdetail::WriteOrderValue(ADOQueryCmd, *write, text::trim(CDS_Main.value(write->key).asString()),
                                            CDS_Main.value(f).asString(), stored);
    // Worked out before setValue, since a new Edit state would overwrite the snapshot. After a
    // good write, a stored "12.3457" is coerced to the field's type and an empty text becomes
    // Null.
    const data::Value shown = !outcome             ? stored_.value(f)
                              : stored.empty()     ? data::Value()
                                                   : data::coerce(data::Value(stored), CDS_Main.fieldDef(f).type);
    writing_ = true;
    // Clears the flag even if setValue or post throws; otherwise later edits would be ignored.
    const auto done = qScopeGuard([this] { writing_ = false; });
    CDS_Main.setValue(f, shown);
    CDS_Main.post();
    ShowOutcome(outcome);
}

data::Value TReceivableDetail::StoredRow::value(int field) const
{
    // An index out of range, or no snapshot taken yet, gives Null.
    return field >= 0 && field < int(values.size()) ? values[size_t(field)] : data::Value();
}

// A text the grid itself refuses (no number in the balance) is shown in the
// window's words; nothing was written.
void TReceivableDetail::editFailed(grid::Column* column, const QString& message)
{
    // The row leaves Edit before the message is shown, which drops the pending change.
    if (CDS_Main.state() == data::DataSet::State::Edit)
        CDS_Main.cancel();
    const ysdetail::OrderWrite* write = column ? ysdetail::FindOrderWrite(column->fieldName().toStdString()) : nullptr;
    ShowOutcome(frame::Outcome::refused(write && write->balance ? std::string(ysdetail::kNotANumber)
                                                                : message.toStdString()));
}

const grid::Style* TReceivableDetail::ageingStyle(int row) const
{
    if (Tv1->isGrouped())
        return nullptr;
    // Values are read from the grid's columns by field name. A missing column gives Null, which
    // AgeingStyle answers with no colour.
    const auto value = [this, row](const char* field) {
        const grid::Column* col = Tv1->columnByField(u8(field));
        return col ? Tv1->value(row, col) : data::Value();
    };
    const char* name = ysdetail::AgeingStyle(
        {value("SKYBMoney"), value("SKBBMoney"), value("Qty"), value("CRTime")}, reference_);
    return name ? &DataLink_Dalvren->style(u8(name)) : nullptr;
}
