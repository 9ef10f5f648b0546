/*
 * Answers the FTP server's events: it checks logins, turns the names clients send into paths below
 * configured folders, and opens those paths as streams. The constructor only connects the
 * handlers; loadConfig has to run before start, because the handlers work with the folders, type
 * names and login it reads. For a transfer, mapName splits the name into folder and rest,
 * containedPath reduces the rest to a relative path, and localfile opens that below the base
 * folder. Messages pass through log, which adds the time and escapes the line for onLog.
 */
#include "FileService.h"

#include "LocalFile.h"
#include "text/text.h"
#include "ui/IniFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>
#include <thread>

namespace {

constexpr std::size_t kMaxNameChars = 255;

bool isBlank(char c)
{
    return c >= 1 && c <= ' ';
}

// The items of a comma text: separated by commas and blanks, an item in
// double quotes may hold both ("" inside stands for one quote).
std::vector<std::string> splitCommaText(std::string_view value)
{
    // For example, the text one,"two, 2" three gives three items: one / two, 2 / three. Without
    // its closing quote an item runs to the end of the text.
    std::vector<std::string> items;
    std::size_t i = 0;
    const std::size_t n = value.size();
    auto skipBlanks = [&] {
        while (i < n && isBlank(value[i]))
            ++i;
    };
    skipBlanks();
    while (i < n) {
        std::string item;
        if (value[i] == '"') {
            for (++i; i < n; ++i) {
                if (value[i] == '"' && i + 1 < n && value[i + 1] == '"')
                    item += value[i++];
                else if (value[i] == '"')
                    break;
                else
                    item += value[i];
            }
            if (i < n)
                ++i;
        } else {
            while (i < n && !isBlank(value[i]) && value[i] != ',')
                item += value[i++];
        }
        items.push_back(std::move(item));
        skipBlanks();
        // A blank ends an item too, so the comma is optional. Two commas in a row enclose an empty
        // item, and a comma as the very last character adds one: "a," gives "a" and "".
        if (i < n && value[i] == ',') {
            if (i + 1 == n)
                items.emplace_back();
            ++i;
            skipBlanks();
        }
    }
    return items;
}

// The first max characters (not bytes) of a UTF-8 text.
std::string firstChars(std::string_view s, std::size_t max)
{
    std::size_t chars = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a character and are not counted. The cut falls where
        // character max + 1 begins, so none is split: with max 2, "abc" stops at index 2 and gives
        // "ab".
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 && chars++ == max)
            return std::string(s.substr(0, i));
    }
    return std::string(s);
}

std::vector<std::string_view> characters(std::string_view s)
{
    std::vector<std::string_view> chars;
    for (std::size_t i = 0; i < s.size();) {
        std::size_t j = i + 1;
        while (j < s.size() && (static_cast<unsigned char>(s[j]) & 0xC0) == 0x80)
            ++j;
        chars.push_back(s.substr(i, j - i));
        i = j;
    }
    return chars;
}

bool isDigit(std::string_view c)
{
    return c.size() == 1 && c[0] >= '0' && c[0] <= '9';
}

// The XY subfolder: "TP20" and characters 2 to 5 of rest, when those are
// all digits.
std::string yearMonthFolder(std::string_view rest)
{
    // For "A2403001.tp" characters 2 to 5 are 2403, which gives "TP202403". Counting characters
    // lets the first one be multi-byte; fewer than five give an empty text, meaning no subfolder.
    auto chars = characters(rest);
    if (chars.size() < 5 || !std::all_of(chars.begin() + 1, chars.begin() + 5, isDigit))
        return {};
    std::string folder = "TP20";
    for (auto c = chars.begin() + 1; c != chars.begin() + 5; ++c)
        folder += *c;
    return folder;
}

