/*
 * Accepts FTP clients in one thread and gives each a Connection with a thread of its own; it also
 * holds the stream that moves file bytes. Activation makes the listener and the stop eventfd
 * before the accept thread starts, since that thread polls both. Stopping runs the other way:
 * signal the eventfd, join the accept thread, destroy the connections, and only then close the
 * descriptors. connectionsMutex_ guards the list while the accept thread runs.
 */
#include "connection.h"
#include "ftp.h"
#include "net.h"

#include <arpa/inet.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>

namespace ftp {

FileStream::~FileStream()
{
    if (fd_ >= 0)
        ::close(fd_);
}

long FileStream::read(char* buffer, std::size_t size)
{
    for (;;) {
        ssize_t n = ::read(fd_, buffer, size);
        if (n >= 0 || errno != EINTR)
            return static_cast<long>(n);
    }
}

// Writes the whole block, continuing after partial writes. On false, part of it may already be in
// the file.
bool FileStream::write(const char* buffer, std::size_t size)
{
    while (size > 0) {
        ssize_t n = ::write(fd_, buffer, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        buffer += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

Server::Server() = default;

Server::~Server()
{
    setActive(false);
}

void Server::setActive(bool active)
{
    // Makes a repeated call harmless, so the destructor can stop a server that was already
    // stopped.
    if (active == this->active())
        return;
    if (!active) {
        std::uint64_t one = 1;
        // waitFor polls the eventfd without reading its counter, so this one write wakes all
        // threads waiting on it.
        [[maybe_unused]] auto written = ::write(stopFd_, &one, sizeof one);
        acceptThread_.join();
        // With the accept thread gone nothing adds to the list, so it is cleared without the
        // mutex.
        connections_.clear();  // joins each connection's thread
        ::close(listenFd_);
        ::close(stopFd_);
        listenFd_ = stopFd_ = -1;
        boundPort_ = 0;
        return;
    }
    auto host = net::parseAddress(bindAddress);
    if (!host)
        throw Error("Could not bind socket. Invalid address " + bindAddress + ".");
    net::Fd listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    int reuse = 1;
    ::setsockopt(listener.get(), SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr = *host;
    address.sin_port = htons(defaultPort);
    if (!listener || ::bind(listener.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::listen(listener.get(), SOMAXCONN) != 0) {
        const int error = errno;
        if (error == EADDRINUSE)
            throw Error("Could not bind socket. Address and port are already in use.", error);
        throw Error(std::string("Could not bind socket. ") + std::strerror(error), error);
    }
    net::Fd stop(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!stop)
        throw Error(std::string("Could not start the server. ") + std::strerror(errno));
    // Read back from the socket because a defaultPort of 0 lets the system choose.
    boundPort_ = ntohs(net::localAddress(listener.get()).sin_port);
    // Until here an Error thrown above closes the descriptors through Fd.
    listenFd_ = listener.release();
    stopFd_ = stop.release();
    acceptThread_ = std::thread([this] { acceptLoop(); });
}

void Server::acceptLoop()
{
    // Writes to a closed data or control connection fail with EPIPE instead
    // of ending the process; the connections' threads inherit this mask.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);

    for (;;) {
        if (net::waitFor(listenFd_, POLLIN, stopFd_, -1) == net::Wait::Stopped)
            return;
        // The client may vanish between poll and accept; the non-blocking listener then returns an
        // error instead of hanging where a stop could not reach it.
        net::Fd client(::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
        if (!client) {
            // The waiting client keeps the listener readable, so without the pause this loop would
            // spin.
            if (errno != EAGAIN && errno != EINTR && errno != ECONNABORTED)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));  // out of descriptors
            continue;
        }
        // Ended connections are dropped only when a new client arrives or the server stops.
        reapFinished();
        auto connection = std::make_unique<Connection>(*this, std::move(client));
        connection->start();
        std::lock_guard lock(connectionsMutex_);
        connections_.push_back(std::move(connection));
    }
}

void Server::reapFinished()
{
    std::lock_guard lock(connectionsMutex_);
    connections_.remove_if([](const std::unique_ptr<Connection>& c) { return c->finished(); });
}

}  // namespace ftp
