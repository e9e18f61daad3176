// The frame-thread manager: every frame type on a thread of its own, registered with the
// window manager and closed by the close-all; what happens when threads cannot start,
// when waits fail, when windows go unanswered; and many frames at once.
#include "client/client.h"
#include "protocol/game_catalogue.h"
#include "protocol/status.h"
#include "shell/tests/frame_test_support.h"

#include "os/base/process.h"
#include "os/gfx/bitmap.h"
#include "os/sync/thread.h"
#include "os/text/encoding.h"
#include "os/ui/message_queue.h"
#include "os/ui/window.h"
#include "shell/local_settings.h"

#include <atomic>
#include <condition_variable>
#include <set>
#include <thread>

namespace {

using shelltest::Journal;
using shelltest::ShellFixture;
using shelltest::TheJournal;

CRZNoteInfo2Record NoteNumbered(uint32_t serial)
{
    CRZNoteInfo2Record note;
    note.m_noteSerial = serial;
    return note;
}

class FrameThreads : public ShellFixture { };

// A frame is handed out only on its own thread, and to the test that owns the frames;
// any other thread reaches it through its window (RunOnMainFrame). Debug builds stop a
// getter called elsewhere, with what went wrong on the error stream.
TEST_F(FrameThreads, AFramePointerIsHandedOutOnlyOnItsOwnThread)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Start();
    const os::WindowId main = MainWindow();
    ASSERT_NE(main, 0u);
    CRZMainFrame* onItsThread = nullptr;
    os::RunOnOwnerThread(main, [&] { onItsThread = Manager().GetMainFrame(); });
    ASSERT_NE(onItsThread, nullptr);
    EXPECT_EQ(Manager().GetMainFrame(), onItsThread) << "the test owns the frames";

    CRZFrameRegistry& frames = CRZFrameRegistry::GetInstance();
    std::atomic<uint32_t> ranOn { 0 };
    os::Thread other;
    ASSERT_TRUE(other.Start([&] {
        frames.RunOnMainFrame([&](CRZMainFrame& frame) {
            if (&frame == onItsThread)
                ranOn = os::CurrentThreadId();
        });
        return 0;
    }));
    other.Join();
    EXPECT_EQ(ranOn.load(), os::WindowThreadId(main)) << "the work ran on the main frame's thread";
#ifndef NDEBUG
    EXPECT_DEATH(
        {
            os::Thread foreign;
            foreign.Start([&] {
                frames.GetMainFrame();
                return 0;
            });
            foreign.Join();
        },
        "GetMainFrame on thread [0-9]+ for the frame of thread [0-9]+");
#endif
}

