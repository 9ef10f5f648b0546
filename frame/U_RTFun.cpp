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

const char* const kDesignVisible = "designVisible";
const QString kInfoCaption = QStringLiteral("提示信息");
const QString kXlsxFilter = QStringLiteral("xlsx(*.xlsx)|*.xlsx|全部(*.*)|*.*");

std::string str(const QString& s) { return s.toStdString(); }
QString qstr(const std::string& s) { return QString::fromStdString(s); }
std::string trimmed(const QString& s) { return trim(str(s)); }

text::DateTime emptyDate() { return text::DateTime::fromParts(1899, 12, 30); }

void inform(const QString& message, const QString& caption, ui::MsgIcon icon = ui::MsgIcon::None)
{
    frame::application().messageBox(message, caption, icon, ui::MsgButtons::Ok);
}

// Keeps a data set's controls disabled for a scope.
class ControlsDisabled {
public:
    explicit ControlsDisabled(DataSet& ds) : ds_(ds) { ds_.disableControls(); }
    ~ControlsDisabled() { ds_.enableControls(); }
    ControlsDisabled(const ControlsDisabled&) = delete;
    ControlsDisabled& operator=(const ControlsDisabled&) = delete;

private:
    DataSet& ds_;
};

// ---- panel filters

std::string equalPiece(const std::string& column, const std::string& value)
{
    return "and " + column + "=" + QuotedStr(value);
}

std::string likePiece(const std::string& column, const std::string& pattern)
{
    return "and " + column + " like " + QuotedStr(pattern);
}

// Blank-separated words of a text; runs of blanks give no empty words.
std::vector<std::string> words(const std::string& s)
{
    std::vector<std::string> out;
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
    if (value.empty())
        return {};

    switch (kind) {
    case ui::ControlKind::Edit:
        if (tag == equalTag)
            return equalPiece(column, value);
        if (tag == likeTag) {
            std::string out;
            for (const std::string& w : words(value))
                out += likePiece(column, "%" + w + "%");
            return out;
        }
        return {};
    case ui::ControlKind::BtnEdit: {
        const auto* edit = qobject_cast<const ui::TBtnEditA*>(control);
        if (!edit)
            return {};
        const std::string code = trimmed(edit->ItemCode);
        if (tag == equalTag)
            return equalPiece(column, code);
        if (tag == likeTag)
            return likePiece(column + "Name", "%" + value + "%");
        if (tag == 99)
            return likePiece(column, code + "%");
        return {};
    }
    case ui::ControlKind::ComboBox:
        if (tag == equalTag)
            return equalPiece(column, value);
        if (tag == likeTag)
            return likePiece(column, "%" + value + "%");
        return {};
    default:
        return {};
    }
}

// ---- records and controls

bool namesField(const std::string& hint) { return !hint.empty() && hint.find('/') == std::string::npos; }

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
            const std::string codeField = trimmed(ui::hint(control));
            if (namesField(codeField))
                setText(ds, codeField, trimmed(edit->ItemCode));
        }
        break;
    case ui::ControlKind::Edit: {
        std::string value = trimmed(controlText(control));
        if (value.empty())
            value = trimmed(ui::hint(control));
        ds.setValue(field, value.empty() ? Value() : Value(value));
        break;
    }
    case ui::ControlKind::RichEdit:
    case ui::ControlKind::Memo:
        setText(ds, field, str(controlText(control)));
        break;
    case ui::ControlKind::DateTimePicker:
        if (auto* picker = qobject_cast<ui::DateTimePicker*>(control)) {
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
        if (edit && namesField(codeField))
            edit->ItemCode = qstr(trim(ds.value(codeField).asString()));
    } else if (kind == ui::ControlKind::ButtonEdit) {
        auto* edit = qobject_cast<ui::ButtonEdit*>(control);
        if (edit && !edit->parentShowHint()) {
            const std::string codeField = name.substr(0, name.size() < 4 ? 0 : name.size() - 4);
            ui::setHint(edit, qstr(trim(ds.value(codeField).asString())));
        }
    }
}

