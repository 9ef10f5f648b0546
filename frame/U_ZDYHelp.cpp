/*
 * Drives a dialog over one list of KH_ZDY rows. InitGrid reads the list through ADOQueryMain and
 * copies it into ClientDataSet1, the working copy that the grid displays and later steps edit. A
 * committed cell reaches TV1EditCommitted, which sends a name through a transaction that may also
 * create the row, and the other editable cells through a single update. The name box does not
 * query again: it marks rows in SDefNote and filters the copy on that mark. Handlers run inside
 * guardedCall, and the Variant passed to the constructor decides columns, connection and when the
 * layout is stored.
 */
#include "U_ZDYHelp.h"

#include "DataModule.h"
#include "Module.h"
#include "SpecControls.h"
#include "U_RTFun.h"

#include "data/filter.h"
#include "database/document_numbers.h"
#include "database/procedures.h"
#include "grid/rowkeys.h"

#include <QHBoxLayout>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <memory>

// A QPointer turns null by itself when the window it points to is destroyed, so a user can test it
// before use.
QPointer<TfrmZDYHelp> frmZDYHelp;

namespace {

const QString kLayoutGroup = QStringLiteral("自定义数据");
// Blank rows that one press of TBAdd appends. They exist only in ClientDataSet1 until a name is
// committed in them.
const int kNewRows = 6;
const char* const kSaveFailed = "保存失败！";

// Rows the last filter change left out carry this mark in SDefNote; rows
// added or changed since stay visible until the next change of the filter.
const char* const kHiddenMark = "N";
const char* const kVisibleRows = "not SDefNote = 'N'";

std::string trimmed(const QString& s) { return text::trim(s.toStdString()); }

// Yields null when there is no data module, so the queries can be built without a connection;
// saveItemName tests for that before it starts a transaction.
data::Connection* sharedConnection()
{
    frame::TDataLink* dm = frame::dataModule();
    return dm ? &dm->ADOLink : nullptr;
}

// The grid's columns and the windows that have them.
struct ZdyColumn {
    // A pointer to the window's member, so one table can both create the columns and fill in the
    // matching public fields.
    grid::Column* TZDYListWindow::*slot;
    frame::ColumnSpec column;   // visible: at first
    // MultiOnly depends on multiPick, DetailOnly on detailColumns; addColumns makes the decision.
    enum Presence { Both, MultiOnly, DetailOnly } presence;
};

frame::ColumnSpec shown(const char* name, const char* caption, const char* field, bool visible)
{
    return {.field = field, .caption = caption, .visible = visible, .name = name};
}

// addColumns walks this table from top to bottom, so its order is the order in which columns are
// added to the grid. A field that should also be editable needs an entry in kCellRules, or be the
// name, or its edits are not written.
const ZdyColumn kColumns[] = {
    {&TZDYListWindow::V1Code, shown("V1Code", "编号", "ZDYNo", false), ZdyColumn::Both},
    {&TZDYListWindow::V1Column1, shown("V1Column1", "选择", "SSel", true), ZdyColumn::MultiOnly},
    {&TZDYListWindow::V1OrderNo, shown("V1OrderNo", "顺序号", "OrderNo", false), ZdyColumn::Both},
    {&TZDYListWindow::V1Name, shown("V1Name", "名称", "ZDYName", true), ZdyColumn::Both},
    {&TZDYListWindow::V1Note, shown("V1Note", "备注", "Note", false), ZdyColumn::Both},
    {&TZDYListWindow::V1ZdyFlag, shown("V1ZdyFlag", "标志", "ZdyFlag", false), ZdyColumn::DetailOnly},
    {&TZDYListWindow::V1HelpType, shown("V1HelpType", "帮助类比", "HelpType", false), ZdyColumn::DetailOnly},
    {&TZDYListWindow::V1ZdyStr1, shown("V1ZdyStr1", "", "ZdyStr1", false), ZdyColumn::DetailOnly},
    {&TZDYListWindow::V1ZdyStr2, shown("V1ZdyStr2", "", "ZdyStr2", false), ZdyColumn::DetailOnly},
    {&TZDYListWindow::V1ZdyStr3, shown("V1ZdyStr3", "", "ZdyStr3", false), ZdyColumn::DetailOnly},
    {&TZDYListWindow::V1ZdyStr4, shown("V1ZdyStr4", "", "ZdyStr4", false), ZdyColumn::DetailOnly},
    {&TZDYListWindow::V1ZdyStr5, shown("V1ZdyStr5", "", "ZdyStr5", false), ZdyColumn::DetailOnly},
};

// The cells other than the name that an edit writes at once, and what a
// blank cell stores. Only these columns ever reach the UPDATE's text.
struct CellRule {
    const char* column;
    enum Kind { Number, Integer, Text } kind;
    const char* blank;
};

// ZDYName is left out because renaming needs the duplicate check and transaction of saveItemName.
// ZDYNo is left out too, so a commit in that column writes nothing.
const CellRule kCellRules[] = {
    {"OrderNo", CellRule::Number, "0"},
    {"Note", CellRule::Text, "0"},
    {"ZdyFlag", CellRule::Integer, "0"},
    {"HelpType", CellRule::Text, "0"},
    {"ZdyStr1", CellRule::Text, ""},
    {"ZdyStr2", CellRule::Text, ""},
    {"ZdyStr3", CellRule::Text, ""},
    {"ZdyStr4", CellRule::Text, ""},
    {"ZdyStr5", CellRule::Text, ""},
};

// Finds the rule by field name without regard to case, and returns null for a column that has
// none. TV1EditCommitted uses that null to ignore the column.
const CellRule* cellRule(const QString& field)
{
    const std::string name = field.toStdString();
    for (const CellRule& r : kCellRules)
        if (text::equalsNoCase(r.column, name))
            return &r;
    return nullptr;
}

// Turns a cell into the value written to both the grid row and the table. A null OrderNo becomes
// 0.0 and a null ZdyFlag becomes 0. Text is trimmed first, so a Note of two spaces counts as blank
// and is stored as "0", while a blank ZdyStr1 is stored as an empty string.
data::Value storedValue(const CellRule& rule, const data::Value& v)
{
    switch (rule.kind) {
    case CellRule::Number:
        return v.isNull() ? data::Value(0.0) : data::Value(v.asFloat());
    case CellRule::Integer:
        return v.isNull() ? data::Value(std::int64_t(0)) : data::Value(v.asInteger());
    case CellRule::Text:
        break;
    }
    const std::string t = text::trim(v.asString());
    return data::Value(t.empty() ? std::string(rule.blank) : t);
}

// The current row of a data set, for a filter expression.
class CurrentRow : public data::FieldReader {
public:
    // Holds a reference and no copy: it reads whichever row the data set stands on at the time of
    // the call, and must not outlive the data set.
    explicit CurrentRow(const data::DataSet& ds) : ds_(ds) {}
    data::Value value(int field) const override { return ds_.value(field); }
    // Offers no text view for any field; cells are read through value() alone.
    bool text(int, std::string_view&) const override { return false; }

private:
    const data::DataSet& ds_;
};

// A handler's failure goes to the application's error display, a
// database's text as the detail of the failure message.
template <class F>
void guardedCall(F&& handler, const char* failure = kHandlerFailed)
{
    // Qt does not support exceptions leaving a slot, so they end here. Only types derived from
    // std::exception are caught.
    try {
        handler();
    } catch (const std::exception& e) {
        ShowError(frame::application(), QString::fromUtf8(failure), e);
    }
}

// A query made ready for its next statement.
void reset(data::Query& q)
{
    // Clears text and parameters together, so a value bound for the last statement cannot linger
    // in the next one. Call it before the first setParam, since it would drop values bound
    // earlier.
    q.close();
    q.sql().clear();
    q.clearParams();
}

// Skips a field the data set lacks, such as ZJM when the list is read without it, and a value that
// is already there, so an unchanged row is not put into edit for nothing.
void setIfPresent(data::DataSet& ds, std::string_view field, const data::Value& v)
{
    const int i = ds.fieldIndex(field);
    if (i >= 0 && !(ds.value(i) == v))
        ds.setValue(i, v);
}

}  // namespace