TEST_F(FrameThreads, EveryFrameTypeRunsOnAThreadOfItsOwnIsRegisteredAndIsClosedByTheCloseAll)
{
    Start();
    const os::WindowId mainWindow = MainWindow();
    ASSERT_NE(mainWindow, 0u);
    CRZWindowManager& wm = Manager();

    auto question = std::make_shared<RZModalBoxRequest>();
    question->text = u"지금 닫을까요?";
    question->kind = RZMODAL_QUESTION;
    auto dialog = std::make_shared<RZModalBoxRequest>();
    dialog->kind = RZMODAL_EXTRA;
    dialog->extra = std::make_unique<RZAddGroupRequest>();
    auto sync = std::make_shared<RZHtmlPopupSyncRequest>();
    sync->width = 300;
    sync->height = 200;

    wm.OpenLogin(5); // 2
    wm.OpenNoteBox(); // 3
    wm.OpenChat(11, false); // 4
    wm.ShowHtmlPopup(u"소식", u"https://zelvo.invalid/a", 300, 200, 1, 0); // 5
    PostOpenFrame(RZFRAME_HTMLPOPUP_SYNC, sync); // 6
    PostOpenFrame(RZFRAME_MODAL, question); // 7, a message box
    PostOpenFrame(RZFRAME_MODAL, dialog); // 7, an extra dialog
    wm.OpenRecvNote(NoteNumbered(81), 3); // 8
    wm.OpenNote(NoteNumbered(91)); // 9
    wm.OpenSendNote(kRZHomePortalGameCode, 0, u""); // 10
    wm.OpenForwardNote(NoteNumbered(111)); // 11
    wm.OpenRecvFile(std::make_unique<RZFileTransferRequest>()); // 12
    wm.OpenSendFile(std::make_unique<RZFileTransferRequest>()); // 13
    wm.ShowFriendRequest(CRZNewFriendRequestRecord()); // 14
    PostOpenFrame(RZFRAME_CONFIG); // 15
    PostOpenFrame(RZFRAME_NEWS, std::make_unique<RZNewsPopupRequest>()); // 16
    CRZNoteInfo2Record invitation = NoteNumbered(171);
    invitation.m_type = 5; // to a guild chat room
    wm.OpenInviteNote(invitation); // 17
    wm.OpenGuildChat(0x10002); // 18
    wm.OpenClanChat(1, 2); // 19
    Settle();

    // One view per frame, each on a thread of its own: neither the main thread nor ours.
    std::vector<Journal::View> views = TheJournal().Views();
    EXPECT_EQ(views.size(), 19u);
    std::set<uint32_t> threads;
    for (const Journal::View& view : views)
        threads.insert(view.thread);
    EXPECT_EQ(threads.size(), views.size());
    EXPECT_FALSE(threads.contains(m_run.Id()));
    EXPECT_FALSE(threads.contains(os::CurrentThreadId()));
    for (const Journal::View& view : views)
        EXPECT_TRUE(os::IsWindow(view.window));

    // Each found where its kind is kept.
    EXPECT_NE(wm.GetLoginFrame(), nullptr);
    EXPECT_NE(wm.GetNoteBoxFrame(), nullptr);
    EXPECT_NE(wm.GetConfigFrame(), nullptr);
    const std::pair<RZFrameList, size_t> lists[] = {
        { kChatFrames, 1 },
        { kGuildChatFrames, 1 },
        { kClanChatFrames, 1 },
        { kFileFrames, 2 },
        { kNoteFrames, 4 },
        { kInviteFrames, 1 },
        { kExtraFrames, 2 },
        { kMessageBoxFrames, 1 },
        { kNewsFrames, 1 },
        { kHtmlPopupFrames, 2 },
    };
    for (const auto& [list, count] : lists)
        EXPECT_EQ(wm.FramesOf(list).size(), count) << list;

    // The close-all closes every one; Run returns once every thread has ended.
    EXPECT_EQ(Exit(), 2);
    for (const Journal::View& view : views)
        EXPECT_FALSE(os::IsWindow(view.window));
    for (const auto& [list, count] : lists)
        EXPECT_TRUE(wm.FramesOf(list).empty()) << list;
    EXPECT_EQ(wm.GetLoginFrame(), nullptr);
    EXPECT_EQ(wm.GetNoteBoxFrame(), nullptr);
    EXPECT_EQ(wm.GetConfigFrame(), nullptr);
    EXPECT_EQ(wm.GetMainFrame(), nullptr);
    // The waiting callers were answered (closed without an answer: 0).
    EXPECT_TRUE(question->IsAnswered());
    EXPECT_TRUE(dialog->IsAnswered());
    EXPECT_TRUE(sync->IsAnswered());
    EXPECT_EQ(question->Result(), 0);
    EXPECT_TRUE(Boxes().empty());
}

// A manager whose thread starts fail once told to.
class FailingStarts : public CRZFrameThreadManager {
public:
    static inline std::atomic<bool> fail { false };

protected:
    bool StartThread(os::Thread& thread, std::function<int()> body) override
    {
        return !fail && CRZFrameThreadManager::StartThread(thread, std::move(body));
    }
};

TEST_F(FrameThreads, AFrameThreadThatCannotStartAnswersEveryWaitingCaller)
{
    FailingStarts::fail = false;
    Start([] { return std::make_unique<FailingStarts>(); });
    ASSERT_NE(MainWindow(), 0u);
    FailingStarts::fail = true;

    EXPECT_EQ(Manager().ShowModalBox(u"확인", RZMODAL_QUESTION, 0, -1, -1), 0);
    EXPECT_EQ(Manager().ShowHtmlPopupSync(300, 200), 0);
    EXPECT_EQ(Manager().OpenChat(7, false), 1); // its request is freed, not left behind
    Settle();
    EXPECT_EQ(Boxes(), (std::vector<std::u16string>(3, u"Cannot Create Thread!!!")));
    FailingStarts::fail = false;
}

