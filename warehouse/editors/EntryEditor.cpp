/*
 * Builds and runs an entry dialog for stock movement lines from a description, kind_, which
 * supplies the buttons, columns, checks, load SQL and replace boxes. FormShow loads the lines into
 * CDS_Sub, where they are edited in memory; pickers and the replace panel write into the same
 * dataset. Saving posts the pending edit, runs the checks and hands all lines to the movement
 * code. watch_ observes CDS_Sub and records changes, so it has to be reset after a load and a
 * successful save. The helpers in namespace entry turn tables shared by several stores into one
 * store's columns.
 */
#include "EntryEditor.h"

#include "PickerCommon.h"
#include "U_DataLink.h"
#include "U_ProductOrderListSel.h"
#include "U_ZdyAttachCP.h"
#include "U_ZdyAttachGYS.h"
#include "U_ZdyAttachment.h"

#include "frame/DataModule.h"
#include "frame/Module.h"
#include "frame/SpecControls.h"
#include "frame/U_RTFun.h"
#include "frame/U_ZDYHelp.h"
#include "text/text.h"
#include "ui/Utf8.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string_view>

namespace entry {

// Pairs caption and entry kind by store index. A store whose caption is null gets kAbsent instead
// of a cell, so one table row can serve stores that lack the column.
std::array<MemberCell, 3> CaptionedCells(const char* FieldCaptions::*caption, std::array<Entry, 3> entries,
                                         bool saved)
{
    const std::array<const char*, kStoreCount> captions = Captions(caption);
    std::array<MemberCell, 3> out;
    for (std::size_t m = 0; m < out.size(); ++m)
        out[m] = captions[m] ? cell(captions[m], entries[m], saved) : kAbsent;
    return out;
}

QStringList EntryTypes(Store store, MovementTypes StoreInfo::*types)
{
    QStringList out;
    for (const char* t : (Info(store).*types).offered(TypeList::Entry))
        out << QString::fromUtf8(t);
    return out;
}

// Takes one member's cell from each row and skips those not present; the order of the rows becomes
// the column order. Caption and visibility are overwritten on a copy, so the shared row stays
// unchanged for the other members. member must be a valid index into cells.
std::vector<EditorColumn> MemberColumns(const std::vector<MemberRow>& rows, int member)
{
    std::vector<EditorColumn> out;
    for (const MemberRow& row : rows) {
        const MemberCell& c = row.cells[member];
        if (!c.present)
            continue;
        frame::ColumnSpec column = row.column;
        column.caption = c.caption;
        column.visible = c.visible;
        out.push_back({column, c.entry, c.saved, c.items});
    }
    return out;
}

}  // namespace entry

namespace {

using data::Value;
using entry::Entry;

using ui::u8;

// Null is missing under every rule. Under Blank, text of spaces is missing too; under another rule
// such text passes, and so does a zero.
bool isMissing(const Value& v, entry::Missing rule)
{
    if (v.isNull())
        return true;
    return rule == entry::Missing::Blank && text::trim(v.asString()).empty();
}

std::unique_ptr<TCatalogPicker> newCatalogPicker(Catalog which, ui::Application& app)
{
    switch (which) {
    case Catalog::Suppliers:
        return std::make_unique<TfrmZdyAttachGYS>(app);
    case Catalog::Customers:
        return std::make_unique<TfrmZdyAttachment>(app);
    case Catalog::Products:
        return std::make_unique<TfrmZdyAttachCP>(app);
    }
    return nullptr;
}

}  // namespace

TEntryEditor::TEntryEditor(ui::Application& app, const entry::EditorKind& kind)
    : ui::Dialog(app), kind_(kind)
{
    setObjectName(u8(kind.objectName));
    setCaption(u8(kind.caption));
    resize(1215, 502);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    buildToolBar();
    layout->addWidget(ToolBar1);
    buildGrid();
    layout->addWidget(Tv1, 1);
    // The replace panel is left out of the layout on purpose: it floats over the grid at a fixed
    // position.
    buildReplacePanel();

    // Without the data link the queries get a null connection, so the form can still be built but
    // has nothing to load from.
    data::Connection* link = DataLink_Corvessa ? &DataLink_Corvessa->ADOLink : nullptr;
    ADOQueryCmd.setConnection(link);
    ADOQueryTemp.setConnection(link);
    CDS_Sub.addObserver(&watch_);
}

