/*
 * Lets the user enter, change or copy a contract: header controls in ScrollBox1, lines in the
 * dataset Order_Sub behind the grid Tv1. FormShow reads ContractMainId, EditState and
 * CopyContract, so these must be set before the window is shown. Edits stay in Order_Sub until
 * TBSaveClick checks them and SaveData passes them to SaveContract; deleting a stored line is the
 * exception and reaches the database at once. Order lookups share ADOQueryTemp: openOrder leaves
 * the order's row there, and takeOrderTexts and fillOrderPanel read it before the query is used
 * for something else.
 */
#include "U_ClothContractInPutSXMX.h"

#include "ContractService.h"
#include "U_GYSSelList.h"

#include "U_DataLink.h"

#include "frame/DataModule.h"
#include "frame/SpecControls.h"
#include "frame/U_RTFun.h"
#include "frame/U_ZDYHelp.h"
#include "frame/U_ZDYHelpSel.h"
#include "text/text.h"
#include "ui/Utf8.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include <cstdlib>

QPointer<TfrmClothContractInPutSXMX> frmClothContractInPutSXMX;

namespace {

using data::Value;
using text::trim;

using ui::u8;
// Trims as well as converts, so a field holding just spaces counts as empty in the checks, and
// keys reach the database without stray blanks.
std::string str(const QString& s) { return trim(s.toStdString()); }

constexpr char kCaption[] = "提示";
// FormShow loads and TBCloseClick stores the grid layout under this group and name. With either
// one changed, layouts already stored are no longer found.
constexpr char kLayoutGroup[] = "采购加工合同";
constexpr char kLayoutName[] = "采购加工合同录入11";
// Name and code are the same column, so the type is identified by its text alone.
constexpr char kTypeItems[] = "select ZdyName Name,ZdyName Code from KH_Zdy where TYpe='JGGX'";

using frame::Footer;

// The line columns; a blank cell of a blank-as-0 column is saved as 0.
const frame::ColumnSpec kLineColumns[] = {
    {.field = "C_Code", .caption = "产品编号", .width = 90, .name = "v1Column3"},
    {.field = "C_CodeName", .caption = "产品名称", .width = 120, .name = "v1Column1"},
    {"C_Spec", "规格型号", 110},
    {"JGGY", "工艺", 110},
    {.field = "MFQty", .caption = "门幅(CM)", .width = 70, .blankIsZero = true},
    {"MF", "门幅说明", 80},
    {.field = "KZQty", .caption = "克重(GSM)", .width = 70, .blankIsZero = true},
    {"KZ", "克重说明", 80},
    {"C_CF", "成份", 110},
    {.field = "Price", .caption = "单价", .width = 70, .blankIsZero = true},
    {.field = "C_Qty", .caption = "数量", .width = 80, .footer = Footer::Sum, .blankIsZero = true},
    {.field = "PS", .caption = "匹/包数", .width = 60, .blankIsZero = true},
    {"C_Unit", "数量单位", 65},
    {"C_Note", "其他要求", 140},
};

const char* const kUnits[] = {"M", "Y", "Kg", "匹", "缸", "套"};

// The number a text of the order starts with ("147cm" gives 147); null
// when it starts with none.
Value leadingNumber(const std::string& text)
{
    // strtod skips leading blanks, stops at the first character that does not fit and reports
    // where. If it has not moved past the start there was no number, which is kept apart from a
    // real 0. A range such as "150-155" gives 150.
    const char* begin = text.c_str();
    char* end = nullptr;
    const double v = std::strtod(begin, &end);
    return end == begin ? Value() : Value(v);
}

}  // namespace

// Runs a handler and turns an exception into an error box. Qt does not support exceptions that
// leave a slot, so a new handler that touches the database should be connected through this too.
template <class F>
void TfrmClothContractInPutSXMX::guarded(F&& handler)
{
    try {
        handler();
    } catch (const std::exception& e) {
        ShowError(application(), u8(kHandlerFailed), e);
    }
}

