// Statements of one SQLite connection, prepared once and kept, as database
// drivers keep them. Preparing an INSERT or UPDATE of a guarded table costs
// more than running it: SQLite compiles the table's triggers into every such
// statement it prepares.
#pragma once

#include <sqlite3.h>

#include <cstddef>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>

namespace data {

class SqliteStatements {
public:
    explicit SqliteStatements(size_t capacity = 128) : capacity_(capacity) {}
    ~SqliteStatements() { clear(); }
    SqliteStatements(const SqliteStatements&) = delete;
    SqliteStatements& operator=(const SqliteStatements&) = delete;

    // A statement while it runs: reset when it is given back, so that it holds
    // no lock; finalized then unless it is kept.
    class Lease {
    public:
        Lease(Lease&& o) noexcept : st_(o.st_), inUse_(o.inUse_) { o.st_ = nullptr; o.inUse_ = nullptr; }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        Lease& operator=(Lease&&) = delete;
        ~Lease();
        sqlite3_stmt* get() const { return st_; }

    private:
        friend class SqliteStatements;
        Lease(sqlite3_stmt* st, bool* inUse) : st_(st), inUse_(inUse) {}
        sqlite3_stmt* st_;
        bool* inUse_;  // the kept entry's flag; null for a statement of its own
    };

    // The first statement of `sql`; `*tail` is set to where the next one
    // begins. A text that is one statement is kept under that text and taken
    // again while it is not running; a batch's statements are prepared each
    // time. Throws through `fail` when SQLite refuses the text; a lease of a
    // null statement means only blanks or comments were left.
    template <class Fail>
    Lease take(sqlite3* db, std::string_view sql, const char** tail, Fail&& fail)
    {
        if (auto it = index_.find(std::string(sql)); it != index_.end() && !it->second->inUse) {
            order_.splice(order_.begin(), order_, it->second);
            Entry& e = *it->second;
            e.inUse = true;
            *tail = sql.data() + sql.size();
            return Lease(e.st, &e.inUse);
        }
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.data(), int(sql.size()), &st, tail) != SQLITE_OK) {
            std::string msg = sqlite3_errmsg(db);
            sqlite3_finalize(st);
            fail(db, msg);
        }
        if (!st || !onlyBlanks(std::string_view(*tail, size_t(sql.data() + sql.size() - *tail)))
            || index_.count(std::string(sql)))
            return Lease(st, nullptr);
        return keep(std::string(sql), st);
    }

    // Finalizes every kept statement (before the connection closes).
    void clear();

private:
    struct Entry {
        std::string sql;
        sqlite3_stmt* st;
        bool inUse;
    };
    Lease keep(std::string sql, sqlite3_stmt* st);
    static bool onlyBlanks(std::string_view rest);

    size_t capacity_;
    std::list<Entry> order_;  // most recently used first
    std::unordered_map<std::string, std::list<Entry>::iterator> index_;
};

}  // namespace data
