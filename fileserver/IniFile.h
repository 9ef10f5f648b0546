// A small reader of Windows profile files (INI), with the rules of the
// profile API: section and key names ignore letter case, names and values
// are trimmed, a value enclosed in one pair of quotes loses them, there are
// no escapes (a backslash is an ordinary character), lines starting with ";"
// are comments, and the first of repeated sections or keys counts.
// A file that is not valid UTF-8 is read as GBK.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class IniFile {
public:
    // A missing or unreadable file reads as an empty one.
    static IniFile load(const std::string& path);
    static IniFile fromBytes(std::string_view bytes);

    std::string readString(std::string_view section, std::string_view key, std::string_view defaultValue) const;
    bool valueExists(std::string_view section, std::string_view key) const { return find(section, key); }

private:
    struct Entry {
        std::string key;
        std::string value;
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries;
    };

    const std::string* find(std::string_view section, std::string_view key) const;

    std::vector<Section> sections_;
};