TEST_F(FrameThreads, WithEveryHandleTakenTheNextRequestIsRefusedAndItsCallerAnswered)
{
    Start();
    // The forward event and the main frame hold 2 of the 63 handles.
    for (int i = 0; i < 61; ++i)
        PostOpenFrame(RZFRAME_NEWS, std::make_unique<RZNewsPopupRequest>());
    Settle();
    ASSERT_EQ(Manager().FramesOf(kNewsFrames).size(), 61u);
    EXPECT_EQ(Manager().ShowModalBox(u"하나 더", RZMODAL_NOTICE, 0, -1, -1), 0);
    EXPECT_EQ(Boxes(), std::vector<std::u16string> { u"Cannot Create ANY MORE Threads!!!" });
    EXPECT_EQ(Manager().FramesOf(kMessageBoxFrames).size(), 0u);
}

// A frame asked for that never opens (no main thread runs, or it ends before taking the
// task) destroys its request unrun: what the request owns is freed, and a caller waiting
// on a shared one is answered 0.
TEST(FrameRequests, AnUndeliveredRequestIsDestroyedAndItsWaiterAnswered)
{
    struct Tracked {
        int* destroyed;
        ~Tracked() { ++*destroyed; }
    };
    int destroyed = 0;
    ASSERT_EQ(GetMainThreadId(), 0u);
    EXPECT_FALSE(PostOpenFrame(RZFRAME_NEWS, std::unique_ptr<Tracked>(new Tracked { &destroyed })));
    EXPECT_EQ(destroyed, 1);

    // A main thread that takes nothing before it ends.
    auto waiter = std::make_shared<RZHtmlPopupSyncRequest>();
    os::Event ready(true, false);
    os::Event posted(true, false);
    os::Thread mainThread;
    ASSERT_TRUE(mainThread.Start([&] {
        os::Message message;
        os::Peek(message, os::PeekMode::Keep); // the queue exists from here on
        SetMainThreadId(os::CurrentThreadId());
        ready.Set();
        posted.Wait();
        SetMainThreadId(0);
        return 0;
    }));
    ready.Wait();
    EXPECT_TRUE(PostOpenFrame(RZFRAME_NEWS, std::unique_ptr<Tracked>(new Tracked { &destroyed })));
    EXPECT_TRUE(PostOpenFrame(RZFRAME_HTMLPOPUP_SYNC, waiter));
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(waiter->IsAnswered());
    posted.Set();
    mainThread.Join();
    EXPECT_EQ(destroyed, 2);
    ASSERT_TRUE(waiter->IsAnswered());
    EXPECT_EQ(waiter->Result(), 0);
    EXPECT_EQ(waiter.use_count(), 1);
}

// The synchronous popup's caller always gets an answer: the one the dialog gave, or 0
// when its window went without one, or when there is no dialog at all.
TEST_F(FrameThreads, ASynchronousPopupAnswersItsCallerWhateverBecomesOfItsWindow)
{
    enum class Ending { Answered, ClosedUnanswered, NoDialog };
    Start();
    for (const Ending ending : { Ending::Answered, Ending::ClosedUnanswered, Ending::NoDialog }) {
        SCOPED_TRACE(static_cast<int>(ending));
        if (ending == Ending::NoDialog)
            CRZFrameViews::Register<IRZHtmlPopupView>(nullptr);
        // The dialog, once up, answers (or not) and closes.
        shelltest::Hooks()[RZViewKind::kHtmlPopup].onCreate = [ending](os::WindowId view) {
            if (ending == Ending::Answered)
                os::Post(view, shelltest::HtmlPopupView::kAnswer, 5);
            os::Post(os::GetParent(view), os::kMsgClose);
        };
        EXPECT_EQ(Manager().ShowHtmlPopupSync(320, 240), ending == Ending::Answered ? 5 : 0);
    }
}