// The grid is a child widget, deleted by the base class only after this class's members are gone.
// It must therefore let go of CDS_Sub here, and the observer is taken off while both sides still
// exist.
TEntryEditor::~TEntryEditor()
{
    CDS_Sub.removeObserver(&watch_);
    Tv1->setDataSet(nullptr);
}

// A button exists only for a tool the kind lists. MultiAdd and Replace have no pointer of their
// own and are reachable only if their name is ToolButton1 or ToolButton2.
void TEntryEditor::buildToolBar()
{
    ToolBar1 = frame::NewToolBar(this, DataLink_Corvessa.data());
    for (const entry::ToolDef& def : kind_.tools) {
        ui::ToolButton* button = ToolBar1->addButton(u8(def.name), u8(def.caption), def.glyph);
        switch (def.tool) {
        case entry::Tool::Save:
            TBSave = button;
            connect(button, &QToolButton::clicked, this, [this] { TBSaveClick(); });
            break;
        case entry::Tool::Add:
            TBAdd = button;
            connect(button, &QToolButton::clicked, this, [this] { TBAddClick(); });
            break;
        case entry::Tool::Delete:
            TBDel = button;
            connect(button, &QToolButton::clicked, this, [this] { TBDelClick(); });
            break;
        case entry::Tool::Close:
            TBClose = button;
            connect(button, &QToolButton::clicked, this, [this] { TBCloseClick(); });
            break;
        case entry::Tool::MultiAdd:
            connect(button, &QToolButton::clicked, this, [this] { MultiAddClick(); });
            break;
        case entry::Tool::Replace:
            connect(button, &QToolButton::clicked, this, [this] { ReplaceClick(); });
            break;
        }
        // Assigned by object name and not by tool, because the same name can stand for different
        // tools in different kinds.
        if (button->objectName() == QLatin1String("ToolButton1"))
            ToolButton1 = button;
        else if (button->objectName() == QLatin1String("ToolButton2"))
            ToolButton2 = button;
    }
}

namespace {

// The columns that show a supplier's, factory's or customer's full name,
// filled by pickers after the lines came: wide enough for a name of twelve
// characters ("绍兴柯桥恒丰织造有限公司") from the start.
bool isPartyName(std::string_view field)
{
    for (std::string_view name : {"FactoryName", "ToFactoryName", "FromFactoryName", "CustomerNoName"})
        if (field == name)
            return true;
    return false;
}

// Twelve times the width of one full-width character in the grid's font, plus 12 pixels of margin:
// at 14 pixels a character that is 180.
int partyNameWidth(const QWidget& grid)
{
    return grid.fontMetrics().horizontalAdvance(QString(12, QChar(0x5382))) + 12;   // 厂
}

}  // namespace

void TEntryEditor::buildGrid()
{
    Tv1 = new grid::GridView(this);
    Tv1->setObjectName(QStringLiteral("Tv1"));
    for (const entry::EditorColumn& def : kind_.columns) {
        grid::Column* c = frame::AddColumn(*Tv1, def.column);
        // Only widens: with a needed width of 180, a column defined at 100 grows to 180 and one at
        // 200 keeps its width.
        if (isPartyName(def.column.field))
            c->setWidth(std::max(c->width(), partyNameWidth(*Tv1)));
        // Tag 2 marks the columns that are stored. SaveData collects its field list with the same
        // number, so the two must change together.
        c->setTag(def.saved ? 2 : 0);
        c->setVisibleForCustomization(def.column.visible);
        switch (def.entry) {
        case Entry::Shown:
            c->setReadOnly(true);
            break;
        case Entry::Typed:
            break;
        case Entry::Date:
            c->setEditor(grid::Editor::Date);
            break;
        case Entry::List:
            c->setEditor(grid::Editor::PickList);
            for (const QString& item : def.items)
                c->addPickItem(item);
            c->setPickListFixed(true);
            c->setImmediatePost(true);
            break;
        // A Button column is read-only, so its value comes from the picker and not from the
        // keyboard; ButtonTyped below allows both.
        case Entry::Button:
            c->setEditor(grid::Editor::Button);
            c->setReadOnly(true);
            break;
        case Entry::ButtonTyped:
            c->setEditor(grid::Editor::Button);
            break;
        }
    }
    Tv1->setFooterVisible(true);
    Tv1->setUserGrouping(false);
    frame::StyleGrid(*Tv1, DataLink_Corvessa.data());
    Tv1->setDataSet(&CDS_Sub);
    connect(Tv1, &grid::GridView::buttonClicked, this, [this](grid::Column* c) { columnButton(c); });
    ShowCellRefusals(*Tv1);
    connect(Tv1, &grid::GridView::mousePressed, this, [this](Qt::MouseButton) { Tv1MouseDown(); });
}

