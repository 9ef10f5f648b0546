/*
 * Lets the operator tick the columns to export and remembers the ticked captions. Showing the
 * window builds the boxes, reads the saved text and ticks the boxes from it, in that order, so
 * ExpGrid and ExportTitle must be filled beforehand. 确定 passes the ticks to the hidden grid,
 * exports it and then saves the choice, leaving the window open for another export. The boxes and
 * the saved text are the state these steps share, and each box finds its column through the index
 * in its tag.
 */
#include "U_SelExportField.h"

#include "frame/U_RTFun.h"
#include "text/text.h"
#include "ui/IniFile.h"

#include <QDir>
#include <QFileInfo>

QPointer<TfrmSelExportField> frmSelExportField;

namespace {

const char* const kSection = "导出设置";
const char* const kKey = "导出字段";
const char* const kListStart = "Begin";

// Position of the n-th field box (from 1): rows of 3, left to right.
QPoint boxPosition(int n)
{
    // Box 1 lands at (29, 36), box 3 at (305, 36), and box 4 opens the second row at (29, 72).
    static const int lefts[] = {305, 29, 163};  // n mod 3 = 0, 1, 2
    return QPoint(lefts[n % 3], 36 * ((n + 2) / 3));
}

// Captions get the same trimming when boxes are made, saved and compared, so outer blanks cannot
// spoil a match.
QString trimmed(const QString& s) { return QString::fromStdString(text::trim(s.toStdString())); }

}  // namespace

