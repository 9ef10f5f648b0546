#include "plugin.h"

#include "testdb.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMdiArea>
#include <QToolButton>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class Corvessa : public ::testing::Test {
protected:
    void SetUp() override
    {
        MILL_SKIP_WITHOUT_SERVER();
        dir = fs::temp_directory_path() / ("corvessa-" + std::to_string(::getpid()) + "-"
                                           + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        connectionString = testdb::create(dir, true);
        fs::create_directories(dir / "app" / "Layout");
        app.setAppDir(QString::fromStdString((dir / "app").string()));
        main = std::make_unique<ui::MainForm>(app);
        app.setMainForm(main.get());
    }
    void TearDown() override
    {
        main.reset();
        testdb::drop(connectionString);
        fs::remove_all(dir);
    }
    Plugin::Args args(std::optional<std::string> cs)
    {
        Plugin::Args a;
        a.s[7] = "张三";
        a.s[9] = "  坯布入库列表 ";
        a.s[20] = std::move(cs);
        return a;
    }
    // Closes a window of the plug-in as the clerk does; it is freed at once,
    // while the plug-in that holds its code is still loaded.
    static void closeForm(ui::Form* form)
    {
        auto* close = form->findChild<QToolButton*>(QStringLiteral("TBClose"));
        ASSERT_TRUE(close);
        close->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    int dataModules() const { return int(app.findChildren<QObject*>(QStringLiteral("DataLink_Corvessa")).size()); }

    fs::path dir;
    std::string connectionString;
    ui::Application app{ui::Application::Mode::Scripted};
    std::unique_ptr<ui::MainForm> main;
};

}  // namespace

