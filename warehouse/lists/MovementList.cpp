/*
 * Shows the movement lines of one warehouse and one direction; what differs between lists comes
 * from a ListKind row and from tables with one caption per store. The constructor turns the tables
 * into grid columns and filter controls, and InitGrid runs the statement of listQuery over the
 * picked dates. Filtering goes to filterRows without running that statement again. Editing and
 * deleting start from the current row and may be refused by the movement rules. An editor that
 * ends with OK makes the list query again, while a successful delete only drops its row.
 */
#include "MovementList.h"

#include "EntryEditor.h"
#include "MovementLines.h"
#include "ReceivableLines.h"
#include "Transfer.h"
#include "U_DataLink.h"

#include "frame/DataModule.h"
#include "frame/U_RTFun.h"

namespace movelist {

namespace {

using data::Value;
using text::trim;

using Column = frame::KindColumn<kStoreCount>;
using Filter = frame::KindFilter<kStoreCount>;

// nullptr stands where a store has no caption for the field: 染厂缸号, for example, belongs to the
// third store only. A field that is not a column of CK_SXPB_CR also needs its companion in
// listQuery.
const std::vector<Column>& receiptColumns()
{
    static const std::vector<Column> table = {
        {"SPID", InEveryStore("入库单号"), 100},
        {"CRTime", InEveryStore("入库时间"), 80},
        {"CRType", InEveryStore("入库类型"), 70},
        {"SSType", {"所属类型", nullptr, nullptr}, 60},
        {"OrderNo", InEveryStore("订单号"), 90},
        {"SOrddefstr1", {nullptr, "色号", "色号"}, 60},
        {"PRTColor", {nullptr, "颜色", "颜色"}, 60},
        {"PRTHX", {nullptr, "花型花号", "花型花号"}, 70},
        {"FactoryName", Captions(&FieldCaptions::receiptFrom), 120},
        {"CustomerNoName", {nullptr, "客户", "客户"}, 100},
        {"SPCode", InEveryStore("编号"), 70},
        {"SPName", InEveryStore("品名"), 100},
        {"SPEName", {"英文品名", "英文品名", nullptr}, 100},
        {"SPSpec", InEveryStore("规格"), 80},
        {"SPCF", Captions(&FieldCaptions::composition), 80},
        {"SPMF", InEveryStore("门幅"), 50},
        {"SPKZ", InEveryStore("克重"), 50},
        {"gx", {nullptr, "上道工序", nullptr}, 70},
        {"togx", {nullptr, "下道工序", nullptr}, 70},
        {"ToFactoryName", InEveryStore("存放工厂"), 100},
        {"KuWei", {"库位", nullptr, "库位"}, 60},
        {"RCGangNo", {nullptr, nullptr, "染厂缸号"}, 70},
        {"PiQty", InEveryStore("匹数"), 60},
        {"Qty", InEveryStore("数量"), 70},
        {"QtyUnit", InEveryStore("数量单位"), 55},
        {"FromFactoryName", InEveryStore("来自工厂"), 100, {false, true, true}},
        {"defstr1", {nullptr, "工厂单号", nullptr}, 80},
        {"Note", InEveryStore("备注"), 120},
    };
    return table;
}

// Unlike the receipt columns, 色号, 颜色 and 花型花号 have a caption in every store, which matches the
// order line that listQuery joins for every issue list.
const std::vector<Column>& issueColumns()
{
    static const std::vector<Column> table = {
        {"SPID", InEveryStore("出库单号"), 100},
        {"CRTime", InEveryStore("出库时间"), 80},
        {"CRType", InEveryStore("出库类型"), 70},
        {"SSType", {"所属类型", nullptr, nullptr}, 60},
        {"QCOrderNo", InEveryStore("来自订单号"), 90},
        {"FactoryName", Captions(&FieldCaptions::supplier), 120},
        {"CustomerNoName", {nullptr, "客户", "客户"}, 100},
        {"SPCode", InEveryStore("编号"), 70},
        {"SPName", InEveryStore("品名"), 100},
        {"SPSpec", InEveryStore("规格"), 80},
        {"SPEName", {"英文品名", "英文品名", nullptr}, 100},
        {"SPCF", Captions(&FieldCaptions::composition), 80},
        {"SPMF", InEveryStore("门幅"), 50},
        {"SPKZ", InEveryStore("克重"), 50},
        {"FromFactoryName", InEveryStore("来自工厂"), 100},
        {"PiQty", InEveryStore("匹数"), 60},
        {"Qty", InEveryStore("数量"), 70},
        {"QtyUnit", InEveryStore("数量单位"), 55},
        {"ToFactoryName", Captions(&FieldCaptions::issueTo), 110},
        {"CKOrderNo", InEveryStore("出到订单号"), 90},
        {"SOrddefstr1", InEveryStore("色号"), 60},
        {"PRTColor", InEveryStore("颜色"), 60},
        {"PRTHX", InEveryStore("花型花号"), 70},
        {"RCGangNo", {nullptr, nullptr, "染厂缸号"}, 70},
        {"GangNo", {nullptr, nullptr, "本厂缸号"}, 70},
        {"xs", Captions(&FieldCaptions::factor), 80},
        {"togx", {nullptr, "本次工序", nullptr}, 70},
        {"gx", {nullptr, "上道工序", nullptr}, 70},
        {"Note", InEveryStore("备注"), 120},
        {"FZSPID", {"入库单号", nullptr, nullptr}, 100},
    };
    return table;
}

// The names matter beyond the field they filter: buildFilters picks the change handler by the
// names SPID, SPName and SPSpec, and by whether an entry brings a list of choices.
const std::vector<Filter>& receiptFilters()
{
    static const std::vector<Filter> table = {
        {"SPID", InEveryStore("入库单号")},
        {"CRType", InEveryStore("入库类型"), OfferedTypes(&StoreInfo::receiptTypes, TypeList::Movements)},
        {"SPName", InEveryStore("品名")},
        {"SPSpec", InEveryStore("规格")},
        {"FactoryName", Captions(&FieldCaptions::supplier)},
        {"SPCF", Captions(&FieldCaptions::composition)},
        {"OrderNo", InEveryStore("订单号")},
        {"SSType", {"所属类型", nullptr, nullptr}, {{{"自己", "客户"}, {}, {}}}},
        {"SPCode", {"编号", nullptr, nullptr}},
        {"ToFactoryName", InEveryStore("存放工厂")},
        {"KuWei", {nullptr, nullptr, "库位"}},
        {"RCGangNo", {nullptr, nullptr, "染厂缸号"}},
        {"PRTColor", {nullptr, nullptr, "颜色"}},
        {"SOrddefstr1", {nullptr, nullptr, "色号"}},
        {"PRTHX", {nullptr, nullptr, "花型"}},
        {"CustomerNoName", {nullptr, nullptr, "客户"}},
    };
    return table;
}

// A ListKind's quietFilter is compared with these names, so renaming an entry here also means
// checking the lists that name it.
const std::vector<Filter>& issueFilters()
{
    static const std::vector<Filter> table = {
        {"SPID", InEveryStore("出库单号")},
        {"CRType", InEveryStore("出库类型"), OfferedTypes(&StoreInfo::issueTypes, TypeList::Movements)},
        {"SPName", InEveryStore("品名")},
        {"SPSpec", InEveryStore("规格")},
        {"FactoryName", Captions(&FieldCaptions::supplier)},
        {"SPCF", Captions(&FieldCaptions::composition)},
        {"QCorderNo", InEveryStore("来自订单号")},
        {"SSType", {"所属类型", nullptr, nullptr}, {{{"自己", "客户"}, {}, {}}}},
        {"CKorderNo", InEveryStore("出到订单号")},
        {"FromFactoryName", InEveryStore("来自加工厂")},
        {"ToFactoryName", Captions(&FieldCaptions::issueTo)},
        {"SPCode", {"编号", nullptr, nullptr}},
        {"FZSPID", {"入库单号", nullptr, nullptr}},
        {"RCGangNo", {nullptr, nullptr, "染厂缸号"}},
        {"GangNo", {nullptr, nullptr, "本厂缸号"}},
        {"PRTColor", {nullptr, nullptr, "颜色"}},
        {"SOrddefstr1", {nullptr, nullptr, "色号"}},
        {"PRTHX", {nullptr, nullptr, "花型"}},
        {"CustomerNoName", {nullptr, nullptr, "客户"}},
    };
    return table;
}

// The order line an issue goes to.
constexpr const char* kIssueOrderLine[] = {"B.SOrddefstr1", "B.PRTColor", "B.PRTHX"};

// The one CRType whose lines can be ticked. The row lock, the cell selection and 全选 all compare
// the trimmed type with it, so they agree on which rows qualify.
constexpr char kTick[] = "检验出库";
constexpr char kTransferNoEdit[] = "平移入库的数据为自动生成，不能修改!";
constexpr char kTransferNoDelete[] = "平移入库的数据为自动生成，不能删除!";
constexpr char kAskDelete[] = "确定要删除数据吗？";

bool isReceipts(const ListKind& def) { return def.family == Family::Receipts; }
movement::Direction directionOf(const ListKind& def)
{
    return isReceipts(def) ? movement::Direction::Receipt : movement::Direction::Issue;
}

// The current row's values that the checks and the delete batch read.
struct Line {
    std::string spid;
    std::string crType;
};

// A field the data set lacks reads as empty instead of failing. Values are trimmed, so padding
// does not upset the comparisons with the type names. The result is a copy and stays valid when
// the current row changes.
Line currentLine(const data::DataSet& cds)
{
    auto field = [&](const char* name) {
        return cds.fieldIndex(name) < 0 ? std::string() : trim(cds.value(name).asString());
    };
    return {field("SPID"), field("CRType")};
}

}  // namespace

void listQuery(data::Query& query, const ListKind& def, const text::DateTime& begin, const text::DateTime& end)
{
    const StoreInfo& store = Info(def.store);
    lists::MovementSelect select;
    if (isReceipts(def)) {
        if (store.englishName)
            select.add(lists::kEnglishName);
        select.add(lists::kOrderNo);
        // The three companions carry the same join text, which MovementSelect adds only once; a
        // second copy would declare alias S twice.
        if (store.parcelOrderLine)
            for (const lists::Companion& c : lists::kParcelOrderLine)
                select.add(c);
    } else {
        for (const char* column : kIssueOrderLine)
            select.add(column);
        // The B columns were added as bare column names, without the join a Companion brings
        // along, so the join is added here by hand. Without it alias B would be unknown.
        select.join("left join JYOrder_Sub B on A.ORDSubIdCK=B.SubId");
        if (store.englishName)
            select.add(lists::kEnglishName);
    }
    // The text is added to the query's statement, so the query should arrive with an empty one.
    // The upper bound is exclusive: a caller who wants a whole last day passes the day after it,
    // as InitGrid does.
    query.sql().add(select.text() + "\nwhere A.CRTime>=:BegDate and A.CRTime<:EndDate and "
                    + movement::LinesCondition(query, store.name, directionOf(def)));
    query.setParam("BegDate", Value(text::formatDate(begin)));
    query.setParam("EndDate", Value(text::formatDate(end)));
}

std::vector<lists::ColumnDef> columns(const ListKind& def)
{
    // The store's enum value is the index into every caption list, so the order of Store and the
    // order of the captions must stay the same.
    const size_t store = size_t(def.store);
    return isReceipts(def) ? frame::ColumnsOf<kStoreCount>(receiptColumns(), store)
                           : frame::ColumnsOf<kStoreCount>(issueColumns(), store);
}

std::vector<lists::FilterControl> filters(const ListKind& def)
{
    return frame::FiltersOf<kStoreCount>(isReceipts(def) ? receiptFilters() : issueFilters(), size_t(def.store));
}

}  // namespace movelist

