#include "app/program.h"
#include "client/region_table.h"
#include "core/test_controls.h"
#include "os/base/paths.h"
#include "os/display/headless_display.h"
#include "os/registry/registry.h"
#include "os/shell/crash_handler.h"
#include "os/shell/launch.h"
#include "os/shell/message_box.h"
#include "os/sync/thread.h"
#include "os/text/encoding.h"
#include "platform/install_locations.h"
#include "platform/system_info.h"
#include "portal/info_panel_manager.h"
#include "protocol/game_catalogue.h"
#include "shell/frame_thread_manager.h"
#include "shell/local_settings.h"
#include "shell/options.h"
#include "shell/portal_services.h"
#include "shell/sound_manager.h"
#include "shell/testing/stand_in_main_view.h"
#include "shell/window_manager.h"
#include "skin/ctrl.h"
#include "skin/resource_manager.h"
#include "testing/http_server.h"
#include "testing/test_support.h"
#include "views/main/group_state_store.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <regex>
#include <sstream>
#include <thread>
#include <unistd.h>

// The program these tests run in is version 1.0.0.9.
ZQ_FILE_VERSION(1, 0, 0, 9);

namespace {

namespace fs = std::filesystem;
using Steps = std::vector<std::string>;

constexpr uint32_t kWaitMs = std::chrono::milliseconds(zqtest::kHangCeiling).count(); // only a broken run

// The program with its steps recorded and its seams set by the test.
class TestProgram final : public CRZProgram {
public:
    TestProgram()
        : CRZProgram({ "zelvoquil" })
    {
    }

    Steps StepsSoFar() const
    {
        std::lock_guard lock(m_lock);
        return m_steps;
    }

    bool systemSupported { true };
    int precheck { 1 };
    fs::path skinPackage { zqtest::SkinPackagePath() };
    bool withMainView { true };
    bool threadsStart { true };
    shelltest::MainViewEvents mainView;

protected:
    void OnStep(ProgramStep step) override
    {
        std::lock_guard lock(m_lock);
        m_steps.emplace_back(ProgramStepName(step));
    }
    bool IsSystemSupported() override { return systemSupported; }
    int Precheck() override { return precheck ? CRZProgram::Precheck() : 0; }
    fs::path SkinPackagePath() override { return skinPackage; }
    void RegisterViews() override
    {
        CRZProgram::RegisterViews();
        if (withMainView)
            shelltest::StandInMainView::Register(mainView);
    }

    std::unique_ptr<CRZFrameThreadManager> MakeFrameThreadManager() override
    {
        class NoThreads final : public CRZFrameThreadManager {
            bool StartThread(os::Thread&, std::function<int()>) override { return false; }
        };
        return threadsStart ? CRZProgram::MakeFrameThreadManager() : std::make_unique<NoThreads>();
    }

private:
    mutable std::mutex m_lock;
    Steps m_steps;
};

const Steps kStartUp = { "crash handler", "log type", "display", "system check", "pre-check", "single instance",
    "core version file", "core initialise", "version check", "report uploader", "URL table", "sound driver",
    "skin manager", "web launcher", "portal services", "skin package", "frame-thread manager", "load settings",
    "registry clean-up", "views", "forward wait handle", "end requests", "run frames" };
const Steps kShutDown = { "close forward event", "save settings", "finish logout pages", "stop portal workers",
    "stop sound driver", "stop report uploader", "reset callback" };

Steps Until(const Steps& steps, const std::string& last)
{
    Steps until;
    for (const std::string& step : steps) {
        until.push_back(step);
        if (step == last)
            break;
    }
    return until;
}

// Settings of the environment beyond the fixture's own.
using Settings = std::vector<std::pair<const char*, std::optional<std::string>>>;

// The thread checker's options with one more.
std::string WithCheckerOption(const char* option)
{
    const char* checker = std::getenv("TSAN_OPTIONS");
    return std::string(checker ? checker : "") + (checker && *checker ? ":" : "") + option;
}

// A temporary home, the headless display, the platform host on a loopback server, and the
// system boxes and started programs recorded. The environment is set, with a fixture's own
// settings (made from its home), before the server's threads start, and put back after
// they end.
class Program : public testing::Test {
protected:
    using MoreSettings = std::function<Settings(const zqtest::TempHome& home)>;
    explicit Program(const MoreSettings& more = {})
        : m_settings([&] {
            std::vector<std::unique_ptr<zqtest::ScopedEnv>> made;
            if (more)
                for (const auto& [name, value] : more(m_home))
                    made.push_back(std::make_unique<zqtest::ScopedEnv>(name, value));
            return made;
        }())
    {
    }

