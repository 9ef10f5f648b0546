// The FTP server component against real clients (Python's ftplib, curl) and
// a bare control connection, with handlers that keep files in memory.
#include "ftp/ftp.h"
#include "support.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <thread>

using namespace testing_ftp;

namespace {

// Files in memory: a store stream writes into its file when it is closed.
struct MemoryFiles {
    std::mutex mutex;
    std::map<std::string, std::string> files;
    std::vector<std::string> events;  // "connect", "login clerk/secret", "store /a true", ...
    std::set<std::thread::id> threads;
    std::set<int> policies;          // scheduling policies of the handlers' threads
    std::set<int> transferPolicies;  // and of the streams' reads and writes

    void record(const std::string& event)
    {
        std::lock_guard lock(mutex);
        events.push_back(event);
        threads.insert(std::this_thread::get_id());
        policies.insert(sched_getscheduler(0));
    }
};

class MemoryStream : public ftp::Stream {
public:
    MemoryStream(MemoryFiles& owner, std::string name, std::string content)
        : owner_(owner), name_(std::move(name)), content_(std::move(content))
    {
    }
    ~MemoryStream() override
    {
        std::lock_guard lock(owner_.mutex);
        owner_.files[name_] = content_;
    }
    long read(char* buffer, std::size_t size) override
    {
        recordPolicy();
        std::size_t n = std::min(size, content_.size() - position_);
        std::copy_n(content_.data() + position_, n, buffer);
        position_ += n;
        return long(n);
    }
    bool write(const char* buffer, std::size_t size) override
    {
        recordPolicy();
        content_.append(buffer, size);
        return true;
    }
    // A name with "locked" cannot be opened.
    bool open() override
    {
        owner_.record("open " + name_);
        return name_.find("locked") == std::string::npos;
    }

private:
    void recordPolicy()
    {
        std::lock_guard lock(owner_.mutex);
        owner_.transferPolicies.insert(sched_getscheduler(0));
    }

    MemoryFiles& owner_;
    std::string name_;
    std::string content_;
    std::size_t position_ = 0;
};

class FtpServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server.bindAddress = "127.0.0.1";
        server.defaultPort = 0;
        server.onConnect = [this](ftp::Session& s) { memory.record("connect " + s.peerAddress); };
        server.onDisconnect = [this](ftp::Session&) { memory.record("disconnect"); };
        server.onUserLogin = [this](ftp::Session&, const std::string& user, const std::string& password) {
            memory.record("login " + user + "/" + password);
            return user == "clerk" && password == "secret";
        };
        server.onStoreFile = [this](ftp::Session&, const std::string& name,
                                    bool append) -> std::unique_ptr<ftp::Stream> {
            memory.record("store " + name + (append ? " append" : ""));
            if (name.find("refuse") != std::string::npos)
                return nullptr;
            std::lock_guard lock(memory.mutex);
            return std::make_unique<MemoryStream>(memory, name, append ? memory.files[name] : "");
        };
        server.onRetrieveFile = [this](ftp::Session&, const std::string& name) -> std::unique_ptr<ftp::Stream> {
            memory.record("retrieve " + name);
            std::lock_guard lock(memory.mutex);
            auto found = memory.files.find(name);
            if (found == memory.files.end())
                return nullptr;
            return std::make_unique<MemoryStream>(memory, name, found->second);
        };
        server.setActive(true);
        port = server.boundPort();
    }

    // A logged-in control connection.
    std::unique_ptr<ControlClient> loggedIn()
    {
        auto client = std::make_unique<ControlClient>(port);
        client->reply();
        client->command("USER clerk");
        EXPECT_EQ(client->command("PASS secret"), "230 User logged in, proceed.");
        return client;
    }

    std::string file(const std::string& name)
    {
        std::lock_guard lock(memory.mutex);
        return memory.files[name];
    }

    MemoryFiles memory;
    ftp::Server server;
    std::uint16_t port = 0;
};

