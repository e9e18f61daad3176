#include "views/conversation/chat_html.h"

#include "os/text/encoding.h"
#include "views/conversation/emoticons.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string U8(std::u16string_view text)
{
    return os::Utf16ToUtf8(text);
}

// The picture tags of two codes, as the default emoticon base writes them.
const std::u16string kHaha = u"<img src=\"/ZelvoQuil/Emoticon/a1-haha.gif\" align=absmiddle >";
const std::u16string kAirplane = u"<img src=\"/ZelvoQuil/Emoticon/f9-airplane.gif\" align=absmiddle >";
const std::u16string kRain = u"<img src=\"/ZelvoQuil/Emoticon/m5-rain.gif\" align=absmiddle >";

TEST(ChatHtml, TextsFormatAsTheHistoryShowsThem)
{
    struct Case {
        const char* what;
        std::u16string text;
        std::u16string message; // FormatMessageHtml
        std::u16string sender; // ReplaceEmoticons
    };
    const Case cases[] = {
        { "markup characters show literally", u"a<b>&c", u"a&lt;b&gt;&amp;c", u"a&lt;b&gt;&amp;c" },
        { "an entity typed by the peer stays text", u"&lt;", u"&amp;lt;", u"&amp;lt;" },
        { "three leading spaces", u"   x y", u"&nbsp;&nbsp;&nbsp;x y", u"   x y" },
        { "a space and a tab: one space, the tab goes", u" \tx", u"&nbsp;x", u" \tx" },
        { "leading white space without a space stays", u"\tx", u"\tx", u"\tx" },
        { "leading blanks stop at a line break", u" \r\n x", u"&nbsp;<br> x", u" <br> x" },
        { "CR LF only is a line break", u"a\r\nb\nc\rd", u"a<br>b\nc\rd", u"a<br>b\nc\rd" },
        { "an address with & up to the space", u"see http://x.invalid/a?b=1&c=2 next",
            u"see <a href=\"http://x.invalid/a?b=1&amp;c=2\" target=\"_blank\">http://x.invalid/a?b=1&amp;c=2</a> next",
            u"see http://x.invalid/a?b=1&amp;c=2 next" },
        { "two addresses, https first", u"https://a.invalid http://c.invalid",
            u"<a href=\"https://a.invalid\" target=\"_blank\">https://a.invalid</a> "
            u"<a href=\"http://c.invalid\" target=\"_blank\">http://c.invalid</a>",
            u"https://a.invalid http://c.invalid" },
        { "http:// before a Hangul letter links only itself (a name is not linked)", u"http://하하",
            u"<a href=\"http://\" target=\"_blank\">http://</a>하하", u"http:/" + kHaha },
        { "escaped markup right after an address is not linked with it", u"a http://x.invalid/<b>",
            u"a <a href=\"http://x.invalid/\" target=\"_blank\">http://x.invalid/</a>&lt;b&gt;",
            u"a http://x.invalid/&lt;b&gt;" },
        { "a link is only the address, with its & and ; but no markup after them",
            u"http://h.invalid/x?a=1&b=2;c><script>",
            u"<a href=\"http://h.invalid/x?a=1&amp;b=2;c\" target=\"_blank\">http://h.invalid/x?a=1&amp;b=2;c</a>"
            u"&gt;&lt;script&gt;",
            u"http://h.invalid/x?a=1&amp;b=2;c&gt;&lt;script&gt;" },
        { "an entity the peer typed is part of the address", u"http://h.invalid/&lt;",
            u"<a href=\"http://h.invalid/&amp;lt;\" target=\"_blank\">http://h.invalid/&amp;lt;</a>",
            u"http://h.invalid/&amp;lt;" },
        { "a double quote ends an address", u"\"http://x.invalid\"",
            u"\"<a href=\"http://x.invalid\" target=\"_blank\">http://x.invalid</a>\"", u"\"http://x.invalid\"" },
        { "upper-case schemes are not linked", u"HTTP://X.INVALID", u"HTTP://X.INVALID", u"HTTP://X.INVALID" },
        { "the airplane, not the rain", u"/비행기", kAirplane, kAirplane },
        { "the rain before other letters", u"/비행", kRain + u"행", kRain + u"행" },
        { "two codes in a row", u"/하하/하하", kHaha + kHaha, kHaha + kHaha },
        { "half a code stays text", u"/하 ", u"/하 ", u"/하 " },
        { "a code inside an address stays text (in a link)", u"http://x.invalid/하하",
            u"<a href=\"http://x.invalid/\" target=\"_blank\">http://x.invalid/</a>하하", u"http://x.invalid" + kHaha },
        { "a code after markup", u"<별>/하하", u"&lt;별&gt;" + kHaha, u"&lt;별&gt;" + kHaha },
        { "empty", u"", u"", u"" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(U8(FormatMessageHtml(c.text)), U8(c.message));
        EXPECT_EQ(U8(ReplaceEmoticons(c.text)), U8(c.sender));
    }
    // Linking alone takes the text as it stands, escaped already: an entity other than
    // "&amp;" ends an address.
    EXPECT_EQ(U8(LinkifyUrls(u"see http://a.invalid/<x> and https://")),
        U8(u"see <a href=\"http://a.invalid/\" target=\"_blank\">http://a.invalid/</a><x> and "
           u"<a href=\"https://\" target=\"_blank\">https://</a>"));
    EXPECT_EQ(U8(LinkifyUrls(u"http://a.invalid/?b&amp;c&gt;<br>http://d.invalid/&quot;&")),
        U8(u"<a href=\"http://a.invalid/?b&amp;c\" target=\"_blank\">http://a.invalid/?b&amp;c</a>&gt;<br>"
           u"<a href=\"http://d.invalid/\" target=\"_blank\">http://d.invalid/</a>&quot;&"));
}

TEST(ChatHtml, FontTagsOfOurFormAreRebuiltAndEveryOtherBecomesTheDefault)
{
    const std::u16string plain = u"<font face=\"돋움\" color=#1a2b3c style=\"font-size:12px;\">";
    const std::u16string styled
        = u"<font face=\"Nanum Gothic\" color=#ff0080 style=\"font-size:16px;font-weight:bold;font-style:italic;"
          u"text-decoration:underline;\">";
    struct Case {
        const char* what;
        std::u16string tag;
        std::u16string expected;
    };
    const Case cases[] = {
        { "plain", plain, plain },
        { "every style", styled, styled },
        { "upper-case digits are written in lower case",
            u"<font face=\"돋움\" color=#1A2B3C style=\"font-size:12px;\">", plain },
        { "an attribute added", u"<font face=\"x\" onmouseover=\"alert(1)\" color=#000000 style=\"font-size:12px;\">",
            std::u16string(kRZDefaultFontTag) },
        { "a face that closes its quote",
            u"<font face=\"x\" onload=\"alert(1)\" color=#000000 style=\"font-size:12px;\">",
            std::u16string(kRZDefaultFontTag) },
        { "a tag after the tag", u"<font face=\"x\" color=#000000 style=\"font-size:12px;\"><script>alert(1)</script>",
            std::u16string(kRZDefaultFontTag) },
        { "a tag inside the face", u"<font face=\"<script>\" color=#000000 style=\"font-size:12px;\">",
            std::u16string(kRZDefaultFontTag) },
        { "an entity in the face", u"<font face=\"a&quot;b\" color=#000000 style=\"font-size:12px;\">",
            std::u16string(kRZDefaultFontTag) },
        { "single quotes", u"<font face='x' color=#000000 style='font-size:12px;'>",
            std::u16string(kRZDefaultFontTag) },
        { "unbalanced: no end", u"<font face=\"x\" color=#000000 style=\"font-size:12px;\"",
            std::u16string(kRZDefaultFontTag) },
        { "unbalanced: no closing quote", u"<font face=\"x color=#000000 style=\"font-size:12px;\">",
            std::u16string(kRZDefaultFontTag) },
        { "a style of its own", u"<font face=\"x\" color=#000000 style=\"font-size:12px;background:url(x);\">",
            std::u16string(kRZDefaultFontTag) },
        { "styles out of order",
            u"<font face=\"x\" color=#000000 style=\"font-size:12px;font-style:italic;font-weight:bold;\">",
            std::u16string(kRZDefaultFontTag) },
        { "a colour that is not hex", u"<font face=\"x\" color=#00000g style=\"font-size:12px;\">",
            std::u16string(kRZDefaultFontTag) },
        { "a size of four digits", u"<font face=\"x\" color=#000000 style=\"font-size:1200px;\">",
            std::u16string(kRZDefaultFontTag) },
        // Sizes beyond the font dialog's would make the history too tall to scroll.
        { "a size above the dialog's is its largest", u"<font face=\"x\" color=#000000 style=\"font-size:999px;\">",
            u"<font face=\"x\" color=#000000 style=\"font-size:96px;\">" },
        { "its largest", u"<font face=\"x\" color=#000000 style=\"font-size:96px;font-weight:bold;\">",
            u"<font face=\"x\" color=#000000 style=\"font-size:96px;font-weight:bold;\">" },
        { "one above it", u"<font face=\"x\" color=#000000 style=\"font-size:97px;\">",
            u"<font face=\"x\" color=#000000 style=\"font-size:96px;\">" },
        { "its smallest", u"<font face=\"x\" color=#000000 style=\"font-size:8px;\">",
            u"<font face=\"x\" color=#000000 style=\"font-size:8px;\">" },
        { "a size below it", u"<font face=\"x\" color=#000000 style=\"font-size:1px;\">",
            u"<font face=\"x\" color=#000000 style=\"font-size:8px;\">" },
        { "a size of 0", u"<font face=\"x\" color=#000000 style=\"font-size:0px;\">",
            std::u16string(kRZDefaultFontTag) },
        { "upper-case tag name", u"<FONT face=\"x\" color=#000000 style=\"font-size:12px;\">",
            std::u16string(kRZDefaultFontTag) },
        { "a face too long",
            u"<font face=\"" + std::u16string(32, u'x') + u"\" color=#000000 style=\"font-size:12px;\">",
            std::u16string(kRZDefaultFontTag) },
        { "empty", u"", std::u16string(kRZDefaultFontTag) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(U8(SafeChatFontTag(c.tag)), U8(c.expected));
    }
    // What the chat panes build is what is rebuilt.
    RZChatFontStyle style { u"Nanum Gothic", 0xFF0080, 16, true, true, true };
    EXPECT_EQ(U8(BuildChatFontTag(style)), U8(styled));
    RZChatFontStyle parsed;
    ASSERT_TRUE(ParseChatFontTag(styled, parsed));
    EXPECT_EQ(parsed, style);
}

TEST(ChatHtml, OnlyThePortalsOwnHostsAreThePortal)
{
    const std::u16string domain = u"zelvo.invalid";
    struct Case {
        const char16_t* url;
        bool portal;
    };
    const Case cases[] = {
        { u"http://zelvo.invalid/", true },
        { u"http://www.zelvo.invalid/board?id=1", true },
        { u"HTTP://WWW.ZELVO.INVALID/x", true },
        { u"https://shop.zelvo.invalid:8443/a", true },
        { u"http://www.zelvo.invalid./", true },
        { u"http://user:pw@www.zelvo.invalid/", true },
        { u"http://www.zelvo.invalid\\path", true },
        { u"http:\\\\www.zelvo.invalid\\x", true },
        { u"http://www.zelvo.invalid#@evil.example", true },
        { u"http://evilzelvo.invalid/", false },
        { u"http://zelvo.invalid.evil.example/", false },
        { u"http://zelvo.invalid@evil.example/", false },
        { u"http://www.zelvo.invalid:80@evil.example/", false },
        { u"http://evil.example\\@www.zelvo.invalid/", false },
        { u"http://evil.example#@www.zelvo.invalid", false },
        { u"http://evil.example?.zelvo.invalid", false },
        { u"http://www.zelvo%2einvalid/", false },
        { u"http://[::1]/.zelvo.invalid", false },
        { u" http://www.zelvo.invalid/", false },
        { u"http://www.zel\tvo.invalid/", false },
        { u"ftp://www.zelvo.invalid/", false },
        { u"javascript:alert(1)//www.zelvo.invalid", false },
        { u"www.zelvo.invalid", false },
        { u"", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.url));
        EXPECT_EQ(IsPortalAddress(c.url, domain), c.portal);
    }
    EXPECT_FALSE(IsPortalAddress(u"http://www.zelvo.invalid/", u""));
    EXPECT_TRUE(IsPortalAddress(u"http://www.zelvo.invalid/", u"Zelvo.Invalid."));
}

} // namespace
