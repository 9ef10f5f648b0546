// Helpers of the FTP and file server tests: temporary folders, child
// processes (Python's ftplib, curl, the server program) and a raw control
// connection.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testing_ftp {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + '/' + name; }

private:
    std::string path_;
};

void writeFile(const std::string& path, const std::string& bytes);
std::string readFile(const std::string& path);
bool fileExists(const std::string& path);

using Env = std::vector<std::pair<std::string, std::string>>;

struct RunResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs a program to its end (killed after timeoutSecs).
RunResult run(const std::vector<std::string>& argv, const Env& env = {}, int timeoutSecs = 60);

// Runs a Python script against the FTP server on port; the script sees the
// helpers of ftpclient.py (connect, store, fetch, command).
RunResult python(const std::string& script, std::uint16_t port, const Env& env = {});

// A program running in the background until the object goes.
class Background {
public:
    Background(const std::vector<std::string>& argv, const Env& env, const std::string& outFile,
               const std::string& errFile);
    ~Background();
    Background(const Background&) = delete;
    Background& operator=(const Background&) = delete;
    bool running();
    // Sends SIGTERM and returns the exit code.
    int stop();

private:
    int pid_ = -1;
    int status_ = -1;
};

// Waits until something listens on the port of 127.0.0.1.
bool waitForListener(std::uint16_t port, int timeoutMs);

// A port that was free a moment ago.
std::uint16_t freePort();

// A bare control connection, for the commands that clients do not send.
class ControlClient {
public:
    explicit ControlClient(std::uint16_t port, const std::string& sourceAddress = "127.0.0.1");
    ~ControlClient();
    ControlClient(const ControlClient&) = delete;
    ControlClient& operator=(const ControlClient&) = delete;

    // The next reply line ("" when the connection closed).
    std::string reply();
    // Sends the line and returns the reply line.
    std::string command(const std::string& line);
    void send(const std::string& bytes);
    // True when the server closed the connection.
    bool closed();

private:
    int fd_ = -1;
    std::string buffer_;
};

// Connects a data socket from sourceAddress to 127.0.0.1:port.
int connectFrom(const std::string& sourceAddress, std::uint16_t port);
// The port of a "227 ... (h1,h2,h3,h4,p1,p2)." or "229 ... (|||port|)" reply.
std::uint16_t passivePort(const std::string& reply);
// Everything the socket delivers until the peer closes it (or timeoutMs).
std::string readAll(int fd, int timeoutMs = 10000);

}  // namespace testing_ftp
