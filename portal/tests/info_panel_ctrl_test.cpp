// The notice panel as the main window shows it: the main pane's template on the headless
// screen, notices from a manager of the test's own, the rotation and its slide on
// virtual time, the scroll of a hovered text, what it draws, and its two clicks.
#include "client/client.h"
#include "core/test_controls.h"
#include "os/gfx/graphics.h"
#include "os/shell/launch.h"
#include "os/text/encoding.h"
#include "platform/helpers.h"
#include "portal/info_panel_ctrl.h"
#include "portal/tests/portal_test_env.h"
#include "protocol/my_info_requests.h"
#include "protocol/utility_requests.h"
#include "shell/web_launcher.h"
#include "skin/host_ctrl.h"
#include "skin/pane.h"
#include "skin/tests/skin_window_fixture.h"
#include "testing/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

CRZInfoPanelEntry Notice(int32_t icon, std::u16string text, std::u16string link = u"http://www.zelvo.invalid/n")
{
    CRZInfoPanelEntry entry;
    entry.iconType = icon;
    entry.text = std::move(text);
    entry.link = std::move(link);
    return entry;
}

// The main pane's template in a window of its size; its panel takes its notices from
// the test's manager, which never downloads.
struct PanelWindow {
    PanelWindow()
    {
        previous = CRZInfoPanelCtrl::SetDefaultManager(&notices);
        pane = CSkinCtrl::CreateFromTemplate(screen.view.Host(), std::make_unique<CSkinPane>(), u"main_pane");
        panel = pane ? pane->FindChild<CRZInfoPanelCtrl>(u"txt_panel") : nullptr;
    }
    ~PanelWindow() { CRZInfoPanelCtrl::SetDefaultManager(previous); }

    void Portal(std::vector<CRZInfoPanelEntry> entries)
    {
        RZInfoPanelCategories categories { { kRZHomePortalGameCode, std::move(entries) } };
        notices.ReplaceEntries(categories);
    }
    bool Advance(uint32_t ms) { return screen.screen.display.AdvanceTime(ms); }
    const std::u16string& Shown() const { return panel->GetShownEntry().text; }
    os::Point At(int dx, int dy) const
    {
        const CSkinRect r = panel->GetRect();
        return skintest::ViewScreen::At(r.x + dx, r.y + dy);
    }
    void Hover() { screen.screen.display.MouseMove(At(40, 5)); }
    void Leave() { screen.screen.display.MouseMove(skintest::ViewScreen::At(5, 240)); }
    // The window's content over white.
    os::Bitmap Paint()
    {
        const CSkinRect area = screen.view.Host().GetRect();
        os::Bitmap shot(area.width, area.height);
        os::Graphics graphics(shot);
        graphics.Clear(0xFFFFFFFF);
        screen.view.Host().Paint(graphics, area, area, area);
        return shot;
    }

    CRZInfoPanelManager notices { u"http://127.0.0.1:1/unused", std::filesystem::path() };
    CRZInfoPanelManager* previous { nullptr };
    skintest::ViewScreen screen { 280, 250 };
    CSkinCtrl* pane { nullptr };
    CRZInfoPanelCtrl* panel { nullptr };
};

class InfoPanel : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(w.panel, nullptr);
        EXPECT_EQ(w.panel->GetType(), 35);
        EXPECT_EQ(w.panel->GetRect().width, 210); // the main pane's notice line, its "i" button after it
    }

    // Lets a slide of 8 ticks run to its end.
    void Slide() { ASSERT_TRUE(w.Advance(8 * CRZInfoPanelCtrl::kSlideIntervalMs)); }

    PanelWindow w;
};

