/*
 * Blocking helpers for non-blocking IPv4 sockets that a second descriptor, the stop descriptor,
 * can interrupt. waitFor does the blocking, and sendAll falls back on it when the socket takes no
 * more bytes, so stopping the server also ends a send that is stuck. Failures come back as a Wait
 * value, false or an empty optional, not as an exception.
 */
#include "net.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace ftp::net {

void Fd::reset(int fd)
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = fd;
}

Wait waitFor(int fd, short events, int stopFd, int timeoutMs)
{
    pollfd fds[2] = {{fd, events, 0}, {stopFd, POLLIN, 0}};
    for (;;) {
        int n = ::poll(fds, 2, timeoutMs);
        // A signal restarts the wait with the full timeout.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Wait::Failed;
        if (n == 0)
            return Wait::Timeout;
        // Tested before fd, so a stop wins when both are ready.
        if (fds[1].revents)
            return Wait::Stopped;
        return Wait::Ready;  // errors and hang-ups show at the next call
    }
}

bool setNonBlocking(int fd)
{
    int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

std::string addressText(const sockaddr_in& address)
{
    char buffer[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &address.sin_addr, buffer, sizeof buffer);
    return buffer;
}

std::optional<in_addr> parseAddress(std::string_view text)
{
    in_addr address{};
    if (::inet_pton(AF_INET, std::string(text).c_str(), &address) != 1)
        return std::nullopt;
    return address;
}

sockaddr_in localAddress(int fd)
{
    sockaddr_in address{};
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    return address;
}

sockaddr_in peerAddress(int fd)
{
    sockaddr_in address{};
    socklen_t length = sizeof address;
    ::getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length);
    return address;
}

bool sendAll(int fd, std::string_view data, int stopFd, int timeoutMs)
{
    while (!data.empty()) {
        ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (n > 0) {
            // A send may take only part: with 10 bytes left and n = 4, the last 6 go round again.
            data.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // Each wait gets the whole timeoutMs, which therefore limits a pause without progress and
        // not the whole send.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)
            && waitFor(fd, POLLOUT, stopFd, timeoutMs) == Wait::Ready)
            continue;
        return false;
    }
    return true;
}

}  // namespace ftp::net
