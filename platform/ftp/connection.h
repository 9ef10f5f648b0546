// One client connection of the FTP server, run in its own thread (internal).
#pragma once

#include "ftp.h"
#include "net.h"

#include <netinet/in.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace ftp {

class Connection {
public:
    Connection(Server& server, net::Fd control);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void start();
    void join();
    bool finished() const { return finished_; }

    // Command table entry; true keeps the connection open.
    using Run = bool (Connection::*)(const std::string& argument);

private:
    enum class Read { Line, TooLong, Closed, Timeout, Stopped };
    enum class Input { Some, None, Closed };
    enum class Transfer { Done, ConnectionLost, LocalError };
    // How the wait for a data connection ended: the connection is there, it
    // cannot be made (or did not come in time), the client sent ABOR or
    // QUIT, or the client or the server ended the session.
    enum class DataWait { Ready, Failed, Aborted, Quit, Gone };
    using Deadline = std::chrono::steady_clock::time_point;

    void run();
    Read readLine(std::string& line);
    std::optional<Read> takeLine(std::string& line);
    Input receiveInput();
    bool execute(const std::string& line);
    void reply(int code, std::string_view text);

    bool doUser(const std::string& argument);
    bool doPass(const std::string& argument);
    bool doQuit(const std::string& argument);
    bool doAbor(const std::string& argument);
    bool doNoop(const std::string& argument);
    bool doSyst(const std::string& argument);
    bool doType(const std::string& argument);
    bool doMode(const std::string& argument);
    bool doStru(const std::string& argument);
    bool doPwd(const std::string& argument);
    bool doPasv(const std::string& argument);
    bool doEpsv(const std::string& argument);
    bool doPort(const std::string& argument);
    bool doEprt(const std::string& argument);
    bool doStor(const std::string& argument);
    bool doAppe(const std::string& argument);
    bool doRetr(const std::string& argument);
    bool refuse(const std::string& argument);

    bool openPassive();
    bool setActiveTarget(std::optional<sockaddr_in> target, std::string_view command);
    void clearDataSetup();
    DataWait openData(net::Fd& data);
    DataWait acceptPassive(net::Fd& data, Deadline deadline);
    DataWait connectActive(net::Fd& data, Deadline deadline);
    DataWait waitForData(int fd, short events, Deadline deadline);
    std::optional<DataWait> commandWhileWaiting(const std::string& line);
    bool store(const std::string& argument, bool append);
    bool transferFile(const std::string& argument,
                      const std::function<std::unique_ptr<Stream>(const std::string&)>& open,
                      const std::function<Transfer(Stream&, int)>& transfer);
    char* transferBuffer();
    Transfer send(Stream& stream, int data);
    Transfer receive(Stream& stream, int data);

    Server& server_;
    net::Fd control_;
    Session session_;
    sockaddr_in localAddress_{};
    sockaddr_in peerAddress_{};
    std::string input_;
    bool discarding_ = false;  // inside a command line that is too long
    bool userGiven_ = false;
    bool loggedIn_ = false;
    int failedLogins_ = 0;
    bool epsvAll_ = false;
    net::Fd passive_;
    std::optional<sockaddr_in> activeTarget_;
    std::unique_ptr<char[]> buffer_;
    std::thread thread_;
    std::atomic<bool> finished_{false};
};

}  // namespace ftp
