#include "portal/promotion_list.h"

#include "os/base/clock.h"
#include "os/base/lazy_library.h"
#include "os/text/encoding.h"
#include "portal/ad_toast_manager.h"
#include "portal/hot_clip_manager.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

void PrintTo(const RZPromotionInfo& info, std::ostream* out)
{
    *out << "{title=" << os::Utf16ToUtf8(info.title) << " (" << info.title.size() << ") link=" << info.link.size()
         << " chars image=" << os::Utf16ToUtf8(info.imageUrl) << " close=" << os::Utf16ToUtf8(info.closeLogParameter)
         << " gender=" << info.gender << " ages=" << info.minAge << ".." << info.maxAge
         << " moments=" << info.firstMoment << ".." << info.lastMoment << " games=";
    for (uint32_t game : info.games)
        *out << game << ",";
    *out << "}";
}
void PrintTo(const CRZAdToastInfo& info, std::ostream* out)
{
    PrintTo(static_cast<const RZPromotionInfo&>(info), out);
    *out << " id=" << info.id << " kind=" << info.kind << " delay=" << info.delayMs;
}
void PrintTo(const CRZHotClipInfo& info, std::ostream* out)
{
    PrintTo(static_cast<const RZPromotionInfo&>(info), out);
    *out << " pause=" << os::Utf16ToUtf8(info.pauseLogParameter) << " remind=" << info.remindType;
}

namespace {

// 2007-01-01 00:00:00 and 2007-01-31 23:59:59 in Seoul (UTC+9), the virtual clock's zone.
constexpr int64_t kJanuaryFirst = 1'167'577'200;
constexpr int64_t kJanuaryLast = 1'170'255'599;

std::string ToastList(const std::string& attributes)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<zelvoquil Category=\"Promotion_Toast\"><toast " + attributes
        + "/></zelvoquil>";
}