// ---- shared pieces

text::DateTime serverDate(data::Query& query, bool withTime)
{
    try {
        query.close();
        query.sql().clear();
        query.sql().add("select getDate()as dt");
        query.open();
        text::DateTime dt = query.fieldByName("dt").asDateTime();
        if (!withTime) {
            const auto day = text::parseDate(text::formatDate(dt));
            if (!day)
                throw data::Error("no date");
            dt = *day;
        }
        query.close();
        query.sql().clear();
        return dt;
    } catch (const std::exception&) {
        inform(QStringLiteral("获取当前日期发生错误!"), kInfoCaption);
        return emptyDate();
    }
}

// The current row's values as texts, trimmed.
std::vector<std::string> rowTexts(DataSet& ds, const std::vector<std::string>& fields)
{
    std::vector<std::string> out;
    out.reserve(fields.size());
    for (const std::string& f : fields)
        out.push_back(f.empty() ? std::string() : trim(ds.fieldByName(f).asString()));
    return out;
}

// Appends a row with the non-empty texts set.
void appendTexts(DataSet& ds, const std::vector<std::string>& fields, const std::vector<std::string>& texts)
{
    ds.append();
    for (size_t i = 0; i < fields.size(); ++i)
        if (!texts[i].empty())
            ds.setValue(fields[i], Value(texts[i]));
    ds.post();
}

QString pathPart(QString part)
{
    part.replace(u'/', u'_').replace(u'\\', u'_');
    if (part == QLatin1String(".") || part == QLatin1String(".."))
        part = QStringLiteral("_");
    return part;
}

// The extension the export writes, as the original's export replaced it.
QString xlsxName(const QString& fileName)
{
    const QFileInfo info(fileName);
    if (info.suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0)
        return fileName;
    const QString base = info.suffix().isEmpty() ? info.fileName() : info.completeBaseName();
    return QDir(info.path()).filePath(base + QStringLiteral(".xlsx"));
}

}  // namespace

std::string QuotedStr(std::string_view s)
{
    std::string out = "'";
    for (char c : s) {
        out += c;
        if (c == '\'')
            out += '\'';
    }
    return out + "'";
}

data::Connection& QueryConnection(data::Query& query)
{
    if (!query.connection())
        throw data::Error("Missing Connection or ConnectionString");
    return *query.connection();
}

void ShowTip(std::string_view message)
{
    if (!message.empty())
        inform(QString::fromUtf8(message.data(), qsizetype(message.size())), QStringLiteral("提示"));
}

void SetDesignVisible(grid::Column& column, bool visible)
{
    column.setProperty(kDesignVisible, visible);
    column.setVisible(visible);
}

bool IsDesignVisible(const grid::Column& column)
{
    const QVariant v = column.property(kDesignVisible);
    return v.isValid() ? v.toBool() : column.isVisible();
}

bool AssignTaggedColumns(DataSet& target, grid::GridView& view, DataSet& source, int tag, const QString& tableName,
                         bool allColumns)
{
    Q_UNUSED(tableName);
    try {
        const DataSet* bound = view.dataSet();
        for (const grid::Column* column : view.columns()) {
            if (column->tag() != tag)
                continue;
            const std::string field = trimmed(column->fieldName());
            if (!allColumns) {
                if (!IsDesignVisible(*column) || field.empty() || !bound || bound->fieldIndex(field) < 0)
                    continue;
            }
            const Value v = source.fieldByName(field).value();
            if (!trim(v.asString()).empty())
                target.setValue(field, v);
            else if (trimmed(column->groupFooterFormat()) == "0")
                target.setValue(field, Value(0));
            else
                target.setValue(field, Value());
        }
        return true;
    } catch (const std::exception&) {
        inform(QStringLiteral("设置Cds保存信息失败!"), QStringLiteral("提示"));
        return false;
    }
}

