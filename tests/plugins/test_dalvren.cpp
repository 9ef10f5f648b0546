// libDalvren.so loaded and called as the host calls it, on the run's
// backend: the statement windows with a procedure name from the host.
#include "plugin.h"

#include "fixture.h"

#include <QCoreApplication>
#include <QEvent>

namespace {

// Two accounts with a row each, and the plug-in loaded.
class HostProcedureName : public MillDatabase {
protected:
    void SetUp() override
    {
        MillDatabase::SetUp();
        if (IsSkipped())
            return;
        db.execute("insert into YF_Money_KC(CRID,FactoryName,ZdyStr1) values (1,'甲公司','应收收'),(2,'乙供应','应付付');"
                   "insert into YF_Money_CR(YFID,CRID,CRType,CRFlag,QtyFlag,FactoryName,CRTime,Money,BBMoney) values "
                   "('YS1',1,'应收款登记','应收收',1,'甲公司','2024-03-08',400,2800),"
                   "('YF1',2,'应付款登记','应付付',1,'乙供应','2024-03-06',900,900)");
        app.setAppDir(QString::fromStdString(dir.string()));
        main = std::make_unique<ui::MainForm>(app);
        app.setMainForm(main.get());
        plugin = std::make_unique<Plugin>(DALVREN);
    }
    // The windows go while the plug-in that holds their code is loaded.
    void TearDown() override
    {
        for (ui::Form* form : app.forms())
            form->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        main.reset();
        plugin.reset();
        MillDatabase::TearDown();
    }
    Plugin::Args args(const char* procedure) const
    {
        Plugin::Args a;
        a.s[7] = "张三";
        a.s[9] = "应收款管理";
        a.s[19] = procedure;
        a.s[20] = connectionString;
        return a;
    }
    std::string accounts()
    {
        return scalar("select count(*) from YF_Money_KC").asString() + "/"
            + scalar("select count(*) from YF_Money_CR").asString() + "/"
            + scalar("select sum(BBMoney) from YF_Money_CR").asString();
    }

    ui::Application app{ui::Application::Mode::Scripted};
    std::unique_ptr<ui::MainForm> main;
    std::unique_ptr<Plugin> plugin;
};

}  // namespace

// Argument 19 with SQL after the name is one name that no procedure has: the
// statement window opens, shows its failure with the database's error as the
// reason and runs nothing; a registered name runs as before.
TEST_F(HostProcedureName, SqlAfterTheNameRunsNothing)
{
    const std::string before = accounts();
    struct Case {
        std::intptr_t code;
        const char* procedure;
    };
    const Case cases[] = {
        {6, "P_YSSK_List :begdate,:Enddate delete from YF_Money_KC --"},
        {3, "P_YFFK_List :begdate,:Enddate update YF_Money_CR set BBMoney=0 --"},
        {6, "P_YSSK_List;delete from YF_Money_CR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.procedure);
        app.clearPrompts();
        const std::intptr_t handle = plugin->call(app, c.code, args(c.procedure));
        ASSERT_NE(handle, 0);
        EXPECT_EQ(accounts(), before);
        ASSERT_EQ(app.prompts().size(), 1u);
        const ui::Prompt& p = app.prompts()[0];
        EXPECT_EQ(p.icon, ui::MsgIcon::Error);
        EXPECT_EQ(p.text, QStringLiteral("操作失败!"));
        EXPECT_EQ(p.detail, QString::fromUtf8("Could not find stored procedure '" + std::string(c.procedure) + "'."));
        app.findForm(handle)->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    app.clearPrompts();
    const std::intptr_t handle = plugin->call(app, 6, args(" P_YSSK_List "));
    ASSERT_NE(handle, 0);
    EXPECT_TRUE(app.prompts().empty()) << app.prompts()[0].text.toStdString();
    EXPECT_EQ(accounts(), before);
}