std::string allBytes(std::size_t size)
{
    std::string data(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        data[i] = char((i * 7 + i / 251) & 0xFF);
    return data;
}

TEST_F(FtpServerTest, RepliesOfTheControlChannel)
{
    ControlClient client(port);
    EXPECT_EQ(client.reply(), "220 Indy FTP Server ready.");
    struct Case {
        const char* command;
        const char* reply;
    };
    const Case beforeLogin[] = {
        {"SYST", "215 WIN32"},
        {"NOOP", "200 Command okay."},
        {"FEAT", "500 Syntax error, command unrecognized."},
        {"HELP", "500 Syntax error, command unrecognized."},
        {"PASS secret", "503 Login with USER first."},
        {"RETR a.txt", "530 Not logged in."},
        {"PASV", "530 Not logged in."},
        {"CWD /", "530 Not logged in."},
        {"USER clerk", "331 User name okay, need password."},
        {"PASS wrong", "530 Not logged in."},
        {"STOR a.txt", "530 Not logged in."},
        {"user clerk", "331 User name okay, need password."},
        {"pass secret", "230 User logged in, proceed."},
    };
    for (const Case& c : beforeLogin)
        EXPECT_EQ(client.command(c.command), c.reply) << c.command;

    const std::string refused = "550 Requested action aborted: local error in processing.";
    const Case afterLogin[] = {
        {"TYPE A", "200 Type set to A."},
        {"type i", "200 Type set to I."},
        {"TYPE E", "504 Command not implemented for that parameter."},
        {"TYPE", "501 Syntax error in parameters or arguments."},
        {"MODE S", "200 Command okay."},
        {"MODE B", "504 Command not implemented for that parameter."},
        {"STRU F", "200 Command okay."},
        {"STRU R", "504 Command not implemented for that parameter."},
        {"PWD", "257 \"/\" is current directory."},
        {"STOR a.txt", "425 Use PORT or PASV first."},
        {"RETR", "501 Syntax error in parameters or arguments."},
        {"REST 100", "500 Syntax error, command unrecognized."},
        {"SITE CHMOD 777 a", "500 Syntax error, command unrecognized."},
        {"CWD pic", refused.c_str()},
        {"CDUP", refused.c_str()},
        {"MKD new", refused.c_str()},
        {"RMD old", refused.c_str()},
        {"DELE a.txt", refused.c_str()},
        {"RNFR a.txt", refused.c_str()},
        {"RNTO b.txt", refused.c_str()},
        {"SIZE a.txt", refused.c_str()},
        {"MDTM a.txt", refused.c_str()},
        {"LIST", refused.c_str()},
        {"NLST", refused.c_str()},
        {"MLSD", refused.c_str()},
    };
    for (const Case& c : afterLogin)
        EXPECT_EQ(client.command(c.command), c.reply) << c.command;
    EXPECT_EQ(client.command("QUIT"), "221 Goodbye.");
    EXPECT_TRUE(client.closed());
}

TEST_F(FtpServerTest, LoginHandlerDecidesAndRepeatedFailuresCloseTheConnection)
{
    EXPECT_EQ(python("print(login('clerk', 'secret'), login('Clerk', 'secret'), login('clerk', 'Secret'))", port).out,
              "230 530 530\n");

    ControlClient client(port);
    client.reply();
    for (int attempt = 1; attempt <= 3; ++attempt) {
        client.command("USER clerk");
        EXPECT_EQ(client.command("PASS guess" + std::to_string(attempt)), "530 Not logged in.");
    }
    EXPECT_TRUE(client.closed());
    std::lock_guard lock(memory.mutex);
    EXPECT_EQ(std::count(memory.events.begin(), memory.events.end(), "login clerk/guess3"), 1);
}

// Every kind of data connection carries every byte value both ways.
TEST_F(FtpServerTest, TransfersOverPassiveAndActiveDataConnections)
{
    const std::string data = allBytes(1 << 20);
    TempDir dir;
    writeFile(dir / "upload.bin", data);

    auto py = python(R"(
data = open(')" + dir / "upload.bin" + R"(', 'rb').read()
for passive in (True, False):
    ftp = connect(passive=passive)
    name = 'py-%s.bin' % ('pasv' if passive else 'port')
    print(store(ftp, name, data), fetch(ftp, name) == data)
    ftp.quit()
)",
                     port);
    EXPECT_EQ(py.out, "226 True\n226 True\n") << py.err;
    EXPECT_EQ(file("/py-pasv.bin"), data);
    EXPECT_EQ(file("/py-port.bin"), data);

    // curl: EPSV, and EPRT for active mode.
    const std::vector<std::vector<std::string>> modes = {{"--ftp-pasv"}, {"--ftp-port", "-"}};
    for (const auto& mode : modes) {
        const std::string url = "ftp://clerk:secret@127.0.0.1:" + std::to_string(port) + "/curl.bin";
        auto curl = [&](std::vector<std::string> args) {
            args.insert(args.begin(), mode.begin(), mode.end());
            args.insert(args.begin(), {"curl", "-sS"});
            args.push_back(url);
            return run(args);
        };
        auto up = curl({"-T", dir / "upload.bin"});
        ASSERT_EQ(up.exitCode, 0) << mode[0] << up.err;
        auto down = curl({"--ignore-content-length", "-o", dir / "down.bin"});
        ASSERT_EQ(down.exitCode, 0) << mode[0] << down.err;
        EXPECT_EQ(readFile(dir / "down.bin"), data) << mode[0];
    }
}