    void SetUp() override
    {
        zqcore::Reset();
        ResetOptionDefaults();
        ClearLocalSettings();
        CRZWindowManager::GetInstance().Reset();
        CRZRegionInfo& home = CRZRegionTable::GetInstance().GetHomeRegionInfo();
        m_previousBase = home.m_platformBaseUrl;
        home.m_platformBaseUrl = os::Utf8ToUtf16(m_server.Url(""));
        m_previousBoxes = os::SetMessageBoxHandler([this](const os::MessageBoxRequest& request) {
            std::lock_guard lock(m_lock);
            m_boxes.push_back(request);
            return os::kMessageBoxOk;
        });
        m_previousSpawn = os::SetSpawnHook([this](const std::vector<std::string>& words, uint32_t*) {
            std::lock_guard lock(m_lock);
            m_started.push_back(words);
            return true;
        });
    }
    void TearDown() override
    {
        os::SetMessageBoxHandler(m_previousBoxes);
        os::SetSpawnHook(m_previousSpawn);
        CRZRegionTable::GetInstance().GetHomeRegionInfo().m_platformBaseUrl = m_previousBase;
        CRZFrameViews::Clear();
        CSkinResourceManager::GetInstance()->Clear();
        zqcore::StopEventThread();
    }

    std::vector<os::MessageBoxRequest> Boxes()
    {
        std::lock_guard lock(m_lock);
        return m_boxes;
    }
    std::vector<std::vector<std::string>> Started()
    {
        std::lock_guard lock(m_lock);
        return m_started;
    }
    bool HasStoredLocalSettings()
    {
        uint32_t size = 0;
        return os::RegistryStore(os::RegistryRoot::CurrentUser)
            .QueryValue(u"Software\\Zelvo\\ZelvoQuil", u"LocalSetting", nullptr, nullptr, &size);
    }

    zqtest::TempHome m_home;
    zqtest::ScopedEnv m_display { "ZQ_DISPLAY", "headless" };
    zqtest::ScopedEnv m_browser { "BROWSER", "/bin/true" };
    std::vector<std::unique_ptr<zqtest::ScopedEnv>> m_settings;
    os::HeadlessDisplay m_screen;
    zqtest::HttpServer m_server;
    std::mutex m_lock;
    std::vector<os::MessageBoxRequest> m_boxes;
    std::vector<std::vector<std::string>> m_started;
    std::u16string m_previousBase;
    os::MessageBoxHandler m_previousBoxes;
    os::SpawnHook m_previousSpawn;
};

// Whether a library whose file name starts so is loaded in the process.
bool LibraryLoaded(const std::string& start)
{
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        const size_t slash = line.rfind('/');
        if (slash != std::string::npos && line.compare(slash + 1, start.size(), start) == 0)
            return true;
    }
    return false;
}

// Ends a run the way the user does: every frame closed, then the main frame.
void CloseAll()
{
    const os::WindowId window = CRZFrameRegistry::GetInstance().MainWindow();
    ASSERT_TRUE(window);
    os::RunOnOwnerThread(window, [window] {
        CRZWindowManager::GetInstance().CloseAllFrames();
        os::Post(window, WM_RZ_QUITMAINFRAME);
    });
}