// While the main frame's thread waits in the close-all for a login to finish, the login
// window's thread sends to it: the send is served, and the close-all goes on.
TEST_F(FrameThreads, TheMainFrameServesSendsWhileItWaits)
{
    Start();
    Manager().OpenLogin(0);
    Settle();
    CRZLoginFrame* login = Manager().GetLoginFrame();
    ASSERT_NE(login, nullptr);
    CRZMainFrame* main = Manager().GetMainFrame();
    main->ResetLoginDone();
    shelltest::LoginView::loggingIn = 1;
    const os::WindowId mainView = main->GetViewHandle();
    constexpr uint32_t kFromLogin = os::kMsgUser + 5;
    constexpr uint32_t kFinishLogin = os::kMsgUser + 6;
    // The login view, told to, sends to the main view and then finishes its login.
    class Finisher : public os::WindowHandler {
    public:
        os::LResult OnMessage(os::WindowId, uint32_t message, os::WParam, os::LParam) override
        {
            if (message == kFinishLogin) {
                os::Send(mainView, kFromLogin, 1);
                shelltest::LoginView::loggingIn = 0;
                main->SetLoginDone();
            }
            return 0;
        }
        os::WindowId mainView { 0 };
        CRZMainFrame* main { nullptr };
    } finisher;
    finisher.mainView = mainView;
    finisher.main = main;
    os::WindowId helper = 0;
    os::RunOnOwnerThread(login->GetHandle(), [&] { helper = os::CreateWindow(finisher); });

    os::Thread exiting;
    exiting.Start([this] { return Exit(); });
    Settle(); // the main frame's thread now waits for the login to finish
    os::Post(helper, kFinishLogin);
    exiting.Join();
    EXPECT_EQ(exiting.ExitCode(), 2);
    EXPECT_TRUE(TheJournal().Saw("main view message " + std::to_string(kFromLogin) + " 1"));
}

// The run is told to end (the session ends) while a login window is being made, after the
// close-all looked for one: that window closes too, and the run ends instead of waiting for
// its thread for ever.
TEST_F(FrameThreads, AnEndToldWhileTheLoginWindowIsMadeClosesItAndTheRunEnds)
{
    Start();
    os::Thread ending;
    os::Event begun;
    shelltest::Hooks()[RZViewKind::kLogin].onCreate = [this, &ending, &begun](os::WindowId) {
        ending.Start([] {
            CRZWindowManager::GetInstance().EndRun();
            return 0;
        });
        // The close-all is under way (it has looked for a login window and found none)
        // before the login frame is set.
        const auto until = std::chrono::steady_clock::now() + zqtest::kHangCeiling;
        while (!Manager().IsClosingAll() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_TRUE(Manager().IsClosingAll());
        begun.Set();
    };
    Manager().OpenLogin(0);
    const auto ceiling
        = static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(zqtest::kHangCeiling).count());
    ASSERT_EQ(os::WaitAny({ &begun }, ceiling, false), 0);
    ASSERT_EQ(os::WaitAny({ ending.Handle() }, ceiling, false), 0) << "the end waited for a login window nobody closed";
    EXPECT_EQ(Exit(), 2);
    EXPECT_EQ(Manager().GetLoginFrame(), nullptr);
}

// A manager whose wait on the main thread fails.
class FailingWait : public CRZFrameThreadManager {
public:
    std::atomic<int> waits { 0 };

protected:
    int Wait(std::span<os::Waitable* const>) override
    {
        ++waits;
        return os::kWaitFailed;
    }
};

TEST_F(FrameThreads, AFailedWaitIsReportedAndEndsTheWaitingInsteadOfSpinning)
{
    std::atomic<int> waits { -1 };
    std::atomic<int> result { -1 };
    os::Thread mainThread;
    mainThread.Start([&] {
        FailingWait manager;
        manager.AddWaitHandle(&m_forward);
        result = manager.Run(u"", os::ShowCommand::Show);
        waits = manager.waits.load();
        // The main frame's thread goes on alone: end it, and wait for it here.
        m_display.Settle();
        if (const os::WindowId main = CRZFrameRegistry::GetInstance().MainWindow())
            os::Post(main, WM_RZ_QUITMAINFRAME);
        manager.JoinThreads();
        return 0;
    });
    mainThread.Join();
    EXPECT_EQ(result, 2);
    EXPECT_EQ(waits, 1);
    const std::vector<std::u16string> lines = CRZCategoryLog::GetInstance().GetLines(1);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find(u"CRZFrameThreadManager::Run: the wait failed"), std::u16string::npos);
}

