/*
 * Connects the data routines to what the clerk sees: it shows their messages, turns panels into
 * filter conditions, moves values between controls and records, and keeps grid layouts. Controls
 * carry their own wiring: the object name is the field, the tag picks the role, and the hint can
 * name a second field for a code. Filters run from the child controls through one condition piece
 * per control or word to a joined string. For layouts the order matters: visibility by design is
 * recorded, then the file is applied, then the summaries are built from what is visible.
 */
#include "U_RTFun.h"

#include "Module.h"

#include "grid/export.h"
#include "grid/layout.h"
#include "grid/summary.h"
#include "ui/BtnEdit.h"
#include "ui/Controls.h"

#include <QDir>
#include <QFileInfo>
#include <QVariant>

#include <exception>
#include <vector>

using data::DataSet;
using data::Value;
using text::trim;

namespace {

// Key of the dynamic property shared by SetDesignVisible, IsDesignVisible and LoadGridLayout; all
// three must use the same name, or a column would seem to have no design record.
const char* const kDesignVisible = "designVisible";
const QString kInfoCaption = QStringLiteral("提示信息");
const QString kXlsxFilter = QStringLiteral("xlsx(*.xlsx)|*.xlsx|全部(*.*)|*.*");

std::string str(const QString& s) { return s.toStdString(); }
QString qstr(const std::string& s) { return QString::fromStdString(s); }
std::string trimmed(const QString& s) { return trim(str(s)); }

void inform(const QString& message, const QString& caption, ui::MsgIcon icon = ui::MsgIcon::None,
            const QString& detail = {})
{
    frame::application().messageBox(message, caption, icon, ui::MsgButtons::Ok, detail);
}

ui::MsgIcon iconOf(frame::MessageIcon icon)
{
    switch (icon) {
    case frame::MessageIcon::Information: return ui::MsgIcon::Information;
    case frame::MessageIcon::Error: return ui::MsgIcon::Error;
    case frame::MessageIcon::None: break;
    }
    return ui::MsgIcon::None;
}

// ---- panel filters

std::string equalPiece(const std::string& column, const std::string& value)
{
    // The piece must start with exactly "and ", because BuildPanelFilter cuts four characters off
    // the joined text. Pieces follow one another without a blank, as in and A='1'and B='2'; the
    // closing quote separates them.
    return "and " + column + "=" + QuotedStr(value);
}

// Typed text inside a like pattern: its wildcards (% * _) match themselves.
constexpr char kLikeEscape = '\\';

std::string typedText(const std::string& text)
{
    // Puts the escape character before a wildcard and before itself, so 50%_a becomes 50\%\_a and
    // a typed backslash is doubled. The result belongs in likePiece, which declares the escape
    // character to the database.
    std::string out;
    for (char c : text) {
        if (c == '%' || c == '*' || c == '_' || c == kLikeEscape)
            out += kLikeEscape;
        out += c;
    }
    return out;
}

// pattern: the routine's own wildcards around typed text passed through typedText.
std::string likePiece(const std::string& column, const std::string& pattern)
{
    std::string piece = "and " + column + " like " + QuotedStr(pattern);
    // The escape clause is added just when the pattern holds the escape character. Typed text abc
    // gives like '%abc%' alone, while 5% gives like '%5\%%' escape '\'.
    if (pattern.find(kLikeEscape) != std::string::npos)
        piece += " escape " + QuotedStr(std::string(1, kLikeEscape));
    return piece;
}

// Blank-separated words of a text; runs of blanks give no empty words.
std::vector<std::string> words(const std::string& s)
{
    std::vector<std::string> out;
    // Trimming the remainder after each cut swallows runs of blanks: "a   b" gives a and b. A
    // blank text would give one empty word, but filterPieces returns before calling this with one.
    std::string rest = trim(s);
    for (size_t blank = rest.find(' '); blank != std::string::npos; blank = rest.find(' ')) {
        out.push_back(rest.substr(0, blank));
        rest = trim(rest.substr(blank + 1));
    }
    out.push_back(rest);
    return out;
}

// The text of the text-bearing controls; empty for the others.
QString controlText(const QWidget* control)
{
    if (auto* edit = qobject_cast<const QLineEdit*>(control))
        return edit->text();
    if (auto* combo = qobject_cast<const QComboBox*>(control))
        return combo->currentText();
    if (auto* memo = qobject_cast<const QPlainTextEdit*>(control))
        return memo->toPlainText();
    if (auto* rich = qobject_cast<const QTextEdit*>(control))
        return rich->toPlainText();
    if (auto* time = qobject_cast<const ui::TimeEdit*>(control))
        return time->text();
    return QString();
}

// Writes through the first class that matches, so a control derived from QLineEdit is served by
// the first branch. A control of none of these classes is left as it is.
void setControlText(QWidget* control, const QString& text)
{
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->setText(text);
    else if (auto* combo = qobject_cast<ui::ComboBox*>(control))
        combo->setText(text);   // a drop-down list selects the matching item, or none
    else if (auto* memo = qobject_cast<QPlainTextEdit*>(control))
        memo->setPlainText(text);
    else if (auto* rich = qobject_cast<QTextEdit*>(control))
        rich->setPlainText(text);
    else if (auto* date = qobject_cast<ui::DateEdit*>(control))
        date->setText(text);
    else if (auto* time = qobject_cast<ui::TimeEdit*>(control))
        time->setText(text);
}

// The condition pieces of one control of a filter panel.
std::string filterPieces(const QWidget* control, int equalTag, int likeTag)
{
    const ui::ControlKind kind = ui::controlKind(control);
    const std::string column = str(control->objectName());
    const std::string value = trimmed(controlText(control));
    const int tag = ui::tag(control);
    // A control without text adds no condition. For a BtnEdit this tests the displayed text, even
    // where the condition is then built from its code.
    if (value.empty())
        return {};

    switch (kind) {
    case ui::ControlKind::Edit:
        if (tag == equalTag)
            return equalPiece(column, value);
        if (tag == likeTag) {
            std::string out;
            // One condition per word, all joined by and, so the words may stand in any order: "red
            // box" finds a value with both red and box somewhere in it.
            for (const std::string& w : words(value))
                out += likePiece(column, "%" + typedText(w) + "%");
            return out;
        }
        return {};
    case ui::ControlKind::BtnEdit: {
        const auto* edit = qobject_cast<const ui::TBtnEditA*>(control);
        if (!edit)
            return {};
        // A BtnEdit shows a name and carries a code. Equality compares the code with the column
        // itself, the substring search looks for the shown text in the column called column +
        // "Name", and the fixed tag 99 finds codes that begin with the carried one.
        const std::string code = trimmed(edit->ItemCode);
        if (tag == equalTag)
            return equalPiece(column, code);
        if (tag == likeTag)
            return likePiece(column + "Name", "%" + typedText(value) + "%");
        if (tag == 99)
            return likePiece(column, typedText(code) + "%");
        return {};
    }
    case ui::ControlKind::ComboBox:
        if (tag == equalTag)
            return equalPiece(column, value);
        if (tag == likeTag)
            return likePiece(column, "%" + typedText(value) + "%");
        return {};
    default:
        return {};
    }
}

// ---- records and controls

bool namesField(const std::string& hint) { return !hint.empty() && hint.find('/') == std::string::npos; }

// Stores an empty text as an empty string, not as null; the Edit case in controlToField builds its
// value itself because it needs null there.
void setText(DataSet& ds, const std::string& field, const std::string& text) { ds.setValue(field, Value(text)); }

void controlToField(DataSet& ds, QWidget* control)
{
    const std::string field = str(control->objectName());
    switch (ui::controlKind(control)) {
    case ui::ControlKind::ButtonEdit:
    case ui::ControlKind::ComboBox:
    case ui::ControlKind::TimeEdit:
        setText(ds, field, trimmed(controlText(control)));
        break;
    case ui::ControlKind::BtnEdit:
        if (auto* edit = qobject_cast<ui::TBtnEditA*>(control)) {
            setText(ds, field, trimmed(edit->text()));
            // The hint of a BtnEdit names the field for its code. An empty hint, or one with a
            // slash in it, is not taken as a field name, and then just the text is stored.
            const std::string codeField = trimmed(ui::hint(control));
            if (namesField(codeField))
                setText(ds, codeField, trimmed(edit->ItemCode));
        }
        break;
    case ui::ControlKind::Edit: {
        std::string value = trimmed(controlText(control));
        // An empty Edit falls back on its hint as the value to store; when that is blank too, the
        // field becomes null.
        if (value.empty())
            value = trimmed(ui::hint(control));
        ds.setValue(field, value.empty() ? Value() : Value(value));
        break;
    }
    case ui::ControlKind::RichEdit:
    case ui::ControlKind::Memo:
        // Stored untrimmed, unlike the single-line controls, so leading blanks and line breaks of
        // a longer text survive.
        setText(ds, field, str(controlText(control)));
        break;
    case ui::ControlKind::DateTimePicker:
        if (auto* picker = qobject_cast<ui::DateTimePicker*>(control)) {
            // A picker with a check box that is off means "no date" and stores null, whatever date
            // it still holds. Without a check box the date is always stored.
            if (picker->showCheckbox() && !picker->checked())
                ds.setValue(field, Value());
            else
                ds.setValue(field, Value(ui::fromQDateTime(picker->dateTime())));
        }
        break;
    default:
        break;
    }
}

// The way back from record to control. Cases that end in break go on to the code step below the
// switch, which concerns BtnEdit and ButtonEdit; cases that end in return are finished.
void fieldToControl(DataSet& ds, QWidget* control)
{
    const std::string name = str(control->objectName());
    const ui::ControlKind kind = ui::controlKind(control);
    switch (kind) {
    case ui::ControlKind::BtnEdit:
    case ui::ControlKind::ButtonEdit:
    case ui::ControlKind::Edit:
    case ui::ControlKind::RichEdit:
    case ui::ControlKind::Memo:
    case ui::ControlKind::ComboBox:
        setControlText(control, qstr(trim(ds.value(name).asString())));
        break;
    case ui::ControlKind::DateTimePicker:
        if (auto* picker = qobject_cast<ui::DateTimePicker*>(control)) {
            const Value v = ds.value(name);
            // A blank value cannot be shown as a date, so the picker is unchecked instead;
            // controlToField reads that state back as null when the check box is shown.
            if (!trim(v.asString()).empty())
                picker->setDateTime(ui::toQDateTime(v.asDateTime()));
            else
                picker->setChecked(false);
        }
        return;
    case ui::ControlKind::DateEdit:
        if (const Value v = ds.value(name); !v.isNull())
            setControlText(control, qstr(v.asString()));
        return;
    case ui::ControlKind::TimeEdit:
        if (const Value v = ds.value(name); !v.asString().empty())
            setControlText(control, qstr(v.asString()));
        return;
    case ui::ControlKind::CurrencyEdit:
        setControlText(control, qstr(ds.value(name).asString()));
        return;
    case ui::ControlKind::CheckBox:
        if (auto* box = qobject_cast<QCheckBox*>(control)) {
            const Value v = ds.value(name);
            // Null is tested before the conversion, so a missing value shows as unchecked.
            box->setChecked(!v.isNull() && v.asBoolean());
        }
        return;
    default:
        return;
    }

    // The code beside the text.
    if (kind == ui::ControlKind::BtnEdit) {
        const std::string codeField = trimmed(ui::hint(control));
        auto* edit = qobject_cast<ui::TBtnEditA*>(control);
        // Restores the code under the same hint rule that controlToField uses for storing it, so a
        // BtnEdit's text and code make the round trip together.
        if (edit && namesField(codeField))
            edit->ItemCode = qstr(trim(ds.value(codeField).asString()));
    } else if (kind == ui::ControlKind::ButtonEdit) {
        auto* edit = qobject_cast<ui::ButtonEdit*>(control);
        // Only an edit with a hint setting of its own carries the code in its hint. The code's
        // field is the control's name without its last four characters, KindName giving Kind. The
        // length test keeps the unsigned subtraction from wrapping for shorter names.
        if (edit && !edit->parentShowHint()) {
            const std::string codeField = name.substr(0, name.size() < 4 ? 0 : name.size() - 4);
            ui::setHint(edit, qstr(trim(ds.value(codeField).asString())));
        }
    }
}

QString pathPart(QString part)
{
    // Separators are replaced before the dot test, so a/b becomes a_b and stays one path
    // component. A part that is just . or .. would still point to another folder and becomes _.
    part.replace(u'/', u'_').replace(u'\\', u'_');
    if (part == QLatin1String(".") || part == QLatin1String(".."))
        part = QStringLiteral("_");
    return part;
}

// The workbook is written as .xlsx: a chosen .xls (or any other extension)
// becomes .xlsx.
QString xlsxName(const QString& fileName)
{
    const QFileInfo info(fileName);
    if (info.suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0)
        return fileName;
    // The complete base name drops just the last extension: report.v2.xls becomes report.v2.xlsx.
    // A name already ending in xlsx, in any letter case, was returned unchanged above.
    const QString base = info.suffix().isEmpty() ? info.fileName() : info.completeBaseName();
    return QDir(info.path()).filePath(base + QStringLiteral(".xlsx"));
}

}  // namespace

