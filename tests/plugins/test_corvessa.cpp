#include "plugin.h"

#include "database/procedures.h"
#include "database/schema.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class Corvessa : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("corvessa-" + std::to_string(::getpid()) + "-"
                                           + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        std::string file = (dir / "mill.db").string();
        std::ofstream(file).close();
        connectionString = "Provider=SQLite;Data Source=" + file;
        database::registerProcedures();
        data::Connection c;
        c.open(connectionString);
        database::createSchema(c);
        main = std::make_unique<ui::MainForm>(app);
        app.setMainForm(main.get());
    }
    void TearDown() override
    {
        main.reset();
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
    int dataModules() const { return int(app.findChildren<QObject*>(QStringLiteral("DataLink_Corvessa")).size()); }

    fs::path dir;
    std::string connectionString;
    ui::Application app{ui::Application::Mode::Scripted};
    std::unique_ptr<ui::MainForm> main;
};

}  // namespace

TEST_F(Corvessa, FailedConnectionShowsItsMessageAndTheNextCallReconnects)
{
    Plugin plugin(CORVESSA);
    for (std::optional<std::string> bad :
         {std::optional<std::string>(), std::optional<std::string>(""),
          std::optional<std::string>("Provider=SQLOLEDB.1;Password=secret;Data Source=server"),
          std::optional<std::string>("Provider=SQLite;Data Source=" + (dir / "no" / "x.db").string())}) {
        app.clearPrompts();
        EXPECT_EQ(plugin.call(app, 4, args(bad)), 0);
        ASSERT_EQ(app.prompts().size(), 1u);
        const ui::Prompt& p = app.prompts()[0];
        EXPECT_EQ(p.text, QStringLiteral("数据库连接失败！"));
        EXPECT_EQ(p.caption, QStringLiteral("错误"));
        EXPECT_EQ(p.icon, ui::MsgIcon::Error);
        EXPECT_FALSE(p.text.contains(QStringLiteral("secret")));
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