TfrmClothContractInPutSXMX::TfrmClothContractInPutSXMX(ui::Application& app)
    : ui::Dialog(app)
{
    setObjectName(QStringLiteral("frmClothContractInPutSXMX"));
    setCaption(u8("采购/加工合同录入"));
    resize(1180, 720);
    // The data module must exist before the window is built: its connection is taken here, its
    // images and grid styles further down. All three queries share that one connection.
    for (data::Query* q : {&ADOQueryMain, &ADOQueryTemp, &ADOCmd})
        q->setConnection(&DataLink_Corvessa->ADOLink);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ToolBar1 = new ui::ToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setImages(DataLink_Corvessa->QuorinImgList);
    TBSave = ToolBar1->addButton(QStringLiteral("TBSave"), u8("保存"), frame::GlyphSave);
    TBClose = ToolBar1->addButton(QStringLiteral("TBClose"), u8("关闭"), frame::GlyphClose);
    connect(TBSave, &QToolButton::clicked, this, [this] { guarded([this] { TBSaveClick(); }); });
    connect(TBClose, &QToolButton::clicked, this, [this] { guarded([this] { TBCloseClick(); }); });
    layout->addWidget(ToolBar1);

    // ScrollBox1 is created in buildHeader, and ToolBar2 and Tv1 in buildLines, so each builder
    // has to run before its widgets go into the layout. The grid is added last with stretch 1 and
    // takes the spare height.
    buildHeader();
    layout->addWidget(ScrollBox1);
    buildLines();
    layout->addWidget(ToolBar2);
    layout->addWidget(Tv1, 1);
}

TfrmClothContractInPutSXMX::~TfrmClothContractInPutSXMX()
{
    // Tv1 is a child widget and is deleted by the QWidget destructor, after this class's own
    // members are gone. Detaching it here keeps it from reaching for Order_Sub at that point.
    Tv1->setDataSet(nullptr);
}

