// The news popup as the window manager opens it, on the headless display: its page in a
// real web view (which needs an X server), served by a loopback server that stands for
// the portal's platform and web hosts and the event site.
#include "core/test_controls.h"
#include "os/shell/launch.h"
#include "os/tests/web/web_test_support.h"
#include "os/text/encoding.h"
#include "os/ui/input.h"
#include "platform/helpers.h"
#include "portal/news_view.h"
#include "protocol/game_catalogue.h"
#include "shell/frame_requests.h"
#include "shell/local_settings.h"
#include "shell/options.h"
#include "shell/tests/frame_test_support.h"
#include "shell/web_launcher.h"
#include "skin/controls/button_ctrl.h"
#include "stream/wide_text.h"
#include "testing/http_server.h"
#include "testing/test_support.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

using namespace shelltest;

// A bound for a broken run, never reached by a good one (real time: the fixture's clock
// is virtual).
constexpr std::chrono::seconds kWait = zqtest::kHangCeiling;

// What the tests wait for, told from the popup's thread.
struct PopupEvents {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::pair<std::string, bool>> loads;
    CRZNewsPane* pane { nullptr };
    os::WindowId frame { 0 };
    bool gone { false };

    template <class Done> bool WaitFor(Done done)
    {
        std::unique_lock hold(lock);
        return changed.wait_for(hold, kWait, [&] { return done(); });
    }
    void Reset()
    {
        std::lock_guard hold(lock);
        loads.clear();
        pane = nullptr;
        frame = 0;
        gone = false;
    }
};
PopupEvents& Events()
{
    static PopupEvents events;
    return events;
}

class WatchedPane final : public CRZNewsPane {
protected:
    void OnPageLoaded(const std::u16string& url, bool succeeded) override
    {
        std::lock_guard hold(Events().lock);
        Events().loads.emplace_back(os::Utf16ToUtf8(url), succeeded);
        Events().changed.notify_all();
    }
};

class WatchedView final : public CRZNewsView {
public:
    ~WatchedView() override
    {
        std::lock_guard hold(Events().lock);
        Events().gone = true;
        Events().pane = nullptr;
        Events().changed.notify_all();
    }

protected:
    os::LResult OnCreate(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled) override
    {
        const os::LResult result = CRZNewsView::OnCreate(message, wParam, lParam, handled);
        std::lock_guard hold(Events().lock);
        Events().pane = GetPane();
        Events().frame = os::GetParent(m_hWnd);
        return result;
    }
    std::unique_ptr<CRZNewsPane> MakePane() override { return std::make_unique<WatchedPane>(); }
};

std::string Page(const std::string& body)
{
    return "<!DOCTYPE html><html><head><meta charset='utf-8'><title>news</title></head><body style='margin:0;font:13px "
           "sans-serif'>"
        + body + "</body></html>";
}

// The portal's hosts and the event site: one loopback server for the whole run. The web
// engine's threads, from the first popup on, read the environment, so its settings are made
// as the program starts, and stay.
zqtest::LoopbackPort& Port()
{
    static zqtest::LoopbackPort port;
    return port;
}
[[maybe_unused]] const bool g_settings = [] {
    zqtest::SetEnv("ZQ_PORTAL_DOMAIN", "127.0.0.1");
    zqtest::SetEnv("ZQ_WEB_URL", Port().Url(""));
    zqtest::SetEnv("BROWSER", "/bin/true");
    zqtest::SetEnv("ZQ_EVENT_POPUP_URL", Port().Url("/event/popup.aspx"));
    zqtest::SetEnv("ZQ_EVENT_CHECK_URL", Port().Url("/event/check.aspx"));
    return true;
}();
zqtest::HttpServer& Server()
{
    static zqtest::HttpServer server(Port());
    return server;
}