using data::Value;
using movelist::Family;
using text::trim;

// The access and catalog modes are copied, so an open window keeps the mode it was built with even
// if the originals change later. The ListKind is held by reference and must outlive the window.
TMovementList::TMovementList(ui::Application& app, QWidget* owner, const movelist::ListKind& def)
    : TListWindow(app, owner, def.caption, {Info(def.store).layoutFolder, def.layoutName})
    , def_(def)
    , accessMode_(AccessMode)
    , catalogMode_(def.catalogMode ? ProductCatalogMode : std::string())
{
    // ADOQueryTemp serves the checks and the server's date, ADOQueryCmd the delete. Both need
    // their connection before the first use, which is GetServerDate further down.
    ADOQueryCmd.setConnection(&DataLink_Corvessa->ADOLink);
    ADOQueryTemp.setConnection(&DataLink_Corvessa->ADOLink);

    const bool receipts = def.family == Family::Receipts;
    TBRafresh = addTool("TBRafresh", "刷新", frame::GlyphRefresh, [this] { TBRafreshClick(); });
    TBFind = addTool("TBFind", "过滤", frame::GlyphFind, [this] { TBFindClick(); });
    TBAdd = addTool("TBAdd", receipts ? "入库" : "出库", frame::GlyphAdd, [this] { TBAddClick(); });
    TBEdit = addTool("TBEdit", "修改", frame::GlyphEdit, [this] { TBEditClick(); });
    TBDel = addTool("TBDel", "删除", frame::GlyphDelete, [this] { TBDelClick(); });
    TBExport = addTool("TBExport", "导出", frame::GlyphExport, [this] { TBExportClick(); });
    TBClose = addTool("TBClose", "关闭", frame::GlyphClose, [this] { TBCloseClick(); });

    BegDate = new ui::DateTimePicker(Panel1);
    BegDate->setObjectName(QStringLiteral("BegDate"));
    EndDate = new ui::DateTimePicker(Panel1);
    EndDate->setObjectName(QStringLiteral("EndDate"));
    addPanelControl(QStringLiteral("查询时间"), BegDate);
    addPanelControl(QStringLiteral("至"), EndDate);
    buildFilters();
    buildColumns();
    if (def.ticks)
        buildTicks();

    // The date is asked of the server, so the default range does not depend on the workstation's
    // clock.
    const text::DateTime today = GetServerDate(ADOQueryTemp);
    EndDate->setDateTime(ui::toQDateTime(today));
    // Receipts open on today alone, issues on the last 30 days: on 31 May an issue list starts at
    // 1 May.
    BegDate->setDateTime(ui::toQDateTime(receipts ? today : today.addDays(-30)));
}

