/*
 * Converts text between GBK and UTF-8 through ICU, trims and compares strings with ASCII-only
 * rules, and does calendar arithmetic on one signed millisecond count. The conversions pass
 * through UTF-16 and open a converter per call, so no converter state is shared. DateTime fields
 * are not stored: the getters derive them from the count by floor division, and fromParts is the
 * way back from fields to a count. parse validates its input before calling fromParts, which does
 * no range checks itself.
 */
#include "text.h"

#include <unicode/ucnv.h>
#include <unicode/unistr.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <stdexcept>

namespace text {

namespace {

// Lets unique_ptr close the converter on every exit, including when a conversion throws.
struct ConverterCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

Converter openGbk()
{
    UErrorCode status = U_ZERO_ERROR;
    Converter c(ucnv_open("GBK", &status));
    if (U_FAILURE(status))
        throw std::runtime_error("GBK converter unavailable");
    return c;
}

}  // namespace

std::string gbkToUtf8(std::string_view gbk)
{
    if (gbk.empty())
        return {};
    Converter conv = openGbk();
    UErrorCode status = U_ZERO_ERROR;
    // A GBK character of one or two bytes becomes one UTF-16 unit, so the byte count is an upper
    // bound; the extra unit leaves room for ICU's terminator.
    std::u16string wide(gbk.size() + 1, u'\0');
    int32_t n = ucnv_toUChars(conv.get(), reinterpret_cast<UChar*>(wide.data()), int32_t(wide.size()),
                              gbk.data(), int32_t(gbk.size()), &status);
    // Malformed bytes do not end up here: ICU's default callback replaces them with U+FFFD and
    // reports success.
    if (U_FAILURE(status))
        throw std::runtime_error("GBK text cannot be decoded");
    std::string out;
    icu::UnicodeString(reinterpret_cast<const UChar*>(wide.data()), n).toUTF8String(out);
    return out;
}

std::string utf8ToGbk(std::string_view utf8)
{
    if (utf8.empty())
        return {};
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), int32_t(utf8.size())));
    Converter conv = openGbk();
    UErrorCode status = U_ZERO_ERROR;
    // Characters that GBK lacks come out as a question mark.
    ucnv_setSubstChars(conv.get(), "?", 1, &status);
    // ICU calls do nothing when handed a failed status, so it is cleared before the conversion.
    status = U_ZERO_ERROR;
    // Each UTF-16 unit needs at most two GBK bytes, plus one for the terminator. "A中" has 2 units,
    // gets 5 bytes and is cut to the 3 written.
    std::string out(size_t(u.length()) * 2 + 1, '\0');
    int32_t n = ucnv_fromUChars(conv.get(), out.data(), int32_t(out.size()), u.getBuffer(), u.length(), &status);
    if (U_FAILURE(status))
        throw std::runtime_error("text cannot be encoded as GBK");
    out.resize(size_t(n));
    return out;
}

// Decodes each sequence by hand and checks both its form and the resulting code point. Empty input
// is valid. E4 B8 AD starts with cp 4, becomes 0x138, then 0x4E2D, which is in range for three
// bytes.
bool isValidUtf8(std::string_view s)
{
    size_t i = 0;
    const size_t n = s.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        int len;
        char32_t cp;
        if (c < 0x80) { ++i; continue; }
        if ((c & 0xE0) == 0xC0) { len = 2; cp = c & 0x1F; }
        else if ((c & 0xF0) == 0xE0) { len = 3; cp = c & 0x0F; }
        else if ((c & 0xF8) == 0xF0) { len = 4; cp = c & 0x07; }
        else return false;
        // Must precede the continuation loop, which would otherwise read past the end of a
        // truncated sequence.
        if (i + size_t(len) > n)
            return false;
        for (int k = 1; k < len; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + size_t(k)]);
            if ((cc & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Rejects overlong forms (C0 80 would decode to 0), values beyond U+10FFFF and the
        // surrogate range.
        if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF))
            || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += size_t(len);
    }
    return true;
}

std::string localToUtf8(std::string_view bytes)
{
    // UTF-8 is tested first because it can be rejected reliably, while the GBK decoder substitutes
    // bad bytes instead of refusing them. Pure ASCII gives the same text either way.
    return isValidUtf8(bytes) ? std::string(bytes) : gbkToUtf8(bytes);
}