void TfrmClothContractInPutSXMX::buildHeader()
{
    ScrollBox1 = new ui::ScrollBox(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setWidgetResizable(true);
    ScrollBox1->setMinimumHeight(330);
    QWidget* box = ScrollBox1->content();
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(10, 8, 10, 8);
    grid->setHorizontalSpacing(8);

    int labels = 0;
    auto label = [&](const char* caption, int row, int col) {
        auto* l = new ui::Label(u8(caption), box);
        l->setObjectName(QStringLiteral("Label%1").arg(++labels));
        grid->addWidget(l, row, col, Qt::AlignRight | Qt::AlignTop);
        return l;
    };
    auto place = [&](QWidget* w, const char* name, int row, int col, int span = 1) {
        w->setObjectName(u8(name));
        grid->addWidget(w, row, col, 1, span);
    };
    // With readOnly the user can fill the field through its button alone, as for the supplier;
    // without it, typed text is accepted beside the picked one.
    auto btnEdit = [&](const char* name, int row, int col, bool readOnly, const char* hint = nullptr) {
        auto* e = new ui::TBtnEditA(box);
        e->setReadOnly(readOnly);
        if (hint)
            ui::setHint(e, u8(hint));
        place(e, name, row, col);
        return e;
    };
    auto memo = [&](const char* name, int row, int col) {
        auto* m = new ui::Memo(box);
        m->setFixedHeight(64);
        place(m, name, row, col, 3);
        return m;
    };

    label("订 单 号：", 0, 0);
    ConNo = new ui::Edit(box);
    place(ConNo, "ConNo", 0, 1);
    connect(ConNo, &QLineEdit::textEdited, this, [this](const QString& typed) {
        // setText moves the cursor to the end, so typing in the middle of a number would jump
        // without the saved position. textEdited reports the user's typing and not setText, so
        // this does not call itself again.
        const int at = ConNo->cursorPosition();
        ConNo->setText(typed.toUpper());
        ConNo->setCursorPosition(at);
    });
    // Fires on Enter or when the field loses focus, so the order is looked up once per finished
    // entry and not at each key.
    connect(ConNo, &QLineEdit::editingFinished, this, [this] { guarded([this] { ConNoExit(); }); });
    label("工序名称：", 0, 2);
    ConType = new ui::ComboBox(box, ui::ComboBox::Style::DropDownList);
    place(ConType, "ConType", 0, 3);
    label("合同类型", 0, 4);
    ConTypeOther = btnEdit("ConTypeOther", 0, 5, true);
    connect(ConTypeOther, &ui::TBtnEditA::OnBtnClick, this, [this] { guarded([this] { ConTypeOtherBtnClick(); }); });

    label("签订日期：", 1, 0);
    QDTime = new ui::DateTimePicker(box);
    QDTime->setShowCheckbox(true);
    place(QDTime, "QDTime", 1, 1);
    label("交货日期：", 1, 2);
    DLYDate = new ui::DateTimePicker(box);
    DLYDate->setShowCheckbox(true);
    place(DLYDate, "DLYDate", 1, 3);
    label("供 应 商：", 1, 4);
    FactoryNoName = btnEdit("FactoryNoName", 1, 5, true, "FactoryNo");
    connect(FactoryNoName, &ui::TBtnEditA::OnBtnClick, this, [this] { guarded([this] { FactoryNoNameBtnClick(); }); });

    label("公司抬头：", 2, 0);
    CompanyName = btnEdit("CompanyName", 2, 1, true);
    connect(CompanyName, &ui::TBtnEditA::OnBtnClick, this, [this] { guarded([this] { CompanyNameBtnClick(); }); });
    label("结算说明：", 2, 2);
    JieSuanNote = btnEdit("JieSuanNote", 2, 3, false);
    connect(JieSuanNote, &ui::TBtnEditA::OnBtnClick, this,
            [this] { guarded([this] { pickFromList(JieSuanNote, "JieSuanNote", "结算说明"); }); });
    label("产品质量：", 2, 4);
    PRTZhiLiang = btnEdit("PRTZhiLiang", 2, 5, false);
    connect(PRTZhiLiang, &ui::TBtnEditA::OnBtnClick, this,
            [this] { guarded([this] { pickFromList(PRTZhiLiang, "PRTZhiLiang", "产品质量"); }); });

    label("数量说明：", 3, 0);
    QtyNote = btnEdit("QtyNote", 3, 1, false);
    connect(QtyNote, &ui::TBtnEditA::OnBtnClick, this,
            [this] { guarded([this] { pickFromList(QtyNote, "QtyNote", "数量说明"); }); });
    label("付款方式：", 3, 2);
    PayMent = btnEdit("PayMent", 3, 3, false);
    // The list key is PayMentZW, not the control's name; it selects the stored list, so it must
    // not be aligned with the name.
    connect(PayMent, &ui::TBtnEditA::OnBtnClick, this,
            [this] { guarded([this] { pickFromList(PayMent, "PayMentZW", "付款方式"); }); });

    Panel1 = new ui::Panel(box);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* roll = new QHBoxLayout(Panel1);
    roll->setContentsMargins(0, 0, 0, 0);
    auto rollLabel = [&](const char* caption) { roll->addWidget(new ui::Label(u8(caption), Panel1)); };
    auto rollControl = [&](QWidget* w, const char* name) {
        w->setObjectName(u8(name));
        // Panel1 lies inside ScrollBox1 but shows figures of the order, not of the contract. Tag 2
        // sets its controls apart: fillOrderPanel passes 2, while loading and saving the contract
        // header pass 0.
        ui::setTag(w, 2);
        roll->addWidget(w);
    };
    rollLabel("每匹数量：");
    rollLabel("白坯");
    ClothOneQty = new ui::Edit(Panel1);
    ClothOneQty->setReadOnly(true);
    rollControl(ClothOneQty, "ClothOneQty");
    rollLabel("成品");
    MPRTOneQty = new ui::Edit(Panel1);
    MPRTOneQty->setReadOnly(true);
    rollControl(MPRTOneQty, "MPRTOneQty");
    OneQtyUnit = new ui::ComboBox(Panel1, ui::ComboBox::Style::DropDownList);
    OneQtyUnit->addItem(QStringLiteral("KG"));
    OneQtyUnit->addItem(QStringLiteral("M"));
    // No unit is chosen until an order supplies one; otherwise KG could be taken for the order's
    // own unit.
    OneQtyUnit->setCurrentIndex(-1);
    OneQtyUnit->setEnabled(false);
    rollControl(OneQtyUnit, "OneQtyUnit");
    grid->addWidget(Panel1, 3, 4, 1, 2);

    Label7 = label("交期说明", 4, 0);
    JiaoHuoNote = memo("JiaoHuoNote", 4, 1);
    Label9 = label("不可抗力及风险承担", 5, 0);
    NoKangLiNote = memo("NoKangLiNote", 5, 1);
    Label10 = label("违约责任", 6, 0);
    WeiYueNote = memo("WeiYueNote", 6, 1);
    Label13 = label("备    注：", 7, 0);
    Note = memo("Note", 7, 1);
    Label7->setObjectName(QStringLiteral("Label7"));
    Label9->setObjectName(QStringLiteral("Label9"));
    Label10->setObjectName(QStringLiteral("Label10"));
    Label13->setObjectName(QStringLiteral("Label13"));
    connect(Label7, &ui::Label::doubleClicked, this, [this] { guarded([this] { Label7DblClick(); }); });
    connect(Label9, &ui::Label::doubleClicked, this, [this] { guarded([this] { Label9DblClick(); }); });
    connect(Label10, &ui::Label::doubleClicked, this, [this] { guarded([this] { Label10DblClick(); }); });
    connect(Label13, &ui::Label::doubleClicked, this, [this] { guarded([this] { Label13DblClick(); }); });
    // Columns 1, 3 and 5 hold the controls and share the spare width; the label columns between
    // them keep their natural size.
    for (int c = 1; c < 6; c += 2)
        grid->setColumnStretch(c, 1);
}

void TfrmClothContractInPutSXMX::buildLines()
{
    ToolBar2 = new ui::ToolBar(this);
    ToolBar2->setObjectName(QStringLiteral("ToolBar2"));
    ToolBar2->setImages(DataLink_Corvessa->QuorinImgList);
    ToolButton1 = ToolBar2->addButton(QStringLiteral("ToolButton1"), u8("增行"), frame::GlyphAdd);
    ToolButton2 = ToolBar2->addButton(QStringLiteral("ToolButton2"), u8("删行"), frame::GlyphDelete);
    connect(ToolButton1, &QToolButton::clicked, this, [this] { guarded([this] { ToolButton1Click(); }); });
    connect(ToolButton2, &QToolButton::clicked, this, [this] { guarded([this] { ToolButton2Click(); }); });

    Tv1 = new grid::GridView(this);
    Tv1->setObjectName(QStringLiteral("Tv1"));
    Tv1->setEditable(true);
    Tv1->setCellSelect(true);
    Tv1->setHeaderStyle(DataLink_Corvessa->style(QStringLiteral("Default")));
    Tv1->setSelectionStyle(DataLink_Corvessa->style(QStringLiteral("SHuangSe")));
    // The columns must be in the grid before the lookups below. v1Column1 and v1Column3 are names
    // set in kLineColumns, so renaming them there breaks the lookup here.
    for (const frame::ColumnSpec& c : kLineColumns)
        frame::AddColumn(*Tv1, c);
    ShowCellRefusals(*Tv1);
    v1Column1 = Tv1->columnByName(QStringLiteral("v1Column1"));
    v1Column1->setEditor(grid::Editor::Button);
    // The product name is not typed: it comes from the picker behind the button or from the
    // order's texts. The code column stays open for typing and starts a lookup of its own.
    v1Column1->setReadOnly(true);
    connect(v1Column1, &grid::Column::buttonClicked, this,
            [this] { guarded([this] { v1Column1PropertiesButtonClick(); }); });
    v1Column3 = Tv1->columnByName(QStringLiteral("v1Column3"));
    connect(v1Column3, &grid::Column::editValueChanged, this,
            [this] { guarded([this] { v1Column3PropertiesEditValueChanged(); }); });
    v1Price = Tv1->columnByName(QStringLiteral("v1Price"));
    grid::Column* unit = Tv1->columnByField(QStringLiteral("C_Unit"));
    unit->setEditor(grid::Editor::PickList);
    for (const char* u : kUnits)
        unit->addPickItem(u8(u));
    Tv1->setFooterVisible(true);
    Tv1->setDataSet(&Order_Sub);
}

void TfrmClothContractInPutSXMX::FormShow()
{
    guarded([this] {
        LoadGridLayout(u8(kLayoutName), *Tv1, u8(kLayoutGroup));
        // The types have to be listed before InitData, because a drop-down list without free text
        // can show the contract's type only if it is among the items.
        FillComboFromQuery(ADOQueryTemp, *ConType, false, kTypeItems);
        InitData();
        if (CopyContract == 1) {
            // A copy is saved as a new contract: without ContractMainId the header draws a new
            // number, and without SubId each line does. Order number and prices are cleared too
            // and have to be entered again.
            ContractMainId.clear();
            ConNo->clear();
            // Keeps the grid from following the loop row by row; enabled again once the first line
            // is current.
            Order_Sub.disableControls();
            for (Order_Sub.first(); !Order_Sub.eof(); Order_Sub.next()) {
                Order_Sub.edit();
                Order_Sub.setValue("SubId", Value());
                Order_Sub.setValue("Price", Value());
                Order_Sub.post();
            }
            Order_Sub.first();
            Order_Sub.enableControls();
            // Set after InitData has run, so the date defaults there went by the value the caller
            // gave. From here the copy behaves as a new contract, with the confirmation before
            // saving.
            EditState = 0;
        }
        // Has to follow the copy block: a copy arrives here with EditState 0, so its emptied
        // prices can be filled in.
        v1Price->setReadOnly(EditState == 1);
        const std::string mainId = str(ContractMainId);
        // Once a packing list refers to the contract its order number is locked. A new contract or
        // a copy has no number at this point and skips the check.
        if (!mainId.empty() && contracts::ContractInPackingList(ADOQueryTemp, mainId))
            ConNo->setReadOnly(true);
    });
}

void TfrmClothContractInPutSXMX::InitData()
{
    ADOQueryMain.close();
    // The join repeats the header's columns on each line, which is why the header controls can
    // later be filled from a line of Order_Sub. Being an inner join, it returns nothing for a
    // contract without lines. The columns of the result also shape Order_Sub, so the query runs
    // for a new contract as well.
    ADOQueryMain.clearParams();
    ADOQueryMain.setSql("select A.*,B.* from Contract_Main A inner join Contract_Sub B on A.MainId=B.MainId"
                        " where A.MainId=:MainId order by B.SubId");
    ADOQueryMain.setParam("MainId", Value(str(ContractMainId)));
    ADOQueryMain.open();
    PrepareCdsFields(ADOQueryMain, Order_Sub);
    CopyQueryToCds(ADOQueryMain, Order_Sub);
    if (CopyContract == 1) {
        ContractMainId.clear();
        for (Order_Sub.first(); !Order_Sub.eof(); Order_Sub.next()) {
            Order_Sub.edit();
            Order_Sub.setValue("SubId", Value());
            Order_Sub.post();
        }
        // The loop ends past the last line; RecordToControls below reads the current one.
        Order_Sub.first();
    }
    RecordToControls(Order_Sub, ScrollBox1, 0);
    if (!Order_Sub.isEmpty()) {
        // The edit shows the supplier's name and keeps the code in ItemCode. SaveData takes the
        // code from there, so loading the text alone would lose the supplier on the next save.
        FactoryNoName->ItemCode = QString::fromStdString(trim(Order_Sub.value("FactoryNo").asString()));
        ConTypeOther->setText(QString::fromStdString(trim(Order_Sub.value("ConTypeOther").asString())));
    }
    // The server's date is used, so a wrong workstation clock does not matter. The signing date
    // starts ticked, while the delivery date shows today but stays unticked until the user sets
    // it.
    if (EditState == 0) {
        const QDateTime today = ui::toQDateTime(GetServerDate(ADOQueryTemp));
        QDTime->setDateTime(today);
        QDTime->setChecked(true);
        DLYDate->setDateTime(today);
        DLYDate->setChecked(false);
    }
    // Comes last because the lookup goes by the order number that was just put into ConNo.
    fillOrderPanel();
}

// Looks up the order whose number is in ConNo and leaves ADOQueryTemp open on it for the caller.
// The row is gone as soon as that query is used again, so read it straight after a true result.
bool TfrmClothContractInPutSXMX::openOrder()
{
    ADOQueryTemp.close();
    ADOQueryTemp.clearParams();
    ADOQueryTemp.setSql("select * from JYOrder_Main where OrderNo=:OrderNo");
    ADOQueryTemp.setParam("OrderNo", Value(str(ConNo->text())));
    ADOQueryTemp.open();
    return !ADOQueryTemp.isEmpty();
}

void TfrmClothContractInPutSXMX::fillOrderPanel()
{
    openOrder();
    RecordToControls(ADOQueryTemp, Panel1, 2);
}

void TfrmClothContractInPutSXMX::ConNoExit()
{
    fillOrderPanel();
}

void TfrmClothContractInPutSXMX::ToolButton1Click()
{
    // Whatever the new row took over, its SubId must be blank: with a number in it, the save would
    // edit the stored line instead of adding one.
    CopyGridRow(*Tv1, Order_Sub);
    Order_Sub.edit();
    Order_Sub.setValue("SubId", Value());
    Order_Sub.post();
    // Just the first line of a contract is filled from the order. Adding to an empty list gives a
    // count of 1 and goes on; adding to one line gives 2 and returns before the order is even
    // queried.
    if (Order_Sub.recordCount() != 1 || !openOrder())
        return;
    takeOrderTexts(true);
}

void TfrmClothContractInPutSXMX::v1Column3PropertiesEditValueChanged()
{
    if (Order_Sub.isEmpty())
        return;
    // The trimmed code is written back, so the line and the lookup below use the same text.
    const std::string typed = trim(Order_Sub.value("C_Code").asString());
    Order_Sub.edit();
    Order_Sub.setValue("C_Code", Value(typed));
    Order_Sub.post();
    // When ConNo names an existing order, the line is left as it is; the search by product code is
    // for contracts whose number matches no order.
    if (openOrder())
        return;
    ADOQueryTemp.close();
    ADOQueryTemp.clearParams();
    // The typed text is compared with code and MPRTGY joined: "A10" and "B" are found by "A10B".
    // isnull matters because a null part would make the whole sum null and the row would never
    // match. Of several orders the one filled last is taken.
    ADOQueryTemp.setSql("select top 1 * from JYOrder_Main"
                        " where ltrim(rtrim(isnull(MPRTCode,'')))+ltrim(rtrim(isnull(MPRTGY,'')))=:Code"
                        " order by FillTime desc");
    ADOQueryTemp.setParam("Code", Value(typed));
    ADOQueryTemp.open();
    if (ADOQueryTemp.isEmpty())
        return;
    // False keeps the code just typed, and with it the line's name and spec.
    takeOrderTexts(false);
}

// The current line takes the order's product texts from ADOQueryTemp; with
// withProduct also its code, name and spec.
void TfrmClothContractInPutSXMX::takeOrderTexts(bool withProduct)
{
    Order_Sub.edit();
    if (withProduct) {
        Order_Sub.setValue("C_Code", Value(ADOQueryTemp.trimmedText("MPRTCode")));
        Order_Sub.setValue("C_CodeName", Value(ADOQueryTemp.trimmedText("MPRTCodeName")));
        Order_Sub.setValue("C_Spec", Value(ADOQueryTemp.trimmedText("MPRTSpec")));
    }
    Order_Sub.setValue("JGGY", Value(ADOQueryTemp.trimmedText("MPRTGYHZ")));
    // The order holds these as free text, while the line needs numbers. A text that does not start
    // with one leaves the cell blank, which is saved as 0.
    Order_Sub.setValue("MFQty", leadingNumber(ADOQueryTemp.trimmedText("MPRTMF")));
    Order_Sub.setValue("KZQty", leadingNumber(ADOQueryTemp.trimmedText("MPRTKZ")));
    Order_Sub.setValue("C_CF", Value(ADOQueryTemp.trimmedText("MPRTSpec")));
    Order_Sub.setValue("C_Note", Value(ADOQueryTemp.trimmedText("MPRTCF")));
    Order_Sub.post();
}

// Removes the current line. A stored one is refused when a packing list refers to it, and
// otherwise deleted from the database after a question; closing without saving does not bring it
// back. A line without SubId exists just in the grid and goes without a question.
void TfrmClothContractInPutSXMX::ToolButton2Click()
{
    if (!Order_Sub.isActive() || Order_Sub.isEmpty())
        return;
    const std::string subId = trim(Order_Sub.value("SubId").asString());
    if (!subId.empty()) {
        if (contracts::LineInPackingList(ADOQueryTemp, subId)) {
            application().messageBox(u8(contracts::kPackingListLine), u8(kCaption));
            return;
        }
        if (application().messageBox(u8("确定要删除数据吗？"), u8(kCaption), ui::MsgIcon::Question,
                                     ui::MsgButtons::YesNo)
            != ui::ModalResult::Yes)
            return;
        // Runs before the row leaves the grid: if the delete throws, guarded shows the error and
        // the line is still there.
        contracts::DeleteStoredLine(ADOCmd, subId);
    }
    Order_Sub.remove();
}

bool TfrmClothContractInPutSXMX::checkInput()
{
    auto refuse = [this](const char* text) {
        application().messageBox(u8(text), u8(kCaption));
        return false;
    };
    if (str(ConNo->text()).empty())
        return refuse("合同编号不能为空！");
    if (str(ConType->text()).empty())
        return refuse("合同类型不能为空！");
    if (str(FactoryNoName->text()).empty())
        return refuse("供应商不能为空！");
    if (Order_Sub.isEmpty())
        return refuse("明细不能为空！");
    const std::pair<const char*, const char*> required[] = {
        {"C_Qty", "数量不能为空!"}, {"C_Unit", "数量单位不能为空!"}, {"C_Spec", "规格型号不能为空!"}};
    for (const auto& [field, message] : required) {
        const int f = Order_Sub.fieldIndex(field);
        for (int r = 0; r < Order_Sub.recordCount(); ++r)
            if (Order_Sub.valueAt(r, f).isNull())
                return refuse(message);
    }
    return true;
}

void TfrmClothContractInPutSXMX::TBSaveClick()
{
    // Takes the focus from the cell or field being edited, so that its value is handed over before
    // checkInput and the save read it.
    DLYDate->setFocus();
    if (!checkInput())
        return;
    // Asked for a new contract or a copy; with another EditState the save goes ahead without a
    // question.
    if (EditState == 0
        && application().messageBox(u8("确定要保存数据吗？数据保存后不能修改!"), u8(kCaption), ui::MsgIcon::Question,
                                    ui::MsgButtons::YesNo)
            != ui::ModalResult::Yes)
        return;
    // SaveData has already shown the reason. The window stays open with the entries, so the user
    // can correct them and save again.
    if (!SaveData())
        return;
    application().messageBox(u8("保存成功！"), u8(kCaption));
    setModalResult(ui::ModalResult::Ok);
}

bool TfrmClothContractInPutSXMX::SaveData()
{
    const std::string mainId = str(ContractMainId);
    // The server time is fetched for an existing contract alone, since SaveContract writes
    // EditTime in that case and Filler for a new one. fillHeader is called while the header row is
    // open, so the controls must keep their contents until the call returns.
    const contracts::SaveResult result = contracts::SaveContract({
        .cmd = ADOCmd,
        .contractMainId = mainId,
        .lines = Order_Sub,
        .userName = UserName,
        .supplierCode = str(FactoryNoName->ItemCode),
        .serverNow = mainId.empty() ? text::DateTime() : GetServerDateTime(ADOQueryTemp),
        .fillHeader = [this](data::DataSet& row) { ControlsToRecord(row, u8("Contract_Main"), ScrollBox1, 0); },
        .lineFields = SavedFields(*Tv1, 0),
    });
    // Shown before the result is tested, and after SaveContract has ended its transaction, so no
    // lock is held while a message box waits.
    ShowOutcome(result);
    if (!result)
        return false;
    // From now on the contract counts as stored: another save would edit this row instead of
    // drawing a second number. A failed save leaves ContractMainId as it was.
    ContractMainId = QString::fromStdString(result.mainId);
    return true;
}

void TfrmClothContractInPutSXMX::TBCloseClick()
{
    // Column changes are stored by this button; a successful save ends the dialog without passing
    // here.
    SaveGridLayout(u8(kLayoutName), *Tv1, u8(kLayoutGroup));
    close();
}

void TfrmClothContractInPutSXMX::FactoryNoNameBtnClick()
{
    TfrmGYSSelList picker(application());
    if (picker.showModal() != ui::ModalResult::Ok)
        return;
    // Name and code must be set together: the check before saving looks at the text, but the code
    // is what gets stored.
    FactoryNoName->setText(QString::fromStdString(trim(picker.Order_Main.value("KHNameJC").asString())));
    FactoryNoName->ItemCode = QString::fromStdString(trim(picker.Order_Main.value("ZKId").asString()));
}

namespace {
void fillWorkArea(QWidget* window)
{
    // availableGeometry leaves out areas such as the task bar. Without a primary screen the window
    // keeps its size.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        window->setGeometry(screen->availableGeometry());
}
}  // namespace

// Replaces the text of the edit with the chosen entry; cancelling leaves it untouched. fillScreen
// also turns on four extra columns for entries that carry contact details.
void TfrmClothContractInPutSXMX::pickFromList(ui::TBtnEditA* edit, const char* key, const char* title,
                                              bool fillScreen)
{
    TfrmZDYHelp help(application());
    help.ListKey = u8(key);
    help.ListTitle = u8(title);
    if (fillScreen) {
        const char* captions[] = {"简称", "电话", "传真", "地址"};
        // Paired by position with the captions above, so both arrays must keep the same order and
        // length.
        grid::Column* columns[] = {help.V1ZdyStr1, help.V1ZdyStr2, help.V1ZdyStr3, help.V1ZdyStr4};
        for (int i = 0; i < 4; ++i) {
            columns[i]->setCaption(u8(captions[i]));
            SetDesignVisible(*columns[i], true);
        }
        fillWorkArea(&help);
    }
    if (help.showModal() != ui::ModalResult::Ok)
        return;
    edit->setText(QString::fromStdString(trim(help.ClientDataSet1.value("ZdyName").asString())));
}

void TfrmClothContractInPutSXMX::CompanyNameBtnClick()
{
    pickFromList(CompanyName, "GSTT", "公司抬头", true);
}

void TfrmClothContractInPutSXMX::ConTypeOtherBtnClick()
{
    pickFromList(ConTypeOther, "ConTypeOther", "采购加工合同类型");
}

// Adds the ticked entries below what the memo already holds, one per line. A memo with "A" and
// ticks on "B" and "C" ends up with three lines; an empty memo gets no blank line in front.
// Nothing changes when the picker is cancelled.
void TfrmClothContractInPutSXMX::appendFromList(ui::Memo* memo, const char* key, const char* title)
{
    TfrmZDYHelpSel help(application());
    help.ListKey = u8(key);
    help.ListTitle = u8(title);
    fillWorkArea(&help);
    if (help.showModal() != ui::ModalResult::Ok)
        return;
    data::DataSet& items = help.ClientDataSet1;
    QString text = memo->text();
    const int sel = items.fieldIndex("SSel"), name = items.fieldIndex("ZdyName");
    for (int r = 0; r < items.recordCount(); ++r) {
        if (!items.valueAt(r, sel).asBoolean())
            continue;
        if (!text.isEmpty())
            text += u'\n';
        text += QString::fromStdString(trim(items.valueAt(r, name).asString()));
    }
    memo->setText(text);
}

void TfrmClothContractInPutSXMX::Label7DblClick() { appendFromList(JiaoHuoNote, "JiaoHuoNote", "交期说明"); }
void TfrmClothContractInPutSXMX::Label9DblClick() { appendFromList(NoKangLiNote, "NoKangLiNote", "不可抗力及风险承担"); }
void TfrmClothContractInPutSXMX::Label10DblClick() { appendFromList(WeiYueNote, "WeiYueNote", "违约责任"); }
void TfrmClothContractInPutSXMX::Label13DblClick() { appendFromList(Note, "ConMainNote", "合同备注"); }

void TfrmClothContractInPutSXMX::v1Column1PropertiesButtonClick()
{
    // The type narrows the product list through ListMainType, so it has to be chosen first.
    const std::string type = str(ConType->text());
    if (type.empty()) {
        application().messageBox(u8("合同类型不能为空!"), u8(kCaption));
        return;
    }
    TfrmZDYHelp help(application());
    help.ListKey = QStringLiteral("ClothHT");
    help.ListTitle = u8("产品名称");
    help.ListMainType = QString::fromStdString(type);
    help.ShowNoteColumn = true;
    // The entry's note holds the product code, hence the new caption; it is read into C_Code
    // below.
    help.V1Note->setCaption(u8("编号"));
    // Without a current line there is nothing to receive the product, so the choice is dropped.
    if (help.showModal() != ui::ModalResult::Ok || Order_Sub.isEmpty())
        return;
    Order_Sub.edit();
    Order_Sub.setValue("C_CodeName", Value(trim(help.ClientDataSet1.value("ZdyName").asString())));
    Order_Sub.setValue("C_Code", Value(trim(help.ClientDataSet1.value("Note").asString())));
    Order_Sub.post();
}
