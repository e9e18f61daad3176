// The game and advertising toasts end to end: requests through the toast queue to the
// main view's commands 107 and 108, the toast windows on the headless display, their
// animations on the virtual clock, their clicks, and the friends' events and custom
// notices that raise them.
#include "core/test_controls.h"
#include "os/gfx/bitmap.h"
#include "os/gfx/image.h"
#include "os/shell/launch.h"
#include "os/sync/wait.h"
#include "os/ui/system.h"
#include "portal/ad_toast.h"
#include "portal/game_descriptor.h"
#include "portal/game_toast.h"
#include "portal/hot_clip_manager.h"
#include "portal/portal_services.h"
#include "portal/toast_holder.h"
#include "portal/toast_show_manager.h"
#include "protocol/messenger_events.h"
#include "protocol/session_requests.h"
#include "protocol/utility_requests.h"
#include "shell/app_utilities.h"
#include "shell/options.h"
#include "shell/url_table.h"
#include "shell/web_launcher.h"
#include "skin/controls/label_ctrl.h"
#include "skin/host_ctrl.h"
#include "testing/http_server.h"
#include "testing/test_support.h"
#include "views/main/tests/main_window_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>

namespace {

using namespace mainwindowtest;

constexpr uint32_t kRacing = 0x17005;
constexpr uint32_t kFarm = 0x12101; // no friend-information page
constexpr int32_t kGameWidth = 250;
constexpr int32_t kGameHeight = 112;
constexpr int32_t kAdWidth = 260;
constexpr int32_t kAdHeight = 196;

CRZFriendInfoRecord Friend(const char16_t* id, uint32_t gameCode, uint32_t flags = 0)
{
    CRZFriendInfoRecord record;
    RZCopyWide(record.m_loginId, id);
    RZCopyWide(record.m_nickname, id);
    record.m_key.m_serial = CRZSerial64(0x1234, 0);
    record.m_key.m_ownerGameCode = gameCode;
    record.m_key.m_gameCode = gameCode;
    record.m_stateFlags = flags;
    record.m_status = 10;
    return record;
}

// A picture of one colour, as a promotion's image.
std::shared_ptr<const os::Image> Picture(int width, int height, os::Argb color)
{
    os::Bitmap bitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.Row(y)[x] = color;
    bitmap.MarkDirty();
    return os::Image::FromBitmap(std::move(bitmap));
}

// The colour channels of two pixels differ by at most `tolerance` each.
bool Near(uint32_t a, uint32_t b, int tolerance = 12)
{
    for (int shift : { 0, 8, 16, 24 })
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

class ToastWindowTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        InstallPortalServices();
        m_browser = std::make_unique<BrowserRecorder>();
        std::filesystem::create_directories(zqtest::BuildDir() / "skin_snapshots");
    }
    void TearDown() override
    {
        MainWindowTest::TearDown();
        RemovePortalServices();
        m_browser.reset();
    }

    void LogIn()
    {
        Start();
        SubmitLogin(kDemoId, kDemoPassword);
        ASSERT_EQ(LoginView(), nullptr);
        m_display.AdvanceTime(600);
        Settle();
    }
    // Lets the virtual clock run in steps of the toasts' animation frames.
    void Run(uint32_t ms)
    {
        for (uint32_t passed = 0; passed < ms; passed += 30) {
            m_display.AdvanceTime(std::min<uint32_t>(30, ms - passed));
            Settle();
        }
    }
    // The toast queue's worker and a modal box's thread work beside the main frame's:
    // waits (bounded, real time) until the condition holds.
    bool WaitUntil(const std::function<bool()>& condition)
    {
        const auto limit = std::chrono::steady_clock::now() + zqtest::kHangCeiling;
        while (std::chrono::steady_clock::now() < limit) {
            zqcore::WaitIdle();
            Settle();
            if (condition())
                return true;
            std::this_thread::yield();
        }
        return false;
    }
    // Until that many toast windows are open.
    bool WaitForToasts(size_t count)
    {
        return WaitUntil([count] { return CRZToastHolderWnd::OpenWindows().size() >= count; });
    }
    std::vector<os::WindowId> Toasts() { return CRZToastHolderWnd::OpenWindows(); }
    os::Rect Work() { return os::GetMonitors().front().work; }

