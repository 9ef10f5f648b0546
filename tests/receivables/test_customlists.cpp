// The module's custom list window: its lists and their side rules, its own
// connection and glyphs, its layout, as a registration window opens it.
#include "CustomLists.h"
#include "datalink_fixture.h"
#include "tests/support/clerk.h"

#include <QDir>
#include <QFileInfo>
#include <QToolButton>

namespace {

using dalvren::ListKind;
using dalvren::Side;
using clerk::press;

class CustomLists : public ModuleDatabase {
protected:
    void SetUp() override
    {
        ModuleDatabase::SetUp();
        ConnectionString = connectionString;
        PartyListSplit.clear();
        ItemListSplit.clear();
        PartyListKey.clear();
        db.execute("insert into KH_ZDY(ZDYNo,ZDYName,Type,MainType,valid) values "
                   "('CustomerNoName','对方单位','Main',null,'Y'),('SY1','甲公司','CustomerNoName','收款','Y'),"
                   "('SY2','乙工厂','CustomerNoName','付款','Y'),('SY3','丙公司','CustomerNoName',null,'Y'),"
                   "('SY4','恒丰织造','YFFactory','付款','Y'),('SY5','外协厂','供应商','付款','Y')");
    }
    // Shows the module's window on a list; the script acts while it is up.
    ui::ModalResult run(TfrmZDYHelp& w, const std::function<void(TfrmZDYHelp&)>& act)
    {
        app.scriptDialog([&act](ui::Form& f) { act(static_cast<TfrmZDYHelp&>(f)); });
        return w.showModal();
    }
    static std::vector<std::string> names(TfrmZDYHelp& w)
    {
        std::vector<std::string> out;
        for (int r = 0; r < w.ClientDataSet1.recordCount(); ++r)
            out.push_back(w.TV1->value(r, w.V1Name).asString());
        std::sort(out.begin(), out.end());
        return out;
    }
};

}  // namespace

// Key, title and side word of each list with the host's option words.
TEST_F(CustomLists, ListsOfTheModuleAndTheirSides)
{
    struct Case {
        const char* partySplit;
        const char* itemSplit;
        const char* partyKey;
        ListKind list;
        Side side;
        const char* key;
        const char* title;
        const char* mainType;
    };
    const Case cases[] = {
        {"", "", "", ListKind::Counterparty, Side::Receivable, "CustomerNoName", "对方单位", ""},
        {"对方单位分开", "", "", ListKind::Counterparty, Side::Receivable, "CustomerNoName", "对方单位", "收款"},
        {"", "", "", ListKind::Counterparty, Side::Payable, "YFFactory", "对方单位", ""},
        {" 对方单位分开 ", "", "  ", ListKind::Counterparty, Side::Payable, "YFFactory", "对方单位", "付款"},
        {"", "", " 供应商 ", ListKind::Counterparty, Side::Payable, "供应商", "对方单位", ""},
        {"", "", "供应商", ListKind::Counterparty, Side::Receivable, "CustomerNoName", "对方单位", ""},
        {"", "", "", ListKind::Item, Side::Receivable, "YFName", "项目及摘要", ""},
        {"", "项目分开", "", ListKind::Item, Side::Receivable, "YFName", "项目及摘要", "收款"},
        {"", "项目分开", "", ListKind::Item, Side::Payable, "YFName", "项目及摘要", "付款"},
        {"对方单位分开", "无抬头", "", ListKind::Item, Side::Payable, "YFName", "项目及摘要", ""},
        {"对方单位分开", "项目分开", "", ListKind::QuantityUnit, Side::Payable, "OrderUnit", "数量单位", ""},
        {"对方单位分开", "项目分开", "", ListKind::Currency, Side::Receivable, "BZType", "币种", ""},
        {"", "", "", ListKind::PaymentMethod, Side::Payable, "PayMent", "支付方式", ""},
        {"", "", "", ListKind::FinancePayment, Side::Payable, "PayMent", "支付方式", "财务"},
    };
    for (const Case& c : cases) {
        PartyListSplit = c.partySplit;
        ItemListSplit = c.itemSplit;
        PartyListKey = c.partyKey;
        const dalvren::ListOpening o = dalvren::OpenListFor(c.list, c.side);
        SCOPED_TRACE(std::string(c.key) + "/" + c.mainType);
        EXPECT_EQ(o.key, QString::fromUtf8(c.key));
        EXPECT_EQ(o.title, QString::fromUtf8(c.title));
        EXPECT_EQ(o.mainType, QString::fromUtf8(c.mainType));
    }
}