// With no replace boxes the panel is not built and Panel4 stays null, which is why the methods
// that show and hide it test the pointer.
void TEntryEditor::buildReplacePanel()
{
    if (kind_.replaceBoxes.empty())
        return;
    Panel4 = new ui::Panel(this);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    Panel4->setFrameShape(QFrame::Box);
    Panel4->setAutoFillBackground(true);
    auto* layout = new QGridLayout(Panel4);
    layout->setContentsMargins(4, 2, 4, 4);

    auto* title = new ui::Label(QStringLiteral("报表名称"), Panel4);
    title->setObjectName(QStringLiteral("Label1"));
    Image2 = new ui::Image(Panel4);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setPixmap(frame::dataModule() ? frame::dataModule()->QuorinImgList->pixmap(frame::GlyphClose).scaled(16, 16)
                                          : QPixmap());
    Image2->setCursor(Qt::PointingHandCursor);
    picker::onClick(Image2, [this] { Image2Click(); });
    layout->addWidget(title, 0, 0);
    layout->addWidget(Image2, 0, 1, Qt::AlignRight);

    GroupBox1 = new QGroupBox(QStringLiteral("替换字段"), Panel4);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* boxes = new QGridLayout(GroupBox1);
    int i = 0;
    // The boxes fill two columns row by row, so the fifth (i = 4) lands in row 2, column 0.
    // ReplaceChecks keeps the order of replaceBoxes, and Button2Click relies on that to pair them
    // by index.
    for (const entry::ReplaceBox& box : kind_.replaceBoxes) {
        auto* check = new ui::CheckBox(u8(box.caption), GroupBox1);
        check->setObjectName(QStringLiteral("CheckBox%1").arg(i + 1));
        boxes->addWidget(check, i / 2, i % 2);
        ReplaceChecks.push_back(check);
        ++i;
    }
    layout->addWidget(GroupBox1, 1, 0, 1, 2);

    Button1 = new ui::Button(QStringLiteral("全选"), Panel4);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new ui::Button(QStringLiteral("确定"), Panel4);
    Button2->setObjectName(QStringLiteral("Button2"));
    layout->addWidget(Button1, 2, 0);
    layout->addWidget(Button2, 2, 1);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });

    // The height grows by 10 pixels for each box beyond seven: seven boxes give 185, nine give
    // 205.
    Panel4->setGeometry(360, 80, 225, 185 + 20 * std::max(0, int(kind_.replaceBoxes.size()) - 7) / 2);
    Panel4->setVisible(false);
}

grid::Column* TEntryEditor::column(const char* name) const { return Tv1->columnByName(u8(name)); }

// ---- show and close

void TEntryEditor::FormShow()
{
    picker::centreOnScreen(this);
    LoadGridLayout(u8(kind_.layoutName), *Tv1, u8(Info(kind_.line.store).layoutFolder));
    loadLines();
    // Must come last: loading writes into CDS_Sub under the observer and would otherwise leave a
    // freshly opened form marked as changed.
    watch_.changed = false;
}