TEST_F(FtpServerTest, HandlersReceiveAbsoluteNamesAndTheAppendFlag)
{
    auto py = python(R"(
ftp = connect()
print(store(ftp, 'a.txt', b'one'), store(ftp, '/dir/b.txt', b'two'), store(ftp, 'a.txt', b'+more', append=True))
print(store(ftp, 'XY\\A2307015.jpg', b'pic'))
ftp.quit()
ftp = connect(encoding='gbk')
print(store(ftp, '图片\\样品.jpg', b'gbk'))
ftp.quit()
)",
                     port);
    EXPECT_EQ(py.out, "226 226 226\n226\n226\n") << py.err;
    EXPECT_EQ(file("/a.txt"), "one+more");
    EXPECT_EQ(file("/dir/b.txt"), "two");
    EXPECT_EQ(file("/XY\\A2307015.jpg"), "pic");
    EXPECT_EQ(file("/图片\\样品.jpg"), "gbk");  // GBK on the wire, UTF-8 for the handler
    std::lock_guard lock(memory.mutex);
    EXPECT_NE(std::find(memory.events.begin(), memory.events.end(), "store /a.txt append"), memory.events.end());
}

TEST_F(FtpServerTest, NoStreamFromTheHandlerRefusesWithoutADataConnection)
{
    auto client = loggedIn();
    for (const char* command : {"STOR refuse.txt", "RETR missing.txt"}) {
        std::uint16_t dataPort = passivePort(client->command("PASV"));
        ASSERT_NE(dataPort, 0);
        EXPECT_EQ(client->command(command), "550 Requested action aborted: local error in processing.");
        EXPECT_LT(connectFrom("127.0.0.1", dataPort), 0) << "the passive port stays closed after a refusal";
    }
    EXPECT_EQ(client->command("NOOP"), "200 Command okay.");
}

