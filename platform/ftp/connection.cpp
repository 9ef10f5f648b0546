/*
 * Serves one FTP client on a thread of its own: it cuts the control connection's bytes into lines,
 * looks each verb up in a table and answers. PASV, EPSV, PORT or EPRT first leave a data setup
 * behind, which the next transfer uses up when it opens its data connection. Handlers of the
 * server supply the streams, and the bytes then flow between stream and data socket. Received
 * input sits in one buffer shared by the idle loop and the wait for a data connection, so commands
 * sent early are kept in order. A command that returns false ends the session.
 */
#include "connection.h"

#include "text/text.h"

#include <arpa/inet.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <vector>

namespace ftp {

namespace {

// Bounds a command line and so the memory a client can make input_ take: a longer one is thrown
// away and answered with 500.
constexpr std::size_t kMaxLine = 4096;
constexpr std::size_t kChunk = 256 * 1024;
constexpr int kReplyTimeoutMs = 30000;

constexpr std::string_view kUnknown = "Syntax error, command unrecognized.";
constexpr std::string_view kLocalError = "Requested action aborted: local error in processing.";
constexpr std::string_view kNotLoggedIn = "Not logged in.";
constexpr std::string_view kBadArguments = "Syntax error in parameters or arguments.";
constexpr std::string_view kBadParameter = "Command not implemented for that parameter.";
constexpr std::string_view kBadSequence = "Bad sequence of commands.";
constexpr std::string_view kNoDataConnection = "Can't open data connection.";
constexpr std::string_view kAborted = "Connection closed; transfer aborted.";
constexpr std::string_view kGoodbye = "Goodbye.";

// One row of the table in execute(): the verb in upper case, whether it is refused before login,
// and the member function that runs it.
struct Command {
    std::string_view verb;
    bool needsLogin;
    Connection::Run run;
};


// The whole text must be a number from 0 to max. from_chars accepts a minus sign, so negatives are
// ruled out afterwards; blanks, a plus sign and overflow fail by themselves. With max 255, "255"
// passes and "256" does not.
std::optional<int> parseNumber(std::string_view s, int max)
{
    int value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size() || value < 0 || value > max)
        return std::nullopt;
    return value;
}

// Empty parts are kept, so callers can count fields: "1,,2" gives three parts and an empty text
// gives one. The parts are views into the argument and last only as long as its characters do.
std::vector<std::string_view> split(std::string_view s, char separator)
{
    std::vector<std::string_view> parts;
    for (;;) {
        auto at = s.find(separator);
        parts.push_back(s.substr(0, at));
        if (at == std::string_view::npos)
            return parts;
        s.remove_prefix(at + 1);
    }
}

// The host is already in network byte order, the port is in host order and gets converted here.
sockaddr_in makeAddress(in_addr host, int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr = host;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    return address;
}

// "h1,h2,h3,h4,p1,p2"
std::optional<sockaddr_in> parsePort(std::string_view argument)
{
    auto parts = split(argument, ',');
    if (parts.size() != 6)
        return std::nullopt;
    std::array<int, 6> n{};
    for (std::size_t i = 0; i < 6; ++i) {
        auto value = parseNumber(text::trim(parts[i]), 255);
        if (!value)
            return std::nullopt;
        n[i] = *value;
    }
    in_addr host{};
    host.s_addr = htonl(std::uint32_t(n[0]) << 24 | std::uint32_t(n[1]) << 16 | std::uint32_t(n[2]) << 8
                        | std::uint32_t(n[3]));
    return makeAddress(host, n[4] * 256 + n[5]);
}

// "|1|address|port|" with any printable delimiter.
std::optional<sockaddr_in> parseEprt(std::string_view argument, bool& otherProtocol)
{
    if (argument.size() < 2)
        return std::nullopt;
    auto parts = split(argument.substr(1), argument[0]);
    if (parts.size() != 4 || !parts[3].empty())
        return std::nullopt;
    // Only protocol "2" is reported through otherProtocol, so that doEprt() can answer 522; other
    // values count as a malformed argument.
    if (parts[0] != "1") {
        otherProtocol = parts[0] == "2";
        return std::nullopt;
    }
    auto host = net::parseAddress(parts[1]);
    auto port = parseNumber(parts[2], 65535);
    if (!host || !port)
        return std::nullopt;
    return makeAddress(*host, *port);
}

// A command line without the Telnet "interrupt process" and "synch" that
// some clients send before ABOR (IAC IP, IAC DM); 0xFF starts no character
// of a name in UTF-8 or GBK.
std::string_view withoutTelnetCommands(std::string_view line)
{
    // Each of these commands is two bytes, 0xFF and a code, so they are dropped in pairs.
    while (line.size() >= 2 && static_cast<unsigned char>(line[0]) == 0xFF)
        line.remove_prefix(2);
    return line;
}

// Without a space find() gives npos and the whole line is the verb; "stor a.txt" gives "STOR".
std::string verbOf(std::string_view line)
{
    return text::toUpperAscii(std::string(line.substr(0, line.find(' '))));
}

// Handlers get names in UTF-8 that start at the root, the only directory doPwd() reports: "a.txt"
// becomes "/a.txt".
std::string absoluteName(const std::string& argument)
{
    std::string name = text::localToUtf8(argument);
    return name.starts_with('/') ? name : '/' + name;
}

}  // namespace