void ShowCellRefusals(grid::GridView& view)
{
    // The view is also the context object of the connection, so the handler goes away with the
    // view. The message is wrapped in a data::Error to pass through the same display as a database
    // error.
    QObject::connect(&view, &grid::GridView::editFailed, &view, [](grid::Column*, const QString& message) {
        frame::application().showException(data::Error(message.toStdString()));
    });
}

void ShowTip(std::string_view message)
{
    if (!message.empty())
        inform(QString::fromUtf8(message.data(), qsizetype(message.size())), QStringLiteral("提示"));
}

void ShowOutcome(const frame::Outcome& outcome)
{
    // A message with an empty text is passed over, so a routine can refuse without opening a box.
    for (const frame::Message& m : outcome.messages)
        if (!m.text.empty())
            inform(qstr(m.text), qstr(m.caption), iconOf(m.icon), qstr(m.detail));
}

void ShowError(ui::Application& app, const QString& message, const std::exception& error)
{
    // The lost connection has to be tested before data::Error: a ConnectionLost caught by the
    // wider test would appear under the window's own message instead of the one about the
    // connection.
    if (dynamic_cast<const data::ConnectionLost*>(&error))
        app.showException(qstr(data::ConnectionLost::kMessage), error);
    else if (dynamic_cast<const data::Error*>(&error))
        app.showException(message, error);
    else
        app.showException(error);
}

