#include "skin/elements/element_types.h"
#include "skin/tests/skin_test_helpers.h"

#include <gtest/gtest.h>

#include <functional>

using namespace skintest;
using streamtest::Attached;
using streamtest::Frame;
using streamtest::Payload;
using zqtest::FromHex;
using zqtest::ToHex;

namespace {

std::vector<uint8_t> Written(CSkinElement& element)
{
    CRZStreamBuffer stream;
    element.Serialize(stream);
    return Payload(stream);
}

std::unique_ptr<CSkinElement> ReadRoot(const std::vector<uint8_t>& payload, int* result = nullptr)
{
    Attached in(Frame(payload));
    auto root = std::make_unique<CSkinElement>();
    const int read = root->Deserialize(in.stream);
    if (result)
        *result = read;
    return root;
}

TEST(SkinElement, PlainElementMatchesItsStoredForm)
{
    auto element = CreateSkinElement(1);
    ASSERT_TRUE(element);
    element->m_name = u"a";
    element->m_tooltip = u"t";
    element->m_flags = 3;
    // descriptor 0x52490101, body length 35
    const char* golden = "01 01 49 52 | 23 00 00 00"
                         "| 01 00 00 00 | 04 61 00 | 00 | 00 | 00 | 00 | 00 | 04 74 00"
                         "| ff ff ff ff | ff ff ff ff | 03 00 00 00 | ff ff ff 7f | 00 00 00 00";
    EXPECT_EQ(ToHex(Written(*element)), ToHex(FromHex(golden)));

    int result = 0;
    auto back = ReadRoot(FromHex(golden), &result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(back->m_typeId, 1u);
    EXPECT_EQ(back->m_name, u"a");
    EXPECT_EQ(back->m_tooltip, u"t");
    EXPECT_EQ(back->m_width, -1);
    EXPECT_EQ(back->m_flags, 3u);
    EXPECT_EQ(back->m_zOrder, 2147483647);
    EXPECT_TRUE(back->Children().empty());
}

TEST(SkinElement, ChildrenFollowTheirTypeIdWithHeadersVersionedByClassDepth)
{
    // A root with a rect (version 2) and a button (version 3, the whole animated-image
    // body first).
    const std::string rectBody = BasePart(4) + U32(0xFF112233) + U32(0xFF445566) + U32(2);
    const std::string buttonBody = BasePart(8) + S('P') + S('Q') + U32(0x80000000) + U32(1) + U32(0) + U32(2) + U32(100)
        + U32(200) + U32(0) + U32(0) + U32(1) + U32(1) + U32(2) + U32(2) + U32(0xFFFFFFFF) + U32(0xFFFFFFFF) + U32(3)
        + U32(3) + U32(0) + U32(1);
    const std::vector<uint8_t> rect = ElementBlock(2, rectBody);
    const std::vector<uint8_t> button = ElementBlock(3, buttonBody);
    std::string rootBody = U32(1) + "00 00 00 00 00 00 00" + U32(0xFFFFFFFF) + U32(0xFFFFFFFF) + U32(3)
        + U32(0x7FFFFFFF) + U32(2) + U32(4) + ToHex(rect) + " " + U32(8) + ToHex(button);
    const std::vector<uint8_t> golden = ElementBlock(1, rootBody);

    auto root = ReadRoot(golden);
    ASSERT_EQ(root->Children().size(), 2u);
    auto* readRect = dynamic_cast<CSkinRectElement*>(root->Children()[0].get());
    auto* readButton = dynamic_cast<CSkinButtonElement*>(root->Children()[1].get());
    ASSERT_TRUE(readRect && readButton);
    EXPECT_EQ(readRect->GetParent(), root.get());
    EXPECT_EQ(readRect->m_fillColor, 0xFF112233u);
    EXPECT_EQ(readRect->m_borderWidth, 2u);
    EXPECT_EQ(readButton->m_sharedImage, u"P");
    EXPECT_EQ(readButton->m_frameDurations, (std::vector<uint32_t> { 100, 200 }));
    EXPECT_EQ(readButton->m_disabledFirst, -1);
    EXPECT_EQ(readButton->m_loop, 1u);
    EXPECT_EQ(readButton->GetVersion(), 3);
    EXPECT_EQ(readRect->GetVersion(), 2);

    EXPECT_EQ(ToHex(Written(*root)), ToHex(golden));
}

// Every type: its fields after the base part in stored order, read from hand-written
// bytes and written back (reserved words come back as 0).
struct TypeCase {
    uint32_t type;
    uint8_t version;
    std::string extra; // as stored
    std::string rewritten; // as written back; empty: same as `extra`
    std::function<void(CSkinElement&)> check;
};

template <class T> T& As(CSkinElement& element)
{
    T* typed = dynamic_cast<T*>(&element);
    EXPECT_TRUE(typed);
    return *typed;
}

std::string Seq(uint32_t from, uint32_t count)
{
    std::string hex;
    for (uint32_t i = 0; i < count; ++i)
        hex += U32(from + i);
    return hex;
}

const std::string kText12 = S('A') + S('B') + Seq(1, 10);
const std::string kScroll20 = S('A') + S('B') + S('C') + S('D') + Seq(1, 2) + S('E') + S('F') + S('G') + S('H');
const std::string kDead = U32(0xDEADBEEF);
const std::string kZero = U32(0);

void CheckText(CSkinElement& e)
{
    auto& t = As<CSkinTextElement>(e);
    EXPECT_EQ(t.m_text, u"A");
    EXPECT_EQ(t.m_fontFace, u"B");
    EXPECT_EQ(t.m_fontSize, 1u);
    EXPECT_EQ(t.m_trimming, 7u);
    EXPECT_EQ(t.m_backgroundColor, 10u);
}

void CheckScroll(CSkinElement& e)
{
    auto& s = As<CSkinScrollElement>(e);
    EXPECT_EQ(s.m_trackImage, u"A");
    EXPECT_EQ(s.m_fourthName, u"D");
    EXPECT_EQ(s.m_topMargin, 1u);
    EXPECT_EQ(s.m_bottomMargin, 2u);
    EXPECT_EQ(s.m_barLeftAnchor, u"E");
    EXPECT_EQ(s.m_barBottomAnchor, u"H");
}

const std::vector<TypeCase>& TypeCases()
{
    static const std::vector<TypeCase> cases = {
        { 1, 1, "", "", [](CSkinElement&) {} },
        { 2, 2, S('A'), "", [](CSkinElement& e) { EXPECT_EQ(As<CSkinGuideElement>(e).m_guideAnchor, u"A"); } },
        { 3, 2, Seq(1, 7), "",
            [](CSkinElement& e) {
                auto& p = As<CSkinPaneElement>(e);
                EXPECT_EQ(p.m_windowWidth, 1);
                EXPECT_EQ(p.m_minHeight, 4);
                EXPECT_EQ(p.m_value6, 6);
                EXPECT_EQ(p.m_resizable, 7u);
            } },
        { 4, 2, Seq(1, 3), "",
            [](CSkinElement& e) {
                auto& r = As<CSkinRectElement>(e);
                EXPECT_EQ(r.m_fillColor, 1u);
                EXPECT_EQ(r.m_borderWidth, 3u);
            } },
        { 5, 2, S('A') + S('B') + Seq(1, 5), "",
            [](CSkinElement& e) {
                auto& i = As<CSkinImageElement>(e);
                EXPECT_EQ(i.m_sharedImage, u"A");
                EXPECT_EQ(i.m_secondName, u"B");
                EXPECT_EQ(i.m_rightBorder, 2u);
                EXPECT_EQ(i.m_centerColor, 5u);
            } },
        { 6, 2, Seq(1, 1), "", [](CSkinElement& e) { EXPECT_EQ(As<CSkinPageElement>(e).m_firstPage, 1u); } },
        { 7, 2, S('A') + S('B') + Seq(1, 3) + U32(3) + Seq(10, 3), "",
            [](CSkinElement& e) {
                auto& a = As<CSkinAniImageElement>(e);
                EXPECT_EQ(a.m_backgroundColor, 1u);
                EXPECT_EQ(a.m_keepSize, 3u);
                EXPECT_EQ(a.m_frameDurations, (std::vector<uint32_t> { 10, 11, 12 }));
            } },
        { 8, 3, S('A') + S('B') + Seq(1, 3) + U32(1) + U32(9) + Seq(21, 12), "",
            [](CSkinElement& e) {
                auto& b = As<CSkinButtonElement>(e);
                EXPECT_EQ(b.m_autoplay, 2u);
                EXPECT_EQ(b.FrameCount(), 1u);
                EXPECT_EQ(b.m_normalFirst, 21);
                EXPECT_EQ(b.m_hoverLast, 24);
                EXPECT_EQ(b.m_disabledFirst, 27);
                EXPECT_EQ(b.m_toggledLast, 30);
                EXPECT_EQ(b.m_loop, 32u);
            } },
        { 9, 2, Seq(1, 2) + S('A') + S('B'), "",
            [](CSkinElement& e) {
                auto& c = As<CSkinCheckElement>(e);
                EXPECT_EQ(c.m_disabled, 2u);
                EXPECT_EQ(c.m_thirdValue, u"A");
                EXPECT_EQ(c.m_sharedImage, u"B");
            } },
        { 10, 2, kDead, kZero, [](CSkinElement&) {} },
        { 11, 2, Seq(1, 2) + S('A') + U32(3), "",
            [](CSkinElement& e) {
                auto& r = As<CSkinRadioElement>(e);
                EXPECT_EQ(r.m_initialState, 1u);
                EXPECT_EQ(r.m_sharedImage, u"A");
                EXPECT_EQ(r.m_key, 3u);
            } },
        { 12, 2, kText12, "", &CheckText },
        { 13, 2, S('A') + Seq(1, 2) + S('B') + Seq(3, 14), "",
            [](CSkinElement& e) {
                auto& t = As<CSkinEditElement>(e);
                EXPECT_EQ(t.m_text, u"A");
                EXPECT_EQ(t.m_visibleChars, 2u);
                EXPECT_EQ(t.m_fontFace, u"B");
                EXPECT_EQ(t.m_formatFlags, 6u);
                EXPECT_EQ(t.m_password, 11u);
                EXPECT_EQ(t.m_digitsOnly, 13u);
                EXPECT_EQ(t.m_backgroundColor, 16u);
            } },
        { 14, 2, S('A') + Seq(1, 1) + S('B') + Seq(2, 12), "",
            [](CSkinElement& e) {
                auto& t = As<CSkinMultiEditElement>(e);
                EXPECT_EQ(t.m_maxLength, 1u);
                EXPECT_EQ(t.m_fontFace, u"B");
                EXPECT_EQ(t.m_borderColor, 9u);
                EXPECT_EQ(t.m_insetX, 11u);
                EXPECT_EQ(t.m_backgroundColor, 13u);
            } },
        { 15, 3, kText12 + kDead, kText12 + kZero, &CheckText },
        { 16, 3, S('A') + S('B') + Seq(1, 5) + Seq(6, 4), "",
            [](CSkinElement& e) {
                auto& m = As<CSkinPopupMenuElement>(e);
                EXPECT_EQ(m.m_sharedImage, u"A");
                EXPECT_EQ(m.m_centerColor, 5u);
                EXPECT_EQ(m.m_topMargin, 6u);
                EXPECT_EQ(m.m_rightMargin, 9u);
            } },
        { 18, 2, S('A'), "", [](CSkinElement& e) { EXPECT_EQ(As<CSkinMyStatusElement>(e).m_text, u"A"); } },
        { 19, 2, U32(3), "", [](CSkinElement& e) { EXPECT_EQ(As<CSkinGripElement>(e).m_gripKind, 3u); } },
        { 20, 2, kScroll20, "", &CheckScroll },
        { 21, 2, "", "", [](CSkinElement&) {} },
        { 22, 2, S('A') + S('B') + S('C') + S('D') + U32(1), "",
            [](CSkinElement& e) {
                auto& g = As<CSkinGroupElement>(e);
                EXPECT_EQ(g.m_checkImage, u"B");
                EXPECT_EQ(g.m_arrowImage, u"C");
                EXPECT_EQ(g.m_headerText, u"D");
                EXPECT_EQ(g.m_expanded, 1u);
            } },
        { 23, 2, S('A') + S('B') + S('C') + S('D'), "",
            [](CSkinElement& e) {
                auto& g = As<CSkinGroupItemElement>(e);
                EXPECT_EQ(g.m_rankImage, u"C");
                EXPECT_EQ(g.m_nameText, u"D");
            } },
        { 24, 2, Seq(1, 2), "", [](CSkinElement& e) { EXPECT_EQ(As<CSkinListElement>(e).m_borderWidth, 2u); } },
        { 25, 2, Seq(1, 6), "",
            [](CSkinElement& e) {
                auto& h = As<CSkinListHeaderElement>(e);
                EXPECT_EQ(h.m_bottomLineColor, 2u);
                EXPECT_EQ(h.m_dividerLength, 6u);
            } },
        { 26, 3, kScroll20, "", &CheckScroll },
        { 27, 2, "", "", [](CSkinElement&) {} },
        { 28, 2, Seq(1, 2), "", [](CSkinElement& e) { EXPECT_EQ(As<CSkinListItemElement>(e).m_separatorColor, 2u); } },
        { 29, 2, Seq(1, 3) + S('A') + S('B') + Seq(4, 2) + S('C'), "",
            [](CSkinElement& e) {
                auto& p = As<CSkinProgressElement>(e);
                EXPECT_EQ(p.m_textColor, 3u);
                EXPECT_EQ(p.m_fourthValue, u"A");
                EXPECT_EQ(p.m_fontFace, u"B");
                EXPECT_EQ(p.m_fontStyle, 5u);
                EXPECT_EQ(p.m_barImage, u"C");
            } },
        { 30, 2, kDead, kZero, [](CSkinElement&) {} },
        { 31, 2, kDead, kZero, [](CSkinElement&) {} },
        { 32, 2, kDead, kZero, [](CSkinElement&) {} },
        { 33, 2, kDead, kZero, [](CSkinElement&) {} },
        { 34, 2, U32(1), "", [](CSkinElement& e) { EXPECT_EQ(As<CSkinMemberPanelElement>(e).m_backgroundColor, 1u); } },
        { 35, 3, kText12 + kDead, kText12 + kZero, &CheckText },
        { 36, 2, "", "", [](CSkinElement&) {} },
        { 37, 2, "", "", [](CSkinElement&) {} },
        { 38, 2, kDead, kZero, [](CSkinElement&) {} },
    };
    return cases;
}

TEST(SkinElementTypes, EveryTypeReadsAndWritesItsFieldsInStoredOrder)
{
    for (const TypeCase& c : TypeCases()) {
        SCOPED_TRACE(c.type);
        auto element = CreateSkinElement(c.type);
        ASSERT_TRUE(element);
        EXPECT_EQ(element->ClassType(), c.type);
        EXPECT_EQ(element->m_typeId, c.type);
        EXPECT_EQ(element->GetVersion(), c.version);

        Attached in(Frame(ElementBlock(c.version, BasePart(c.type) + c.extra)));
        ASSERT_EQ(element->Deserialize(in.stream), 1);
        EXPECT_EQ(element->m_width, 5);
        EXPECT_EQ(element->m_zOrder, 7);
        c.check(*element);

        const std::string rewritten = c.rewritten.empty() ? c.extra : c.rewritten;
        EXPECT_EQ(ToHex(Written(*element)), ToHex(ElementBlock(c.version, BasePart(c.type) + rewritten)));
    }
}

TEST(SkinElementTypes, FactoryDefaults)
{
    EXPECT_EQ(CreateSkinElement(0), nullptr);
    EXPECT_EQ(CreateSkinElement(17), nullptr);
    EXPECT_EQ(CreateSkinElement(39), nullptr);
    EXPECT_EQ(CreateSkinElement(0xFFFFFFFF), nullptr);

    CSkinElement plain;
    EXPECT_EQ(plain.m_typeId, 0u);
    EXPECT_EQ(plain.m_flags, 2u);

    // Flags changed by the class constructors.
    const std::pair<uint32_t, uint32_t> flags[]
        = { { 1, 2 }, { 4, 0x42 }, { 5, 0x42 }, { 6, 0x42 }, { 9, 6 }, { 11, 6 }, { 22, 6 }, { 16, 2 }, { 8, 2 } };
    for (auto [type, expected] : flags)
        EXPECT_EQ(CreateSkinElement(type)->m_flags, expected) << type;

    auto button = CreateSkinElement(8);
    auto& b = As<CSkinButtonElement>(*button);
    EXPECT_EQ(b.m_frameDurations, (std::vector<uint32_t> { 0, 0, 0, 0 }));
    EXPECT_EQ(b.m_hoverFirst, 1);
    EXPECT_EQ(b.m_disabledLast, -1);
    EXPECT_EQ(b.m_toggledFirst, 3);
    auto scrollEx = CreateSkinElement(26);
    EXPECT_EQ(As<CSkinScrollExElement>(*scrollEx).m_topMargin, 0u);
    EXPECT_EQ(As<CSkinScrollElement>(*CreateSkinElement(20)).m_bottomMargin, 10u);
    EXPECT_EQ(As<CSkinEditElement>(*CreateSkinElement(13)).m_formatFlags, 0x1000u);
    EXPECT_EQ(As<CSkinTextElement>(*CreateSkinElement(12)).m_fontFace, u"굴림");
    EXPECT_EQ(As<CSkinProgressElement>(*CreateSkinElement(29)).m_fontFace, u"돋움");
    EXPECT_EQ(As<CSkinListElement>(*CreateSkinElement(24)).m_borderColor, 0x00FFFFFFu);
    EXPECT_EQ(As<CSkinPaneElement>(*CreateSkinElement(3)).m_value5, 2147483647);
    EXPECT_EQ(As<CSkinGripElement>(*CreateSkinElement(19)).m_gripKind, 5u);
}

TEST(SkinElementTypes, AnimatedImageDurationsAreReplacedAndBoundedByTheBody)
{
    CSkinAniImageElement element;
    element.m_frameDurations = { 5, 6, 7 };
    const std::vector<uint8_t> three = Written(element);
    // Count 3 after the base part and the five fields, then the three durations.
    const std::string tail = "03 00 00 00 05 00 00 00 06 00 00 00 07 00 00 00";
    EXPECT_NE(ToHex(three).find(tail), std::string::npos);

    CSkinAniImageElement reread;
    reread.m_frameDurations = { 1, 2, 3, 4, 5 };
    Attached first(Frame(three));
    ASSERT_EQ(reread.Deserialize(first.stream), 1);
    EXPECT_EQ(reread.m_frameDurations, (std::vector<uint32_t> { 5, 6, 7 }));

    // A count far beyond the body: only the durations present are taken.
    Attached huge(Frame(ElementBlock(2, BasePart(7) + S('A') + S('B') + Seq(0, 3) + U32(0xFFFFFFFF) + U32(40))));
    ASSERT_EQ(reread.Deserialize(huge.stream), 1);
    EXPECT_EQ(reread.m_frameDurations, (std::vector<uint32_t> { 40 }));
}

TEST(SkinElementTypes, LongStringsAreCutToTheReadersBuffer)
{
    CSkinGuideElement guide;
    guide.m_guideAnchor.assign(300, u'g');
    guide.m_name.assign(1500, u'n');
    guide.m_tooltip = std::u16string(u"ab\0cd", 5);
    Attached in(Frame(Written(guide)));
    CSkinGuideElement back;
    ASSERT_EQ(back.Deserialize(in.stream), 1);
    EXPECT_EQ(back.m_guideAnchor, std::u16string(255, u'g'));
    EXPECT_EQ(back.m_name, std::u16string(1023, u'n'));
    EXPECT_EQ(back.m_tooltip, u"ab"); // the buffer is a terminated one
}

TEST(SkinElement, ReadingReplacesTheSubtreeAndRefusesOtherTags)
{
    auto root = std::make_unique<CSkinElement>();
    root->AddChild(CreateSkinElement(4))->m_name = u"old";
    root->m_imageFile = u"old.png";

    CSkinElement source;
    source.m_typeId = 1;
    source.AddChild(CreateSkinElement(21))->m_name = u"new";
    Attached in(Frame(Written(source)));
    ASSERT_EQ(root->Deserialize(in.stream), 1);
    ASSERT_EQ(root->Children().size(), 1u);
    EXPECT_EQ(root->Children()[0]->m_name, u"new");
    EXPECT_TRUE(root->m_imageFile.empty());

    // A copy goes through the stream too: the whole subtree comes along.
    CSkinElement copy;
    copy.CopyFrom(*root);
    ASSERT_EQ(copy.Children().size(), 1u);
    EXPECT_EQ(copy.Children()[0]->m_name, u"new");
    EXPECT_EQ(copy.Children()[0]->GetParent(), &copy);

    // Another tag: nothing read, nothing changed, cursor unmoved.
    Attached other(Frame("01 01 69 75 04 00 00 00 01 00 00 00"));
    EXPECT_EQ(root->Deserialize(other.stream), 0);
    EXPECT_EQ(other.stream.GetCursor(), kRZStreamHeaderSize);
    EXPECT_EQ(root->Children().size(), 1u);
}

TEST(SkinElement, DamagedChildListsStopSafely)
{
    const std::string rootStart = U32(1) + "00 00 00 00 00 00 00" + Seq(0, 4);
    const std::vector<uint8_t> good = ElementBlock(2, BasePart(21));
    const std::vector<uint8_t> unknown = ElementBlock(1, BasePart(1));

    struct Case {
        const char* what;
        std::string body;
        size_t children;
    } cases[] = {
        // An unknown type id (17) is stepped over by its length; the next child is read.
        { "unknown type skipped", rootStart + U32(2) + U32(17) + ToHex(unknown) + " " + U32(21) + ToHex(good), 1 },
        // A child whose stated length passes the parent's body ends the list.
        { "child past the body", rootStart + U32(2) + U32(21) + "01 02 49 52 ff 00 00 00", 0 },
        // A child with another tag ends the list.
        { "foreign child", rootStart + U32(2) + U32(21) + "01 01 69 75 00 00 00 00" + U32(21) + ToHex(good), 0 },
        // A count far beyond the body reads what is there.
        { "huge count", rootStart + U32(0x7FFFFFFF) + U32(21) + ToHex(good), 1 },
        // A negative count means none.
        { "negative count", rootStart + U32(0xFFFFFFFF) + U32(21) + ToHex(good), 0 },
        // The body ends inside the fixed fields: they read as 0.
        { "cut base part", U32(1) + "00 00 00 00 00 00 00" + U32(4), 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int result = 0;
        auto root = ReadRoot(ElementBlock(1, c.body), &result);
        EXPECT_EQ(result, 1);
        EXPECT_EQ(root->Children().size(), c.children);
    }
    auto cut = ReadRoot(ElementBlock(1, cases[5].body));
    EXPECT_EQ(cut->m_width, 4);
    EXPECT_EQ(cut->m_height, 0);
    EXPECT_EQ(cut->m_zOrder, 0);
}

TEST(SkinElement, NestingDeeperThanAnyTemplateIsNotRead)
{
    // Built inside out: each level holds the previous one as its only child.
    std::vector<uint8_t> block = ElementBlock(1, BasePart(1));
    for (int level = 0; level < kSkinMaxDepth + 20; ++level) {
        std::string body = U32(1) + "00 00 00 00 00 00 00" + Seq(0, 4) + U32(1) + U32(1) + ToHex(block);
        block = ElementBlock(1, body);
    }
    auto root = ReadRoot(block);
    int depth = 0;
    for (const CSkinElement* at = root.get(); !at->Children().empty(); at = at->Children()[0].get())
        ++depth;
    EXPECT_EQ(depth, kSkinMaxDepth);
}

TEST(SkinElement, FindByNamePrefersNearerAndEarlierElements)
{
    CSkinElement root;
    CSkinElement* first = root.AddChild(CreateSkinElement(1));
    CSkinElement* second = root.AddChild(CreateSkinElement(1));
    first->m_name = u"first";
    second->m_name = u"second";
    CSkinElement* deepInFirst = first->AddChild(CreateSkinElement(1));
    deepInFirst->m_name = u"x";
    CSkinElement* deeper = deepInFirst->AddChild(CreateSkinElement(1));
    deeper->m_name = u"y";
    CSkinElement* direct = second->AddChild(CreateSkinElement(1));
    direct->m_name = u"y";
    CSkinElement* topX = root.AddChild(CreateSkinElement(1));
    topX->m_name = u"x";

    EXPECT_EQ(root.FindByName(u"x"), topX); // a direct child before any deeper one
    EXPECT_EQ(root.FindByName(u"y"), deeper); // the earlier child's subtree first
    EXPECT_EQ(second->FindByName(u"y"), direct);
    EXPECT_EQ(root.FindByName(u"X"), nullptr); // case matters
    EXPECT_EQ(first->FindByName(u"first"), nullptr); // the element itself is not compared
}

} // namespace
