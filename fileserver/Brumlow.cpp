// Brumlow: the mill's file server. One instance per machine; a window with
// the log and a tray icon, or with --headless no window at all and the log
// on standard output.
//
//   brumlow [--port N] [--config FILE] [--headless] [--help]
//
// The configuration is Kestovan.ini beside the program in the build tree,
// and in the system's configuration folder (<prefix>/etc/mill, /etc/mill for
// the prefix /usr) where it was installed.

#include "FileService.h"
#include "ftpsvr.h"
#include "ui/Application.h"

#include <QMessageBox>
#include <QStyle>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>

namespace {

constexpr const char* kTitle = "文件服务器";
constexpr const char* kLockName = "Zorvikfileserver";

constexpr const char* kUsage = "用法：brumlow [--port 端口] [--config 文件] [--headless] [--help]";

struct Options {
    std::uint16_t port = 21;
    std::string config;  // empty: the default place
    bool headless = false;
    bool help = false;
};

std::optional<std::uint16_t> parsePort(const std::string& text)
{
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    int port = std::stoi(text);
    if (port < 1 || port > 65535)
        return std::nullopt;
    return static_cast<std::uint16_t>(port);
}

std::optional<Options> parseOptions(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--help") {
            options.help = true;
        } else if (arg == "--port" || arg.starts_with("--port=")) {
            std::string value = arg == "--port" ? (i + 1 < argc ? argv[++i] : "") : arg.substr(7);
            auto port = parsePort(value);
            if (!port)
                return std::nullopt;
            options.port = *port;
        } else if (arg == "--config" || arg.starts_with("--config=")) {
            options.config = arg == "--config" ? (i + 1 < argc ? argv[++i] : "") : arg.substr(9);
            if (options.config.empty())
                return std::nullopt;
        } else if (!arg.starts_with("-platform") && !arg.starts_with("-style")) {
            return std::nullopt;
        } else {
            ++i;  // a Qt option and its value
        }
    }
    return options;
}

// The single-instance lock: held from start to end by the running instance.
// It lives in the user's runtime folder, or in /tmp.
class InstanceLock {
public:
    InstanceLock()
    {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        const std::string dir = runtime && *runtime ? runtime : "/tmp";
        fd_ = ::open((dir + '/' + kLockName).c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    }
    ~InstanceLock()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // True unless another instance holds the lock. Without a lock file the
    // program runs all the same.
    bool acquire() const { return fd_ < 0 || ::flock(fd_, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK; }

private:
    int fd_ = -1;
};

std::filesystem::path executableDir()
{
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::current_path() : path.parent_path();
}

// The file --config names; else, installed (its libraries lie in the
// prefix's library folder), Kestovan.ini in the system's configuration
// folder, and in the build tree the one beside the program. The paths from
// the program's folder are set by the build.
std::string configFile(const Options& options)
{
    if (!options.config.empty())
        return std::filesystem::absolute(options.config).lexically_normal().string();
    const std::filesystem::path bin = executableDir();
    std::error_code error;
    const bool installed = std::filesystem::is_directory(bin / MILL_LIB_FROM_BIN, error);
    return ((installed ? bin / MILL_CONFIG_FROM_BIN : bin) / FileService::kIniName).lexically_normal().string();
}

// What the program reads and how it runs, for brumlow --help.
std::string helpText(const std::string& iniFile)
{
    return std::string(kUsage) + "\n"
           "文件服务器：FTP客户端登录后，按配置文件把文件存入本机文件夹或从中取出。\n"
           "\n"
           "  --port 端口  监听的端口（1-65535），默认21；1024以下的端口需要特权\n"
           "  --config 文件 读这个配置文件，而不是下面的Kestovan.ini\n"
           "  --headless   不显示窗口和托盘图标，日志写到标准输出，收到SIGTERM或SIGINT时结束\n"
           "  --help       显示本说明\n"
           "\n"
           "配置文件：\n"
           "  " + iniFile + "\n"
           "启动时读一次，修改后重新启动才生效。\n"
           "  [FILELJ]\n"
           "  FileType=类型名，用逗号分隔，如 XY,PIC；以“类型名\\”开头的文件名存入该类型的文件夹（类型名不分大小写）\n"
           "  QT=其他文件的根文件夹（缺省为配置文件旁的files文件夹）\n"
           "  每个类型名一个键，如 XY=/srv/pic，值为该类型的文件夹（缺省为根文件夹）；\n"
           "  文件名以大写的“XY\\”开头、其后第2到5个字符都是数字时，存入子文件夹TP20加这四位数字\n"
           "  （如 XY\\A2307015.jpg 存入 TP202307；xy\\A2307015.jpg 直接存入XY的文件夹）；\n"
           "  相对的文件夹以配置文件所在的文件夹为准\n"
           "  [LOGIN]\n"
           "  User=唯一接受的用户名\n"
           "  Password=该用户的密码（两项都设置才接受登录，区分大小写）\n"
           "\n"
           "同一台机器只运行一个实例。\n";
}

int runHeadless(const Options& options)
{
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);  // before any thread starts

    FileService service(configFile(options));
    std::mutex outputMutex;
    service.onLog = [&outputMutex](const std::string& line) {
        std::lock_guard lock(outputMutex);
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    };
    service.loadConfig();
    try {
        service.start(options.port);
    } catch (const ftp::Error& error) {
        std::cerr << error.what() << std::endl;
        return 1;
    }
    int signal = 0;
    sigwait(&stopSignals, &signal);
    service.stop();
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    auto options = parseOptions(argc, argv);
    if (!options) {
        std::cerr << kUsage << std::endl;
        return 2;
    }
    if (options->help) {
        std::cout << helpText(configFile(*options));
        return 0;
    }
    InstanceLock lock;
    const bool first = lock.acquire();
    if (options->headless) {
        if (!first) {
            std::cerr << "警告：程序已在运行中！" << std::endl;
            return 1;
        }
        return runHeadless(*options);
    }

    ui::GuiApplication app(argc, argv);
    if (!first) {
        QMessageBox::critical(nullptr, QStringLiteral("警告"), QStringLiteral("程序已在运行中！"));
        return 1;
    }
    QApplication::setApplicationDisplayName(QString::fromUtf8(kTitle));
    QApplication::setWindowIcon(app.style()->standardIcon(QStyle::SP_DriveNetIcon));
    QApplication::setQuitOnLastWindowClosed(false);
    TFormFTP form(configFile(*options), options->port);
    form.show();
    return app.exec();
}
