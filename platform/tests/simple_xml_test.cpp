#include "platform/simple_xml.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace {

std::string Narrow(const std::u16string& text)
{
    std::string out;
    for (char16_t c : text)
        out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

// Parses narrow text; returns the root or null.
CSimpleXml* ParseNarrow(CSimpleXmlParser& parser, const char* text)
{
    return parser.Parse(text, 0) ? parser.GetRoot() : nullptr;
}

TEST(SimpleXml, EntitiesInAttributesAndText)
{
    CSimpleXmlParser parser;
    CSimpleXml* root = ParseNarrow(parser, "<a y=\"&lt;2&gt;\">hi &amp; bye</a>");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetName(), u"a");
    EXPECT_EQ(root->GetAttribute(u"y"), u"<2>");
    EXPECT_EQ(root->GetText(), u"hi & bye");
}

TEST(SimpleXml, TextCollectsDescendantsWithTheirBlanks)
{
    CSimpleXmlParser parser;
    CSimpleXml* root = ParseNarrow(parser, "<a>x <b>y</b> z</a>");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetText(), u"x y z");
    ASSERT_EQ(root->GetChildCount(), 1);
    EXPECT_EQ(root->GetChild(0)->GetText(), u"y");
    EXPECT_EQ(root->GetChild(0)->GetParent(), root);

    // Blank-only runs between tags are not text; three levels all see the leaf's text.
    CSimpleXml* deep = ParseNarrow(parser, "<r>\n  <s>\n\t<t>leaf</t>\n  </s>\n</r>");
    ASSERT_NE(deep, nullptr);
    EXPECT_EQ(deep->GetText(), u"leaf");
    EXPECT_EQ(deep->GetChildByName(u"s")->GetChildByName(u"t")->GetPath(), u"r.s.t");
}

// Which documents parse at all, and what the root then holds.
TEST(SimpleXml, DocumentShapes)
{
    struct Case {
        const char* text;
        bool parses;
        const char16_t* rootText;
        int children;
    } const cases[] = {
        { "<a><e/><f x=\"1\" /></a >", true, u"", 2 }, // empty-element tags; blank before '>' of an end tag
        { "<a><b></c></a>", true, u">", 0 }, // a wrong end tag drops the child; the rest of it is text
        { "<a></b>", false, nullptr, 0 }, // the root's end tag must match
        { " \r\n\t<a>t</a>", true, u"t", 0 }, // leading blanks
        { "\xEF\xBB\xBF<a>t</a>", false, nullptr, 0 }, // a byte-order mark is a word
        { "<?xml version=\"1.0\"?><a>t</a>", true, u"t", 0 },
        { "<?xml version=\"1.0\"<a>t</a>", false, nullptr, 0 }, // declaration never closed
        { "text<a/>", false, nullptr, 0 },
        { "", false, nullptr, 0 },
        { "<a>unterminated", false, nullptr, 0 },
        { "<a><!-- note <b> -->t<!---->u</a>", true, u"tu", 0 },
        { "<a>t<!-- never closed</a>", false, nullptr, 0 },
        { "<a><?pi?></a>", false, nullptr, 0 }, // no progress possible: fails, never loops
        { "<a>\"open</a>", true, u"\"open", 0 }, // an unclosed quote in content is text
        { "<a>1</a><b>2</b> trailing", true, u"1", 0 }, // what follows the root is ignored
        { "<a / >", false, nullptr, 0 },
    };
    for (const auto& c : cases) {
        CSimpleXmlParser parser;
        CSimpleXml* root = ParseNarrow(parser, c.text);
        if (!c.parses) {
            EXPECT_EQ(root, nullptr) << c.text;
            EXPECT_EQ(parser.GetRoot(), nullptr) << c.text;
            continue;
        }
        ASSERT_NE(root, nullptr) << c.text;
        EXPECT_EQ(root->GetText(), c.rootText) << c.text;
        EXPECT_EQ(root->GetChildCount(), c.children) << c.text;
    }
}

TEST(SimpleXml, AttributeForms)
{
    CSimpleXmlParser parser;
    CSimpleXml* root = ParseNarrow(parser, "<a one=\"1\" two='2' three \"x\" four=\"4\" one=\"again\" five=\"\"/>");
    ASSERT_NE(root, nullptr);
    // Single quotes and a missing "=" add nothing; their tokens are consumed.
    std::vector<std::string> names;
    for (const auto& attribute : root->GetAttributes())
        names.push_back(Narrow(attribute.name) + "=" + Narrow(attribute.value));
    EXPECT_THAT(names, testing::ElementsAre("one=1", "four=4", "one=again", "five="));
    EXPECT_EQ(root->GetAttribute(u"one"), u"1"); // the first of a name wins
    EXPECT_EQ(root->GetAttribute(u"two"), u"");
    EXPECT_EQ(root->GetAttribute(u"ONE"), u""); // names are case-sensitive
}

