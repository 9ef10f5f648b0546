// Server sessions kept after their connection closed. A connection to the
// database server that closes healthy and outside a transaction is reset (no
// temporary tables, prepared statements, settings, locks or listeners left)
// and parked for a while; the next connection opened with the very same
// connection string takes it back instead of starting a new server session,
// whose catalog caches would start cold. A session is never handed out past
// what a fresh login would allow.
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
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds kIdleLimit{60};
    // A session is handed out again only this long after its login, so a
    // changed password or pg_hba rule takes hold within it (SCHEMA-NOTES).
    static constexpr std::chrono::seconds kLifetime{60};
    static constexpr size_t kCapacity = 4;

    // A server session and when its login was authenticated.
    struct Session {
        pg_conn* conn = nullptr;
        Clock::time_point authenticated;
    };

    // The pool of the process; a holder keeps it alive past the end of main.
    static std::shared_ptr<SessionPool> instance();

    SessionPool() = default;
    ~SessionPool();
    SessionPool(const SessionPool&) = delete;
    SessionPool& operator=(const SessionPool&) = delete;

    // Takes the session: resets and keeps it when it is healthy, idle and
    // within its lifetime, finishes it otherwise. `key` is the connection
    // string, password and all; it is never shown.
    void park(const std::string& key, Session session);
    // A parked session of the same connection string within its lifetime
    // whose login the server would still let in (the role may log in and
    // connect to this database, its validity has not run out); none (conn
    // null) otherwise, the refused one finished. The caller checks it still
    // answers.
    Session take(const std::string& key);
    // Finishes every parked session.
    void clear();
    // Shortens the lifetime (tests).
    void setLifetime(std::chrono::seconds lifetime);

private:
    struct Parked {
        std::string key;
        Session session;
        Clock::time_point since;
    };
    // Removes the sessions idle past the limit or past their lifetime into
    // `out` (under the lock).
    void expire(std::vector<pg_conn*>& out);
    bool pastLifetime(const Session& s, Clock::time_point now) const { return now - s.authenticated >= lifetime_; }

    std::mutex mutex_;
    std::vector<Parked> parked_;  // oldest first
    std::chrono::seconds lifetime_ = kLifetime;
};

// Ends the sessions parked by closed connections: before an operation that
// needs a database nobody is connected to (renaming it, copying it).
void closeParkedSessions();

}  // namespace data