class NewsPopup : public ShellFixture {
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_X();
        ShellFixture::SetUp();
        CRZFrameViews::Register<IRZNewsView>([] { return std::make_unique<WatchedView>(); });
        m_previousSpawn = os::SetSpawnHook([this](const std::vector<std::string>& words, uint32_t*) {
            std::lock_guard hold(Events().lock);
            m_started.push_back(words.back());
            Events().changed.notify_all();
            return true;
        });
        ASSERT_EQ(CRZWebLauncher::GetInstance().Init(), 0);
        m_server.Reset();
        m_server.RouteOthers([](const zqtest::HttpRecord&) { return zqtest::HttpReply { 200, {}, "" }; });
        Events().Reset();
        Start();
    }
    void TearDown() override
    {
        if (m_previousSpawn)
            os::SetSpawnHook(m_previousSpawn);
        ShellFixture::TearDown();
    }

    std::u16string Url(const std::string& path) const { return os::Utf8ToUtf16(m_server.Url(path)); }
    void Serve(const std::string& path, const std::string& body)
    {
        m_server.Route(path, zqtest::HttpReply { 200, { { "Content-Type", "text/html" } }, Page(body) });
    }
    // Opens the popup on the page and waits until it has loaded; the popup's frame, 0 when
    // it never loaded.
    os::WindowId Open(const std::string& path)
    {
        Events().Reset();
        EXPECT_EQ(Manager().OpenNewsPopup(kRZHomePortalGameCode, 0, Url(path).c_str()), 1);
        if (!Loaded(1)) {
            ADD_FAILURE() << "the popup never loaded " << path;
            return 0;
        }
        Settle();
        std::lock_guard hold(Events().lock);
        return Events().frame;
    }
    bool Loaded(size_t count)
    {
        return Events().WaitFor([&] { return Events().loads.size() >= count; });
    }
    std::vector<std::pair<std::string, bool>> Loads()
    {
        std::lock_guard hold(Events().lock);
        return Events().loads;
    }
    std::vector<std::string> Started()
    {
        std::lock_guard hold(Events().lock);
        return m_started;
    }
    bool Gone()
    {
        const bool gone = Events().WaitFor([] { return Events().gone; });
        Settle();
        return gone && Windows(kNewsFrames).empty();
    }
    // Clicks the page at a point of the page's own coordinates.
    void ClickPage(os::WindowId frame, int x, int y)
    {
        m_display.Click(os::ClientToScreen(frame, { CRZNewsPane::kPageRect.left + x, CRZNewsPane::kPageRect.top + y }));
    }
    void ClickControl(os::WindowId frame, const char16_t* name)
    {
        CSkinRect r;
        os::RunOnOwnerThread(frame, [&] { r = Events().pane->FindChild(name)->GetRect(); });
        m_display.Click(os::ClientToScreen(frame, { r.x + r.width / 2, r.y + r.height / 2 }));
        m_display.AdvanceTime(1000);
        Settle();
    }
    size_t RequestsTo(const std::string& path) const
    {
        size_t count = 0;
        for (const zqtest::HttpRecord& record : m_server.Requests())
            count += record.path == path ? 1 : 0;
        return count;
    }

    zqtest::HttpServer& m_server { Server() };
    std::vector<std::string> m_started;
    os::SpawnHook m_previousSpawn;
};

