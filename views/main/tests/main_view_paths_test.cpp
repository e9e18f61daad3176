// The main view's paths that a person meets only now and then: the messenger's rarer
// events, the game start and its end, the statistics the portal asks for, the logout
// page, the tray's double-click time, the minimise button's fade, the notice button and
// the login window brought forward. The real views on the headless display, the frame
// threads of the shell, and the stand-in core's demo world.
#include "client/client.h"
#include "core/portal_demo.h"
#include "core/test_controls.h"
#include "os/base/clock.h"
#include "os/display/display.h"
#include "os/sync/thread.h"
#include "os/text/encoding.h"
#include "os/text/format.h"
#include "os/ui/input.h"
#include "os/ui/message_queue.h"
#include "os/ui/window.h"
#include "platform/helpers.h"
#include "portal/ad_toast_manager.h"
#include "portal/game_select_ctrl.h"
#include "portal/info_panel_ctrl.h"
#include "protocol/game_catalogue.h"
#include "protocol/messenger_events.h"
#include "protocol/my_info_requests.h"
#include "protocol/status.h"
#include "shell/message_pool.h"
#include "shell/options.h"
#include "shell/shell_services.h"
#include "skin/controls/button_ctrl.h"
#include "skin/host_ctrl.h"
#include "stream/records/note_records.h"
#include "stream/wide_text.h"
#include "testing/http_server.h"
#include "testing/test_support.h"
#include "views/main/logout_page.h"
#include "views/main/main_commands.h"
#include "views/main/main_pane.h"
#include "views/main/main_view.h"
#include "views/main/tests/main_window_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace mainwindowtest;

// The legend, whose account has two characters; the farm, the first game after a login.
constexpr uint32_t kLegend = 0x1200B;
constexpr uint32_t kFarm = 0x12101;
constexpr char kAdListPath[] = "/quil/app/QuilToastPromotionPanelForApp.aspx";

