#include "os/shell/launch.h"
#include "os/tests/web/web_test_support.h"
#include "os/text/encoding.h"
#include "os/ui/system.h"
#include "shell/html_popup_view.h"
#include "shell/tests/frame_test_support.h"
#include "shell/web_launcher.h"
#include "testing/http_server.h"
#include "testing/test_support.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <netinet/in.h>
#include <optional>
#include <sys/socket.h>
#include <unistd.h>

// The HTML popup on the headless display: its page is a real web view (which needs an X
// server), served by a loopback server.

namespace {

using namespace shelltest;

// A bound for a broken run, never reached by a good one. It is real time: the fixture's
// clock is virtual, and os/ waits would follow that one.
constexpr std::chrono::seconds kWait { zqtest::kHangCeiling };

class Signal {
public:
    void Set()
    {
        std::lock_guard lock(m_lock);
        m_set = true;
        m_changed.notify_all();
    }
    void Reset()
    {
        std::lock_guard lock(m_lock);
        m_set = false;
    }
    bool Wait()
    {
        std::unique_lock lock(m_lock);
        return m_changed.wait_for(lock, kWait, [this] { return m_set; });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_set { false };
};

// What the popup's view lets a test wait for.
struct PopupEvents {
    Signal settled;
    Signal titled;
    Signal closed;
    Signal resized; // the page asked for a height and the dialog took it
    std::mutex lock;
    os::Rect loadedAt; // the dialog when its page had loaded, before the page sized it
    os::WindowId dialog { 0 };
};
PopupEvents& Events()
{
    static PopupEvents events;
    return events;
}

class WatchedPopupView final : public CRZHtmlPopupView {
public:
    ~WatchedPopupView() override { Events().closed.Set(); }
    os::LResult OnMessage(os::WindowId window, uint32_t message, os::WParam wParam, os::LParam lParam) override
    {
        if (message == os::kMsgCreate) {
            std::lock_guard lock(Events().lock);
            Events().dialog = os::GetParent(window);
        }
        return CRZHtmlPopupView::OnMessage(window, message, wParam, lParam);
    }
    void OnLoadFinished(const std::u16string& url, bool succeeded) override
    {
        {
            std::lock_guard lock(Events().lock);
            Events().loadedAt = os::GetWindowRect(Events().dialog);
        }
        CRZHtmlPopupView::OnLoadFinished(url, succeeded);
    }

    void OnTitleChanged(const std::u16string& title) override
    {
        CRZHtmlPopupView::OnTitleChanged(title);
        Events().titled.Set();
    }

    void OnWindowSetHeight(int height) override
    {
        CRZHtmlPopupView::OnWindowSetHeight(height);
        Events().resized.Set();
    }

protected:
    void OnPageSettled() override { Events().settled.Set(); }
};

std::string Page(const std::string& body)
{
    return "<!DOCTYPE html><html><head><title>Profile</title></head><body>" + body + "</body></html>";
}

// The user's browser (never started: the fixture's hook takes the starts). Set as the
// program starts: GTK's and the web engine's threads read the environment from the first
// page on.
[[maybe_unused]] const bool g_browserSet = (zqtest::SetEnv("BROWSER", "/bin/true"), true);

class HtmlPopup : public ShellFixture {
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_X();
        ShellFixture::SetUp();
        CRZFrameViews::Register<IRZHtmlPopupView>([] { return std::make_unique<WatchedPopupView>(); });
        m_previousSpawn = os::SetSpawnHook([this](const std::vector<std::string>& words, uint32_t*) {
            std::lock_guard lock(m_spawnLock);
            m_started.push_back(words);
            m_browserStarted.Set();
            return true;
        });
        ASSERT_EQ(CRZWebLauncher::GetInstance().Init(), 0);
        Start();
    }
    void TearDown() override
    {
        if (m_previousSpawn)
            os::SetSpawnHook(m_previousSpawn);
        ShellFixture::TearDown();
    }

    // Opens the page of that path and waits until it has loaded, named and sized its dialog.
    os::WindowId Open(const std::string& path, const std::string& body)
    {
        m_server.Route(path, zqtest::HttpReply { 200, { { "Content-Type", "text/html" } }, Page(body) });
        Events().settled.Reset();
        Events().titled.Reset();
        const std::u16string url = os::Utf8ToUtf16(m_server.Url(path));
        Manager().ShowHtmlPopup(u"Caller's caption", url.c_str(), 400, 300, 0, 0);
        EXPECT_TRUE(Events().settled.Wait());
        EXPECT_TRUE(Events().titled.Wait());
        Settle();
        std::lock_guard lock(Events().lock);
        return Events().dialog;
    }
    void Close(os::WindowId dialog)
    {
        Events().closed.Reset();
        os::Post(dialog, os::kMsgClose);
        EXPECT_TRUE(Events().closed.Wait());
        Settle();
        EXPECT_TRUE(Windows(kHtmlPopupFrames).empty());
    }
    os::Rect LoadedAt()
    {
        std::lock_guard lock(Events().lock);
        return Events().loadedAt;
    }