TEST(PromotionList, ToastAttributes)
{
    os::VirtualClock clock; // local time is UTC+9
    const std::string longTitle(300, 'x');
    const std::string longLink(600, 'l');
    const struct Case {
        std::string attributes;
        std::function<void(CRZAdToastInfo&)> expect; // applied to a default record
    } cases[] = {
        { "", [](CRZAdToastInfo&) {} },
        { "ID=\"42\" Title=\"Hello\" STRLINKURL=\"http://web.example/e.aspx?a=1&amp;b=2\" "
          "strImageUrl=\"http://img.example/"
          "t/ad.png\" StrCloseVivirozParameter=\"close_42\" delay_time=\"3000\"",
            [](CRZAdToastInfo& r) {
                r.id = 42;
                r.title = u"Hello";
                r.link = u"http://web.example/e.aspx?a=1&b=2";
                r.imageUrl = u"http://img.example/t/ad.png";
                r.closeLogParameter = u"close_42";
                r.delayMs = 3000;
            } },
        // Values are percent-decoded and read in the code page; "+" stays.
        { "title=\"%C0%CC%BA%A5%C6%AE+%41\" strLinkUrl=\"%zz\"",
            [](CRZAdToastInfo& r) {
                r.title = u"이벤트+A";
                r.link = u"%zz";
            } },
        { "title=\"100%\" strLinkUrl=\"%4\"", [](CRZAdToastInfo& r) { r.title = u""; } },
        { "title=\"" + std::string(4096, 'a') + "\" strLinkUrl=\"" + std::string(4095, 'b') + "\"",
            [](CRZAdToastInfo& r) {
                r.title = u"";
                r.link = std::u16string(511, u'b');
            } },
        // The cuts: 255 characters of a title, 511 of the other texts.
        { "title=\"" + longTitle + "\" strLinkUrl=\"" + longLink + "\"",
            [](CRZAdToastInfo& r) {
                r.title = std::u16string(255, u'x');
                r.link = std::u16string(511, u'l');
            } },
        { "type=\"EVENT\" gender=\"Female\"",
            [](CRZAdToastInfo& r) {
                r.kind = 2;
                r.gender = 2;
            } },
        { "type=\"events\" gender=\"MALE\"", [](CRZAdToastInfo& r) { r.gender = 1; } },
        { "gender=\"m\" age_range_from=\" 20years\" age_range_to=\"abc\"", [](CRZAdToastInfo& r) { r.minAge = 20; } },
        { "id=\"99999999999\" age_range_to=\"-3\"",
            [](CRZAdToastInfo& r) {
                r.id = INT32_MAX;
                r.maxAge = -3;
            } },
        { "dtExposeStartDate=\"2007-01-01 00:00:00\" dtExposeEndDate=\"2007/01/31T23-59-59\"",
            [](CRZAdToastInfo& r) {
                r.firstMoment = kJanuaryFirst;
                r.lastMoment = kJanuaryLast;
            } },
        // A trailing blank, a year before 1900 and a day that does not exist read as unset.
        { "dtExposeStartDate=\"2007-01-01 00:00:00 \" dtExposeEndDate=\"1899-12-31 00:00:00\"",
            [](CRZAdToastInfo&) {} },
        { "dtExposeStartDate=\"2007-02-30 00:00:00\" dtExposeEndDate=\"2007-01-31 24:00:00\"", [](CRZAdToastInfo&) {} },
        { "gamecode=\"65538 65539\"",
            [](CRZAdToastInfo& r) {
                r.games = { 65538, 65539 };
            } },
        { "gamecode=\"1  2 3\"", [](CRZAdToastInfo& r) { r.games = { 1 }; } },
        { "gamecode=\" 1 2\"", [](CRZAdToastInfo&) {} },
        { "gamecode=\"1 2 \"",
            [](CRZAdToastInfo& r) {
                r.games = { 1, 2 };
            } },
        { "gamecode=\"x 0 -1\"",
            [](CRZAdToastInfo& r) {
                r.games = { 0, 0, 0xFFFFFFFF };
            } },
        // The later of two names that differ only in case wins; unknown names are ignored.
        { "title=\"first\" TITLE=\"second\" remind_type=\"daily\" strPauseVivirozParameter=\"p\"",
            [](CRZAdToastInfo& r) { r.title = u"second"; } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes.substr(0, 120));
        std::vector<CRZAdToastInfo> records;
        ASSERT_TRUE(CRZAdToastManager::ParseList(ToastList(c.attributes), records));
        ASSERT_EQ(records.size(), 1u);
        CRZAdToastInfo expected;
        c.expect(expected);
        EXPECT_EQ(records[0], expected);
    }
}

