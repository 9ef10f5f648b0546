#include "ListCore.h"

#include "SpecControls.h"
#include "U_RTFun.h"

#include <QComboBox>
#include <QLineEdit>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace frame {

namespace {

QString u8(const char* s) { return QString::fromUtf8(s); }

}  // namespace

ListCore::ListCore(ui::Form& window, TDataLink* dataModule, const LayoutFile& layout, PanelLook look)
    : window_(window)
    , layout_(layout)
    , look_(look)
{
    ADOQueryMain.setConnection(dataModule ? &dataModule->ADOLink : nullptr);

    ToolBar1 = new ui::ToolBar(&window);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    if (dataModule)
        ToolBar1->setImages(dataModule->QuorinImgList);

    Panel1 = new ui::Panel(&window);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    panelGrid_ = new QGridLayout(Panel1);
    panelGrid_->setContentsMargins(8, 6, 8, 6);
    panelGrid_->setHorizontalSpacing(6);
    panelGrid_->setColumnStretch(2 * look_.perRow, 1);

    cxGrid2 = new QWidget(&window);
    cxGrid2->setObjectName(QStringLiteral("cxGrid2"));
    auto* box = new QVBoxLayout(cxGrid2);
    box->setContentsMargins(0, 0, 0, 0);
    Tv1 = new grid::GridView(cxGrid2);
    Tv1->setObjectName(QStringLiteral("Tv1"));
    box->addWidget(Tv1);
    Tv1->setEditable(false);
    Tv1->setCellSelect(false);
    Tv1->setFooterVisible(true);
    Tv1->setUserGrouping(false);
    if (dataModule) {
        Tv1->setHeaderStyle(dataModule->style(QStringLiteral("Default")));
        Tv1->setSelectionStyle(dataModule->style(QStringLiteral("SHuangSe")));
    }
    Tv1->setDataSet(&CDS_Main);
}

ListCore::~ListCore()
{
    Tv1->setDataSet(nullptr);
}

void ListCore::layOut()
{
    auto* layoutBox = new QVBoxLayout(&window_);
    layoutBox->setContentsMargins(0, 0, 0, 0);
    layoutBox->setSpacing(0);
    layoutBox->addWidget(ToolBar1);
    layoutBox->addWidget(Panel1);
    layoutBox->addWidget(cxGrid2, 1);
}

void ListCore::guarded(const std::function<void()>& handler) const
{
    try {
        handler();
    } catch (const std::exception& e) {
        window_.application().showException(e);
    }
}

ui::ToolButton* ListCore::addTool(const char* name, const char* caption, int glyph, std::function<void()> handler)
{
    ui::ToolButton* button = ToolBar1->addButton(u8(name), u8(caption), glyph);
    QObject::connect(button, &QToolButton::clicked, &window_,
                     [this, handler = std::move(handler)] { guarded(handler); });
    return button;
}

void ListCore::addPanelControl(const QString& label, QWidget* control, int width)
{
    const int row = panelCount_ / look_.perRow;
    const int col = 2 * (panelCount_ % look_.perRow);
    panelGrid_->addWidget(new ui::Label(label, Panel1), row, col, Qt::AlignRight);
    panelGrid_->addWidget(control, row, col + 1);
    if (look_.fixedWidth)
        control->setFixedWidth(width);
    else
        control->setMinimumWidth(width);
    ++panelCount_;
}

QWidget* ListCore::addFilter(const FilterSpec& filter, std::function<void()> onChangeHandler)
{
    QWidget* control = NewFilterControl(filter, Panel1);
    addPanelControl(u8(filter.label), control, filter.width);
    if (onChangeHandler)
        onChange(control, std::move(onChangeHandler));
    return control;
}

void ListCore::onChange(QWidget* control, std::function<void()> handler)
{
    auto run = [this, handler = std::move(handler)] { guarded(handler); };
    if (auto* combo = qobject_cast<QComboBox*>(control))
        QObject::connect(combo, &QComboBox::currentTextChanged, &window_, run);
    else if (auto* edit = qobject_cast<QLineEdit*>(control))
        QObject::connect(edit, &QLineEdit::textChanged, &window_, run);
}

grid::Column* ListCore::addColumn(const ColumnSpec& column) { return AddColumn(*Tv1, column); }

void ListCore::applyColumns(const std::vector<ColumnSpec>& columns)
{
    for (const ColumnSpec& c : columns)
        addColumn(c)->setReadOnly(true);
}

void ListCore::reloadCds()
{
    CDS_Main.disableControls();
    const auto enable = qScopeGuard([this] { CDS_Main.enableControls(); });
    PrepareCdsFields(ADOQueryMain, CDS_Main);
    CopyQueryToCds(ADOQueryMain, CDS_Main);
    if (dropped_.empty() || CDS_Main.fieldIndex(rowKey_) < 0)
        return;
    for (CDS_Main.first(); !CDS_Main.eof();) {
        if (dropped_.count(text::trim(CDS_Main.value(rowKey_).asString())))
            CDS_Main.remove();
        else
            CDS_Main.next();
    }
    CDS_Main.first();
}

void ListCore::runQuery(const std::string& sql, const std::vector<std::pair<std::string, data::Value>>& params)
{
    ADOQueryMain.disableControls();
    const auto enable = qScopeGuard([this] { ADOQueryMain.enableControls(); });
    ADOQueryMain.close();
    ADOQueryMain.sql().clear();
    ADOQueryMain.sql().add(sql);
    ADOQueryMain.clearParams();
    for (const auto& [name, value] : params)
        ADOQueryMain.setParam(name, value);
    ADOQueryMain.open();
    dropped_.clear();
    reloadCds();
}

void ListCore::filterRows()
{
    if (!ADOQueryMain.isActive())
        return;
    ApplyQueryFilter(ADOQueryMain, BuildPanelFilter(Panel1, 1, 2));
    reloadCds();
}

void ListCore::dropRow(const std::string& spid)
{
    if (const std::string n = text::trim(spid); !n.empty())
        dropped_.insert(n);
    CDS_Main.remove();
}

void ListCore::exportRows(const char* title)
{
    if (!ADOQueryMain.isActive() || ADOQueryMain.isEmpty())
        return;
    ExportGridToXls(u8(title), Tv1);
}

void ListCore::restoreLayout()
{
    LoadGridLayout(u8(layout_.name), *Tv1, u8(layout_.group));
}

void ListCore::storeLayout()
{
    SaveGridLayout(u8(layout_.name), *Tv1, u8(layout_.group));
}

}  // namespace frame
