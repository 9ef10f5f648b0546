// Socket helpers of the FTP component (internal).
#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ftp::net {

// An owned file descriptor.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() { reset(); }
    Fd(Fd&& other) noexcept : fd_(other.release()) {}
    Fd& operator=(Fd&& other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;

    int get() const { return fd_; }
    int release()
    {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void reset(int fd = -1);
    explicit operator bool() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

enum class Wait { Ready, Timeout, Stopped, Failed };

// Waits until fd is ready for events (POLLIN/POLLOUT), the stop descriptor
// becomes readable, or timeoutMs passes.
Wait waitFor(int fd, short events, int stopFd, int timeoutMs);

bool setNonBlocking(int fd);

std::string addressText(const sockaddr_in& address);  // "127.0.0.1"
std::optional<in_addr> parseAddress(std::string_view text);

sockaddr_in localAddress(int fd);
sockaddr_in peerAddress(int fd);

// Sends all of data on a non-blocking socket.
bool sendAll(int fd, std::string_view data, int stopFd, int timeoutMs);

}  // namespace ftp::net