    zqtest::HttpServer m_server;
    std::mutex m_spawnLock;
    std::vector<std::vector<std::string>> m_started;
    Signal m_browserStarted;
    os::SpawnHook m_previousSpawn;
};

TEST_F(HtmlPopup, ThePageNamesAndSizesItsDialogWhereItStands)
{
    struct Case {
        const char* fields;
        int width, height; // 0: the size it had
    } const cases[] = {
        { "<input type='hidden' name='popup_size' value='640,480'>", 640, 480 },
        { "<input type='hidden' name='popup_size' value='0x200,0x100'>", 512, 256 },
        { "<input type='hidden' name='popup_size' value='500,400'>"
          "<input type='hidden' name='popup_size' value='320,240'>",
            320, 240 }, // the last field counts
        { "<input type='hidden' name='popup_size' value='640'>", 0, 0 },
        { "<input type='hidden' name='popup_size' value='0,480'>", 0, 0 },
        { "<input type='text' name='popup_size' value='640,480'>", 0, 0 }, // not hidden
        { "", 0, 0 },
    };
    int page = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        const os::WindowId dialog = Open("/page" + std::to_string(page++), c.fields);
        ASSERT_NE(dialog, 0u);
        EXPECT_EQ(os::GetCaption(dialog), u"Profile");
        const os::Rect before = LoadedAt();
        const os::Rect after = os::GetWindowRect(dialog);
        EXPECT_EQ(after.left, before.left);
        EXPECT_EQ(after.top, before.top);
        // The page inside the dialog's frame has the size asked for, or the one it had.
        const os::Rect page = CRZHtmlPopupView::PageRect(os::GetClientRect(dialog));
        const int width = c.width ? c.width : before.Width() - CRZHtmlPopupView::kFrameWidth;
        const int height = c.height ? c.height : before.Height() - CRZHtmlPopupView::kFrameHeight;
        EXPECT_EQ(page.Width(), width);
        EXPECT_EQ(page.Height(), height);
        Close(dialog);
    }
}

// A page's own resize request gives the page that size; the dialog keeps its place
// while it fits the work area, moves into it where it would not, and grows no larger.
TEST(HtmlPopupResize, TheDialogTakesThePagesSizeWithinTheWorkArea)
{
    const os::Rect work { 0, 0, 1000, 700 };
    const os::Point frame { 6, 25 };
    const os::Rect at { 100, 80, 506, 405 }; // a page of 400 by 300
    const struct {
        const char* what;
        std::optional<int32_t> width, height;
        os::Rect expected;
    } cases[] = {
        { "a width", 520, std::nullopt, { 100, 80, 626, 405 } },
        { "a height", std::nullopt, 200, { 100, 80, 506, 305 } },
        { "past the right edge: moved left", 950, std::nullopt, { 44, 80, 1000, 405 } },
        { "past the bottom: moved up", std::nullopt, 660, { 100, 15, 506, 700 } },
        { "larger than the work area: as large as it", 3000, 3000, { 0, 0, 1000, 700 } },
        { "nothing sensible: unchanged", 0, -5, at },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CRZHtmlPopupView::FitPageRequest(at, frame, c.width, c.height, work), c.expected);
    }
    // A dialog dragged partly off the area comes back into it when it grows.
    EXPECT_EQ(CRZHtmlPopupView::FitPageRequest({ -50, 600, 356, 925 }, frame, std::nullopt, 300, work),
        (os::Rect { 0, 375, 406, 700 }));
}

TEST_F(HtmlPopup, APagesResizeRequestSizesItsDialog)
{
    Events().resized.Reset();
    const os::WindowId dialog
        = Open("/resizing", "<script>addEventListener('load', function () { window.resizeTo(520, 360); });</script>");
    ASSERT_NE(dialog, 0u);
    ASSERT_TRUE(Events().resized.Wait());
    Settle();
    const os::Rect before = LoadedAt();
    const os::Rect after = os::GetWindowRect(dialog);
    const os::Rect work = os::MonitorFromRect(after).work;
    const os::Rect page = CRZHtmlPopupView::PageRect(os::GetClientRect(dialog));
    EXPECT_EQ(page.Width(), 520);
    EXPECT_EQ(page.Height(), 360);
    EXPECT_EQ(after.left, std::min(before.left, work.right - after.Width())) << "its place, within the work area";
    EXPECT_EQ(after.top, std::min(before.top, work.bottom - after.Height()));
    Close(dialog);
}