text::DateTime GetServerDate(data::Query& query) { return serverDate(query, false); }

text::DateTime GetServerDate2(data::Query& query) { return serverDate(query, false); }

text::DateTime GetServerDateTime(data::Query& query) { return serverDate(query, true); }

std::string BuildPanelFilter(QWidget* panel, int equalTag, int likeTag)
{
    std::string filter;
    for (const QWidget* control : ui::childControls(panel))
        filter += filterPieces(control, equalTag, likeTag);
    if (trim(filter).empty())
        return {};
    return trim(filter.substr(4));  // the leading "and "
}

void ApplyQueryFilter(DataSet& dataSet, const std::string& filter)
{
    ControlsDisabled guard(dataSet);
    if (!trim(filter).empty()) {
        dataSet.setFiltered(false);
        dataSet.setFilter(filter);
        dataSet.setFiltered(true);
    } else {
        dataSet.setFiltered(false);
    }
}

void PrepareCdsFields(DataSet& query, DataSet& cds)
{
    cds.clearFieldDefs();
    for (const data::FieldDef& def : query.fieldDefs()) {
        data::FieldDef copy(trim(def.name), def.type, def.size);
        if (def.type == data::FieldType::Text && def.size == 0)
            copy.size = 1;
        cds.addFieldDef(std::move(copy));
    }
    cds.addFieldDef({"Sflag", data::FieldType::Text, 1});
    cds.addFieldDef({"Sindex", data::FieldType::Integer});
    cds.addFieldDef({"Ssel", data::FieldType::Boolean});
    cds.addFieldDef({"SDefNote", data::FieldType::Text, 10});
    cds.close();
    cds.createDataSet();
}

void CopyQueryToCds(DataSet& query, DataSet& cds)
{
    data::copyRows(query, cds, {{"Sflag", Value("1")}, {"Ssel", Value(false)}, {"SDefNote", Value("")}}, "Sindex");
}

void FillComboFromQuery(data::Query& query, ui::ComboBox& combo, bool selectFirst, const std::string& sql)
{
    query.close();
    query.sql().clear();
    query.sql().add(sql);
    query.open();
    if (query.isEmpty())
        return;
    combo.clear();
    for (query.first(); !query.eof(); query.next())
        combo.addItem(qstr(trim(query.fieldByName("Name").asString())));
    if (!selectFirst)
        combo.addItem(QString());
    else if (combo.count() > 0)
        combo.setCurrentIndex(0);
}

void CopyGridRow(grid::GridView& view, DataSet& dataSet)
{
    if (dataSet.isEmpty()) {
        dataSet.append();
        dataSet.post();
        return;
    }
    std::vector<std::string> fields;
    for (const grid::Column* column : view.columns())
        fields.push_back(trimmed(column->fieldName()));
    appendTexts(dataSet, fields, rowTexts(dataSet, fields));
}

void DuplicateRecord(DataSet& dataSet)
{
    if (dataSet.isEmpty())
        return;
    std::vector<std::string> fields;
    for (const data::FieldDef& def : dataSet.fieldDefs())
        fields.push_back(def.name);
    appendTexts(dataSet, fields, rowTexts(dataSet, fields));
}

bool GetNextSerialNo(data::Query& query, std::string& number, const std::string& prefix,
                     const std::string& tableName, int digits, int dated)
{
    number.clear();
    try {
        query.close();
        query.sql().clear();
        query.sql().add("exec Get_SY_MaxBH ");
        query.sql().add(" :prefix,:table," + std::to_string(digits) + "," + std::to_string(dated));
        query.setParam("prefix", Value(prefix));
        query.setParam("table", Value(tableName));
        query.open();
        if (!query.isEmpty())
            number = trim(query.fieldByName("MaxBH").asString());
    } catch (const std::exception&) {
        number.clear();
    }
    if (!number.empty())
        return true;
    inform(QStringLiteral("无法生成流水号(") + qstr(prefix) + QStringLiteral(")"), kInfoCaption,
           ui::MsgIcon::Information);
    return false;
}

