/*
 * Runs the cycle behind a list window: a query fills ADOQueryMain, its rows are rebuilt into
 * CDS_Main, and the grid shows CDS_Main. Panel changes filter the rows already read and rebuild
 * again without SQL. Deleted rows are hidden through a set of keys or, after keepWrittenRows,
 * taken out of a private copy that also receives edits and then replaces the query as the source
 * for filtering. FilterPanel places the controls and wires their signals, and handlers run through
 * RunGuarded.
 */
#include "ListCore.h"

#include "SpecControls.h"
#include "U_RTFun.h"

#include "ui/Utf8.h"

#include <QComboBox>
#include <QVBoxLayout>

namespace frame {

using ui::u8;

// Qt does not support exceptions leaving a slot, so they end here. Only those derived from
// std::exception are caught.
void RunGuarded(const ui::Form& window, const std::function<void()>& handler, const QString& failure)
{
    try {
        handler();
    } catch (const std::exception& e) {
        ShowError(window.application(), failure.isEmpty() ? u8(kHandlerFailed) : failure, e);
    }
}

void ApplyColumns(grid::GridView& view, const std::vector<ColumnSpec>& columns)
{
    for (const ColumnSpec& c : columns)
        AddColumn(view, c)->setReadOnly(true);
}

// ---- FilterPanel

FilterPanel::FilterPanel(ui::Form& window, QWidget* parent, const char* name, PanelLook look)
    : window_(window)
    , panel_(new ui::Panel(parent))
    , grid_(new QGridLayout(panel_))
    , look_(look)
{
    panel_->setObjectName(u8(name));
    grid_->setContentsMargins(8, 6, 8, 6);
    grid_->setHorizontalSpacing(6);
    // Labels and controls take two grid columns each, so with 6 a row they fill columns 0 to 11,
    // and the empty column 12 absorbs the spare width.
    grid_->setColumnStretch(2 * look_.perRow, 1);
}

void FilterPanel::addControl(const QString& label, QWidget* control, int width)
{
    // With 6 a row, the eighth control (count_ = 7) goes to row 1, its label in column 2 and
    // itself in column 3.
    const int row = count_ / look_.perRow;
    const int col = 2 * (count_ % look_.perRow);
    grid_->addWidget(new ui::Label(label, panel_), row, col, Qt::AlignRight);
    grid_->addWidget(control, row, col + 1);
    if (look_.fixedWidth)
        control->setFixedWidth(width);
    else
        control->setMinimumWidth(width);
    ++count_;
}

QWidget* FilterPanel::addFilter(const FilterSpec& filter, std::function<void()> onChangeHandler)
{
    QWidget* control = NewFilterControl(filter, panel_);
    addControl(u8(filter.label), control, filter.width);
    if (onChangeHandler)
        onChange(control, std::move(onChangeHandler));
    return control;
}

ui::Edit* FilterPanel::addEdit(const char* name, const char* label, std::function<void()> onChangeHandler)
{
    // The cast is unchecked: it relies on NewFilterControl making a ui::Edit for a filter without
    // items.
    return static_cast<ui::Edit*>(addFilter({name, label}, std::move(onChangeHandler)));
}

void FilterPanel::onChange(QWidget* control, std::function<void()> handler)
{
    // Captures the window and not this panel object, so the wiring stays valid after the panel
    // object is gone. With the window as context, Qt drops the connection when the window dies.
    // Controls other than combo boxes and line edits are not wired.
    auto run = [&window = window_, handler = std::move(handler)] { RunGuarded(window, handler); };
    if (auto* combo = qobject_cast<QComboBox*>(control))
        QObject::connect(combo, &QComboBox::currentTextChanged, &window_, run);
    else if (auto* edit = qobject_cast<QLineEdit*>(control))
        QObject::connect(edit, &QLineEdit::textChanged, &window_, run);
}

void FilterPanel::onEnter(QLineEdit* edit, std::function<void()> handler)
{
    QObject::connect(edit, &QLineEdit::returnPressed, &window_,
                     [&window = window_, handler = std::move(handler)] { RunGuarded(window, handler); });
}

// ---- ListCore

ListCore::ListCore(ui::Form& window, TDataLink* dataModule, const LayoutFile& layout, PanelLook look)
    : ToolBar1(NewToolBar(&window, dataModule))
    , window_(window)
    , layout_(layout)
    , filters_(window, &window, "Panel1", look)
{
    ADOQueryMain.setConnection(dataModule ? &dataModule->ADOLink : nullptr);
    Panel1 = filters_.panel();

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
    StyleGrid(*Tv1, dataModule);
    // Attached once and for good; later queries change the rows of CDS_Main, not the data set the
    // view points to.
    Tv1->setDataSet(&CDS_Main);
}

ListCore::~ListCore()
{
    // The view is a child of the window and can outlive this object, so it must let go of CDS_Main
    // before that member is destroyed.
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

ui::ToolButton* ListCore::addTool(const char* name, const char* caption, int glyph, std::function<void()> handler)
{
    ui::ToolButton* button = ToolBar1->addButton(u8(name), u8(caption), glyph);
    // The click handler captures this object, so it must live as long as the buttons can be
    // clicked. The failure text is built once: the caption "刷新" gives "刷新失败!".
    QObject::connect(button, &QToolButton::clicked, &window_,
                     [this, handler = std::move(handler), failure = u8(caption) + QStringLiteral("失败!")] {
                         guarded(handler, failure);
                     });
    return button;
}


void ListCore::reloadCds()
{
    RebuildCds(listedRows(), CDS_Main);
    if (dropped_.empty() || CDS_Main.fieldIndex(rowKey_) < 0)
        return;
    ControlsDisabled guard(CDS_Main);
    // remove() brings the next row under the cursor, so next() is called only for rows that stay;
    // calling it after both would skip the row behind each removed one.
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
    runQuery([&](data::Query& query) {
        query.sql().add(sql);
        for (const auto& [name, value] : params)
            query.setParam(name, value);
    });
}

void ListCore::runQuery(const std::function<void(data::Query&)>& build)
{
    // Keys hidden since the last query do not apply to the new rows.
    dropped_.clear();
    if (queryFilter_ == QueryFilter::Drop)
        ADOQueryMain.setFiltered(false);
    Requery(ADOQueryMain, CDS_Main, build);
    if (!keepsRows_)
        return;
    // The copy's fields are made writable, because keepRow stores edited values in them.
    std::vector<data::FieldDef> defs = ADOQueryMain.fieldDefs();
    for (data::FieldDef& d : defs)
        d.readOnly = false;
    kept_.setFields(std::move(defs));
    kept_.appendRowsOf(ADOQueryMain, {});
}

void ListCore::filterRows()
{
    if (!listedRows().isActive())
        return;
    ApplyQueryFilter(listedRows(), BuildPanelFilter(Panel1, 1, 2));
    reloadCds();
}

// The key only finds the row in the hidden set or the copy. What leaves the grid is CDS_Main's
// current row, so the caller must be standing on the row it names. An empty key removes just that
// current row.
void ListCore::dropRow(const std::string& spid)
{
    if (const std::string n = text::trim(spid); !n.empty() && !keepsRows_) {
        dropped_.insert(n);
    } else if (!n.empty()) {
        // findKept may switch the filter off to reach the row, so its state is noted first and
        // restored afterwards.
        const bool filtered = kept_.filtered();
        if (findKept(n))
            kept_.remove();
        if (filtered && !kept_.filtered())
            kept_.setFiltered(true);
    }
    CDS_Main.remove();
}

void ListCore::keepWrittenRows()
{
    // From here listedRows() is the copy, which only runQuery fills, so this belongs before the
    // first query. The filter then acts on the copy, and Drop makes sure the query itself is read
    // unfiltered.
    keepsRows_ = true;
    queryFilter_ = QueryFilter::Drop;
}

// Looks among the filtered rows first, then among all of them. In the second case the filter is
// left off, found or not, and the caller must turn it on again.
bool ListCore::findKept(const std::string& key)
{
    if (!kept_.isActive() || kept_.fieldIndex(rowKey_) < 0)
        return false;
    if (kept_.locate(rowKey_, data::Value(key)))
        return true;
    if (!kept_.filtered())
        return false;
    // A row the filter leaves out since an edit of the filtered text; the
    // caller filters again.
    kept_.setFiltered(false);
    return kept_.locate(rowKey_, data::Value(key));
}

void ListCore::keepRow()
{
    if (!keepsRows_ || CDS_Main.isEmpty() || CDS_Main.fieldIndex(rowKey_) < 0)
        return;
    const bool filtered = kept_.filtered();
    if (!findKept(text::trim(CDS_Main.value(rowKey_).asString())))
        return;
    kept_.edit();
    // Values are matched by position, not by name, so both sets must list their fields in the same
    // order. With 5 and 7 fields, the first 5 are copied.
    for (int i = 0; i < kept_.fieldCount() && i < CDS_Main.fieldCount(); ++i)
        kept_.setValue(i, CDS_Main.value(i));
    kept_.post();
    // Done after the post, so the filter sees the row's new values.
    if (filtered && !kept_.filtered())
        kept_.setFiltered(true);
}

void ListCore::exportRows(const char* title)
{
    // Tests the rows behind the filter, while the export itself takes what the view holds.
    if (!listedRows().isActive() || listedRows().isEmpty())
        return;
    ExportGridToXls(u8(title), Tv1);
}

void ListCore::restoreLayout()
{
    // Takes the name before the group, the reverse of LayoutFile's order. storeLayout passes the
    // same pair, so both address the same layout.
    LoadGridLayout(u8(layout_.name), *Tv1, u8(layout_.group));
}

void ListCore::storeLayout()
{
    SaveGridLayout(u8(layout_.name), *Tv1, u8(layout_.group));
}

}  // namespace frame