// With the split, the receipt side sees its own counterparties and a new
// one is saved with its side; the pick hands back number and name. The row
// is written on the window's own connection and the shared connection sees
// it once committed.
TEST_F(CustomLists, PicksOnItsOwnConnection)
{
    PartyListSplit = "对方单位分开";
    std::string added;
    app.scriptDialog([&](ui::Form& f) {
        auto& w = static_cast<TfrmZDYHelp&>(f);
        EXPECT_EQ(w.caption(), QStringLiteral("对方单位"));
        EXPECT_EQ(names(w), (std::vector<std::string>{"甲公司"}));
        EXPECT_NE(w.ADOQueryMain.connection(), &DataLink_Dalvren->ADOLink);
        EXPECT_EQ(w.ADOQueryMain.connection(), &w.ADOConnection1);
        EXPECT_TRUE(w.ADOConnection1.connected());
        press(w, "TBAdd");
        int blank = -1;
        for (int r = 0; r < w.ClientDataSet1.recordCount() && blank < 0; ++r)
            if (w.TV1->value(r, w.V1Name).isNull())
                blank = r;
        ASSERT_GE(blank, 0);
        w.TV1->setCellText(blank, w.V1Name, QStringLiteral("丁贸易"));
        added = w.ClientDataSet1.value("ZDYNo").asString();
        // Seen on the shared connection while the window is still open.
        data::Query shared(&DataLink_Dalvren->ADOLink);
        shared.setSql("select MainType from KH_ZDY where ZDYName=:n");
        shared.setParam("n", "丁贸易");
        shared.open();
        EXPECT_EQ(shared.recordCount(), 1);
        EXPECT_EQ(shared.value("MainType").asString(), "收款");
        w.TV1->setFocusedRow(blank);
        press(w, "ToolButton1");
    });
    const auto choice = dalvren::PickFromList(app, ListKind::Counterparty, Side::Receivable);
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->ZdyName, "丁贸易");
    EXPECT_EQ(choice->ZdyNo, added);
    EXPECT_EQ(added.rfind("SY", 0), 0u) << added;

    // Without the split every row shows, and a new row gets no side.
    PartyListSplit.clear();
    app.scriptDialog([&](ui::Form& f) {
        auto& w = static_cast<TfrmZDYHelp&>(f);
        EXPECT_EQ(names(w), (std::vector<std::string>{"丁贸易", "丙公司", "乙工厂", "甲公司"}));
        press(w, "TBAdd");
        w.TV1->setCellText(w.ClientDataSet1.recordCount() - 1, w.V1Name, QStringLiteral("戊公司"));
    });
    EXPECT_FALSE(dalvren::PickFromList(app, ListKind::Counterparty, Side::Receivable)) << "closed by its close box";
    EXPECT_TRUE(scalar("select MainType from KH_ZDY where ZDYName='戊公司'").isNull());

    // A host-named payable list.
    PartyListKey = "供应商";
    app.scriptDialog([&](ui::Form& f) {
        auto& w = static_cast<TfrmZDYHelp&>(f);
        EXPECT_EQ(names(w), (std::vector<std::string>{"外协厂"}));
        press(w, "ToolButton1");
    });
    const auto supplier = dalvren::PickFromList(app, ListKind::Counterparty, Side::Payable);
    ASSERT_TRUE(supplier);
    EXPECT_EQ(supplier->ZdyNo, "SY5");
}

