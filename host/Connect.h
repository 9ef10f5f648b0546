// Where mill-host finds the clerk's connection string: --connect,
// --connect-file, MILL_CONNECT, then the clerk's own file and then the
// machine's (each readable by its owner only; the machine's, owned by root,
// by its group too).
#pragma once

#include <QString>

#include <optional>
#include <string>

namespace host {

// The files looked at when the command line and the environment name no
// connection; an empty path is not looked at.
struct ConnectPlaces {
    QString user;    // ~/.config/mill-host/connection
    QString system;  // <prefix>/etc/mill/connection of an installed host
};

// The user's file in the configuration folder of the program (its
// application name set), and the system's one in systemDir.
ConnectPlaces connectPlaces(const QString& systemDir);

struct FoundConnection {
    std::optional<std::string> text;
    QString problem;  // why there is none, in the clerk's words
};

// The connection string, or why there is none: a file that cannot be read
// or that others can read, or none anywhere (then where to put it).
FoundConnection findConnection(const std::optional<std::string>& given, const std::optional<std::string>& file,
                               const ConnectPlaces& places);

}  // namespace host