// A close-all asked just as the main thread stops serving the frames (an end request from
// outside as the run ends) is answered instead of waiting for ever.
class WaitHeldThenFailing : public CRZFrameThreadManager {
public:
    os::Event waiting { true };
    os::Event release { true };

protected:
    int Wait(std::span<os::Waitable* const>) override
    {
        waiting.Set();
        os::WaitAny({ &release }, os::kInfinite, false);
        return os::kWaitFailed;
    }
};

TEST_F(FrameThreads, ACloseAllAskedAsTheFramesStopIsAnswered)
{
    const auto ceiling
        = static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(zqtest::kHangCeiling).count());
    WaitHeldThenFailing manager;
    manager.AddWaitHandle(&m_forward);
    os::Thread mainThread;
    mainThread.Start([&] { return manager.Run(u"", os::ShowCommand::Show); });
    ASSERT_EQ(os::WaitAny({ &manager.waiting }, ceiling, false), 0);

    os::Thread closing;
    closing.Start([] { return CRZWindowManager::GetInstance().CloseAllFrames() ? 1 : 0; });
    const auto until = std::chrono::steady_clock::now() + zqtest::kHangCeiling;
    while (!Manager().IsClosingAll() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    manager.release.Set(); // the main thread stops serving without reading its queue
    mainThread.Join();
    if (os::WaitAny({ closing.Handle() }, ceiling, false) != 0) {
        ADD_FAILURE() << "the close-all was never answered";
        Manager().SignalAllClosed();
    }
    closing.Join();

    m_display.Settle();
    if (CRZMainFrame* main = Manager().GetMainFrame())
        os::Post(main->GetHandle(), WM_RZ_QUITMAINFRAME);
    manager.JoinThreads();
}

// A chat window moved and closed stores the rectangle it was moved to.
TEST_F(FrameThreads, AWindowRemembersItsRectangleAfterTheMove)
{
    SetLocalRect(kLocalRectChat, 0, 0, 400, 380);
    Start();
    Manager().OpenChat(21, false);
    Settle();
    const std::vector<os::WindowId> chats = Windows(kChatFrames);
    ASSERT_EQ(chats.size(), 1u);
    const os::Rect before = os::GetWindowRect(chats.front());
    const os::Rect moved = before.Offset(55, 44);
    os::MoveWindow(chats.front(), moved);
    os::Post(chats.front(), os::kMsgClose);
    EXPECT_EQ(Exit(), 2);
    os::Rect stored;
    GetLocalRect(stored, kLocalRectChat);
    EXPECT_EQ(stored, moved);
    EXPECT_NE(stored, before);
}

// The main window comes up on the monitor of its stored place, hides (to the tray) when
// the user closes it, and stores its place when the program exits, unless it was dragged
// where its control panel could not be brought back from.
TEST_F(FrameThreads, TheMainWindowComesUpOnItsMonitorHidesOnCloseAndStoresItsPlaceOnExit)
{
    SetLocalRect(kLocalRectMain, 1200, 100, 1500, 700); // past the right edge
    Start();
    const os::WindowId main = MainWindow();
    EXPECT_EQ(os::GetWindowRect(main).left, 980);
    EXPECT_EQ(os::GetWindowRect(main).top, 100);

    os::Post(main, os::kMsgClose);
    Settle();
    EXPECT_TRUE(os::IsWindow(main));
    EXPECT_FALSE(os::IsWindowVisible(main));

    Manager().RestoreMainFrame();
    EXPECT_TRUE(os::IsWindowVisible(main));
    os::MoveWindow(main, { 300, 200, 560, 800 });
    os::MoveWindow(main, { 5000, 100, 5260, 700 }); // three screens away: not kept
    os::RunOnOwnerThread(main, [] { CRZWindowManager::GetInstance().ConfirmExit(false); });
    m_run.Join();
    m_running = false;
    EXPECT_EQ(m_result, 2);
    os::Rect stored;
    GetLocalRect(stored, kLocalRectMain);
    EXPECT_EQ(stored, (os::Rect { 300, 200, 560, 800 }));
}

