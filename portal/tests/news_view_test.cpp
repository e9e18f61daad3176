// The news popup's own rules, without a page: the next day's date, its window region and
// which pages it shows. The popup with its page is tested on the desktop
// (tests/desktop/news_popup_test.cpp).
#include "os/text/encoding.h"
#include "portal/news_view.h"
#include "testing/test_support.h"

#include <gtest/gtest.h>

namespace {

TEST(NewsPopupRules, TheNextDayFollowsTheCalendar)
{
    struct Case {
        os::CalendarTime date;
        int year, month, day;
    } const cases[] = {
        { { .year = 2024, .month = 12, .day = 31, .hour = 23, .minute = 30 }, 2025, 1, 1 },
        { { .year = 2024, .month = 2, .day = 28 }, 2024, 2, 29 }, // divisible by 4, not by 100
        { { .year = 2023, .month = 2, .day = 28 }, 2023, 3, 1 },
        { { .year = 2100, .month = 2, .day = 28 }, 2100, 3, 1 }, // divisible by 100, not by 400
        { { .year = 2000, .month = 2, .day = 28 }, 2000, 2, 29 }, // divisible by 400
        { { .year = 2026, .month = 4, .day = 30 }, 2026, 5, 1 },
        { { .year = 2026, .month = 5, .day = 30 }, 2026, 5, 31 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            std::to_string(c.date.year) + "-" + std::to_string(c.date.month) + "-" + std::to_string(c.date.day));
        const os::CalendarTime next = AddDaysToDate(c.date, 1);
        EXPECT_EQ(next.year, c.year);
        EXPECT_EQ(next.month, c.month);
        EXPECT_EQ(next.day, c.day);
        EXPECT_EQ(next.hour, c.date.hour);
        EXPECT_EQ(next.minute, c.date.minute);
    }
    // 2026-01-01 is a Thursday.
    EXPECT_EQ(AddDaysToDate({ .year = 2025, .month = 12, .day = 31 }, 1).dayOfWeek, 4);
}

TEST(NewsPopupRules, TheWindowRegionCutsTheShadowBandsAndRoundsTheCorners)
{
    const os::Region region = NewsWindowRegion(400, 300);
    struct Case {
        int x, y;
        bool inside;
    } const cases[] = {
        // The bands: 2 pixels above, 8 below, 5 at each side.
        { 200, 0, false },
        { 200, 1, false },
        { 200, 2, true },
        { 200, 291, true },
        { 200, 292, false },
        { 200, 299, false },
        { 4, 150, false },
        { 5, 150, true },
        { 394, 150, true },
        { 395, 150, false },
        // The corners.
        { 5, 2, false },
        { 8, 2, false },
        { 9, 2, true },
        { 6, 3, false },
        { 7, 3, true },
        { 5, 5, false },
        { 6, 5, true },
        { 5, 6, true },
        { 394, 2, false },
        { 391, 2, false },
        { 390, 2, true },
        { 394, 5, false },
        { 5, 288, false },
        { 5, 291, false },
        { 7, 291, false },
        { 8, 291, true },
        { 394, 291, false },
        { 392, 291, false },
        { 391, 291, true },
        { 393, 290, false },
        { 392, 290, true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(region.Contains(c.x, c.y), c.inside) << c.x << ", " << c.y;
    EXPECT_EQ(region.Bounds().x, 5);
    EXPECT_EQ(region.Bounds().y, 2);
    EXPECT_EQ(region.Bounds().width, 390);
    EXPECT_EQ(region.Bounds().height, 290);
}

TEST(NewsPopupRules, OnlyThePortalsPagesAreShown)
{
    zqtest::ScopedEnv domain("ZQ_PORTAL_DOMAIN", std::nullopt);
    zqtest::ScopedEnv eventPage("ZQ_EVENT_POPUP_URL", "https://events.example/quil/popup.aspx");
    struct Case {
        const char16_t* url;
        bool shown;
    } const cases[] = {
        { u"http://www.zelvo.invalid/zelvoquil/HTML/quilhotclip.html?img==a&&url==b", true },
        { u"https://zelvo.invalid/news", true },
        { u"https://events.example/quil/popup.aspx", true }, // the event site's setting
        { u"http://other.example/", false },
        { u"http://www.zelvo.invalid.other.example/", false },
        { u"http://www.zelvo.invalid@other.example/", false },
        { u"file:///etc/passwd", false },
        { u"javascript:alert(1)", false },
        { u"", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsNewsPage(c.url), c.shown) << os::Utf16ToUtf8(c.url);
}

} // namespace