// A connection that fails: nothing said when the window is made; the load
// reports the database's error and the pick is abandoned.
TEST_F(CustomLists, FailingOwnConnectionIsReportedAtLoad)
{
    ConnectionString = "Provider=SQLite;Data Source=" + (dir / "missing" / "x.db").string();
    TfrmZDYHelp w(app, dalvren::CustomListWindow());
    EXPECT_TRUE(app.prompts().empty());
    w.ListKey = "CustomerNoName";
    bool acted = false;
    EXPECT_EQ(run(w, [&](TfrmZDYHelp& f) {
                  acted = true;
                  press(f, "ToolButton1");  // the list never loaded: nothing to pick
              }),
              ui::ModalResult::Cancel);
    EXPECT_TRUE(acted);
    ASSERT_GE(app.prompts().size(), 2u);
    EXPECT_EQ(app.prompts()[1].kind, ui::Prompt::Kind::MessageBox);
    EXPECT_EQ(app.prompts()[1].icon, ui::MsgIcon::Error);

    app.clearPrompts();
    EXPECT_FALSE(dalvren::PickFromList(app, ListKind::Item, Side::Receivable));
}

// Its own glyphs, no spare-text columns, and a rename that keeps them in
// the row; only 关闭 and 选择 store the layout.
TEST_F(CustomLists, WindowOfTheModule)
{
    db.execute("update KH_ZDY set ZdyStr1='s1', ZdyFlag=1, HelpType='h' where ZDYNo='SY4'");
    const QString layout = QString::fromStdString((dir / "Layout/自定义数据/自定义YFFactory.dbg").string());
    {
        TfrmZDYHelp w(app, dalvren::CustomListWindow());
        w.ListKey = "YFFactory";
        run(w, [&](TfrmZDYHelp& f) {
            ASSERT_TRUE(f.QuorinImgList);
            EXPECT_EQ(f.QuorinImgList->count(), 137);
            EXPECT_NE(f.QuorinImgList, DataLink_Dalvren->QuorinImgList);
            EXPECT_FALSE(f.V1ZdyStr1 || f.V1ZdyStr5);
            EXPECT_FALSE(f.TV1->columnByField(QStringLiteral("ZdyStr1")));
            ASSERT_TRUE(f.V1ZdyFlag && f.V1HelpType);
            EXPECT_FALSE(f.V1ZdyFlag->isVisible() || f.V1Note->isVisible() || f.V1OrderNo->isVisible());
            for (const char* b : {"TBAdd", "TBEdit", "TBDel", "ToolButton1", "TBClose"})
                EXPECT_TRUE(f.findChild<QToolButton*>(QString::fromUtf8(b))->isVisibleTo(&f)) << b;
            press(f, "TBEdit");
            f.TV1->setCellText(0, f.V1Name, QStringLiteral("恒丰织造有限公司"));
            f.V1HelpType->setVisible(true);
        });  // title-bar close: no layout
    }
    EXPECT_EQ(scalar("select ZDYName from KH_ZDY where ZDYNo='SY4'").asString(), "恒丰织造有限公司");
    EXPECT_EQ(scalar("select ZdyStr1 from KH_ZDY where ZDYNo='SY4'").asString(), "s1");
    EXPECT_EQ(scalar("select HelpType from KH_ZDY where ZDYNo='SY4'").asString(), "h");
    EXPECT_FALSE(QFileInfo::exists(layout));

    for (const char* button : {"ToolButton1", "TBClose"}) {
        QFile::remove(layout);
        TfrmZDYHelp w(app, dalvren::CustomListWindow());
        w.ListKey = "YFFactory";
        run(w, [&](TfrmZDYHelp& f) { press(f, button); });
        EXPECT_TRUE(QFileInfo::exists(layout)) << button;
    }
#ifdef MILL_ARTEFACTS
    TfrmZDYHelp w(app, dalvren::CustomListWindow());
    w.ListKey = "CustomerNoName";
    w.ListTitle = "对方单位";
    run(w, [](TfrmZDYHelp& f) {
        QDir().mkpath(QStringLiteral(MILL_ARTEFACTS));
        f.grab().save(QStringLiteral(MILL_ARTEFACTS "/dalvren_custom_list.png"));
    });
#endif
}