// Replaces the content of CDS_Sub with the result of the kind's SQL, which has to contain the
// parameter :SPID. The query is closed once the rows are copied, so later edits stay in memory
// until SaveData.
void TEntryEditor::loadLines()
{
    ADOQueryTemp.close();
    ADOQueryTemp.clearParams();
    ADOQueryTemp.sql().clear();
    for (const char* line : kind_.loadSql)
        ADOQueryTemp.sql().add(line);
    ADOQueryTemp.setParam("SPID", Value(text::trim(EditSPID.toStdString())));
    ADOQueryTemp.open();
    PrepareCdsFields(ADOQueryTemp, CDS_Sub);
    CopyQueryToCds(ADOQueryTemp, CDS_Sub);
    ADOQueryTemp.close();
}

void TEntryEditor::FormClose(ui::CloseAction& action) { action = ui::CloseAction::Free; }

// A line still in edit or insert counts as unsaved even before its post reaches watch_. An empty
// list has nothing to lose and returns false, whatever was changed before.
bool TEntryEditor::holdsUnsavedLines() const
{
    const auto state = CDS_Sub.state();
    return !CDS_Sub.isEmpty() && (watch_.changed || state == data::DataSet::State::Edit
                                  || state == data::DataSet::State::Insert);
}

// Plain Escape is handled here and not passed to the base class, so that it asks about unsaved
// lines and then closes through TBCloseClick, which stores the grid layout. Escape with a modifier
// and all other keys keep their normal handling.
void TEntryEditor::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Escape || event->modifiers() != Qt::NoModifier) {
        ui::Dialog::keyPressEvent(event);
        return;
    }
    event->accept();
    if (holdsUnsavedLines()
        && application().messageBox(QStringLiteral("数据未保存，确定要关闭吗？"), QStringLiteral("提示"),
                                    ui::MsgIcon::Question, ui::MsgButtons::YesNo)
               != ui::ModalResult::Yes)
        return;
    TBCloseClick();
}

void TEntryEditor::TBCloseClick()
{
    // Saved before close(), since FormClose answers with Free. Name and folder must match those
    // used for loading in FormShow.
    SaveGridLayout(u8(kind_.layoutName), *Tv1, u8(Info(kind_.line.store).layoutFolder));
    close();
}

// ---- save

void TEntryEditor::message(const char* text)
{
    application().messageBox(u8(text), QStringLiteral("提示"), ui::MsgIcon::None, ui::MsgButtons::Ok);
}

bool TEntryEditor::checkLines()
{
    for (const entry::LineCheck& check : kind_.checks) {
        const int f = check.field ? CDS_Sub.fieldIndex(check.field) : -1;
        for (int row = 0; row < CDS_Sub.recordCount(); ++row) {
            CDS_Sub.moveTo(row);
            if (check.applies && !check.applies(CDS_Sub))
                continue;
            // A field the dataset does not have is tested as a default Value(), not read through
            // the index -1.
            if (check.field && !isMissing(f >= 0 ? CDS_Sub.valueAt(row, f) : Value(), check.missing))
                continue;
            Tv1->setFocusedRow(row);
            message(check.message);
            return false;
        }
    }
    return true;
}

void TEntryEditor::TBSaveClick()
{
    if (!CDS_Sub.isActive() || CDS_Sub.isEmpty())
        return;
    const int focused = CDS_Sub.recNo();
    CDS_Sub.moveTo(focused);   // posts a pending edit
    if (!checkLines())
        return;
    // checkLines has left the cursor on the last line; SaveData remembers the current line, so the
    // user's line has to be restored first.
    CDS_Sub.moveTo(focused);
    if (SaveData())
        message("保存成功!");
}

// All lines go to the movement code in one call. The two callbacks let a particular editor add its
// own steps, after each parcel and for the receivable, within that save. Returns whether the save
// was done; success is announced by TBSaveClick, not here.
bool TEntryEditor::SaveData()
{
    const int focused = CDS_Sub.recNo();
    const frame::Outcome outcome = movement::SaveMovementLines({
        .kind = kind_.line,
        .cmd = ADOQueryCmd,
        .temp = ADOQueryTemp,
        .lines = CDS_Sub,
        .saved = SavedFields(*Tv1, 2),
        .userName = UserName,
        .afterParcel = [this](const movement::SavedLine& line) { return afterParcel(line); },
        .receivable = [this] { return writeReceivable(); },
    });
    // Checked against the range because the cursor may have had no line before the save, or the
    // record count may be different after it.
    if (focused >= 0 && focused < CDS_Sub.recordCount())
        CDS_Sub.moveTo(focused);
    ShowOutcome(outcome);   // the transaction is over
    // After a failed save the flag stays as it was, so Escape still warns about the unsaved lines.
    if (outcome.done)
        watch_.changed = false;
    return outcome.done;
}