TfrmSelExportField::TfrmSelExportField(ui::Application& app) : ui::Dialog(app)
{
    setObjectName(QStringLiteral("frmSelExportField"));
    setCaption(QStringLiteral("字段导出选择"));
    setFixedSize(427, 507);

    Panel2 = new ui::ScrollBox(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setGeometry(0, 0, 423, 438);
    Panel2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Panel2->setStyleSheet(QStringLiteral("background-color: rgb(166, 202, 240)"));
    Label1 = new ui::Label(QStringLiteral("字段选择"), Panel2->content());
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->move(158, 9);

    cxGrid1 = new QWidget(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    // ExpGrid lives in a hidden parent: it carries columns and rows to the export and is not meant
    // to be seen.
    cxGrid1->setVisible(false);
    ExpGrid = new grid::GridView(cxGrid1);
    ExpGrid->setObjectName(QStringLiteral("ExpGrid"));
    ExpGrid->setUserGrouping(false);

    Button1 = new ui::Button(QStringLiteral("确定"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->move(94, 456);
    Button2 = new ui::Button(QStringLiteral("关闭"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->move(243, 456);
    CheckBox1 = new ui::CheckBox(QStringLiteral("全选"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->move(20, 449);
    CheckBox2 = new ui::CheckBox(QStringLiteral("全弃"), this);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    CheckBox2->move(20, 465);

    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    // Qt emits clicked for the user's click and not for setChecked, so the two boxes can clear
    // each other without calling back.
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
    connect(CheckBox2, &QCheckBox::clicked, this, [this] { CheckBox2Click(); });
}

TfrmSelExportField::~TfrmSelExportField()
{
    // The rows belong to the caller, so the grid lets go of them before it is destroyed.
    ExpGrid->setDataSet(nullptr);
}

QString TfrmSelExportField::FieldListName() const
{
    return QStringLiteral("FieldExportSet/") + trimmed(ExportTitle) + QStringLiteral(".INI");
}

QString TfrmSelExportField::FieldListFile() const
{
    return application().settingsPath(FieldListName());
}

void TfrmSelExportField::FormShow()
{
    CreateFieldCheckBoxes();
    LoadFieldList();
    ApplySavedFieldList();
}

void TfrmSelExportField::FormClose(ui::CloseAction& action)
{
    action = ui::CloseAction::Free;
}

void TfrmSelExportField::CreateFieldCheckBoxes()
{
    // Makes a repeated show start afresh. The list must be cleared as well, since qDeleteAll frees
    // the boxes but leaves their pointers in it.
    qDeleteAll(boxes_);
    boxes_.clear();
    int n = 0;
    for (grid::Column* column : ExpGrid->columns()) {
        // A column hidden in the calling view gets no box and keeps its hidden state; n does not
        // count it, so the boxes leave no gap.
        if (!column->isVisible())
            continue;
        auto* box = new ui::CheckBox(trimmed(column->caption()), Panel2->content());
        // The tag is the grid's index, not the box number: with the second of three columns
        // hidden, box 2 carries the third column's index.
        ui::setTag(box, column->index());
        box->setChecked(true);
        box->move(boxPosition(++n));
        box->show();
        boxes_.append(box);
    }
    // Seven boxes fill three rows, which makes 36 * 3 + 30 = 138 high; beyond the panel's height
    // the content scrolls.
    Panel2->content()->setMinimumSize(400, 36 * ((n + 2) / 3) + 30);
}

void TfrmSelExportField::LoadFieldList()
{
    try {
        fieldList_ = ui::IniFile(application().savedPath(FieldListName()).toStdString()).readString(kSection, kKey, "");
    } catch (const std::exception&) {
        fieldList_.clear();  // unreadable: nothing ticked
    }
}

// A box is ticked when its caption is one of the saved items.
void TfrmSelExportField::ApplySavedFieldList()
{
    // With "Begin/客户/数量" saved, 客户 and 数量 are ticked and other boxes cleared, whatever state they
    // were made in.
    const QStringList saved = QString::fromStdString(fieldList_).split(u'/');
    for (ui::CheckBox* box : boxes_)
        box->setChecked(saved.contains(trimmed(box->text())));
}

void TfrmSelExportField::ExportCheckedFields()
{
    for (ui::CheckBox* box : boxes_) {
        // Visibility is set both ways, so a column left out of one export returns when ticked for
        // the next.
        if (grid::Column* column = ExpGrid->column(ui::tag(box)))
            column->setVisible(box->isChecked());
    }
    ExportGridToXls(trimmed(ExportTitle), ExpGrid);
}

void TfrmSelExportField::BuildFieldList()
{
    // The start word keeps the saved text from being empty when no box is ticked.
    fieldList_ = kListStart;
    for (ui::CheckBox* box : boxes_)
        if (box->isChecked())
            fieldList_ += "/" + trimmed(box->text()).toStdString();
}

bool TfrmSelExportField::FieldListExists() const { return QFileInfo::exists(FieldListFile()); }

void TfrmSelExportField::SaveFieldList()
{
    // The FieldExportSet folder may not exist at the first save.
    QDir().mkpath(QFileInfo(FieldListFile()).absolutePath());
    ui::IniFile(FieldListFile().toStdString()).writeString(kSection, kKey, fieldList_);
}

void TfrmSelExportField::Button1Click()
{
    try {
        ExportCheckedFields();
    } catch (const std::exception& e) {
        application().showException(e);
    }
    // The choice is kept whatever became of the export.
    BuildFieldList();
    // The old file goes first, so nothing of an earlier choice is carried over.
    if (FieldListExists())
        QFile::remove(FieldListFile());
    try {
        SaveFieldList();
    } catch (const std::exception& e) {
        application().showException(e);
    }
}

void TfrmSelExportField::Button2Click()
{
    setModalResult(ui::ModalResult::Cancel);
    if (!isModal())
        close();
}

void TfrmSelExportField::CheckBox1Click()
{
    // Unticking 全选 leaves the field boxes alone. Ticking it clears 全弃, and the other handler
    // mirrors this, so the two are not ticked together.
    if (!CheckBox1->isChecked())
        return;
    CheckBox2->setChecked(false);
    for (ui::CheckBox* box : boxes_)
        box->setChecked(true);
}

void TfrmSelExportField::CheckBox2Click()
{
    if (!CheckBox2->isChecked())
        return;
    CheckBox1->setChecked(false);
    for (ui::CheckBox* box : boxes_)
        box->setChecked(false);
}