// Whether the condition came true before only a broken run would still be waiting.
bool Eventually(const std::function<bool()>& condition)
{
    const auto limit = std::chrono::steady_clock::now() + zqtest::kHangCeiling;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

TEST_F(Program, StartsInOrderServesASecondInstanceAndStopsInReverse)
{
    // A friend group closed in an earlier run.
    const CRZGroupStateKey closedBefore { 1, kRZHomePortalGameCode, 1, 0, 5 };
    SetGroupExpanded(closedBefore, 0);
    SaveGroupStates();
    ClearGroupStates();
    TestProgram program;
    os::Event up(true, false);
    os::Event forwarded(true, false);
    program.mainView.onFirstPicture = [&] { up.Set(); };
    program.mainView.onForward = [&] { forwarded.Set(); };
    os::Thread mainThread;
    ASSERT_TRUE(mainThread.Start([&] { return program.Run(); }));
    ASSERT_TRUE(up.Wait(kWaitMs));
    EXPECT_EQ(program.StepsSoFar(), kStartUp);
    EXPECT_NE(GetPortalServices(), nullptr) << "the window manager's openers reach the portal";
    int expanded = -1;
    EXPECT_EQ(GetGroupExpanded(closedBefore, expanded), 1) << "the groups' states are loaded at start-up";
    EXPECT_EQ(expanded, 0);
    const CRZGroupStateKey closedNow { 1, kRZHomePortalGameCode, 1, 0, 6 };
    SetGroupExpanded(closedNow, 0);
    // The web engine comes with the first page, not with the program.
    EXPECT_FALSE(LibraryLoaded("libwebkit2gtk"));
    EXPECT_FALSE(LibraryLoaded("libzq_web_engine"));
    // The version check's transfer ran in its helper: no transfer or TLS library here.
    EXPECT_FALSE(LibraryLoaded("libcurl"));
    EXPECT_FALSE(LibraryLoaded("libssl"));
    EXPECT_FALSE(LibraryLoaded("libcrypto"));
    // The skin engine's own errors go to the system's box (which waits beside the frames).
    ReportMissingSkinTemplate(u"nowhere_pane");
    ASSERT_TRUE(Eventually([&] { return !Boxes().empty(); }));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, u"Loading Control nowhere_pane failed!");
    EXPECT_EQ(Boxes()[0].caption, u"RSC Error!");

    // A second start knocks, shows nothing and ends; the running one comes forward.
    TestProgram second;
    EXPECT_EQ(second.Run(), kExitSecondInstance);
    EXPECT_EQ(second.StepsSoFar(), Until(kStartUp, "single instance"));
    EXPECT_TRUE(forwarded.Wait(kWaitMs));

    SetLocalString(0, u"player");
    CloseAll();
    EXPECT_EQ(mainThread.Join(), kExitNormal);
    // The notice updates, started with the program, ended with it.
    EXPECT_FALSE(CRZInfoPanelManager::GetInstance().GetUpdateThread().IsRunning());
    EXPECT_EQ(GetPortalServices(), nullptr);
    Steps all = kStartUp;
    all.insert(all.end(), kShutDown.begin(), kShutDown.end());
    EXPECT_EQ(program.StepsSoFar(), all);
    EXPECT_EQ(Boxes().size(), 1u);

    // The local settings were saved on the way out.
    ClearLocalSettings();
    LoadLocalSettings();
    std::u16string login;
    GetLocalString(login, 0);
    EXPECT_EQ(login, u"player");
    // And the groups' states.
    ClearGroupStates();
    LoadGroupStates();
    EXPECT_EQ(GetGroupExpanded(closedNow, expanded), 1);
    EXPECT_EQ(expanded, 0);
    ClearGroupStates();
}

// A damaged picture met as a frame builds its window brings the skin engine's box; the
// user may leave it unanswered. Neither the frame nor the end of the session waits for
// it: the desktop's end of the session ends the run as a normal one, its settings saved.
TEST_F(Program, TheEndOfTheSessionDoesNotWaitForTheSkinsBox)
{
    TestProgram program;
    struct Shared {
        os::Event boxUp { true, false };
        os::Event answered { true, false }; // by the test, at its end
    };
    const auto shared = std::make_shared<Shared>();
    os::Event up(true, false);
    program.mainView.onCreate = [](os::WindowId) { ReportDamagedSkinPackage(); };
    program.mainView.onFirstPicture = [&] { up.Set(); };
    const os::MessageBoxHandler previousBoxes = os::SetMessageBoxHandler([shared](const os::MessageBoxRequest&) {
        shared->boxUp.Set();
        shared->answered.Wait();
        return os::kMessageBoxOk;
    });
    os::Thread mainThread;
    ASSERT_TRUE(mainThread.Start([&] { return program.Run(); }));
    const bool boxShown = shared->boxUp.Wait(kWaitMs);
    const bool frameBuilt = boxShown && up.Wait(kWaitMs);
    SetLocalString(0, u"player");
    kill(getpid(), SIGTERM); // to the process, as the desktop sends it
    const bool ended = mainThread.Handle()->Wait(kWaitMs);
    shared->answered.Set(); // only now: a run that waited for the box ends with it
    const int code = mainThread.Join();
    os::SetMessageBoxHandler(previousBoxes);
    EXPECT_TRUE(boxShown);
    EXPECT_TRUE(frameBuilt) << "the main frame was built with the box up";
    EXPECT_TRUE(ended) << "the run ended with the box still up";
    EXPECT_EQ(code, kExitNormal);
    ClearLocalSettings();
    LoadLocalSettings();
    std::u16string login;
    GetLocalString(login, 0);
    EXPECT_EQ(login, u"player") << "the settings were saved on the way out";
}