// The box keeps the system's text and says why on its next line in the
// clerk's words; the database's own text is its detail, which never shows
// the password.
TEST_F(Corvessa, FailedConnectionShowsItsMessageAndTheNextCallReconnects)
{
    Plugin plugin(CORVESSA);
    struct Case {
        std::optional<std::string> connection;
        const char* reason;  // in the detail
        std::string why;     // the box's second line
    };
    const std::string missing = (dir / "no" / "x.db").string();
    std::vector<Case> cases = {
        {std::nullopt, "no Provider", "没有配置数据库连接。"},
        {"", "no Provider", "没有配置数据库连接。"},
        {"Provider=SQLOLEDB.1;Password=secret;Data Source=server", "Provider cannot be found: SQLOLEDB.1",
         "连接字符串有误，请检查其中的 Provider、Data Source、Server、Database 等项。"},
        {"Provider=SQLite;Data Source=" + missing, "unable to open database file", "找不到数据库文件 " + missing + "。"},
    };
    if (!testdb::server().empty()) {
        cases.push_back({testdb::onDatabase("mill_no_such_database") + ";Password=secret",
                         "database \"mill_no_such_database\" does not exist",
                         "数据库服务器上没有数据库 mill_no_such_database。"});
        cases.push_back({"Provider=PostgreSQL;Server=127.0.0.1;Port=1;Database=mill;User ID=clerk;Password=secret",
                         "Connection refused",
                         "连接不上数据库服务器 127.0.0.1:1：请检查服务器地址、端口和网络，以及服务器是否在运行。"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.connection.value_or("<nil>"));
        app.clearPrompts();
        EXPECT_EQ(plugin.call(app, 4, args(c.connection)), 0);
        ASSERT_EQ(app.prompts().size(), 1u);
        const ui::Prompt& p = app.prompts()[0];
        EXPECT_EQ(p.text, QStringLiteral("数据库连接失败！\n") + QString::fromStdString(c.why));
        EXPECT_EQ(p.caption, QStringLiteral("错误"));
        EXPECT_EQ(p.icon, ui::MsgIcon::Error);
        EXPECT_TRUE(p.detail.contains(QString::fromUtf8(c.reason))) << p.detail.toStdString();
        EXPECT_FALSE(p.detail.contains(QStringLiteral("secret")));
    }
    EXPECT_EQ(dataModules(), 1);

    app.clearPrompts();
    for (int code : {0, 4, 12, 104})
        EXPECT_EQ(plugin.call(app, code, args(connectionString)), 0) << code;
    EXPECT_TRUE(app.prompts().empty());
    EXPECT_EQ(dataModules(), 1);  // created once, kept
}

TEST_F(Corvessa, NilStringsReadAsEmptyText)
{
    Plugin plugin(CORVESSA);
    Plugin::Args a;  // every string nil, the connection string too
    EXPECT_EQ(plugin.call(app, 1, a), 0);
    ASSERT_EQ(app.prompts().size(), 1u);
    a.s[20] = connectionString;
    app.clearPrompts();
    EXPECT_EQ(plugin.call(app, 4, a), 0);
    EXPECT_TRUE(app.prompts().empty());
}

// A new window takes the host's caption trimmed (a nil one gives the empty
// caption) and the style of argument 5: 0 a maximised child in the main
// form's MDI area, any other value a window of its own owned by the main
// form, in normal state; both can be resized.
TEST_F(Corvessa, NewFormsTakeTheTrimmedCaptionAndTheStyle)
{
    Plugin plugin(CORVESSA);
    struct Case {
        std::optional<std::string> caption;
        std::intptr_t style;
        const char* expected;
    };
    const Case cases[] = {
        {"  坯布入库列表 ", 0, "坯布入库列表"},
        {std::nullopt, 0, ""},
        {"\t外加工 入库\r\n", 1, "外加工 入库"},
        {std::nullopt, 2, ""},
        {"   ", 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        Plugin::Args a = args(connectionString);
        a.s[9] = c.caption;
        a.style = c.style;
        ui::Form* form = app.findForm(plugin.call(app, 1, a));
        ASSERT_TRUE(form);
        EXPECT_EQ(form->caption(), QString::fromUtf8(c.expected));
        if (c.style == 0) {
            EXPECT_EQ(form->formStyle(), ui::FormStyle::MdiChild);
            EXPECT_EQ(form->formState(), ui::WindowState::Maximized);
            EXPECT_TRUE(main->mdiArea()->subWindowList().contains(form->frame()));
        } else {
            EXPECT_EQ(form->formStyle(), ui::FormStyle::Normal);
            EXPECT_EQ(form->formState(), ui::WindowState::Normal);
            EXPECT_TRUE(form->isWindow());
            EXPECT_EQ(form->parentWidget(), main.get());
        }
        EXPECT_NE(form->frame()->minimumSize(), form->frame()->maximumSize()) << "a sizeable border";
        closeForm(form);
    }
    EXPECT_TRUE(app.forms().empty());
    EXPECT_TRUE(app.prompts().empty());
}

// The module works with full rights whatever rights word the host passes:
// the lists offer adding, editing and deleting.
TEST_F(Corvessa, AnyRightsWordWorksAsFullRights)
{
    Plugin plugin(CORVESSA);
    for (std::optional<std::string> rights :
         {std::optional<std::string>(), std::optional<std::string>(""), std::optional<std::string>("普通"),
          std::optional<std::string>("查看"), std::optional<std::string>("无订单号"),
          std::optional<std::string>("高权限")}) {
        SCOPED_TRACE(rights.value_or("(nil)"));
        Plugin::Args a = args(connectionString);
        a.s[10] = rights;
        ui::Form* form = app.findForm(plugin.call(app, 2, a));
        ASSERT_TRUE(form);
        for (const char* name : {"TBAdd", "TBEdit", "TBDel"}) {
            auto* button = form->findChild<QToolButton*>(QString::fromUtf8(name));
            ASSERT_TRUE(button) << name;
            EXPECT_TRUE(button->isVisibleTo(form)) << name;
        }
        closeForm(form);
    }
    EXPECT_TRUE(app.prompts().empty());
}
