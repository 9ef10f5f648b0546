/*
 * Sets up the main window and turns menu choices into plug-in calls. buildMenus wires each form
 * item to openForm, with arguments that withOwnCaption has prepared where the plug-in lists its
 * codes. restorePlace and savePlace carry the window's geometry between runs under one settings
 * key.
 */
#include "Window.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QInputDialog>
#include <QMdiArea>
#include <QMenuBar>
#include <QSettings>

#include <stdexcept>

namespace host {

namespace {

const QString kPlaceFile = QStringLiteral("mill-host.ini");
const QString kPlaceKey = QStringLiteral("MainWindow/Geometry");

}  // namespace

void dressApplication(QApplication& qt)
{
    qt.setWindowIcon(QIcon(QStringLiteral(":/mill-host.svg")));
}

void dressMainWindow(ui::MainForm& main)
{
    main.setWindowTitle(QString::fromUtf8(kSystemName));
}

std::intptr_t openForm(ui::Application& app, const Plugin& plugin, std::intptr_t code, const CallArgs& args)
{
    // Menu actions call this from the Qt event loop, which exceptions must not cross. After a
    // std::exception the result is 0 in place of the plug-in's own.
    try {
        return plugin.open(app, code, args);
    } catch (const std::exception& e) {
        app.showException(e);
        return 0;
    }
}

CallArgs withOwnCaption(const CallArgs& args, const Plugin& plugin, std::intptr_t code)
{
    CallArgs out = args;
    if (std::string caption = plugin.codeCaption(code); !caption.empty())
        out.texts[9] = std::move(caption);
    return out;
}

void buildMenus(ui::MainForm& main, ui::Application& app, const std::vector<std::unique_ptr<Plugin>>& plugins,
                const CallArgs& args)
{
    // The command line's caption is for its own codes, not the menu's.
    CallArgs menuArgs = args;
    // withOwnCaption leaves argument 9 alone for a code with no caption, so without this reset
    // such an item would open under the command line's title.
    menuArgs.texts[9].reset();
    QMenu* file = main.menuBar()->addMenu(QStringLiteral("文件"));
    QObject::connect(file->addAction(QStringLiteral("退出")), &QAction::triggered, &main, &QWidget::close);
    for (const auto& plugin : plugins) {
        // The actions keep this raw pointer and a reference to app, so the plug-ins and app must
        // outlive the menu actions.
        const Plugin* p = plugin.get();
        QMenu* menu = main.menuBar()->addMenu(QString::fromStdString(p->caption()));
        for (const ui::DllFormCode& c : p->codes()) {
            // The caption is filled in last, so a "%1" inside it is left as it is. Code 12 with
            // caption "A" reads "12 A".
            QAction* item = menu->addAction(QStringLiteral("%1 %2").arg(c.code).arg(QString::fromUtf8(c.caption)));
            const std::intptr_t code = c.code;
            QObject::connect(item, &QAction::triggered, &main,
                             [&app, p, code, call = withOwnCaption(menuArgs, *p, code)] {
                                 openForm(app, *p, code, call);
                             });
        }
        if (p->codes().empty()) {
            QObject::connect(menu->addAction(QStringLiteral("打开窗体...")), &QAction::triggered, &main,
                             [&app, &main, p, menuArgs] {
                                 bool ok = false;
                                 // The range leaves out the lowest 32-bit value. Cancelling leaves
                                 // ok false, and no form is opened.
                                 const int code = QInputDialog::getInt(&main, QString::fromStdString(p->caption()),
                                                                       QStringLiteral("窗体代码:"), 1, -2147483647,
                                                                       2147483647, 1, &ok);
                                 if (ok)
                                     openForm(app, *p, code, menuArgs);
                             });
        }
    }
    QMenu* window = main.menuBar()->addMenu(QStringLiteral("窗口"));
    QObject::connect(window->addAction(QStringLiteral("层叠")), &QAction::triggered, main.mdiArea(),
                     &QMdiArea::cascadeSubWindows);
    QObject::connect(window->addAction(QStringLiteral("平铺")), &QAction::triggered, main.mdiArea(),
                     &QMdiArea::tileSubWindows);
}

void restorePlace(ui::MainForm& main, const ui::Application& app)
{
    const QSettings settings(app.savedPath(kPlaceFile), QSettings::IniFormat);
    // With nothing stored, as on a first run, this is empty and the window keeps the size it
    // already has.
    const QByteArray geometry = settings.value(kPlaceKey).toByteArray();
    if (!geometry.isEmpty())
        main.restoreGeometry(geometry);
}

void savePlace(const ui::MainForm& main, const ui::Application& app)
{
    const QString file = app.settingsPath(kPlaceFile);
    QDir().mkpath(QFileInfo(file).absolutePath());
    // The geometry reaches the file at the latest when settings is destroyed on return.
    QSettings settings(file, QSettings::IniFormat);
    settings.setValue(kPlaceKey, main.saveGeometry());
}

}  // namespace host