// Wherever the run is when the desktop ends its session or the user interrupts it, it ends
// as a normal run, through the shut-down that saves the settings. The request comes while
// the process's first thread (the one the system hands such a signal to) sleeps in a wait
// without a time-out: a signal handler that waited for it to come back from the kernel (as
// one does under the thread checker) would never run.
TEST_F(Program, AnEndRequestEndsTheRunWhereverItIs)
{
    struct Moments {
        os::Event up { true, false }; // the main window's first picture
        os::Event making { true, false }; // the main window is being made
        os::Event sent { true, false }; // the request was sent
        os::Event gaveUp { true, false }; // the run did not end in time
    };
    const auto moments = std::make_shared<Moments>();
    using Moment = os::Event Moments::*;
    const struct {
        const char* where;
        int signal;
        Moment after; // the request is sent once it has come
        bool holdTheMaking; // the main window's making waits until the request was sent
    } cases[] = {
        { "the windows idle", SIGTERM, &Moments::up, false },
        { "the main window being made", SIGHUP, &Moments::making, true },
        { "the windows idle", SIGINT, &Moments::up, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.where) + ", signal " + std::to_string(c.signal));
        moments->up.Reset();
        moments->making.Reset();
        moments->sent.Reset();
        moments->gaveUp.Reset();
        CRZWindowManager::GetInstance().Reset(); // the last run's end is over
        // What the run finds stored, and changes once it has loaded it.
        ClearLocalSettings();
        SetLocalString(0, u"before");
        SaveLocalSettings();
        TestProgram program;
        program.mainView.onFirstPicture = [moments] { moments->up.Set(); };
        program.mainView.onCreate = [moments, hold = c.holdTheMaking](os::WindowId) {
            SetLocalString(0, u"player");
            moments->making.Set();
            if (hold)
                moments->sent.Wait(kWaitMs);
        };
        os::Thread mainThread;
        ASSERT_TRUE(mainThread.Start([&] { return program.Run(); }));
        bool requested = false;
        bool ended = false;
        std::atomic<bool> waiting { false }; // the first thread is on its way into its wait
        std::thread sender([&, signal = c.signal, after = c.after] {
            while (!waiting)
                std::this_thread::yield();
            requested = (*moments.*after).Wait(kWaitMs) && zqtest::WaitUntilAsleep({ getpid() })
                && kill(getpid(), signal) == 0;
            moments->sent.Set();
            ended = mainThread.Handle()->Wait(kWaitMs);
            if (!ended)
                CloseAll();
            moments->gaveUp.Set();
        });
        os::Waitable* const wakes[] = { mainThread.Handle(), &moments->gaveUp };
        waiting = true;
        os::WaitAny(wakes, os::kInfinite);
        sender.join();
        EXPECT_TRUE(requested) << "the run got there";
        EXPECT_TRUE(ended) << "the request ended the run";
        EXPECT_EQ(mainThread.Join(), kExitNormal);
        ClearLocalSettings();
        LoadLocalSettings();
        std::u16string login;
        GetLocalString(login, 0);
        EXPECT_EQ(login, u"player") << "the settings were saved on the way out";
    }
}

// Each early exit has a code of its own; it shows its box (if any) and ends after its step,
// in a home of its own.
struct EarlyExit {
    const char* what;
    std::function<void(TestProgram&)> setUp;
    bool upToDate;
    int exitCode;
    std::string lastStep;
    std::u16string box; // empty: none
};

const EarlyExit kEarlyExits[] = {
    { "SystemTooOld", [](TestProgram& p) { p.systemSupported = false; }, true, kExitSystemTooOld, "system check",
        u"Windows XP 또는 2000 이상에서만 실행가능합니다." },
    { "PrecheckFailed", [](TestProgram& p) { p.precheck = 0; }, true, kExitPrecheckFailed, "pre-check", u"" },
    { "NoForwardEvent",
        [](TestProgram&) {
            // A runtime folder others may write to cannot hold the guard.
            const fs::path runtime = os::EnsureUserFolder(os::UserFolder::Runtime);
            fs::permissions(runtime, fs::perms::all);
        },
        true, kExitNoForwardEvent, "single instance", u"" },
    { "OutOfDate", [](TestProgram&) {}, false, kExitOutOfDate, "version check",
        u"Zelvo Game Manager가 설치되지 않았습니다.\n설치 후 다시 실행해 주세요.\n\n확인을 누르시면, 설치 페이지로 "
        u"이동합니다." },
    { "NoSkinPackage", [](TestProgram& p) { p.skinPackage = "/nonexistent/data.rsc"; }, true, kExitNoSkinPackage,
        "reset callback", u"리소스 파일을 읽을 수 없습니다!" },
    { "NoMainFrameThread", [](TestProgram& p) { p.threadsStart = false; }, true, kExitNoMainFrame, "reset callback",
        u"Cannot Create Thread!!!" },
};