// ---- construction

TZDYListWindow::TZDYListWindow(ui::Application& app, const Variant& variant)
    : ui::Dialog(app), ADOQueryMain(sharedConnection()), ADOQueryTemp(sharedConnection()),
      ADOQueryCmd(sharedConnection()), variant_(variant)
{
    setObjectName(QString::fromUtf8(variant.objectName));
    setCaption(QStringLiteral("项目维护"));
    if (variant.ownConnectionString) {
        // The queries were built on the shared connection; all three move together, because
        // saveItemName relies on its look-ups and writes using one connection.
        for (data::Query* q : {&ADOQueryMain, &ADOQueryTemp, &ADOQueryCmd})
            q->setConnection(&ADOConnection1);
        try {
            ADOConnection1.close();
            ADOConnection1.open(variant.ownConnectionString());
        } catch (const std::exception&) {
            // the load at show time tries again and reports
        }
    }
    if (variant.ownImages) {
        QuorinImgList = new ui::ImageList(QSize(24, 24), this);
        QuorinImgList->setObjectName(QStringLiteral("QuorinImgList"));
        frame::drawGlyphs(*QuorinImgList);
    }
    // Controls come before columns, as addColumns needs TV1. The glyph list is made earlier still,
    // because buildControls picks the toolbar's images by whether QuorinImgList is set.
    buildControls();
    addColumns();
    TV1->setDataSet(&ClientDataSet1);
}