TEST_F(NewsPopup, ShowsThePortalsPageAndSendsOtherSitesToTheBrowser)
{
    std::filesystem::create_directories(zqtest::BuildDir() / "skin_snapshots");
    const std::string outside = "http://other.example/sale";
    Serve("/zelvoquil/HTML/quilhotclip.html",
        "<div style='height:188px;background:#1596D1;color:white;font:bold 20px sans-serif'>"
        "<p style='margin:0;padding:0 20px;height:60px;line-height:60px'>이번 주 핫클립: 새 시즌 오픈!</p>"
        "<a href='"
            + outside
            + "' style='display:block;height:30px;line-height:30px;color:white;padding:0 20px'>"
              "다른 사이트</a>"
              "<a href='/zelvoquil/HTML/more.html' style='display:block;height:30px;line-height:30px;color:white;"
              "padding:0 20px'>더 보기</a></div>");
    Serve("/zelvoquil/HTML/more.html", "<p>more</p>");
    const os::WindowId frame = Open("/zelvoquil/HTML/quilhotclip.html?img==a.png&&url==b");
    ASSERT_NE(frame, 0u);
    EXPECT_EQ(
        Loads().front(), std::make_pair(m_server.Url("/zelvoquil/HTML/quilhotclip.html?img==a.png&&url==b"), true));
    EXPECT_EQ(os::GetCaption(frame), u"젤보퀼 소식");
    EXPECT_EQ(os::GetClientRect(frame).Width(), 488);
    EXPECT_EQ(os::GetClientRect(frame).Height(), 264);
    // The page is drawn where the pane keeps it.
    os::WebView* web = nullptr;
    os::RunOnOwnerThread(frame, [&] { web = Events().pane->GetWebView(); });
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(os::GetWindowRect(web->Window()),
        CRZNewsPane::kPageRect.Offset(os::ClientToScreen(frame, {}).x, os::ClientToScreen(frame, {}).y));
    // Once the view has drawn the page, the popup shows it.
    bool drawn = false;
    os::RunOnOwnerThread(frame, [&] {
        web->WhenDrawn([&] {
            std::lock_guard hold(Events().lock);
            drawn = true;
            Events().changed.notify_all();
        });
    });
    ASSERT_TRUE(Events().WaitFor([&] { return drawn; }));
    Settle();
    const os::Point at = os::ClientToScreen(frame, { CRZNewsPane::kPageRect.left + 5, CRZNewsPane::kPageRect.top + 5 });
    EXPECT_EQ(m_display.Snapshot().PixelAt(at.x, at.y), 0xFF1596D1u) << "the page's own colour shows in the popup";
    // The window region cuts the card's shadow bands: the desktop shows through them.
    const os::Bitmap screen = m_display.Snapshot();
    const os::Point corner = os::ClientToScreen(frame, { 1, 1 });
    EXPECT_EQ(screen.PixelAt(corner.x, corner.y), 0xFF000000u);
    EXPECT_NE(os::WindowFromPoint(corner), frame);
    const os::Point card = os::ClientToScreen(frame, { 20, 20 });
    EXPECT_NE(screen.PixelAt(card.x, card.y), 0xFF000000u);
    EXPECT_TRUE(m_display.SaveSnapshot(zqtest::BuildDir() / "skin_snapshots" / "news_popup.png"));

    // A link to another site opens in the user's browser; the popup keeps its page.
    ClickPage(frame, 30, 75);
    ASSERT_TRUE(Events().WaitFor([this] { return !m_started.empty(); }));
    EXPECT_EQ(Started(), std::vector<std::string> { outside });
    EXPECT_EQ(Loads().size(), 1u);
    // A link to the portal's own page is followed inside the popup.
    ClickPage(frame, 30, 105);
    ASSERT_TRUE(Loaded(2));
    EXPECT_EQ(Loads()[1], std::make_pair(m_server.Url("/zelvoquil/HTML/more.html"), true));
    EXPECT_EQ(Started().size(), 1u);

    os::Post(frame, os::kMsgClose);
    EXPECT_TRUE(Gone());
}

TEST_F(NewsPopup, APageOfAnotherSiteIsNeverShown)
{
    Events().Reset();
    EXPECT_EQ(Manager().OpenNewsPopup(kRZHomePortalGameCode, 0, u"http://other.example/news"), 1);
    EXPECT_TRUE(Gone()) << "the popup closes without a page";
    EXPECT_TRUE(Loads().empty());
    EXPECT_TRUE(Started().empty());
}