    void ShowGame(int32_t kind, const char16_t* name, const char16_t* line1, const char16_t* line2,
        CSkinCtrl* gameImage, RZGameToastData data = {})
    {
        ShowGameToast(kind, name, line1, line2, u"", gameImage, nullptr, std::move(data));
    }
    // Runs on the main frame's thread with the pane of a game toast window.
    void OnGamePane(os::WindowId window, const std::function<void(CRZGameToastPane&)>& work)
    {
        OnMain([&] {
            auto* holder = dynamic_cast<CRZGameToastHolderWnd*>(CRZToastHolderWnd::Find(window));
            ASSERT_NE(holder, nullptr);
            ASSERT_NE(holder->GetView().GetPane(), nullptr);
            work(*holder->GetView().GetPane());
        });
    }
    void OnAdPane(os::WindowId window, const std::function<void(CRZAdToastPane&)>& work)
    {
        OnMain([&] {
            auto* holder = dynamic_cast<CRZAdToastHolderWnd*>(CRZToastHolderWnd::Find(window));
            ASSERT_NE(holder, nullptr);
            ASSERT_NE(holder->GetView().GetPane(), nullptr);
            work(*holder->GetView().GetPane());
        });
    }
    std::string Text(CSkinCtrl& pane, const char16_t* path) { return TextOf(&pane, path); }
    // A point on the toast's card, away from its buttons.
    os::Point CardPoint(os::WindowId window)
    {
        const os::Rect rect = os::GetWindowRect(window);
        return { rect.left + 60, rect.top + 70 };
    }
    std::vector<std::string> Spawned() { return m_browser->Spawned(); }
    // A click as the user makes it, on the middle of the advertising toast's button.
    void ClickButton(os::WindowId toast, const char16_t* name)
    {
        std::optional<os::Point> at;
        OnAdPane(toast, [&](CRZAdToastPane& pane) {
            CSkinCtrl* button = pane.FindChild(name);
            const CSkinHostCtrl* host = pane.GetHost();
            if (button && host && host->GetWindowHandle()) {
                const CSkinRect r = button->GetRect();
                at = os::ClientToScreen(host->GetWindowHandle(), { r.x + r.width / 2, r.y + r.height / 2 });
            }
        });
        ASSERT_TRUE(at.has_value()) << os::Utf16ToUtf8(name);
        m_display.Click(*at);
        Settle();
    }

    std::unique_ptr<BrowserRecorder> m_browser;
};

