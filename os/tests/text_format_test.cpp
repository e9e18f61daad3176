#include "os/text/format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace {

using os::FormatArg;

std::string Narrow(std::u16string_view text)
{
    // Readable failure messages for the ASCII cases; other units as \uXXXX.
    std::string out;
    for (char16_t c : text) {
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char code[8];
            std::snprintf(code, sizeof code, "\\u%04X", static_cast<unsigned>(c));
            out += code;
        }
    }
    return out;
}

struct Case {
    std::u16string_view format;
    std::vector<FormatArg> args; // heap-allocated to the exact size, so a stray read trips the sanitizer
    std::u16string_view expected;
};

void Check(const std::vector<Case>& cases)
{
    for (const auto& c : cases) {
        EXPECT_EQ(Narrow(os::FormatArgs(c.format, c.args)), Narrow(c.expected)) << "format " << Narrow(c.format);
    }
}

TEST(Format, IntegersWidthsAndFlags)
{
    const int64_t big = 0x1'0000'0005LL;
    Check({
        { u"%d|%i", { 42, -42 }, u"42|-42" },
        { u"[%5d][%-5d][%05d][%02d][%03d]", { 42, 42, -42, 7, 1234 }, u"[   42][42   ][-0042][07][1234]" },
        { u"%-05d|", { 3 }, u"3    |" }, // '-' wins over '0'
        { u"%u %u", { -1, 3000000000u }, u"4294967295 3000000000" },
        { u"%x %X %04x %08X", { 255, 255, 0x1f, 0xBEEF }, u"ff FF 001f 0000BEEF" },
        { u"%x", { -1 }, u"ffffffff" },
        { u"%d %u", { big, big }, u"5 5" }, // a 64-bit value for a 32-bit directive is cut
        { u"%ld %lu %lx", { big, -1L, big }, u"5 4294967295 5" },
        { u"%lld %llu", { big, -1LL }, u"4294967301 18446744073709551615" },
        { u"%hd %hu", { 70000, -1 }, u"4464 65535" },
        { u"%+d % d %+d", { 5, 5, -5 }, u"+5  5 -5" },
        { u"%#x %#X %#x", { 255, 255, 0 }, u"0xff 0XFF 0" },
        { u"%.3d|%6.3d|%06.3d|%.0d|", { 7, -7, 7, 0 }, u"007|  -007|   007||" },
        { u"%*d|%-*d|%*d", { 5, 42, 4, 7, -4, 7 }, u"   42|7   |7   " },
        { u"%%|100%%|%5%", {}, u"%|100%|%" },
    });
}

TEST(Format, SixtyFourBitDirectives)
{
    Check({
        { u"%I64d", { std::numeric_limits<int64_t>::min() }, u"-9223372036854775808" },
        { u"%I64d", { std::numeric_limits<int64_t>::max() }, u"9223372036854775807" },
        { u"%I64u", { std::numeric_limits<uint64_t>::max() }, u"18446744073709551615" },
        { u"%016I64X", { 0xDEADBEEFull }, u"00000000DEADBEEF" },
        { u"%016I64X", { -1 }, u"FFFFFFFFFFFFFFFF" }, // a plain int is sign-extended first
        { u"%I64x|%I32d|%Id", { 0xABCDEF0123ull, 0x1'0000'0002LL, 0x1'0000'0002LL }, u"abcdef0123|2|4294967298" },
        { u"%I64d,idle", { 1234567890123LL }, u"1234567890123,idle" },
        { u"%20I64d|%-20I64u|", { -1LL, 1ull }, u"                  -1|1                   |" },
    });
}

TEST(Format, StringsAndCharacters)
{
    const char16_t* nullWide = nullptr;
    const char* nullNarrow = nullptr;
    const std::u16string owned = u"\uD55C\uAE00";
    Check({
        { u"%s님", { u"\uAE40\uCCA0\uC218" }, u"\uAE40\uCCA0\uC218님" },
        { u"[%5s][%-5s][%.1s]", { owned, owned, owned }, u"[   \uD55C\uAE00][\uD55C\uAE00   ][\uD55C]" },
        { u"%S|%hs|%s", { "abc", "\xC7\xD1\xB1\xDB", std::string("narrow") }, u"abc|\uD55C\uAE00|narrow" },
        { u"%S", { u"wide for %S" }, u"wide for %S" }, // strings print as their own type
        { u"%s|%S|%.3s", { nullWide, nullNarrow, nullWide }, u"(null)|(null)|(nu" },
        { u"[%s]", { std::u16string_view() }, u"[]" },
        { u"%c%c%c|%3c|%-3c|", { u'\uD55C', 'A', 0x41, u'x', u'y' }, u"\uD55CAA|  x|y  |" },
        { u"%hc", { 0x42 }, u"B" },
        { u"%c", { '\xC7' }, u"\uFFFD" }, // half a CP949 character
        { u"%s", { u"100% \U0001F600" }, u"100% \U0001F600" },
    });
}

