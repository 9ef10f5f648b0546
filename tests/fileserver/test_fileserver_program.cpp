// The brumlow program itself: copied into a temporary folder with its own
// Kestovan.ini, run without a window, with its own runtime folder for the
// single-instance lock.
#include "support.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <regex>

using namespace testing_ftp;

namespace {

class Program : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::copy_file(BRUMLOW_PATH, app / "brumlow");
        std::filesystem::create_directory(app / "runtime");
    }

    Env env() const { return {{"XDG_RUNTIME_DIR", app / "runtime"}, {"LD_LIBRARY_PATH", LIBRARY_DIR}}; }

    // Starts the program headless on a free port and waits until it listens.
    std::unique_ptr<Background> start(const std::string& name = "first", const std::vector<std::string>& more = {})
    {
        for (int attempt = 0; attempt < 5; ++attempt) {
            port = freePort();
            std::vector<std::string> argv{app / "brumlow", "--headless", "--port", std::to_string(port)};
            argv.insert(argv.end(), more.begin(), more.end());
            auto program = std::make_unique<Background>(argv, env(), app / (name + ".out"), app / (name + ".err"));
            if (waitForListener(port, 5000))
                return program;
        }
        ADD_FAILURE() << "brumlow did not start: " << readFile(app / (name + ".err"));
        return nullptr;
    }

    TempDir app;
    std::uint16_t port = 0;
};

TEST_F(Program, HeadlessServesFromTheDefaultRootAndLogsToStandardOutput)
{
    writeFile(app / "Kestovan.ini", "[LOGIN]\nUser=clerk\nPassword=p4ss-w0rd\n");
    auto program = start();
    ASSERT_TRUE(program);
    EXPECT_TRUE(std::filesystem::is_directory(app / "files"));
    auto r = python(R"(
ftp = connect(password='p4ss-w0rd')
print(store(ftp, 'a.txt', b'hello'), fetch(ftp, 'a.txt'))
ftp.quit()
print(login('clerk', 'wrong'))
)",
                    port);
    EXPECT_EQ(r.out, "226 b'hello'\n530\n") << r.err;
    EXPECT_EQ(readFile(app / "files/a.txt"), "hello");
    EXPECT_EQ(program->stop(), 0);
    const std::string time = R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2} )";
    const std::string out = readFile(app / "first.out");
    EXPECT_TRUE(std::regex_match(out, std::regex(time + "写文件" + app / "files/a.txt\n" + time + "读文件"
                                                 + app / "files/a.txt\n" + time + "登录失败,用户名:clerk,地址:127.0.0.1\n")))
        << out;
    EXPECT_EQ((out + readFile(app / "first.err")).find("p4ss"), std::string::npos);
}

// A desktop without a tray (offscreen has none): the window stays and the
// program serves.
TEST_F(Program, WindowWithoutATrayServes)
{
    writeFile(app / "Kestovan.ini", "[LOGIN]\nUser=clerk\nPassword=secret\n");
    port = freePort();
    Env withWindow = env();
    withWindow.emplace_back("QT_QPA_PLATFORM", "offscreen");
    Background program({app / "brumlow", "--port", std::to_string(port)}, withWindow, app / "window.out",
                       app / "window.err");
    ASSERT_TRUE(waitForListener(port, 10000)) << readFile(app / "window.err");
    auto r = python("ftp = connect()\nprint(store(ftp, 'a.txt', b'x'), fetch(ftp, 'a.txt'))\nftp.quit()\n", port);
    EXPECT_EQ(r.out, "226 b'x'\n") << r.err;
    EXPECT_TRUE(program.running());
}

TEST_F(Program, HeadlessWithoutAnIniSaysSoAndAcceptsNoLogin)
{
    auto program = start();
    ASSERT_TRUE(program);
    EXPECT_EQ(python("print(login('clerk', ''), login('other', 'x'))", port).out, "530 530\n");
    EXPECT_EQ(program->stop(), 0);
    const std::string time = R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2} )";
    const std::string out = readFile(app / "first.out");
    EXPECT_TRUE(std::regex_match(out, std::regex(time + "找不到配置文件" + app / "Kestovan.ini\n" + time
                                                 + "登录失败,用户名:clerk,地址:127.0.0.1\n" + time
                                                 + "登录失败,用户名:other,地址:127.0.0.1\n")))
        << out;
}

