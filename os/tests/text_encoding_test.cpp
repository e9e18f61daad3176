#include "os/text/encoding.h"

#include "testing/test_support.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

std::string Bytes(std::string_view hex)
{
    const auto bytes = zqtest::FromHex(hex);
    return std::string(bytes.begin(), bytes.end());
}

std::string Hex(const std::string& bytes)
{
    return zqtest::ToHex(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// "안녕하세요, 한글 ZelvoQuil 😀": Hangul, ASCII and a character outside the BMP.
const std::u16string kMixed = u"\uC548\uB155\uD558\uC138\uC694, \uD55C\uAE00 ZelvoQuil \U0001F600";

TEST(Utf8, RoundTripsKoreanAndSupplementaryCharacters)
{
    const std::string utf8 = Bytes("EC 95 88 EB 85 95 ED 95 98 EC 84 B8 EC 9A 94 2C 20 ED 95 9C EA B8 80 20"
                                   "5A 65 6C 76 6F 51 75 69 6C 20 F0 9F 98 80");
    EXPECT_EQ(os::Utf16ToUtf8(kMixed), utf8);
    EXPECT_EQ(os::Utf8ToUtf16(utf8), kMixed);
    EXPECT_EQ(os::Utf8ToUtf16(Bytes("C2 80 DF BF E0 A0 80 EF BF BF F4 8F BF BF")),
        std::u16string(u"\u0080\u07FF\u0800\uFFFF\U0010FFFF"));
    EXPECT_EQ(os::Utf8ToUtf16(std::string("a\0b", 3)), std::u16string(u"a\0b", 3));
    EXPECT_EQ(os::Utf8ToUtf16(""), u"");
}

TEST(Utf8, IllFormedInputBecomesOneReplacementPerMaximalSubpart)
{
    struct Case {
        const char* hex;
        std::u16string_view expected;
    };
    const Case cases[] = {
        { "80", u"\uFFFD" }, // stray continuation byte
        { "61 C3", u"a\uFFFD" }, // cut off at the end
        { "C3 41", u"\uFFFDA" }, // the breaking byte is read afresh
        { "C0 AF", u"\uFFFD\uFFFD" }, // overlong '/'
        { "E0 80 AF", u"\uFFFD\uFFFD\uFFFD" }, // overlong three-byte form
        { "ED A0 80", u"\uFFFD\uFFFD\uFFFD" }, // an encoded surrogate
        { "F4 90 80 80", u"\uFFFD\uFFFD\uFFFD\uFFFD" }, // above U+10FFFF
        { "F0 9F 98 41", u"\uFFFDA" }, // truncated four-byte form: one replacement
        { "ED 95 F5 FF", u"\uFFFD\uFFFD\uFFFD" },
        { "FE FF 41", u"\uFFFD\uFFFDA" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(os::Utf8ToUtf16(Bytes(c.hex)), c.expected) << c.hex;
}

TEST(Utf8, UnpairedSurrogatesBecomeReplacementCharacters)
{
    const char16_t high = 0xD83D, low = 0xDE00;
    struct Case {
        std::u16string text;
        const char* hex;
    };
    const Case cases[] = {
        { { high }, "EF BF BD" },
        { { low, u'a' }, "EF BF BD 61" },
        { { low, high }, "EF BF BD EF BF BD" },
        { { u'a', high, u'b' }, "61 EF BF BD 62" },
        { { high, low }, "F0 9F 98 80" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Hex(os::Utf16ToUtf8(c.text)), Hex(Bytes(c.hex))) << c.hex;
}

TEST(AnsiCodePage, Cp949RoundTripsKorean)
{
    ASSERT_EQ(os::AnsiCodePage(), "CP949");
    // KS X 1001 Hangul (the EUC-KR range), then 똠 (U+B620) from the extended range
    // that only CP949 has.
    const std::string cp949 = Bytes("BE C8 B3 E7 C7 CF BC BC BF E4 2C 20 C7 D1 B1 DB");
    const std::u16string korean = u"\uC548\uB155\uD558\uC138\uC694, \uD55C\uAE00";
    EXPECT_EQ(os::AnsiToUtf16(cp949), korean);
    EXPECT_EQ(Hex(os::Utf16ToAnsi(korean)), Hex(cp949));

    const std::string extended = os::Utf16ToAnsi(u"\uB620");
    ASSERT_EQ(extended.size(), 2u);
    EXPECT_LT(static_cast<unsigned char>(extended[0]), 0xA1); // outside the EUC-KR lead range
    EXPECT_EQ(os::AnsiToUtf16(extended), u"\uB620");

    EXPECT_EQ(os::AnsiToUtf16("plain ascii"), u"plain ascii");
    EXPECT_EQ(os::Utf16ToAnsi(u"plain ascii"), "plain ascii");
    EXPECT_EQ(os::AnsiToUtf16(""), u"");
    // A long text exercises the growth of the output buffer.
    std::u16string longText;
    for (int i = 0; i < 2000; ++i)
        longText += korean;
    EXPECT_EQ(os::AnsiToUtf16(os::Utf16ToAnsi(longText)), longText);
}

TEST(AnsiCodePage, InvalidInputIsReplaced)
{
    struct Decode {
        const char* hex;
        std::u16string_view expected;
    };
    const Decode decodes[] = {
        { "C7", u"\uFFFD" }, // a lead byte cut off at the end
        { "C7 D1 C7", u"\uD55C\uFFFD" },
        { "80 41", u"\uFFFDA" }, // 0x80 is no character
        { "FF", u"\uFFFD" },
        { "C7 0A 41", u"\uFFFD\nA" }, // a bad trail byte is read afresh
        { "41 00 42", std::u16string_view(u"A\0B", 3) },
    };
    for (const auto& c : decodes)
        EXPECT_EQ(os::AnsiToUtf16(Bytes(c.hex)), std::u16string(c.expected)) << c.hex;

    const char16_t high = 0xD83D, low = 0xDE00;
    struct Encode {
        std::u16string text;
        const char* hex;
    };
    const Encode encodes[] = {
        { u"a\u0E01b", "61 3F 62" }, // Thai is not in CP949
        { { u'a', high, low, u'b' }, "61 3F 62" }, // a pair the code page lacks is one '?'
        { { high, u'x' }, "3F 78" }, { { low }, "3F" },
        { { u'\uD55C', high }, "C7 D1 3F" }, // a high surrogate at the very end
    };
    for (const auto& c : encodes)
        EXPECT_EQ(Hex(os::Utf16ToAnsi(c.text)), Hex(Bytes(c.hex))) << c.hex;
}

TEST(AnsiCodePage, IsAProcessSettingSeenByEveryThread)
{
    EXPECT_FALSE(os::SetAnsiCodePage("NO-SUCH-CODE-PAGE"));
    EXPECT_EQ(os::AnsiCodePage(), "CP949");
    EXPECT_EQ(os::AnsiToUtf16(Bytes("C7 D1")), u"\uD55C"); // this thread's converter is open now

    ASSERT_TRUE(os::SetAnsiCodePage("ISO-8859-1"));
    EXPECT_EQ(os::AnsiToUtf16(Bytes("C7 D1")), u"\u00C7\u00D1");
    std::u16string seen;
    std::thread([&] { seen = os::AnsiToUtf16(Bytes("E9")); }).join();
    EXPECT_EQ(seen, u"\u00E9");
    EXPECT_EQ(os::Utf16ToAnsi(u"\uD55C\u00E9"), Bytes("3F E9"));

    ASSERT_TRUE(os::SetAnsiCodePage("CP949"));
    EXPECT_EQ(os::Utf16ToAnsi(u"\uD55C"), Bytes("C7 D1"));
}

} // namespace