// A game toast reaches the main view through the queue, opens at the corner of the work
// area without taking the foreground or the focus, shows its texts once its band has
// risen and its card slid in, holds ten seconds and collapses onto its bottom edge.
TEST_F(ToastWindowTest, AGameToastOpensQuietlyShowsItsTextsAndCollapses)
{
    LogIn();
    const os::WindowId foreground = os::GetForegroundWindow();
    const os::WindowId focus = os::GetFocus();
    ShowGame(3, u"racer@레이싱", u"님께서 ", u"레벨업 하셨습니다.", GetGameToastImage(kRacing),
        { std::make_unique<CRZFriendInfoRecord>(Friend(u"racer", kRacing)), std::nullopt });
    ASSERT_TRUE(WaitForToasts(1));
    const os::WindowId toast = Toasts().front();
    const os::Rect work = Work();
    EXPECT_TRUE(os::IsWindowVisible(toast));
    EXPECT_EQ(os::GetZBand(toast), os::ZBand::Topmost);
    EXPECT_EQ(os::GetWindowRect(toast),
        (os::Rect { work.right - kGameWidth, work.bottom - kGameHeight, work.right, work.bottom }));
    EXPECT_EQ(os::GetForegroundWindow(), foreground) << "the toast takes no foreground";
    EXPECT_EQ(os::GetFocus(), focus) << "nor the focus";
    EXPECT_EQ(Manager().OpenGameToasts().load(), 1);

    OnGamePane(toast, [&](CRZGameToastPane& pane) {
        EXPECT_FALSE(Shown(&pane, u"img_panel_bg")) << "the card waits for the band to rise";
    });
    Run(700);
    OnGamePane(toast, [&](CRZGameToastPane& pane) {
        EXPECT_TRUE(Shown(&pane, u"img_panel_bg"));
        EXPECT_TRUE(Shown(&pane, u"btn_close"));
        EXPECT_EQ(Text(pane, u"img_panel_bg.txt_name"), "racer@레이싱");
        EXPECT_EQ(Text(pane, u"img_panel_bg.txt_line1"), "님께서 ");
        EXPECT_EQ(Text(pane, u"img_panel_bg.txt_line2"), "레벨업 하셨습니다.");
        ASSERT_NE(pane.GetEventImage(), nullptr) << "a level-up shows its mark";
        EXPECT_EQ(pane.GetEventImage()->GetName(), u"img_toast_levelup");
        CSkinCtrl* panel = pane.FindChild(u"img_panel_bg");
        EXPECT_EQ(panel->GetRect().x, pane.GetRect().x) << "the card slid all the way in";
        EXPECT_EQ(panel->FindChild(u"txt_line1")->GetRect().x - panel->GetRect().x, 48) << "beside the mark";
    });
    const os::Bitmap screen = m_display.Snapshot();
    EXPECT_TRUE(m_display.SaveSnapshot(zqtest::BuildDir() / "skin_snapshots" / "toast_game.png"));
    const os::Rect rect = os::GetWindowRect(toast);
    EXPECT_TRUE(Near(screen.Row(rect.top + 30)[rect.left + 12], 0xFFF59A23)) << "the game's band on top";
    EXPECT_TRUE(Near(screen.Row(rect.top + 60)[rect.left + 200], 0xFFFFFFFF)) << "the white card below it";

    Run(10'000 - 700 + 450); // the hold began as the card came to rest, 600 ms in
    EXPECT_EQ(os::GetWindowRect(toast).Height(), kGameHeight) << "still held";
    Run(300);
    const os::Rect half = os::GetWindowRect(toast);
    EXPECT_EQ(half.bottom, work.bottom) << "the collapse keeps the bottom edge";
    EXPECT_LT(half.Height(), kGameHeight);
    EXPECT_GT(half.Height(), 0);
    Run(300);
    EXPECT_TRUE(Toasts().empty());
    EXPECT_EQ(Manager().OpenGameToasts().load(), 0);
}

// Toasts stack upwards from the corner and start again there when the next would leave
// the top of the work area; an eighth toast while seven are open closes at once.
TEST_F(ToastWindowTest, GameToastsStackAndStopAtSeven)
{
    m_display.SetMonitors({ { { 0, 0, 800, 600 }, { 0, 0, 800, 300 }, true } });
    LogIn();
    for (int i = 0; i < 3; ++i)
        ShowGame(7, u"notice@젤보", u"line", u"", nullptr);
    ASSERT_TRUE(WaitForToasts(3));
    std::vector<int32_t> tops;
    for (os::WindowId toast : Toasts())
        tops.push_back(os::GetWindowRect(toast).top);
    EXPECT_EQ(tops, (std::vector<int32_t> { 300 - kGameHeight, 300 - 2 * kGameHeight, 300 - kGameHeight }));

    m_display.SetMonitors({ { { 0, 0, 1600, 1200 }, { 0, 0, 1600, 1200 }, true } });
    for (int i = 0; i < 5; ++i)
        ShowGame(7, u"notice@젤보", u"line", u"", nullptr);
    ASSERT_TRUE(WaitForToasts(7));
    Run(30); // the eighth's close goes through its queue
    EXPECT_EQ(Toasts().size(), 7u);
    EXPECT_EQ(Manager().OpenGameToasts().load(), 7);

    os::Post(Toasts().front(), os::kMsgClose);
    Settle();
    EXPECT_EQ(Manager().OpenGameToasts().load(), 6);
    ShowGame(7, u"notice@젤보", u"line", u"", nullptr);
    ASSERT_TRUE(WaitForToasts(7));
    EXPECT_EQ(Manager().OpenGameToasts().load(), 7) << "room again once one closed";
}

// A click acts on what the toast is about and closes it; the hover underlines the texts
// of the friend and chat toasts only.
TEST_F(ToastWindowTest, AClickActsOnTheFriendOrTheChatAndCloses)
{
    LogIn();
    struct Case {
        const char* what;
        int32_t kind;
        CRZFriendInfoRecord friendRecord;
        std::optional<uint32_t> chatKey;
        bool underlines;
        uint32_t request; // the core request the click sends, 0 for none
        std::string box; // the box it shows
        std::string journal; // what a stand-in window notes
    } const cases[] = {
        { "login: a chat", 1, Friend(u"dohyun", kRZHomePortalGameCode), std::nullopt, true,
            CRZRequestChatSessionExFunc::kCode, "", "" },
        { "login of a blocked friend: a box", 1, Friend(u"dohyun", kRZHomePortalGameCode, 1), std::nullopt, true, 0,
            "차단된 친구와는 대화할 수 없습니다.", "" },
        { "first message: the chat window", 2, {}, 77u, true, 0, "", "chat key 77" },
        { "level-up in a game without a page: nothing", 3, Friend(u"farmer", kFarm), std::nullopt, false, 0, "", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t requests = zqcore::Requests().size();
        RZGameToastData data;
        if (c.friendRecord.m_loginId[0])
            data.friendRecord = std::make_unique<CRZFriendInfoRecord>(c.friendRecord);
        data.chatSerialKey = c.chatKey;
        ShowGame(c.kind, u"name", u"line 1", u"line 2", nullptr, std::move(data));
        ASSERT_TRUE(WaitForToasts(1));
        const os::WindowId toast = Toasts().front();
        Run(700);
        m_display.MouseMove(CardPoint(toast));
        Settle();
        OnGamePane(toast, [&](CRZGameToastPane& pane) {
            const auto* line = pane.FindChild(u"img_panel_bg")->FindChild<CSkinTextCtrl>(u"txt_line2");
            EXPECT_EQ((line->GetFont().Style() & os::FontStyleUnderline) != 0, c.underlines);
        });
        m_display.Click(CardPoint(toast));
        Settle();
        if (!c.box.empty()) {
            EXPECT_EQ(AnswerBox(), c.box);
        }
        EXPECT_TRUE(WaitUntil([this] { return Toasts().empty(); })) << "the click closed it";
        std::vector<uint32_t> sent;
        for (size_t i = requests; i < zqcore::Requests().size(); ++i)
            if (zqcore::Requests()[i].code == CRZRequestChatSessionExFunc::kCode)
                sent.push_back(zqcore::Requests()[i].code);
        EXPECT_EQ(sent.size(), c.request ? 1u : 0u);
        if (!c.journal.empty()) {
            EXPECT_TRUE(shelltest::TheJournal().Saw(c.journal));
        }
        m_display.MouseMove({ 0, 0 });
        Settle();
    }
    EXPECT_EQ(Manager().OpenGameToasts().load(), 0);
}

// An advertising toast slides up from the corner, shows the promotion's picture, logs
// its closing on the portal's web log and closes; an event promotion shows its own close
// button, and a click on the picture opens the promotion's page.
TEST_F(ToastWindowTest, AnAdvertisingToastSlidesInLogsItsCloseAndOpensItsPage)
{
    zqtest::LoopbackPort port;
    SetEnvForTest("ZQ_WEB_URL", port.HostPort());
    zqtest::HttpServer web(port);
    web.RouteOthers([](const zqtest::HttpRecord&) { return zqtest::HttpReply {}; });
    LogIn();
    // The login asked the same host for its hot clips.
    CRZHotClipManager::GetInstance().WaitForLoad();
    const size_t before = web.Requests().size();
    const os::WindowId foreground = os::GetForegroundWindow();
    const os::Rect work = Work();

    auto request = std::make_unique<RZAdToastRequest>();
    request->kind = 1;
    request->image = Picture(236, 172, 0xFF2E9E5B);
    request->link = u"http://web.example/promotion";
    request->closeLogParameter = u"promo7&x=1";
    CRZToastShowManager::GetInstance().Enqueue(std::move(request));
    ASSERT_TRUE(WaitForToasts(1));
    os::WindowId toast = Toasts().front();
    EXPECT_EQ(os::GetWindowRect(toast).Height(), 0) << "it starts below the bottom edge";
    EXPECT_EQ(os::GetForegroundWindow(), foreground);
    EXPECT_EQ(Manager().OpenAdToasts().load(), 1);
    Run(330);
    EXPECT_EQ(os::GetWindowRect(toast),
        (os::Rect { work.right - kAdWidth, work.bottom - kAdHeight, work.right, work.bottom }));
    OnAdPane(toast, [&](CRZAdToastPane& pane) {
        EXPECT_TRUE(Shown(&pane, u"btn_close"));
        EXPECT_FALSE(Shown(&pane, u"btn_close_event"));
    });
    const os::Bitmap screen = m_display.Snapshot();
    EXPECT_TRUE(m_display.SaveSnapshot(zqtest::BuildDir() / "skin_snapshots" / "toast_ad.png"));
    const os::Rect rect = os::GetWindowRect(toast);
    EXPECT_TRUE(Near(screen.Row(rect.top + 100)[rect.left + 100], 0xFF2E9E5B)) << "the promotion's picture";

    OnAdPane(toast, [&](CRZAdToastPane& pane) { pane.OnNotify(kSkinNotifyClicked, pane.FindChild(u"btn_close"), 0); });
    Settle();
    EXPECT_TRUE(Toasts().empty());
    EXPECT_EQ(Manager().OpenAdToasts().load(), 0);
    ASSERT_TRUE(web.WaitForRequests(before + 1));
    EXPECT_EQ(web.Requests()[before].path, "/quil/viviroz/addlog_3.aspx");
    EXPECT_EQ(web.Requests()[before].query, "ST=zelvo&PS=quil&BN=promo7%26x%3D1") << "one value, whatever it holds";

    // An event promotion shows its own close button, which closes it and logs that too.
    request = std::make_unique<RZAdToastRequest>();
    request->kind = 2;
    request->image = Picture(236, 172, 0xFF2E9E5B);
    request->link = u"http://web.example/event";
    request->closeLogParameter = u"event9";
    CRZToastShowManager::GetInstance().Enqueue(std::move(request));
    ASSERT_TRUE(WaitForToasts(1));
    toast = Toasts().front();
    Run(330);
    OnAdPane(toast, [&](CRZAdToastPane& pane) {
        EXPECT_FALSE(Shown(&pane, u"btn_close"));
        EXPECT_TRUE(Shown(&pane, u"btn_close_event"));
    });
    ClickButton(toast, u"btn_close_event");
    EXPECT_TRUE(WaitUntil([this] { return Toasts().empty(); })) << "its close button closed it";
    ASSERT_TRUE(web.WaitForRequests(before + 2));
    EXPECT_EQ(web.Requests()[before + 1].query, "ST=zelvo&PS=quil&BN=event9");

    // A click on the picture, even while it still slides in, opens the promotion's page.
    // Only the portal's own pages are completed by the core with the user's login: a
    // promotion of another site opens as it is, and the core never sees its address.
    const struct {
        const char16_t* link;
        bool completed;
    } links[] = { { u"http://web.example/event?id=3", false }, { u"http://www.zelvo.invalid/event?id=3", true } };
    for (const auto& l : links) {
        SCOPED_TRACE(os::Utf16ToUtf8(l.link));
        request = std::make_unique<RZAdToastRequest>();
        request->kind = 2;
        request->image = Picture(236, 172, 0xFF2E9E5B);
        request->link = l.link;
        const size_t spawned = Spawned().size();
        const size_t coreBefore = zqcore::Requests().size();
        CRZToastShowManager::GetInstance().Enqueue(std::move(request));
        ASSERT_TRUE(WaitForToasts(1));
        toast = Toasts().front();
        Run(150);
        const os::Rect sliding = os::GetWindowRect(toast);
        m_display.Click({ sliding.left + 100, sliding.bottom - 30 });
        Settle();
        EXPECT_TRUE(Toasts().empty());
        ASSERT_EQ(Spawned().size(), spawned + 1);
        EXPECT_NE(Spawned().back().find(os::Utf16ToUtf8(l.link).substr(7)), std::string::npos) << Spawned().back();
        size_t completions = 0;
        const std::vector<zqcore::RZRecordedRequest> requests = zqcore::Requests();
        for (size_t i = coreBefore; i < requests.size(); ++i)
            completions += requests[i].code == CRZGetUrlExFunc::kCode;
        EXPECT_EQ(completions, l.completed ? 1u : 0u);
    }
    EXPECT_EQ(web.Requests().size(), before + 2) << "no log without a parameter";

    // Left alone, one slides out after eight seconds.
    request = std::make_unique<RZAdToastRequest>();
    CRZToastShowManager::GetInstance().Enqueue(std::move(request));
    ASSERT_TRUE(WaitForToasts(1));
    Run(330 + 8000 + 330);
    EXPECT_TRUE(Toasts().empty());
    EXPECT_EQ(Manager().OpenAdToasts().load(), 0);
}

// A friend's login toasts only after the first ten seconds of the own login; a custom
// notice of kind 7 toasts its lines with the clear mark.
// The slide keeps to the corner the toast was placed at, whatever the window system
// reports of its window meanwhile: the desktop's reports come later and may differ, and
// read back frame after frame they walked the toast off the bottom of the screen.
TEST_F(ToastWindowTest, AToastSlidesInAtItsCornerWhateverTheWindowSystemReports)
{
    LogIn();
    const os::Rect work = Work();
    auto request = std::make_unique<RZAdToastRequest>();
    request->kind = 1;
    request->image = Picture(236, 172, 0xFF2E9E5B);
    CRZToastShowManager::GetInstance().Enqueue(std::move(request));
    ASSERT_TRUE(WaitForToasts(1));
    const os::WindowId toast = Toasts().front();
    Run(90);
    // As a late report of the window manager would have it: some rows lower.
    os::Rect reported = os::GetWindowRect(toast);
    reported.top += 40;
    reported.bottom += 40;
    os::MoveWindow(toast, reported);
    Run(330);
    EXPECT_EQ(os::GetWindowRect(toast),
        (os::Rect { work.right - kAdWidth, work.bottom - kAdHeight, work.right, work.bottom }));
    OnAdPane(toast, [&](CRZAdToastPane& pane) { pane.OnNotify(kSkinNotifyClicked, pane.FindChild(u"btn_close"), 0); });
    Settle();
    EXPECT_TRUE(Toasts().empty());
}

// A logout takes the toasts of the login with it: one on its way to the screen (posted to
// the main window's thread, not open yet) never opens, and those on the screen close, of
// either kind. The next login's toasts show as ever.
TEST_F(ToastWindowTest, TheToastsGoWithTheLogout)
{
    LogIn();
    const os::WindowId view = MainView()->GetHandle();
    os::Event busy;
    os::Event free;
    ASSERT_TRUE(os::PostToOwnerThread(view, [&] {
        busy.Set();
        free.Wait(os::kInfinite);
        os::Send(view, WM_RZ_MAINCOMMAND, RZCMD_LOGOUT, 0);
    }));
    ASSERT_TRUE(busy.Wait(os::kInfinite));
    ShowGame(7, u"notice@젤보", u"line", u"", nullptr);
    const auto limit = std::chrono::steady_clock::now() + zqtest::kHangCeiling;
    while (CRZToastShowManager::GetInstance().GetQueuedCount() != 0 && std::chrono::steady_clock::now() < limit)
        std::this_thread::yield();
    ASSERT_EQ(CRZToastShowManager::GetInstance().GetQueuedCount(), 0u) << "posted to the busy window's thread";
    free.Set();
    Run(300);
    EXPECT_TRUE(Toasts().empty()) << "the toast on its way at the logout";
    EXPECT_EQ(Manager().OpenGameToasts().load(), 0);

    const auto logInAgain = [&] {
        PostCommand(RZCMD_LOGIN);
        SubmitLogin(kDemoId, kDemoPassword);
        ASSERT_EQ(LoginView(), nullptr);
    };
    logInAgain();
    ShowGame(7, u"notice@젤보", u"line", u"", nullptr);
    ShowGame(7, u"notice@젤보", u"line", u"", nullptr);
    ASSERT_TRUE(WaitForToasts(2)) << "the next login's toasts";
    PostCommand(RZCMD_LOGOUT);
    EXPECT_TRUE(Toasts().empty()) << "the game toasts on the screen at the logout";
    EXPECT_EQ(Manager().OpenGameToasts().load(), 0);

    logInAgain();
    auto ad = std::make_unique<RZAdToastRequest>();
    ad->image = Picture(236, 172, 0xFF2E9E5B);
    CRZToastShowManager::GetInstance().Enqueue(std::move(ad));
    ASSERT_TRUE(WaitForToasts(1));
    PostCommand(RZCMD_LOGOUT);
    EXPECT_TRUE(Toasts().empty()) << "the advertising toast on the screen at the logout";
    EXPECT_EQ(Manager().OpenAdToasts().load(), 0);
}

TEST_F(ToastWindowTest, FriendEventsAndCustomNoticesRaiseToasts)
{
    LogIn();
    ASSERT_TRUE(zqcore::SetFriendStatus(u"dohyun", 10));
    zqcore::WaitIdle();
    Settle();
    // The queue keeps its order: a toast queued after the event's shows alone.
    ShowGame(8, u"marker", u"", u"", nullptr);
    ASSERT_TRUE(WaitForToasts(1));
    Settle();
    ASSERT_EQ(Toasts().size(), 1u);
    OnGamePane(Toasts().front(),
        [&](CRZGameToastPane& pane) { EXPECT_EQ(pane.GetKind(), 8) << "quiet just after the login"; });
    os::Post(Toasts().front(), os::kMsgClose);
    Settle();
    ASSERT_TRUE(zqcore::SetFriendStatus(u"dohyun", 14));
    zqcore::WaitIdle();
    Settle();
    Run(10'000);
    ASSERT_TRUE(zqcore::SetFriendStatus(u"dohyun", 10));
    ASSERT_TRUE(WaitForToasts(1));
    Run(700);
    OnGamePane(Toasts().front(), [&](CRZGameToastPane& pane) {
        EXPECT_EQ(pane.GetKind(), 1);
        EXPECT_EQ(Text(pane, u"img_panel_bg.txt_name").rfind("dohyun@", 0), 0u);
        EXPECT_EQ(Text(pane, u"img_panel_bg.txt_line1"), "님이");
        EXPECT_EQ(Text(pane, u"img_panel_bg.txt_line2"), "로그인 하셨습니다.");
    });
    os::Post(Toasts().front(), os::kMsgClose);
    Settle();

    CRZCustomNotifyRecord notice;
    notice.m_kind = 7;
    notice.m_gameCode = kRacing;
    RZCopyWide(notice.m_senderId, u"racer");
    RZCopyWide(notice.m_notifyText, u"던전을\n\n클리어 했습니다.");
    zqcore::InjectEvent(CRZCustomNotifyEvent(notice));
    ASSERT_TRUE(WaitForToasts(1));
    Run(700);
    OnGamePane(Toasts().front(), [&](CRZGameToastPane& pane) {
        EXPECT_EQ(pane.GetKind(), 7);
        EXPECT_EQ(Text(pane, u"img_panel_bg.txt_line1"), "던전을");
        EXPECT_EQ(Text(pane, u"img_panel_bg.txt_line2"), "클리어 했습니다.") << "the blank line is skipped";
        ASSERT_NE(pane.GetEventImage(), nullptr);
        EXPECT_EQ(pane.GetEventImage()->GetName(), u"img_toast_clear");
    });
}

// A friend's login toasts when his own game key is the shown one: an entry of the shown
// list whose friend is there as another identity of the game logs in quietly.
TEST_F(ToastWindowTest, ALoginToastsOnlyForTheShownGameKey)
{
    RZWorld world = zqcore::GetWorld();
    RZWorldFriend other { u"nabi", 100020, u"나비" };
    other.m_characterKey = 2; // in our portal list, as his second portal identity
    world.m_friends.push_back(other);
    zqcore::SetWorld(world);
    LogIn();
    Run(10'000);
    // In order: had the other identity toasted, its toast would come first.
    ASSERT_TRUE(zqcore::SetFriendStatus(u"nabi", 10));
    ASSERT_TRUE(zqcore::SetFriendStatus(u"dohyun", 10));
    ASSERT_TRUE(WaitForToasts(1));
    Run(700);
    ASSERT_EQ(Toasts().size(), 1u);
    OnGamePane(Toasts().front(), [&](CRZGameToastPane& pane) {
        EXPECT_EQ(pane.GetKind(), 1);
        EXPECT_EQ(Text(pane, u"img_panel_bg.txt_name").rfind("dohyun@", 0), 0u);
    });
}

} // namespace