TEST(PromotionList, HotClipAttributes)
{
    const struct Case {
        std::string attributes;
        std::function<void(CRZHotClipInfo&)> expect;
    } cases[] = {
        { "remind_type=\"WEEKLY\" strPauseVivirozParameter=\"pause%5F1\" strCloseVivirozParameter=\"close\"",
            [](CRZHotClipInfo& r) {
                r.remindType = 2;
                r.pauseLogParameter = u"pause_1";
                r.closeLogParameter = u"close";
            } },
        { "Remind_Type=\"Daily\"", [](CRZHotClipInfo& r) { r.remindType = 1; } },
        { "remind_type=\"monthly\" id=\"5\" type=\"event\" delay_time=\"10\"", [](CRZHotClipInfo&) {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        std::vector<CRZHotClipInfo> records;
        ASSERT_TRUE(CRZHotClipManager::ParseList(
            "<ZelvoQuil Category=\"Promotion_Hotclip\"><HotClip " + c.attributes + "/></ZelvoQuil>", records));
        ASSERT_EQ(records.size(), 1u);
        CRZHotClipInfo expected;
        c.expect(expected);
        EXPECT_EQ(records[0], expected);
    }
}

std::string Nested(int depth)
{
    std::string text = "<zelvoquil Category=\"Promotion_Toast\">";
    for (int i = 0; i < depth; ++i)
        text += "<d>";
    text += "<toast id=\"1\"/>";
    for (int i = 0; i < depth; ++i)
        text += "</d>";
    return text + "</zelvoquil>";
}

TEST(PromotionList, Documents)
{
    const struct Case {
        const char* what;
        std::string document;
        std::vector<int32_t> ids; // of the records, in order; none when refused
        bool ok;
    } cases[] = {
        { "toasts at any depth, in document order, names in any case",
            "<ZELVOQUIL Category=\"Promotion_Toast\"><a><b><toast id=\"1\"/></b></a><Toast id=\"2\"><TOAST id=\"3\"/>"
            "</Toast><toasts id=\"9\"/>text<!-- c --><?pi x?></ZELVOQUIL>",
            { 1, 2, 3 }, true },
        { "a prefixed name is another name",
            "<zelvoquil Category=\"Promotion_Toast\" xmlns:x=\"urn:x\"><x:toast id=\"1\"/><toast "
            "id=\"2\"/></zelvoquil>",
            { 2 }, true },
        { "Category second", "<zelvoquil id=\"1\" Category=\"Promotion_Toast\"><toast id=\"1\"/></zelvoquil>", {},
            false },
        { "a namespace declaration before Category counts as the first attribute",
            "<zelvoquil xmlns=\"urn:z\" Category=\"Promotion_Toast\"><toast id=\"1\"/></zelvoquil>", {}, false },
        { "the attribute's name is compared exactly",
            "<zelvoquil category=\"Promotion_Toast\"><toast id=\"1\"/></zelvoquil>", {}, false },
        { "so is its value", "<zelvoquil Category=\"promotion_toast\"><toast id=\"1\"/></zelvoquil>", {}, false },
        { "the hot clips' list", "<zelvoquil Category=\"Promotion_Hotclip\"><toast id=\"1\"/></zelvoquil>", {}, false },
        { "no attributes", "<zelvoquil><toast id=\"1\"/></zelvoquil>", {}, false },
        { "any failing zelvoquil element, after toasts too",
            "<root><toast id=\"1\"/><zelvoquil Category=\"x\"/></root>", {}, false },
        { "a document type, even without entities",
            "<!DOCTYPE zelvoquil><zelvoquil Category=\"Promotion_Toast\"><toast id=\"1\"/></zelvoquil>", {}, false },
        { "an external entity is never loaded",
            "<!DOCTYPE z [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><zelvoquil Category=\"Promotion_Toast\">"
            "<toast title=\"&e;\"/></zelvoquil>",
            {}, false },
        { "an undeclared entity", "<zelvoquil Category=\"Promotion_Toast\"><toast title=\"&e;\"/></zelvoquil>", {},
            false },
        { "not well formed", "<zelvoquil Category=\"Promotion_Toast\"><toast id=\"1\"></zelvoquil>", {}, false },
        { "nesting 200 deep", Nested(200), { 1 }, true },
        { "nesting 300 deep", Nested(300), {}, false },
        { "empty", "", {}, false },
        { "larger than the cap",
            "<zelvoquil Category=\"Promotion_Toast\"><toast id=\"1\"/>" + std::string(kMaxPromotionListBytes, ' ')
                + "</zelvoquil>",
            {}, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<CRZAdToastInfo> records;
        EXPECT_EQ(CRZAdToastManager::ParseList(c.document, records), c.ok);
        std::vector<int32_t> ids;
        for (const CRZAdToastInfo& record : records)
            ids.push_back(record.id);
        EXPECT_EQ(ids, c.ids);
    }
}

// In a process of its own (this test program run again for this test alone), where the
// parser has not been opened yet.
TEST(PromotionList, WithoutTheParserEveryListIsUnreadable)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            os::ReplaceLazyLibraryForTesting("libxml2.so.2", "libzq-absent-xml.so.2");
            std::vector<CRZAdToastInfo> records;
            const bool read = CRZAdToastManager::ParseList(ToastList("id=\"1\""), records)
                || CRZAdToastManager::ParseList(ToastList("id=\"2\""), records);
            std::exit(read || !records.empty() ? 1 : 0);
        },
        testing::ExitedWithCode(0), "zelvoquil: libxml2.so.2 is not usable");
}

