// Where a program (mill-host, milldb) takes its connection string from, so
// that a password need not stand in the process arguments, which every user
// of the machine can read: a file readable by its owner only, or the
// environment variable MILL_CONNECT.
#pragma once

#include "value.h"

#include <optional>
#include <string>

namespace data {

inline constexpr char kConnectVariable[] = "MILL_CONNECT";

// The text of the file without the blanks and line breaks around it. Throws
// Error naming the file, never its text, when it cannot be read or is empty,
// or when users other than its owner may read it (a file owned by root may
// be readable by its group), as libpq refuses such a password file.
std::string readConnectFile(const std::string& path);

// The connection string of a program: the text given on its command line,
// else the file's, else MILL_CONNECT's when that is set and not empty;
// nullopt when there is none. Throws Error when both a text and a file are
// given, or the file cannot be read.
std::optional<std::string> programConnection(const std::optional<std::string>& given,
                                             const std::optional<std::string>& file);

}  // namespace data
