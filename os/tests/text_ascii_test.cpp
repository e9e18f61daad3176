#include "os/text/ascii.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(AsciiText, FoldingTouchesOnlyAsciiLetters)
{
    EXPECT_EQ(os::AsciiLower(u"AbC-Z@[한글ÄÉ]"), u"abc-z@[한글ÄÉ]");
    EXPECT_EQ(os::AsciiUpper(u"abz`{한글äé}"), u"ABZ`{한글äé}");
    EXPECT_EQ(os::AsciiLower("Data.RSC\xC7\xD1"), "data.rsc\xC7\xD1");
    EXPECT_EQ(os::AsciiUpper("data.rsc\xB1\xDB"), "DATA.RSC\xB1\xDB");

    struct Case {
        std::u16string_view a, b;
        int sign;
    };
    const Case cases[] = {
        { u"Software\\Zelvo", u"SOFTWARE\\zelvo", 0 }, { u"", u"", 0 },
        { u"abc", u"ABCD", -1 }, // a proper prefix sorts first
        { u"ABC_", u"abca", -1 }, // '_' (0x5F) against 'a': folded to lower case, '_' is smaller
        { u"[", u"a", -1 }, // '[' (0x5B) sits between the cases; folded to lower it is smaller
        { u"한글", u"한글", 0 }, { u"é", u"É", 1 }, // non-ASCII letters are not folded
    };
    for (const auto& c : cases) {
        const int forward = os::AsciiCompareNoCase(c.a, c.b);
        const int backward = os::AsciiCompareNoCase(c.b, c.a);
        EXPECT_EQ((forward > 0) - (forward < 0), c.sign) << std::u16string(c.a).size();
        EXPECT_EQ((backward > 0) - (backward < 0), -c.sign);
        EXPECT_EQ(os::AsciiEqualNoCase(c.a, c.b), c.sign == 0);
    }
    EXPECT_LT(os::AsciiCompareNoCase("a", "\xC7"), 0); // bytes compare unsigned
    EXPECT_TRUE(os::AsciiEqualNoCase("GULIM", "gulim"));
}

TEST(AsciiText, ParseLongFollowsTheCLibrary)
{
    struct Case {
        std::u16string_view text;
        int base;
        int32_t value;
        size_t end;
    };
    const Case cases[] = {
        { u"  -123abc", 10, -123, 6 },
        { u"\t\n\v\f\r+7", 10, 7, 7 },
        { u"0x1A", 0, 26, 4 },
        { u"0X1a", 16, 26, 4 },
        { u"1A", 16, 26, 2 },
        { u"017", 0, 15, 3 },
        { u"09", 0, 0, 1 }, // octal: the 9 ends it
        { u"0x", 0, 0, 1 }, // no hex digit: only the 0 is read
        { u"0xg", 16, 0, 1 },
        { u"017", 10, 17, 3 },
        { u"zZ", 36, 35 * 36 + 35, 2 },
        { u"102", 2, 2, 2 },
        { u"", 10, 0, 0 },
        { u"   ", 10, 0, 0 },
        { u"-", 10, 0, 0 },
        { u"+x", 0, 0, 0 },
        { u"１２", 10, 0, 0 }, // full-width digits are not digits
        { u"12", 1, 0, 0 }, // invalid bases
        { u"12", 37, 0, 0 },
        { u"2147483647", 10, INT32_MAX, 10 },
        { u"2147483648", 10, INT32_MAX, 10 },
        { u"-2147483648", 10, INT32_MIN, 11 },
        { u"-2147483649", 10, INT32_MIN, 11 },
        { u"99999999999999999999999x", 10, INT32_MAX, 23 }, // beyond 64 bits, every digit consumed
        { u"-0xFFFFFFFFFFFFFFFFFF", 0, INT32_MIN, 21 },
    };
    for (const auto& c : cases) {
        size_t end = 12345;
        EXPECT_EQ(os::ParseLong(c.text, &end, c.base), c.value) << "case " << (&c - cases);
        EXPECT_EQ(end, c.end) << "case " << (&c - cases);
    }
    EXPECT_EQ(os::ParseLong(u"42"), 42); // end pointer optional, base 10 by default
}

TEST(AsciiText, WiderAndUnsignedParsersClampAtTheirOwnLimits)
{
    size_t end = 0;
    EXPECT_EQ(os::ParseInt64(u"9223372036854775807", &end), INT64_MAX);
    EXPECT_EQ(end, 19u);
    EXPECT_EQ(os::ParseInt64(u"9223372036854775808"), INT64_MAX);
    EXPECT_EQ(os::ParseInt64(u"-9223372036854775808"), INT64_MIN);
    EXPECT_EQ(os::ParseInt64(u"-9223372036854775809"), INT64_MIN);
    EXPECT_EQ(os::ParseInt64(u"4294967296"), 4294967296LL);
    EXPECT_EQ(os::ParseInt64(u"0x7fffffffffffffff", nullptr, 16), INT64_MAX);

    EXPECT_EQ(os::ParseULong(u"4294967295"), UINT32_MAX);
    EXPECT_EQ(os::ParseULong(u"4294967296"), UINT32_MAX);
    EXPECT_EQ(os::ParseULong(u"-1"), UINT32_MAX); // negated modulo 2^32, as strtoul does
    EXPECT_EQ(os::ParseULong(u"-2"), UINT32_MAX - 1);
    EXPECT_EQ(os::ParseULong(u"-4294967296"), UINT32_MAX);
    EXPECT_EQ(os::ParseULong(u"FFFFFFFF", &end, 16), 0xFFFFFFFFu);
    EXPECT_EQ(end, 8u);
}

} // namespace