TZDYListWindow::~TZDYListWindow()
{
    // ClientDataSet1 is a member and is destroyed before the base class deletes its child widgets,
    // so the grid has to let go of it here.
    TV1->setDataSet(nullptr);
}

void TZDYListWindow::buildControls()
{
    ToolBar1 = new ui::ToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    // The window's own glyphs come first, then the data module's; with neither, the toolbar gets
    // no image list.
    if (QuorinImgList)
        ToolBar1->setImages(QuorinImgList);
    else if (frame::TDataLink* dm = frame::dataModule())
        ToolBar1->setImages(dm->QuorinImgList);
    ToolButton1 = ToolBar1->addButton(QStringLiteral("ToolButton1"), QString::fromUtf8(variant_.pickCaption),
                                      variant_.pickGlyph);
    TBAdd = ToolBar1->addButton(QStringLiteral("TBAdd"), QStringLiteral("增行"), frame::GlyphAddRows);
    TBDel = ToolBar1->addButton(QStringLiteral("TBDel"), QStringLiteral("删行"), frame::GlyphDelete);
    TBEdit = ToolBar1->addButton(QStringLiteral("TBEdit"), QStringLiteral("修改"), frame::GlyphEdit);
    TBSave = ToolBar1->addButton(QStringLiteral("TBSave"), QStringLiteral("保存"), frame::GlyphSave);
    TBSave->setVisible(false);  // each cell edit saves
    TBClose = ToolBar1->addButton(QStringLiteral("TBClose"), QStringLiteral("关闭"), frame::GlyphClose);

    Panel1 = new ui::Panel(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* row = new QHBoxLayout(Panel1);
    Label1 = new ui::Label(QStringLiteral("名称"), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    ZDYName = new ui::Edit(Panel1);
    ZDYName->setObjectName(QStringLiteral("ZDYName"));
    // ZDYNameChange passes this tag's value, 2, to BuildPanelFilter when the list has no ZJM
    // column.
    ui::setTag(ZDYName, 2);  // one substring condition per word
    Label2 = new ui::Label(QStringLiteral("注：焦点离开当前编辑\n    单元格保存数据。"), Panel1);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setStyleSheet(QStringLiteral("color: blue"));
    row->addWidget(Label1);
    row->addWidget(ZDYName);
    row->addWidget(Label2);
    row->addStretch(1);

    TV1 = new grid::GridView(this);
    TV1->setObjectName(QStringLiteral("TV1"));
    // The single-pick grid starts read-only, which lets a double click choose a row; TBEdit or
    // TBAdd unlocks it later.
    TV1->setEditable(variant_.multiPick);
    TV1->setCellSelect(variant_.multiPick);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ToolBar1);
    layout->addWidget(Panel1);
    layout->addWidget(TV1, 1);
    resize(520, 460);

    // Wraps a member function as a slot that reports its exceptions. The inner lambda holds this
    // and the handler by value, because it outlives the call to buildControls.
    auto guarded = [this](void (TZDYListWindow::*handler)()) {
        return [this, handler] { guardedCall([&] { (this->*handler)(); }); };
    };
    connect(ToolButton1, &QToolButton::clicked, this, guarded(&TZDYListWindow::ToolButton1Click));
    connect(TBAdd, &QToolButton::clicked, this, guarded(&TZDYListWindow::TBAddClick));
    connect(TBDel, &QToolButton::clicked, this, guarded(&TZDYListWindow::TBDelClick));
    connect(TBEdit, &QToolButton::clicked, this, guarded(&TZDYListWindow::TBEditClick));
    connect(TBClose, &QToolButton::clicked, this, guarded(&TZDYListWindow::TBCloseClick));
    connect(ZDYName, &QLineEdit::textChanged, this, guarded(&TZDYListWindow::ZDYNameChange));
    connect(TV1, &grid::GridView::doubleClicked, this, guarded(&TZDYListWindow::TV1DblClick));
    grid::onRowsEnter(TV1, guarded(&TZDYListWindow::TV1Enter));
    // Connected apart from the others because it passes the column on and reports a failure as a
    // failed save.
    connect(TV1, &grid::GridView::editCommitted, this,
            [this](grid::Column* column) { guardedCall([&] { TV1EditCommitted(column); }, kSaveFailed); });
    ShowCellRefusals(*TV1);
}

void TZDYListWindow::addColumns()
{
    // A column the variant excludes gets a null slot, so code that uses an optional column must
    // test it first or know the variant. With detailColumns on and spareColumns off, V1HelpType is
    // created while V1ZdyStr3 is not: its name starts with V1ZdyStr, which makes it spare.
    for (const ZdyColumn& def : kColumns) {
        const bool spare = def.presence == ZdyColumn::DetailOnly && QByteArray(def.column.name).startsWith("V1ZdyStr");
        if ((def.presence == ZdyColumn::MultiOnly && !variant_.multiPick) ||
            (def.presence == ZdyColumn::DetailOnly && !variant_.detailColumns) || (spare && !variant_.spareColumns)) {
            this->*def.slot = nullptr;
            continue;
        }
        this->*def.slot = frame::AddColumn(*TV1, def.column);
    }
    // The item number identifies the row in updates and deletes, so it can be neither typed over
    // nor offered when columns are customised.
    V1Code->setReadOnly(true);
    V1Code->setVisibleForCustomization(false);
    if (V1Column1) {
        V1Column1->setEditor(grid::Editor::Check);
        // Posts a tick as soon as it is made, without waiting for the focus to leave the cell.
        V1Column1->setImmediatePost(true);
    }
}

// ---- showing and closing

void TZDYListWindow::InitGrid()
{
    const std::string key = trimmed(ListKey);
    const std::string mainType = trimmed(ListMainType);
    reset(ADOQueryMain);
    if (variant_.pinyinColumn)
        ADOQueryMain.sql().add("select A.*,ZJM=dbo.getPinYin(A.ZdyName) from KH_ZDY A where A.Type=:Type");
    else
        ADOQueryMain.sql().add("select A.* from KH_ZDY A where A.Type=:Type");
    ADOQueryMain.setParam("Type", key);
    // An empty main type leaves the condition out, so items of every MainType are listed. The
    // leading space in the added text keeps it apart from the line before.
    if (!mainType.empty()) {
        ADOQueryMain.sql().add(" and A.MainType=:MainType");
        ADOQueryMain.setParam("MainType", mainType);
    }
    ADOQueryMain.open();
    // Fields are prepared before rows are copied. From here on the grid works on ClientDataSet1,
    // and changes made elsewhere show only after another load.
    PrepareCdsFields(ADOQueryMain, ClientDataSet1);
    CopyQueryToCds(ADOQueryMain, ClientDataSet1);
}

// Contains the trimmed list key, so each list keeps a layout of its own although one window class
// shows them all.
QString TZDYListWindow::layoutName() const
{
    return QStringLiteral("自定义") + QString::fromStdString(trimmed(ListKey));
}

void TZDYListWindow::storeLayout()
{
    SaveGridLayout(layoutName(), *TV1, kLayoutGroup);
}

void TZDYListWindow::FormShow()
{
    if (variant_.ownConnectionString) {
        // Tells the catch block which step failed: still true means the connection could not be
        // opened, false means the load itself threw.
        bool connecting = true;
        try {
            if (!ADOConnection1.connected())
                ADOConnection1.open(variant_.ownConnectionString());
            connecting = false;
            InitGrid();
        } catch (const std::exception& e) {
            ShowError(frame::application(),
                      connecting ? frame::ConnectFailureText(e) : QString::fromUtf8(kHandlerFailed), e);
            setModalResult(ui::ModalResult::Cancel);  // the pick is abandoned
            return;
        }
    } else {
        InitGrid();
    }
    // Runs after the list is loaded. TfrmZDYHelp::FormShow sets its column flags later still, so
    // those override what the layout brings.
    LoadGridLayout(layoutName(), *TV1, kLayoutGroup);
    setCaption(QString::fromStdString(trimmed(ListTitle)));
}

void TZDYListWindow::FormClose(ui::CloseAction& action)
{
    if (variant_.storeLayoutOnEveryClose) {
        // Must precede the base class call, so that a cell still being edited is committed while
        // the window is open.
        focusFilter();
        storeLayout();
    }
    ui::Dialog::FormClose(action);
}

void TZDYListWindow::focusFilter()
{
    // Leaving the grid ends a pending cell edit, which saves it.
    ZDYName->setFocus();
}

// ---- toolbar and grid

void TZDYListWindow::ToolButton1Click()
{
    if (!ClientDataSet1.isActive())
        return;  // the list never loaded: nothing to pick
    // The caller reads every ticked row, also those the filter hides now.
    if (variant_.multiPick)
        ApplyQueryFilter(ClientDataSet1, std::string());
    // Comes after the filter is lifted and before the modal result is set; focusing the name box
    // also commits the cell being edited.
    if (variant_.storeLayoutOnPick) {
        focusFilter();
        storeLayout();
    }
    setModalResult(ui::ModalResult::Ok);
}

// In an editable grid a double click belongs to the cell, so it chooses nothing. Pressing TBEdit
// in the single-pick window therefore turns off picking by double click, and by Enter, which ends
// up here too.
void TZDYListWindow::TV1DblClick()
{
    if (!TV1->isEditable() && !ClientDataSet1.isEmpty())
        setModalResult(ui::ModalResult::Ok);
}

// Enter on the rows chooses as the window's own way of choosing does: the
// ticks as 确定, a single item as a double click.
void TZDYListWindow::TV1Enter()
{
    if (variant_.multiPick)
        ToolButton1Click();
    else
        TV1DblClick();
}

void TZDYListWindow::TBCloseClick()
{
    // When the variant stores on every close, FormClose does this work, and doing it here as well
    // would store the layout twice.
    if (!variant_.storeLayoutOnEveryClose) {
        focusFilter();
        storeLayout();
    }
    setModalResult(ui::ModalResult::Cancel);
    // A modal window ends through its modal result; one shown without a modal loop has to be
    // closed explicitly.
    if (!isModal())
        close();
}

void TZDYListWindow::makeGridEditable()
{
    TV1->setEditable(true);
    TV1->setCellSelect(true);
}

void TZDYListWindow::TBEditClick()
{
    makeGridEditable();
}

void TZDYListWindow::TBAddClick()
{
    // Commits a pending edit while its row is still current, before the appends move the data set
    // to new rows.
    focusFilter();
    makeGridEditable();
    if (!ClientDataSet1.isActive())
        return;
    for (int i = 0; i < kNewRows; ++i) {
        ClientDataSet1.append();
        ClientDataSet1.post();
    }
    TV1->setFocusedColumn(V1Name);
}

void TZDYListWindow::TBDelClick()
{
    if (ClientDataSet1.isEmpty())
        return;
    const std::string number = text::trim(ClientDataSet1.value("ZDYNo").asString());
    const std::string name = text::trim(ClientDataSet1.value("ZDYName").asString());
    // Neither number nor name means the row was never saved, so it goes without a question or a
    // statement to the database.
    if (number.empty() && name.empty()) {
        ClientDataSet1.remove();  // a blank new row
        return;
    }
    if (frame::application().messageBox(QStringLiteral("确定要删除吗?"), QStringLiteral("提示信息"),
                                        ui::MsgIcon::None, ui::MsgButtons::OkCancel) != ui::ModalResult::Ok)
        return;
    reset(ADOQueryCmd);
    ADOQueryCmd.sql().add("delete from KH_ZDY where ZDYNo=:ZDYNo and Type=:Type");
    ADOQueryCmd.setParam("ZDYNo", number);
    ADOQueryCmd.setParam("Type", trimmed(ListKey));
    // The database delete comes first: if it throws, the row stays in the grid and still matches
    // the table.
    ADOQueryCmd.execSQL();
    ClientDataSet1.remove();
}

// ---- filter

void TZDYListWindow::ZDYNameChange()
{
    if (!ClientDataSet1.isActive())
        return;
    std::string condition;
    if (variant_.pinyinColumn) {
        const std::string t = trimmed(ZDYName->text());
        if (!t.empty()) {
            // Typing ab gives the pattern '%ab%', so a row stays when ab occurs anywhere in its
            // name, note or ZJM. Blank input leaves the condition empty, which shows all rows
            // again.
            const std::string pattern = QuotedStr("%" + t + "%");
            condition = "ZDYName like " + pattern + " or Note like " + pattern + " or ZJM like " + pattern;
        }
    } else {
        condition = BuildPanelFilter(Panel1, 1, 2);
    }
    applyRowFilter(condition);
}

// Narrows the rows as they are now: a row stays when it passes the condition
// (the mark in SDefNote remembers the verdict, so a row edited afterwards does
// not drop out under the clerk's hands, and rows added afterwards show).
void TZDYListWindow::applyRowFilter(const std::string& condition)
{
    data::DataSet& cds = ClientDataSet1;
    const int mark = cds.fieldIndex("SDefNote");
    {
        cds.disableControls();
        // Enables the controls again on every way out of this block, including an exception from
        // parsing the condition, and does so before the new filter is applied below.
        const auto enable = qScopeGuard([&cds] { cds.enableControls(); });
        // The old filter has to be off during the walk, or rows it hides would not be visited and
        // could never come back.
        cds.setFiltered(false);
        std::unique_ptr<data::FilterExpression> expr;
        if (!condition.empty())
            expr = data::FilterExpression::parse(condition, [&cds](std::string_view n) { return cds.fieldIndex(n); });
        for (cds.first(); !cds.eof(); cds.next()) {
            // An empty condition leaves expr null, so hide is false for every row and old marks
            // are cleared.
            const bool hide = expr && !expr->matches(CurrentRow(cds));
            const bool hidden = cds.value(mark) == data::Value(kHiddenMark);
            // Only rows whose verdict changes are written. A row without a mark that now fails
            // gets N; when the box is emptied, hide is false and hidden true, so its mark is set
            // back to null.
            if (hide != hidden) {
                cds.setValue(mark, hide ? data::Value(kHiddenMark) : data::Value());
                cds.post();
            }
        }
    }
    ApplyQueryFilter(cds, condition.empty() ? std::string() : std::string(kVisibleRows));
}

// ---- saving

void TZDYListWindow::TV1EditCommitted(grid::Column* column)
{
    if (column == V1Name)
        V1NamePropertiesEditValueChanged();
    else if (column && cellRule(column->fieldName()))
        saveCell(column);
}

// Looks at ZDYNo alone, whatever the Type, as the header row of a list lies in the same table as
// the items.
bool TZDYListWindow::itemExists(const std::string& number)
{
    reset(ADOQueryTemp);
    ADOQueryTemp.sql().add("select ZDYNo from KH_ZDY where ZDYNo=:ZDYNo");
    ADOQueryTemp.setParam("ZDYNo", number);
    ADOQueryTemp.open();
    const bool found = !ADOQueryTemp.isEmpty();
    ADOQueryTemp.close();
    return found;
}

void TZDYListWindow::V1NamePropertiesEditValueChanged()
{
    const std::string name = text::trim(ClientDataSet1.value("ZDYName").asString());
    if (name.empty())
        return;
    // Puts the trimmed name into the row and posts it before saving, so the grid keeps what was
    // typed even when the save is refused or fails.
    setIfPresent(ClientDataSet1, "ZDYName", name);
    ClientDataSet1.post();

    // Filled by saveItemName: the row's own number, or a fresh one for a new item. The grid row
    // receives it only after a successful save.
    std::string number;
    frame::Outcome outcome;
    try {
        outcome = saveItemName(name, number);
    } catch (const std::exception& e) {   // rolled back
        frame::application().messageBox(QString::fromUtf8(kSaveFailed), QStringLiteral("提示"), ui::MsgIcon::None,
                                        ui::MsgButtons::Ok, QString::fromUtf8(e.what()));
        return;
    }
    ShowOutcome(outcome);   // the transaction is over
    if (outcome)
        keepSavedItem(name, number);
}

// Writes the current row's name in one transaction; leaving without a commit
// rolls it back.
frame::Outcome TZDYListWindow::saveItemName(const std::string& name, std::string& number)
{
    data::Connection* link = ADOQueryCmd.connection();
    if (!link)
        throw data::Error("no database connection");
    // ADOQueryTemp uses the same connection, so the look-ups and both writes below belong to this
    // transaction. A return or an exception before commit undoes the header row too.
    data::Transaction transaction(*link);
    const std::string key = trimmed(ListKey);
    const std::string mainType = trimmed(ListMainType);

    // The first item saved in a list creates the list's header row, whose number is the list key
    // and whose Type is Main.
    if (!itemExists(key)) {
        reset(ADOQueryCmd);
        ADOQueryCmd.sql().add("insert into KH_ZDY(ZDYNo,ZDYName,Type,MainType) select :ZDYNo,:ZDYName,:Type,:MainType ");
        ADOQueryCmd.setParam("ZDYNo", key);
        ADOQueryCmd.setParam("ZDYName", trimmed(ListTitle));
        ADOQueryCmd.setParam("Type", "Main");
        ADOQueryCmd.setParam("MainType", mainType);
        ADOQueryCmd.execSQL();
    }

    const std::string own = text::trim(ClientDataSet1.value("ZDYNo").asString());
    // An item that already has a number keeps it; only a row with a blank one draws the next
    // serial number.
    number = own;
    frame::Outcome outcome;
    if (own.empty()
        && !GetNextSerialNo(ADOQueryTemp, number, database::kCustomItemNumber, outcome))
        return outcome.refuse("取最大编号失败！");

    reset(ADOQueryTemp);
    ADOQueryTemp.sql().add("select ZDYNo from KH_ZDY where Type=:Type and ZDYName=:ZDYName");
    ADOQueryTemp.setParam("Type", key);
    ADOQueryTemp.setParam("ZDYName", name);
    if (!mainType.empty()) {
        ADOQueryTemp.sql().add(" and MainType=:MainType");
        ADOQueryTemp.setParam("MainType", mainType);
    }
    ADOQueryTemp.open();
    const int found = ADOQueryTemp.recordCount();
    // One match is allowed when it is the item itself. Saving item 12 under its present name finds
    // 12 and passes; the same match for a new row, whose own number is empty, is a duplicate. More
    // than one match is refused in either case.
    const bool other = found == 1 && (own.empty() || !text::equalsNoCase(text::trim(ADOQueryTemp.value("ZDYNo").asString()), own));
    ADOQueryTemp.close();
    if (found > 1 || other)
        return frame::Outcome::refused("名称重复！");

    // A saved item keeps its row and its other columns: only its name changes.
    std::int64_t changed = 0;
    reset(ADOQueryCmd);
    // Bound ahead of the text because update and insert share them; Note is used by the insert
    // alone.
    ADOQueryCmd.setParam("ZDYNo", number);
    ADOQueryCmd.setParam("ZDYName", name);
    ADOQueryCmd.setParam("Note", trimmed(ItemNote));
    if (!own.empty()) {
        ADOQueryCmd.sql().add("update KH_ZDY set ZDYName=:ZDYName,valid='Y' where ZDYNo=:ZDYNo");
        changed = ADOQueryCmd.execSQL();
    }
    if (changed == 0) {  // a new item, or one deleted meanwhile elsewhere
        // Clears only the text. A full reset would also drop the number, name and note bound
        // above, which the insert still needs.
        ADOQueryCmd.sql().clear();
        ADOQueryCmd.sql().add("insert into KH_ZDY(ZDYNo,ZDYName,Note,Type,valid,MainType)");
        ADOQueryCmd.sql().add("values(:ZDYNo,:ZDYName,:Note,:Type,'Y',:MainType)");
        ADOQueryCmd.setParam("Type", key);
        ADOQueryCmd.setParam("MainType", mainType.empty() ? data::Value() : data::Value(mainType));
        ADOQueryCmd.execSQL();
    }
    transaction.commit();
    return outcome;
}

// The grid row takes what the database now holds.
void TZDYListWindow::keepSavedItem(const std::string& name, const std::string& number)
{
    data::DataSet& cds = ClientDataSet1;
    // Has to be read before the number is written in the next step, after which every row would
    // look saved.
    const bool isNew = text::trim(cds.value("ZDYNo").asString()).empty();
    setIfPresent(cds, "ZDYNo", number);
    setIfPresent(cds, "valid", "Y");
    setIfPresent(cds, "ZJM", database::pinYinInitials(name));
    if (isNew) {
        setIfPresent(cds, "Note", trimmed(ItemNote));
        const std::string mainType = trimmed(ListMainType);
        setIfPresent(cds, "Type", trimmed(ListKey));
        setIfPresent(cds, "MainType", mainType.empty() ? data::Value() : data::Value(mainType));
    }
    cds.post();
}

void TZDYListWindow::saveCell(grid::Column* column)
{
    data::DataSet& cds = ClientDataSet1;
    // A row without a name has not been through saveItemName, so there may be no table row to
    // update; the cell is refused until a name is entered.
    if (text::trim(cds.value("ZDYName").asString()).empty()) {
        ShowTip("名称不能为空!");
        return;
    }
    // The dereference relies on the caller: TV1EditCommitted comes here only after cellRule has
    // found an entry for this field.
    const CellRule& rule = *cellRule(column->fieldName());
    const data::Value stored = storedValue(rule, cds.value(rule.column));
    // The cleaned value goes back into the grid row, so a blanked Note shows the same "0" that the
    // update writes.
    setIfPresent(cds, rule.column, stored);
    cds.post();

    reset(ADOQueryCmd);
    ADOQueryCmd.sql().add(std::string("update KH_ZDY set ") + rule.column + "=:Value where ZdyNo=:ZdyNo");
    ADOQueryCmd.setParam("Value", stored);
    ADOQueryCmd.setParam("ZdyNo", text::trim(cds.value("ZDYNo").asString()));
    ADOQueryCmd.execSQL();
}

// ---- the single-pick window

namespace {
// The window keeps a reference to its variant, so a variant must live at least as long as the
// window; this one has static storage. spareColumns keeps its default of true, so all five ZdyStr
// columns are created, while V1Column1 stays null without multiPick.
const TZDYListWindow::Variant kSinglePick{.objectName = "frmZDYHelp",
                                          .pickCaption = "选择",
                                          .pickGlyph = frame::GlyphPick,
                                          .multiPick = false,
                                          .pinyinColumn = true,
                                          .detailColumns = true,
                                          .storeLayoutOnEveryClose = true};
}

TfrmZDYHelp::TfrmZDYHelp(ui::Application& app, const Variant& variant)
    : TZDYListWindow(app, variant)
{
}

const TZDYListWindow::Variant& TfrmZDYHelp::StandardVariant() { return kSinglePick; }

void TfrmZDYHelp::FormShow()
{
    // The base class loads the list and the stored layout first, so the three flags below have the
    // last word on whether these columns show.
    TZDYListWindow::FormShow();
    V1Note->setVisible(ShowNoteColumn);
    V1OrderNo->setVisible(ShowOrderNoColumn);
    V1ZdyFlag->setVisible(ShowFlagColumn);
    // Hides the buttons and the hint about saving; the grid then stays read-only, since TBAdd and
    // TBEdit are what unlock it in a window without multiPick.
    if (PickOnly) {
        for (QWidget* w : {static_cast<QWidget*>(TBAdd), static_cast<QWidget*>(TBSave),
                           static_cast<QWidget*>(TBDel), static_cast<QWidget*>(TBEdit),
                           static_cast<QWidget*>(Label2)})
            w->setVisible(false);
    }
}
