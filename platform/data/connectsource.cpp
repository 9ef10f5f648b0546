#include "connectsource.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace data {

std::string readConnectFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw Error("cannot read the connection file " + path);
    const std::string s = text::trim(std::string(std::istreambuf_iterator<char>(in), {}));
    if (s.empty())
        throw Error("the connection file " + path + " is empty");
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
