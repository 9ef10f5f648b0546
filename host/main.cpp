// mill-host: the MDI program that loads the plug-ins and opens their forms
// through GetDllForm, as the mill's host program does. See Plugin.h for the
// exports it looks up.
//
// With --offscreen nothing is shown and nothing waits for a clerk: message
// boxes take the answer of a closed box and are printed, one line each, as
// "message: <caption>: <text>" (and "detail: <text>" when the box has one).
// With --quit the program ends after opening the codes of the command line
// (and writing the screenshot). --road walks its road without a clerk on a
// display as well and then ends. --verbose prints besides the window id of
// each code ("handle=N") and every modal window and file dialog, and the
// message boxes on a display too.
//
// The connection string: --connect, --connect-file, MILL_CONNECT, then the
// clerk's ~/.config/mill-host/connection, then, installed, the machine's
// <prefix>/etc/mill/connection. Without one, or with a file that others may
// read, the host says so and ends.
//
// A form opened by --code takes the caption of --caption, else its own (the
// caption of its code in the plug-in's table); one opened from the menu
// always its own.
//
// Exit status: 0 done; 1 the screenshot could not be written, the road was
// not walked to its end, or (with --offscreen or --quit) a plug-in has no
// form of a code given; 2 a bad command line or a plug-in that does not load
// (the reason on stderr), or no connection string.
#include "Connect.h"
#include "Plugin.h"
#include "Road.h"
#include "Window.h"

#include "text/text.h"
#include "ui/Application.h"
#include "ui/Form.h"

#include <QDir>
#include <QFileInfo>

#include <charconv>
#include <iostream>
#include <string_view>
#include <stdexcept>

namespace {

const char* const kUsage =
    "usage: mill-host --plugin PATH [--plugin PATH ...] [options]\n"
    "  --plugin PATH     load a plug-in (repeatable)\n"
    "  --code N          open form code N of the last plug-in named before it (repeatable)\n"
    "  --connect TEXT    connection string (argument 20); other users of the machine can read it\n"
    "                    in the process list: give a password by --connect-file or MILL_CONNECT\n"
    "  --connect-file PATH  read the connection string from the file (readable by you only)\n"
    "  --user NAME       operator name (argument 7)\n"
    "  --caption TEXT    caption of the forms of --code (argument 9; default: each form's own)\n"
    "  --arg N=TEXT      text argument N, 6 to 19 (10 rights word, 11 view mode, ...)\n"
    "  --normal          open as a normal window (argument 5 = 1), not as an MDI child\n"
    "  --app-dir DIR     folder of Layout/, Report/, ... (default: this program's folder;\n"
    "                    installed, share/mill of its prefix)\n"
    "  --offscreen       show nothing; print message boxes and answer them as closed\n"
    "  --screenshot FILE save a picture of the opened form (or main window) as PNG\n"
    "  --quit            end after opening the codes\n"
    "  --list            print the form codes of the plug-ins and end\n"
    "  --verbose         print the window id of each code, every window and file dialog, and\n"
    "                    the message boxes on a display too\n"
    "  --road DIR        on the grey-cloth receipt list opened by --code: 刷新, enter a receipt,\n"
    "                    save, 刷新; print each step and save pictures into DIR, then end\n"
    "                    (the receipt stays in the database)\n"
    "Without --connect and --connect-file the connection string is the environment variable\n"
    "MILL_CONNECT's, else the one in ~/.config/mill-host/connection, else (installed) the one in\n"
    "etc/mill/connection of the prefix; such a file must be readable by its owner only (chmod 600).\n";

struct Options {
    std::vector<std::string> plugins;
    std::vector<std::pair<size_t, std::intptr_t>> codes;  // plug-in index, code
    host::CallArgs args;
    std::optional<std::string> connect, connectFile;
    QString appDir;
    QString screenshot;
    QString road;
    bool offscreen = false;
    bool quit = false;
    bool list = false;
    bool verbose = false;
    bool help = false;
};

long long toNumber(const std::string& s, const std::string& what)
{
    long long n = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size())
        throw std::invalid_argument(what + " is not a number: " + s);
    return n;
}

