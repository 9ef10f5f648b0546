// FTP server component: a listener, one thread per connection, and the
// login, store, retrieve, connect and disconnect handlers of its owner.
//
// The control channel follows RFC 959 with passive (PASV, EPSV) and active
// (PORT, EPRT) data connections. The component offers USER, PASS, SYST,
// NOOP, QUIT, ABOR, TYPE (A, I), MODE S, STRU F, PWD, STOR, APPE and RETR;
// the directory, delete, rename, size and listing commands have no handler
// and are refused with 550, anything else with 500.
//
// While a transfer waits for its data connection the control connection
// still answers: NOOP, ABOR (the transfer gets 426, the ABOR 226) and QUIT
// (426, then 221 and the session ends); other commands get 503. The wait
// gives up with 425 after dataConnectTimeoutSecs.
//
// Names on the wire that are not valid UTF-8 are read as GBK. A file name
// reaches the store and retrieve handlers made absolute against the
// connection's directory "/".
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

namespace ftp {

class Error : public std::runtime_error {
public:
    explicit Error(const std::string& what, int code = 0) : std::runtime_error(what), code_(code) {}
    // The errno behind it, or 0.
    int code() const { return code_; }

private:
    int code_;
};

// What a store or retrieve handler hands back: the component reads from it
// (retrieve) or writes to it (store) and destroys it when the transfer ends.
class Stream {
public:
    virtual ~Stream() = default;
    // Called once the data connection is there, before any byte moves; false
    // refuses the command (550). A handler whose stream opens its file here
    // leaves the file alone while the client never connects.
    virtual bool open() { return true; }
    // Bytes read, 0 at the end, -1 on failure.
    virtual long read(char* buffer, std::size_t size) = 0;
    virtual bool write(const char* buffer, std::size_t size) = 0;
    // A file descriptor to send from directly, or -1.
    virtual int sendFd() const { return -1; }
};

// A stream over an open file descriptor, which it owns.
class FileStream : public Stream {
public:
    explicit FileStream(int fd) : fd_(fd) {}
    ~FileStream() override;
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    long read(char* buffer, std::size_t size) override;
    bool write(const char* buffer, std::size_t size) override;
    int sendFd() const override { return fd_; }

private:
    int fd_;
};

// One client connection as the handlers see it.
struct Session {
    std::string peerAddress;  // dotted IPv4 address of the client
    std::uint16_t peerPort = 0;
    std::string userName;     // as given by USER
};

using LoginHandler = std::function<bool(Session&, const std::string& user, const std::string& password)>;
// No stream refuses the command (550).
using StoreHandler = std::function<std::unique_ptr<Stream>(Session&, const std::string& fileName, bool append)>;
using RetrieveHandler = std::function<std::unique_ptr<Stream>(Session&, const std::string& fileName)>;
using SessionHandler = std::function<void(Session&)>;

class Connection;

class Server {
public:
    Server();
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Settings, read when the server is activated.
    std::uint16_t defaultPort = 21;       // 0 picks a free port (see boundPort)
    std::string bindAddress = "0.0.0.0";  // all local addresses
    std::string greeting = "Indy FTP Server ready.";
    std::string systemType = "WIN32";
    int maxLoginAttempts = 3;             // failed logins before the connection is closed
    int idleTimeoutSecs = 900;            // control channel without a command
    int dataConnectTimeoutSecs = 60;      // a transfer waiting for its data connection
    int dataTimeoutSecs = 300;            // data channel without progress

    // Handlers; they run in the connections' threads, concurrently.
    LoginHandler onUserLogin;
    StoreHandler onStoreFile;
    RetrieveHandler onRetrieveFile;
    SessionHandler onConnect;
    SessionHandler onDisconnect;

    // Starts listening (throws Error when the port cannot be bound) or stops:
    // closes every connection and waits for their threads.
    void setActive(bool active);
    bool active() const { return listenFd_ >= 0; }
    std::uint16_t boundPort() const { return boundPort_; }

private:
    friend class Connection;

    void acceptLoop();
    void reapFinished();

    int listenFd_ = -1;
    int stopFd_ = -1;  // readable once the server stops
    std::uint16_t boundPort_ = 0;
    std::thread acceptThread_;
    std::mutex connectionsMutex_;
    std::list<std::unique_ptr<Connection>> connections_;
};

}  // namespace ftp
