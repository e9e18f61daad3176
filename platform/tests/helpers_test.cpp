#include "client/core_api.h"
#include "platform/crc.h"
#include "platform/helpers.h"
#include "testing/test_support.h"
#include <vector>

#include <gtest/gtest.h>
#include <string>

namespace {

TEST(Helpers, ParseAndFormatDateTime)
{
    const struct {
        std::u16string_view text;
        int year, month, day, hour, minute, second;
    } cases[] = {
        { u"2008-02-29 23:59:07", 2008, 2, 29, 23, 59, 7 },
        { u"2008/02/29T23:59:07", 2008, 2, 29, 23, 59, 7 }, // separators are not looked at
        { u"2008-02-29 23:59", 0, 0, 0, 0, 0, 0 }, // 16 characters
        { u"2008-02-29 23:59:07Z", 0, 0, 0, 0, 0, 0 }, { u"", 0, 0, 0, 0, 0, 0 },
        { u"20x8-1a-29 2 :59:0x", 20, 1, 29, 2, 59, 0 }, // each field up to its first non-digit
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        const os::CalendarTime t = ParseDateTime(c.text);
        EXPECT_EQ(t.year, c.year);
        EXPECT_EQ(t.month, c.month);
        EXPECT_EQ(t.day, c.day);
        EXPECT_EQ(t.hour, c.hour);
        EXPECT_EQ(t.minute, c.minute);
        EXPECT_EQ(t.second, c.second);
        EXPECT_EQ(t.dayOfWeek, 0);
        EXPECT_EQ(t.milliseconds, 0);
    }
    EXPECT_EQ(FormatDateTime(ParseDateTime(u"2008-02-29 23:59:07")), u"2008-02-29 23:59:07");
    EXPECT_EQ(FormatDateTime(ParseDateTime(u"short")), u"0000-00-00 00:00:00");
}

TEST(Helpers, StatisticsSwitch)
{
    EXPECT_EQ(GetStatInfoEnabled(), 0u) << "off at start-up";
    SetStatInfoEnabled(1);
    EXPECT_EQ(GetStatInfoEnabled(), 1u);
    SetStatInfoEnabled(0);
}

TEST(Helpers, DomainArgument)
{
    const struct {
        std::u16string_view line, domain;
    } cases[] = {
        { u"/usr/bin/zelvoquil -domain:abc", u"abc" },
        { u"zelvoquil -domain: -other", u"" },
        { u"zelvoquil -domain:a.b.c -x -domain:second", u"a.b.c" },
        { u"zelvoquil -domain:x\ty", u"x" },
        { u"zelvoquil -Domain:abc", u"" },
        { u"", u"" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetDomainArgument(c.line), c.domain) << std::string(c.line.begin(), c.line.end());
    EXPECT_EQ(GetDomainArgument(), u"") << "the test runner has no -domain:";
}

TEST(Helpers, SafeCopiesAlwaysTerminateInsideTheBuffer)
{
    const struct {
        const char16_t* source;
        size_t size;
        std::u16string_view expected;
    } cases[] = {
        { u"abcdef", 1, u"" },
        { u"abcdef", 4, u"abc" },
        { u"abcdef", 7, u"abcdef" },
        { u"abc", 100, u"abc" },
        { nullptr, 5, u"" },
    };
    for (const auto& c : cases) {
        char16_t buffer[8] = { u'#', u'#', u'#', u'#', u'#', u'#', u'#', u'#' };
        EXPECT_EQ(SafeWcsCopy(buffer, c.source, std::min<size_t>(c.size, 8)), buffer);
        EXPECT_EQ(std::u16string_view(buffer), c.expected);
    }
    char16_t untouched[2] = { u'#', u'#' };
    SafeWcsCopy(untouched, u"abc", 0);
    EXPECT_EQ(untouched[0], u'#') << "size 0 has no room even for the terminator";

    char narrow[4] = { '#', '#', '#', '#' };
    EXPECT_EQ(std::string(SafeStrCopy(narrow, "hello", 4)), "hel");
    SafeStrCopy(narrow, "xy", 0);
    EXPECT_EQ(std::string(narrow), "hel");
}

TEST(Helpers, CodePageConversionsStayInsideTheBuffer)
{
    // CP949: 가 = B0 A1, 나 = B3 AA.
    char16_t wide[4] = { u'#', u'#', u'#', u'#' };
    EXPECT_TRUE(AnsiToWide(wide,
        "\xB0\xA1"
        "a",
        3));
    EXPECT_EQ(std::u16string_view(wide), u"가a");
    EXPECT_FALSE(AnsiToWide(wide,
        "\xB0\xA1"
        "ab",
        3));
    EXPECT_EQ(wide[0], 0) << "a text that does not fit gives an empty destination";
    wide[0] = u'#';
    EXPECT_FALSE(AnsiToWide(wide, nullptr, 3));
    EXPECT_FALSE(AnsiToWide(wide, "a", 0));
    EXPECT_EQ(wide[0], u'#') << "null source and capacity 0 write nothing";

    char ansi[6] = { '#', '#', '#', '#', '#', '#' };
    EXPECT_TRUE(WideToAnsi(ansi, u"가나", 5));
    EXPECT_EQ(std::string(ansi), "\xB0\xA1\xB3\xAA");
    EXPECT_FALSE(WideToAnsi(ansi, u"가나", 4));
    EXPECT_EQ(std::string(ansi), "\xB0\xA1") << "cut after the last whole character";
    EXPECT_FALSE(WideToAnsi(ansi, u"a가", 3));
    EXPECT_EQ(std::string(ansi), "a");
    ansi[0] = '#';
    EXPECT_FALSE(WideToAnsi(ansi, u"a", 0));
    EXPECT_FALSE(WideToAnsi(ansi, nullptr, 6));
    EXPECT_EQ(ansi[0], '#');
}

TEST(Helpers, IsHexNumber)
{
    const std::string ones256(256, '1'), ones257(257, '1');
    const struct {
        std::string text;
        size_t length;
        bool hex;
    } cases[] = {
        { "0x1F", 0, true },
        { "0x", 2, false }, // too short for the prefix: the x is examined as a digit
        { "0x", 0, true }, // the prefix alone leaves nothing to examine
        { "-", 0, true },
        { "", 0, true },
        { "abcdefABCDEF0189", 0, true },
        { "12g", 0, false },
        { "12g", 2, true },
        { "0x1G", 3, true },
        { "0X1F", 0, false }, // only a lowercase x is a prefix
        { "-0x1", 0, false },
        { "1 ", 0, false },
        { ones256, 0, true },
        { ones257, 0, false },
        { ones257, 256, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 16) + " length " + std::to_string(c.length));
        EXPECT_EQ(IsHexNumberA(c.text.c_str(), c.length), c.hex);
        const std::u16string wide(c.text.begin(), c.text.end());
        EXPECT_EQ(IsHexNumberW(wide.c_str(), c.length), c.hex);
    }
    EXPECT_FALSE(IsHexNumberA(nullptr, 0));
}

TEST(Helpers, UnescapeBackslashes)
{
    const struct {
        std::u16string_view in, out;
    } cases[] = {
        { u"plain", u"plain" },
        { u"a\\\\b", u"a\\b" },
        { u"\\n\\r", u"\n\r" },
        { u"\\q\\\"", u"q\"" },
        { u"end\\", u"end" },
        { u"\\\\n", u"\\n" },
        { u"한\\n글", u"한\n글" },
        { u"", u"" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(UnescapeBackslashes(c.in), c.out);
}

TEST(Helpers, Checksums)
{
    const char* digits = "123456789";
    EXPECT_EQ(Crc32(0, digits, 9), 0xCBF43926u);
    EXPECT_EQ(Crc32(Crc32(0, digits, 4), digits + 4, 5), 0xCBF43926u) << "continues from a start value";
    EXPECT_EQ(Crc32(0, "", 0), 0u);
    EXPECT_EQ(Crc32(0x1234, nullptr, 9), 0x1234u);
    EXPECT_EQ(Crc32(0, "The quick brown fox jumps over the lazy dog", 43), 0x414FA339u);

    EXPECT_EQ(Crc16(0, digits, 9), 0x31C3) << "XMODEM";
    EXPECT_EQ(Crc16(Crc16(0, digits, 3), digits + 3, 6), 0x31C3);
    EXPECT_EQ(Crc16(0xFFFF, digits, 9), 0x29B1) << "the CCITT-FALSE start value";
    EXPECT_EQ(Crc16(0xBEEF, nullptr, 3), 0xBEEF);
}

} // namespace

namespace {

std::vector<std::vector<uint8_t>> g_statRequests;

int RecordStatCall(uint32_t code, const void* request, void**, uint32_t*)
{
    EXPECT_EQ(code, 0x2103u);
    const auto* frame = static_cast<const uint8_t*>(request);
    const uint32_t length = frame[4] | frame[5] << 8 | frame[6] << 16 | static_cast<uint32_t>(frame[7]) << 24;
    g_statRequests.emplace_back(frame, frame + length + 12);
    return 0;
}

TEST(Helpers, StatisticsGoThroughTheCoreOnlyWhileSwitchedOn)
{
    RZCoreApi api;
    api.callRZFunc = RecordStatCall;
    SetCoreApi(&api);
    g_statRequests.clear();
    SetStatInfoEnabled(0);
    EXPECT_EQ(SendStatInfo(7, 0x10001, 3, 4), 1u);
    EXPECT_TRUE(g_statRequests.empty());

    SetStatInfoEnabled(1);
    EXPECT_EQ(SendStatInfo(7, 0x10001, 3, -1), 0u) << "the core's answer: a failed call";
    SetStatInfoEnabled(0);
    SetCoreApi(nullptr);
    ASSERT_EQ(g_statRequests.size(), 1u);
    // Request value, then statistic id, game code twice, value, extra value.
    EXPECT_EQ(zqtest::ToHex(g_statRequests[0]),
        zqtest::ToHex(zqtest::FromHex("34ca1f00 20000000 | 0101 6f66 18000000 | 00000000 07000000 01000100 01000100 "
                                      "03000000 ffffffff | 9e118a00")));
}

} // namespace