class ProgramEarlyExit : public Program, public testing::WithParamInterface<EarlyExit> { };

TEST_P(ProgramEarlyExit, HasACodeOfItsOwn)
{
    const EarlyExit& c = GetParam();
    m_server.Route("/zelvoquil/install/version.xml",
        zqtest::HttpReply {
            200, {}, c.upToDate ? "<ZelvoQuil Version=\"1.0.0.9\"/>" : "<ZelvoQuil Version=\"1.0.0.10\"/>" });
    TestProgram program;
    c.setUp(program);
    EXPECT_EQ(program.Run(), c.exitCode);
    const Steps steps = program.StepsSoFar();
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.back(), c.lastStep);
    const std::vector<os::MessageBoxRequest> boxes = Boxes();
    if (c.box.empty()) {
        EXPECT_TRUE(boxes.empty());
    } else {
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.box);
    }
    // Nothing of a run that never started is saved.
    EXPECT_EQ(HasStoredLocalSettings(), c.exitCode == kExitNoMainFrame);
}

INSTANTIATE_TEST_SUITE_P(EveryEarlyExit, ProgramEarlyExit, testing::ValuesIn(kEarlyExits),
    [](const testing::TestParamInfo<EarlyExit>& info) { return std::string(info.param.what); });

// The unreadable skin package stops what was started, in reverse order.
TEST_F(Program, AnUnreadableSkinPackageStopsWhatWasStartedInReverseOrder)
{
    TestProgram program;
    program.skinPackage = "/nonexistent/data.rsc";
    m_server.Route("/zelvoquil/install/version.xml", zqtest::HttpReply { 200, {}, "<ZelvoQuil Version=\"1.0.0.9\"/>" });
    EXPECT_EQ(program.Run(), kExitNoSkinPackage);
    Steps expected = Until(kStartUp, "skin package");
    expected.insert(
        expected.end(), { "stop portal workers", "stop sound driver", "stop report uploader", "reset callback" });
    EXPECT_EQ(program.StepsSoFar(), expected);
}

TEST_F(Program, TheSkinPackagesWordsComeAtItsStepAndThePrecheckBeforeTheFrames)
{
    const fs::path previous = fs::current_path();
    fs::current_path(m_home.Path());
    std::ofstream("rzconew.dll") << "old core";
    m_server.Route("/zelvoquil/install/version.xml", zqtest::HttpReply { 200, {}, "<ZelvoQuil Version=\"1.0.0.9\"/>" });
    m_server.Route("/zelvoquil/precheck.xml",
        zqtest::HttpReply {
            200, {}, "<ZelvoQuil><CheckItem id=\"local_rzconew_dll_remove\" value=\"true\"/></ZelvoQuil>" });
    // A package cut short in its last file: it loads, and the user is told it is damaged.
    const fs::path cut = m_home.Path() / "cut.rsc";
    fs::copy_file(zqtest::SkinPackagePath(), cut);
    fs::resize_file(cut, fs::file_size(cut) - 16);

    TestProgram program;
    program.skinPackage = cut;
    program.threadsStart = false;
    struct Shown {
        std::u16string text;
        std::string step; // the step under way
        bool leftover; // whether the pre-check's leftover was still there
    };
    std::vector<Shown> shown;
    const os::MessageBoxHandler previousBoxes = os::SetMessageBoxHandler([&](const os::MessageBoxRequest& request) {
        std::lock_guard lock(m_lock);
        const Steps steps = program.StepsSoFar();
        shown.push_back({ request.text, steps.empty() ? "" : steps.back(), fs::exists("rzconew.dll") });
        return os::kMessageBoxOk;
    });
    EXPECT_EQ(program.Run(), kExitNoMainFrame);
    os::SetMessageBoxHandler(previousBoxes);
    fs::current_path(previous);

    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, u"스킨 파일이 손상되었습니다. 프로그램을 다시 설치해 주세요.");
    EXPECT_EQ(shown[0].step, "skin package");
    EXPECT_EQ(shown[1].text, u"Cannot Create Thread!!!");
    EXPECT_EQ(shown[1].step, "run frames");
    EXPECT_FALSE(shown[1].leftover) << "the pre-check's clean-up is done before the frames run";
    EXPECT_TRUE(CSkinResourceManager::GetInstance()->IsDamaged());
}

