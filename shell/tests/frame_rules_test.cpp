// The rules every frame follows on the screen: where the main window stores and keeps its
// place, where windows centre, which may be topmost, and how they open while a
// full-screen program is in front.
#include "client/client.h"
#include "os/ui/input.h"
#include "os/ui/system.h"
#include "protocol/game_catalogue.h"
#include "shell/frames.h"
#include "shell/tests/frame_test_support.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using shelltest::ShellFixture;

// Two monitors side by side; the primary one keeps a task bar at its bottom.
const std::vector<os::MonitorInfo> kTwoMonitors = {
    { { 0, 0, 1280, 1024 }, { 0, 0, 1280, 984 }, true },
    { { 1280, 0, 2560, 1024 }, { 1280, 0, 2560, 1024 }, false },
};

class FrameRules : public ShellFixture {
protected:
    CRZMainFrame* MainFrame() { return Manager().GetMainFrame(); }
    // Opens a message box and an extra dialog, each for a caller that waits for its answer
    // (the requests it keeps meanwhile).
    static std::vector<std::shared_ptr<RZModalBoxRequest>> OpenBoxAndDialog()
    {
        auto box = std::make_shared<RZModalBoxRequest>();
        box->text = u"알림";
        box->kind = RZMODAL_NOTICE;
        auto dialog = std::make_shared<RZModalBoxRequest>();
        dialog->kind = RZMODAL_EXTRA;
        dialog->extra = std::make_unique<RZAddGroupRequest>();
        PostOpenFrame(RZFRAME_MODAL, box);
        PostOpenFrame(RZFRAME_MODAL, dialog);
        return { box, dialog };
    }
    // The main window at that place, its list above or below the control panel (40 high).
    void PlaceMain(const os::Rect& rect, bool upward)
    {
        const os::WindowId main = MainWindow();
        os::RunOnOwnerThread(main, [&] {
            MainFrame()->SetListUpward(upward);
            os::MoveWindow(main, rect);
        });
    }
};