void SetDesignVisible(grid::Column& column, bool visible)
{
    // The property is set along with the visibility, so a later LoadGridLayout finds a record and
    // keeps it, even if the layout file then shows or hides the column differently.
    column.setProperty(kDesignVisible, visible);
    column.setVisible(visible);
}

bool IsDesignVisible(const grid::Column& column)
{
    const QVariant v = column.property(kDesignVisible);
    return v.isValid() ? v.toBool() : column.isVisible();
}

std::vector<SavedField> SavedFields(grid::GridView& view, int tag, bool allColumns)
{
    std::vector<SavedField> out;
    const DataSet* bound = view.dataSet();
    for (const grid::Column* column : view.columns()) {
        // The tag must match in both modes; allColumns lifts just the tests on design visibility
        // and on the bound field.
        if (column->tag() != tag)
            continue;
        const std::string field = trimmed(column->fieldName());
        if (!allColumns && (!IsDesignVisible(*column) || field.empty() || !bound || bound->fieldIndex(field) < 0))
            continue;
        // The format "0" doubles as the mark for "blank counts as 0"; AddColumn sets it for a
        // ColumnSpec with blankIsZero. Changing that format on a column therefore also changes
        // what is saved.
        out.push_back({field, trimmed(column->groupFooterFormat()) == "0"});
    }
    return out;
}

