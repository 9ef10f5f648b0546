// INI files with the Windows profile rules: section and key names ignore
// letter case, values are trimmed and lose one pair of enclosing quotes,
// there are no escapes (a backslash is an ordinary character), and a missing
// section or key gives the caller's default.
//
// The file is read when the object is made (UTF-8, or GBK when the bytes are
// not valid UTF-8) and every write goes to the file at once, in UTF-8, keeping
// the other lines and comments as they were. Make the object, use it, drop it.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ui {

// What the clerk reads when a file of the saved settings (a layout, an INI
// file, a picture) cannot be written: its folder is missing or read-only.
std::string CannotWriteText(std::string_view file);

class IniFile {
public:
    // Write failures and values that would break the file's line structure.
    class Error : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    explicit IniFile(std::string fileName);

    const std::string& fileName() const { return fileName_; }

    std::string readString(std::string_view section, std::string_view key,
                           std::string_view def) const;
    // Decimal, "$1F" or "0x1F"; anything else gives the default.
    int readInteger(std::string_view section, std::string_view key, int def) const;
    // An integer other than 0 is true ("true" is not a number: the default).
    bool readBool(std::string_view section, std::string_view key, bool def) const;

    void writeString(std::string_view section, std::string_view key, std::string_view value);
    void writeInteger(std::string_view section, std::string_view key, int value);
    void writeBool(std::string_view section, std::string_view key, bool value);

    std::vector<std::string> readSections() const;
    std::vector<std::string> readSection(std::string_view section) const;  // key names
    std::vector<std::pair<std::string, std::string>> readSectionValues(std::string_view section) const;
    bool sectionExists(std::string_view section) const;
    bool valueExists(std::string_view section, std::string_view key) const;

    void eraseSection(std::string_view section);
    void deleteKey(std::string_view section, std::string_view key);

private:
    int findSection(std::string_view section) const;         // header line or -1
    int sectionEnd(int header) const;                        // next header or end
    int findKey(int header, std::string_view key) const;     // key line or -1
    void replaceLines(std::vector<std::string> lines);

    std::string fileName_;
    std::vector<std::string> lines_;
    std::string eol_ = "\n";
};

}  // namespace ui
