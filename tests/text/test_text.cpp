/*
 * Pins the text helpers to fixed examples: conversion between UTF-8 and GBK, trimming, and the
 * reading and writing of dates. The strings in the source are UTF-8, so a GBK input is first made
 * with utf8ToGbk.
 */
#include "text/text.h"

#include <gtest/gtest.h>

using text::DateTime;

TEST(Gbk, RoundTripAndLength)
{
    const std::string s = "坯布入库列表 Kg";
    std::string gbk = text::utf8ToGbk(s);
    EXPECT_EQ(gbk.size(), 15u);  // six characters of two bytes, a blank, two letters
    EXPECT_EQ(text::gbkToUtf8(gbk), s);
    // The argument is UTF-8, yet the result is the length in GBK bytes, 15; the same string takes
    // 6 * 3 + 3 = 21 bytes in UTF-8.
    EXPECT_EQ(text::gbkLength(s), 15);
    EXPECT_EQ(text::gbkLength("abc"), 3);
    EXPECT_EQ(text::gbkLength(""), 0);
}

TEST(Gbk, LocalBytesAreUtf8OrGbk)
{
    EXPECT_EQ(text::localToUtf8("坯布"), "坯布");
    EXPECT_EQ(text::localToUtf8(text::utf8ToGbk("外加工")), "外加工");
    EXPECT_FALSE(text::isValidUtf8(text::utf8ToGbk("待检布")));
    EXPECT_EQ(text::utf8ToGbk("😀"), "?");  // no GBK form
}

TEST(Trim, OnlyControlAndBlank)
{
    struct Case { std::string in, out; } cases[] = {
        {"  abc  ", "abc"},
        {"\t\r\nabc\x01", "abc"},
        {"\u3000abc\u3000", "\u3000abc\u3000"},  // full-width blank stays
        {"   ", ""},
        {"a b", "a b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text::trim(c.in), c.out) << c.in;
    EXPECT_EQ(text::trimLeft("  a "), "a ");
    EXPECT_EQ(text::trimRight("  a "), "  a");
}

TEST(Dates, FormatAndParse)
{
    auto d = DateTime::fromParts(2026, 12, 17, 23, 59, 58);
    EXPECT_EQ(text::formatDate(d), "2026-12-17");
    EXPECT_EQ(d.toIsoString(), "2026-12-17 23:59:58");
    EXPECT_EQ(d.date().toIsoString(), "2026-12-17 00:00:00");
    EXPECT_EQ(d.addDays(15).toDateString(), "2027-01-01");
    // February 2024 has no 31st, so the day drops to the month's last, the 29th in a leap year.
    EXPECT_EQ(DateTime::fromParts(2024, 3, 31).addMonths(-1).toDateString(), "2024-02-29");

    struct Case { const char* in; const char* iso; } good[] = {
        {"2026-12-17", "2026-12-17 00:00:00"},
        {"2026-12-17 08:05:03", "2026-12-17 08:05:03"},
        {"2026-12-17T08:05", "2026-12-17 08:05:00"},
        {"2026/1/5", "2026-01-05 00:00:00"},
        {"2026-12-17 08:05:03.250", "2026-12-17 08:05:03"},
    };
    for (const auto& c : good) {
        auto p = text::parseDate(c.in);
        ASSERT_TRUE(p) << c.in;
        // A time left out reads as midnight, and toIsoString shows no fraction, so .250 is gone.
        EXPECT_EQ(p->toIsoString(), c.iso);
    }
    for (const char* bad : {"", "2026-13-01", "2026-02-30", "17.12.2026", "2026-12-17x", "abc"})
        EXPECT_FALSE(text::parseDate(bad)) << bad;
    // Day zero of the OLE date count.
    EXPECT_DOUBLE_EQ(DateTime::fromParts(1899, 12, 30).toOleDays(), 0.0);
}
