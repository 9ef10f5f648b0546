#include "MoneyList.h"

#include "U_DataLink.h"
#include "U_Fun.h"

#include "frame/DataModule.h"
#include "frame/U_RTFun.h"

#include <QDateTimeEdit>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace {

constexpr int kPerRow = 8;

QString u8(const char* s) { return QString::fromUtf8(s); }

}  // namespace

void moneylist::ClientDataSet::beforePost(const std::vector<data::Value>& before, std::vector<data::Value>& after,
                                          bool inserting)
{
    if (hook_ && !inserting)
        hook_(before, after);
}

std::string DateText(const QDate& date) { return date.toString(QStringLiteral("yyyy-MM-dd")).toStdString(); }

QDate ToQDate(const text::DateTime& d) { return QDate(d.year(), d.month(), d.day()); }

TMoneyList::TMoneyList(ui::Application& app, QWidget* owner, const char* caption,
                       const moneylist::LayoutFile& layout)
    : ui::Form(app, owner)
    , layout_(layout)
{
    setCaption(u8(caption));
    resize(1100, 640);
    ADOQueryMain.setConnection(&DataLink_Dalvren->ADOLink);
    ADOQueryTemp.setConnection(&DataLink_Dalvren->ADOLink);

    ToolBar1 = new ui::ToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setImages(DataLink_Dalvren->QuorinImgList);

    Panel1 = new ui::Panel(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    panelGrid_ = new QGridLayout(Panel1);
    panelGrid_->setContentsMargins(8, 6, 8, 6);
    panelGrid_->setHorizontalSpacing(6);
    panelGrid_->setColumnStretch(2 * kPerRow, 1);

    Tv1 = new grid::GridView(this);
    Tv1->setObjectName(QStringLiteral("Tv1"));
    Tv1->setFooterVisible(true);
    Tv1->setUserGrouping(false);
    Tv1->setHeaderStyle(DataLink_Dalvren->style(QStringLiteral("FonePurple")));
    Tv1->setDataSet(&CDS_Main);

    body_ = new QVBoxLayout(this);
    body_->setContentsMargins(0, 0, 0, 0);
    body_->setSpacing(0);
    body_->addWidget(ToolBar1);
    body_->addWidget(Panel1);
    body_->addWidget(Tv1, 1);
}

TMoneyList::~TMoneyList()
{
    Tv1->setDataSet(nullptr);
}

ui::ToolButton* TMoneyList::addTool(const char* name, const char* caption, int glyph, std::function<void()> handler)
{
    ui::ToolButton* button = ToolBar1->addButton(u8(name), u8(caption), glyph);
    connect(button, &QToolButton::clicked, this, [this, handler = std::move(handler)] { guarded(handler); });
    return button;
}

ui::Label* TMoneyList::addPanelControl(const QString& label, QWidget* control, int width)
{
    const int row = panelCount_ / kPerRow;
    const int col = 2 * (panelCount_ % kPerRow);
    auto* caption = new ui::Label(label, Panel1);
    panelGrid_->addWidget(caption, row, col, Qt::AlignRight);
    panelGrid_->addWidget(control, row, col + 1);
    control->setFixedWidth(width);
    ++panelCount_;
    return caption;
}

ui::DateTimePicker* TMoneyList::addDatePicker(const char* name)
{
    auto* picker = new ui::DateTimePicker(Panel1);
    picker->setObjectName(u8(name));
    picker->editor()->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return picker;
}

void TMoneyList::onChange(QWidget* control, std::function<void()> handler)
{
    auto run = [this, handler = std::move(handler)] { guarded(handler); };
    if (auto* combo = qobject_cast<QComboBox*>(control))
        connect(combo, &QComboBox::currentTextChanged, this, run);
    else if (auto* edit = qobject_cast<QLineEdit*>(control))
        connect(edit, &QLineEdit::textChanged, this, run);
}

void TMoneyList::onEnter(QLineEdit* edit, std::function<void()> handler)
{
    connect(edit, &QLineEdit::returnPressed, this, [this, handler = std::move(handler)] { guarded(handler); });
}

grid::Column* TMoneyList::addColumn(const char* field, const char* caption, bool sum)
{
    const QString name = u8(field);
    grid::Column* col = Tv1->addColumn(name, u8(caption), Tv1->objectName() + name);
    col->setWidth(90);
    if (sum)
        col->setFooterKind(grid::SummaryKind::Sum);
    return col;
}

void TMoneyList::reloadCds()
{
    CDS_Main.disableControls();
    const auto enable = qScopeGuard([this] { CDS_Main.enableControls(); });
    PrepareCdsFields(ADOQueryMain, CDS_Main);
    CopyQueryToCds(ADOQueryMain, CDS_Main);
    CDS_Main.first();
}

void TMoneyList::runQuery(const std::string& sql, const std::vector<std::pair<std::string, std::string>>& params)
{
    ADOQueryMain.disableControls();
    const auto enable = qScopeGuard([this] { ADOQueryMain.enableControls(); });
    ADOQueryMain.setFiltered(false);
    ADOQueryMain.close();
    ADOQueryMain.sql().clear();
    ADOQueryMain.sql().add(sql);
    ADOQueryMain.clearParams();
    for (const auto& [name, value] : params)
        ADOQueryMain.setParam(name, data::Value(value));
    ADOQueryMain.open();
    reloadCds();
}

void TMoneyList::filterRows(const std::string& filter)
{
    if (!ADOQueryMain.isActive())
        return;
    ApplyQueryFilter(ADOQueryMain, filter);
    reloadCds();
}

std::string TMoneyList::panelFilter() { return BuildPanelFilter(Panel1, 1, 2); }

text::DateTime TMoneyList::serverDate() { return GetServerDate(ADOQueryTemp); }

void TMoneyList::restoreLayout() { LoadGridLayout(u8(layout_.name), *Tv1, u8(layout_.group)); }

void TMoneyList::storeLayout() { SaveGridLayout(u8(layout_.name), *Tv1, u8(layout_.group)); }

void TMoneyList::exportRows(const char* title)
{
    if (!ADOQueryMain.isActive() || ADOQueryMain.isEmpty())
        return;
    ExportWithFieldChoice(*Tv1, ADOQueryMain, u8(title));
}

void TMoneyList::FormClose(ui::CloseAction& action) { action = ui::CloseAction::Free; }