TEST(SimpleXml, EncodingDeclaration)
{
    // "가" is EA B0 80 in UTF-8.
    CSimpleXmlParser parser;
    CSimpleXml* root
        = ParseNarrow(parser, "<?xml version=\"1.0\" encoding=\"utf-8\"?><a n=\"\xEA\xB0\x80\">\xEA\xB0\x80</a>");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetText(), u"가");
    EXPECT_EQ(root->GetAttribute(u"n"), u"가");

    // Without the mark narrow text is in the ANSI code page: "가" is B0 A1 in CP949.
    root = ParseNarrow(parser, "<a>\xB0\xA1</a>");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetText(), u"가");

    // Capitals do not mark UTF-8: the bytes go through the code page instead.
    root = ParseNarrow(parser, "<?xml encoding=\"UTF-8\"?><a>\xEA\xB0\x80</a>");
    ASSERT_NE(root, nullptr);
    EXPECT_NE(root->GetText(), u"가");

    // Wide text is used as it is, whatever its declaration says.
    ASSERT_TRUE(parser.Parse(u"<?xml encoding=\"utf-8\"?><a>가</a>", 1));
    EXPECT_EQ(parser.GetRoot()->GetText(), u"가");
}

TEST(SimpleXml, DecodeEntities)
{
    struct Case {
        const char16_t* in;
        const char16_t* out;
    } const cases[] = {
        { u"&amp;&lt;&gt;&quot;&apos;", u"&<>\"'" },
        { u"&#65;&#x41;", u"AA" },
        { u"&#X41;", u"\0" }, // uppercase X reads as decimal: nothing, character 0
        { u"&#x1F600;", u"\xF600" }, // low 16 bits
        { u"&#;", u"\0" },
        { u"a&nbsp;b", u"a&nbsp;b" }, // unknown names stay as written
        { u"x=1&y=2", u"x=1&y=2" }, // no ';' after '&': kept
        { u"&amp", u"&amp" },
        // An '&' that starts no reference leaves the references after it alone.
        { u"&&amp;", u"&&" },
        { u"Tom & Jerry &lt;3", u"Tom & Jerry <3" },
        { u"a &b c;&gt;", u"a &b c;>" },
    };
    for (const auto& c : cases) {
        const std::u16string expected(c.out, c.out[0] == 0 ? 1 : std::char_traits<char16_t>::length(c.out));
        EXPECT_EQ(XmlDecodeEntities(c.in), expected) << Narrow(c.in);
    }
}