// Counts lead bytes and skips continuation bytes, so no conversion is needed: "a中" gives 1 + 2 =
// 3.
int gbkLength(std::string_view utf8)
{
    int n = 0;
    for (size_t i = 0; i < utf8.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80)
            ++n;
        else if ((c & 0xC0) != 0x80)
            n += 2;  // every non-ASCII character takes two bytes in GBK
    }
    return n;
}

std::string trimLeft(std::string_view s)
{
    size_t b = 0;
    // The cast matters where char is signed: bytes of 0x80 and up would be negative, pass the test
    // and be stripped from multi-byte characters.
    while (b < s.size() && static_cast<unsigned char>(s[b]) <= 32)
        ++b;
    return std::string(s.substr(b));
}

std::string trimRight(std::string_view s)
{
    size_t e = s.size();
    while (e > 0 && static_cast<unsigned char>(s[e - 1]) <= 32)
        --e;
    return std::string(s.substr(0, e));
}

std::string trim(std::string_view s)
{
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= 32)
        ++b;
    // Stopping at b keeps the length from going below zero when the text is all blanks.
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= 32)
        --e;
    return std::string(s.substr(b, e - b));
}

// Bytes outside A-Z pass unchanged, so multi-byte UTF-8 stays intact and lengths never change.
static char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }
static char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }

std::string toUpperAscii(std::string_view s)
{
    std::string r(s);
    for (char& c : r)
        c = upperAscii(c);
    return r;
}

std::string toLowerAscii(std::string_view s)
{
    std::string r(s);
    for (char& c : r)
        c = lowerAscii(c);
    return r;
}

bool equalsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i]))
            return false;
    return true;
}

int compareNoCase(std::string_view a, std::string_view b)
{
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // Compared as unsigned so that non-ASCII bytes sort after ASCII whatever the sign of char.
        unsigned char x = static_cast<unsigned char>(lowerAscii(a[i]));
        unsigned char y = static_cast<unsigned char>(lowerAscii(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    // With an equal common part the shorter text comes first: "ab" against "ABC" gives -1.
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// ---- DateTime ----

namespace {
using namespace std::chrono;
constexpr std::int64_t kDay = 86400000;

// Rounds toward negative infinity, where plain division rounds toward zero. Times before 1970
// depend on it: -1 ms gives day -1, and msOfDay then gives 86399999, the last millisecond of
// 1969-12-31.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

year_month_day ymdOf(std::int64_t ms) { return year_month_day(sys_days(days(floorDiv(ms, kDay)))); }
std::int64_t msOfDay(std::int64_t ms) { return ms - floorDiv(ms, kDay) * kDay; }
}  // namespace

// The month must be 1 to 12. A day past the month's end rolls forward, so 30 February 2023 becomes
// 2 March, and oversized time parts carry over likewise.
DateTime DateTime::fromParts(int y, int m, int d, int h, int mi, int s, int msec)
{
    year_month_day ymd{std::chrono::year(y), std::chrono::month(unsigned(m)), std::chrono::day(unsigned(d))};
    std::int64_t days = sys_days(ymd).time_since_epoch().count();
    return fromMsecs(days * kDay + ((std::int64_t(h) * 60 + mi) * 60 + s) * 1000 + msec);
}

DateTime DateTime::now()
{
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    // Milliseconds keep their default of 0, so the result is in whole seconds.
    return fromParts(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                     local.tm_sec);
}

int DateTime::year() const { return int(ymdOf(ms_).year()); }
int DateTime::month() const { return int(unsigned(ymdOf(ms_).month())); }
int DateTime::day() const { return int(unsigned(ymdOf(ms_).day())); }
int DateTime::hour() const { return int(msOfDay(ms_) / 3600000); }
int DateTime::minute() const { return int(msOfDay(ms_) / 60000 % 60); }
int DateTime::second() const { return int(msOfDay(ms_) / 1000 % 60); }

int DateTime::dayOfWeek() const
{
    weekday wd{sys_days(days(floorDiv(ms_, kDay)))};
    // ISO encoding turns Sunday from 0 into 7.
    return int(wd.iso_encoding());
}

DateTime DateTime::date() const { return fromMsecs(floorDiv(ms_, kDay) * kDay); }

DateTime DateTime::addMonths(int months) const
{
    year_month_day ymd = ymdOf(ms_);
    // Counts months from zero so that year borders need no special case. January 2024 minus one
    // gives 24287, hence year 2023 and month 12.
    int total = int(ymd.year()) * 12 + int(unsigned(ymd.month())) - 1 + months;
    int y = int(floorDiv(total, 12)), m = total - y * 12 + 1;
    year_month_day_last last{std::chrono::year(y) / std::chrono::month(unsigned(m)) / std::chrono::last};
    // Clamps to the target month's last day: 31 January 2024 plus one month is 29 February. Going
    // back a month then gives 29 January, not the 31st.
    unsigned d = std::min(unsigned(ymd.day()), unsigned(last.day()));
    return fromMsecs(fromParts(y, m, int(d)).ms_ + msOfDay(ms_));
}

std::string DateTime::toDateString() const
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", year(), month(), day());
    return buf;
}

std::string DateTime::toIsoString() const
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", year(), month(), day(), hour(), minute(),
                  second());
    return buf;
}