TEST_F(HtmlPopup, NewWindowLinksOpenInTheBrowserAndThePageStays)
{
    const std::string other = m_server.Url("/other");
    const os::WindowId dialog
        = Open("/links", "<a href='" + other + "' target='_blank' style='display:block;font:40px sans-serif'>open</a>");
    ASSERT_NE(dialog, 0u);
    const os::Rect page = CRZHtmlPopupView::PageRect(os::GetClientRect(dialog));
    m_display.Click(os::ClientToScreen(dialog, { page.left + 20, page.top + 20 }));
    ASSERT_TRUE(m_browserStarted.Wait());
    {
        std::lock_guard lock(m_spawnLock);
        ASSERT_EQ(m_started.size(), 1u);
        ASSERT_EQ(m_started[0].size(), 2u);
        EXPECT_NE(m_started[0][1].find("/other"), std::string::npos) << m_started[0][1];
    }
    Settle();
    EXPECT_EQ(Windows(kHtmlPopupFrames), std::vector<os::WindowId> { dialog });
    EXPECT_TRUE(m_server.Requests().size() == 1) << "the popup did not follow the link itself";
    Close(dialog);
}

TEST_F(HtmlPopup, AScriptThatClosesItsWindowClosesTheDialog)
{
    m_server.Route("/closing",
        zqtest::HttpReply { 200, { { "Content-Type", "text/html" } },
            Page("<script>setTimeout(function () { window.close(); }, 0);</script>") });
    Events().closed.Reset();
    const std::u16string url = os::Utf8ToUtf16(m_server.Url("/closing"));
    Manager().ShowHtmlPopup(u"Caller's caption", url.c_str(), 400, 300, 0, 0);
    ASSERT_TRUE(Events().closed.Wait());
    Settle();
    EXPECT_TRUE(Windows(kHtmlPopupFrames).empty());
}

TEST_F(HtmlPopup, ItsCaptionMovesTheDialogAndItsBoxClosesIt)
{
    const os::WindowId dialog = Open("/framed", "");
    ASSERT_NE(dialog, 0u);
    const os::Rect start = os::GetWindowRect(dialog);
    const os::Point grip = os::ClientToScreen(dialog, { 40, CRZHtmlPopupView::kBorder + 5 });
    m_display.MouseMove(grip);
    m_display.MouseDown(grip);
    Settle(); // the dialog holds the mouse from here on
    m_display.MouseMove({ grip.x + 30, grip.y + 20 });
    m_display.MouseUp({ grip.x + 30, grip.y + 20 });
    Settle();
    EXPECT_EQ(os::GetWindowRect(dialog), start.Offset(30, 20));

    Events().closed.Reset();
    const os::Rect box = CRZHtmlPopupView::CloseBoxRect(os::GetClientRect(dialog));
    m_display.Click(os::ClientToScreen(dialog, { box.left + 5, box.top + 5 }));
    EXPECT_TRUE(Events().closed.Wait());
    Settle();
    EXPECT_TRUE(Windows(kHtmlPopupFrames).empty());
}

// A page that cannot be had leaves no blank dialog: a short word says so, and Escape
// still closes the dialog.
TEST_F(HtmlPopup, APageThatCannotLoadSaysSoAndEscapeCloses)
{
    Events().settled.Reset();
    Events().titled.Reset();
    // A port of the loopback nobody listens on (the engine refuses to dial well-known
    // ones such as 1 at all): one the system just gave out and took back.
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length), 0);
    close(probe);
    const std::u16string url
        = os::Utf8ToUtf16("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/profile");
    Manager().ShowHtmlPopup(u"Caller's caption", url.c_str(), 400, 300, 0, 0);
    ASSERT_TRUE(Events().titled.Wait());
    ASSERT_TRUE(Events().settled.Wait());
    Settle();
    os::WindowId dialog = 0;
    {
        std::lock_guard lock(Events().lock);
        dialog = Events().dialog;
    }
    ASSERT_NE(dialog, 0u);
    EXPECT_EQ(os::GetCaption(dialog), u"페이지를 열 수 없습니다");

    Events().closed.Reset();
    os::SetForegroundWindow(dialog);
    Settle();
    m_display.KeyDown(os::kVkEscape);
    m_display.KeyUp(os::kVkEscape);
    EXPECT_TRUE(Events().closed.Wait());
    Settle();
    EXPECT_TRUE(Windows(kHtmlPopupFrames).empty());
}

TEST_F(HtmlPopup, AlwaysOnTopMakesThePopupTopmost)
{
    for (const uint32_t onTop : { 0u, 1u }) {
        SetOptionFlag(kOptionTopWindow, onTop);
        const os::WindowId dialog = Open("/top" + std::to_string(onTop), "");
        ASSERT_NE(dialog, 0u);
        EXPECT_EQ(os::GetZBand(dialog), onTop ? os::ZBand::Topmost : os::ZBand::Normal);
        Close(dialog);
    }
}

} // namespace
