// Text helpers: GBK <-> UTF-8, GBK byte length, trimming, dates.
// Inside the system every text is UTF-8; GBK appears only where bytes cross
// a boundary (the host's arguments, INI files, FTP names).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace text {

std::string gbkToUtf8(std::string_view gbk);
std::string utf8ToGbk(std::string_view utf8);
bool isValidUtf8(std::string_view bytes);
// Bytes that are valid UTF-8 are taken as UTF-8, anything else as GBK.
std::string localToUtf8(std::string_view bytes);

// Length of the text in GBK bytes: one Chinese character counts 2.
int gbkLength(std::string_view utf8);

// Removes characters of code 32 and below at both ends (U+3000 stays).
std::string trim(std::string_view s);
std::string trimLeft(std::string_view s);
std::string trimRight(std::string_view s);

std::string toUpperAscii(std::string_view s);
std::string toLowerAscii(std::string_view s);
bool equalsNoCase(std::string_view a, std::string_view b);
// Case-insensitive ordering (ASCII letters), as the server's collation.
int compareNoCase(std::string_view a, std::string_view b);

// A local date and time without zone, to the millisecond.
class DateTime {
public:
    DateTime() = default;
    static DateTime fromParts(int year, int month, int day, int hour = 0, int minute = 0,
                              int second = 0, int msec = 0);
    static DateTime fromMsecs(std::int64_t msecsSinceEpoch) { DateTime d; d.ms_ = msecsSinceEpoch; return d; }
    static DateTime now();
    static DateTime today() { return now().date(); }

    // Accepts "yyyy-MM-dd", "yyyy-MM-dd HH:mm[:ss[.zzz]]" (also with 'T'), "yyyy/M/d".
    static std::optional<DateTime> parse(std::string_view s);

    std::int64_t msecs() const { return ms_; }
    int year() const;
    int month() const;
    int day() const;
    int hour() const;
    int minute() const;
    int second() const;
    int dayOfWeek() const;  // 1 = Monday ... 7 = Sunday

    DateTime date() const;  // the same day at 00:00
    DateTime addDays(int days) const { return fromMsecs(ms_ + std::int64_t(days) * 86400000); }
    DateTime addMonths(int months) const;
    DateTime addSecs(std::int64_t secs) const { return fromMsecs(ms_ + secs * 1000); }
    bool hasTime() const { return (ms_ % 86400000 + 86400000) % 86400000 != 0; }

    std::string toDateString() const;  // yyyy-MM-dd
    std::string toIsoString() const;   // yyyy-MM-dd HH:mm:ss

    // Days since 1899-12-30 with the time as fraction (dates as the mill's stored data has them).
    double toOleDays() const;

    friend auto operator<=>(const DateTime&, const DateTime&) = default;

private:
    std::int64_t ms_ = 0;
};

std::string formatDate(const DateTime& d);            // "yyyy-MM-dd"
std::optional<DateTime> parseDate(std::string_view s);  // see DateTime::parse

}  // namespace text
