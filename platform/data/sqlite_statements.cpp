#include "sqlite_statements.h"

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
    while (!rest.empty()) {
        const unsigned char c = static_cast<unsigned char>(rest.front());
        if (c <= ' ' || c == ';') {
            rest.remove_prefix(1);
        } else if (rest.substr(0, 2) == "--") {
            const size_t end = rest.find('\n');
            rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
        } else if (rest.substr(0, 2) == "/*") {
            const size_t end = rest.find("*/");
            rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 2);
        } else {
            return false;
        }
    }
    return true;
}

void SqliteStatements::clear()
{
    for (Entry& e : order_)
        sqlite3_finalize(e.st);
    order_.clear();
    index_.clear();
}

}  // namespace data
