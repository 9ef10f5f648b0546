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

// What the server can tell of the session's login now: the role may still
// log in and connect to this database, its password's validity has not run
// out, and the database takes connections. A changed password or pg_hba rule
// it cannot tell; the lifetime bounds those.
bool loginHolds(PGconn* session)
{
    PGresult* r = PQexec(session,
                         "select r.rolcanlogin and (r.rolvaliduntil is null or r.rolvaliduntil > now()) "
                         "and d.datallowconn and has_database_privilege(session_user, d.oid, 'CONNECT') "
                         "from pg_roles r, pg_database d where r.rolname = session_user and d.datname = current_database()");
    const bool holds = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1 && PQgetvalue(r, 0, 0)[0] == 't'
        && PQtransactionStatus(session) == PQTRANS_IDLE;
    PQclear(r);
    return holds;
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

void SessionPool::setLifetime(std::chrono::seconds lifetime)
{
    std::lock_guard lock(mutex_);
    lifetime_ = lifetime;
}

void SessionPool::expire(std::vector<pg_conn*>& out)
{
    const auto now = Clock::now();
    const auto stays = std::stable_partition(parked_.begin(), parked_.end(), [&](const Parked& p) {
        return now - p.since < kIdleLimit && !pastLifetime(p.session, now);
    });
    for (auto it = stays; it != parked_.end(); ++it)
        out.push_back(it->session.conn);
    parked_.erase(stays, parked_.end());
}

void SessionPool::park(const std::string& key, Session session)
{
    if (!session.conn)
        return;
    std::vector<pg_conn*> done;
    bool keep = false;
    {
        std::lock_guard lock(mutex_);
        keep = !pastLifetime(session, Clock::now());
    }
    if (keep && reset(session.conn)) {
        std::lock_guard lock(mutex_);
        expire(done);
        parked_.push_back({key, session, Clock::now()});
        if (parked_.size() > kCapacity) {
            done.push_back(parked_.front().session.conn);
            parked_.erase(parked_.begin());
        }
    } else {
        done.push_back(session.conn);
    }
    finish(done);
}

SessionPool::Session SessionPool::take(const std::string& key)
{
    std::vector<pg_conn*> done;
    Session found;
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
    if (found.conn && !loginHolds(found.conn)) {
        done.push_back(found.conn);
        found = {};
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
            done.push_back(p.session.conn);
        parked_.clear();
    }
    finish(done);
}

void closeParkedSessions() { SessionPool::instance()->clear(); }

}  // namespace data
