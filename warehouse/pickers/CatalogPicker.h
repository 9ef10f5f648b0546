// The catalog pickers: one window over KH_Zdy_Attachment per kind of entry
// (suppliers, customers, products). A double click chooses the focused row;
// the caller then reads the current row of CDS_HZ.
#pragma once

#include "data/query.h"
#include "grid/gridview.h"
#include "ui/Controls.h"
#include "ui/Form.h"

#include <QSize>
#include <QStringList>

#include <utility>
#include <vector>

enum class Catalog { Suppliers, Customers, Products };

// What sets the pickers apart.
struct CatalogKind {
    const char* objectName;
    const char* caption;
    std::vector<const char*> sql;          // the load statement's lines
    QSize size;
    bool centred;
    bool maximised;
    bool exportButton;                     // "导出"
    const char* codeLabel;                 // ZdyCode
    const char* nameLabel;                 // ZdyName
    const char* typeLabel;                 // DEFstr5
    QStringList typeItems;                 // empty: a substring edit; else an equality list
    std::vector<std::pair<const char*, const char*>> columns;   // field, caption
    const char* headerStyle;
    bool nameReadOnly;                     // ZdyName refuses typing (it never takes the focus)
    bool chooseAnywhere;                   // a double click anywhere on the view chooses, else on a cell
    bool headerSorting;
    const char* layoutGroup;
    const char* layoutName;
};

// The table of the three kinds.
const CatalogKind& catalogKind(Catalog which);

class TCatalogPicker : public ui::Dialog {
    Q_OBJECT
public:
    ~TCatalogPicker() override;

    ui::ToolBar* ToolBar1;
    ui::ToolButton* TBRafresh;
    ui::ToolButton* ToolButton2;        // "过滤"
    ui::ToolButton* ToolButton1;        // "导出"; null where the kind has none
    ui::ToolButton* TBClose;
    ui::Panel* Panel1;
    ui::Edit* ZdyCode;
    ui::Edit* ZdyName;
    QWidget* DEFstr5;                   // ui::Edit or ui::ComboBox
    data::Query ADOQueryMain;
    data::DataSet CDS_HZ;
    grid::GridView* Tv2;                // the grid cxGrid2 and its view

    void InitGrid();
    void TBRafreshClick();
    void ToolButton2Click();
    void ZdyNameChange();
    void Tv2DblClick();                 // a double click anywhere (suppliers)
    void Tv2CellDblClick() { Tv2DblClick(); }   // on a cell (customers, products)
    void ToolButton1Click();
    void TBCloseClick();

    const CatalogKind& kind() const { return kind_; }

protected:
    TCatalogPicker(ui::Application& app, Catalog which);
    void FormShow() override;

private:
    const CatalogKind& kind_;
};
