/*
 * Opens files below a given folder and keeps readers and writers apart with flock locks. Both
 * openForWriting and openForReading go through openShared, which opens the folder, then the file
 * below it by openBeneath, and takes the lock; writing first lets createParent add a missing
 * folder and, unless appending, empties the file last. openForWritingLater returns a stream that
 * does this work in its open call. A lock belongs to the open file, so two connections of one
 * process exclude each other as well.
 */
#include "LocalFile.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace localfile {

namespace {

// Owns one descriptor and closes it on every return path; a negative value means none. release
// gives the ownership away.
class FdGuard {
public:
    explicit FdGuard(int fd) : fd_(fd) {}
    ~FdGuard()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FdGuard(const FdGuard&) = delete;
    FdGuard& operator=(const FdGuard&) = delete;
    int get() const { return fd_; }
    int release()
    {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void reset(int fd)
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

std::string parentOf(const std::string& relative)
{
    auto slash = relative.rfind('/');
    return slash == std::string::npos ? std::string() : relative.substr(0, slash);
}

std::string nameOf(const std::string& relative)
{
    auto slash = relative.rfind('/');
    return slash == std::string::npos ? relative : relative.substr(slash + 1);
}

int openDirectory(const std::string& folder)
{
    return ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

// Creates the folder that is to hold relative, when it is missing and the
// folder above it exists.
void createParent(const std::string& folder, const std::string& relative)
{
    // With relative "a/b/x.txt" and an existing a, only b is created; when a is missing too,
    // nothing is. Errors are not reported here, as the open that follows fails then.
    const std::string parent = parentOf(relative);
    if (parent.empty()) {
        ::mkdir(folder.c_str(), 0777);
        return;
    }
    FdGuard base(openDirectory(folder));
    if (base.get() < 0)
        return;
    FdGuard existing(openBeneath(base.get(), parent, O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (existing.get() >= 0 || errno != ENOENT)
        return;
    const std::string above = parentOf(parent);
    FdGuard holder(above.empty() ? ::dup(base.get()) : openBeneath(base.get(), above, O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (holder.get() >= 0)
        ::mkdirat(holder.get(), nameOf(parent).c_str(), 0777);
}

// Opens a regular file below folder and takes the share lock: exclusive for
// writers, shared for readers. size, when given, receives the file's size
// as the lock found it.
int openShared(const std::string& folder, const std::string& relative, int flags, int lock, off_t* size = nullptr)
{
    FdGuard base(openDirectory(folder));
    if (base.get() < 0)
        return -1;
    // O_NONBLOCK keeps the open from waiting on a FIFO without a peer; fstat then admits regular
    // files only, and the flag is removed again.
    FdGuard file(openBeneath(base.get(), relative, flags | O_CLOEXEC | O_NONBLOCK, 0666));
    struct stat info {};
    if (file.get() < 0 || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)
        || ::flock(file.get(), lock | LOCK_NB) != 0)
        return -1;
    ::fcntl(file.get(), F_SETFL, ::fcntl(file.get(), F_GETFL) & ~O_NONBLOCK);
    // Read again under the lock, since another writer may have changed the size before it was
    // taken.
    if (size) {
        if (::fstat(file.get(), &info) != 0)
            return -1;
        *size = info.st_size;
    }
    return file.release();
}

}  // namespace

int openBeneath(int dirFd, const std::string& relative, int flags, unsigned mode)
{
    open_how how{};
    how.flags = static_cast<unsigned long long>(flags);
    // openat2 fails with EINVAL when a mode is given without a flag that creates a file.
    how.mode = (flags & (O_CREAT | O_TMPFILE)) ? mode : 0;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    for (;;) {
        long fd = ::syscall(SYS_openat2, dirFd, relative.c_str(), &how, sizeof how);
        if (fd >= 0)
            return static_cast<int>(fd);
        // openat2 reports EAGAIN when a rename or mount change disturbs its check of the path, so
        // the call is repeated.
        if (errno == EINTR || errno == EAGAIN)
            continue;
        if (errno == ENOSYS || errno == EPERM)  // an older kernel, or a sandbox without it
            return openBeneathByWalking(dirFd, relative, flags, mode);
        return -1;
    }
}

// Stricter than openat2, which follows links that stay below the directory. The walk uses a
// duplicate because each step closes the directory it leaves, while dirFd still belongs to the
// caller.
int openBeneathByWalking(int dirFd, const std::string& relative, int flags, unsigned mode)
{
    FdGuard current(::dup(dirFd));
    std::string::size_type start = 0;
    for (auto slash = relative.find('/'); slash != std::string::npos; slash = relative.find('/', start)) {
        const std::string name = relative.substr(start, slash - start);
        if (name.empty() || name == "." || name == "..") {
            errno = EXDEV;
            return -1;
        }
        // With O_PATH and O_NOFOLLOW alone a link itself would be opened; O_DIRECTORY turns that
        // into an error.
        FdGuard next(::openat(current.get(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (next.get() < 0)
            return -1;
        current.reset(next.release());
        start = slash + 1;
    }
    const std::string name = relative.substr(start);
    if (name.empty() || name == "." || name == "..") {
        errno = EXDEV;
        return -1;
    }
    return ::openat(current.get(), name.c_str(), flags | O_NOFOLLOW, mode);
}

std::unique_ptr<ftp::Stream> openForWriting(const std::string& folder, const std::string& relative, bool append)
{
    createParent(folder, relative);
    off_t size = 0;
    // O_TRUNC here would empty the file before the lock is tried, even while another client is
    // reading it.
    int fd = openShared(folder, relative, O_WRONLY | O_CREAT | (append ? O_APPEND : 0), LOCK_EX, &size);
    if (fd < 0)
        return nullptr;
    // Only a file that holds bytes is cut: truncating a new, empty file
    // would make the file system write it out when it is closed, before the
    // transfer's reply. An empty one is only marked modified, as a cut would.
    if (!append && (size > 0 ? ::ftruncate(fd, 0) : ::futimens(fd, nullptr)) != 0) {
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<ftp::FileStream>(fd);
}

namespace {

// Keeps copies of the arguments until open; before that, or after a failed open, read gives -1 and
// write false.
class LaterWriter : public ftp::Stream {
public:
    LaterWriter(std::string folder, std::string relative, bool append)
        : folder_(std::move(folder)), relative_(std::move(relative)), append_(append)
    {
    }
    bool open() override
    {
        file_ = openForWriting(folder_, relative_, append_);
        return file_ != nullptr;
    }
    long read(char* buffer, std::size_t size) override { return file_ ? file_->read(buffer, size) : -1; }
    bool write(const char* buffer, std::size_t size) override { return file_ && file_->write(buffer, size); }

private:
    std::string folder_, relative_;
    bool append_;
    std::unique_ptr<ftp::Stream> file_;
};

}  // namespace

std::unique_ptr<ftp::Stream> openForWritingLater(const std::string& folder, const std::string& relative, bool append)
{
    return std::make_unique<LaterWriter>(folder, relative, append);
}

std::unique_ptr<ftp::Stream> openForReading(const std::string& folder, const std::string& relative)
{
    int fd = openShared(folder, relative, O_RDONLY, LOCK_SH);
    if (fd < 0)
        return nullptr;
    return std::make_unique<ftp::FileStream>(fd);
}

}  // namespace localfile