TEST(PromotionList, Eligibility)
{
    RZPromotionInfo january;
    january.firstMoment = kJanuaryFirst;
    january.lastMoment = kJanuaryLast;
    const auto with = [&](std::function<void(RZPromotionInfo&)> change) {
        RZPromotionInfo info = january;
        change(info);
        return info;
    };
    const auto user = [](uint32_t age, uint32_t gender) {
        return RZPromotionAudience { age, gender, [](uint32_t game) { return game == 65538; } };
    };
    const int64_t mid = kJanuaryFirst + 86'400;
    const struct Case {
        const char* what;
        RZPromotionInfo info;
        RZPromotionAudience audience;
        int64_t now;
        bool eligible;
    } cases[] = {
        { "first moment", january, user(30, 1), kJanuaryFirst, true },
        { "last moment", january, user(30, 1), kJanuaryLast, true },
        { "a second early", january, user(30, 1), kJanuaryFirst - 1, false },
        { "a second late", january, user(30, 1), kJanuaryLast + 1, false },
        { "no end", with([](auto& i) { i.lastMoment = 0; }), user(30, 1), mid, false },
        { "no start", with([](auto& i) { i.firstMoment = 0; }), user(30, 1), mid, false },
        { "game 0 is skipped", with([](auto& i) { i.games = { 0 }; }), user(30, 1), mid, true },
        { "a game with a character", with([](auto& i) {
             i.games = { 65538, 0 };
         }),
            user(30, 1), mid, true },
        { "every game needs one", with([](auto& i) {
             i.games = { 65538, 65539 };
         }),
            user(30, 1), mid, false },
        { "20 and older: 20", with([](auto& i) { i.minAge = 20; }), user(20, 1), mid, true },
        { "20 and older: 19", with([](auto& i) { i.minAge = 20; }), user(19, 1), mid, false },
        { "20 and older: 99", with([](auto& i) { i.minAge = 20; }), user(99, 1), mid, true },
        { "up to 30: 30", with([](auto& i) { i.maxAge = 30; }), user(30, 1), mid, true },
        { "up to 30: 31", with([](auto& i) { i.maxAge = 30; }), user(31, 1), mid, false },
        { "men", with([](auto& i) { i.gender = 1; }), user(30, 1), mid, true },
        { "men, a woman", with([](auto& i) { i.gender = 1; }), user(30, 2), mid, false },
        { "women, gender unknown", with([](auto& i) { i.gender = 2; }), user(30, 0), mid, false },
        { "women", with([](auto& i) { i.gender = 2; }), user(30, 2), mid, true },
        { "another gender value admits everybody", with([](auto& i) { i.gender = 3; }), user(30, 0), mid, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(IsPromotionEligible(c.info, c.audience, c.now), c.eligible);
    }
}

TEST(PromotionList, ThePickIsOneEligibleRecordAtRandom)
{
    std::vector<CRZAdToastInfo> records(4);
    for (size_t i = 0; i < records.size(); ++i) {
        records[i].firstMoment = kJanuaryFirst;
        records[i].lastMoment = kJanuaryLast;
    }
    records[2].minAge = 40;
    const RZPromotionAudience user { 30, 1, {} };
    std::vector<int> eligible;
    std::vector<int> picked(records.size());
    for (uint32_t seed = 1; seed <= 200; ++seed)
        ++picked[static_cast<size_t>(PickPromotion(records, user, kJanuaryFirst, seed * 7919, eligible))];
    EXPECT_EQ(eligible, (std::vector<int> { 0, 1, 3 }));
    EXPECT_EQ(picked[2], 0);
    EXPECT_GT(picked[0], 20);
    EXPECT_GT(picked[1], 20);
    EXPECT_GT(picked[3], 20);

    EXPECT_EQ(PickPromotion(records, user, kJanuaryLast + 1, 1, eligible), -1);
    EXPECT_TRUE(eligible.empty());
}

} // namespace