// A stream is opened only once its data connection is there; a client that
// never connects and hangs up ends the wait at once, not after the data
// timeout.
TEST_F(FtpServerTest, StreamsOpenOnlyWithTheirDataConnection)
{
    auto events = [this] {
        std::lock_guard lock(memory.mutex);
        return memory.events;
    };
    auto has = [&](const std::string& event) {
        auto e = events();
        return std::find(e.begin(), e.end(), event) != e.end();
    };
    {
        auto client = loggedIn();
        ASSERT_NE(passivePort(client->command("PASV")), 0);
        client->send("STOR never.txt\r\n");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_TRUE(has("store /never.txt"));
        EXPECT_FALSE(has("open /never.txt"));
    }  // hangs up
    auto hungUp = std::chrono::steady_clock::now();
    while (!has("disconnect") && std::chrono::steady_clock::now() - hungUp < std::chrono::seconds(10))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_LT(std::chrono::steady_clock::now() - hungUp, std::chrono::seconds(5)) << "the data timeout is 300 s";
    EXPECT_FALSE(has("open /never.txt"));

    auto client = loggedIn();
    for (const char* command : {"STOR locked.txt", "APPE locked.txt"}) {
        int data = connectFrom("127.0.0.1", passivePort(client->command("PASV")));
        ASSERT_GE(data, 0);
        EXPECT_EQ(client->command(command), "550 Requested action aborted: local error in processing.") << command;
        EXPECT_EQ(readAll(data, 2000), "") << "the data connection is closed";
        ::close(data);
    }
    EXPECT_TRUE(has("open /locked.txt"));
    EXPECT_EQ(client->command("NOOP"), "200 Command okay.");
}

// A transfer waiting for its data connection leaves the control connection
// answering: NOOP at once, other commands refused, ABOR and QUIT end the
// wait (the transfer 426, then the command's own reply). The stream is
// never opened and the passive port is closed.
TEST_F(FtpServerTest, TransferWaitingForItsDataConnectionStillAnswers)
{
    {
        std::lock_guard lock(memory.mutex);
        memory.files["/a.txt"] = "contents";
    }
    for (const std::string transfer : {"STOR b.txt", "RETR a.txt", "APPE b.txt"}) {
        SCOPED_TRACE(transfer);
        auto client = loggedIn();
        std::uint16_t dataPort = passivePort(client->command("PASV"));
        ASSERT_NE(dataPort, 0);
        client->send(transfer + "\r\n");
        ASSERT_EQ(client->command("NOOP"), "200 Command okay.");
        EXPECT_EQ(client->command("TYPE I"), "503 Bad sequence of commands.");
        EXPECT_EQ(client->command("\xFF\xF4\xFF\xF2" "ABOR"), "426 Connection closed; transfer aborted.");
        EXPECT_EQ(client->reply(), "226 ABOR command successful.");
        EXPECT_LT(connectFrom("127.0.0.1", dataPort), 0) << "the passive port is closed";
        EXPECT_EQ(client->command("NOOP"), "200 Command okay.");
        EXPECT_EQ(client->command("ABOR"), "225 No transfer to abort.");

        ASSERT_NE(passivePort(client->command("EPSV")), 0);
        client->send(transfer + "\r\nQUIT\r\n");
        EXPECT_EQ(client->reply(), "426 Connection closed; transfer aborted.");
        EXPECT_EQ(client->reply(), "221 Goodbye.");
        EXPECT_TRUE(client->closed());
    }
    std::lock_guard lock(memory.mutex);
    for (const std::string& event : memory.events)
        EXPECT_FALSE(event.starts_with("open ")) << event;
}

// Python's ftplib sends ABOR as urgent data and reads one reply to it.
TEST_F(FtpServerTest, UrgentAborFromARealClientEndsTheWait)
{
    auto py = python(R"(
ftp = connect()
ftp.makepasv()
ftp.putcmd('STOR never.txt')
print(ftp.sendcmd('NOOP')[:3])
print(ftp.abort()[:3], ftp.getresp()[:3])
print(store(ftp, 'after.txt', b'stored'), fetch(ftp, 'after.txt'))
print(ftp.quit()[:3])
)",
                     port);
    EXPECT_EQ(py.out, "200\n426 226\n226 b'stored'\n221\n") << py.err;
}