// A monitor added while the program runs widens the area the main window's place is kept
// in: a place that only the new screen reaches is stored at exit.
TEST_F(FrameThreads, AMonitorChangeWidensTheAreaTheMainWindowsPlaceIsKeptIn)
{
    Start();
    const os::WindowId main = MainWindow();
    os::MoveWindow(main, { 300, 200, 560, 800 });
    m_display.SetMonitors({ { { 0, 0, 1280, 1024 }, { 0, 0, 1280, 984 }, true },
        { { 1280, 0, 3840, 1440 }, { 1280, 0, 3840, 1440 }, false } });
    Settle();
    os::MoveWindow(main, { 5000, 100, 5260, 700 }); // beyond the reach of the first screen alone
    os::RunOnOwnerThread(main, [] { CRZWindowManager::GetInstance().ConfirmExit(false); });
    m_run.Join();
    m_running = false;
    os::Rect stored;
    GetLocalRect(stored, kLocalRectMain);
    EXPECT_EQ(stored, (os::Rect { 5000, 100, 5260, 700 }));
}

// Every frame shows the package's icons, a small and a big one: the program's, and the
// conversation windows their own.
TEST_F(FrameThreads, FramesShowTheIconsOfThePackage)
{
    Start();
    Manager().OpenChat(21, false);
    Manager().OpenNoteBox();
    Settle();
    ASSERT_EQ(Windows(kChatFrames).size(), 1u);
    ASSERT_NE(Manager().GetNoteBoxFrame(), nullptr);
    const os::WindowId main = MainWindow();
    const os::WindowId chat = Windows(kChatFrames).front();
    const os::WindowId noteBox = Manager().GetNoteBoxFrame()->GetHandle();
    // The colour of a window's icon of that size at the middle of its left edge (the tile's).
    const auto middle = [](os::WindowId window, os::IconSize size) -> uint32_t {
        std::shared_ptr<const os::Bitmap> icon = os::GetWindowIcon(window, size);
        if (!icon || icon->IsEmpty())
            return 0;
        EXPECT_EQ(icon->Width(), size == os::IconSize::Small ? 16 : 48);
        return icon->PixelAt(icon->Width() / 12, icon->Height() / 2);
    };
    for (os::IconSize size : { os::IconSize::Small, os::IconSize::Big }) {
        SCOPED_TRACE(size == os::IconSize::Small ? "small" : "big");
        EXPECT_NE(middle(main, size), 0u);
        EXPECT_EQ(middle(noteBox, size), middle(main, size));
        EXPECT_NE(middle(chat, size), 0u);
        EXPECT_NE(middle(chat, size), middle(main, size)) << "the conversations' own";
    }
}