bool AssignTaggedColumns(DataSet& target, grid::GridView& view, DataSet& source, int tag, const QString& tableName,
                         bool allColumns)
{
    Q_UNUSED(tableName);
    frame::Outcome outcome;
    // The outcome is shown on failure only; messages left by a successful copy are not displayed.
    if (AssignSavedFields(target, source, SavedFields(view, tag, allColumns), outcome))
        return true;
    ShowOutcome(outcome);
    return false;
}

namespace {

// Runs a data-half routine and shows what it reported.
template <class F>
auto shown(F&& routine)
{
    // The routine finishes before its messages open, so no box interrupts its database work. An
    // exception from the routine leaves at once, without showing the messages gathered so far.
    frame::Outcome outcome;
    auto result = routine(outcome);
    ShowOutcome(outcome);
    return result;
}

}  // namespace

text::DateTime GetServerDate(data::Query& query)
{
    // The extra outcome argument selects the overload from the data half, so this call does not
    // come back to itself. The same holds for the wrappers below that go through shown.
    return shown([&](frame::Outcome& o) { return GetServerDate(query, o); });
}

text::DateTime GetServerDate2(data::Query& query)
{
    return shown([&](frame::Outcome& o) { return GetServerDate2(query, o); });
}

text::DateTime GetServerDateTime(data::Query& query)
{
    return shown([&](frame::Outcome& o) { return GetServerDateTime(query, o); });
}