TEST_F(FtpServerTest, DataConnectionThatNeverComesGivesUpWith425)
{
    server.setActive(false);
    server.dataConnectTimeoutSecs = 1;
    server.setActive(true);
    port = server.boundPort();
    auto client = loggedIn();
    ASSERT_NE(passivePort(client->command("PASV")), 0);
    EXPECT_EQ(client->command("STOR late.txt"), "425 Can't open data connection.");
    EXPECT_EQ(client->command("NOOP"), "200 Command okay.");
}

// Each waiting transfer waits in its connection's own thread: 64 of them
// answer at once and start no thread of their own.
TEST_F(FtpServerTest, ManyWaitingTransfersAnswerWithoutMoreThreads)
{
    auto threads = [] {
        std::size_t count = 0;
        for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
            ++count;
        return count;
    };
    std::vector<std::unique_ptr<ControlClient>> clients;
    for (int i = 0; i < 64; ++i)
        clients.push_back(loggedIn());
    const std::size_t connected = threads();
    for (std::size_t i = 0; i < clients.size(); ++i) {
        ASSERT_NE(passivePort(clients[i]->command("PASV")), 0);
        clients[i]->send("STOR wait" + std::to_string(i) + ".txt\r\n");
    }
    for (auto& client : clients)
        ASSERT_EQ(client->command("NOOP"), "200 Command okay.");
    EXPECT_EQ(threads(), connected);
    for (auto& client : clients) {
        EXPECT_EQ(client->command("ABOR"), "426 Connection closed; transfer aborted.");
        EXPECT_EQ(client->reply(), "226 ABOR command successful.");
    }
}

// The server reaches out only to the client's own address and unprivileged
// ports, and takes passive data connections only from the client's address.
TEST_F(FtpServerTest, DataConnectionsStayWithTheClient)
{
    auto client = loggedIn();
    struct Case {
        const char* command;
        const char* reply;
    };
    const Case cases[] = {
        {"PORT 10,0,0,1,200,10", "500 Illegal PORT command."},
        {"PORT 127,0,0,1,0,21", "500 Illegal PORT command."},
        {"PORT 127,0,0,1,300,1", "500 Illegal PORT command."},
        {"PORT 127,0,0,1,200", "500 Illegal PORT command."},
        {"PORT 127,0,0,1,200,10", "200 PORT command successful."},
        {"EPRT |1|192.168.1.9|50000|", "500 Illegal EPRT command."},
        {"EPRT |1|127.0.0.1|80|", "500 Illegal EPRT command."},
        {"EPRT |2|::1|50000|", "522 Network protocol not supported, use (1)"},
        {"EPRT |1|127.0.0.1|50000|", "200 EPRT command successful."},
        {"EPSV 2", "522 Network protocol not supported, use (1)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(client->command(c.command), c.reply) << c.command;

    {
        std::lock_guard lock(memory.mutex);
        memory.files["/a.txt"] = "contents";
    }
    std::uint16_t dataPort = passivePort(client->command("EPSV"));
    ASSERT_NE(dataPort, 0);
    int stranger = connectFrom("127.0.0.2", dataPort);
    ASSERT_GE(stranger, 0);
    int data = connectFrom("127.0.0.1", dataPort);
    EXPECT_EQ(client->command("RETR a.txt"), "150 File status okay; about to open data connection.");
    EXPECT_EQ(readAll(data), "contents");
    EXPECT_EQ(client->reply(), "226 Transfer complete.");
    EXPECT_EQ(readAll(stranger, 1000), "");
    ::close(stranger);
    ::close(data);

    EXPECT_EQ(client->command("EPSV ALL"), "200 EPSV ALL command successful.");
    EXPECT_EQ(client->command("PASV"), "503 Bad sequence of commands.");
    EXPECT_EQ(client->command("PORT 127,0,0,1,200,10"), "503 Bad sequence of commands.");
}

TEST_F(FtpServerTest, OverlongCommandLineIsRefusedAndTheSessionGoesOn)
{
    ControlClient client(port);
    client.reply();
    client.send("USER " + std::string(100000, 'x') + "\r\n");
    EXPECT_EQ(client.reply(), "500 Syntax error, command unrecognized.");
    EXPECT_EQ(client.command("NOOP"), "200 Command okay.");
}

TEST_F(FtpServerTest, ConcurrentClientsRunInTheirOwnThreads)
{
    auto py = python(R"(
import threading
results = []
def work(i):
    ftp = connect()
    data = bytes([i]) * (50000 + i)
    ok = store(ftp, 'c%d.bin' % i, data) == '226' and fetch(ftp, 'c%d.bin' % i) == data
    ftp.quit()
    results.append(ok)
threads = [threading.Thread(target=work, args=(i,)) for i in range(8)]
for t in threads: t.start()
for t in threads: t.join()
print(len(results), all(results))
)",
                     port);
    EXPECT_EQ(py.out, "8 True\n") << py.err;
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(file("/c" + std::to_string(i) + ".bin"), std::string(50000 + i, char(i)));
    std::lock_guard lock(memory.mutex);
    EXPECT_GE(memory.threads.size(), 2u);
}

// A command must not take the processor from a client on the same host: curl
// looks for its reply to EPSV once, right after sending it, and when the
// reply is already there it waits a second before it opens the data
// connection. Transfers run at the ordinary pace.
TEST_F(FtpServerTest, ConnectionThreadsWaitForCommandsAsBatchWork)
{
    auto py = python(R"(
ftp = connect()
print(store(ftp, 'pace.bin', b'x' * 100000), len(fetch(ftp, 'pace.bin')))
ftp.quit()
)",
                     port);
    EXPECT_EQ(py.out, "226 100000\n") << py.err;
    std::lock_guard lock(memory.mutex);
    EXPECT_EQ(memory.policies, std::set<int>{SCHED_BATCH});
    EXPECT_EQ(memory.transferPolicies, std::set<int>{SCHED_OTHER});
}

