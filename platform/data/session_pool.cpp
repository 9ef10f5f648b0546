#include "session_pool.h"

#include <libpq-fe.h>

#include <algorithm>

namespace data {

namespace {

bool commandOk(PGconn* session, const char* sql)
{
    PGresult* r = PQexec(session, sql);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
    return ok;
}

// Leaves the session as a new one: a transaction a statement opened is
// rolled back, then DISCARD ALL drops temporary tables, prepared statements,
// cursors, settings, session locks and listeners. False when the session is
// broken, busy, or does not come back idle.
bool reset(PGconn* session)
{
    if (PQstatus(session) != CONNECTION_OK)
        return false;
    switch (PQtransactionStatus(session)) {
    case PQTRANS_IDLE: break;
    case PQTRANS_INTRANS:
    case PQTRANS_INERROR:
        if (!commandOk(session, "rollback"))
            return false;
        break;
    default: return false;  // a statement still running, or the link lost
    }
    return commandOk(session, "discard all") && PQtransactionStatus(session) == PQTRANS_IDLE;
}

void finish(const std::vector<pg_conn*>& sessions)
{
    for (pg_conn* s : sessions)
        PQfinish(s);
}

}  // namespace

std::shared_ptr<SessionPool> SessionPool::instance()
{
    static const std::shared_ptr<SessionPool> pool = std::make_shared<SessionPool>();
    return pool;
}

SessionPool::~SessionPool() { clear(); }

void SessionPool::expire(std::vector<pg_conn*>& out)
{
    const auto limit = std::chrono::steady_clock::now() - kIdleLimit;
    // Parked in time order: the expired ones lead.
    const auto end = std::find_if(parked_.begin(), parked_.end(), [&](const Parked& p) { return p.since >= limit; });
    for (auto it = parked_.begin(); it != end; ++it)
        out.push_back(it->session);
    parked_.erase(parked_.begin(), end);
}

void SessionPool::park(const std::string& key, pg_conn* session)
{
    if (!session)
        return;
    std::vector<pg_conn*> done;
    if (reset(session)) {
        std::lock_guard lock(mutex_);
        expire(done);
        parked_.push_back({key, session, std::chrono::steady_clock::now()});
        if (parked_.size() > kCapacity) {
            done.push_back(parked_.front().session);
            parked_.erase(parked_.begin());
        }
    } else {
        done.push_back(session);
    }
    finish(done);
}

pg_conn* SessionPool::take(const std::string& key)
{
    std::vector<pg_conn*> done;
    pg_conn* found = nullptr;
    {
        std::lock_guard lock(mutex_);
        expire(done);
        // The most recently parked: the warmest.
        auto it = std::find_if(parked_.rbegin(), parked_.rend(), [&](const Parked& p) { return p.key == key; });
        if (it != parked_.rend()) {
            found = it->session;
            parked_.erase(std::next(it).base());
        }
    }
    finish(done);
    return found;
}

void SessionPool::clear()
{
    std::vector<pg_conn*> done;
    {
        std::lock_guard lock(mutex_);
        for (const Parked& p : parked_)
            done.push_back(p.session);
        parked_.clear();
    }
    finish(done);
}

void closeParkedSessions() { SessionPool::instance()->clear(); }

}  // namespace data