void TMovementList::buildFilters()
{
    for (const lists::FilterControl& f : movelist::filters(def_)) {
        QWidget* control = addFilter(f);
        const std::string_view name = f.name;
        // quietFilter may be null, and comparing a string_view with a null pointer is undefined,
        // hence the test before it. The control stays on the panel; only its change handler is
        // left out.
        if (def_.quietFilter && name == def_.quietFilter)
            continue;
        // The list of choices is tested before the names, so a field such as CRType filters as
        // soon as a choice is made. Typed fields follow by name: SPID has its own length rule
        // unless spidEveryChange is set, and the others filter on every change.
        if (!f.items.empty())
            onChange(control, [this] { TBFindClick(); });
        else if (name == "SPID")
            onChange(control, [this] { def_.spidEveryChange ? TBFindClick() : SPIDChange(); });
        else if (name == "SPName")
            onChange(control, [this] { SPNameChange(); });
        else if (name == "SPSpec")
            onChange(control, [this] { SPSpecChange(); });
        else
            onChange(control, [this] { FactoryNameChange(); });
    }
}

void TMovementList::buildColumns()
{
    for (const lists::ColumnDef& c : movelist::columns(def_)) {
        grid::Column* col = addColumn(c);
        const QString field = col->fieldName();
        if (field == QLatin1String("Qty") || field == QLatin1String("PiQty"))
            col->setFooterKind(grid::SummaryKind::Sum);
        if (field == QLatin1String("CRTime"))
            col->setEditor(grid::Editor::Date);
        // Data columns are only shown here; stored lines are changed through the entry editor. The
        // tick column of buildTicks is the one exception.
        col->setReadOnly(true);
    }
}

