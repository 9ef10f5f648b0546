// Why a database did not open, in words a clerk can act on. The backends
// throw OpenError when a connection cannot be opened; the failure's kind is
// decided here, once, from what each engine tells.
#pragma once

#include "value.h"

#include <string>
#include <string_view>

namespace data {

enum class OpenFailure {
    NotConfigured,  // no connection string at all
    BadString,      // a text that names no database the layer can open
    Login,          // the server refused the user or the password
    Unreachable,    // no server answered at the address
    NoDatabase,     // the server has no database of the name
    NoFile,         // the database file does not exist
    ReadOnly,       // the database file (or its folder) cannot be written
    Busy,           // the database is locked, or the server takes no more connections
    Other,
};

class OpenError : public Error {
public:
    // what: the engine's text (the detail); subject: the file, server,
    // database or user the clerk's sentence names.
    OpenError(OpenFailure kind, const std::string& what, std::string subject = {})
        : Error(what), kind_(kind), subject_(std::move(subject))
    {
    }
    OpenFailure kind() const { return kind_; }
    const std::string& subject() const { return subject_; }
    // The clerk's sentence (UTF-8); empty for Other.
    std::string reason() const;

private:
    OpenFailure kind_;
    std::string subject_;
};

// The kind of a SQLite file that did not open (or opened read-only), from
// the engine's result code and the file system.
OpenFailure sqliteOpenFailure(const std::string& file, int resultCode);

// The kind of a server connection that failed, from libpq's message.
OpenFailure serverOpenFailure(std::string_view message);

}  // namespace data
