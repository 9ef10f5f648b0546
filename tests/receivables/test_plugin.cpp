// libDalvren.so loaded as the host loads it: alone, beside the warehouse
// plug-in in one process, and both in mill-host.
#include "plugins/plugin.h"

#include "database/procedures.h"
#include "database/schema.h"
#include "frame/DataModule.h"
#include "grid/gridview.h"
#include "tests/support/cli.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QToolButton>
#include <QTreeView>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class DalvrenPlugin : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("dalvren-plugin-" + std::to_string(::getpid()) + "-"
                                           + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir / "app");
        database::registerProcedures();
        for (const char* name : {"a.db", "b.db"}) {
            const std::string file = (dir / name).string();
            std::ofstream(file).close();
            data::Connection c;
            c.open("Provider=SQLite;Data Source=" + file);
            database::createSchema(c);
        }
        dbA = "Provider=SQLite;Data Source=" + (dir / "a.db").string();
        dbB = "Provider=SQLite;Data Source=" + (dir / "b.db").string();
        app.setAppDir(QString::fromStdString((dir / "app").string()));
        main = std::make_unique<ui::MainForm>(app);
        app.setMainForm(main.get());
    }
    void TearDown() override
    {
        main.reset();
        fs::remove_all(dir);
    }
    static Plugin::Args args(std::optional<std::string> cs)
    {
        Plugin::Args a;
        a.s[7] = "张三";
        a.s[9] = " 应收款管理 ";
        a.s[10] = "高权限";
        a.s[11] = "人民币";
        a.s[20] = std::move(cs);
        return a;
    }
    // The data module of a plug-in by its instance name (each plug-in has
    // its own copy of the frame's class, of one layout).
    // Closes every window as the clerk does; freed at once, while the
    // plug-in that holds their code is still loaded.
    void closeForms()
    {
        for (ui::Form* form : app.forms())
            form->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    frame::TDataLink* dataModule(const char* name) const
    {
        const auto found = app.findChildren<QObject*>(QString::fromUtf8(name));
        return found.size() == 1 ? static_cast<frame::TDataLink*>(found[0]) : nullptr;
    }

    fs::path dir;
    std::string dbA, dbB;
    ui::Application app{ui::Application::Mode::Scripted};
    std::unique_ptr<ui::MainForm> main;
};

}  // namespace