TEST_F(InfoPanel, RotatesEveryTenSecondsWithASlideAndWaitsHalfASecondOnAnEmptyNotice)
{
    w.Portal({ Notice(0, u"첫째 공지"), Notice(1, u"둘째 공지"), Notice(2, u"셋째 공지") });
    // The first rotation comes ten seconds after the panel was built.
    ASSERT_TRUE(w.Advance(9'999));
    EXPECT_EQ(w.Shown(), u"");
    ASSERT_TRUE(w.Advance(1));
    EXPECT_TRUE(w.panel->IsSliding());
    EXPECT_EQ(w.panel->GetNextEntry().text, u"둘째 공지") << "the rotation starts at entry 1";
    // 2 pixels every 100 ms: the new line is in place after 8 ticks.
    ASSERT_TRUE(w.Advance(300));
    EXPECT_EQ(w.panel->GetSlideStep(), 6);
    ASSERT_TRUE(w.Advance(400));
    EXPECT_TRUE(w.panel->IsSliding());
    ASSERT_TRUE(w.Advance(100));
    EXPECT_FALSE(w.panel->IsSliding());
    EXPECT_EQ(w.Shown(), u"둘째 공지");

    const std::u16string expected[] = { u"셋째 공지", u"첫째 공지", u"둘째 공지" };
    for (const std::u16string& text : expected) {
        ASSERT_TRUE(w.Advance(CRZInfoPanelCtrl::kRotationMs - 800));
        Slide();
        EXPECT_EQ(w.Shown(), text);
    }

    // A game without notices: the empty entry, tried again every half second.
    w.notices.SetCategory(0x17005);
    ASSERT_TRUE(w.Advance(CRZInfoPanelCtrl::kRotationMs - 800));
    EXPECT_EQ(w.Shown(), u"");
    EXPECT_FALSE(w.panel->IsSliding());
    w.notices.SetCategory(kRZHomePortalGameCode);
    ASSERT_TRUE(w.Advance(CRZInfoPanelCtrl::kShortRotationMs));
    EXPECT_TRUE(w.panel->IsSliding());
    Slide();
    EXPECT_EQ(w.Shown(), u"둘째 공지");
}

TEST_F(InfoPanel, TheStatusLineAlternatesWithTheNoticesAsTheMainPaneSetsIt)
{
    w.Portal({ Notice(0, u"A"), Notice(1, u"B"), Notice(2, u"C") });
    w.notices.SetStatusText(u"로그인을 해 주세요.", u"");
    w.notices.SetCategory(kRZHomePortalGameCode);
    w.panel->SetEntry(w.notices.GetNextEntry());
    w.panel->StartRotation(true);
    Slide();
    std::vector<std::u16string> seen { w.Shown() };
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(w.Advance(CRZInfoPanelCtrl::kRotationMs - 800));
        Slide();
        seen.push_back(w.Shown());
    }
    EXPECT_EQ(seen,
        (std::vector<std::u16string> {
            u"로그인을 해 주세요.", u"B", u"로그인을 해 주세요.", u"C", u"로그인을 해 주세요.", u"A" }));
}

// Without notices the panel asks for one every half second and draws nothing while none
// comes, so that a window at rest sends nothing to the screen; a notice that goes is
// drawn away.
TEST_F(InfoPanel, WaitingForANoticeDrawsNothingAndANoticeGoneIsDrawnAway)
{
    CSkinHostCtrl& host = w.screen.view.Host();
    const CSkinRect panel = w.panel->GetRect();
    const std::vector<CSkinRect> marker { { 0, 0, 1, 1 } };
    // The window's first paint first; then a mark of our own, which a repaint replaces.
    ASSERT_TRUE(w.screen.screen.display.Settle());
    const auto mark = [&] {
        host.InvalidateRect(marker.front());
        ASSERT_EQ(host.GetLastRepaint(), marker);
    };
    mark();
    ASSERT_TRUE(w.Advance(CRZInfoPanelCtrl::kRotationMs + 10 * CRZInfoPanelCtrl::kShortRotationMs));
    EXPECT_EQ(w.Shown(), u"");
    EXPECT_EQ(host.GetLastRepaint(), marker) << "ten empty rotations drew nothing";

    w.Portal({ Notice(3, u"공지") });
    ASSERT_TRUE(w.Advance(CRZInfoPanelCtrl::kShortRotationMs));
    Slide();
    ASSERT_EQ(w.Shown(), u"공지");

    // The game chosen has no notices: the line goes at the next rotation, and then the
    // panel waits without drawing.
    w.notices.SetCategory(0x17005);
    mark();
    ASSERT_TRUE(w.Advance(CRZInfoPanelCtrl::kRotationMs - 800));
    EXPECT_EQ(w.Shown(), u"");
    ASSERT_EQ(host.GetLastRepaint().size(), 1u);
    EXPECT_EQ(IntersectSkinRect(host.GetLastRepaint().front(), panel), panel) << "the old line is drawn away";
    mark();
    ASSERT_TRUE(w.Advance(10 * CRZInfoPanelCtrl::kShortRotationMs));
    EXPECT_EQ(host.GetLastRepaint(), marker);
}

TEST_F(InfoPanel, SlidesTheOldLineUpAndTheNewOneInFromBelow)
{
    w.Portal({ Notice(7, u"가"), Notice(0, u"나") });
    const CSkinRect r = w.panel->GetRect();
    // A pixel of the icon's tile, left of its sign.
    const auto iconAt = [&](const os::Bitmap& shot, int top) {
        const int y = r.y + top + 3;
        return y >= r.y && y < r.y + r.height ? shot.PixelAt(r.x + 1 + 2, y) : 0xFFFFFFFF;
    };
    w.panel->SetEntry(Notice(7, u"가"));
    w.panel->StartRotation(false);
    ASSERT_NE(w.panel->IconOf(7), nullptr);
    const os::Argb busy = iconAt(w.Paint(), 0);
    EXPECT_NE(busy, 0xFFFFFFFFu) << "icon 7 is drawn at the panel's left";

    w.panel->SetEntry(Notice(0, u"나"));
    w.panel->StartRotation(true);
    ASSERT_TRUE(w.Advance(4 * CRZInfoPanelCtrl::kSlideIntervalMs));
    ASSERT_EQ(w.panel->GetSlideStep(), 8);
    const os::Bitmap half = w.Paint();
    EXPECT_EQ(iconAt(half, -8), 0xFFFFFFFFu) << "the old icon has left through the panel's top";
    EXPECT_EQ(half.PixelAt(r.x + 6, r.y - 3), 0xFFFFFFFFu) << "nothing is drawn above the panel";
    const os::Argb accent = iconAt(half, 8);
    EXPECT_NE(accent, 0xFFFFFFFFu) << "the new icon comes up from below";
    EXPECT_NE(accent, busy);
    Slide();
    EXPECT_EQ(iconAt(w.Paint(), 0), accent);

    // A type outside 0 to 7 shows its text without an icon.
    w.panel->SetEntry(Notice(9, u"다"));
    w.panel->StartRotation(false);
    EXPECT_EQ(w.panel->IconOf(9), nullptr);
    EXPECT_EQ(iconAt(w.Paint(), 0), 0xFFFFFFFFu);
}

TEST_F(InfoPanel, TheScrollPeriodIsTheTextAndAtLeastSixteenPixelsOrThePanelLessElevenPixels)
{
    const int32_t width = w.panel->GetRect().width;
    for (const std::u16string& text :
        { std::u16string(u"짧은 공지"),
            std::u16string(u"아주 긴 공지가 패널보다 훨씬 넓게 이어집니다: 이번 주말에는 모든 게임에서 경험치가 두 배, "
                           u"아이템도 두 배로 쏟아집니다") }) {
        w.panel->SetEntry(Notice(0, text));
        w.panel->StartRotation(false);
        const int32_t textWidth = w.panel->GetTextWidth();
        ASSERT_GT(textWidth, 0);
        EXPECT_EQ(w.panel->GetGap(), std::max(16, width - textWidth - 11)) << os::Utf16ToUtf8(text);
        EXPECT_EQ(textWidth + w.panel->GetGap(), std::max(textWidth + 16, width - 11));
    }
    EXPECT_GT(w.panel->GetTextWidth(), width) << "the long text is wider than the panel";
}

TEST_F(InfoPanel, ANoticeWiderThanAThousandPixelsScrollsToItsLastCharacter)
{
    // The longest notice the manager keeps, far wider than any layout the panel might pick.
    std::u16string text;
    while (text.size() < 254)
        text += u"주말 이벤트 공지 ";
    text.resize(254);
    text += u"끝";
    const CSkinRect r = w.panel->GetRect();
    const os::StringFormat skinFormat = w.panel->GetStringFormat();
    struct Case {
        const char* name;
        uint32_t flags;
        os::StringTrimming trimming;
    } const cases[] = {
        { "the template's format", skinFormat.flags, skinFormat.trimming },
        // A skin's text format may wrap or trim; the notice line is still one whole line.
        { "a wrapping format", 0, os::StringTrimming::None },
        { "a trimming format", os::StringFormatFlagsNoWrap, os::StringTrimming::EllipsisCharacter },
    };
    int32_t wholeWidth = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        os::StringFormat format = skinFormat;
        format.flags = c.flags;
        format.trimming = c.trimming;
        w.panel->SetStringFormat(format);
        w.panel->SetEntry(Notice(0, text));
        w.panel->StartRotation(false);
        const int32_t textWidth = w.panel->GetTextWidth();
        if (wholeWidth == 0)
            wholeWidth = textWidth;
        EXPECT_EQ(textWidth, wholeWidth);
        ASSERT_GT(textWidth, 1500);
        EXPECT_EQ(w.panel->GetGap(), 16);

        // Hovered, the line scrolls until its end stands in the middle of the panel.
        const int32_t target = textWidth - r.width / 2;
        w.Hover();
        for (int tick = 0; tick < 2 * textWidth && w.panel->GetScrollOffset() < target; ++tick)
            ASSERT_TRUE(w.Advance(CRZInfoPanelCtrl::kScrollIntervalMs));
        ASSERT_GE(w.panel->GetScrollOffset(), target) << "the scroll wrapped before the end of the text";
        ASSERT_LT(w.panel->GetScrollOffset(), textWidth);

        // The last character is drawn where the text ends, and nothing after it until the gap.
        const os::Bitmap shot = w.Paint();
        const int32_t end = r.x + CRZInfoPanelCtrl::kTextLeft - w.panel->GetScrollOffset() + textWidth;
        const auto inked = [&](int32_t from, int32_t to) {
            for (int32_t x = from; x < to; ++x)
                for (int32_t y = r.y; y < r.y + r.height; ++y)
                    if (shot.PixelAt(x, y) != 0xFFFFFFFFu)
                        return true;
            return false;
        };
        EXPECT_TRUE(inked(end - 8, end)) << "the last character";
        EXPECT_FALSE(inked(end + 2, end + 14)) << "the gap before the repetition";
        w.Leave();
        ASSERT_TRUE(w.Advance(0));
    }
}

