// Opening the files that clients store and retrieve.
//
// A path is given as a folder and a relative path below it ("/"-separated,
// without "." or ".." segments). Opening never leaves the folder, not even
// through a symbolic link. A file open for writing cannot be opened again,
// a file open for reading can be read by others but not written, so that no
// client reads a half-written file and none overwrites a file being read.
#pragma once

#include "ftp/ftp.h"

#include <memory>
#include <string>

namespace localfile {

// Creates the file or empties it (append: keeps its content and writes at
// its end). When the folder that is to hold the file does not exist, that
// one folder is created first. Null when the file cannot be opened.
std::unique_ptr<ftp::Stream> openForWriting(const std::string& folder, const std::string& relative, bool append);

// The same, done only when the FTP component opens the stream (once the data
// connection is there): until then the file is neither created, emptied nor
// locked.
std::unique_ptr<ftp::Stream> openForWritingLater(const std::string& folder, const std::string& relative, bool append);

std::unique_ptr<ftp::Stream> openForReading(const std::string& folder, const std::string& relative);

// Opens relative below the open directory dirFd; -1 with errno set when it
// does not exist or would leave the directory.
int openBeneath(int dirFd, const std::string& relative, int flags, unsigned mode = 0);

// The same by walking the path one name at a time, refusing every symbolic
// link; used where the kernel offers no confined open.
int openBeneathByWalking(int dirFd, const std::string& relative, int flags, unsigned mode = 0);

}  // namespace localfile
