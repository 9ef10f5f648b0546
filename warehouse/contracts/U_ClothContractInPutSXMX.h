// 采购/加工合同录入: the entry form of a purchase or processing contract, its
// header with terms and supplier and its product lines. Opened modally by
// the contract list in one of four modes: new, existing, copy and view.
#pragma once

#include "data/query.h"
#include "grid/gridview.h"
#include "ui/BtnEdit.h"
#include "ui/Controls.h"
#include "ui/Form.h"

#include <QPointer>

class TfrmClothContractInPutSXMX : public ui::Dialog {
    Q_OBJECT
public:
    explicit TfrmClothContractInPutSXMX(ui::Application& app);
    ~TfrmClothContractInPutSXMX() override;

    // Set by the caller before the form is shown.
    int EditState = 0;           // 0 a new contract, 1 an existing one
    QString ContractMainId;      // the contract to show; after a save, the saved one
    int CopyContract = 0;        // 1: the contract is the template of a new one

    ui::ToolBar* ToolBar1;
    ui::ToolButton* TBSave;
    ui::ToolButton* TBClose;
    ui::ScrollBox* ScrollBox1;
    ui::Edit* ConNo;
    ui::ComboBox* ConType;
    ui::TBtnEditA* ConTypeOther;
    ui::DateTimePicker* QDTime;
    ui::DateTimePicker* DLYDate;
    ui::TBtnEditA* FactoryNoName;
    ui::TBtnEditA* CompanyName;
    ui::TBtnEditA* JieSuanNote;
    ui::TBtnEditA* PRTZhiLiang;
    ui::TBtnEditA* QtyNote;
    ui::TBtnEditA* PayMent;
    ui::Label* Label7;           // 交期说明
    ui::Label* Label9;           // 不可抗力及风险承担
    ui::Label* Label10;          // 违约责任
    ui::Label* Label13;          // 备    注：
    ui::Memo* JiaoHuoNote;
    ui::Memo* NoKangLiNote;
    ui::Memo* WeiYueNote;
    ui::Memo* Note;
    ui::Panel* Panel1;           // 每匹数量 of the production order
    ui::Edit* ClothOneQty;
    ui::Edit* MPRTOneQty;
    ui::ComboBox* OneQtyUnit;
    ui::ToolBar* ToolBar2;
    ui::ToolButton* ToolButton1; // 增行
    ui::ToolButton* ToolButton2; // 删行
    grid::GridView* Tv1;
    grid::Column* v1Column1;     // C_CodeName, button
    grid::Column* v1Column3;     // C_Code
    grid::Column* v1Price;
    data::DataSet Order_Sub;
    data::Query ADOQueryMain;
    data::Query ADOQueryTemp;
    data::Query ADOCmd;

    void InitData();
    bool SaveData();

    void TBSaveClick();
    void TBCloseClick();
    void ConNoExit();
    void ToolButton1Click();
    void ToolButton2Click();
    void FactoryNoNameBtnClick();
    void CompanyNameBtnClick();
    void ConTypeOtherBtnClick();
    void Label7DblClick();
    void Label9DblClick();
    void Label10DblClick();
    void Label13DblClick();
    void v1Column1PropertiesButtonClick();
    void v1Column3PropertiesEditValueChanged();

protected:
    void FormShow() override;

private:
    void buildHeader();
    void buildLines();
    void pickFromList(ui::TBtnEditA* edit, const char* key, const char* title, bool fillScreen = false);
    void appendFromList(ui::Memo* memo, const char* key, const char* title);
    // The production order whose OrderNo is the contract number, on
    // ADOQueryTemp; false when there is none.
    bool openOrder();
    void takeOrderTexts(bool withProduct);
    void fillOrderPanel();
    bool checkInput();
    template <class F>
    void guarded(F&& handler);
};

extern QPointer<TfrmClothContractInPutSXMX> frmClothContractInPutSXMX;