std::string BuildPanelFilter(QWidget* panel, int equalTag, int likeTag)
{
    std::string filter;
    // The pieces are joined in the order of the child controls; controls inside a nested container
    // are not reached through the direct children of the panel.
    for (const QWidget* control : ui::childControls(panel))
        filter += filterPieces(control, equalTag, likeTag);
    if (trim(filter).empty())
        return {};
    // With A equal to 1 and B equal to 2 the joined text is and A='1'and B='2', and the caller
    // gets A='1'and B='2', ready to be placed after its own where or and.
    return trim(filter.substr(4));  // the leading "and "
}

void FillComboFromQuery(data::Query& query, ui::ComboBox& combo, bool selectFirst, const std::string& sql)
{
    query.close();
    query.sql().clear();
    query.sql().add(sql);
    query.open();
    // Tested before the list is cleared, so a query without rows leaves the combo box with its
    // earlier entries and selection.
    if (query.isEmpty())
        return;
    combo.clear();
    for (query.first(); !query.eof(); query.next())
        combo.addItem(qstr(trim(query.fieldByName("Name").asString())));
    // The blank entry goes to the end and lets the clerk clear a choice later. The index is reset
    // because Qt selects the first item by itself when an empty list is filled.
    if (!selectFirst) {
        combo.addItem(QString());
        combo.setCurrentIndex(-1);  // nothing chosen, as a freshly filled list
    } else if (combo.count() > 0)
        combo.setCurrentIndex(0);
}

void CopyGridRow(grid::GridView& view, DataSet& dataSet)
{
    // Without a current row there is nothing to copy, so a blank row is appended and posted at
    // once.
    if (dataSet.isEmpty()) {
        dataSet.append();
        dataSet.post();
        return;
    }
    std::vector<std::string> fields;
    // Hidden columns take part as well, since visibility is not tested; a field that no grid
    // column names is not in the list handed on.
    for (const grid::Column* column : view.columns())
        fields.push_back(trimmed(column->fieldName()));
    AppendRowTexts(dataSet, fields);
}

bool GetNextSerialNo(data::Query& query, std::string& number, const std::string& prefix,
                     const std::string& tableName, int digits, int dated)
{
    return shown([&](frame::Outcome& o) { return GetNextSerialNo(query, number, prefix, tableName, digits, dated, o); });
}

namespace {

QString layoutName(const QString& name, const QString& group)
{
    // Group Stock and name In/Out give Layout/Stock/In_Out.dbg. Reading and writing both build the
    // name here, so a saved layout is found again; a change to this scheme would orphan existing
    // files.
    return QStringLiteral("Layout/") + pathPart(group) + u'/' + pathPart(name.trimmed()) + QStringLiteral(".dbg");
}

}  // namespace

QString GridLayoutFile(const QString& name, const QString& group)
{
    return frame::application().settingsPath(layoutName(name, group));
}