// Throws std::invalid_argument with the reason.
Options parse(int argc, char** argv)
{
    Options o;
    auto value = [&](int& i) {
        if (i + 1 >= argc || std::string_view(argv[i + 1]).starts_with("--"))
            throw std::invalid_argument(std::string(argv[i]) + " needs a value");
        return text::localToUtf8(argv[++i]);
    };
    for (int i = 1; i < argc; ++i) {
        const std::string opt = argv[i];
        if (opt == "--plugin") {
            o.plugins.push_back(value(i));
        } else if (opt == "--code") {
            if (o.plugins.empty())
                throw std::invalid_argument("--code needs a --plugin before it");
            o.codes.emplace_back(o.plugins.size() - 1, std::intptr_t(toNumber(value(i), "form code")));
        } else if (opt == "--connect") {
            o.connect = value(i);
        } else if (opt == "--connect-file") {
            o.connectFile = value(i);
        } else if (opt == "--user") {
            o.args.texts[7] = value(i);
        } else if (opt == "--caption") {
            o.args.texts[9] = value(i);
        } else if (opt == "--arg") {
            const std::string v = value(i);
            const size_t eq = v.find('=');
            if (eq == std::string::npos)
                throw std::invalid_argument("--arg needs N=TEXT: " + v);
            const long long n = toNumber(v.substr(0, eq), "argument number");
            if (n < 6 || n > 19)
                throw std::invalid_argument("--arg takes the text arguments 6 to 19, not " + std::to_string(n));
            o.args.texts[size_t(n)] = v.substr(eq + 1);
        } else if (opt == "--normal") {
            o.args.normal = true;
        } else if (opt == "--app-dir") {
            o.appDir = QString::fromStdString(value(i));
        } else if (opt == "--offscreen") {
            o.offscreen = true;
        } else if (opt == "--screenshot") {
            o.screenshot = QString::fromStdString(value(i));
        } else if (opt == "--quit") {
            o.quit = true;
        } else if (opt == "--road") {
            o.road = QString::fromStdString(value(i));
        } else if (opt == "--list") {
            o.list = true;
        } else if (opt == "--verbose") {
            o.verbose = true;
        } else if (opt == "--help" || opt == "-h") {
            o.help = true;
        } else {
            throw std::invalid_argument("unknown option " + opt);
        }
    }
    if (o.connect && o.connectFile)
        throw std::invalid_argument("a connection string and a connection file are both given");
    if (!o.appDir.isEmpty() && !QFileInfo(o.appDir).isDir())
        throw std::invalid_argument("--app-dir is not a folder: " + o.appDir.toStdString());
    return o;
}

void printPrompt(const ui::Prompt& p)
{
    const char* kind = p.kind == ui::Prompt::Kind::MessageBox ? "message"
                       : p.kind == ui::Prompt::Kind::Dialog   ? "dialog"
                                                              : "save";
    QString line = p.caption + ": " + p.text;
    line.replace("\r\n", "\\n").replace(u'\n', "\\n").replace(u'\r', "\\n");
    std::cout << kind << ": " << line.toStdString() << std::endl;
    if (!p.detail.isEmpty()) {
        QString detail = p.detail;
        detail.replace("\r\n", "\\n").replace(u'\n', "\\n").replace(u'\r', "\\n");
        std::cout << "detail: " << detail.toStdString() << std::endl;
    }
}

// Installed, the shipped files lie in the prefix's data folder, the
// libraries in its library folder and the machine's connection in its
// configuration folder (paths from the executable's folder, set by the
// build); in the build tree everything lies beside the executable, and there
// is no machine's connection. Returns the machine's configuration folder.
QString findFolders(ui::Application& app, const QString& appDir)
{
    const QDir bin(QCoreApplication::applicationDirPath());
    const QString data = QDir::cleanPath(bin.filePath(QStringLiteral(MILL_DATA_FROM_BIN)));
    const QString lib = QDir::cleanPath(bin.filePath(QStringLiteral(MILL_LIB_FROM_BIN)));
    const bool installed = QFileInfo(data).isDir() && QFileInfo(lib).isDir();
    app.setLibraryDir(installed ? lib : bin.absolutePath());
    if (!appDir.isEmpty())
        app.setAppDir(QFileInfo(appDir).absoluteFilePath());
    else if (installed)
        app.setAppDir(data);
    return installed ? QDir::cleanPath(bin.filePath(QStringLiteral(MILL_SYSCONF_FROM_BIN))) : QString();
}