// rest as a path below its folder, or nothing when it would leave the
// folder: ".." above its start, a rooted path ("/x", or "\\server" and
// "//x"), a drive ("C:"), a control character, or no file name at the end.
std::optional<std::string> containedPath(std::string_view rest)
{
    std::string path(rest);
    std::replace(path.begin(), path.end(), '\\', '/');
    if (rest.starts_with('/') || path.starts_with("//") || path.empty() || path.ends_with('/'))
        return std::nullopt;
    if (std::any_of(path.begin(), path.end(), [](char c) { return c >= 0 && c < ' '; }))
        return std::nullopt;
    std::vector<std::string_view> segments;
    std::string_view remaining = path;
    for (bool first = true; !remaining.empty(); first = false) {
        auto slash = remaining.find('/');
        std::string_view segment = remaining.substr(0, slash);
        remaining.remove_prefix(slash == std::string_view::npos ? remaining.size() : slash + 1);
        if (first && segment.size() >= 2 && segment[1] == ':' && std::isalpha(static_cast<unsigned char>(segment[0])))
            return std::nullopt;
        if (segment.empty() || segment == ".")
            continue;
        // ".." is resolved here and not passed on: "a/../b.txt" becomes "b.txt", while
        // "a/../../b.txt" finds no segment left to remove and is refused.
        if (segment == "..") {
            if (segments.empty())
                return std::nullopt;
            segments.pop_back();
            continue;
        }
        segments.push_back(segment);
    }
    if (segments.empty())
        return std::nullopt;
    std::string joined;
    for (std::string_view segment : segments)
        joined.append(joined.empty() ? "" : "/").append(segment);
    return joined;
}

// Compares in a time that does not depend on where the texts differ.
bool sameSecret(const std::string& given, const std::string& expected)
{
    // The lengths go in first, so a text that is only the beginning of the other cannot match:
    // "ab" against "abc" starts with 2 xor 3 = 1, and the loop can only add bits.
    std::size_t difference = given.size() ^ expected.size();
    for (std::size_t i = 0; i < given.size(); ++i)
        difference |= static_cast<unsigned char>(given[i] ^ (i < expected.size() ? expected[i] : 0));
    return difference == 0;
}

// A log line as it may be shown: control characters (C0, DEL, C1) and the
// Unicode line and paragraph separators are written as \xHH or \uHHHH and a
// backslash as "\\", so that no name taken from a client can end the line
// or write one of its own.
std::string escapedForLog(std::string_view line)
{
    std::string out;
    out.reserve(line.size());
    char code[8];
    for (std::size_t i = 0; i < line.size(); ++i) {
        const auto c = static_cast<unsigned char>(line[i]);
        const auto next = i + 1 < line.size() ? static_cast<unsigned char>(line[i + 1]) : 0;
        const auto third = i + 2 < line.size() ? static_cast<unsigned char>(line[i + 2]) : 0;
        if (c < 0x20 || c == 0x7F) {
            std::snprintf(code, sizeof code, "\\x%02X", c);
            out += code;
        } else if (c == '\\') {
            out += "\\\\";
        } else if (c == 0xC2 && next >= 0x80 && next <= 0x9F) {
            // In UTF-8, U+0080 to U+009F are the byte C2 and a second byte equal to the code
            // point, so next is printed as it is and then skipped.
            std::snprintf(code, sizeof code, "\\u%04X", next);
            out += code;
            i += 1;
        } else if (c == 0xE2 && next == 0x80 && (third == 0xA8 || third == 0xA9)) {
            out += third == 0xA8 ? "\\u2028" : "\\u2029";
            i += 2;
        } else {
            out += line[i];
        }
    }
    return out;
}

std::string currentTime()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

}  // namespace

