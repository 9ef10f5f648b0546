// The catalog pickers: one window over KH_Zdy_Attachment per kind of entry
// (suppliers, customers, products), on the list skeleton. A double click
// chooses the focused row; the caller then reads the current row of CDS_HZ.
#pragma once

#include "PickerWindow.h"

#include "frame/ListCore.h"

#include "data/query.h"
#include "grid/gridview.h"
#include "ui/Controls.h"
#include "ui/Form.h"

#include <QSize>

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
    std::vector<frame::FilterSpec> filters;   // ZdyCode, ZdyName, DEFstr5
    std::vector<frame::ColumnSpec> columns;
    const char* headerStyle;
    bool nameReadOnly;                     // ZdyName refuses typing (it never takes the focus)
    bool chooseAnywhere;                   // a double click anywhere on the view chooses, else on a cell
    bool headerSorting;
    frame::LayoutFile layout;
};

// The table of the three kinds.
const CatalogKind& catalogKind(Catalog which);

class TCatalogPicker : public TPickerWindow {
    Q_OBJECT
public:
    ~TCatalogPicker() override;

    ui::ToolButton* TBRafresh;
    ui::ToolButton* ToolButton2;        // "过滤"
    ui::ToolButton* ToolButton1;        // "导出"; null where the kind has none
    ui::ToolButton* TBClose;
    ui::Edit* ZdyCode;
    ui::Edit* ZdyName;
    QWidget* DEFstr5;                   // ui::Edit or ui::ComboBox
    data::DataSet& CDS_HZ;
    grid::GridView* Tv2;                // the grid cxGrid2 and its view (Tv1 renamed)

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
    void chooseRow() override { Tv2DblClick(); }

private:
    const CatalogKind& kind_;
};