void LoadGridLayout(const QString& name, grid::GridView& view, const QString& group)
{
    // Must run before the file is applied, since the layout can change visibility. Columns that
    // already have a record keep it, so loading a second time does not mistake the user's hidden
    // columns for hidden by design.
    for (grid::Column* column : view.columns())
        if (!column->property(kDesignVisible).isValid())
            column->setProperty(kDesignVisible, column->isVisible());
    // Reading goes through savedPath, which may find a file elsewhere than the settings path that
    // SaveGridLayout writes to. Without a file the columns stay as the form built them.
    const QString file = frame::application().savedPath(layoutName(name, group));
    if (QFileInfo::exists(file))
        grid::restoreLayout(view, file);
    // Comes last, because the summaries skip the columns that are hidden after the layout has been
    // applied.
    BuildGroupSummaries(view);
}

void SaveGridLayout(const QString& name, grid::GridView& view, const QString& group)
{
    const QString file = GridLayoutFile(name, group);
    // The group folder may not exist on the first save, and writing the file would not create it.
    QDir().mkpath(QFileInfo(file).path());
    try {
        grid::saveLayout(view, file);
    } catch (const std::exception& e) {
        frame::application().showException(e);
    }
}

void BuildGroupSummaries(grid::GridView& view)
{
    grid::SummaryGroup& group = view.addSummaryGroup();
    group.clearLinks();
    for (grid::Column* column : view.columns()) {
        // A column hidden now gets no group summary; showing it later does not add one until the
        // summaries are built again.
        if (!column->isVisible())
            continue;
        switch (column->footerKind()) {
        case grid::SummaryKind::Sum:
            // One and two decimals at least, and up to the four a sum of
            // stored figures has, so the subtotals agree with the rows.
            group.addItem(column, grid::SummaryKind::Sum, column->caption().trimmed() + QStringLiteral("小计=#,0.0###"),
                          grid::SummaryPosition::GroupRow);
            // The subtotal is set twice, for the group row and for the group footer, with
            // different minimum decimals: 12.5 reads 12.5 in the row and 12.50 in the footer. This
            // format replaces a "0" from AddColumn, so SavedFields no longer treats a blank in a
            // visible summed column as 0 afterwards.
            column->setGroupFooterKind(grid::SummaryKind::Sum);
            column->setGroupFooterFormat(QStringLiteral("#,0.00##"));
            break;
        case grid::SummaryKind::Count:
            column->setFooterKind(grid::SummaryKind::Count);
            column->setGroupFooterKind(grid::SummaryKind::Count);
            group.addItem(column, grid::SummaryKind::Count);
            break;
        default:
            // Columns without a sum or count are attached to the group as links instead of items.
            group.addLink(column);
            break;
        }
    }
}

void ExportGridToXls(const QString& title, grid::GridView* view)
{
    ui::Application& app = frame::application();
    // The file is asked for before the view is checked: cancelling ends without a message, and a
    // null view is reported only after a name was chosen.
    const QString file = app.saveFileName(kXlsxFilter, title, true);
    if (file.isEmpty())
        return;
    if (!view) {
        inform(QStringLiteral("导出失败!"), kInfoCaption);
        return;
    }
    try {
        // Whatever goes wrong while writing leads to the same message; the text of the exception
        // itself is not shown.
        grid::exportXlsx(*view, xlsxName(file));
    } catch (const std::exception&) {
        inform(QStringLiteral("创建失败,源文件可能处于编辑状态!"), kInfoCaption);
        return;
    }
    inform(QStringLiteral("成功导出!"), kInfoCaption);
}

void ControlsToRecord(DataSet& dataSet, const QString& tableName, QWidget* panel, int tag)
{
    Q_UNUSED(tableName);
    // Controls with another tag are left out, so one panel can serve several records under
    // different tags. Nothing is posted here; that stays with the caller.
    for (QWidget* control : ui::childControls(panel))
        if (ui::tag(control) == tag)
            controlToField(dataSet, control);
}

void RecordToControls(DataSet& dataSet, QWidget* panel, int tag)
{
    // With no current row the controls keep what they show; they are not cleared.
    if (dataSet.isEmpty())
        return;
    for (QWidget* control : ui::childControls(panel))
        if (ui::controlKind(control) != ui::ControlKind::Label && ui::tag(control) == tag)
            fieldToControl(dataSet, control);
}