// --config names another configuration file; its relative folders lie
// beside it.
TEST_F(Program, ConfigFromAnotherFile)
{
    std::filesystem::create_directory(app / "elsewhere");
    writeFile(app / "elsewhere/mill.ini", "[FILELJ]\nQT=store\n[LOGIN]\nUser=clerk\nPassword=secret\n");
    writeFile(app / "Kestovan.ini", "[LOGIN]\nUser=other\nPassword=other\n");
    auto program = start("first", {"--config", app / "elsewhere/mill.ini"});
    ASSERT_TRUE(program);
    auto r = python("ftp = connect()\nprint(store(ftp, 'a.txt', b'a'))\nftp.quit()\n", port);
    EXPECT_EQ(r.out, "226\n") << r.err;
    EXPECT_EQ(readFile(app / "elsewhere/store/a.txt"), "a");
    EXPECT_EQ(program->stop(), 0);

    auto help = run({app / "brumlow", "--config=" + app / "elsewhere/mill.ini", "--help"}, env(), 10);
    EXPECT_NE(help.out.find("\n  " + app / "elsewhere/mill.ini\n"), std::string::npos) << help.out;
    EXPECT_EQ(run({app / "brumlow", "--config"}, env(), 10).exitCode, 2);
}

TEST_F(Program, HelpSaysWhatTheProgramReads)
{
    auto r = run({app / "brumlow", "--help"}, env(), 10);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    for (const std::string& part : {std::string("用法：brumlow [--port 端口] [--config 文件] [--headless] [--help]\n"),
                                    "\n  " + app / "Kestovan.ini\n", std::string("--port 端口"),
                                    std::string("默认21"), std::string("--headless"), std::string("标准输出"),
                                    std::string("[FILELJ]"), std::string("FileType="), std::string("QT="),
                                    std::string("[LOGIN]"), std::string("User="), std::string("Password=")})
        EXPECT_NE(r.out.find(part), std::string::npos) << part << "\n" << r.out;
    EXPECT_FALSE(fileExists(app / "files")) << "--help starts no service";
}

TEST_F(Program, SecondInstanceIsRefusedAndLeavesTheFirstAlone)
{
    writeFile(app / "Kestovan.ini", "[LOGIN]\nUser=clerk\nPassword=secret\n");
    auto first = start();
    ASSERT_TRUE(first);
    auto second = run({app / "brumlow", "--headless", "--port", std::to_string(freePort())}, env(), 10);
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_EQ(second.err, "警告：程序已在运行中！\n");
    EXPECT_TRUE(first->running());
    EXPECT_EQ(python("print(login())", port).out, "230\n");
    first->stop();

    // Once the first has ended, the next one starts.
    auto next = start("next");
    EXPECT_TRUE(next);
}

TEST_F(Program, StartFailuresAreReported)
{
    // A port in use: the error of the listener, and the program ends.
    port = freePort();
    Background holder({"python3", "-c",
                       "import socket,time\ns=socket.socket()\ns.bind(('0.0.0.0'," + std::to_string(port)
                           + "))\ns.listen()\ntime.sleep(30)"},
                      {}, app / "holder.out", app / "holder.err");
    ASSERT_TRUE(waitForListener(port, 30000));
    auto taken = run({app / "brumlow", "--headless", "--port", std::to_string(port)}, env(), 10);
    EXPECT_EQ(taken.exitCode, 1);
    EXPECT_EQ(taken.err, "Could not bind socket. Address and port are already in use.\n");

    // A privileged port, for an ordinary user (nobody, when the test runs
    // as root): why, in Chinese, and what to do.
    std::vector<std::string> ordinary;
    if (::geteuid() == 0) {
        std::filesystem::permissions(app.path(), std::filesystem::perms::others_exec, std::filesystem::perm_options::add);
        std::filesystem::permissions(app / "runtime", std::filesystem::perms::all, std::filesystem::perm_options::add);
        ordinary = {"runuser", "-u", "nobody", "--"};
    }
    ordinary.insert(ordinary.end(), {"env", "LD_LIBRARY_PATH=" LIBRARY_DIR, "XDG_RUNTIME_DIR=" + app / "runtime",
                                     app / "brumlow", "--headless", "--port", "21"});
    auto privileged = run(ordinary, {}, 10);
    EXPECT_EQ(privileged.exitCode, 1) << privileged.err;
    EXPECT_EQ(privileged.err, "无法监听端口21：1024以下的端口需要特权（root或CAP_NET_BIND_SERVICE），普通用户不能使用。"
                              "请用 --port 指定1024及以上的端口（如 --port 2121），或把文件服务器作为系统服务运行。\n"
                              "(Could not bind socket. Permission denied)\n");

    for (const char* bad : {"0", "65536", "x21", ""}) {
        auto r = run({app / "brumlow", "--headless", "--port", bad}, env(), 10);
        EXPECT_EQ(r.exitCode, 2) << bad;
        EXPECT_EQ(r.err, "用法：brumlow [--port 端口] [--config 文件] [--headless] [--help]\n") << bad;
    }
}

}  // namespace