QString GridLayoutFile(const QString& name, const QString& group)
{
    return frame::application().appPath(QStringLiteral("Layout/") + pathPart(group) + u'/'
                                         + pathPart(name.trimmed()) + QStringLiteral(".dbg"));
}

void LoadGridLayout(const QString& name, grid::GridView& view, const QString& group)
{
    for (grid::Column* column : view.columns())
        if (!column->property(kDesignVisible).isValid())
            column->setProperty(kDesignVisible, column->isVisible());
    const QString file = GridLayoutFile(name, group);
    if (QFileInfo::exists(file))
        grid::restoreLayout(view, file);
    BuildGroupSummaries(view);
}

void SaveGridLayout(const QString& name, grid::GridView& view, const QString& group)
{
    const QString file = GridLayoutFile(name, group);
    QDir().mkpath(QFileInfo(file).path());
    grid::saveLayout(view, file);
}

void BuildGroupSummaries(grid::GridView& view)
{
    grid::SummaryGroup& group = view.addSummaryGroup();
    group.clearLinks();
    for (grid::Column* column : view.columns()) {
        if (!column->isVisible())
            continue;
        switch (column->footerKind()) {
        case grid::SummaryKind::Sum:
            group.addItem(column, grid::SummaryKind::Sum, column->caption().trimmed() + QStringLiteral("小计=#,0.0"),
                          grid::SummaryPosition::GroupRow);
            column->setGroupFooterKind(grid::SummaryKind::Sum);
            column->setGroupFooterFormat(QStringLiteral("#,0.00"));
            break;
        case grid::SummaryKind::Count:
            column->setFooterKind(grid::SummaryKind::Count);
            column->setGroupFooterKind(grid::SummaryKind::Count);
            group.addItem(column, grid::SummaryKind::Count);
            break;
        default:
            group.addLink(column);
            break;
        }
    }
}

void ExportGridToXls(const QString& title, grid::GridView* view)
{
    ui::Application& app = frame::application();
    const QString file = app.saveFileName(kXlsxFilter, title, true);
    if (file.isEmpty())
        return;
    if (!view) {
        inform(QStringLiteral("导出失败!"), kInfoCaption);
        return;
    }
    try {
        grid::exportXlsx(*view, xlsxName(file));
    } catch (const std::exception&) {
        inform(QStringLiteral("创建失败,源文件可能处于编辑状态!"), kInfoCaption);
        return;
    }
    inform(QStringLiteral("成功导出!"), kInfoCaption);
}

void SetAllSelected(DataSet& dataSet, bool value)
{
    if (dataSet.isEmpty())
        return;
    ControlsDisabled guard(dataSet);
    // A row that leaves the filter by the change moves the next one up.
    for (int row = 0; row < dataSet.recordCount();) {
        dataSet.moveTo(row);
        const int before = dataSet.recordCount();
        if (dataSet.value("SSel").asBoolean() != value) {
            dataSet.edit();
            dataSet.setValue("SSel", Value(value));
            dataSet.post();
        }
        if (dataSet.recordCount() == before)
            ++row;
    }
    if (!dataSet.isEmpty()) {
        dataSet.last();
        dataSet.next();
    }
}

void ControlsToRecord(DataSet& dataSet, const QString& tableName, QWidget* panel, int tag)
{
    Q_UNUSED(tableName);
    for (QWidget* control : ui::childControls(panel))
        if (ui::tag(control) == tag)
            controlToField(dataSet, control);
}

void RecordToControls(DataSet& dataSet, QWidget* panel, int tag)
{
    if (dataSet.isEmpty())
        return;
    for (QWidget* control : ui::childControls(panel))
        if (ui::controlKind(control) != ui::ControlKind::Label && ui::tag(control) == tag)
            fieldToControl(dataSet, control);
}