TEST(Format, FixedPoint)
{
    Check({
        { u"%f", { 3.14159 }, u"3.141590" }, { u"%.2f|%.0f|%.0f|%.1f", { 3.14159, 2.5, 3.5, 0.05 }, u"3.14|2|4|0.1" },
        { u"[%8.3f][%-8.2f][%08.3f]", { -1.5, 2.0, -1.5 }, u"[  -1.500][2.00    ][-001.500]" },
        { u"%+.1f|% .1f|%#.0f", { 1.0, 1.0, 1.0 }, u"+1.0| 1.0|1." }, { u"%.3f", { -0.0 }, u"-0.000" },
        { u"%f|%.1f", { 3, 2u }, u"3.000000|2.0" }, // integers are converted
        { u"%.2f", { 1e20 }, u"100000000000000000000.00" },
        { u"%05f|%-5f|", { std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity() },
            u"  inf|-inf |" },
        { u"%f", { std::numeric_limits<double>::quiet_NaN() }, u"nan" },
        { u"%.2f", { 0.125f }, u"0.12" }, // exact binary half rounds to even
    });
}

TEST(Format, MissingMismatchedAndUnknownArgumentsAreSafe)
{
    Check({
        // More directives than arguments: the extra ones vanish, padding included.
        { u"%d %s %d|%5d|%c|%016I64X|%f|%*d", { 1 }, u"1  |||||" }, { u"%s%d", {}, u"" },
        { u"no directives", { 1, u"x" }, u"no directives" },
        // A mismatched argument prints nothing but keeps the ones after it in place.
        { u"[%s][%d]", { 42, 7 }, u"[][7]" }, { u"[%d][%c][%f][%s]", { u"x", "y", u"z", 9 }, u"[][][][]" },
        { u"%d|%d|%I64d|%d", { 3.9, -3.9, 1e300, std::numeric_limits<double>::quiet_NaN() },
            u"3|-3|9223372036854775807|0" },
        // Unknown letters and a directive cut off by the end: nothing, and no argument taken.
        { u"%q%d", { 5 }, u"5" }, { u"abc%", { 5 }, u"abc" }, { u"abc%-05", { 5 }, u"abc" }, { u"%I64", { 5 }, u"" },
        { u"%.*f|%.*d", { -1, 1.5, 2, 3 }, u"1.500000|03" }, // negative precision counts as none
    });
    // Width and precision are capped, so a hostile format cannot ask for gigabytes.
    const std::u16string capped = os::Format(u"%99999999999d|", 1);
    EXPECT_EQ(capped.size(), 4097u);
    EXPECT_EQ(capped.substr(4094), u" 1|");
}

TEST(Format, FormatsTheProgramUses)
{
    Check({
        { u"[%02d/%02d %02d:%02d:%02d.%03d] <0x%04x> ", { 12, 14, 9, 5, 3, 7, 0xa1b },
            u"[12/14 09:05:03.007] <0x0a1b> " },
        { u"ZVL_%u_%u_%016I64X_%08X.log", { 1u, 20261214u, 0x1234ABCD5678EF00ull, 0xBEEFu },
            u"ZVL_1_20261214_1234ABCD5678EF00_0000BEEF.log" },
        { u"%s?ct=%u&&ver=%016I64X&&et=%u", { u"http://127.0.0.1/a", 3u, 5ull, 9u },
            u"http://127.0.0.1/a?ct=3&&ver=0000000000000005&&et=9" },
        { u"%I64d,%s", { 9007199254740993LL, u"typing" }, u"9007199254740993,typing" },
    });
    // The variadic forms pack their own arguments.
    EXPECT_EQ(os::Format(u"%s:%d:%S", std::u16string(u"\uD55C"), 7, "x"), u"\uD55C:7:x");
    enum Color { Red = 3 };
    EXPECT_EQ(os::Format(u"%d %d %u", Red, true, static_cast<uint8_t>(200)), u"3 1 200");
    std::u16string log = u"> ";
    os::FormatAppendTo(log, u"%d%%", 50);
    EXPECT_EQ(log, u"> 50%");
}

TEST(Format, FixedBufferIsCutAndAlwaysTerminated)
{
    char16_t buffer[8];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    char16_t* const raw = buffer;
    EXPECT_EQ(os::FormatTo(raw, 0, u"%d", 123), 0u);
    EXPECT_EQ(buffer[0], u'#'); // capacity 0 writes nothing

    EXPECT_EQ(os::FormatTo(raw, 1, u"%d", 123), 0u);
    EXPECT_EQ(buffer[0], u'\0');
    EXPECT_EQ(buffer[1], u'#');

    EXPECT_EQ(os::FormatTo(raw, 5, u"%d-%s", 123456, u"tail"), 4u);
    EXPECT_EQ(std::u16string_view(buffer), u"1234");
    EXPECT_EQ(buffer[5], u'#');

    EXPECT_EQ(os::FormatTo(buffer, u"%07.2f", 3.14159), 7u); // exact fit of the whole array
    EXPECT_EQ(std::u16string_view(buffer), u"0003.14");

    EXPECT_EQ(os::FormatTo(buffer, u"%-20s|%d", u"\uD55C", 5), 7u); // padding is cut too
    EXPECT_EQ(std::u16string_view(buffer), u"\uD55C      ");

    EXPECT_EQ(os::FormatTo(buffer, u"%d %d %d", 1), 3u);
    EXPECT_EQ(std::u16string_view(buffer), u"1  ");
}

} // namespace
