/*
 * Builds a list window from a tool bar, a filter panel and a read-only grid, and moves the rows
 * through it. runQuery fills ADOQueryMain; reloadCds copies its rows into CDS_Main, which the grid
 * shows; filterRows filters the query and copies again. Rows taken out by dropRow are remembered
 * in dropped_, so that a later copy does not bring them back, until the next query clears the set.
 * DataLink_Corvessa must exist before a window is constructed.
 */
#include "ListWindow.h"

#include "U_DataLink.h"

#include "frame/U_RTFun.h"

#include <QScopeGuard>
#include <QVBoxLayout>

namespace {

// Pairs of label and control in one panel row, so a row takes twelve grid columns.
constexpr int kPerRow = 6;
constexpr int kControlWidth = 110;

QString u8(const char* s) { return QString::fromUtf8(s); }

}  // namespace

TListWindow::TListWindow(ui::Application& app, QWidget* owner, const char* caption, const lists::LayoutFile& layout)
    : ui::Form(app, owner)
    , layout_(layout)
{
    setCaption(u8(caption));
    resize(1000, 600);
    ADOQueryMain.setConnection(&DataLink_Corvessa->ADOLink);

    ToolBar1 = new ui::ToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setImages(DataLink_Corvessa->QuorinImgList);

    Panel1 = new ui::Panel(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    panelGrid_ = new QGridLayout(Panel1);
    panelGrid_->setContentsMargins(8, 6, 8, 6);
    panelGrid_->setHorizontalSpacing(6);
    // Column 12 lies just behind the last pair and takes the spare width, which keeps the pairs
    // together on the left.
    panelGrid_->setColumnStretch(2 * kPerRow, 1);

    cxGrid2 = new QWidget(this);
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
    Tv1->setHeaderStyle(DataLink_Corvessa->style(QStringLiteral("Default")));
    Tv1->setSelectionStyle(DataLink_Corvessa->style(QStringLiteral("SHuangSe")));
    Tv1->setDataSet(&CDS_Main);

    auto* layoutBox = new QVBoxLayout(this);
    layoutBox->setContentsMargins(0, 0, 0, 0);
    layoutBox->setSpacing(0);
    layoutBox->addWidget(ToolBar1);
    layoutBox->addWidget(Panel1);
    // Only the grid has a stretch factor, so it gets the height that the bar and the panel leave.
    layoutBox->addWidget(cxGrid2, 1);
}

TListWindow::~TListWindow()
{
    // The grid is a child widget and is deleted by the QWidget destructor, after CDS_Main is gone.
    // It has to let go of the data set first.
    Tv1->setDataSet(nullptr);
}

ui::ToolButton* TListWindow::addTool(const char* name, const char* caption, int glyph, std::function<void()> handler)
{
    ui::ToolButton* button = ToolBar1->addButton(u8(name), u8(caption), glyph);
    // The handler runs through guarded(). With this as context, the connection ends together with
    // the window.
    connect(button, &QToolButton::clicked, this, [this, handler = std::move(handler)] { guarded(handler); });
    return button;
}

void TListWindow::addPanelControl(const QString& label, QWidget* control)
{
    // The eighth control has panelCount_ 7: row 1, with its label in column 2 and the control in
    // column 3.
    const int row = panelCount_ / kPerRow;
    const int col = 2 * (panelCount_ % kPerRow);
    panelGrid_->addWidget(new ui::Label(label, Panel1), row, col, Qt::AlignRight);
    panelGrid_->addWidget(control, row, col + 1);
    control->setFixedWidth(kControlWidth);
    ++panelCount_;
}

QWidget* TListWindow::addFilter(const lists::FilterControl& filter)
{
    QWidget* control;
    if (filter.items.empty()) {
        control = new ui::Edit(Panel1);
    } else {
        auto* combo = new ui::ComboBox(Panel1, ui::ComboBox::Style::DropDownList);
        // The blank first entry lets the user go back to no choice, as the list style takes no
        // typed text.
        combo->addItem(QString());
        for (const char* item : filter.items)
            combo->addItem(u8(item));
        control = combo;
    }
    control->setObjectName(u8(filter.name));
    ui::setTag(control, 2);
    addPanelControl(u8(filter.label), control);
    return control;
}

// Connects combo boxes and line edits; for other widgets nothing happens. Both signals also fire
// when the program changes the text, so setting a filter from code runs the handler too.
void TListWindow::onChange(QWidget* control, std::function<void()> handler)
{
    auto run = [this, handler = std::move(handler)] { guarded(handler); };
    if (auto* combo = qobject_cast<QComboBox*>(control))
        connect(combo, &QComboBox::currentTextChanged, this, run);
    else if (auto* edit = qobject_cast<QLineEdit*>(control))
        connect(edit, &QLineEdit::textChanged, this, run);
}

grid::Column* TListWindow::addColumn(const lists::ColumnDef& column)
{
    const QString name = u8(column.field);
    grid::Column* col = Tv1->addColumn(name, u8(column.caption), QStringLiteral("v1") + name);
    col->setWidth(column.width);
    col->setVisible(column.visible);
    return col;
}

void TListWindow::reloadCds()
{
    CDS_Main.disableControls();
    // Turns the controls back on at every exit, including the early return below and an exception.
    const auto enable = qScopeGuard([this] { CDS_Main.enableControls(); });
    PrepareCdsFields(ADOQueryMain, CDS_Main);
    CopyQueryToCds(ADOQueryMain, CDS_Main);
    // Without the key field no row can be matched against dropped_, so the copy stays complete.
    if (dropped_.empty() || CDS_Main.fieldIndex(rowKey_) < 0)
        return;
    for (CDS_Main.first(); !CDS_Main.eof();) {
        // Steps on only when the row is kept. After a removal the loop tests the current row
        // again, so two dropped rows in succession are both caught.
        if (dropped_.count(text::trim(CDS_Main.value(rowKey_).asString())))
            CDS_Main.remove();
        else
            CDS_Main.next();
    }
    CDS_Main.first();
}

void TListWindow::runQuery(const std::string& sql, const std::vector<std::pair<std::string, data::Value>>& params)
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
    // Cleared only once the query has opened: if open() throws, the old rows and the dropped keys
    // stay. It must come before reloadCds, or the new result would lose rows dropped earlier.
    dropped_.clear();
    reloadCds();
}

void TListWindow::filterRows()
{
    if (!ADOQueryMain.isActive())
        return;
    // dropped_ is left alone here, so removed rows stay away while the user changes filters.
    ApplyQueryFilter(ADOQueryMain, BuildPanelFilter(Panel1, 1, 2));
    reloadCds();
}

// Removes the current row of CDS_Main, so the caller must stand on the row that spid names. A
// blank key is not remembered, as it would match every row with a blank key.
void TListWindow::dropRow(const std::string& spid)
{
    if (const std::string n = text::trim(spid); !n.empty())
        dropped_.insert(n);
    CDS_Main.remove();
}

void TListWindow::exportRows(const char* title)
{
    if (!ADOQueryMain.isActive() || ADOQueryMain.isEmpty())
        return;
    ExportGridToXls(u8(title), Tv1);
}

void TListWindow::restoreLayout()
{
    // Uses the same name and group as storeLayout, so it finds what that saved.
    LoadGridLayout(u8(layout_.name), *Tv1, u8(layout_.group));
}

void TListWindow::storeLayout()
{
    SaveGridLayout(u8(layout_.name), *Tv1, u8(layout_.group));
}

void TListWindow::FormClose(ui::CloseAction& action)
{
    // Closing frees the window, where the defaults would only minimise or hide it.
    action = ui::CloseAction::Free;
}