// The desktop asked for where there is none. The run's end is an exit: threads of its HTTP
// server that served and ended are not joined then, which the thread checker would report
// with an exit code of its own.
class ProgramOnNoDesktop : public Program {
protected:
    ProgramOnNoDesktop()
        : Program([](const zqtest::TempHome&) {
            return Settings { { "TSAN_OPTIONS", WithCheckerOption("report_thread_leaks=0") },
                { "ZQ_DISPLAY", "desktop" }, { "DISPLAY", std::nullopt }, { "WAYLAND_DISPLAY", std::nullopt } };
        })
    {
    }
};

// The desktop opens beside the first steps; when it cannot be opened, the run stops before
// the frames, through the shut-down of what it started, and says why.
TEST_F(ProgramOnNoDesktop, ADesktopThatCannotBeOpenedEndsTheRunBeforeTheFrames)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    m_server.Route("/zelvoquil/install/version.xml", zqtest::HttpReply { 200, {}, "<ZelvoQuil Version=\"1.0.0.9\"/>" });
    EXPECT_EXIT(
        {
            TestProgram program;
            const int code = program.Run();
            Steps expected = Until(kStartUp, "forward wait handle");
            expected.insert(expected.end(),
                { "stop portal workers", "stop sound driver", "stop report uploader", "reset callback" });
            std::exit(code == kExitNoDesktop && program.StepsSoFar() == expected ? 0 : 2);
        },
        ::testing::ExitedWithCode(0), "zelvoquil: no desktop to show windows on: .*DISPLAY");
}

// The crash runs in a new run of this test program, which makes a home of its own and runs
// the test up to the crash: it is told to crash into the first run's home (and its own is
// not used). The crash ends that run at once: threads of its HTTP server that served and
// ended are not joined then, which the thread checker would report (and exit with a code
// of its own) in place of the crash's.
class ProgramCrashing : public Program {
protected:
    ProgramCrashing()
        : Program([](const zqtest::TempHome& home) {
            Settings settings { { "TSAN_OPTIONS", WithCheckerOption("report_thread_leaks=0") } };
            if (const char* first = std::getenv(kFirstHomeSetting))
                settings.push_back({ "ZQ_HOME", first });
            else
                settings.push_back({ kFirstHomeSetting, home.Path().string() });
            return settings;
        })
    {
    }

    static constexpr char kFirstHomeSetting[] = "ZQ_APP_TEST_CRASH_HOME";
};

TEST_F(ProgramCrashing, ACrashOnAFrameThreadLeavesADumpNamingIt)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::u16string common;
    ASSERT_TRUE(GetSharedCommonFolder(common, false));
    const fs::path folder = fs::path(os::Utf16ToUtf8(common)) / "ExData";
    EXPECT_EXIT(
        {
            // The crash ends the run before its own home is removed: it goes now, unused.
            std::error_code ignored;
            fs::remove_all(m_home.Path(), ignored);
            TestProgram program;
            program.mainView.onCreate = [](os::WindowId) {
                volatile uintptr_t address = 16;
                *reinterpret_cast<volatile int*>(address) = 1;
            };
            program.Run();
            std::exit(0);
        },
        testing::ExitedWithCode(os::CrashExitCode(SIGSEGV)), "");

    std::vector<fs::path> dumps;
    for (const auto& entry : fs::directory_iterator(folder))
        dumps.push_back(entry.path());
    ASSERT_EQ(dumps.size(), 1u);
    EXPECT_TRUE(
        std::regex_match(dumps[0].filename().string(), std::regex("ZVD2_2_0001000000000009_[0-9A-F]{8}\\.dmp")));
    std::stringstream dump;
    dump << std::ifstream(dumps[0]).rdbuf();
    EXPECT_TRUE(std::regex_search(dump.str(), std::regex("Crashed thread: [0-9]+ \"MainFrame UI\"\n"))) << dump.str();
}

} // namespace