class MainViewPaths : public MainWindowTest {
protected:
    // Logged in, the window's fade-in over (a window still fading lets clicks through).
    void LogIn()
    {
        Start();
        SubmitLogin(kDemoId, kDemoPassword);
        ASSERT_EQ(LoginView(), nullptr);
        m_display.AdvanceTime(1'000);
        Settle();
    }
    // The event from the core, handled (and what it sent back handled too).
    void Deliver(const CRZEvent& event)
    {
        zqcore::InjectEvent(event);
        zqcore::WaitIdle();
        Settle();
        zqcore::WaitIdle();
        Settle();
    }
    void OnPane(const std::function<void(CRZMainPane&)>& work)
    {
        OnMain([&] { work(*MainView()->GetPane()); });
    }
    // The pane's control of that name, at any depth.
    static CSkinCtrl* Find(const CSkinCtrl& parent, std::u16string_view name)
    {
        if (CSkinCtrl* control = parent.FindChild(name))
            return control;
        for (const std::unique_ptr<CSkinCtrl>& child : parent.Children())
            if (CSkinCtrl* control = Find(*child, name))
                return control;
        return nullptr;
    }
    // A click on the pane's control, through the screen.
    void ClickControl(const char16_t* name)
    {
        CSkinRect at;
        bool found = false;
        OnPane([&](CRZMainPane& pane) {
            if (CSkinCtrl* control = Find(pane, name)) {
                at = control->GetRect();
                found = true;
            }
        });
        ASSERT_TRUE(found) << os::Utf16ToUtf8(name);
        const os::Point origin = os::ClientToScreen(MainView()->GetHandle(), { 0, 0 });
        const os::Point point { origin.x + at.x + at.width / 2, origin.y + at.y + at.height / 2 };
        m_display.MouseMove(point);
        Settle();
        m_display.Click(point);
        Settle();
        zqcore::WaitIdle();
        Settle();
    }
    // Turns the selector to the game, as a remembered choice does.
    void ChooseGame(uint32_t code)
    {
        OnPane([&](CRZMainPane& pane) {
            SetLocalInt(kLocalIntLastGame, static_cast<int32_t>(code));
            pane.GetGameSelector()->SelectSavedGame();
        });
        ASSERT_TRUE(AdvanceUntil(
            [&] {
                uint32_t current = 0;
                OnPane([&](CRZMainPane& pane) { current = pane.GetCurrentGameCode(); });
                return current == code;
            },
            5'000));
        m_display.AdvanceTime(1'000);
        Settle();
    }
    uint32_t TrayIcon()
    {
        uint32_t icon = 0;
        OnPane([&](CRZMainPane& pane) { icon = pane.GetTrayIconId(); });
        return icon;
    }
    // The tray's animation runs its course.
    void LetTheTrayRest()
    {
        m_display.AdvanceTime(200 * 16);
        Settle();
    }
    // The local time so many days from now, as the advertising date is stored.
    static std::u16string DaysAhead(int days)
    {
        const int64_t now = os::FromCalendar(os::LocalTime()).value_or(0);
        return FormatDateTime(os::ToCalendar(now + int64_t { days } * 24 * 60 * 60 * 1000));
    }
};

CRZNoteInfo2Record NoteOfType(uint32_t type)
{
    CRZNoteInfo2Record note;
    note.m_noteSerial = 9000 + type;
    note.m_type = type;
    RZCopyWide(note.m_noteText, u"안녕");
    return note;
}

// The messenger's rarer events, each with what the user sees of it, in turn on one window:
// boxes for the server's and the portal's own messages of the kinds meant for the user, the
// window brought back, the advertising list loaded only when its stored date is not near,
// minimise-all undone for a game, the tray blinking and the note button for a note, a
// character chosen from a menu, and, logged out by the core, the connection's end told or
// not told by its code.
TEST_F(MainViewPaths, EachEventHasTheEffectTheUserExpects)
{
    zqtest::LoopbackPort port;
    SetEnvForTest("ZQ_WEB_URL", port.HostPort());
    zqtest::HttpServer web(port);
    // A serial with a high half: the login key that a connection-loss report carries.
    RZWorld world = zqcore::GetWorld();
    world.m_serial = (uint64_t { 7 } << 32) | 100001;
    zqcore::SetWorld(world);
    SetOptionFlag(kOptionNoteMessage, 0);
    SetOptionFlag(kOptionGiftMessage, 0);
    LogIn();
    ASSERT_EQ(MainView()->GetLoginKey(), 7u);
    const auto adListLoads = [&] {
        CRZAdToastManager::GetInstance().WaitForWorker();
        size_t loads = 0;
        for (const zqtest::HttpRecord& request : web.Requests())
            loads += request.path == kAdListPath ? 1 : 0;
        return loads;
    };
    const auto message = [](uint32_t kind, const char16_t* text) { return CRZServerMessageRecord(kind, text); };
    const auto notify = [](uint32_t kind, uint32_t code) {
        CRZNotifyEvent event;
        event.m_notifyKind = kind;
        event.m_notifyCode = code;
        return event;
    };
    const auto noteButtonBlinks = [&] {
        int toggled = 0;
        OnPane([&](CRZMainPane& pane) {
            if (auto* button = pane.FindChild<CSkinButtonCtrl>(u"btn_msg"))
                toggled = button->IsToggled();
        });
        return toggled != 0;
    };
    const auto loggedOutByTheCore = [] {
        auto reply = std::make_shared<CRZGetMyInfoFunc>();
        reply->m_info.m_status = StatusWord(RZStatus::LoggedOut);
        zqcore::Script(CRZGetMyInfoFunc::kCode, { .reply = reply });
    };
    const std::string networkText
        = "프록시,사설네트워크 등의 네트워크 환경으로 로그인이 해제 되었습니다.\n 관리자에게 문의 하시기 바랍니다.";

    struct Row {
        std::string what;
        std::function<void()> act;
        std::string box; // the box it shows, answered; empty: none
        std::function<void()> check;
    };
    const Row rows[] = {
        { "server message 1", [&] { Deliver(CRZServerMessageEvent(message(1, u"점검 안내"))); }, "점검 안내", {} },
        { "server message 4", [&] { Deliver(CRZServerMessageEvent(message(4, u"긴급 공지"))); }, "긴급 공지", {} },
        { "server message 5", [&] { Deliver(CRZServerMessageEvent(message(5, u"보이지 않음"))); }, "", {} },
        { "custom message 2", [&] { Deliver(CRZCustomMessageEvent(message(2, u"이벤트 당첨"))); }, "이벤트 당첨", {} },
        { "custom message 3", [&] { Deliver(CRZCustomMessageEvent(message(3, u"선물 도착"))); }, "선물 도착", {} },
        { "custom message 1", [&] { Deliver(CRZCustomMessageEvent(message(1, u"보이지 않음"))); }, "", {} },
        { "special 2 brings the hidden window back",
            [&] {
                OnMain([] { CRZWindowManager::GetInstance().HideMainFrame(true); });
                ASSERT_FALSE(os::IsWindowVisible(MainWindow()));
                Deliver(CRZSpecialEvent(2, u""));
                m_display.AdvanceTime(1'000);
                Settle();
            },
            "", [&] { EXPECT_TRUE(os::IsWindowVisible(MainWindow())); } },
        { "advertising date 7 days ahead",
            [&] {
                SetOptionString(kOptionAdToastDate, DaysAhead(7).c_str());
                Deliver(notify(1, 0));
            },
            "", [&] { EXPECT_EQ(adListLoads(), 0u) << "a date within 8 days holds the list back"; } },
        { "advertising date 9 days ahead",
            [&] {
                SetOptionString(kOptionAdToastDate, DaysAhead(9).c_str());
                Deliver(notify(1, 0));
            },
            "", [&] { EXPECT_EQ(adListLoads(), 1u) << "a date too far ahead is not believed"; } },
        { "a game ended",
            [&] {
                Deliver(notify(2, 0x10002));
                Deliver(notify(2, kLegend));
            },
            "",
            [&] {
                EXPECT_TRUE(m_display.ShowDesktopRequests().empty())
                    << "the desktop was not shown by this program: nothing to undo";
            } },
        { "a note arrived",
            [&] {
                Deliver(CRZNoteInfoEvent(NoteOfType(1)));
                m_display.AdvanceTime(200);
                Settle();
            },
            "",
            [&] {
                EXPECT_EQ(TrayIcon(), kTrayAnimation[2][0]) << "the note's blink";
                EXPECT_TRUE(noteButtonBlinks());
                LetTheTrayRest();
                EXPECT_EQ(TrayIcon(), static_cast<uint32_t>(kTrayIconOnline));
            } },
        { "a gift arrived",
            [&] {
                Deliver(CRZNoteInfoEvent(NoteOfType(3)));
                m_display.AdvanceTime(200);
                Settle();
            },
            "",
            [&] {
                EXPECT_EQ(TrayIcon(), kTrayAnimation[1][0]) << "the gift's blink";
                LetTheTrayRest();
            } },
        { "command 134 chooses the legend's second character",
            [&] {
                ChooseGame(kLegend);
                std::vector<uint8_t> data = CRZCommandData().U32(kLegend).U32(2).Bytes();
                const os::LParam ticket
                    = CRZMessagePool::GetInstance().StoreTicket(data.data(), static_cast<uint32_t>(data.size()));
                PostCommand(RZCMD_SELECT_CHARACTER, ticket);
            },
            "",
            [&] {
                OnPane([](CRZMainPane& pane) {
                    uint32_t game = 0, character = 0;
                    pane.GetSelectedGameKey(game, character);
                    EXPECT_EQ(game, kLegend);
                    EXPECT_EQ(character, 2u);
                    EXPECT_EQ(os::Utf16ToUtf8(pane.GetCharacterName()), "백호궁수");
                });
            } },
        // Logged out by the core from here on.
        { "authentication closed, 20018",
            [&] {
                loggedOutByTheCore();
                Deliver(CRZAuthConnectionClosedEvent(20018));
            },
            "",
            [&] {
                EXPECT_TRUE(MainLook().loginShown) << "the window turned to the logged-out look";
                EXPECT_EQ(MainView()->GetLoginKey(), 7u) << "nothing reported";
            } },
        { "authentication closed, 20014", [&] { Deliver(CRZAuthConnectionClosedEvent(20014)); }, networkText,
            [&] {
                // Once the box has returned.
                EXPECT_TRUE(AdvanceUntil([&] { return MainView()->GetLoginKey() == 0; }, 0))
                    << "reported, with the login key";
            } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        row.act();
        if (row.box.empty()) {
            EXPECT_TRUE(Manager().FramesOf(kMessageBoxFrames).empty()) << "no box";
        } else {
            EXPECT_EQ(AnswerBox(), row.box);
        }
        if (row.check)
            row.check();
    }
    zqcore::Script(CRZGetMyInfoFunc::kCode, {});

    // The special event of kind 1 ends the program as the user's exit does.
    Deliver(CRZSpecialEvent(1, u""));
    EXPECT_TRUE(AdvanceUntil([&] { return Manager().GetMainFrame() == nullptr; }, 5'000));
    m_run.Join();
    m_running = false;
}

// A game started from the play button minimises every window through the desktop's own
// "show desktop"; the core's word that the game ended brings them back.
TEST_F(MainViewPaths, PlayingShowsTheDesktopUntilTheGameEnds)
{
    LogIn();
    ChooseGame(kFarm);
    ClickControl(u"btn_play");
    EXPECT_EQ(m_display.ShowDesktopRequests(), std::vector<bool> { true });
    m_display.AdvanceTime(zqcore::kRZDemoGameLengthMs);
    Settle();
    zqcore::WaitIdle();
    Settle();
    EXPECT_EQ(m_display.ShowDesktopRequests(), (std::vector<bool> { true, false }));
}

// The demo world switches the statistics on at the login; the core then holds what the
// buttons count.
TEST_F(MainViewPaths, TheStatisticsTheWorldAsksForReachTheCore)
{
    LogIn();
    EXPECT_EQ(GetStatInfoEnabled(), 1u) << "switched on by the attendance at the login";
    const std::vector<zqcore::RZStatistic> snapshot = zqcore::Statistics();
    ASSERT_EQ(snapshot.size(), 3u + kOptionFlagCount + kOptionIntCount) << "the snapshot of the settings";
    ClickControl(u"btn_userlist"); // the friend list's button in the control bar
    const std::vector<zqcore::RZStatistic> after = zqcore::Statistics();
    ASSERT_EQ(after.size(), snapshot.size() + 1);
    EXPECT_EQ(after.back(), (zqcore::RZStatistic { 31, 0x10002, 1, 0 }));
}

// A lost messenger connection asks the portal's login host for its logout page, when a
// host is set; without one nothing is asked.
TEST_F(MainViewPaths, ALostConnectionOpensTheLogoutPage)
{
    zqtest::LoopbackPort port;
    SetEnvForTest(kLoginHostSetting, port.Url("/"));
    zqtest::HttpServer login(port);
    login.Route("/login/page/logout.aspx", zqtest::HttpReply { 200, {}, "ok" });
    LogIn();
    Deliver(CRZMsgConnectionClosedEvent(0));
    ASSERT_TRUE(login.WaitForRequests(1));
    const std::vector<zqtest::HttpRecord> requests = login.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].path, "/login/page/logout.aspx");
    Exit();
    m_running = false;
    EXPECT_EQ(login.Requests().size(), 1u) << "the exit asks for no page";
}

TEST_F(MainViewPaths, ALostConnectionWithoutALoginHostAsksForNothing)
{
    SetEnvForTest(kLoginHostSetting, "");
    zqtest::HttpServer login;
    login.Route("/login/page/logout.aspx", zqtest::HttpReply { 200, {}, "ok" });
    LogIn();
    Deliver(CRZMsgConnectionClosedEvent(0));
    // What a request would have started has ended once the window has.
    Exit();
    m_running = false;
    EXPECT_TRUE(login.Requests().empty());
}

// A login host that never answers holds neither the window nor its exit: each lost
// connection asks for the page beside the requests still waiting, and the exit gives them
// up. A window that waited for the request before would wait out its time-out each time:
// the bound is that many time-outs together and nothing tighter, since a loaded machine
// may be slow at anything.
TEST_F(MainViewPaths, ASilentLoginHostHoldsNeitherTheWindowNorItsExit)
{
    zqtest::LoopbackPort port;
    SetEnvForTest(kLoginHostSetting, port.Url("/"));
    zqtest::HttpServer login(port);
    login.Route("/login/page/logout.aspx", zqtest::HttpReply { .neverAnswer = true });
    LogIn();
    constexpr size_t kCloses = 7;
    const auto start = std::chrono::steady_clock::now();
    // When each request was asked for, at the latest: it cannot give up on its own before
    // its time-out from then.
    std::vector<std::chrono::steady_clock::time_point> asked;
    for (size_t i = 1; i <= kCloses; ++i) {
        asked.push_back(std::chrono::steady_clock::now());
        Deliver(CRZMsgConnectionClosedEvent(0));
        ASSERT_TRUE(login.WaitForRequests(i));
    }
    EXPECT_EQ(Exit(), 2);
    m_running = false;
    const size_t givenUp = FinishLeftLogoutPages();
    // A loaded machine may be slow enough for the first requests to reach their own
    // time-out in the meantime; those asked for less than a time-out before now cannot.
    const auto finished = std::chrono::steady_clock::now();
    const auto stillWaiting = std::ranges::count_if(
        asked, [&](auto at) { return at + std::chrono::milliseconds(CRZLogoutPage::kTimeoutMs) > finished; });
    EXPECT_GE(givenUp, static_cast<size_t>(stillWaiting)) << "given up at the end of their grace";
    EXPECT_LE(givenUp, kCloses);
    EXPECT_LT(
        std::chrono::steady_clock::now() - start, (kCloses - 1) * std::chrono::milliseconds(CRZLogoutPage::kTimeoutMs));
}

// A logout page still on its way when the program ends is not dropped with the main
// window: it goes on once the window is gone, and the program's end waits for it (a
// short while at most), so that it is answered and the portal's web session ends too.
TEST_F(MainViewPaths, ALogoutPageOnItsWayAtTheEndIsStillAnswered)
{
    zqtest::LoopbackPort port;
    SetEnvForTest(kLoginHostSetting, port.Url("/"));
    zqtest::HttpServer login(port);
    std::promise<void> answer;
    std::shared_future<void> answered = answer.get_future().share();
    login.Route("/login/page/logout.aspx", [answered](const zqtest::HttpRecord&) {
        answered.wait_for(zqtest::kHangCeiling);
        return zqtest::HttpReply { 200, {}, "ok" };
    });
    LogIn();
    Deliver(CRZMsgConnectionClosedEvent(0));
    ASSERT_TRUE(login.WaitForRequests(1));
    EXPECT_EQ(Exit(), 2) << "the window went without waiting for the page";
    m_running = false;
    answer.set_value();
    ASSERT_TRUE(login.WaitForAnswers(1));
    EXPECT_EQ(login.UnheardAnswers(), 0u) << "still waited for when its answer came";
    const auto ceiling = static_cast<uint32_t>(std::chrono::milliseconds(zqtest::kHangCeiling).count());
    EXPECT_EQ(FinishLeftLogoutPages(ceiling), 0u) << "answered, not given up";
}

// The game key and the game the main window shows are the main frame's thread's: Debug
// builds stop a call from another thread.
TEST_F(MainViewPaths, TheGameShownIsAskedOnlyOnTheMainFramesThread)
{
#ifdef NDEBUG
    GTEST_SKIP() << "Debug builds check the thread";
#else
    const zqtest::ScopedDeathTestStyle fresh("threadsafe");
    LogIn();
    const auto onAnotherThread = [](const std::function<void()>& call) {
        os::Thread foreign;
        foreign.Start([&] {
            call();
            return 0;
        });
        foreign.Join();
    };
    CRZMainAlphaView* view = MainView(); // the test may hold the frames; another thread may not
    uint32_t game = 0;
    uint32_t character = 0;
    EXPECT_DEATH(onAnotherThread([&] { view->GetCurrentGameCode(); }),
        "CRZMainAlphaView::GetCurrentGameCode on thread [0-9]+ for window [0-9]+");
    EXPECT_DEATH(onAnotherThread([&] { view->GetSelectedGameKey(game, character); }),
        "CRZMainAlphaView::GetSelectedGameKey on thread [0-9]+ for window [0-9]+");
#endif
}

// A single click on the tray icon waits for the double-click time the person set before
// it opens the tray menu.
TEST_F(MainViewPaths, ATrayClickWaitsForTheDoubleClickTimeThePersonSet)
{
    LogIn();
    for (const uint32_t doubleClickMs : { 200u, 900u }) {
        SCOPED_TRACE(doubleClickMs);
        m_display.SetDoubleClickTime(doubleClickMs);
        ClickTrayIcon();
        m_display.AdvanceTime(doubleClickMs - 20);
        Settle();
        EXPECT_FALSE(TrayMenuShown()) << "a second click may still come";
        m_display.AdvanceTime(40);
        Settle();
        EXPECT_TRUE(TrayMenuShown()) << "one click opens the menu";
        CRZShellServices::GetInstance().HidePopupMenus();
        Settle();
    }
}

// The minimise button fades the pane out, then minimises the window; a restore, by
// whatever hand, shows the pane again.
TEST_F(MainViewPaths, TheMinimiseButtonFadesThenMinimises)
{
    LogIn();
    const auto animation = [&] {
        int state = 0;
        OnMain([&] { state = MainView()->GetPane()->GetHost()->GetAnimationState(); });
        return state;
    };
    ClickControl(u"btn_minimize");
    EXPECT_FALSE(os::IsMinimized(MainWindow())) << "not before the fade";
    EXPECT_EQ(animation(), kSkinAnimFadeOut);
    EXPECT_TRUE(AdvanceUntil([&] { return os::IsMinimized(MainWindow()); }, 2'000));
    EXPECT_TRUE(os::IsWindowVisible(MainWindow())) << "minimised, not hidden to the tray";

    // The desktop restores it: the pane fades in again.
    ASSERT_TRUE(os::ShowWindow(MainWindow(), os::ShowCommand::Restore));
    Settle();
    EXPECT_EQ(animation(), kSkinAnimFadeIn);
    m_display.AdvanceTime(1'000);
    Settle();
    EXPECT_EQ(animation(), kSkinAnimNone) << "shown whole";
}

// The notice line's "i" button opens the notice the line shows, as a click on the line does.
TEST_F(MainViewPaths, TheNoticeButtonOpensTheNoticeShown)
{
    BrowserRecorder browser;
    LogIn();
    CRZInfoPanelEntry entry;
    entry.text = u"새 소식";
    entry.link = u"http://notice.test/7";
    OnPane([&](CRZMainPane& pane) {
        auto* panel = pane.FindChild<CRZInfoPanelCtrl>(u"txt_panel");
        ASSERT_NE(panel, nullptr);
        panel->SetEntry(entry);
        panel->StartRotation(false);
    });
    ClickControl(u"btn_notice");
    const std::vector<std::string> pages = browser.Spawned();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0], "http://notice.test/7");
}

// What the screen is told of each window: the band a window had when it changed.
class BandRecorder final : public os::Display {
public:
    explicit BandRecorder(os::Display& screen)
        : m_screen(screen)
        , m_previous(os::InstallDisplay(this))
    {
    }
    ~BandRecorder() override { os::InstallDisplay(m_previous); }

    std::vector<os::ZBand> BandsOf(os::WindowId window)
    {
        std::lock_guard lock(m_lock);
        std::vector<os::ZBand> bands;
        for (const auto& [changed, band] : m_changes)
            if (changed == window)
                bands.push_back(band);
        return bands;
    }

    std::vector<os::MonitorInfo> Monitors() override { return m_screen.Monitors(); }
    void SetCursorShape(os::CursorShape shape) override { m_screen.SetCursorShape(shape); }
    bool SetClipboardText(std::u16string text) override { return m_screen.SetClipboardText(std::move(text)); }
    std::optional<std::u16string> ClipboardText() override { return m_screen.ClipboardText(); }
    bool TrayAdd(const os::TrayIcon& icon) override { return m_screen.TrayAdd(icon); }
    bool TrayChange(const os::TrayIcon& icon) override { return m_screen.TrayChange(icon); }
    bool TrayRemove(os::WindowId window, uint32_t id) override { return m_screen.TrayRemove(window, id); }
    void WindowChanged(os::WindowId window) override
    {
        std::lock_guard lock(m_lock);
        m_changes.emplace_back(window, os::GetZBand(window));
    }

private:
    os::Display& m_screen;
    os::Display* m_previous;
    std::mutex m_lock;
    std::vector<std::pair<os::WindowId, os::ZBand>> m_changes;
};

// A second start while the login window is open brings it forward: topmost for a moment,
// in front of every window, then back in its own band.
TEST_F(MainViewPaths, TheLoginWindowComesForwardThroughTheTopmostBand)
{
    Start();
    CRZLoginView* login = WaitForLogin();
    ASSERT_NE(login, nullptr);
    const os::WindowId frame = os::GetParent(login->GetHandle());
    BandRecorder screen(m_display);
    Manager().BringForward();
    Settle();
    const std::vector<os::ZBand> bands = screen.BandsOf(frame);
    EXPECT_NE(std::find(bands.begin(), bands.end(), os::ZBand::Topmost), bands.end()) << "topmost for a moment";
    EXPECT_EQ(os::GetZBand(frame), os::ZBand::Normal);
    EXPECT_EQ(os::GetForegroundWindow(), frame);
}

} // namespace