TEST_F(FtpServerTest, ConnectAndDisconnectHandlersFrameEachConnection)
{
    {
        ControlClient client(port);
        EXPECT_EQ(client.reply(), "220 Indy FTP Server ready.");
    }  // dropped without QUIT
    auto quitting = loggedIn();
    quitting->command("QUIT");
    EXPECT_TRUE(quitting->closed());
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::lock_guard lock(memory.mutex);
    EXPECT_EQ(std::count(memory.events.begin(), memory.events.end(), "connect 127.0.0.1"), 2);
    EXPECT_EQ(std::count(memory.events.begin(), memory.events.end(), "disconnect"), 2);
}

TEST_F(FtpServerTest, StoppingClosesOpenConnections)
{
    auto idle = loggedIn();
    auto started = std::chrono::steady_clock::now();
    server.setActive(false);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    EXPECT_TRUE(idle->closed());
    EXPECT_LT(connectFrom("127.0.0.1", port), 0);
}

TEST_F(FtpServerTest, IdleControlConnectionTimesOut)
{
    server.setActive(false);
    server.idleTimeoutSecs = 1;
    server.setActive(true);
    ControlClient client(server.boundPort());
    client.reply();
    EXPECT_EQ(client.reply(), "421 Timeout.");
    EXPECT_TRUE(client.closed());
}

TEST(FtpServer, PortInUseCannotBeBound)
{
    ftp::Server first;
    first.bindAddress = "127.0.0.1";
    first.defaultPort = 0;
    first.setActive(true);
    ftp::Server second;
    second.bindAddress = "127.0.0.1";
    second.defaultPort = first.boundPort();
    try {
        second.setActive(true);
        FAIL() << "bound a port in use";
    } catch (const ftp::Error& error) {
        EXPECT_STREQ(error.what(), "Could not bind socket. Address and port are already in use.");
    }
    EXPECT_FALSE(second.active());
}

}  // namespace