double DateTime::toOleDays() const
{
    constexpr std::int64_t epochOffsetDays = 25569;  // 1899-12-30 .. 1970-01-01
    // Noon on 1970-01-01 gives 0.5 + 25569 = 25569.5.
    return double(ms_) / double(kDay) + double(epochOffsetDays);
}

std::optional<DateTime> DateTime::parse(std::string_view s)
{
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= 32)
        s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= 32)
        s.remove_suffix(1);
    size_t i = 0;
    // Reads up to maxDigits digits at the shared cursor i and advances it; false means there was
    // no digit. Signs are not accepted, so values are never negative.
    auto number = [&](int maxDigits, int& out) {
        size_t start = i;
        out = 0;
        while (i < s.size() && i - start < size_t(maxDigits) && s[i] >= '0' && s[i] <= '9')
            out = out * 10 + (s[i++] - '0');
        return i > start;
    };
    int y, m, d, h = 0, mi = 0, sec = 0, ms = 0;
    // The year needs exactly four digits; month and day may have one or two.
    if (!number(4, y) || i != 4 || i >= s.size() || (s[i] != '-' && s[i] != '/'))
        return std::nullopt;
    char sep = s[i++];
    // The second separator must match the first, so "2024-1/5" is refused.
    if (!number(2, m) || i >= s.size() || s[i++] != sep || !number(2, d))
        return std::nullopt;
    if (i < s.size()) {
        if (s[i] != ' ' && s[i] != 'T')
            return std::nullopt;
        ++i;
        if (!number(2, h) || i >= s.size() || s[i++] != ':' || !number(2, mi))
            return std::nullopt;
        if (i < s.size() && s[i] == ':') {
            ++i;
            if (!number(2, sec))
                return std::nullopt;
            if (i < s.size() && s[i] == '.') {
                ++i;
                size_t start = i;
                int frac = 0;
                // Nine digits is the most that surely fits an int.
                if (!number(9, frac))
                    return std::nullopt;
                int digits = int(i - start);
                // Scales the fraction to milliseconds, truncating extra digits: ".5" becomes 500
                // and ".1239" becomes 123.
                while (digits > 3) { frac /= 10; --digits; }
                while (digits < 3) { frac *= 10; ++digits; }
                ms = frac;
            }
        }
        if (i != s.size())
            return std::nullopt;
    }
    if (m < 1 || m > 12 || d < 1 || h > 23 || mi > 59 || sec > 59)
        return std::nullopt;
    year_month_day ymd{std::chrono::year(y), std::chrono::month(unsigned(m)), std::chrono::day(unsigned(d))};
    // Catches days the month lacks, which fromParts would silently roll into the next month.
    if (!ymd.ok())
        return std::nullopt;
    return fromParts(y, m, d, h, mi, sec, ms);
}

std::string formatDate(const DateTime& d) { return d.toDateString(); }
std::optional<DateTime> parseDate(std::string_view s) { return DateTime::parse(s); }

}  // namespace text
