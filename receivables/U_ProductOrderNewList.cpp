#include "U_ProductOrderNewList.h"

#include "U_DataLink.h"

#include "frame/DataModule.h"
#include "frame/Module.h"
#include "frame/U_RTFun.h"
#include "text/text.h"

#include <QDateTimeEdit>
#include <QEvent>
#include <QGridLayout>
#include <QMouseEvent>
#include <QTreeView>
#include <QVBoxLayout>

QPointer<TfrmProductOrderNewList> frmProductOrderNewList;

namespace {

const QString kLayoutGroup = QStringLiteral("生产指示单管理");
const QString kLayoutName = QStringLiteral("指示单列表10");
const char* const kStatement = "exec P_View_Order :begdate,:enddate,:WSql";
// An order number longer than this many GBK bytes runs the search.
constexpr int kSearchAfterBytes = 3;

QString u8(const char* s) { return QString::fromUtf8(s); }

struct GridColumn {
    const char* field;
    const char* caption;
};

const GridColumn kColumns[] = {
    {"OrderNo", "订单号"},          {"ConNo", "合同号"},         {"OrdDefStr1", "公司编号"},
    {"OrdDefStr2", "公司台头"},     {"OrdPerson1", "业务员"},    {"JGFactoryName", "染厂"},
    {"OrdDate", "制单日期"},        {"DlyDate", "交货日期"},     {"CustomerNoName", "客户"},
    {"MPRTCodeName", "中文名称"},   {"MPRTSpec", "规格"},        {"MPRTCF", "成分"},
    {"MPRTMF", "门幅"},             {"MPRTKZ", "克重"},          {"Note", "备注及要求"},
    {"OrderQty", "数量"},
};

// A handler's failure goes to the application's error display.
template <class F>
void guarded(F&& handler)
{
    try {
        handler();
    } catch (const std::exception& e) {
        frame::application().showException(e);
    }
}

// A double click on the rows area of a view.
class DoubleClickFilter : public QObject {
public:
    DoubleClickFilter(QObject* parent, std::function<void()> fn) : QObject(parent), fn_(std::move(fn)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonDblClick
            && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            fn_();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> fn_;
};

std::string day(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")).toStdString(); }

// The operator's own orders, as a condition of the procedure.
std::string ownRecords() { return " and A.Filler=" + QuotedStr(text::trim(UserName)); }

}  // namespace

TfrmProductOrderNewList::TfrmProductOrderNewList(ui::Application& app)
    : ui::Dialog(app)
{
    setObjectName(QStringLiteral("frmProductOrderNewList"));
    setCaption(QStringLiteral("生产指示单"));
    resize(1100, 620);
    frame::TDataLink* dm = frame::dataModule();
    data::Connection* link = dm ? &dm->ADOLink : nullptr;
    for (data::Query* q : {&ADOQueryMain, &ADOQueryCmd, &ADOQueryTemp})
        q->setConnection(link);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    ToolBar1 = new ui::ToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setStyleSheet(QStringLiteral("background-color: rgb(166, 202, 240)"));
    if (dm)
        ToolBar1->setImages(dm->QuorinImgList);
    TBRafresh = ToolBar1->addButton(QStringLiteral("TBRafresh"), QStringLiteral("刷新"), frame::GlyphRefresh);
    TBFind = ToolBar1->addButton(QStringLiteral("TBFind"), QStringLiteral("过滤"), frame::GlyphFind);
    ToolButton3 = ToolBar1->addButton(QStringLiteral("ToolButton3"), QStringLiteral("选择"), frame::GlyphPick);
    TBClose = ToolBar1->addButton(QStringLiteral("TBClose"), QStringLiteral("关闭"), frame::GlyphClose);
    layout->addWidget(ToolBar1);

    Panel1 = new ui::Panel(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setStyleSheet(QStringLiteral("background-color: rgb(166, 202, 240)"));
    auto* grid = new QGridLayout(Panel1);
    grid->setContentsMargins(6, 4, 6, 4);
    auto* dateLabel = new ui::Label(QStringLiteral("制单日期"), Panel1);
    BegDate = new ui::DateTimePicker(Panel1);
    BegDate->setObjectName(QStringLiteral("BegDate"));
    EndDate = new ui::DateTimePicker(Panel1);
    EndDate->setObjectName(QStringLiteral("EndDate"));
    for (ui::DateTimePicker* p : {BegDate, EndDate})
        p->editor()->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    grid->addWidget(dateLabel, 0, 0, Qt::AlignRight);
    grid->addWidget(BegDate, 0, 1);
    grid->addWidget(EndDate, 0, 3);
    int count = 2;  // the dates take the first two places of the first row
    auto box = [&](const char* name, const char* label) {
        auto* l = new ui::Label(u8(label), Panel1);
        auto* e = new ui::Edit(Panel1);
        e->setObjectName(u8(name));
        ui::setTag(e, 2);
        e->setMinimumWidth(100);
        const int row = count / 5, col = (count % 5) * 2;
        grid->addWidget(l, row, col, Qt::AlignRight);
        grid->addWidget(e, row, col + 1);
        ++count;
        return e;
    };
    OrderNoM = box("OrderNoM", "订单号");
    CustomerNoName = box("CustomerNoName", "客户");
    JGFactoryName = box("JGFactoryName", "染厂");
    OrdPerson1 = box("OrdPerson1", "业务员");
    MPRTCF = box("MPRTCF", "成分");
    PRTColor = box("PRTColor", "颜色");
    PRTColor->setEnabled(false);
    MPRTCodeName = box("MPRTCodeName", "中文名称");
    ConNo = box("ConNo", "合同号");
    MPRTSpec = box("MPRTSpec", "规格");
    OrdDefStr1 = box("OrdDefStr1", "公司编号");
    MPRTKZ = box("MPRTKZ", "克重");
    MPRTMF = box("MPRTMF", "门幅");
    layout->addWidget(Panel1);

    // FormCreate: the grid fills the client area.
    Tv1 = new grid::GridView(this);
    Tv1->setObjectName(QStringLiteral("Tv1"));
    grid::Column* tick = Tv1->addColumn(QStringLiteral("SSel"), QStringLiteral("选择"));
    tick->setEditor(grid::Editor::Check);
    tick->setImmediatePost(true);
    tick->setVisible(false);
    for (const GridColumn& c : kColumns) {
        grid::Column* column = Tv1->addColumn(u8(c.field), u8(c.caption));
        column->setFocusable(false);
        column->setReadOnly(true);
    }
    Tv1->columnByField(QStringLiteral("OrdDate"))->setEditor(grid::Editor::Date);
    Tv1->columnByField(QStringLiteral("DlyDate"))->setEditor(grid::Editor::Date);
    Tv1->setFooterVisible(true);
    Tv1->setUserGrouping(false);
    if (dm) {
        Tv1->setHeaderStyle(dm->style(QStringLiteral("Default")));
        Tv1->setSelectionStyle(dm->style(QStringLiteral("SHuangSe")));
    }
    Tv1->setDataSet(&Order_Main);
    layout->addWidget(Tv1, 1);

    auto on = [this](void (TfrmProductOrderNewList::*handler)()) {
        return [this, handler] { guarded([&] { (this->*handler)(); }); };
    };
    connect(TBRafresh, &QToolButton::clicked, this, on(&TfrmProductOrderNewList::InitGrid));
    connect(TBFind, &QToolButton::clicked, this, on(&TfrmProductOrderNewList::TBFindClick));
    connect(ToolButton3, &QToolButton::clicked, this, on(&TfrmProductOrderNewList::ToolButton3Click));
    connect(TBClose, &QToolButton::clicked, this, on(&TfrmProductOrderNewList::TBCloseClick));
    connect(OrderNoM, &QLineEdit::returnPressed, this, on(&TfrmProductOrderNewList::OrderNoMKeyPress));
    for (ui::Edit* e : {OrderNoM, CustomerNoName, JGFactoryName, OrdPerson1, MPRTCF, PRTColor, MPRTCodeName, ConNo,
                        MPRTSpec, OrdDefStr1, MPRTKZ, MPRTMF})
        connect(e, &QLineEdit::textChanged, this, on(&TfrmProductOrderNewList::TBFindClick));
    Tv1->treeView()->viewport()->installEventFilter(
        new DoubleClickFilter(Tv1, [this] { guarded([this] { Tv1DblClick(); }); }));
}

TfrmProductOrderNewList::~TfrmProductOrderNewList()
{
    Tv1->setDataSet(nullptr);
}

bool TfrmProductOrderNewList::allOrders() const { return AllOrders || option::AllOrders(); }

void TfrmProductOrderNewList::FormShow()
{
    LoadGridLayout(kLayoutName, *Tv1, kLayoutGroup);
    SetDesignVisible(*Tv1->columnByField(QStringLiteral("SSel")), false);
    const QDate today = ui::toQDateTime(GetServerDate2(ADOQueryTemp)).date();
    BegDate->setDate(today.addDays(-7));
    EndDate->setDate(today);
}

void TfrmProductOrderNewList::FormClose(ui::CloseAction& action)
{
    action = ui::CloseAction::Free;
}

// The list of the statement; on a failure the rows shown stay as they were.
void TfrmProductOrderNewList::load(const std::string& begdate, const std::string& enddate, const std::string& wsql)
{
    ADOQueryMain.disableControls();
    try {
        ADOQueryMain.setFiltered(false);
        ADOQueryMain.close();
        ADOQueryMain.clearParams();
        ADOQueryMain.setSql(kStatement);
        ADOQueryMain.setParam("begdate", begdate);
        ADOQueryMain.setParam("enddate", enddate);
        ADOQueryMain.setParam("WSql", wsql);
        ADOQueryMain.open();
        PrepareCdsFields(ADOQueryMain, Order_Main);
        CopyQueryToCds(ADOQueryMain, Order_Main);
    } catch (...) {
        ADOQueryMain.enableControls();
        throw;
    }
    ADOQueryMain.enableControls();
}

void TfrmProductOrderNewList::InitGrid()
{
    load(day(BegDate->date()), day(EndDate->date().addDays(1)), allOrders() ? std::string() : ownRecords());
}

void TfrmProductOrderNewList::OrderNoMKeyPress()
{
    const std::string number = text::trim(OrderNoM->text().toStdString());
    if (text::gbkLength(number) <= kSearchAfterBytes)
        return;
    std::string wsql = " and A.OrderNo like " + QuotedStr("%" + number + "%");
    if (!allOrders())
        wsql += ownRecords();
    load("1900-01-01", "2050-01-01", wsql);
}

void TfrmProductOrderNewList::TBFindClick()
{
    if (!ADOQueryMain.isActive())
        return;
    ApplyQueryFilter(ADOQueryMain, BuildPanelFilter(Panel1, 1, 2));
    PrepareCdsFields(ADOQueryMain, Order_Main);
    CopyQueryToCds(ADOQueryMain, Order_Main);
}

// An empty list gives no order: the caller would write an empty one.
void TfrmProductOrderNewList::ToolButton3Click()
{
    if (!Order_Main.isEmpty())
        setModalResult(ui::ModalResult::Ok);
}

void TfrmProductOrderNewList::Tv1DblClick() { ToolButton3Click(); }

void TfrmProductOrderNewList::TBCloseClick()
{
    setModalResult(ui::ModalResult::Cancel);
    if (!isModal())
        close();
    SaveGridLayout(kLayoutName, *Tv1, kLayoutGroup);
}