Connection::Connection(Server& server, net::Fd control)
    : server_(server), control_(std::move(control))
{
    // Replies are whole lines sent at once; holding them back only delays
    // the next command.
    int on = 1;
    ::setsockopt(control_.get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    // A client that sends ABOR as urgent data (Python's ftplib) marks its
    // last byte urgent: it stays in the line.
    ::setsockopt(control_.get(), SOL_SOCKET, SO_OOBINLINE, &on, sizeof on);
    // Kept for the data connections: they are bound to the same local address as the control
    // connection, and their other end is checked against the peer's address.
    localAddress_ = net::localAddress(control_.get());
    peerAddress_ = net::peerAddress(control_.get());
    session_.peerAddress = net::addressText(peerAddress_);
    session_.peerPort = ntohs(peerAddress_.sin_port);
}

Connection::~Connection()
{
    // The thread works on this object's members, so they must not go before it ends. Joining only
    // waits; the loop in run() has to end by itself, through the client, the idle timeout or the
    // server's stop.
    join();
}

void Connection::start()
{
    thread_ = std::thread([this] { run(); });
}

void Connection::join()
{
    if (thread_.joinable())
        thread_.join();
}

// A handler that throws does not take the connection's thread down.
static void notify(const SessionHandler& handler, Session& session)
{
    try {
        if (handler)
            handler(session);
    } catch (...) {
    }
}

// Connection threads wait for commands as batch work: a command that wakes
// one does not take the processor from the client that sent it, so a client
// on the same host finds the reply only once it waits for it. curl before
// 8.4 needs that for PASV/EPSV: a reply already there at its first look,
// right after the command, makes it sit out its one-second poll limit before
// it opens the data connection; it watches no socket while it waits, so
// nothing sent later ends the wait. Transfers run as ordinary work, at full
// pace.
static void schedule(int policy)
{
    // Both policies used here accept only priority 0, which the zeroed struct gives.
    sched_param none{};
    ::pthread_setschedparam(::pthread_self(), policy, &none);
}

namespace {

// Holds ordinary scheduling for the length of a scope, so the thread is back to batch work however
// the transfer returns.
class TransferScheduling {
public:
    TransferScheduling() { schedule(SCHED_OTHER); }
    ~TransferScheduling() { schedule(SCHED_BATCH); }
    TransferScheduling(const TransferScheduling&) = delete;
    TransferScheduling& operator=(const TransferScheduling&) = delete;
};

}  // namespace

// The thread's whole life. The connect handler runs before the greeting, so it has seen the
// session before the client can send a command in answer to 220. An overlong line costs only a 500
// reply, while a timeout, a closed connection or the server's stop ends the loop.
void Connection::run()
{
    schedule(SCHED_BATCH);
    notify(server_.onConnect, session_);
    reply(220, server_.greeting);
    std::string line;
    for (bool open = true; open;) {
        switch (readLine(line)) {
        case Read::Line:
            open = execute(line);
            break;
        case Read::TooLong:
            reply(500, kUnknown);
            break;
        case Read::Timeout:
            reply(421, "Timeout.");
            open = false;
            break;
        case Read::Closed:
        case Read::Stopped:
            open = false;
            break;
        }
    }
    // The client is let go first: the disconnect handler may take its time.
    control_.reset();
    passive_.reset();
    notify(server_.onDisconnect, session_);
    // Set last: once it reads true, the sockets are closed and the disconnect handler has
    // returned.
    finished_ = true;
}

// Lines already buffered are handed out before the socket is touched, so several commands sent in
// one packet are served one after another without a poll.
Connection::Read Connection::readLine(std::string& line)
{
    for (;;) {
        if (auto read = takeLine(line))
            return *read;
        switch (receiveInput()) {
        case Input::Some:
            continue;
        case Input::Closed:
            return Read::Closed;
        case Input::None:
            break;
        }
        // The idle time starts anew at each wait, so bytes of an unfinished line also extend it.
        switch (net::waitFor(control_.get(), POLLIN, server_.stopFd_, server_.idleTimeoutSecs * 1000)) {
        case net::Wait::Ready:
            break;
        case net::Wait::Timeout:
            return Read::Timeout;
        case net::Wait::Stopped:
            return Read::Stopped;
        case net::Wait::Failed:
            return Read::Closed;
        }
    }
}

// The next whole line of what has arrived, if there is one.
std::optional<Connection::Read> Connection::takeLine(std::string& line)
{
    auto eol = input_.find('\n');
    // No end of line yet. Past the limit the bytes are dropped and discarding_ remembers it, so
    // the tail that arrives later is not taken for a command of its own.
    if (eol == std::string::npos) {
        if (input_.size() > kMaxLine) {
            input_.clear();
            discarding_ = true;
        }
        return std::nullopt;
    }
    // The second test catches a long line that arrived together with its end, before the buffer
    // check above could see it.
    bool tooLong = discarding_ || eol > kMaxLine;
    line.assign(input_, 0, eol);
    input_.erase(0, eol + 1);
    discarding_ = false;
    if (tooLong)
        return Read::TooLong;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    // Erases as many bytes as the Telnet prefix has: with IAC IP and IAC DM before "ABOR" the line
    // has 8 bytes and the view 4, so 4 go.
    line.erase(0, line.size() - withoutTelnetCommands(line).size());
    return Read::Line;
}

// Takes what the client has sent so far, without waiting.
Connection::Input Connection::receiveInput()
{
    // One successful read is enough, as the caller looks for a line after it. This counts on a
    // non-blocking control socket: EAGAIN is what tells "nothing there now" from a broken
    // connection.
    char buffer[4096];
    for (;;) {
        ssize_t n = ::recv(control_.get(), buffer, sizeof buffer, 0);
        if (n > 0) {
            input_.append(buffer, static_cast<std::size_t>(n));
            return Input::Some;
        }
        if (n == 0)
            return Input::Closed;
        if (errno == EINTR)
            continue;
        return errno == EAGAIN || errno == EWOULDBLOCK ? Input::None : Input::Closed;
    }
}

// Splits at the first space only, so "STOR a b.txt" keeps the name "a b.txt". The result tells
// run() whether the session goes on; unknown and refused commands keep it open.
bool Connection::execute(const std::string& line)
{
    auto space = line.find(' ');
    std::string verb = verbOf(line);
    std::string argument = space == std::string::npos ? std::string() : line.substr(space + 1);
    // Directory, delete, rename, size and listing commands have no handler here:
    // they are known, and refused.
    static const Command commands[] = {
        {"USER", false, &Connection::doUser},
        {"PASS", false, &Connection::doPass},
        {"QUIT", false, &Connection::doQuit},
        {"NOOP", false, &Connection::doNoop},
        {"ABOR", true, &Connection::doAbor},
        {"SYST", false, &Connection::doSyst},
        {"TYPE", true, &Connection::doType},
        {"MODE", true, &Connection::doMode},
        {"STRU", true, &Connection::doStru},
        {"PWD", true, &Connection::doPwd},
        {"XPWD", true, &Connection::doPwd},
        {"PASV", true, &Connection::doPasv},
        {"EPSV", true, &Connection::doEpsv},
        {"PORT", true, &Connection::doPort},
        {"EPRT", true, &Connection::doEprt},
        {"STOR", true, &Connection::doStor},
        {"APPE", true, &Connection::doAppe},
        {"RETR", true, &Connection::doRetr},
        {"CWD", true, &Connection::refuse},
        {"XCWD", true, &Connection::refuse},
        {"CDUP", true, &Connection::refuse},
        {"XCUP", true, &Connection::refuse},
        {"MKD", true, &Connection::refuse},
        {"XMKD", true, &Connection::refuse},
        {"RMD", true, &Connection::refuse},
        {"XRMD", true, &Connection::refuse},
        {"DELE", true, &Connection::refuse},
        {"RNFR", true, &Connection::refuse},
        {"RNTO", true, &Connection::refuse},
        {"SIZE", true, &Connection::refuse},
        {"MDTM", true, &Connection::refuse},
        {"LIST", true, &Connection::refuse},
        {"NLST", true, &Connection::refuse},
        {"MLSD", true, &Connection::refuse},
        {"MLST", true, &Connection::refuse},
    };
    for (const Command& command : commands) {
        if (command.verb != verb)
            continue;
        // Checked after the lookup, so an unknown verb gets 500 rather than 530 even before login.
        if (command.needsLogin && !loggedIn_) {
            reply(530, kNotLoggedIn);
            return true;
        }
        return (this->*command.run)(argument);
    }
    reply(500, kUnknown);
    return true;
}

// Sends the one-line reply form, code, space and text. Whether it went out is not reported to the
// caller.
void Connection::reply(int code, std::string_view text)
{
    std::string line = std::to_string(code) + ' ' + std::string(text) + "\r\n";
    net::sendAll(control_.get(), line, server_.stopFd_, kReplyTimeoutMs);
}

// A new USER always logs the session out; it takes another accepted PASS to get back in.
bool Connection::doUser(const std::string& argument)
{
    session_.userName = text::localToUtf8(argument);
    userGiven_ = true;
    loggedIn_ = false;
    reply(331, "User name okay, need password.");
    return true;
}

bool Connection::doPass(const std::string& argument)
{
    if (!userGiven_) {
        reply(503, "Login with USER first.");
        return true;
    }
    // One USER allows one PASS: after a refusal the client has to name the user again, or it gets
    // 503.
    userGiven_ = false;
    bool accepted = false;
    try {
        // Without a login handler nobody gets in, and a handler that throws counts as a refusal.
        accepted = server_.onUserLogin && server_.onUserLogin(session_, session_.userName, text::localToUtf8(argument));
    } catch (...) {
        accepted = false;
    }
    if (accepted) {
        loggedIn_ = true;
        reply(230, "User logged in, proceed.");
        return true;
    }
    reply(530, kNotLoggedIn);
    // With maxLoginAttempts at 3, the first two failures keep the session open and the third
    // returns false, which closes it. USER does not reset the count.
    return ++failedLogins_ < server_.maxLoginAttempts;
}

bool Connection::doQuit(const std::string&)
{
    reply(221, kGoodbye);
    return false;
}

// No transfer runs: what was set up for one is dropped.
bool Connection::doAbor(const std::string&)
{
    // send() and receive() do not read the control connection, so an ABOR that arrives while bytes
    // flow is read after that transfer's reply and ends up here. One that arrives during the wait
    // for the data connection goes to commandWhileWaiting().
    clearDataSetup();
    reply(225, "No transfer to abort.");
    return true;
}

bool Connection::doNoop(const std::string&)
{
    reply(200, "Command okay.");
    return true;
}

bool Connection::doSyst(const std::string&)
{
    reply(215, server_.systemType);
    return true;
}

// Files travel as they are in both types: the stored files keep the bytes
// that the client put on the wire.
bool Connection::doType(const std::string& argument)
{
    // Only the reply depends on the type; nothing is stored for the transfer. A missing type gives
    // 501, one that is not supported 504.
    std::string type = text::toUpperAscii(text::trim(argument));
    if (type == "A" || type == "A N")
        reply(200, "Type set to A.");
    else if (type == "I" || type == "L 8")
        reply(200, "Type set to I.");
    else if (type.empty())
        reply(501, kBadArguments);
    else
        reply(504, kBadParameter);
    return true;
}

bool Connection::doMode(const std::string& argument)
{
    // Stream mode is the only one the transfers follow: the close of the data connection marks the
    // end of the file.
    if (text::equalsNoCase(text::trim(argument), "S"))
        reply(200, "Command okay.");
    else
        reply(504, kBadParameter);
    return true;
}

bool Connection::doStru(const std::string& argument)
{
    if (text::equalsNoCase(text::trim(argument), "F"))
        reply(200, "Command okay.");
    else
        reply(504, kBadParameter);
    return true;
}

bool Connection::doPwd(const std::string&)
{
    // A fixed answer holds because the commands that change directory are refused.
    reply(257, "\"/\" is current directory.");
    return true;
}

bool Connection::doPasv(const std::string&)
{
    if (epsvAll_) {
        reply(503, kBadSequence);
        return true;
    }
    if (!openPassive()) {
        reply(425, kNoDataConnection);
        return true;
    }
    sockaddr_in address = net::localAddress(passive_.get());
    std::uint32_t host = ntohl(localAddress_.sin_addr.s_addr);
    int port = ntohs(address.sin_port);
    std::string text = "Entering Passive Mode (" + std::to_string(host >> 24) + ',' + std::to_string(host >> 16 & 255)
                       + ',' + std::to_string(host >> 8 & 255) + ',' + std::to_string(host & 255) + ','
                       + std::to_string(port >> 8) + ',' + std::to_string(port & 255) + ").";
    reply(227, text);
    return true;
}

bool Connection::doEpsv(const std::string& argument)
{
    std::string protocol = text::toUpperAscii(text::trim(argument));
    // ALL is a promise by the client to use nothing but EPSV from here on: PASV, PORT and EPRT
    // then get 503. It opens no listener itself.
    if (protocol == "ALL") {
        epsvAll_ = true;
        reply(200, "EPSV ALL command successful.");
    } else if (!protocol.empty() && protocol != "1") {
        reply(522, "Network protocol not supported, use (1)");
    } else if (!openPassive()) {
        reply(425, kNoDataConnection);
    } else {
        // Only the port is sent; the client connects to the host it already uses for control.
        int port = ntohs(net::localAddress(passive_.get()).sin_port);
        reply(229, "Entering Extended Passive Mode (|||" + std::to_string(port) + "|)");
    }
    return true;
}

bool Connection::doPort(const std::string& argument)
{
    return setActiveTarget(parsePort(text::trim(argument)), "PORT");
}

bool Connection::doEprt(const std::string& argument)
{
    bool otherProtocol = false;
    auto target = parseEprt(text::trim(argument), otherProtocol);
    // Answered before setActiveTarget(), so an earlier data setup survives this refusal.
    if (otherProtocol) {
        reply(522, "Network protocol not supported, use (1)");
        return true;
    }
    return setActiveTarget(target, "EPRT");
}

// Active data connections go only back to the client's own address and to
// an unprivileged port, so the server cannot be used to reach third parties.
bool Connection::setActiveTarget(std::optional<sockaddr_in> target, std::string_view command)
{
    if (epsvAll_) {
        reply(503, kBadSequence);
        return true;
    }
    // Dropped before the new target is checked: a refused PORT or EPRT leaves no setup, and the
    // next transfer gets 425 instead of using an old one.
    clearDataSetup();
    if (!target || target->sin_addr.s_addr != peerAddress_.sin_addr.s_addr || ntohs(target->sin_port) < 1024) {
        reply(500, "Illegal " + std::string(command) + " command.");
        return true;
    }
    activeTarget_ = target;
    reply(200, std::string(command) + " command successful.");
    return true;
}

// Port 0 lets the system choose a free port, which the callers read back with net::localAddress().
// The old setup goes first, so on failure nothing is set up.
bool Connection::openPassive()
{
    clearDataSetup();
    net::Fd listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    sockaddr_in address = localAddress_;
    address.sin_port = 0;
    if (!listener || ::bind(listener.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::listen(listener.get(), 1) != 0)
        return false;
    passive_ = std::move(listener);
    return true;
}

// Called before either kind of setup is made, which keeps the rule that passive_ and activeTarget_
// are not both set.
void Connection::clearDataSetup()
{
    passive_.reset();
    activeTarget_.reset();
}

// One deadline covers the whole wait, however many commands or foreign connections interrupt it.
// The setup is cleared on success and failure alike, so each transfer needs a new PASV, EPSV, PORT
// or EPRT.
Connection::DataWait Connection::openData(net::Fd& data)
{
    const Deadline deadline = std::chrono::steady_clock::now() + std::chrono::seconds(server_.dataConnectTimeoutSecs);
    DataWait result = passive_ ? acceptPassive(data, deadline) : connectActive(data, deadline);
    clearDataSetup();
    return result;
}

// Only the client of this control connection may connect.
Connection::DataWait Connection::acceptPassive(net::Fd& data, Deadline deadline)
{
    for (;;) {
        if (DataWait waited = waitForData(passive_.get(), POLLIN, deadline); waited != DataWait::Ready)
            return waited;
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        net::Fd accepted(::accept4(passive_.get(), reinterpret_cast<sockaddr*>(&peer), &length,
                                   SOCK_CLOEXEC | SOCK_NONBLOCK));
        // A connection from another address is closed when accepted leaves its scope, and the wait
        // goes on under the same deadline.
        if (accepted && peer.sin_addr.s_addr == peerAddress_.sin_addr.s_addr) {
            data = std::move(accepted);
            return DataWait::Ready;
        }
        // These errors mean that the pending connection vanished or the call was interrupted; the
        // listener still works, so the loop polls again.
        if (!accepted && errno != EAGAIN && errno != EINTR && errno != ECONNABORTED)
            return DataWait::Failed;
    }
}

Connection::DataWait Connection::connectActive(net::Fd& data, Deadline deadline)
{
    if (!activeTarget_)
        return DataWait::Failed;
    net::Fd socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    // Binding to the control connection's local address makes the client see the data connection
    // come from the host it talks to, even if the server has several addresses.
    sockaddr_in local = localAddress_;
    local.sin_port = 0;
    if (!socket || ::bind(socket.get(), reinterpret_cast<sockaddr*>(&local), sizeof local) != 0)
        return DataWait::Failed;
    const sockaddr_in& target = *activeTarget_;
    if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&target), sizeof target) != 0) {
        // On a non-blocking socket EINPROGRESS is the normal start. Becoming writable only says
        // that the attempt is over; SO_ERROR then tells whether it succeeded.
        if (errno != EINPROGRESS)
            return DataWait::Failed;
        if (DataWait waited = waitForData(socket.get(), POLLOUT, deadline); waited != DataWait::Ready)
            return waited;
        int error = 0;
        socklen_t length = sizeof error;
        if (::getsockopt(socket.get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
            return DataWait::Failed;
    }
    data = std::move(socket);
    return DataWait::Ready;
}

// Waits in one poll for fd (the passive listener, or an active connection
// being made), the control connection and the server's stop. Commands that
// come meanwhile are answered at once.
Connection::DataWait Connection::waitForData(int fd, short events, Deadline deadline)
{
    for (;;) {
        // Buffered lines must be served before polling: poll reports only bytes still in the
        // socket, so a command already in input_ would otherwise go unanswered until more arrives.
        std::string line;
        while (auto read = takeLine(line)) {
            if (*read == Read::TooLong)
                reply(500, kUnknown);
            else if (auto ended = commandWhileWaiting(line))
                return *ended;
        }
        // Rounded up, so 0.4 ms left still polls for 1 ms instead of counting as expired. When
        // poll times out, no revents are set and the next round ends here with Failed.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return DataWait::Failed;
        pollfd fds[3] = {{fd, events, 0}, {server_.stopFd_, POLLIN, 0}, {control_.get(), POLLIN, 0}};
        int n = ::poll(fds, 3, static_cast<int>(left.count()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return DataWait::Failed;
        // The server's stop wins over everything else, and Gone ends the session without a reply.
        if (fds[1].revents)
            return DataWait::Gone;
        if (fds[2].revents) {
            if (receiveInput() == Input::Closed)
                return DataWait::Gone;
            continue;  // its commands come before the data connection
        }
        // Error and hang-up events count as ready too; the caller's accept or SO_ERROR check finds
        // out what happened.
        if (fds[0].revents)
            return DataWait::Ready;
    }
}

// A command while a transfer waits for its data connection: an answer, or
// how the wait ends.
std::optional<Connection::DataWait> Connection::commandWhileWaiting(const std::string& line)
{
    // Login needs no check, as only a logged-in client can start a transfer. Commands other than
    // ABOR, QUIT and NOOP are answered with 503 and dropped, not kept for later.
    const std::string verb = verbOf(line);
    if (verb == "ABOR")
        return DataWait::Aborted;
    if (verb == "QUIT")
        return DataWait::Quit;
    if (verb == "NOOP")
        doNoop({});
    else
        reply(503, kBadSequence);
    return std::nullopt;
}

bool Connection::doStor(const std::string& argument)
{
    return store(argument, false);
}

bool Connection::doAppe(const std::string& argument)
{
    return store(argument, true);
}

bool Connection::store(const std::string& argument, bool append)
{
    return transferFile(
        argument,
        [&](const std::string& name) {
            // Without a handler the stream is null, which transferFile() answers with 550. Whether
            // to append is left to the handler; the receiving side is the same for both.
            return server_.onStoreFile ? server_.onStoreFile(session_, name, append) : nullptr;
        },
        [&](Stream& stream, int data) { return receive(stream, data); });
}

bool Connection::doRetr(const std::string& argument)
{
    return transferFile(
        argument,
        [&](const std::string& name) {
            return server_.onRetrieveFile ? server_.onRetrieveFile(session_, name) : nullptr;
        },
        [&](Stream& stream, int data) {
            // After the last byte the write side is shut down, which shows the client the end of
            // the file; transferFile() closes the socket afterwards.
            Transfer result = send(stream, data);
            ::shutdown(data, SHUT_WR);
            return result;
        });
}

// The steps both directions share: the handler's stream (550 without one),
// the data connection (425 when it does not come; ABOR and QUIT end the
// wait), the stream opened (550 when it cannot be), 150, the transfer and
// its reply. False ends the session.
bool Connection::transferFile(const std::string& argument,
                              const std::function<std::unique_ptr<Stream>(const std::string&)>& open,
                              const std::function<Transfer(Stream&, int)>& transfer)
{
    if (argument.empty()) {
        reply(501, kBadArguments);
        return true;
    }
    // Tested before the handler is asked, so a transfer that has nowhere to go creates no stream.
    if (!passive_ && !activeTarget_) {
        reply(425, "Use PORT or PASV first.");
        return true;
    }
    std::unique_ptr<Stream> stream;
    try {
        stream = open(absoluteName(argument));
    } catch (...) {
        stream.reset();
    }
    if (!stream) {
        // openData() is not reached on this path, so the setup it would have used up is cleared
        // here.
        clearDataSetup();
        reply(550, kLocalError);
        return true;
    }
    net::Fd data;
    // The data connection comes before stream->open(), so a transfer whose connection fails or is
    // aborted leaves its stream unopened.
    switch (openData(data)) {
    case DataWait::Ready:
        break;
    case DataWait::Failed:
        reply(425, kNoDataConnection);
        return true;
    case DataWait::Aborted:
        // Two replies for two commands: 426 answers the waiting transfer, 226 the ABOR. QUIT below
        // follows the same pattern with 221.
        reply(426, kAborted);
        reply(226, "ABOR command successful.");
        return true;
    case DataWait::Quit:
        reply(426, kAborted);
        reply(221, kGoodbye);
        return false;
    case DataWait::Gone:
        return false;
    }
    bool opened = false;
    try {
        opened = stream->open();
    } catch (...) {
    }
    if (!opened) {
        reply(550, kLocalError);
        return true;
    }
    reply(150, "File status okay; about to open data connection.");
    // The inner function limits ordinary scheduling to the transfer itself; the replies around it
    // are sent as batch work again.
    Transfer result = [&] {
        TransferScheduling ordinary;
        return transfer(*stream, data.get());
    }();
    // Both go before the final reply: a client that reads 226 finds the stream already destroyed
    // and the data connection closed, and may use the file at once.
    stream.reset();
    data.reset();
    if (result == Transfer::Done)
        reply(226, "Transfer complete.");
    else if (result == Transfer::LocalError)
        reply(451, kLocalError);
    else
        reply(426, kAborted);
    return true;
}

bool Connection::refuse(const std::string&)
{
    reply(550, kLocalError);
    return true;
}

// One buffer for all the transfers of the connection, made at the first.
char* Connection::transferBuffer()
{
    // Left uninitialized, since the bytes are written before they are read. Sharing it works
    // because a connection runs one transfer at a time.
    if (!buffer_)
        buffer_ = std::make_unique_for_overwrite<char[]>(kChunk);
    return buffer_.get();
}

// Tries the kernel's direct copy when the stream offers a descriptor, and otherwise, or when that
// is not possible for this file, reads and sends through the buffer.
Connection::Transfer Connection::send(Stream& stream, int data)
{
    const int timeoutMs = server_.dataTimeoutSecs * 1000;
    if (int fd = stream.sendFd(); fd >= 0) {
        for (bool first = true;; first = false) {
            // The null offset makes sendfile read from the descriptor's own position and advance
            // it, so each call goes on where the last one stopped. One call takes at most 4 * 256
            // KiB = 1 MiB.
            ssize_t n = ::sendfile(data, fd, nullptr, kChunk * 4);
            if (n > 0)
                continue;
            if (n == 0)
                return Transfer::Done;
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN) {
                // The timeout bounds a single wait, not the transfer: a slow client that keeps
                // taking data is not cut off.
                if (net::waitFor(data, POLLOUT, server_.stopFd_, timeoutMs) != net::Wait::Ready)
                    return Transfer::ConnectionLost;
                continue;
            }
            // Falling back is allowed only on the first call, when nothing has been sent; later
            // the buffered loop could not be trusted to start at the right place.
            if (first && (errno == EINVAL || errno == ENOSYS))
                break;  // not a file that can be sent directly
            // EIO points to reading the file and gives 451; other errors are put down to the
            // connection and give 426.
            return errno == EIO ? Transfer::LocalError : Transfer::ConnectionLost;
        }
    }
    char* buffer = transferBuffer();
    for (;;) {
        long n = stream.read(buffer, kChunk);
        if (n == 0)
            return Transfer::Done;
        if (n < 0)
            return Transfer::LocalError;
        if (!net::sendAll(data, std::string_view(buffer, static_cast<std::size_t>(n)), server_.stopFd_,
                          timeoutMs))
            return Transfer::ConnectionLost;
    }
}

// An orderly close by the client is the end of the file. Data is written to the stream as it
// arrives, so when the connection breaks midway the stream has already taken what came before.
Connection::Transfer Connection::receive(Stream& stream, int data)
{
    const int timeoutMs = server_.dataTimeoutSecs * 1000;
    char* buffer = transferBuffer();
    for (;;) {
        ssize_t n = ::recv(data, buffer, kChunk, 0);
        if (n > 0) {
            if (!stream.write(buffer, static_cast<std::size_t>(n)))
                return Transfer::LocalError;
            continue;
        }
        if (n == 0)
            return Transfer::Done;
        if (errno == EINTR)
            continue;
        // Only "nothing there yet" leads to a wait; another error ends the transfer at once. A
        // timeout or the server's stop during the wait also counts as a lost connection, and a
        // ready socket loops back to recv.
        if ((errno != EAGAIN && errno != EWOULDBLOCK)
            || net::waitFor(data, POLLIN, server_.stopFd_, timeoutMs) != net::Wait::Ready)
            return Transfer::ConnectionLost;
    }
}

}  // namespace ftp