bool saveScreenshot(ui::Application& app, ui::MainForm& main, std::intptr_t handle, const QString& file)
{
    QCoreApplication::processEvents();
    QWidget* target = &main;
    if (ui::Form* form = app.findForm(handle); form && form->formStyle() == ui::FormStyle::Normal)
        target = form;
    QDir().mkpath(QFileInfo(file).absolutePath());
    return target->grab().save(file, "PNG");
}

int run(Options o, char* program)
{
    if (o.offscreen || o.list)  // a list of codes needs no display
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt sees no options: it would take --plugin for one of its own.
    int qtArgc = 1;
    char* qtArgv[] = {program, nullptr};
    ui::GuiApplication qt(qtArgc, qtArgv);
    QCoreApplication::setApplicationName("mill-host");
    host::dressApplication(qt);
    // The road answers its own boxes and forms, on a display too.
    const bool scripted = o.offscreen || !o.road.isEmpty();
    ui::Application app(scripted ? ui::Application::Mode::Scripted : ui::Application::Mode::Live);
    app.setTitle(QString::fromUtf8(host::kSystemName));
    qt.setApplication(&app);
    const QString systemConfig = findFolders(app, o.appDir);
    if (scripted || o.verbose) {
        QObject::connect(&app, &ui::Application::prompted, [verbose = o.verbose](const ui::Prompt& p) {
            if (verbose || p.kind == ui::Prompt::Kind::MessageBox)
                printPrompt(p);
        });
    }

    std::vector<std::unique_ptr<host::Plugin>> plugins;
    for (const std::string& path : o.plugins) {
        std::string error;
        auto plugin = host::Plugin::load(path, &error);
        if (!plugin) {
            std::cerr << "mill-host: " << error << std::endl;
            return 2;
        }
        plugins.push_back(std::move(plugin));
    }
    if (o.list) {
        for (const auto& p : plugins) {
            for (const ui::DllFormCode& c : p->codes())
                std::cout << p->caption() << ": code=" << c.code << " " << c.caption << std::endl;
        }
        return 0;
    }

    const host::FoundConnection connection =
        host::findConnection(o.connect, o.connectFile, host::connectPlaces(systemConfig));
    if (!connection.text) {
        app.messageBox(connection.problem, app.title(), ui::MsgIcon::Error);
        return 2;
    }
    o.args.texts[20] = connection.text;

    // The main form goes before the plug-ins are closed: their forms live in it.
    auto main = std::make_unique<ui::MainForm>(app);
    host::dressMainWindow(*main);
    main->resize(1024, 700);
    if (!scripted)
        host::restorePlace(*main, app);
    host::buildMenus(*main, app, plugins, o.args);
    main->show();

    std::intptr_t handle = 0;
    bool missing = false;
    for (const auto& [index, code] : o.codes) {
        const host::Plugin& plugin = *plugins[index];
        if (!plugin.hasCode(code)) {
            app.messageBox(QStringLiteral("插件“%1”没有代码为 %2 的窗体。")
                               .arg(QString::fromStdString(plugin.caption()))
                               .arg(code),
                           app.title(), ui::MsgIcon::Warning);
            missing = true;
            continue;
        }
        const host::CallArgs args = o.args.texts[9] ? o.args : host::withOwnCaption(o.args, plugin, code);
        handle = host::openForm(app, plugin, code, args);
        if (o.verbose)
            std::cout << "handle=" << handle << std::endl;
    }
    int status = missing && (o.offscreen || o.quit) ? 1 : 0;
    if (!o.road.isEmpty()) {
        ui::Form* list = app.findForm(handle);
        if (!list || !host::walkRoad(app, *list, *main, o.road))
            status = 1;
    }
    if (!o.screenshot.isEmpty() && !saveScreenshot(app, *main, handle, o.screenshot)) {
        std::cerr << "mill-host: cannot write the screenshot " << o.screenshot.toStdString() << std::endl;
        status = 1;
    }
    if (!o.quit && o.road.isEmpty() && status == 0) {
        status = QApplication::exec();
        if (!scripted)
            host::savePlace(*main, app);
    }
    main.reset();
    return status;
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    try {
        options = parse(argc, argv);
    } catch (const std::invalid_argument& e) {
        std::cerr << "mill-host: " << e.what() << "\n" << kUsage;
        return 2;
    }
    if (options.help) {
        std::cout << kUsage;
        return 0;
    }
    return run(std::move(options), argv[0]);
}
