// The entry editors of the warehouses: one modal window in which a clerk
// enters movement lines (receipts or issues) of one warehouse and saves them
// in one transaction. Six members share it; an EditorKind row says what sets
// one apart (toolbar, columns, checks, load statement, replace boxes, layout
// file, line kind of the movement-line service).
//
// The window: ToolBar1 (TBSave, TBAdd, TBDel, TBClose and, where the member
// has them, ToolButton1 / ToolButton2 for 多行新增 and 一键替换), the grid
// cxGrid2 with its view Tv1 over CDS_Sub, footer sums of 匹数 and 数量, the
// queries ADOQueryCmd (writes, its connection carries the transaction) and
// ADOQueryTemp (reads) on the shared connection, and the replace panel
// Panel4 where the member has replace boxes.
//
// Opening (the receipt and issue lists):
//
//     TfrmSXCKInPut editor(frame::application());
//     editor.EditSPID = "";                  // new entry; or the trimmed SPID of one stored line
//     editor.TBAdd->setVisible(false);       // for a stored line: no 新增, no 删除
//     editor.TBDel->setVisible(false);
//     editor.showModal();                    // always ends with Cancel
//
// The list shows saved lines after its next 刷新 (关闭 and the close box both
// end with Cancel).
//
// What a member adds: its TBAddClick (receipts: today's line or a copy;
// issues: lines from the stock picker), its column buttons (onButton), and
// where needed the hooks below (receivable writer, transfer step, delete
// pre-check, mouse-press locks, 多行新增).
#pragma once

#include "CatalogPicker.h"
#include "MovementLines.h"

#include "frame/Specs.h"

#include "data/query.h"
#include "grid/gridview.h"
#include "ui/Controls.h"
#include "ui/Form.h"

#include <QGroupBox>
#include <QSize>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace entry {

// What a tool button of the toolbar does.
enum class Tool { Save, Add, Delete, Close, MultiAdd, Replace };

struct ToolDef {
    const char* name;     // objectName: TBSave, ToolButton1, ...
    const char* caption;
    int glyph;            // frame::Glyph
    Tool tool;
};

// How a line's cell is entered.
enum class Entry {
    Shown,        // shown, never typed (filled by the editor or a picker)
    Typed,        // free text or number
    Date,         // date without time
    List,         // fixed drop-down list of `items`
    Button,       // read-only text with a button (only the button fills it)
    ButtonTyped,  // typed text with a button
};

// A column of an editor: its grid look, how its cell is entered, whether
// the save writes it (tag 2) and the items of a list.
struct EditorColumn {
    frame::ColumnSpec column;   // named: handlers are named after the column
    Entry entry;
    bool saved;
    QStringList items = {};
};

// The column table of a family of three members (grey cloth, outsourced
// processing, awaiting inspection): one row per column, one cell per
// member; a member without the column has an absent cell. The row holds
// what the members share, a cell the caption, entry and visibility of one.
struct MemberCell {
    bool present;
    const char* caption = nullptr;
    Entry entry = Entry::Shown;
    bool saved = false;
    QStringList items = {};
    bool visible = true;
};

struct MemberRow {
    MemberRow(const char* name, const char* field, std::array<MemberCell, 3> memberCells,
              frame::Footer footer = frame::Footer::None, int width = 80)
        : column{.field = field, .caption = nullptr, .width = width, .footer = footer, .name = name}
        , cells(std::move(memberCells))
    {
    }

    frame::ColumnSpec column;   // without caption: the cell's
    std::array<MemberCell, 3> cells;
};

inline const MemberCell kAbsent{false};

inline MemberCell cell(const char* caption, Entry entry, bool saved, QStringList items = {})
{
    return MemberCell{true, caption, entry, saved, std::move(items)};
}

// The cells of a field whose caption is each warehouse's own (absent where
// its windows have none), entered in each member as its entry says.
std::array<MemberCell, 3> CaptionedCells(const char* FieldCaptions::*caption, std::array<Entry, 3> entries,
                                         bool saved);
inline std::array<MemberCell, 3> CaptionedCells(const char* FieldCaptions::*caption, Entry entry, bool saved)
{
    return CaptionedCells(caption, {entry, entry, entry}, saved);
}

// The entry editor's pick list of a warehouse's movement types.
QStringList EntryTypes(Store store, MovementTypes StoreInfo::*types);

// The member's columns (0, 1 or 2), in the table's order.
std::vector<EditorColumn> MemberColumns(const std::vector<MemberRow>& rows, int member);

// A check before saving: the first line (in data-set order) for which
// `applies` holds and whose `field` is missing becomes the focused line, and
// the message (caption "提示") stops the save. Without a field, a line fails
// when `applies` holds.
enum class Missing {
    Blank,  // null, or a text of blanks
    Null,   // null only
};

struct LineCheck {
    const char* field;
    const char* message;
    std::function<bool(const data::DataSet& line)> applies = {};
    Missing missing = Missing::Blank;
};

// One box of the 一键替换 panel: its column takes the focused line's value.
enum class ReplaceValue { Text, Whole, Number };

struct ReplaceBox {
    const char* caption;
    const char* field;
    ReplaceValue value;
};