void TMovementList::buildTicks()
{
    grid::Column* tick = addColumn({"Ssel", "选择", 40});
    tick->setEditor(grid::Editor::Check);
    // The tick reaches the data set with the click itself, so Ssel is current without the clerk
    // having to leave the row.
    tick->setImmediatePost(true);
    tick->setReadOnly(false);
    tick->setIndex(0);
    Tv1->setEditable(true);
    // A tick changes only on an inspection issue, whichever row was current before.
    Tv1->setRowReadOnly([this](int row) {
        // The type is read from the row the grid asks about, not from the current record. While
        // the data set has no CRType field, every row counts as locked.
        const int f = CDS_Main.fieldIndex("CRType");
        return f < 0 || trim(CDS_Main.valueAt(row, f).asString()) != movelist::kTick;
    });
    connect(Tv1, &grid::GridView::mousePressed, this, [this] { guarded([this] { Tv1MouseDown(); }); });

    PopupMenu1 = new ui::PopupMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    N1 = PopupMenu1->addItem(QStringLiteral("N1"), QStringLiteral("全选"));
    N2 = PopupMenu1->addItem(QStringLiteral("N2"), QStringLiteral("全弃"));
    connect(N1, &QAction::triggered, this, [this] { guarded([this] { N1Click(); }); });
    connect(N2, &QAction::triggered, this, [this] { guarded([this] { N2Click(); }); });
    Tv1->setPopupMenu(PopupMenu1);
}