TEST_F(InfoPanel, AHoveredTextScrollsFasterAndTheRotationWaitsUntilTheMouseLeaves)
{
    w.Portal({ Notice(0, u"첫째"), Notice(1, u"둘째") });
    w.panel->SetEntry(Notice(0, u"움직이는 공지"));
    w.panel->StartRotation(false);
    ASSERT_TRUE(w.Advance(9'000));
    w.Hover();
    ASSERT_TRUE(w.Advance(0));
    EXPECT_TRUE(w.panel->IsHovered());
    std::vector<int32_t> offsets;
    for (int i = 0; i < 7; ++i) {
        ASSERT_TRUE(w.Advance(CRZInfoPanelCtrl::kScrollIntervalMs));
        offsets.push_back(w.panel->GetScrollOffset());
    }
    EXPECT_EQ(offsets, (std::vector<int32_t> { 1, 2, 4, 7, 11, 16, 21 }));
    // Long past the ten seconds, the hovered notice stays.
    ASSERT_TRUE(w.Advance(5'000));
    EXPECT_EQ(w.Shown(), u"움직이는 공지");
    EXPECT_FALSE(w.panel->IsSliding());
    const int32_t period = w.panel->GetTextWidth() + w.panel->GetGap();
    EXPECT_LT(w.panel->GetScrollOffset(), period) << "the offset wraps at the period";

    w.Leave();
    ASSERT_TRUE(w.Advance(0));
    EXPECT_EQ(w.panel->GetScrollOffset(), 0);
    EXPECT_FALSE(w.panel->IsScrolling());
    ASSERT_TRUE(w.Advance(CRZInfoPanelCtrl::kShortRotationMs));
    EXPECT_TRUE(w.panel->IsSliding()) << "the rotation comes within half a second of leaving";
}

TEST_F(InfoPanel, HoveringDuringASlideStartsTheScrollOnlyWhenTheSlideEnds)
{
    w.panel->SetEntry(Notice(0, u"새 공지"));
    w.panel->StartRotation(true);
    ASSERT_TRUE(w.Advance(200));
    w.Hover();
    ASSERT_TRUE(w.Advance(CRZInfoPanelCtrl::kScrollIntervalMs));
    EXPECT_TRUE(w.panel->IsSliding());
    EXPECT_FALSE(w.panel->IsScrolling());
    EXPECT_EQ(w.panel->GetScrollOffset(), 0);
    // Leaving during the slide does not stop it.
    w.Leave();
    ASSERT_TRUE(w.Advance(0));
    EXPECT_TRUE(w.panel->IsSliding());
    w.Hover();
    // The slide's last tick comes 800 ms after it began.
    ASSERT_TRUE(w.Advance(8 * CRZInfoPanelCtrl::kSlideIntervalMs - 200 - CRZInfoPanelCtrl::kScrollIntervalMs));
    EXPECT_FALSE(w.panel->IsSliding());
    EXPECT_TRUE(w.panel->IsScrolling());
    ASSERT_TRUE(w.Advance(CRZInfoPanelCtrl::kScrollIntervalMs));
    EXPECT_EQ(w.panel->GetScrollOffset(), 1);
}

TEST_F(InfoPanel, ARightClickShowsTheNextNoticeAtOnceAndRestartsTheTenSeconds)
{
    w.Portal({ Notice(0, u"첫째"), Notice(1, u"둘째"), Notice(2, u"셋째") });
    ASSERT_TRUE(w.Advance(CRZInfoPanelCtrl::kRotationMs));
    Slide();
    ASSERT_EQ(w.Shown(), u"둘째");
    ASSERT_TRUE(w.Advance(5'000));
    w.Hover();
    ASSERT_TRUE(w.Advance(2 * CRZInfoPanelCtrl::kScrollIntervalMs));
    w.screen.screen.display.Click(w.At(40, 5), os::MouseButton::Right);
    ASSERT_TRUE(w.Advance(0));
    EXPECT_EQ(w.Shown(), u"셋째") << "at once, without a slide";
    EXPECT_FALSE(w.panel->IsSliding());
    EXPECT_EQ(w.panel->GetScrollOffset(), 0);
    w.Leave();
    // The rotation due five seconds later is gone: the next comes ten seconds after the click.
    ASSERT_TRUE(w.Advance(9'900));
    EXPECT_FALSE(w.panel->IsSliding());
    EXPECT_EQ(w.Shown(), u"셋째");
    ASSERT_TRUE(w.Advance(100));
    EXPECT_TRUE(w.panel->IsSliding());
    Slide();
    EXPECT_EQ(w.Shown(), u"첫째");
}

// The clicks with the demo account logged in to the stand-in core, and the browser
// started through a recorded spawn.
class InfoPanelClicks : public portaltest::DemoAccount {
protected:
    void SetUp() override
    {
        // Set before the login starts the core's thread.
        const std::filesystem::path bin = m_home.Path() / "bin";
        std::filesystem::create_directories(bin);
        std::ofstream(bin / "xdg-open") << "#!/bin/sh\n";
        std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
        m_path.emplace("PATH", bin.string());
        m_browser.emplace("BROWSER", std::nullopt);
        DemoAccount::SetUp();
        ASSERT_NE(w.panel, nullptr);
        m_previousSpawn = os::SetSpawnHook([this](const std::vector<std::string>& words, uint32_t*) {
            opened.push_back(words.back());
            return true;
        });
        ASSERT_EQ(CRZWebLauncher::GetInstance().Init(), 0);
        SetStatInfoEnabled(1);
        w.panel->SetGameCodeSource([] { return 0x17005u; });
    }
    void TearDown() override
    {
        SetStatInfoEnabled(0);
        os::SetSpawnHook(m_previousSpawn);
        DemoAccount::TearDown();
    }
    void Show(const CRZInfoPanelEntry& entry)
    {
        w.panel->SetEntry(entry);
        w.panel->StartRotation(false);
    }
    void LeftClick()
    {
        MarkRequests();
        opened.clear();
        w.screen.Click(40 + w.panel->GetRect().x, w.panel->GetRect().y + 5);
    }
    // What the core was asked since the mark: the last request of the code, or null.
    void MarkRequests() { m_mark = zqcore::Requests().size(); }
    std::unique_ptr<CRZFunc> AskedSinceMark(uint32_t code) const
    {
        const std::vector<zqcore::RZRecordedRequest> all = zqcore::Requests();
        for (size_t i = m_mark; i < all.size(); ++i)
            if (all[i].code == code)
                return zqcore::LastRequest(code);
        return nullptr;
    }

    PanelWindow w;
    std::vector<std::string> opened;
    std::optional<zqtest::ScopedEnv> m_path;
    std::optional<zqtest::ScopedEnv> m_browser;
    os::SpawnHook m_previousSpawn;
    size_t m_mark { 0 };
};

TEST_F(InfoPanelClicks, ALeftClickOpensTheLinkCompletedByTheCoreOnlyForThePortalsPages)
{
    struct Case {
        const char16_t* link;
        bool completed; // asked of the core
        const char* opened; // empty: nothing
    } const cases[] = {
        { u"http://www.zelvo.invalid/event/view.aspx?no=3", true, "http://www.zelvo.invalid/event/view.aspx?no=3" },
        // Another site's page never carries the user's login.
        { u"https://other.example/sale", false, "https://other.example/sale" },
        { u"", false, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(os::Utf16ToUtf8(c.link));
        Show(Notice(0, u"공지", c.link));
        LeftClick();
        const auto asked = AskedSinceMark(CRZGetUrlExFunc::kCode);
        EXPECT_EQ(asked != nullptr, c.completed);
        if (asked) {
            EXPECT_EQ(os::Utf16ToUtf8(static_cast<const CRZGetUrlExFunc&>(*asked).m_pageUrl), os::Utf16ToUtf8(c.link));
        }
        EXPECT_EQ(opened,
            std::string(c.opened).empty() ? std::vector<std::string> {} : std::vector<std::string> { c.opened });
        const auto stat = AskedSinceMark(CRZSetStatInfoFunc::kCode);
        ASSERT_NE(stat, nullptr) << "every left click counts";
        const auto& words = static_cast<const CRZSetStatInfoFunc&>(*stat).m_words;
        EXPECT_EQ(std::vector<uint32_t>(std::begin(words), std::end(words)),
            (std::vector<uint32_t> { 23, 0x17005, 0x17005, 1, 0 }));
    }

    // Logged out, the portal's page opens as it is, without asking the core.
    CRZClient::GetInstance().LogoutMessenger();
    CRZClient::GetInstance().LogoutAuth();
    zqcore::WaitIdle();
    CRZClient::GetInstance().ResetCaches();
    ASSERT_TRUE(CRZClient::GetInstance().GetMyStatus() == 0 || CRZClient::GetInstance().GetMyStatus() == 14);
    Show(Notice(0, u"공지", u"http://www.zelvo.invalid/notice"));
    LeftClick();
    EXPECT_EQ(AskedSinceMark(CRZGetUrlExFunc::kCode), nullptr);
    EXPECT_EQ(opened, (std::vector<std::string> { "http://www.zelvo.invalid/notice" }));
}

TEST_F(InfoPanelClicks, ARightClickCountsAndShowsTheNextNotice)
{
    w.Portal({ Notice(0, u"첫째"), Notice(1, u"둘째") });
    MarkRequests();
    w.screen.screen.display.Click(w.At(40, 5), os::MouseButton::Right);
    ASSERT_TRUE(w.Advance(0));
    EXPECT_EQ(w.Shown(), u"둘째");
    EXPECT_TRUE(opened.empty());
    const auto stat = AskedSinceMark(CRZSetStatInfoFunc::kCode);
    ASSERT_NE(stat, nullptr);
    EXPECT_EQ(static_cast<const CRZSetStatInfoFunc&>(*stat).m_words[0], 24u);
}

} // namespace