// Every code of the table: a window of the module opens with the host's
// caption, any other code answers 0 without a word. Windows that are not
// built yet answer 0 as well.
TEST_F(DalvrenPlugin, FormCodeTable)
{
    Plugin plugin(DALVREN);
    struct Case {
        std::intptr_t code;
        bool opens;
    };
    const Case cases[] = {
        {0, false},  {1, false},  {2, false},  {4, false},   {11, false},  {12, false},  {13, false},
        {14, false}, {16, false}, {104, false}, {-3, false}, {71, false},
        // the module's windows, as they are built
        {3, true},   {5, true},   {6, true},   {7, true},    {8, true},    {9, true},    {10, true},
        {15, true},  {21, true},  {43, true},  {52, true},   {101, true},  {102, true},  {103, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const std::intptr_t handle = plugin.call(app, c.code, args(dbA));
        if (!c.opens) {
            EXPECT_EQ(handle, 0);
            continue;
        }
        ui::Form* form = app.findForm(handle);
        ASSERT_TRUE(form);
        EXPECT_EQ(form->caption(), QStringLiteral("应收款管理"));
        EXPECT_EQ(plugin.call(app, c.code, args(dbA)), handle) << "one instance";
        closeForms();
    }
    EXPECT_TRUE(app.prompts().empty());
    ASSERT_TRUE(dataModule("DataLink_Dalvren"));
    EXPECT_TRUE(dataModule("DataLink_Dalvren")->ADOLink.connected());
}

// A connection that fails shows the frame's one message in both plug-ins and
// never the connection string; the next good call reconnects the same data
// module.
TEST_F(DalvrenPlugin, FailedConnectionAsInTheWarehouseModule)
{
    for (const char* path : {DALVREN, CORVESSA}) {
        SCOPED_TRACE(path);
        Plugin plugin(path);
        for (std::optional<std::string> bad :
             {std::optional<std::string>(), std::optional<std::string>(" "),
              std::optional<std::string>("Provider=SQLOLEDB.1;Password=secret;Data Source=server"),
              std::optional<std::string>("Provider=SQLite;Data Source=" + (dir / "no" / "x.db").string())}) {
            app.clearPrompts();
            EXPECT_EQ(plugin.call(app, 3, args(bad)), 0);
            ASSERT_EQ(app.prompts().size(), 1u);
            EXPECT_TRUE(app.prompts()[0].text.startsWith(QStringLiteral("数据库连接失败！\n")))
                << app.prompts()[0].text.toStdString();
            EXPECT_EQ(app.prompts()[0].caption, QStringLiteral("错误"));
            EXPECT_EQ(app.prompts()[0].icon, ui::MsgIcon::Error);
            EXPECT_FALSE(app.prompts()[0].text.contains(QStringLiteral("secret")));
        }
        app.clearPrompts();
        EXPECT_EQ(plugin.call(app, 4, args(dbA)), 0);
        EXPECT_TRUE(app.prompts().empty());
    }
}

// Both plug-ins in one process keep their own globals, data modules and
// connections: one plug-in's failed connect or unload leaves the other's.
TEST_F(DalvrenPlugin, BothPluginsInOneHost)
{
    Plugin corvessa(CORVESSA);
    auto dalvren = std::make_unique<Plugin>(DALVREN);

    ui::Form* list = app.findForm(corvessa.call(app, 1, args(dbA)));
    ASSERT_TRUE(list);
    EXPECT_EQ(dalvren->call(app, 4, args(dbB)), 0);
    frame::TDataLink* warehouse = dataModule("DataLink_Corvessa");
    frame::TDataLink* receivables = dataModule("DataLink_Dalvren");
    ASSERT_TRUE(warehouse && receivables);
    EXPECT_NE(warehouse, receivables);
    EXPECT_EQ(warehouse->ADOLink.connectionString(), dbA);
    EXPECT_EQ(receivables->ADOLink.connectionString(), dbB);
    EXPECT_FALSE(warehouse->style(QStringLiteral("SHuangSeCu")).background == std::nullopt);
    EXPECT_TRUE(receivables->style(QStringLiteral("SHuangSeCu")).background == std::nullopt);

    // A failed connect of one leaves the other's connection open.
    EXPECT_EQ(dalvren->call(app, 4, args(std::nullopt)), 0);
    EXPECT_EQ(app.prompts().size(), 1u);
    EXPECT_FALSE(receivables->ADOLink.connected());
    EXPECT_TRUE(warehouse->ADOLink.connected());
    EXPECT_EQ(warehouse->ADOLink.connectionString(), dbA);

    // The warehouse plug-in's rights rule stays its own: the receivables
    // plug-in got "普通" and the warehouse list still offers every button.
    Plugin::Args plain = args(dbB);
    plain.s[10] = "普通";
    EXPECT_EQ(dalvren->call(app, 4, plain), 0);
    EXPECT_EQ(corvessa.call(app, 1, plain), list->handle()) << "the open list comes to the front";

    // Unloading the receivables plug-in frees its data module only.
    dalvren.reset();
    EXPECT_FALSE(dataModule("DataLink_Dalvren"));
    ASSERT_EQ(dataModule("DataLink_Corvessa"), warehouse);
    EXPECT_TRUE(warehouse->ADOLink.connected());
    closeForms();
    EXPECT_TRUE(app.findForm(corvessa.call(app, 2, args(dbA))));
    closeForms();
}

// Every grid of the module opens at its first column, with rows in it and
// after 刷新, though the cells that take the focus lie far to the right
// (收款进度, 备注, 应收原币余额 in codes 10, 101 and 102). Without a stored
// layout no caption is cut, and the customer's column of code 101 holds
// a company's full name.
TEST_F(DalvrenPlugin, EveryGridOpensAtItsFirstColumnWithNothingCut)
{
    main->show();   // as the host shows its main window
    {
        data::Connection c;
        c.open(dbA);
        c.executeNative(
            "insert into JYOrder_Main(MainId,OrderNo,OrdDate,CustomerNoName,Filler,MPRTCodeName) values "
            "('M1','JY0001',date('now','-5 days'),'苏州锦绣纺织品进出口有限公司','张三','全棉府绸'),"
            "('M4','JY0004',date('now','-5 days'),'丙公司','张三','代理布');"
            "insert into JYOrder_Sub(SubId,MainId,OrderNo,PRTColor,PRTOrderQty,OrderUnit,PRTPrice,PriceUnit,Huilv) "
            "values ('S1','M1','JY0001','红',100,'M',10,'USD',7);"
            "insert into CK_BanCP_CR(MainId,SubId,CRTime,CRType,CPType,Qty) values "
            "('M1','S1',date('now','-5 days'),'正常出库','正品',40);"
            "insert into YF_Money_KC(CRID,FactoryName,ZdyStr1) values (1,'甲公司','应收收'),(3,'丙公司','应收收');"
            "insert into YF_Money_CR(YFID,CRID,CRType,CRFlag,QtyFlag,FactoryName,CRTime,Money,BBMoney,MainId,Qty,"
            "Price,BZType,HuiLv,QtyUnit,YFName,YFDefFlag1) values "
            "('YS1',1,'应收款登记','应收收',1,'甲公司',date('now','-5 days'),400,2800,'M1',40,10,'USD',7,'M','货款',null),"
            "('YS3',3,'应收款登记','应收收',1,'丙公司',date('now','-5 days'),200,1400,'M4',20,10,'USD',7,'M','代理',1)");
    }
    Plugin plugin(DALVREN);
    for (std::intptr_t code : {3, 5, 6, 7, 8, 9, 10, 15, 21, 43, 52, 101, 102, 103}) {
        SCOPED_TRACE(code);
        ui::Form* form = app.findForm(plugin.call(app, code, args(dbA)));
        ASSERT_TRUE(form);
        for (int pass = 0; pass < 2; ++pass) {
            if (pass == 1) {
                auto* refresh = form->findChild<QToolButton*>(QStringLiteral("TBRafresh"));
                if (!refresh)
                    break;
                refresh->click();
            }
            form->grab();   // laid out and painted as on a screen
            QCoreApplication::processEvents();
            for (grid::GridView* view : form->findChildren<grid::GridView*>()) {
                SCOPED_TRACE(view->objectName().toStdString() + (pass ? " after 刷新" : " at first"));
                QAbstractItemView* tree = view->rowsView();
                EXPECT_EQ(tree->horizontalScrollBar()->value(), 0);
                const grid::Column* first = nullptr;
                for (grid::Column* c : view->columns())
                    if (!first && c->isVisible() && c->groupIndex() < 0)
                        first = c;
                if (first) {
                    EXPECT_EQ(view->header()->sectionViewportPosition(view->modelColumn(first)), 0);
                }
                for (grid::Column* c : view->columns()) {
                    if (c->isVisible() && c->groupIndex() < 0) {
                        EXPECT_GE(c->width(), view->header()->sectionSizeHint(view->modelColumn(c)))
                            << c->caption().toStdString();
                    }
                }
            }
        }
        if (code == 10 || code == 101 || code == 102) {
            auto* view = form->findChild<grid::GridView*>();
            ASSERT_TRUE(view);
            EXPECT_GT(view->dataSet()->recordCount(), 0);
            EXPECT_GT(view->rowsView()->horizontalScrollBar()->maximum(), 0) << "wider than the window";
            if (code == 101) {
                EXPECT_GT(view->columnByField(QStringLiteral("CustomerNoName"))->width(),
                          view->rowsView()->fontMetrics().horizontalAdvance(QStringLiteral("苏州锦绣纺织品进出口有限公司")));
            }
        }
        closeForms();
    }
    EXPECT_TRUE(app.prompts().empty());
}

// mill-host with both plug-ins: its menus (仓库, 应收应付) offer every code
// of both, and a code of each opens from one command line.
TEST_F(DalvrenPlugin, MillHostLoadsBothPlugins)
{
    const std::string both = std::string(MILL_HOST) + " --plugin " + CORVESSA + " --plugin " + DALVREN;
    cli::Result listed = cli::run(both + " --list");
    ASSERT_EQ(listed.code, 0) << listed.out;
    for (const char* line : {"仓库: code=1 坯布入库列表", "仓库: code=71 外加工库存汇总列表",
                             "应收应付: code=3 应付款管理", "应收应付: code=7 成本核算", "应收应付: code=43 应收款管理",
                             "应收应付: code=102 应收账款明细(代理)", "应收应付: code=103 应收账款查询"})
        EXPECT_NE(listed.out.find(line), std::string::npos) << line << "\n" << listed.out;

    cli::Result opened = cli::run(std::string(MILL_HOST) + " --plugin " + CORVESSA + " --code 1 --plugin "
                                  + DALVREN + " --code 4 --connect '" + dbA
                                  + "' --user 张三 --arg 10=高权限 --arg 11=人民币"
                                  + " --offscreen --quit --verbose --app-dir " + (dir / "app").string());
    // Code 4 is none of the receivables plug-in's: the host says so.
    ASSERT_EQ(opened.code, 1) << opened.out;
    EXPECT_EQ(opened.out.find("message:"), opened.out.find("message: 织造厂办公系统: 插件“应收应付”没有代码为 4 的窗体。"))
        << opened.out;
    const size_t first = opened.out.find("handle=");
    ASSERT_NE(first, std::string::npos) << opened.out;
    EXPECT_NE(opened.out.substr(first, 8), "handle=0") << opened.out;
    EXPECT_EQ(opened.out.find("handle=", first + 1), std::string::npos) << opened.out;
}
