/*
 * Keeps prepared statements for reuse: a lease that ends resets its kept statement and clears the
 * entry's flag, and keep drops the least recently used idle entries to make room.
 */
#include "sqlite_statements.h"

#include "sqlite_guards.h"

namespace data {

SqliteStatements::Lease::~Lease()
{
    if (!st_)
        return;
    if (inUse_) {
        sqlite3_reset(st_);
        *inUse_ = false;
    } else {
        sqlite3_finalize(st_);
    }
}

SqliteStatements::Lease SqliteStatements::keep(std::string sql, sqlite3_stmt* st)
{
    // The least recently used statement that is not running makes room.
    for (auto it = order_.end(); order_.size() >= capacity_ && it != order_.begin();) {
        --it;
        if (it->inUse)
            continue;
        index_.erase(it->sql);
        sqlite3_finalize(it->st);
        it = order_.erase(it);
    }
    order_.push_front(Entry{sql, st, true});
    index_.emplace(std::move(sql), order_.begin());
    return Lease(st, &order_.front().inUse);
}

bool SqliteStatements::onlyBlanks(std::string_view rest)
{
    return skipBlanksAndComments(rest).empty();
}

// No lease of a kept statement may still be alive here, as its destructor would touch the
// finalized statement and the erased flag.
void SqliteStatements::clear()
{
    for (Entry& e : order_)
        sqlite3_finalize(e.st);
    order_.clear();
    index_.clear();
}

}  // namespace data