TEST(SimpleXml, ParserUtf8Reading)
{
    struct Case {
        std::string in;
        std::u16string out;
    } const cases[] = {
        { "A\xC3\xA9\xEA\xB0\x80", u"Aé가" },
        { "\x80\xBF"
          "b",
            u"b" }, // lone continuation bytes skipped
        { "\xF0\x9F\x98\x80", u"\x07D8" }, // a four-byte lead read as a three-byte form; the 4th byte is lone
        { "ab\xEA\xB0", u"ab" }, // cut short: the text ends
        { std::string("a\0b", 3), u"a" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf8ToWide(c.in), c.out);
}

TEST(SimpleXml, LookupsThrowWithTheirPath)
{
    CSimpleXmlParser parser;
    ASSERT_TRUE(parser.Parse(u"<root><a><x/><y/></a></root>", 1));
    CSimpleXml* a = parser.GetRoot()->GetChildByName(u"a");
    EXPECT_EQ(a->GetChild(1)->GetName(), u"y");
    EXPECT_EQ(a->FindChild(u"c"), nullptr);

    struct Case {
        std::function<void()> lookup;
        std::u16string message;
    } const cases[] = {
        { [&] { a->GetChild(2); }, u"root.a[2] is out of index!" },
        { [&] { a->GetChild(-1); }, u"root.a[-1] is out of index!" },
        { [&] { a->GetChildByName(u"c"); }, u"root.a.c not exist!" },
        { [&] { parser.GetRoot()->GetChildByName(u"A"); }, u"root.A not exist!" },
    };
    for (const auto& c : cases) {
        try {
            c.lookup();
            ADD_FAILURE() << "no exception for " << Narrow(c.message);
        } catch (const CSimpleXmlException& e) {
            EXPECT_EQ(e.GetMessage(), c.message);
        }
    }
}

TEST(SimpleXml, NestingBeyondTheLimitFailsCleanly)
{
    const auto nested = [](int depth) {
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += "<e>";
        text += "x";
        for (int i = 0; i < depth; ++i)
            text += "</e>";
        return text;
    };
    CSimpleXmlParser parser;
    ASSERT_TRUE(parser.Parse(nested(CSimpleXmlParser::kMaxDepth)));
    EXPECT_EQ(parser.GetRoot()->GetText(), u"x");

    EXPECT_FALSE(parser.Parse(nested(CSimpleXmlParser::kMaxDepth + 1)));
    EXPECT_EQ(parser.GetRoot(), nullptr);
    EXPECT_FALSE(parser.Parse(nested(100'000)));
    // Unclosed openings too: nothing may recurse per level without bound.
    EXPECT_FALSE(parser.Parse(std::string(300'000, '<')));
    EXPECT_FALSE(parser.Parse(std::u16string(100'000, u'<') + u"a>"));
}

TEST(SimpleXml, WhatATreeMayHoldIsBoundedByTheDocument)
{
    // Every element keeps its descendants' text: text under n levels is held n times.
    const auto nested = [](int depth, size_t textLength) {
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += "<e>";
        text += std::string(textLength, 'x');
        for (int i = 0; i < depth; ++i)
            text += "</e>";
        return text;
    };
    const int within = static_cast<int>(CSimpleXmlParser::kMaxHeldPerCharacter) - 1;
    CSimpleXmlParser parser;
    ASSERT_TRUE(parser.Parse(nested(within, 100'000)));
    EXPECT_EQ(parser.GetRoot()->GetText().size(), 100'000u);
    EXPECT_FALSE(parser.Parse(nested(CSimpleXmlParser::kMaxDepth, 100'000)));
    EXPECT_EQ(parser.GetRoot(), nullptr);
    EXPECT_FALSE(parser.Parse(nested(within + 2, 100'000)));
}

TEST(SimpleXml, ReparseReplacesTheTree)
{
    CSimpleXmlParser parser;
    ASSERT_TRUE(parser.Parse("<a/>", 0));
    EXPECT_FALSE(parser.Parse("nope", 0));
    EXPECT_EQ(parser.GetRoot(), nullptr);
    EXPECT_FALSE(parser.Parse(nullptr, 0));
}

TEST(SimpleXml, DerivedParserBuildsItsOwnElements)
{
    struct Tagged : CSimpleXml {
        using CSimpleXml::CSimpleXml;
    };
    struct TaggedParser : CSimpleXmlParser {
        std::unique_ptr<CSimpleXml> CreateElement(const std::u16string& name) override
        {
            return std::make_unique<Tagged>(name, nullptr);
        }
    } parser;
    ASSERT_TRUE(parser.Parse(u"<a><b/></a>", 1));
    EXPECT_NE(dynamic_cast<Tagged*>(parser.GetRoot()->GetChild(0)), nullptr);
}

TEST(SimpleXml, UnsignedChecksumAttribute)
{
    CSimpleXmlParser parser;
    ASSERT_TRUE(parser.Parse(u"<m a=\"4294967295\" b=\" 3735928559x\" c=\"4294967296\" d=\"-1\" e=\"abc\"/>", 1));
    const CSimpleXml* m = parser.GetRoot();
    EXPECT_EQ(m->GetAttributeUInt32(u"a"), 4294967295u);
    EXPECT_EQ(m->GetAttributeUInt32(u"b"), 3735928559u);
    EXPECT_EQ(m->GetAttributeUInt32(u"c"), 0u);
    EXPECT_EQ(m->GetAttributeUInt32(u"d"), 0u);
    EXPECT_EQ(m->GetAttributeUInt32(u"e"), 0u);
    EXPECT_EQ(m->GetAttributeUInt32(u"missing"), 0u);
}

TEST(SimpleXml, Dump)
{
    CSimpleXmlParser parser;
    ASSERT_TRUE(parser.Parse(u"<a k=\"v\">t<b/></a>", 1));
    testing::internal::CaptureStdout();
    parser.GetRoot()->Dump(0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "<a k=\"v\">\nt\n\t<b>\n\t\n\t</b>\n</a>\n");
}

} // namespace