// Relies on folder ending in "/". Any ".." of rest is kept, and refused names get a path too, so
// files are opened by base and relative instead.
std::string PathMapping::localPath() const
{
    std::string path = folder + rest;
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// FBaseDir is computed from FIniFile, as the parameter has been moved from by then; FIniFile must
// therefore stay declared before it. The handlers capture this, so the object must keep its
// address while the server can call them.
FileService::FileService(std::string iniFile)
    : FIniFile(std::move(iniFile)), FBaseDir(std::filesystem::path(FIniFile).parent_path().string())
{
    IdFTPServer1.onUserLogin = [this](ftp::Session& s, const std::string& user, const std::string& password) {
        return IdFTPServer1UserLogin(s, user, password);
    };
    IdFTPServer1.onStoreFile = [this](ftp::Session& s, const std::string& name, bool append) {
        return IdFTPServer1StoreFile(s, name, append);
    };
    IdFTPServer1.onRetrieveFile = [this](ftp::Session& s, const std::string& name) {
        return IdFTPServer1RetrieveFile(s, name);
    };
    IdFTPServer1.onConnect = [this](ftp::Session& s) { IdFTPServer1Connect(s); };
    IdFTPServer1.onDisconnect = [this](ftp::Session& s) { IdFTPServer1Disconnect(s); };
}

// A folder value: trimmed, "\" read as "/", ending in "/"; a relative one
// lies below the folder of the configuration file.
std::string FileService::localFolder(const std::string& value) const
{
    // With the configuration in /srv/app, the value files becomes /srv/app/files/. An empty value
    // would become "/", which folderValue rules out beforehand.
    std::string folder = text::trim(value);
    std::replace(folder.begin(), folder.end(), '\\', '/');
    if (!folder.ends_with('/'))
        folder += '/';
    return folder.starts_with('/') ? folder : FBaseDir + '/' + folder;
}

// A folder key of FILELJ; an empty value counts as a missing key (it would
// name the root of the file system), and the log says so.
std::optional<std::string> FileService::folderValue(const ui::IniFile& ini, const std::string& key) const
{
    if (!ini.valueExists("FILELJ", key))
        return std::nullopt;
    std::string value = text::trim(ini.readString("FILELJ", key, ""));
    if (value.empty()) {
        log(std::filesystem::path(FIniFile).filename().string() + "中" + key + "的值为空,按未设置处理");
        return std::nullopt;
    }
    return value;
}

// A missing or unreadable file is only logged, and loading goes on. QT is read before the types,
// because a type without a folder of its own falls back to FRootDir. Each name, even an empty one,
// adds one entry to FTypeDirs, so that one index serves both lists in mapName.
void FileService::loadConfig()
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(FIniFile, error))
        log("找不到配置文件" + FIniFile);
    else if (::access(FIniFile.c_str(), R_OK) != 0)
        log("无法读取配置文件" + FIniFile + "（运行文件服务器的用户没有读取权限）");
    const ui::IniFile ini(FIniFile);
    FFileTypeText = ini.readString("FILELJ", "FileType", "");
    const auto root = folderValue(ini, "QT");
    FDefaultRoot = !root;
    FRootDir = localFolder(root.value_or("files"));
    FTypeNames = splitCommaText(FFileTypeText);
    FTypeDirs.clear();
    for (const std::string& name : FTypeNames) {
        const auto folder = name.empty() ? std::nullopt : folderValue(ini, name);
        FTypeDirs.push_back(folder ? localFolder(*folder) : FRootDir);
    }
    FUser = ini.readString("LOGIN", "User", "");
    FPassword = ini.readString("LOGIN", "Password", "");
}

void FileService::start(std::uint16_t port)
{
    // Only the default folder is created, not a configured one. The result is ignored, since mkdir
    // also fails when the folder exists.
    if (FDefaultRoot)
        ::mkdir(FRootDir.c_str(), 0777);
    IdFTPServer1.defaultPort = port;
    try {
        IdFTPServer1.setActive(true);
    } catch (const ftp::Error& error) {
        if (error.code() != EACCES)
            throw;
        const std::string number = std::to_string(port);
        throw ftp::Error("无法监听端口" + number + "：1024以下的端口需要特权（root或CAP_NET_BIND_SERVICE），"
                             "普通用户不能使用。请用 --port 指定1024及以上的端口（如 --port 2121），"
                             "或把文件服务器作为系统服务运行。\n("
                             + error.what() + ")",
                         error.code());
    }
}

