// Server sessions kept after their connection closed. A connection to the
// database server that closes healthy and outside a transaction is reset (no
// temporary tables, prepared statements, settings, locks or listeners left)
// and parked for a while; the next connection opened with the very same
// connection string takes it back instead of starting a new server session,
// whose catalog caches would start cold.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct pg_conn;

namespace data {

class SessionPool {
public:
    static constexpr std::chrono::seconds kIdleLimit{60};
    static constexpr size_t kCapacity = 4;

    // The pool of the process; a holder keeps it alive past the end of main.
    static std::shared_ptr<SessionPool> instance();

    SessionPool() = default;
    ~SessionPool();
    SessionPool(const SessionPool&) = delete;
    SessionPool& operator=(const SessionPool&) = delete;

    // Takes the session: resets and keeps it when it is healthy and idle,
    // finishes it otherwise. `key` is the connection string, password and
    // all; it is never shown.
    void park(const std::string& key, pg_conn* session);
    // A parked session of the same connection string, or null. The caller
    // checks it still answers.
    pg_conn* take(const std::string& key);
    // Finishes every parked session.
    void clear();

private:
    struct Parked {
        std::string key;
        pg_conn* session;
        std::chrono::steady_clock::time_point since;
    };
    // Removes the sessions idle past the limit into `out` (under the lock).
    void expire(std::vector<pg_conn*>& out);

    std::mutex mutex_;
    std::vector<Parked> parked_;  // oldest first
};

// Ends the sessions parked by closed connections: before an operation that
// needs a database nobody is connected to (renaming it, copying it).
void closeParkedSessions();

}  // namespace data