TEST_F(NewsPopup, ClosingWithTheBoxCheckedPausesItUntilMidnightAndTellsTheWebLog)
{
    Serve("/news", "<p>news</p>");
    // 23:30 on the last day of a year (UTC+9): the popup comes back on the first of January.
    const std::optional<int64_t> lateEvening
        = os::FromCalendar({ .year = 2024, .month = 12, .day = 31, .hour = 23, .minute = 30 }, 9 * 60);
    ASSERT_TRUE(lateEvening);
    m_clock.SetUnixMs(*lateEvening);
    // The request as the window manager makes it for a hot clip with its log parameters.
    auto request = std::make_unique<RZNewsPopupRequest>();
    request->value1 = kRZHomePortalGameCode;
    request->closeLog = u"close&id=1";
    request->pauseLog = u"pause 2";
    RZCopyWide(request->url, Url("/news").c_str());
    Events().Reset();
    ASSERT_TRUE(PostOpenFrame(RZFRAME_NEWS, std::move(request)));
    ASSERT_TRUE(Loaded(1));
    Settle();
    const os::WindowId frame = Events().frame;
    ASSERT_NE(frame, 0u);
    os::RunOnOwnerThread(frame, [] {
        Events().pane->FindChild<CSkinCheckCtrl>(u"chk_no_remind")->SetCheck(SkinCheck::Checked, SkinRepaint::Now);
    });
    ClickControl(frame, u"btn_close");
    EXPECT_TRUE(Gone());
    EXPECT_EQ(GetOptionFlag(kOptionShowNews), 0u);
    std::u16string pause;
    GetOptionString(pause, kOptionNewsPauseDate);
    EXPECT_EQ(os::Utf16ToUtf8(pause), "2025-01-01 00:00:00");
    ASSERT_TRUE(m_server.WaitForRequests(3));
    std::vector<std::string> logs;
    for (const zqtest::HttpRecord& record : m_server.Requests())
        if (record.path.starts_with("/quil/viviroz/"))
            logs.push_back(record.path + "?" + record.query);
    // Each parameter is one query value, whatever it holds.
    EXPECT_EQ(logs,
        (std::vector<std::string> { "/quil/viviroz/addlog_2.aspx?ST=zelvo&PS=quil&BN=pause%202",
            "/quil/viviroz/addlog_1.aspx?ST=zelvo&PS=quil&BN=close%26id%3D1" }));
    // Until midnight the window manager opens none.
    EXPECT_EQ(Manager().OpenNewsPopup(kRZHomePortalGameCode, 0, Url("/news").c_str()), 0);
}

TEST_F(NewsPopup, MinimisingOrClosingWithTheBoxUncheckedChangesNothingAndSendsNothing)
{
    Serve("/news", "<p>news</p>");
    SetOptionFlag(kOptionShowNews, 1);
    const os::WindowId frame = Open("/news");
    ASSERT_NE(frame, 0u);
    const size_t requests = m_server.Requests().size();
    ClickControl(frame, u"btn_minimize");
    EXPECT_TRUE(os::IsMinimized(frame));
    EXPECT_EQ(Windows(kNewsFrames), std::vector<os::WindowId> { frame });
    os::ShowWindow(frame, os::ShowCommand::Restore);
    Settle();
    ClickControl(frame, u"btn_close");
    EXPECT_TRUE(Gone());
    EXPECT_EQ(GetOptionFlag(kOptionShowNews), 1u);
    std::u16string pause;
    GetOptionString(pause, kOptionNewsPauseDate);
    EXPECT_TRUE(pause.empty());
    EXPECT_EQ(m_server.Requests().size(), requests) << "no web-log hit without log parameters";
}

TEST_F(NewsPopup, PastTheEventPageEveryWayOnLeadsToItsCheckPageInTheBrowser)
{
    Serve("/event/popup.aspx", "<a href='/event/join.aspx' style='display:block;font:40px sans-serif'>참여하기</a>");
    const os::WindowId frame = Open("/event/popup.aspx");
    ASSERT_NE(frame, 0u);
    bool onEventPage = false;
    os::RunOnOwnerThread(frame, [&] { onEventPage = Events().pane->IsEventPage(); });
    EXPECT_TRUE(onEventPage);
    ClickPage(frame, 20, 20);
    EXPECT_TRUE(Gone());
    EXPECT_EQ(Started(), std::vector<std::string> { m_server.Url("/event/check.aspx") });
    EXPECT_EQ(RequestsTo("/event/join.aspx"), 0u) << "the popup did not follow the link";
}

TEST_F(NewsPopup, APopupOfAnotherPageNeverRedirects)
{
    Serve("/news", "<a href='/news2' style='display:block;font:40px sans-serif'>next</a>");
    Serve("/news2", "<p>second</p>");
    const os::WindowId frame = Open("/news");
    ASSERT_NE(frame, 0u);
    ClickPage(frame, 20, 20);
    ASSERT_TRUE(Loaded(2));
    EXPECT_EQ(Loads()[1].first, m_server.Url("/news2"));
    EXPECT_TRUE(Started().empty());
    os::Post(frame, os::kMsgClose);
    EXPECT_TRUE(Gone());
}

} // namespace
