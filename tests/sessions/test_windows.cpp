// Windows of both plug-ins, opened as the host opens them for a clerk who
// logs in with a password, while the server restarts under them and the
// clerk's login changes.
#include "cluster_fixture.h"

#include "plugins/plugin.h"
#include "support/clerk.h"

#include "grid/gridview.h"

#include <QCoreApplication>
#include <QEvent>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {

const QString kLost = QString::fromUtf8(data::ConnectionLost::kMessage);

class PluginWindows : public ClusterDatabase {
protected:
    PluginWindows() : ClusterDatabase(true) {}

    void SetUp() override
    {
        ClusterDatabase::SetUp();
        if (IsSkipped())
            return;
        // A grey-cloth parcel in stock, and a receipt of today on 甲公司's account.
        admin.execute("insert into CK_SXPB_CR (SPID,FZSPID,CKName,CRFlag,CRQtyFlag,CRType,CRTime,Qty,PiQty,MXKCQty,"
                      "MXKCPiQty,QtyUnit) values ('P1','P1','坯布','入库',1,'加工完成','2026-03-02',10,1,10,1,'M')");
        admin.execute("insert into YF_Money_KC (CRID,FactoryName,ZdyStr1) values (1,'甲公司','应收收')");
        admin.execute("insert into YF_Money_CR (YFID,CRID,CRType,CRFlag,QtyFlag,FactoryName,CRTime,Money,HuiLv,BBMoney)"
                      " values ('FK0001',1,'收款登记','应收收',-1,'甲公司',:d,100,7,700)",
                      {{"d", data::Value(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")).toStdString())}});
        std::filesystem::create_directories(dir / "app" / "Layout");
        app.setAppDir(QString::fromStdString((dir / "app").string()));
        main = std::make_unique<ui::MainForm>(app);
        app.setMainForm(main.get());
        corvessa = std::make_unique<Plugin>(CORVESSA);
        dalvren = std::make_unique<Plugin>(DALVREN);
    }
    // The windows go while the plug-ins that hold their code are loaded.
    void TearDown() override
    {
        for (ui::Form* form : app.forms())
            form->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        main.reset();
        corvessa.reset();
        dalvren.reset();
        ClusterDatabase::TearDown();
    }

    // The grey-cloth stock list (warehouse) or the receipt register
    // (receivables) as the clerk; null when refused.
    ui::Form* open(Plugin& plugin, std::intptr_t code, const std::string& cs)
    {
        Plugin::Args a;
        a.s[7] = "张三";
        a.s[9] = "窗口";
        a.s[10] = "高权限";
        a.s[11] = "人民币";
        a.s[20] = cs;
        return app.findForm(plugin.call(app, code, a));
    }
    ui::Form* stockList() { return open(*corvessa, 3, clerkString); }
    ui::Form* receipts() { return open(*dalvren, 5, clerkString); }

    static grid::GridView& grid(ui::Form& form, const char* name)
    {
        auto* view = form.findChild<grid::GridView*>(QString::fromUtf8(name));
        if (!view)
            throw std::runtime_error(std::string("no grid ") + name);
        return *view;
    }
    static grid::GridView& gridOf(ui::Form& form)
    {
        return form.findChild<grid::GridView*>(QStringLiteral("Tv1")) ? grid(form, "Tv1") : grid(form, "Tv2");
    }
    // Presses 刷新; the rows the window lists after it.
    int refresh(ui::Form& form)
    {
        clerk::press(form, "TBRafresh");
        data::DataSet* rows = gridOf(form).dataSet();
        return rows && rows->isActive() ? rows->recordCount() : -1;
    }
    // Types the receipt's amount into its cell, as the clerk does.
    static void typeAmount(ui::Form& form, const QString& text)
    {
        grid::GridView& view = grid(form, "Tv2");
        ASSERT_EQ(view.dataSet()->recordCount(), 1);
        view.setCellText(0, view.columnByName(QStringLiteral("VYB")), text);
    }
    std::string storedAmount() { return scalar(admin, "select cast(Money as integer) from YF_Money_CR where YFID='FK0001'"); }

    ui::Application app{ui::Application::Mode::Scripted};
    std::unique_ptr<ui::MainForm> main;
    std::unique_ptr<Plugin> corvessa;
    std::unique_ptr<Plugin> dalvren;
};

}  // namespace

// The windows open before the server restarted, or before it stopped and
// started again, go on at their next action. While it is down an action says
// that the connection was lost and can be repeated, with libpq's reason; a
// window opened then is refused, and the windows open before still come back
// when the server does.
TEST_F(PluginWindows, OpenWindowsGoOnAfterTheServerCameBack)
{
    ui::Form* stock = stockList();
    ui::Form* register_ = receipts();
    ASSERT_TRUE(stock && register_);
    ASSERT_EQ(refresh(*stock), 1);
    ASSERT_EQ(refresh(*register_), 1);

    cluster->restart();
    EXPECT_EQ(refresh(*stock), 1);
    EXPECT_EQ(refresh(*register_), 1);
    EXPECT_TRUE(app.prompts().empty()) << app.prompts()[0].text.toStdString() << app.prompts()[0].detail.toStdString();

    cluster->stop();
    for (ui::Form* form : {stock, register_}) {
        app.clearPrompts();
        refresh(*form);
        ASSERT_EQ(app.prompts().size(), 1u);
        EXPECT_EQ(app.prompts()[0].text, kLost);
        EXPECT_EQ(app.prompts()[0].icon, ui::MsgIcon::Error);
        EXPECT_TRUE(app.prompts()[0].detail.contains(QStringLiteral("Cannot open database"))) << app.prompts()[0].detail.toStdString();
        EXPECT_FALSE(app.prompts()[0].detail.contains(QStringLiteral("pw1")));
    }
    app.clearPrompts();
    EXPECT_FALSE(open(*corvessa, 7, clerkString));
    EXPECT_FALSE(open(*dalvren, 43, clerkString));
    ASSERT_EQ(app.prompts().size(), 2u);
    EXPECT_TRUE(app.prompts()[1].text.startsWith(QStringLiteral("数据库连接失败！\n连接不上数据库服务器")))
        << app.prompts()[1].text.toStdString();

    cluster->start();
    app.clearPrompts();
    EXPECT_EQ(refresh(*stock), 1);
    EXPECT_EQ(refresh(*register_), 1);
    EXPECT_TRUE(app.prompts().empty()) << app.prompts()[0].text.toStdString() << app.prompts()[0].detail.toStdString();
}

// An edit the restart cut in the middle is rolled back, reported as a lost
// connection with the server's text, and not made again on its own; after
// 刷新, typed again, it is stored.
TEST_F(PluginWindows, CutEditIsRolledBackAndNotRepeated)
{
    ui::Form* register_ = receipts();
    ASSERT_TRUE(register_);
    ASSERT_EQ(refresh(*register_), 1);
    const std::string balance = scalar(admin, "select cast(KCBBMoney as integer) from YF_Money_KC where CRID=1");
    stallWrites("YF_Money_CR");
    cutWhileSleeping([&] { typeAmount(*register_, QStringLiteral("250")); }, [&] { cluster->restart(); });
    ASSERT_EQ(app.prompts().size(), 1u);
    EXPECT_EQ(app.prompts()[0].text, kLost);
    EXPECT_FALSE(app.prompts()[0].detail.isEmpty());
    unstallWrites("YF_Money_CR");
    EXPECT_EQ(storedAmount(), "100");
    EXPECT_EQ(scalar(admin, "select cast(KCBBMoney as integer) from YF_Money_KC where CRID=1"), balance);

    app.clearPrompts();
    ASSERT_EQ(refresh(*register_), 1);
    EXPECT_EQ(grid(*register_, "Tv2").dataSet()->valueAt(0, grid(*register_, "Tv2").dataSet()->fieldIndex("Money")).asInteger(), 100);
    typeAmount(*register_, QStringLiteral("250"));
    EXPECT_TRUE(app.prompts().empty()) << app.prompts()[0].text.toStdString();
    EXPECT_EQ(storedAmount(), "250");
}

// A clerk whose login was taken away after their windows opened is refused
// the next window in either plug-in, as a fresh login is, although their
// closed sessions are parked.
TEST_F(PluginWindows, RevokedClerkGetsNoNewWindow)
{
    ASSERT_TRUE(stockList());
    ASSERT_TRUE(receipts());
    ASSERT_TRUE(stockList()) << "the same string again";
    admin.executeNative("alter role " + clerk + " nologin");
    app.clearPrompts();
    EXPECT_FALSE(open(*corvessa, 7, clerkString));
    EXPECT_FALSE(open(*dalvren, 43, clerkString));
    ASSERT_EQ(app.prompts().size(), 2u);
    for (const ui::Prompt& p : app.prompts()) {
        EXPECT_TRUE(p.text.startsWith(QStringLiteral("数据库连接失败！\n用户名或密码不对"))) << p.text.toStdString();
        EXPECT_TRUE(p.detail.contains(QStringLiteral("not permitted to log in"))) << p.detail.toStdString();
    }
}
