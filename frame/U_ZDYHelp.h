// The custom item list window (KH_ZDY): pick one item of a list, or add,
// rename and delete items first; every change is written when its cell edit
// is committed. TZDYListWindow holds what the single-pick window and the
// multi-pick window (U_ZDYHelpSel) share; a Variant gives their differences.
//
// Callers create the window, set ListKey and ListTitle (and where needed the
// other public fields), show it modally and, after an OK result, read the
// current row of ClientDataSet1 (ZdyName, trimmed).
#pragma once

#include "Outcome.h"

#include "data/query.h"
#include "grid/gridview.h"
#include "ui/Controls.h"
#include "ui/Form.h"

#include <QPointer>
#include <QString>

#include <functional>

#include <string>

class TZDYListWindow : public ui::Dialog {
    Q_OBJECT

public:
    // How one window of the family differs from the other.
    struct Variant {
        const char* objectName;
        const char* pickCaption;      // ToolButton1
        int pickGlyph;
        bool multiPick;               // tick column V1Column1, grid editable from the start
        bool pinyinColumn;            // the list is read with ZJM; the filter looks at ZDYName, Note, ZJM
        bool detailColumns;           // V1ZdyFlag, V1HelpType, V1ZdyStr1 to V1ZdyStr5
        bool storeLayoutOnEveryClose; // else only TBClose stores it
        bool spareColumns = true;     // with detailColumns: V1ZdyStr1 to V1ZdyStr5
        bool storeLayoutOnPick = false;  // ToolButton1 stores the layout too
        // Set: the window reads and writes on a connection of its own
        // (ADOConnection1), opened with this text when the window is made;
        // a failure there shows nothing, a failing load at show time is
        // reported and the pick abandoned.
        std::function<std::string()> ownConnectionString = {};
        bool ownImages = false;       // toolbar glyphs from its own QuorinImgList
    };

    TZDYListWindow(ui::Application& app, const Variant& variant);
    ~TZDYListWindow() override;

    QString ListKey;        // Type of the items, ZDYNo of the header row
    QString ListTitle;      // caption, ZDYName of a new header row
    QString ItemNote;       // Note written whenever an item's name is saved
    QString ListMainType;   // MainType filter and value (empty: none)

    ui::ToolBar* ToolBar1;
    ui::ToolButton* ToolButton1;
    ui::ToolButton* TBAdd;
    ui::ToolButton* TBDel;
    ui::ToolButton* TBEdit;
    ui::ToolButton* TBSave;
    ui::ToolButton* TBClose;
    ui::Panel* Panel1;
    ui::Label* Label1;
    ui::Edit* ZDYName;
    ui::Label* Label2;
    grid::GridView* TV1;
    grid::Column* V1Code;
    grid::Column* V1Column1;      // multi-pick window only
    grid::Column* V1OrderNo;
    grid::Column* V1Name;
    grid::Column* V1Note;
    grid::Column* V1ZdyFlag;      // single-pick window only, as the five below
    grid::Column* V1HelpType;
    grid::Column* V1ZdyStr1;
    grid::Column* V1ZdyStr2;
    grid::Column* V1ZdyStr3;
    grid::Column* V1ZdyStr4;
    grid::Column* V1ZdyStr5;

    data::Connection ADOConnection1;  // the window's own, when its variant has one
    ui::ImageList* QuorinImgList = nullptr;  // its own glyphs, when its variant has them
    data::Query ADOQueryMain;     // the list
    data::Query ADOQueryTemp;     // look-ups
    data::Query ADOQueryCmd;      // writes
    data::DataSet ClientDataSet1; // the rows the grid shows

protected:
    void FormShow() override;
    void FormClose(ui::CloseAction& action) override;

    void InitGrid();
    QString layoutName() const;
    void storeLayout();

private:
    void buildControls();
    void addColumns();

    void ToolButton1Click();
    void TBAddClick();
    void TBEditClick();
    void TBDelClick();
    void TBCloseClick();
    void TV1DblClick();
    void TV1Enter();
    void ZDYNameChange();
    void TV1EditCommitted(grid::Column* column);

    void V1NamePropertiesEditValueChanged();
    // Done, or refused with the messages to show once the transaction is
    // over.
    frame::Outcome saveItemName(const std::string& name, std::string& number);
    void keepSavedItem(const std::string& name, const std::string& number);
    void saveCell(grid::Column* column);
    bool itemExists(const std::string& number);
    void applyRowFilter(const std::string& condition);
    void makeGridEditable();
    void focusFilter();

    const Variant& variant_;
};

class TfrmZDYHelp : public TZDYListWindow {
    Q_OBJECT

public:
    // The warehouse module's window; a module with its own window passes
    // its variant.
    explicit TfrmZDYHelp(ui::Application& app, const Variant& variant = StandardVariant());
    static const Variant& StandardVariant();

    bool ShowNoteColumn = false;
    bool ShowOrderNoColumn = false;
    bool ShowFlagColumn = false;
    bool PickOnly = false;      // leaves only 选择 and 关闭

protected:
    void FormShow() override;
};

extern QPointer<TfrmZDYHelp> frmZDYHelp;