// The session's end stores where the main window stands and saves the local settings at
// once; so does the exit. The stored top is where the control panel stands, as start-up
// puts the window (its panel alone) back at the stored top: below the list when the list
// opens upward.
TEST_F(FrameRules, TheMainWindowStoresWhereItsControlPanelStands)
{
    Start();
    const os::WindowId main = MainWindow();
    const struct {
        const char* what;
        bool upward;
        os::WParam ending;
        std::optional<os::Rect> stored;
    } cases[] = {
        { "a session that goes on", false, 0, std::nullopt },
        { "the list below the panel", false, 1, os::Rect { 300, 200, 560, 800 } },
        { "the list above the panel", true, 1, os::Rect { 300, 760, 560, 800 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PlaceMain({ 300, 200, 560, 800 }, c.upward);
        os::Send(main, kMsgEndSession, c.ending, 0);
        // What the settings store holds, read back as the next start reads it.
        ClearLocalSettings();
        LoadLocalSettings();
        os::Rect stored;
        GetLocalRect(stored, kLocalRectMain);
        EXPECT_EQ(stored, c.stored.value_or(os::Rect {}));
    }

    // The exit, the list above the panel.
    PlaceMain({ 400, 100, 660, 700 }, true);
    os::RunOnOwnerThread(main, [] { CRZWindowManager::GetInstance().ConfirmExit(false); });
    m_run.Join();
    m_running = false;
    os::Rect stored;
    GetLocalRect(stored, kLocalRectMain);
    EXPECT_EQ(stored, (os::Rect { 400, 660, 660, 700 }));
}

// Keeping the main window on screen brings its control panel (the strip that stays when
// the list is folded) wholly into the work area of the monitor that holds most of it; the
// list may stay off.
TEST_F(FrameRules, KeepOnScreenBringsTheControlPanelOntoItsMonitor)
{
    m_display.SetMonitors(kTwoMonitors);
    Start();
    const struct {
        const char* what;
        bool upward;
        os::Rect window;
        os::Rect kept;
    } cases[] = {
        { "on screen", false, { 300, 200, 560, 800 }, { 300, 200, 560, 800 } },
        { "above the top", false, { 300, -100, 560, 500 }, { 300, 0, 560, 600 } },
        { "above the task bar, list upward", true, { 300, 600, 560, 1200 }, { 300, 384, 560, 984 } },
        { "the list off the top, the panel on screen", true, { 300, -400, 560, 200 }, { 300, -400, 560, 200 } },
        { "left of the screen", false, { -100, 200, 160, 800 }, { 0, 200, 260, 800 } },
        { "past the second monitor's right edge", false, { 2400, 300, 2660, 900 }, { 2300, 300, 2560, 900 } },
        { "across the two: onto the one holding most of it", false, { 1200, 300, 1460, 900 },
            { 1280, 300, 1540, 900 } },
    };
    const os::WindowId main = MainWindow();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PlaceMain(c.window, !c.upward); // so that the next call changes the direction
        os::Rect remembered;
        os::RunOnOwnerThread(main, [&] {
            os::MoveWindow(main, c.window);
            MainFrame()->SetListUpward(c.upward);
            remembered = MainFrame()->GetRememberedRect();
        });
        EXPECT_EQ(os::GetWindowRect(main), c.kept);
        EXPECT_EQ(remembered, c.kept);
    }
}

// A window centres on its owner when the owner shows, kept on the owner's monitor; else on
// the monitor its kind falls back to. A child centres in its parent.
TEST_F(FrameRules, WindowsCentreOnTheirOwnerOrTheirMonitor)
{
    m_display.SetMonitors(kTwoMonitors);
    struct Plain final : os::WindowHandler {
        os::LResult OnMessage(os::WindowId, uint32_t, os::WParam, os::LParam) override { return 0; }
    } handler;
    const auto make = [&](os::Rect rect, os::WindowId parent = 0, os::WindowId owner = 0) {
        os::CreateParams params;
        params.rect = rect;
        params.parent = parent;
        params.owner = owner;
        params.visible = true;
        return os::CreateWindow(handler, params);
    };
    const os::WindowId shown = make({ 100, 100, 500, 400 });
    const os::WindowId atTheEdge = make({ 2400, 100, 2560, 200 });
    const os::WindowId hidden = make({ 100, 100, 500, 400 });
    os::ShowWindow(hidden, os::ShowCommand::Hide);
    const os::WindowId minimised = make({ 100, 100, 500, 400 });
    os::ShowWindow(minimised, os::ShowCommand::Minimize);
    os::SetCursorPos({ 2000, 500 }); // on the second monitor
    const struct {
        const char* what;
        os::WindowId owner;
        RZCentring fallback;
        os::Point at; // where the 200 by 100 window goes
    } cases[] = {
        { "on its owner", shown, RZCentring::kStandard, { 200, 200 } },
        { "on its owner, within the owner's monitor", atTheEdge, RZCentring::kMainMonitor, { 2360, 100 } },
        { "a hidden owner: the primary work area", hidden, RZCentring::kStandard, { 540, 442 } },
        { "a minimised owner: the cursor's monitor", minimised, RZCentring::kCursorMonitor, { 1820, 462 } },
        { "no main frame: the primary work area", 0, RZCentring::kMainMonitor, { 540, 442 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const os::WindowId window = make({ 0, 0, 200, 100 });
        CenterOnOwnerOrMonitor(window, c.owner, c.fallback);
        EXPECT_EQ(os::GetWindowRect(window), (os::Rect { c.at.x, c.at.y, c.at.x + 200, c.at.y + 100 }));
        os::DestroyWindow(window);
    }
    const os::WindowId child = make({ 0, 0, 200, 100 }, shown);
    CenterOnOwnerOrMonitor(child, 0, RZCentring::kStandard);
    EXPECT_EQ(os::GetWindowRect(child), (os::Rect { 200, 200, 400, 300 })) << "in the parent's client area";

    // With a main frame, on the main frame's monitor.
    SetLocalRect(kLocalRectMain, 1500, 100, 1760, 700);
    Start();
    os::SetCursorPos({ 10, 10 });
    const os::WindowId window = make({ 0, 0, 200, 100 });
    CenterOnOwnerOrMonitor(window, 0, RZCentring::kMainMonitor);
    EXPECT_EQ(os::GetWindowRect(window), (os::Rect { 1820, 462, 2020, 562 }));
    for (const os::WindowId w : { window, child, shown, atTheEdge, hidden, minimised })
        os::DestroyWindow(w);
}

// Windows opened at once centre themselves before either is shown: the second steps aside
// from where the first was placed, not only from windows already on the screen.
TEST_F(FrameRules, WindowsPlacedBeforeEitherShowsTakeDifferentPlaces)
{
    struct Plain final : os::WindowHandler {
        os::LResult OnMessage(os::WindowId, uint32_t, os::WParam, os::LParam) override { return 0; }
    } handler;
    os::CreateParams params;
    params.rect = { 0, 0, 200, 100 };
    const os::WindowId first = os::CreateWindow(handler, params);
    const os::WindowId second = os::CreateWindow(handler, params);
    for (const os::WindowId window : { first, second })
        CenterOnOwnerOrMonitor(window, 0, RZCentring::kStandard);
    EXPECT_NE(os::GetWindowRect(first), os::GetWindowRect(second));
    EXPECT_EQ(os::GetWindowRect(second).left - os::GetWindowRect(first).left, kCascadeStep);
    for (const os::WindowId window : { first, second })
        os::DestroyWindow(window);
}

// With "always on top" on, every frame opens topmost but chat and file windows.
TEST_F(FrameRules, AlwaysOnTopRaisesEveryFrameButChatAndFileWindows)
{
    SetOptionFlag(kOptionTopWindow, 1);
    SetLocalRect(kLocalRectMain, 300, 200, 560, 800);
    Start();
    CRZWindowManager& wm = Manager();
    wm.OpenLogin(5);
    wm.OpenNoteBox();
    wm.OpenChat(11, false);
    const auto waiting = OpenBoxAndDialog();
    wm.OpenRecvNote(CRZNoteInfo2Record(), 0);
    wm.OpenSendNote(kRZHomePortalGameCode, 1, u"");
    wm.OpenRecvFile(std::make_unique<RZFileTransferRequest>());
    wm.OpenSendFile(std::make_unique<RZFileTransferRequest>());
    wm.ShowFriendRequest(CRZNewFriendRequestRecord());
    PostOpenFrame(RZFRAME_CONFIG);
    PostOpenFrame(RZFRAME_NEWS, std::make_unique<RZNewsPopupRequest>());
    CRZNoteInfo2Record invitation;
    invitation.m_type = 5; // to a guild chat room
    wm.OpenInviteNote(invitation);
    wm.OpenGuildChat(0x10002);
    wm.OpenClanChat(1, 2);
    Settle();
    const auto windowOf = [](CRZFrame* frame) { return frame ? frame->GetHandle() : 0; };
    const struct {
        const char* what;
        std::vector<os::WindowId> windows;
        os::ZBand band;
    } cases[] = {
        { "main", { MainWindow() }, os::ZBand::Topmost },
        { "login", { windowOf(wm.GetLoginFrame()) }, os::ZBand::Topmost },
        { "note box", { windowOf(wm.GetNoteBoxFrame()) }, os::ZBand::Topmost },
        { "settings", { windowOf(wm.GetConfigFrame()) }, os::ZBand::Topmost },
        { "notes", Windows(kNoteFrames), os::ZBand::Topmost },
        { "extra dialogs", Windows(kExtraFrames), os::ZBand::Topmost },
        { "message box", Windows(kMessageBoxFrames), os::ZBand::Topmost },
        { "news", Windows(kNewsFrames), os::ZBand::Topmost },
        { "invitation", Windows(kInviteFrames), os::ZBand::Topmost },
        { "guild chat", Windows(kGuildChatFrames), os::ZBand::Topmost },
        { "clan chat", Windows(kClanChatFrames), os::ZBand::Topmost },
        { "chat", Windows(kChatFrames), os::ZBand::Normal },
        { "file transfers", Windows(kFileFrames), os::ZBand::Normal },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.windows.empty());
        for (const os::WindowId window : c.windows) {
            ASSERT_TRUE(os::IsWindow(window));
            EXPECT_EQ(os::GetZBand(window), c.band);
        }
    }
    EXPECT_EQ(Windows(kNoteFrames).size(), 2u);
    EXPECT_EQ(Windows(kFileFrames).size(), 2u);
    EXPECT_EQ(Windows(kExtraFrames).size(), 2u);
}

// The main window stands where a person left it, and nothing the program opens hides it or
// hides under it: kept above, it would cover a window that is not (a file window) wherever
// that window centred itself, which opens beside it instead; the news, centred where the
// main window stands after the login, opens beside it whether kept above or not.
TEST_F(FrameRules, FileWindowsAndTheNewsOpenBesideTheMainWindow)
{
    constexpr os::Rect kMain { 500, 377, 780, 647 }; // in the middle of the screen, as at the first start
    // The stand-ins' windows take the size of the real ones before they centre.
    for (const RZViewKind kind : { IRZFileTransferView::kKind, IRZNewsView::kKind })
        shelltest::Hooks()[kind].onCreate = [](os::WindowId view) {
            os::MoveWindow(os::GetParent(view), { 0, 0, 488, 264 });
        };
    const auto overlap = [](const os::Rect& a, const os::Rect& b) { return !a.Intersect(b).IsEmpty(); };
    const auto describe = [](const os::Rect& r) {
        return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.Width()) + "x"
            + std::to_string(r.Height());
    };
    os::SetCursorPos({ 640, 512 });
    Start();
    const os::WindowId main = MainWindow();
    os::RunOnOwnerThread(main, [&] { os::MoveWindow(main, kMain); });
    for (const bool onTop : { true, false }) {
        SCOPED_TRACE(onTop ? "kept above" : "not kept above");
        os::RunOnOwnerThread(main, [&] { Manager().ApplyTopMost(onTop); });
        Manager().OpenRecvFile(std::make_unique<RZFileTransferRequest>());
        Manager().OpenSendFile(std::make_unique<RZFileTransferRequest>());
        PostOpenFrame(RZFRAME_NEWS, std::make_unique<RZNewsPopupRequest>());
        Settle();
        ASSERT_EQ(os::GetWindowRect(main), kMain);
        const std::vector<os::WindowId> files = Windows(kFileFrames);
        ASSERT_EQ(files.size(), 2u);
        for (const os::WindowId window : files) {
            const os::Rect at = os::GetWindowRect(window);
            EXPECT_EQ(overlap(at, kMain), !onTop) << "a file window at " << describe(at);
        }
        EXPECT_NE(os::GetWindowRect(files[0]), os::GetWindowRect(files[1])) << "the second a step aside";
        ASSERT_EQ(Windows(kNewsFrames).size(), 1u);
        const os::Rect news = os::GetWindowRect(Windows(kNewsFrames)[0]);
        EXPECT_FALSE(overlap(news, kMain)) << "the news at " << describe(news);
        for (const RZFrameList list : { kFileFrames, kNewsFrames })
            for (const os::WindowId window : Windows(list))
                os::Post(window, os::kMsgClose);
        Settle();
    }
}

// While a full-screen program is in front, a received note or file opens minimised, out of
// its way; a box or a dialog still shows (it waits for an answer); the rest opens as always.
TEST_F(FrameRules, AFullScreenProgramGetsReceivedNotesAndFilesMinimised)
{
    Start();
    ASSERT_EQ(CRZClient::GetInstance().SetSessionValue(u"FullScreenMode", u"1", 0), 1u);
    ASSERT_TRUE(IsFullScreenAppActive());
    CRZWindowManager& wm = Manager();
    wm.OpenRecvNote(CRZNoteInfo2Record(), 0);
    wm.OpenRecvFile(std::make_unique<RZFileTransferRequest>());
    Settle();
    const std::vector<os::WindowId> received = { Windows(kNoteFrames).at(0), Windows(kFileFrames).at(0) };
    wm.OpenSendFile(std::make_unique<RZFileTransferRequest>());
    wm.OpenSendNote(kRZHomePortalGameCode, 1, u"");
    const auto waiting = OpenBoxAndDialog();
    Settle();
    for (const os::WindowId window : received) {
        EXPECT_TRUE(os::IsMinimized(window));
        EXPECT_NE(os::GetForegroundWindow(), window);
    }
    std::vector<os::WindowId> shown = Windows(kMessageBoxFrames);
    for (const RZFrameList list : { kExtraFrames, kNoteFrames, kFileFrames })
        for (const os::WindowId window : Windows(list))
            if (window != received[0] && window != received[1])
                shown.push_back(window);
    EXPECT_EQ(shown.size(), 4u) << "the box, the dialog, the new note and the file to send";
    for (const os::WindowId window : shown) {
        EXPECT_TRUE(os::IsWindowVisible(window));
        EXPECT_FALSE(os::IsMinimized(window));
    }
}

} // namespace