void TMovementList::FormShow()
{
    guarded([this] {
        // Reads the copy made in the constructor. In the mode 查看 the list can still be refreshed,
        // filtered and exported.
        const bool viewOnly = trim(accessMode_) == "查看";
        for (ui::ToolButton* b : {TBAdd, TBEdit, TBDel})
            b->setVisible(!viewOnly);
        // The layout can be restored only now that the constructor has created the columns it
        // applies to.
        restoreLayout();
    });
}

void TMovementList::InitGrid()
{
    const text::DateTime begin = ui::fromQDateTime(BegDate->dateTime());
    // date() drops the picker's time, and the added day makes the exclusive bound take in the
    // whole last day: with 3 May picked the bound is 4 May, so a line of 3 May 23:59 is still
    // listed.
    const text::DateTime end = ui::fromQDateTime(EndDate->dateTime()).date().addDays(1);
    runQuery([&](data::Query& query) { movelist::listQuery(query, def_, begin, end); });
}

void TMovementList::TBRafreshClick()
{
    // The focus moves first, so that a control still being edited is left before InitGrid reads
    // the dates.
    BegDate->setFocus();
    InitGrid();
}

void TMovementList::TBFindClick()
{
    filterRows();
}

void TMovementList::SPIDChange()
{
    // The control is found by its object name, so that name must stay equal to the filter's field
    // name.
    auto* spid = Panel1->findChild<QLineEdit*>(QStringLiteral("SPID"));
    const std::string typed = trim(spid->text().toStdString());
    // A short number would match too much, so "123" runs nothing and "1234" filters. An emptied
    // box filters as well, which lifts the restriction again.
    if (typed.empty() || text::gbkLength(typed) >= 4)
        TBFind->click();
}

void TMovementList::SPSpecChange() { TBFind->click(); }
void TMovementList::FactoryNameChange() { TBFind->click(); }
void TMovementList::SPNameChange() { TBFind->click(); }

void TMovementList::openEditor(const std::string& spid, bool stored)
{
    // Each call gets a new editor, owned here for the length of the dialog.
    std::unique_ptr<TEntryEditor> editor =
        def_.editor(application(), stored ? QString() : QString::fromStdString(trim(catalogMode_)));
    editor->EditSPID = QString::fromStdString(spid);
    if (stored) {
        // The editor was opened for one stored line, so its buttons for adding and deleting lines
        // are hidden.
        editor->TBAdd->setVisible(false);
        editor->TBDel->setVisible(false);
    }
    // The editors end with Cancel: the rows, their ticks included, stay as
    // they are until 刷新.
    const bool ok = editor->showModal() == ui::ModalResult::Ok;
    // The editor goes before the list is queried again, which is why its answer was saved in ok. A
    // QPointer unit variable set by makeEditor becomes null at this point.
    editor.reset();
    if (ok)
        InitGrid();
}

void TMovementList::TBAddClick()
{
    openEditor(std::string(), false);
}

