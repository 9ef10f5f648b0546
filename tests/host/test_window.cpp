// The host's main window in process, with the stand-in plug-in: the menus
// open each form under its own title, and the window keeps its place.
#include "Window.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QMenuBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QAction* findItem(ui::MainForm& main, const QString& menuTitle, const QString& itemText)
{
    for (QAction* m : main.menuBar()->actions()) {
        if (m->text() != menuTitle || !m->menu())
            continue;
        for (QAction* item : m->menu()->actions())
            if (item->text() == itemText)
                return item;
    }
    return nullptr;
}

QStringList messages(const ui::Application& app)
{
    QStringList out;
    for (const ui::Prompt& p : app.prompts())
        out << p.text;
    return out;
}

}  // namespace

// Whatever caption the command line gave, a form opened from the menu
// carries its own; the plug-in's menu is named after it (or its file).
TEST(HostWindow, MenuItemsOpenFormsUnderTheirOwnTitles)
{
    std::string error;
    auto plugin = host::Plugin::load(STANDIN, &error);
    ASSERT_TRUE(plugin) << error;
    std::vector<std::unique_ptr<host::Plugin>> plugins;
    plugins.push_back(std::move(plugin));

    ui::Application app(ui::Application::Mode::Scripted);
    ui::MainForm main(app);
    host::CallArgs args;
    args.texts[9] = "坯布入库列表";  // the caption of the command line
    args.texts[20] = "x";
    host::buildMenus(main, app, plugins, args);

    QAction* echo = findItem(main, "StandIn", "2 参数回显");
    ASSERT_TRUE(echo);
    echo->trigger();
    EXPECT_TRUE(messages(app).contains("9=参数回显")) << messages(app).join('|').toStdString();

    // Code 1's window takes its own title too.
    QAction* list = findItem(main, "StandIn", "1 测试列表");
    ASSERT_TRUE(list);
    list->trigger();
    ASSERT_EQ(app.forms().size(), 1u);
    EXPECT_EQ(app.forms()[0]->caption(), "测试列表");
}

TEST(HostWindow, KeepsItsSizeAndPlace)
{
    QTemporaryDir dir;
    ui::Application app(ui::Application::Mode::Scripted);
    app.setAppDir(dir.path());
    {
        ui::MainForm main(app);
        main.setGeometry(40, 60, 640, 420);
        host::savePlace(main, app);
    }
    EXPECT_TRUE(QFile::exists(app.settingsPath("mill-host.ini")));
    ui::MainForm main(app);
    main.resize(1024, 700);
    host::restorePlace(main, app);
    EXPECT_EQ(main.geometry(), QRect(40, 60, 640, 420));
}

// The system's name on the main window and its icon (built into the
// program, not Qt's) on every window of the application.
TEST(HostWindow, CarriesTheSystemsNameAndIcon)
{
    host::dressApplication(*qApp);
    ui::Application app(ui::Application::Mode::Scripted);
    ui::MainForm main(app);
    host::dressMainWindow(main);
    EXPECT_EQ(main.windowTitle(), QStringLiteral("织造厂办公系统"));
    for (const QIcon& icon : {QApplication::windowIcon(), main.windowIcon()}) {
        const QImage image = icon.pixmap(64, 64).toImage();
        ASSERT_FALSE(image.isNull());
        // The blue ground between the threads of the woven cloth.
        EXPECT_EQ(image.pixelColor(8, 27).name(), QStringLiteral("#2c5f8a"));
    }
}