// ---- delete

void TEntryEditor::TBDelClick()
{
    if (!CDS_Sub.isActive() || CDS_Sub.isEmpty())
        return;
    const std::string number = CDS_Sub.trimmedText("SPID");
    // A line without SPID has not been stored yet, so it is just removed, with no question and no
    // database call. A stored line first has to pass beforeDeleteQuestion and the confirmation,
    // and leaves the grid only after the database delete succeeded.
    if (number.empty()) {
        CDS_Sub.remove();
        return;
    }
    if (!beforeDeleteQuestion(number))
        return;
    if (application().messageBox(QStringLiteral("确定要删除数据吗？"), QStringLiteral("提示"), ui::MsgIcon::Question,
                                 ui::MsgButtons::YesNo)
        != ui::ModalResult::Yes)
        return;
    const frame::Outcome outcome = movement::DeleteMovementLine(kind_.line.store, kind_.line.direction,
                                                                kind_.line.onDelete, ADOQueryCmd, number);
    ShowOutcome(outcome);   // the transaction is over
    if (outcome) {
        const bool changed = watch_.changed;   // a stored line's delete leaves nothing unsaved
        CDS_Sub.remove();
        watch_.changed = changed;
    }
}

// ---- lines

void TEntryEditor::appendLine(const std::function<void(data::DataSet& line)>& fill)
{
    // fill runs between append and post, so it should only set values on the new line; moving or
    // posting inside it would end the insert early.
    CDS_Sub.append();
    fill(CDS_Sub);
    CDS_Sub.post();
}

// Leaves the line in edit state for the caller to fill. Nothing is posted here: the next moveTo
// does that, and until then holdsUnsavedLines recognises the state.
data::DataSet& TEntryEditor::editFocusedLine()
{
    CDS_Sub.edit();
    return CDS_Sub;
}

// Fields without a column are skipped, so one list can serve kinds that show different columns.
void TEntryEditor::setColumnsLocked(const std::vector<const char*>& fields, bool locked)
{
    for (const char* field : fields)
        if (grid::Column* c = Tv1->columnByField(u8(field)))
            c->setFocusable(!locked);
}

// Turns a button or list column into plain read-only text. setColumnsLocked does not undo this, as
// it only switches the focus.
void TEntryEditor::stopEditing(const char* field)
{
    if (grid::Column* c = Tv1->columnByField(u8(field))) {
        c->setEditor(grid::Editor::Text);
        c->setReadOnly(true);
    }
}

// ---- column buttons and pickers

void TEntryEditor::onButton(const char* columnName, std::function<void()> handler)
{
    // Keyed by the column's object name, not its field. Registering the same name again replaces
    // the earlier handler, and a button without a handler does nothing when clicked.
    buttons_[u8(columnName)] = std::move(handler);
}

void TEntryEditor::columnButton(grid::Column* column)
{
    const auto it = buttons_.find(column->objectName());
    if (it != buttons_.end())
        it->second();
}

namespace {

// Values are copied as trimmed text whatever their type in the picker, and the line must already
// be in edit state.
void fillFrom(data::DataSet& line, data::DataSet& chosen, const std::vector<entry::Fill>& fills)
{
    for (const entry::Fill& f : fills)
        line.setValue(f.line, Value(chosen.trimmedText(f.chosen)));
}

// The focused line's value that a replace box writes into every line.
Value replaceValue(entry::ReplaceValue kind, const Value& v)
{
    switch (kind) {
    case entry::ReplaceValue::Whole:
        // Rounds to the nearest whole number with halves away from zero: 12.5 becomes 13 and 12.4
        // becomes 12.
        return Value(std::int64_t(std::llround(v.asFloat())));
    case entry::ReplaceValue::Number:
        return Value(data::round4(v.asFloat()));
    case entry::ReplaceValue::Text:
        break;
    }
    return Value(text::trim(v.asString()));
}

}  // namespace