// Shows the reason itself, so the caller only has to stop on true. A receipt is judged by its type
// alone, without a query; an issue is refused when the database has onward issues for its number.
bool TMovementList::refusesEdit(const std::string& spid, const std::string& crType)
{
    const char* refusal = nullptr;
    if (def_.family == Family::Receipts)
        refusal = crType == movement::kTransferReceipt ? movelist::kTransferNoEdit : nullptr;
    else if (movement::HasOnwardIssues(ADOQueryTemp, spid))
        refusal = transfer::kCannotChange;
    if (refusal)
        application().messageBox(QString::fromUtf8(refusal), QStringLiteral("提示"));
    // A reason that was set converts to true, null to false.
    return refusal;
}

void TMovementList::TBEditClick()
{
    if (!CDS_Main.isActive() || CDS_Main.isEmpty())
        return;
    const movelist::Line line = movelist::currentLine(CDS_Main);
    if (refusesEdit(line.spid, line.crType))
        return;
    openEditor(line.spid, true);
}

void TMovementList::TBDelClick()
{
    if (!CDS_Main.isActive() || CDS_Main.isEmpty())
        return;
    const movelist::Line line = movelist::currentLine(CDS_Main);
    // A row without a number cannot be looked up in the database, so it leaves the data set alone,
    // with no checks and no question.
    if (line.spid.empty()) {
        CDS_Main.remove();
        return;
    }
    auto inform = [this](const char* text) {
        application().messageBox(QString::fromUtf8(text), QStringLiteral("提示"));
    };
    // The type is already at hand, so this refusal comes before the checks that need the database.
    if (def_.family == Family::Receipts && line.crType == movement::kTransferReceipt) {
        inform(movelist::kTransferNoDelete);
        return;
    }
    const movement::Direction direction =
        def_.family == Family::Receipts ? movement::Direction::Receipt : movement::Direction::Issue;
    // An empty result means the delete may go on. Checking before the question spares the clerk
    // from confirming a delete that would be refused anyway.
    if (const auto refusal = movement::DeleteRefusal(direction, def_.onDelete, ADOQueryTemp, line.spid)) {
        inform(refusal->c_str());
        return;
    }
    if (application().messageBox(QString::fromUtf8(movelist::kAskDelete), QStringLiteral("提示"),
                                 ui::MsgIcon::Question, ui::MsgButtons::YesNo)
        != ui::ModalResult::Yes)
        return;

    // The checks run again inside the delete's transaction: what the clerk
    // was asked about is what is deleted.
    const frame::Outcome outcome = movement::DeleteMovementLine(def_.store, direction,
                                                                def_.onDelete, ADOQueryCmd, line.spid);
    // The outcome is shown whether the delete worked or not, but the row is dropped only on
    // success; if the checks refuse inside the transaction, the line stays in the list.
    ShowOutcome(outcome);
    if (outcome)
        dropRow(line.spid);
}

void TMovementList::TBExportClick()
{
    exportRows(def_.exportTitle);
}

void TMovementList::TBCloseClick()
{
    // Stored while the window still exists: close() leads to FormClose, whose Free action destroys
    // it.
    storeLayout();
    close();
}

void TMovementList::Tv1MouseDown()
{
    // The setting belongs to the whole grid, not to a row, so it is renewed at every press to suit
    // the type of the row that is now current.
    if (CDS_Main.isActive() && !CDS_Main.isEmpty())
        Tv1->setCellSelect(trim(CDS_Main.value("CRType").asString()) == movelist::kTick);
}

void TMovementList::N1Click()
{
    if (!CDS_Main.isActive())
        return;
    CDS_Main.disableControls();
    // The guard switches the controls on again even when an edit or post throws halfway.
    const auto enable = qScopeGuard([this] { CDS_Main.enableControls(); });
    for (CDS_Main.first(); !CDS_Main.eof(); CDS_Main.next()) {
        // The grid's row lock does not cover values set from code, so the type is tested here too.
        // Of three rows where only the first and last are 检验出库, those two get a tick.
        if (trim(CDS_Main.value("CRType").asString()) == movelist::kTick) {
            CDS_Main.edit();
            CDS_Main.setValue("Ssel", Value(true));
            CDS_Main.post();
        }
    }
}

void TMovementList::N2Click()
{
    // No type test is needed here, since a cleared tick is valid on a row of any type.
    SetAllSelected(CDS_Main, false);
}
