// The receipt and issue lists of the warehouses: the movement lines of one
// warehouse and one direction within a date range, narrowed by the filter
// panel, opened in the warehouse's entry editor for new and stored lines,
// deleted after the checks that keep parcels, transfer pairs and automatic
// receivable lines whole, and exported to Excel. One window class; each
// list is a row of differences held by its own unit.
#pragma once

#include "ListWindow.h"
#include "MovementLines.h"

#include <QAction>
#include <QScopeGuard>
#include <QPointer>

#include <memory>
#include <string>
#include <vector>

class TEntryEditor;

namespace movelist {

enum class Family { Receipts, Issues };

// Creates the list's entry editor and holds it in the editor's unit
// variable while it lives. catalogMode: the grey-cloth receipt editor's
// CatalogMode (empty for a stored line and in the other editors).
using EditorFactory = std::unique_ptr<TEntryEditor> (*)(ui::Application& app, const QString& catalogMode);

// The factory of an editor that takes nothing but the application.
template <class E, QPointer<E>* unitVariable>
std::unique_ptr<TEntryEditor> makeEditor(ui::Application& app, const QString& /*catalogMode*/)
{
    auto editor = std::make_unique<E>(app);
    *unitVariable = editor.get();
    return editor;
}

struct ListKind {
    Family family;
    Store store;
    const char* caption;          // while the window is built; the export sets the host's
    const char* layoutName;       // in the warehouse's layout folder
    const char* exportTitle;
    EditorFactory editor;
    bool catalogMode = false;               // keeps a copy of ProductCatalogMode for new entries
    // The register rows a delete takes, the inspection check; a transfer
    // issue takes the rows of its stored PYID.
    movement::DeleteRule onDelete = {.pair = movement::PairOnDelete::OfStoredPYID};
    bool ticks = false;                     // the 选择 column with 全选 / 全弃
    bool spidEveryChange = false;           // every change of SPID filters (else: blank or 4 and more)
    const char* quietFilter = nullptr;      // a filter control whose change runs nothing
};

// The list statement, added to the query with its parameters: the lines of
// the list's warehouse and direction from the day of `begin` to before the
// day of `end`. The grid columns and the filter controls.
void listQuery(data::Query& query, const ListKind& def, const text::DateTime& begin, const text::DateTime& end);
std::vector<lists::ColumnDef> columns(const ListKind& def);
std::vector<lists::FilterControl> filters(const ListKind& def);

}  // namespace movelist

class TMovementList : public TListWindow {
    Q_OBJECT
public:
    TMovementList(ui::Application& app, QWidget* owner, const movelist::ListKind& def);

    const movelist::ListKind& definition() const { return def_; }

    // Runs the list statement over the date range and refills CDS_Main.
    void InitGrid();

    void TBRafreshClick();
    void TBFindClick();
    void SPIDChange();
    void SPSpecChange();
    void FactoryNameChange();
    void SPNameChange();
    void TBAddClick();
    void TBEditClick();
    void TBDelClick();
    void TBExportClick();
    void TBCloseClick();
    // The 选择 ticks (lists with ticks only).
    void Tv1MouseDown();
    void N1Click();
    void N2Click();

    ui::ToolButton* TBRafresh;
    ui::ToolButton* TBFind;
    ui::ToolButton* TBAdd;
    ui::ToolButton* TBEdit;
    ui::ToolButton* TBDel;
    ui::ToolButton* TBExport;
    ui::ToolButton* TBClose;
    ui::DateTimePicker* BegDate;
    ui::DateTimePicker* EndDate;
    ui::PopupMenu* PopupMenu1 = nullptr;
    QAction* N1 = nullptr;
    QAction* N2 = nullptr;
    data::Query ADOQueryCmd;
    data::Query ADOQueryTemp;

protected:
    void FormShow() override;

private:
    void buildFilters();
    void buildColumns();
    void buildTicks();
    // Opens the editor for a new entry or on the stored line of the number;
    // queries again only when the editor ends with OK.
    void openEditor(const std::string& spid, bool stored);
    bool refusesEdit(const std::string& spid, const std::string& crType);

    const movelist::ListKind& def_;
    const std::string accessMode_;
    const std::string catalogMode_;
};
