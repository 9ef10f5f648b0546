/*
 * Keeps an INI file in memory as its plain lines and answers lookups by scanning them. The file is
 * read once, in the constructor; reads go from findSection to findKey to parseKey, ignoring letter
 * case, and the first match wins. A change is made on a copy of the lines and handed to
 * replaceLines, which rewrites the whole file and only then adopts the copy. Comments, blank lines
 * and order outside the edited part therefore survive.
 */
#include "ui/IniFile.h"

#include "text/text.h"

#include <charconv>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>

namespace ui {

namespace {

bool isComment(std::string_view trimmed)
{
    // Only a semicolon at the start of a line makes a comment; in "a=1;2" the value is "1;2".
    return !trimmed.empty() && trimmed.front() == ';';
}

// "[name]" -> name; a header without its closing bracket runs to the end.
bool parseHeader(const std::string& line, std::string* name)
{
    const std::string t = text::trim(line);
    if (t.empty() || t.front() != '[')
        return false;
    // The length is close - 1 because the text starts after the bracket: in "[ab]" close is 3,
    // giving the two characters "ab". Text after the closing bracket is ignored.
    const size_t close = t.find(']');
    *name = text::trim(std::string_view(t).substr(1, close == std::string::npos ? std::string::npos : close - 1));
    return true;
}

bool parseKey(const std::string& line, std::string* key, std::string* value)
{
    const std::string t = text::trim(line);
    if (t.empty() || t.front() == '[' || isComment(t))
        return false;
    // Splits at the first equals sign, so "a=b=c" gives key "a" and value "b=c". A line with
    // nothing before the sign is no key.
    const size_t eq = t.find('=');
    if (eq == std::string::npos)
        return false;
    *key = text::trim(std::string_view(t).substr(0, eq));
    if (value)
        *value = text::trim(std::string_view(t).substr(eq + 1));
    return !key->empty();
}

// One pair of matching single or double quotes around a value is dropped.
std::string unquote(std::string v)
{
    // The size test keeps a lone quote from matching itself. Quotes preserve blanks at the ends of
    // a value, since parseKey trims only outside them.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

bool hasLineBreak(std::string_view s)
{
    return s.find_first_of("\r\n") != std::string_view::npos;
}

std::optional<int> toInteger(std::string_view s)
{
    bool negative = false;
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    int base = 10;
    // A bare "0x" is too short for the prefix, is read as decimal and fails at the "x".
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.remove_prefix(2);
    } else if (!s.empty() && s.front() == '$') {
        base = 16;
        s.remove_prefix(1);
    }
    // from_chars accepts a minus sign of its own, so without this test "--5" or "$-5" would pass
    // as a number.
    if (s.empty() || s.front() == '-' || s.front() == '+')
        return std::nullopt;
    long long v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, base);
    if (ec != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    // The sign is applied before the 32-bit wrap, so "$80000000" wraps to -2147483648, while
    // "-$FFFFFFFF" stays at -4294967295 and is rejected below.
    if (negative)
        v = -v;
    // Hexadecimal texts name the 32 bits, as "$FFFFFFFF" is -1.
    if (base == 16 && v > 0x7FFFFFFFLL && v <= 0xFFFFFFFFLL)
        v -= 0x100000000LL;
    if (v < INT32_MIN || v > INT32_MAX)
        return std::nullopt;
    return int(v);
}

}  // namespace

IniFile::IniFile(std::string fileName)
    : fileName_(std::move(fileName))
{
    // A file that cannot be opened is no error: the object has no lines, reads give their
    // defaults, and the first write tries to create the file.
    std::ifstream in(fileName_, std::ios::binary);
    if (!in)
        return;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Left in place, the mark would precede the bracket of a header on the first line and hide
    // that section.
    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.erase(0, 3);
    const std::string content = text::localToUtf8(bytes);
    // One CRLF anywhere makes the next write use CRLF for the whole file.
    if (content.find("\r\n") != std::string::npos)
        eol_ = "\r\n";
    size_t start = 0;
    while (start < content.size()) {
        size_t end = content.find('\n', start);
        if (end == std::string::npos)
            end = content.size();
        std::string line = content.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines_.push_back(std::move(line));
        // A final line break adds no empty line: for "a\n" start becomes 2, the size, and the loop
        // ends with one line.
        start = end + 1;
    }
}

int IniFile::findSection(std::string_view section) const
{
    std::string name;
    for (int i = 0; i < int(lines_.size()); ++i) {
        if (parseHeader(lines_[size_t(i)], &name) && text::equalsNoCase(name, text::trim(section)))
            return i;
    }
    return -1;
}

// Returns the index of the next header, or the number of lines for the last section, so it is one
// past the section's last line.
int IniFile::sectionEnd(int header) const
{
    std::string name;
    int i = header + 1;
    while (i < int(lines_.size()) && !parseHeader(lines_[size_t(i)], &name))
        ++i;
    return i;
}

int IniFile::findKey(int header, std::string_view key) const
{
    // Accepts the -1 of findSection, so callers can nest the two calls without a check between
    // them.
    if (header < 0)
        return -1;
    std::string k;
    const int end = sectionEnd(header);
    for (int i = header + 1; i < end; ++i) {
        if (parseKey(lines_[size_t(i)], &k, nullptr) && text::equalsNoCase(k, text::trim(key)))
            return i;
    }
    return -1;
}

std::string IniFile::readString(std::string_view section, std::string_view key,
                                std::string_view def) const
{
    const int line = findKey(findSection(section), key);
    // The default stands in only for a missing key; a key with nothing after its equals sign reads
    // as empty text.
    if (line < 0)
        return std::string(def);
    std::string k, v;
    parseKey(lines_[size_t(line)], &k, &v);
    return unquote(std::move(v));
}

int IniFile::readInteger(std::string_view section, std::string_view key, int def) const
{
    // A missing, empty, malformed or out-of-range value ends as def, because toInteger turns down
    // the empty text too.
    return toInteger(readString(section, key, "")).value_or(def);
}

bool IniFile::readBool(std::string_view section, std::string_view key, bool def) const
{
    // Only numbers count: "true" is no integer and gives def, while any non-zero number is true.
    return readInteger(section, key, def ? 1 : 0) != 0;
}

void IniFile::writeString(std::string_view section, std::string_view key, std::string_view value)
{
    const std::string s = text::trim(section);
    const std::string k = text::trim(key);
    // The names are checked so that the written line parses back to the same section and key: a
    // "]" would end the header early, an "=" would move the split, and a leading "[" or ";" would
    // turn the key into a header or a comment.
    if (s.empty() || hasLineBreak(s) || s.find(']') != std::string::npos)
        throw Error("Invalid section name '" + std::string(section) + "'");
    if (k.empty() || hasLineBreak(k) || k.find('=') != std::string::npos || k.front() == '['
        || k.front() == ';')
        throw Error("Invalid key name '" + std::string(key) + "'");
    if (hasLineBreak(value))
        throw Error("Invalid value for key '" + k + "': line break");

    const std::string line = k + "=" + std::string(value);
    std::vector<std::string> lines = lines_;
    const int header = findSection(s);
    if (header < 0) {
        lines.push_back("[" + s + "]");
        lines.push_back(line);
    } else if (const int at = findKey(header, k); at >= 0) {
        // The key keeps the spelling it has in the file: writing "PORT" over "Port = 1" gives
        // "Port=2". The index found in lines_ fits the copy because nothing has been changed in it
        // yet.
        std::string old, v;
        parseKey(lines[size_t(at)], &old, &v);
        lines[size_t(at)] = old + "=" + std::string(value);
    } else {
        // After the last non-blank line of the section, before trailing blanks.
        int pos = sectionEnd(header);
        // With the header at 0, keys at 1 and 2, a blank at 3 and the next header at 4, pos goes
        // from 4 to 3 and the blank still separates the sections. The bound keeps pos after the
        // header.
        while (pos > header + 1 && text::trim(lines[size_t(pos - 1)]).empty())
            --pos;
        lines.insert(lines.begin() + pos, line);
    }
    replaceLines(std::move(lines));
}

void IniFile::writeInteger(std::string_view section, std::string_view key, int value)
{
    writeString(section, key, std::to_string(value));
}

void IniFile::writeBool(std::string_view section, std::string_view key, bool value)
{
    writeString(section, key, value ? "1" : "0");
}

std::vector<std::string> IniFile::readSections() const
{
    std::vector<std::string> names;
    std::string name;
    for (const std::string& line : lines_) {
        if (!parseHeader(line, &name))
            continue;
        bool seen = false;
        // Repeated headers are listed once, in the spelling of the first.
        for (const std::string& n : names)
            seen = seen || text::equalsNoCase(n, name);
        if (!seen)
            names.push_back(name);
    }
    return names;
}

std::vector<std::pair<std::string, std::string>> IniFile::readSectionValues(std::string_view section) const
{
    std::vector<std::pair<std::string, std::string>> values;
    const int header = findSection(section);
    if (header < 0)
        return values;
    std::string k, v;
    const int end = sectionEnd(header);
    for (int i = header + 1; i < end; ++i) {
        if (!parseKey(lines_[size_t(i)], &k, &v))
            continue;
        bool seen = false;
        // For a repeated key the first value is kept, the same one readString returns.
        for (const auto& [key, value] : values)
            seen = seen || text::equalsNoCase(key, k);
        if (!seen)
            values.emplace_back(k, unquote(v));
    }
    return values;
}

std::vector<std::string> IniFile::readSection(std::string_view section) const
{
    std::vector<std::string> keys;
    for (auto& [key, value] : readSectionValues(section))
        keys.push_back(std::move(key));
    return keys;
}

bool IniFile::sectionExists(std::string_view section) const
{
    return findSection(section) >= 0;
}

bool IniFile::valueExists(std::string_view section, std::string_view key) const
{
    return findKey(findSection(section), key) >= 0;
}

void IniFile::eraseSection(std::string_view section)
{
    if (findSection(section) < 0)
        return;
    // Drops every section of this name, including repeats further down, with the comments inside
    // them. Lines before the first header are kept, as inSection changes only at headers.
    std::vector<std::string> lines;
    bool inSection = false;
    std::string name;
    for (const std::string& line : lines_) {
        if (parseHeader(line, &name))
            inSection = text::equalsNoCase(name, text::trim(section));
        if (!inSection)
            lines.push_back(line);
    }
    replaceLines(std::move(lines));
}

void IniFile::deleteKey(std::string_view section, std::string_view key)
{
    const int at = findKey(findSection(section), key);
    // Without a match the file is not rewritten.
    if (at < 0)
        return;
    std::vector<std::string> lines = lines_;
    lines.erase(lines.begin() + at);
    replaceLines(std::move(lines));
}

std::string CannotWriteText(std::string_view file)
{
    return "无法写入文件 " + std::string(file) + "：它所在的文件夹不存在或不可写，请检查该文件夹的权限。";
}

// Written beside the file and renamed over it, so a failed write keeps the
// old file and the object keeps the old lines.
void IniFile::replaceLines(std::vector<std::string> lines)
{
    const std::filesystem::path target(fileName_);
    // The temporary file lies in the target's folder, so the rename stays on one file system.
    std::filesystem::path temp = target;
    temp += ".tmp";
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    for (const std::string& line : lines)
        out << line << eol_;
    // Closed before the check, because buffered output may fail only when flushed; a failed open
    // shows up in the same fail().
    out.close();
    std::error_code ec;
    if (out.fail())
        ec = std::make_error_code(std::errc::io_error);
    else
        std::filesystem::rename(temp, target, ec);
    if (ec) {
        // ec is passed only to keep remove from throwing; the error below is thrown whatever it
        // reports.
        std::filesystem::remove(temp, ec);
        throw Error(CannotWriteText(fileName_));
    }
    lines_ = std::move(lines);
}

}  // namespace ui
