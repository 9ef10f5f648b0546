#include "support.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <stdexcept>
#include <thread>

#ifndef FTPCLIENT_DIR
#error "FTPCLIENT_DIR names the folder of ftpclient.py"
#endif

namespace testing_ftp {

namespace fs = std::filesystem;

TempDir::TempDir()
{
    // mkdtemp replaces the X characters in place, so it needs a writable string of its own, which
    // then holds the real path.
    std::string pattern = (fs::temp_directory_path() / "millftp-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir()
{
    // With an error code remove_all reports failure without throwing, which a destructor must not
    // do.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool fileExists(const std::string& path)
{
    return fs::exists(path);
}

namespace {

// The parent returns at once with the pid. The child never returns: it either becomes the program
// or leaves with 127, the shell's code for a command not found. dup2 clears close-on-exec, so 1
// and 2 stay open in the program.
pid_t spawn(const std::vector<std::string>& argv, const Env& env, int out, int err)
{
    pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    ::dup2(out, 1);
    ::dup2(err, 2);
    int devnull = ::open("/dev/null", O_RDONLY);
    ::dup2(devnull, 0);
    for (const auto& [name, value] : env)
        ::setenv(name.c_str(), value.c_str(), 1);
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
}

// Death by a signal becomes 128 plus its number, as in a shell: SIGKILL (9) gives 137.
int exitCodeOf(int status)
{
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

RunResult run(const std::vector<std::string>& argv, const Env& env, int timeoutSecs)
{
    int out[2], err[2];
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    // The parent must close its write ends right after this, or the reads below would never see
    // the end of the output.
    pid_t pid = spawn(argv, env, out[1], err[1]);
    ::close(out[1]);
    ::close(err[1]);
    RunResult result;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    // One deadline for the whole run; each poll gets only what is left of it.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSecs);
    for (int open = 2; open > 0;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || ::poll(fds, 2, int(left.count())) <= 0) {
            ::kill(pid, SIGKILL);
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !fds[i].revents)
                continue;
            char buffer[65536];
            // Read only after poll reported the stream, so it does not block. Both streams are
            // drained in turn, because a child stuck on one full pipe would never finish.
            ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, std::size_t(n));
            } else {
                ::close(fds[i].fd);
                // poll skips negative descriptors, so the other stream can go on alone.
                fds[i].fd = -1;
                --open;
            }
        }
    }
    for (pollfd& fd : fds)
        if (fd.fd >= 0)
            ::close(fd.fd);
    // Collects the child in either case, so no zombie remains; after a timeout the code is
    // normally 137.
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.exitCode = exitCodeOf(status);
    return result;
}

RunResult python(const std::string& script, std::uint16_t port, const Env& env)
{
    // The additions go last, and spawn() sets variables in order, so they win over the same names
    // in env.
    Env all = env;
    all.emplace_back("FTP_PORT", std::to_string(port));
    all.emplace_back("PYTHONPATH", FTPCLIENT_DIR);
    all.emplace_back("PYTHONDONTWRITEBYTECODE", "1");
    return run({"python3", "-c", "from ftpclient import *\n" + script}, all);
}

Background::Background(const std::vector<std::string>& argv, const Env& env, const std::string& outFile,
                       const std::string& errFile)
{
    int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    pid_ = spawn(argv, env, out, err);
    ::close(out);
    ::close(err);
}

Background::~Background()
{
    stop();
}

// Collects the child once it has ended and keeps its status for stop(). Setting pid_ to -1 ensures
// that a pid the system has since reused is never signalled.
bool Background::running()
{
    if (pid_ < 0)
        return false;
    if (::waitpid(pid_, &status_, WNOHANG) == pid_) {
        pid_ = -1;
        return false;
    }
    return true;
}

// May be called again, as the destructor does: the child is signalled only if it still runs, and
// the stored status gives the same code.
int Background::stop()
{
    if (running()) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, &status_, 0);
        pid_ = -1;
    }
    return exitCodeOf(status_);
}

// Each attempt is a real connection that the server gets to see and that is closed at once.
bool waitForListener(std::uint16_t port, int timeoutMs)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        int fd = connectFrom("127.0.0.1", port);
        if (fd >= 0) {
            ::close(fd);
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// Binding to port 0 lets the system choose a port, which getsockname then reads back.
std::uint16_t freePort()
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

int connectFrom(const std::string& sourceAddress, std::uint16_t port)
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in source{};
    source.sin_family = AF_INET;
    ::inet_pton(AF_INET, sourceAddress.c_str(), &source.sin_addr);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(port);
    target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0
        || ::connect(fd, reinterpret_cast<sockaddr*>(&target), sizeof target) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// In the form with six numbers the last two are the high and low byte: (127,0,0,1,195,80) gives
// 195 * 256 + 80 = 50000. The form (|||50000|) holds the port itself. Returns 0 if neither is
// found.
std::uint16_t passivePort(const std::string& reply)
{
    std::smatch match;
    static const std::regex pasv(R"(\((\d+),(\d+),(\d+),(\d+),(\d+),(\d+)\))");
    static const std::regex epsv(R"(\(\|\|\|(\d+)\|\))");
    if (std::regex_search(reply, match, pasv))
        return std::uint16_t(std::stoi(match[5]) * 256 + std::stoi(match[6]));
    if (std::regex_search(reply, match, epsv))
        return std::uint16_t(std::stoi(match[1]));
    return 0;
}

// Reads until the peer closes, an error occurs or nothing arrives for timeoutMs. The wait starts
// anew after each piece.
std::string readAll(int fd, int timeoutMs)
{
    std::string data;
    pollfd p{fd, POLLIN, 0};
    char buffer[65536];
    while (::poll(&p, 1, timeoutMs) > 0) {
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        data.append(buffer, std::size_t(n));
    }
    return data;
}

ControlClient::ControlClient(std::uint16_t port, const std::string& sourceAddress)
    : fd_(connectFrom(sourceAddress, port))
{
    if (fd_ < 0)
        throw std::runtime_error("cannot connect to port " + std::to_string(port));
}

ControlClient::~ControlClient()
{
    if (fd_ >= 0)
        ::close(fd_);
}

// Returns one line without its line end and leaves the rest in buffer_, so a reply of several
// lines needs several calls. Empty after 10 seconds of silence or a closed connection.
std::string ControlClient::reply()
{
    char buffer[4096];
    for (;;) {
        auto eol = buffer_.find("\r\n");
        if (eol != std::string::npos) {
            std::string line = buffer_.substr(0, eol);
            buffer_.erase(0, eol + 2);
            return line;
        }
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, 10000) <= 0)
            return {};
        ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        if (n <= 0)
            return {};
        buffer_.append(buffer, std::size_t(n));
    }
}

std::string ControlClient::command(const std::string& line)
{
    send(line + "\r\n");
    return reply();
}

// MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE that would
// end the test program.
void ControlClient::send(const std::string& bytes)
{
    ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
}

// Lines still in the buffer count as open. A line that arrives during the call is consumed by it.
bool ControlClient::closed()
{
    return buffer_.empty() && reply().empty();
}

}  // namespace testing_ftp