// The line is put into edit only after OK, so a cancelled picker leaves it untouched. The values
// are copied while the picker, and with it the chosen row, still exists.
bool TEntryEditor::pickCatalog(Catalog which, const std::vector<entry::Fill>& fills)
{
    std::unique_ptr<TCatalogPicker> picker = newCatalogPicker(which, application());
    if (picker->showModal() != ui::ModalResult::Ok)
        return false;
    fillFrom(editFocusedLine(), picker->CDS_HZ, fills);
    return true;
}

bool TEntryEditor::pickOrderLine(const std::vector<entry::Fill>& fills)
{
    TfrmProductOrderListSel picker(application());
    if (picker.showModal() != ui::ModalResult::Ok)
        return false;
    fillFrom(editFocusedLine(), picker.Order_Main, fills);
    return true;
}

// Offers the list stored under list.key and writes the chosen ZdyName into lineField. The column
// captions are changed only where the pick gives its own.
bool TEntryEditor::pickCustomList(const entry::ListPick& list, const char* lineField)
{
    TfrmZDYHelp help(application());
    help.ListKey = u8(list.key);
    help.ListTitle = u8(list.title);
    help.ShowNoteColumn = list.showNote;
    if (list.nameCaption)
        help.V1Name->setCaption(u8(list.nameCaption));
    if (list.noteCaption)
        help.V1Note->setCaption(u8(list.noteCaption));
    if (help.showModal() != ui::ModalResult::Ok)
        return false;
    fillFrom(editFocusedLine(), help.ClientDataSet1, {{lineField, "ZdyName"}});
    return true;
}

// ---- 一键替换

void TEntryEditor::ReplaceClick()
{
    if (!Panel4)
        return;
    Panel4->raise();
    Panel4->setVisible(true);
}

void TEntryEditor::Image2Click()
{
    if (Panel4)
        Panel4->setVisible(false);
}

void TEntryEditor::Button1Click()
{
    for (ui::CheckBox* check : ReplaceChecks)
        check->setChecked(true);
}

// Copies the ticked fields of the focused line into every line, the focused one included, so its
// own value is rounded as well: 12.5 in a Whole field becomes 13 there too. The result is only in
// memory until it is saved.
void TEntryEditor::Button2Click()
{
    if (!CDS_Sub.isActive() || CDS_Sub.isEmpty())
        return;
    try {
        CDS_Sub.moveTo(CDS_Sub.recNo());   // posts a pending edit
        // Read before the loop moves the cursor off the focused line. Unticked boxes get a value
        // too, so the index stays the same in values, ReplaceChecks and replaceBoxes.
        std::vector<Value> values;
        for (const entry::ReplaceBox& box : kind_.replaceBoxes)
            values.push_back(replaceValue(box.value, CDS_Sub.value(box.field)));
        const int focused = CDS_Sub.recNo();
        // Bound controls stay quiet while the cursor runs through all lines; the guard ends with
        // the try block, also on an exception.
        ControlsDisabled guard(CDS_Sub);
        for (int row = 0; row < CDS_Sub.recordCount(); ++row) {
            CDS_Sub.moveTo(row);
            CDS_Sub.edit();
            for (size_t i = 0; i < kind_.replaceBoxes.size(); ++i)
                if (ReplaceChecks[i]->isChecked())
                    CDS_Sub.setValue(kind_.replaceBoxes[i].field, values[i]);
            CDS_Sub.post();
        }
        CDS_Sub.moveTo(focused);
    } catch (const std::exception&) {
        // Only the line being edited when the error came is rolled back; lines posted earlier in
        // the loop keep their new values.
        if (CDS_Sub.state() != data::DataSet::State::Browse)
            CDS_Sub.cancel();
        message("替换异常!");
    }
}
