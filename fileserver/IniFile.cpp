/*
 * Parses profile text once into a list of sections with their entries, in file order and with
 * repeats kept; lookups then search that list. load only fetches the bytes for fromBytes, and
 * readString relies on find.
 */
#include "IniFile.h"

#include "text/text.h"

#include <fstream>
#include <iterator>

IniFile IniFile::load(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return fromBytes(bytes);
}

// Strips one matching pair: a lone quote stays, and blanks inside the quotes survive because the
// caller trims beforehand.
static std::string unquoted(std::string value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

IniFile IniFile::fromBytes(std::string_view bytes)
{
    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.remove_prefix(3);
    const std::string content = text::localToUtf8(bytes);
    IniFile ini;
    Section* section = nullptr;
    std::string_view rest = content;
    while (!rest.empty()) {
        auto eol = rest.find('\n');
        std::string line = text::trim(rest.substr(0, eol));
        rest.remove_prefix(eol == std::string_view::npos ? rest.size() : eol + 1);
        if (line.empty() || line.front() == ';')
            continue;
        if (line.front() == '[') {
            auto close = line.find(']');
            ini.sections_.push_back({text::trim(line.substr(1, close == std::string::npos ? close : close - 1)), {}});
            // Taken anew after each push_back, which may move the sections and leave the old
            // pointer dangling.
            section = &ini.sections_.back();
            continue;
        }
        // Entries ahead of the first section are dropped. Only the first "=" splits, so a=b=c
        // gives the key a and the value b=c.
        auto equals = line.find('=');
        if (section && equals != std::string::npos)
            section->entries.push_back({text::trim(line.substr(0, equals)), unquoted(text::trim(line.substr(equals + 1)))});
    }
    return ini;
}

const std::string* IniFile::find(std::string_view section, std::string_view key) const
{
    // Without this, a line such as "=x", stored under an empty key, could be found.
    if (key.empty())
        return nullptr;
    for (const Section& candidate : sections_) {
        if (!text::equalsNoCase(candidate.name, section))
            continue;
        for (const Entry& entry : candidate.entries)
            if (text::equalsNoCase(entry.key, key))
                return &entry.value;
        return nullptr;  // only the first section of a name counts
    }
    return nullptr;
}

std::string IniFile::readString(std::string_view section, std::string_view key, std::string_view defaultValue) const
{
    const std::string* value = find(section, key);
    return value ? *value : std::string(defaultValue);
}
