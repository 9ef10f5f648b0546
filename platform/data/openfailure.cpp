/*
 * Sorts failed database opens into a few kinds and gives the sentence shown for each. SQLite
 * failures are judged by result code first and then by looking at the file itself; server failures
 * only by phrases in the message text. In both, the order of the tests matters, since one failure
 * can fit several kinds and the first match wins.
 */
#include "openfailure.h"

#include "text/text.h"

#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>

namespace data {

namespace {

bool writable(const std::filesystem::path& p)
{
    // Asks the system about this process's rights without opening anything; a path that does not
    // exist also gives false.
    return ::access(p.c_str(), W_OK) == 0;
}

bool contains(std::string_view message, std::string_view part)
{
    // Only the message is folded, so `part` must be given in lower case or it is never found.
    return text::toLowerAscii(std::string(message)).find(part) != std::string::npos;
}

}  // namespace

std::string OpenError::reason() const
{
    const std::string& s = subject_;
    switch (kind_) {
    case OpenFailure::NotConfigured:
        return "没有配置数据库连接。";
    case OpenFailure::BadString:
        return "连接字符串有误，请检查其中的 Provider、Data Source、Server、Database 等项。";
    case OpenFailure::Login:
        // The user is named only when known; an empty subject leaves out the whole bracket.
        return "用户名或密码不对，或该用户不允许登录数据库" + (s.empty() ? std::string() : "（用户 " + s + "）") + "。";
    case OpenFailure::Unreachable:
        return "连接不上数据库服务器 " + s + "：请检查服务器地址、端口和网络，以及服务器是否在运行。";
    case OpenFailure::NoDatabase:
        return "数据库服务器上没有数据库 " + s + "。";
    case OpenFailure::NoFile:
        return "找不到数据库文件 " + s + "。";
    case OpenFailure::ReadOnly:
        return "数据库文件 " + s + " 不能写入：文件或它所在的文件夹是只读的。";
    case OpenFailure::Busy:
        return "数据库正忙（被其他程序锁住，或服务器的连接已满），请稍后再试。";
    case OpenFailure::Other:
        break;
    }
    return {};
}

OpenFailure sqliteOpenFailure(const std::string& file, int resultCode)
{
    // SQLite's extended codes carry the primary code in the low byte: 517 & 0xff is 5,
    // SQLITE_BUSY.
    const int primary = resultCode & 0xff;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        return OpenFailure::Busy;
    const std::filesystem::path path(file);
    std::error_code ec;
    // Passing ec keeps exists() from throwing. This comes before the write checks, because a
    // missing file would fail those too and be called read-only.
    if (!std::filesystem::exists(path, ec))
        return OpenFailure::NoFile;
    // The journal and the write-ahead log live beside the file.
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    if (primary == SQLITE_READONLY || !writable(path) || !writable(folder))
        return OpenFailure::ReadOnly;
    return OpenFailure::Other;
}

OpenFailure serverOpenFailure(std::string_view message)
{
    // libpq's and the server's texts (English: the layer starts libpq so).
    if (contains(message, "password authentication failed") || contains(message, "authentication failed")
        || contains(message, "no password supplied") || contains(message, "is not permitted to log in")
        || (contains(message, "role \"") && contains(message, "does not exist"))
        || contains(message, "no pg_hba.conf entry") || contains(message, "permission denied for database")
        || contains(message, "password has expired"))
        return OpenFailure::Login;
    if (contains(message, "database \"") && contains(message, "does not exist"))
        return OpenFailure::NoDatabase;
    if (contains(message, "too many connections") || contains(message, "too many clients")
        || contains(message, "the database system is starting up")
        || contains(message, "the database system is shutting down"))
        return OpenFailure::Busy;
    // Must stay last: libpq can put "connection to server" in front of refusals the server itself
    // sent, so a wrong password tested here first would be reported as an unreachable server.
    if (contains(message, "connection refused") || contains(message, "could not connect")
        || contains(message, "could not translate host name") || contains(message, "timeout expired")
        || contains(message, "no route to host") || contains(message, "network is unreachable")
        || contains(message, "no such file or directory") || contains(message, "connection to server"))
        return OpenFailure::Unreachable;
    return OpenFailure::Other;
}

}  // namespace data
