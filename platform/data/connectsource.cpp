#include "connectsource.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace data {

namespace {

// As libpq treats a password file: readable by its owner only, or, owned by
// root, by its group too (a system-wide file that the clerks' group reads).
void refuseOpenToOthers(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return;  // the read says why
    const mode_t allowed = st.st_uid == 0 ? (S_IRWXU | S_IRGRP) : S_IRWXU;
    if ((st.st_mode & (S_IRWXU | S_IRWXG | S_IRWXO) & ~allowed) != 0)
        throw Error("连接文件 " + path + " 可被其他用户读取，请先执行 chmod 600 " + path);
}

}  // namespace

std::string readConnectFile(const std::string& path)
{
    refuseOpenToOthers(path);
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw Error("无法读取连接文件 " + path);
    const std::string s = text::trim(std::string(std::istreambuf_iterator<char>(in), {}));
    if (s.empty())
        throw Error("连接文件 " + path + " 是空的");
    return text::localToUtf8(s);
}

std::optional<std::string> programConnection(const std::optional<std::string>& given,
                                             const std::optional<std::string>& file)
{
    if (given && file)
        throw Error("a connection string and a connection file are both given");
    if (given)
        return text::localToUtf8(*given);
    if (file)
        return readConnectFile(*file);
    const char* variable = std::getenv(kConnectVariable);
    if (variable && *variable)
        return text::localToUtf8(variable);
    return std::nullopt;
}

}  // namespace data