// With automatic away on, an online user idle for longer than the away minutes goes away
// (command 110, once), and comes back with the next input (109, within a second).
TEST_F(FrameThreads, TheMainWindowSetsTheUserAwayWhenIdleAndBackOnInput)
{
    CRZClient& client = CRZClient::GetInstance();
    const RZWorld world = zqcore::GetWorld();
    ASSERT_EQ(client.LoginAuth(world.m_loginId.c_str(), world.m_password.c_str(), 0, nullptr, 0), 0u);
    ASSERT_EQ(client.LoginMessenger(0x7FFFFFFF), 1u);
    CRZUserDetailRecord me;
    client.GetMyInfo(me);
    ASSERT_EQ(client.GetMyStatus(), StatusWord(RZStatus::Online));
    SetOptionFlag(kOptionAutoAway, 1);
    SetOptionInt(kOptionAwayMinutes, 5);
    Start();
    const std::string away = "main view message " + std::to_string(WM_RZ_MAINCOMMAND) + " 110";
    const std::string back = "main view message " + std::to_string(WM_RZ_MAINCOMMAND) + " 109";
    auto count = [](const std::string& line) {
        const std::vector<std::string> lines = TheJournal().Lines();
        return std::count(lines.begin(), lines.end(), line);
    };
    m_display.MouseMove({ 5, 5 });
    ASSERT_TRUE(m_display.AdvanceTime(300'000));
    EXPECT_EQ(count(away), 0); // exactly five minutes is not yet more
    ASSERT_TRUE(m_display.AdvanceTime(10'000));
    EXPECT_EQ(count(away), 1);
    ASSERT_TRUE(m_display.AdvanceTime(60'000));
    EXPECT_EQ(count(away), 1);
    m_display.MouseMove({ 6, 6 });
    ASSERT_TRUE(m_display.AdvanceTime(1'000));
    EXPECT_EQ(count(back), 1);

    SetOptionFlag(kOptionAutoAway, 0);
    ASSERT_TRUE(m_display.AdvanceTime(700'000));
    EXPECT_EQ(count(away), 1);
    client.LogoutMessenger();
    client.LogoutAuth();
}

// Four threads open 200 frames of several kinds at once. Each frame, once up, sends to the
// frame that came up before it (on whichever thread that is), which closes on receiving it.
TEST_F(FrameThreads, TwoHundredFramesOpenAndCloseFromSeveralThreadsWithSendsBetweenThem)
{
    constexpr int kOpeners = 4;
    constexpr int kPerOpener = 50;
    constexpr int kMostAlive = 16; // well below the 63 handles
    constexpr uint32_t kPing = os::kMsgUser + 9;
    std::mutex lock;
    std::condition_variable changed;
    int alive = 0;
    os::WindowId last = 0;
    std::atomic<int> created { 0 };
    std::atomic<int> answered { 0 };
    shelltest::StandInHooks hooks;
    hooks.onCreate = [&](os::WindowId view) {
        os::WindowId previous = 0;
        {
            std::lock_guard hold(lock);
            previous = last;
            last = view;
        }
        ++created;
        if (previous && os::Send(previous, kPing) == 1)
            ++answered;
    };
    hooks.onMessage = [](os::WindowId view, uint32_t message, os::LResult& result) {
        if (message != kPing)
            return false;
        os::Post(os::GetParent(view), os::kMsgClose);
        result = 1;
        return true;
    };
    hooks.onDestroy = [&](os::WindowId) {
        std::lock_guard hold(lock);
        --alive;
        changed.notify_all();
    };
    for (RZViewKind kind : { RZViewKind::kChat, RZViewKind::kNote, RZViewKind::kNews, RZViewKind::kExtra })
        shelltest::Hooks()[kind] = hooks;
    Start();

    std::vector<std::unique_ptr<os::Thread>> openers;
    for (int o = 0; o < kOpeners; ++o) {
        openers.push_back(std::make_unique<os::Thread>());
        openers.back()->Start([&, o] {
            CRZWindowManager& wm = Manager();
            for (int i = 0; i < kPerOpener; ++i) {
                {
                    std::unique_lock hold(lock);
                    changed.wait(hold, [&] { return alive < kMostAlive; });
                    ++alive;
                }
                const uint32_t serial = static_cast<uint32_t>(1000 + o * kPerOpener + i);
                switch (i % 4) {
                case 0: wm.OpenChat(serial, false); break;
                case 1: wm.OpenRecvNote(NoteNumbered(serial), i); break;
                case 2: PostOpenFrame(RZFRAME_NEWS, std::make_unique<RZNewsPopupRequest>()); break;
                default: wm.ShowFriendRequest(CRZNewFriendRequestRecord()); break;
                }
            }
            return 0;
        });
    }
    for (auto& opener : openers)
        opener->Join();
    Settle();
    EXPECT_EQ(created, kOpeners * kPerOpener);
    // Every frame but the first was sent to, and the one it was sent to answered.
    EXPECT_EQ(answered, kOpeners * kPerOpener - 1);
    EXPECT_TRUE(Boxes().empty()) << (Boxes().empty() ? std::string()
                                                     : os::Utf16ToUtf8(Boxes().front())); // never out of threads
    EXPECT_EQ(Exit(), 2);
    for (RZFrameList list : { kChatFrames, kNoteFrames, kNewsFrames, kExtraFrames })
        EXPECT_TRUE(Manager().FramesOf(list).empty());
}

} // namespace