// The table of differences of one member.
struct EditorKind {
    const char* objectName;                 // frmSXCKInPut
    const char* caption;                    // 坯布入库
    const movement::LineKind& line;         // numbering, fixed columns, parcel check, receivable rows
    std::vector<ToolDef> tools;             // the toolbar, in order
    std::vector<EditorColumn> columns;      // the grid, in order
    std::vector<const char*> loadSql;       // every column of the line with :SPID, plus companions
    std::vector<LineCheck> checks;          // in order
    std::vector<ReplaceBox> replaceBoxes;   // 一键替换 (empty: no panel)
    const char* layoutName;                 // in the warehouse's layout folder
};

// A value the focused line takes from a picker's chosen row.
struct Fill {
    const char* line;    // field of CDS_Sub
    const char* chosen;  // field of the picker's row
};

// A custom item list (KH_ZDY) opened from a column button.
struct ListPick {
    const char* key;      // ListKey
    const char* title;    // ListTitle
    bool showNote = false;
    const char* nameCaption = nullptr;
    const char* noteCaption = nullptr;
};

}  // namespace entry

class TEntryEditor : public ui::Dialog {
    Q_OBJECT
public:
    ~TEntryEditor() override;

    QString EditSPID;                // the stored line to open; empty for a new entry

    ui::ToolBar* ToolBar1;
    ui::ToolButton* TBSave;
    ui::ToolButton* TBAdd;
    ui::ToolButton* TBDel;
    ui::ToolButton* TBClose;
    ui::ToolButton* ToolButton1 = nullptr;   // where the member has it
    ui::ToolButton* ToolButton2 = nullptr;
    grid::GridView* Tv1;             // the grid cxGrid2 and its view
    data::DataSet CDS_Sub;
    data::Query ADOQueryCmd;
    data::Query ADOQueryTemp;

    // The 一键替换 panel (null where the member has no replace boxes).
    ui::Panel* Panel4 = nullptr;
    ui::Image* Image2 = nullptr;     // hides the panel
    QGroupBox* GroupBox1 = nullptr;  // "替换字段"
    std::vector<ui::CheckBox*> ReplaceChecks;   // in the order of the kind's boxes
    ui::Button* Button1 = nullptr;   // 全选
    ui::Button* Button2 = nullptr;   // 确定

    const entry::EditorKind& kind() const { return kind_; }
    grid::Column* column(const char* name) const;   // by objectName

    // Handlers under their names.
    virtual void TBAddClick() = 0;
    void TBSaveClick();
    void TBDelClick();
    void TBCloseClick();
    void ReplaceClick();             // shows Panel4
    void Image2Click();
    void Button1Click();
    void Button2Click();
    // Writes every line; false after a failure it has reported.
    bool SaveData();

protected:
    TEntryEditor(ui::Application& app, const entry::EditorKind& kind);

    void FormShow() override;                 // layout, then the line of EditSPID
    void FormClose(ui::CloseAction& action) override;
    // Esc closes as 关闭 does, after asking when lines are not saved (an
    // open cell editor takes its Esc itself: the cell's edit is cancelled).
    void keyPressEvent(QKeyEvent* event) override;

    // ---- hooks of the members
    virtual void MultiAddClick() {}           // 多行新增
    virtual void Tv1MouseDown() {}            // a mouse press on the grid
    // After the line's parcel passed (the transfer step); a refusal ends
    // the save with its messages.
    virtual frame::Outcome afterParcel(const movement::SavedLine&) { return {}; }
    // The automatic receivable line of the current line (a line of the
    // kind's receivableType); a refusal ends the save with its messages and
    // "保存异常!".
    virtual frame::Outcome writeReceivable() { return {}; }
    // Before the delete question of a stored line; false stops the delete.
    virtual bool beforeDeleteQuestion(const std::string& /*number*/) { return true; }

    // ---- pieces for the members
    void onButton(const char* columnName, std::function<void()> handler);
    // Key columns that cannot take the focus (so neither typing nor their
    // button changes them).
    void setColumnsLocked(const std::vector<const char*>& fields, bool locked);
    // A button column stops accepting edits: no typing, no button.
    void stopEditing(const char* field);
    // Appends a line and lets fill write it; the line is posted.
    void appendLine(const std::function<void(data::DataSet& line)>& fill);
    // The focused line in edit state (a new line on an empty grid).
    data::DataSet& editFocusedLine();
    // Pickers opened from a column button: after OK, and only then, the
    // focused line takes the chosen values (trimmed) and stays in edit state.
    bool pickCatalog(Catalog which, const std::vector<entry::Fill>& fills);
    bool pickOrderLine(const std::vector<entry::Fill>& fills);
    bool pickCustomList(const entry::ListPick& list, const char* lineField);
    // Runs the kind's checks; false after the message of the first failure.
    bool checkLines();
    void message(const char* text);

private:
    void buildToolBar();
    void buildGrid();
    void buildReplacePanel();
    void loadLines();
    void columnButton(grid::Column* column);

    // Whether the lines changed since they were loaded or last saved.
    struct LinesWatch : data::DataSetObserver {
        bool changed = false;
        void dataSetChanged(data::DataSet&) override { changed = true; }
        void recordChanged(data::DataSet&, int) override { changed = true; }
    };
    bool holdsUnsavedLines() const;

    const entry::EditorKind& kind_;
    std::map<QString, std::function<void()>> buttons_;
    LinesWatch watch_;
};
