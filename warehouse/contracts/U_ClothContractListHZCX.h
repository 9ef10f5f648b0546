// 采购合同: the lines of the purchase and processing contracts by creation
// date or contract number; opens the entry form for a contract, deletes
// lines, exports the list and previews a contract's print. A caller shows
// it modally and makes the buttons it offers visible first.
#pragma once

#include "ListWindow.h"

#include <QPointer>

class TfrmClothContractListHZCX : public TListWindow {
    Q_OBJECT
public:
    TfrmClothContractListHZCX(ui::Application& app, QWidget* owner);

    ui::ToolButton* TBRafresh;
    ui::ToolButton* TBFind;
    ui::ToolButton* TBAdd;        // hidden until a caller offers it, as the five below
    ui::ToolButton* TBEdit;
    ui::ToolButton* ToolButton1;  // 复制
    ui::ToolButton* ToolButton2;  // 查看
    ui::ToolButton* TBDel;
    ui::ToolButton* TBExport;
    ui::ToolButton* TBPrint;
    ui::ToolButton* TBClose;
    ui::DateTimePicker* BegDate;
    ui::DateTimePicker* EndDate;
    ui::Edit* ConNo;
    ui::Edit* C_Code;
    ui::Edit* FactoryNoName;
    ui::ComboBox* ConType;
    data::Query ADOQueryCmd;
    data::Query ADOQueryTemp;
    data::DataSet CDS_PRT;        // the rows of the contract printed

    void InitForm();
    void InitGrid();
    void TBRafreshClick();
    void TBFindClick();
    void ConNoChange();
    void conPress();
    void TBAddClick();
    void TBEditClick();
    void ToolButton1Click();
    void ToolButton2Click();
    void TBDelClick();
    void TBExportClick();
    void TBPrintClick();
    void TBCloseClick();

protected:
    void FormShow() override;

private:
    void openEntry(int editState, bool current, int copy, bool view);
    bool hasRows() const;
};

extern QPointer<TfrmClothContractListHZCX> frmClothContractListHZCX;