// For example, with XY in /data/xy, "/XY\A2403001.tp" gives the folder "/data/xy/TP202403/", the
// base "/data/xy/" and the relative path "TP202403/A2403001.tp". Without a known type before the
// first "\", the whole name is taken below FRootDir.
PathMapping FileService::mapName(const std::string& fileName) const
{
    const std::string s = fileName.starts_with('/') ? text::trim(firstChars(std::string_view(fileName).substr(1), kMaxNameChars))
                                                    : text::trim(fileName);
    PathMapping mapping{FRootDir, s, FRootDir, {}};
    std::string subfolder;
    const auto p = s.find('\\');
    if (p != std::string::npos && p > 0) {
        const std::string type = s.substr(0, p);
        auto found = std::find_if(FTypeNames.begin(), FTypeNames.end(),
                                  [&](const std::string& name) { return text::equalsNoCase(name, type); });
        if (found != FTypeNames.end()) {
            mapping.folder = mapping.base = FTypeDirs[std::size_t(found - FTypeNames.begin())];
            mapping.rest = firstChars(std::string_view(s).substr(p + 1), kMaxNameChars);
            if (type == "XY")
                subfolder = yearMonthFolder(mapping.rest);
            // base stays without the subfolder, which thus becomes part of relative and can be
            // created when a file is stored.
            if (!subfolder.empty())
                mapping.folder += subfolder + '/';
        }
    }
    // ".." is resolved within rest before the subfolder goes in front, so it cannot climb out of
    // the subfolder. A refused name leaves relative empty.
    if (auto path = containedPath(mapping.rest))
        mapping.relative = subfolder.empty() ? *path : subfolder + '/' + *path;
    return mapping;
}

void FileService::log(const std::string& text) const
{
    if (onLog)
        onLog(escapedForLog(currentTime() + ' ' + text));
}

bool FileService::IdFTPServer1UserLogin(ftp::Session& session, const std::string& userName,
                                        const std::string& password)
{
    // Compared beforehand and tested last, so that with a login configured the password comparison
    // runs for wrong user names too. An empty User or Password in the configuration refuses every
    // login.
    const bool userMatches = userName == FUser;
    const bool accepted = !FUser.empty() && !FPassword.empty() && sameSecret(password, FPassword) && userMatches;
    if (!accepted)
        log("登录失败,用户名:" + userName + ",地址:" + session.peerAddress);
    return accepted;
}

// The returned stream has not opened its file yet, so the log line records a request and not a
// success. A refused name gives null.
std::unique_ptr<ftp::Stream> FileService::IdFTPServer1StoreFile(ftp::Session&, const std::string& fileName,
                                                               bool append)
{
    const PathMapping mapping = mapName(fileName);
    if (mapping.refused()) {
        log("拒绝写文件" + mapping.localPath());
        return nullptr;
    }
    log("写文件" + mapping.localPath());
    return localfile::openForWritingLater(mapping.base, mapping.relative, append);
}

// Opens the file at once, unlike storing. The line is logged even when the stream is null, as for
// a missing file.
std::unique_ptr<ftp::Stream> FileService::IdFTPServer1RetrieveFile(ftp::Session&, const std::string& fileName)
{
    const PathMapping mapping = mapName(fileName);
    if (mapping.refused()) {
        log("拒绝读文件" + mapping.localPath());
        return nullptr;
    }
    auto stream = localfile::openForReading(mapping.base, mapping.relative);
    log("读文件" + mapping.localPath());
    return stream;
}

void FileService::IdFTPServer1Connect(ftp::Session&)
{
}

// Holds the calling thread for one second; there is no session data to release.
void FileService::IdFTPServer1Disconnect(ftp::Session&)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
}
