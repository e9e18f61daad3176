// Starting the program, as a user waits for it. Each run is a new process started from the
// same home, and every run counts. Reported: medians of the runs ("_worst": the slowest),
// in milliseconds, and of the process's resident (rss_MB) and proportional (pss_MB) memory.
//
// On the desktop (the X server of $DISPLAY, a virtual one under scripts/bench), seen from
// outside, on the server (screen_watch.h), GDK's GL off as our program has it: first_ms
// (the benchmark's time) from exec to the window's first picture, settled_ms to its last
// change (its fade in done); the memory once it has settled.
//   Desktop_Floor: a minimal GTK 3 window with one label, the least any program pays.
//   Desktop_LoginWindow: the program until its login window shows.
//   Desktop_MainWindowAfterAutoLogin/N: the program whose home holds an automatic login
//     into a world of N friends in 20 groups, until its main window shows the user logged
//     in; the memory once the user has opened the friend list and it shows; then how long
//     the program takes to end when the desktop asks it to (exit_ms).
//   Desktop_ChatWindowFromDoubleClick: the program after an automatic login into the demo
//     world, turned to the portal's list with the list open; a double click on the friend
//     online until his chat window's first picture (first_ms, the benchmark's time;
//     first_settled_ms its last change; first_cpu_ms the processor time the program
//     spent until then), the memory that window added (chat_rss_MB,
//     chat_pss_MB), then the window closed and opened again in the same run (again_ms).
// What reaches the X server (testing/server_images.h: the pictures every client puts,
// read on the server), and the processor time of all the program's threads:
//   Desktop_MainWindowAtRest: the program after an automatic login into 1,000 friends,
//     its main window settled, with no notice and nothing changing, for 10 seconds: the
//     pictures sent (rest_put_pixels, rest_put_bytes, rest_pictures; target 0) and the
//     share of one processor used (rest_cpu_percent; target under 0.1); then the same
//     for the 10 seconds after (later_put_pixels, later_cpu_percent).
//   Desktop_ChatTypingAndCaret: in the chat window of the demo world's friend online
//     (its pixels: chat_window_pixels), 3 seconds of a blinking caret (blink_pictures,
//     blink_largest_pixels: the caret's bar alone) and one key typed (key_largest_pixels,
//     the largest picture in the second after it; key_pixels, all of that second's;
//     target at most a tenth of the window).
// ZQ_BENCH_KEEP=<folder> keeps the pictures and the memory map of each first run there.
// On the headless screen, with the platform host on a loopback server, reported by the
// program itself (the monotonic clock at its picture, written to a pipe: picture_ms):
//   StartUpToFirstPicture: the first frame's first picture (a stand-in main view).
//   StartUpToMainWindowAfterAutoLogin: the real program after an automatic login into the
//     demo world, until the main window's first picture after it.
//   StartUpToFilledFriendListOf1000: the same with 1,000 friends in 20 groups, until the
//     first picture once the friend list holds them.
#include "app/bench/screen_watch.h"
#include "app/testing/journey_steps.h"
#include "app/testing/program_process.h"
#include "core/bench/large_world.h"
#include "core/world.h"
#include "os/gfx/bitmap.h"
#include "os/text/encoding.h"
#include "shell/local_settings.h"
#include "shell/options.h"
#include "testing/http_server.h"
#include "testing/server_images.h"
#include "testing/test_support.h"
#include "views/main/main_view.h"

#include <X11/keysym.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using bench::MonotonicNs;

// A program that never shows what we wait for is given up after this long.
constexpr int kWaitMs = 60'000;
// A window's picture is complete once it has not changed for this long (on a loaded
// machine the steps of a fade can be far apart).
constexpr int kSettleMs = 2'500;
constexpr size_t kGroups = 20;

// "Rss" and "Pss" of /proc/<pid>/smaps_rollup in kilobytes (0 when unreadable).
struct Memory {
    int64_t rssKb { 0 };
    int64_t pssKb { 0 };
};
Memory MemoryOf(pid_t pid)
{
    Memory memory;
    std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
    for (std::string line; std::getline(rollup, line);) {
        if (line.rfind("Rss:", 0) == 0)
            memory.rssKb = std::atoll(line.c_str() + 4);
        else if (line.rfind("Pss:", 0) == 0)
            memory.pssKb = std::atoll(line.c_str() + 4);
    }
    return memory;
}

// The processor time all the process's threads have run, in nanoseconds (those that have
// ended are not counted).
int64_t CpuNsOf(pid_t pid)
{
    int64_t total = 0;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream schedstat(task.path() / "schedstat");
        int64_t ran = 0;
        if (schedstat >> ran)
            total += ran;
    }
    return total;
}

// A started program, killed when the object goes unless it has ended.
class Child {
public:
    // `reportFd`: a pipe's writing end goes to the child as that descriptor.
    Child(const std::string& path, std::optional<int> reportFd = std::nullopt)
        : startNs(MonotonicNs())
    {
        const apptest::SpawnedProgram spawned = apptest::SpawnProgram(path, reportFd);
        m_pid = spawned.pid;
        m_report = spawned.report;
    }
    ~Child()
    {
        if (m_pid) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_report >= 0)
            close(m_report);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t Pid() const { return m_pid; }
    bool Alive()
    {
        if (!m_pid)
            return false;
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = 0;
            m_exitedWell = WIFEXITED(status) && WEXITSTATUS(status) == 0;
            return false;
        }
        return true;
    }
    bool ExitedWell() const { return m_pid == 0 && m_exitedWell; }

    // The monotonic nanoseconds of the line the program writes to its report pipe; 0
    // when none came in time.
    int64_t ReadReport()
    {
        std::string text;
        char buffer[64];
        const int64_t deadline = MonotonicNs() + int64_t { kWaitMs } * 1'000'000;
        while (m_report >= 0 && text.find('\n') == std::string::npos) {
            pollfd wait { m_report, POLLIN, 0 };
            const int left = static_cast<int>(std::max<int64_t>(0, (deadline - MonotonicNs()) / 1'000'000));
            const int ready = poll(&wait, 1, left);
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready <= 0)
                break;
            const ssize_t n = read(m_report, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            text.append(buffer, static_cast<size_t>(n));
        }
        return text.find('\n') != std::string::npos ? std::atoll(text.c_str()) : 0;
    }

    // Asks it to end as the desktop does at the end of a session; the milliseconds until
    // it has, or nothing when it did not end well within the wait.
    std::optional<double> Terminate()
    {
        const int64_t start = MonotonicNs();
        const int process = static_cast<int>(syscall(SYS_pidfd_open, m_pid, 0));
        if (process < 0 || kill(m_pid, SIGTERM) != 0)
            return std::nullopt;
        const bool ended = apptest::WaitReadable(process, kWaitMs);
        close(process);
        int status = 0;
        if (!ended || waitpid(m_pid, &status, 0) != m_pid)
            return std::nullopt;
        m_pid = 0;
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return std::nullopt;
        return static_cast<double>(MonotonicNs() - start) / 1e6;
    }

    int64_t startNs { 0 };

private:
    pid_t m_pid { 0 };
    int m_report { -1 };
    bool m_exitedWell { false };
};

// The figures of a benchmark's runs, each reported as the median of the runs (and, for
// times, the worst as "<name>_worst").
class Figures {
public:
    void Add(const std::string& name, double value) { m_series[name].push_back(value); }
    void AddMemory(Memory memory)
    {
        if (memory.rssKb > 0) {
            Add("rss_MB", static_cast<double>(memory.rssKb) / 1024);
            Add("pss_MB", static_cast<double>(memory.pssKb) / 1024);
        }
    }
    void Report(benchmark::State& state)
    {
        for (auto& [name, values] : m_series) {
            std::sort(values.begin(), values.end());
            state.counters[name] = values[values.size() / 2];
            if (name.ends_with("_ms"))
                state.counters[name.substr(0, name.size() - 3) + "_worst_ms"] = values.back();
        }
    }

private:
    std::map<std::string, std::vector<double>> m_series;
};

// What a benchmark's program is told besides the scene's own settings.
using Settings = std::vector<std::pair<const char*, std::optional<std::string>>>;
// In Settings: the name of a world file of that many friends that the scene writes in its
// home, which the program loads (kRZWorldFileSetting).
struct LargeWorld {
    size_t friends { 0 };
};

// The platform host and the screen for every run of a benchmark, with the program's other
// settings. They are all made before the server's threads start, and put back after they end.
struct StartUpScene {
    explicit StartUpScene(const char* displayKind, const Settings& more = {}, LargeWorld world = {})
        : platform("ZQ_PLATFORM_URL", port.Url(""))
        , display("ZQ_DISPLAY", displayKind)
        , settings([&] {
            std::vector<std::unique_ptr<zqtest::ScopedEnv>> made;
            if (std::string_view(displayKind) == "desktop") // the floor's; our program sets it itself
                made.push_back(std::make_unique<zqtest::ScopedEnv>("GDK_GL", "disable"));
            if (world.friends) {
                const std::filesystem::path file = home.Path() / "world.txt";
                std::ofstream(file) << LargeRZWorldText(world.friends, kGroups);
                made.push_back(std::make_unique<zqtest::ScopedEnv>(kRZWorldFileSetting, file.string()));
            }
            for (const auto& [name, value] : more)
                made.push_back(std::make_unique<zqtest::ScopedEnv>(name, value));
            return made;
        }())
    {
        server.Route(
            "/zelvoquil/install/version.xml", zqtest::HttpReply { 200, {}, "<ZelvoQuil Version=\"1.0.0.1\"/>" });
    }

    zqtest::TempHome home;
    zqtest::LoopbackPort port;
    zqtest::ScopedEnv platform;
    zqtest::ScopedEnv display;
    zqtest::ScopedEnv audio { "ZQ_AUDIO", "null" };
    std::vector<std::unique_ptr<zqtest::ScopedEnv>> settings;
    zqtest::HttpServer server { port };
};

// The portal as the game chosen last: its friend list is the one that holds the world's
// friends (a first login shows the farm).
void RememberThePortal()
{
    LoadLocalSettings();
    SetLocalInt(kLocalIntLastGame, static_cast<int32_t>(kRZHomePortalGameCode));
    SaveLocalSettings();
}

// --- on the desktop, seen on the X server ---

// Whether there is an X server; its programs' settings and caches then go to a home of
// their own (before any of ours is written there).
bool HaveDesktop(benchmark::State& state)
{
    if (std::getenv("DISPLAY")) {
        zqtest::UseTempHomeForDesktop();
        return true;
    }
    state.SkipWithError("no X server ($DISPLAY)");
    return false;
}

// Every run starts from the home as it was before the first: what a run keeps at its end
// (the friend list left open, say) does not change the next.
class HomeSnapshot {
public:
    explicit HomeSnapshot(std::filesystem::path home)
        : m_home(std::move(home))
        , m_copy(m_home.string() + ".start")
    {
        std::filesystem::remove_all(m_copy);
        std::filesystem::copy(m_home, m_copy, std::filesystem::copy_options::recursive);
    }
    ~HomeSnapshot() { std::filesystem::remove_all(m_copy); }
    HomeSnapshot(const HomeSnapshot&) = delete;
    HomeSnapshot& operator=(const HomeSnapshot&) = delete;

    void Restore() const
    {
        for (const auto& entry : std::filesystem::directory_iterator(m_home))
            std::filesystem::remove_all(entry.path());
        std::filesystem::copy(m_copy, m_home, std::filesystem::copy_options::recursive);
    }

private:
    std::filesystem::path m_home;
    std::filesystem::path m_copy;
};

struct DesktopRun {
    std::string name; // of its picture
    const char* program;
    std::string title;
    bool openList { false }; // the memory is taken with the friend list open
    bool measureExit { false };
    const HomeSnapshot* home { nullptr };
};

// With ZQ_BENCH_KEEP naming a folder, the desktop cases keep there what their first run
// showed (the picture waited for, PNG) and the program's memory map at that moment
// (/proc/<pid>/smaps), for a person to see what was measured and where the memory goes.
const char* KeepFolder()
{
    const char* folder = std::getenv("ZQ_BENCH_KEEP");
    return folder && *folder ? folder : nullptr;
}

void KeepPicture(const std::string& name, const bench::ScreenWatch::Shown& shown)
{
    os::Bitmap picture(shown.width, shown.height);
    if (!KeepFolder() || picture.IsEmpty() || shown.pixels.size() != static_cast<size_t>(shown.width) * shown.height)
        return;
    std::copy(shown.pixels.begin(), shown.pixels.end(), picture.Pixels());
    picture.SavePng(std::filesystem::path(KeepFolder()) / (name + ".png"));
}

void KeepMemoryMap(const std::string& name, pid_t pid)
{
    if (!KeepFolder())
        return;
    // Read as a stream: the kernel gives the file no size.
    std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps");
    std::ofstream(std::filesystem::path(KeepFolder()) / (name + ".smaps")) << smaps.rdbuf();
}

// Runs the program once per iteration until its window has shown.
void MeasureOnTheDesktop(benchmark::State& state, const DesktopRun& run)
{
    bench::ScreenWatch watch;
    if (!watch.Connected()) {
        state.SkipWithError("the X server offers no DAMAGE extension");
        return;
    }
    Figures figures;
    bool first = true;
    for (auto _ : state) {
        if (!watch.WaitUntilGone(run.title, kWaitMs)) {
            state.SkipWithError("the last run's window stays on the screen");
            return;
        }
        if (run.home)
            run.home->Restore();
        Child child(run.program);
        const bench::ScreenWatch::Shown shown
            = watch.WaitUntilShown(run.title, kSettleMs, kWaitMs, [&] { return child.Alive(); });
        if (shown.atNs <= child.startNs) {
            state.SkipWithError(("the window \"" + run.title + "\" never showed").c_str());
            return;
        }
        // What the user waits for: the window's first picture (its fade, if any, then runs).
        const auto since = [&](int64_t ns) { return static_cast<double>(ns - child.startNs) / 1e6; };
        state.SetIterationTime(since(shown.firstNs) / 1000);
        figures.Add("first_ms", since(shown.firstNs));
        figures.Add("settled_ms", since(shown.atNs));
        if (run.openList) {
            // The user opens the friend list; the memory is taken once it shows.
            watch.Click(shown.x + kMainFriendListButtonX, shown.y + kMainFriendListButtonY);
            const bench::ScreenWatch::Shown list = watch.WaitUntilShown(
                run.title, kSettleMs, kWaitMs, [&] { return child.Alive(); },
                [&](const std::vector<uint32_t>&, int, int height) { return height > shown.height; });
            if (!list.atNs) {
                state.SkipWithError("the friend list never opened");
                return;
            }
            if (first)
                KeepPicture(run.name + "_list", list);
        }
        figures.AddMemory(MemoryOf(child.Pid()));
        if (first) {
            KeepPicture(run.name, shown);
            KeepMemoryMap(run.name, child.Pid());
            first = false;
        }
        if (run.measureExit) {
            const std::optional<double> exitMs = child.Terminate();
            if (!exitMs) {
                state.SkipWithError("the program did not end well when asked to");
                return;
            }
            figures.Add("exit_ms", *exitMs);
        }
    }
    figures.Report(state);
}

void Desktop_Floor(benchmark::State& state)
{
    if (!HaveDesktop(state))
        return;
    const zqtest::ScopedEnv noGl("GDK_GL", "disable"); // as the desktop scene has it
    MeasureOnTheDesktop(state, { "floor", ZQ_STARTUP_FLOOR, "floor" });
}
BENCHMARK(Desktop_Floor)->Iterations(21)->UseManualTime()->Unit(benchmark::kMillisecond);

void Desktop_LoginWindow(benchmark::State& state)
{
    if (!HaveDesktop(state))
        return;
    StartUpScene scene("desktop", { { kRZWorldFileSetting, std::nullopt } });
    const HomeSnapshot home(scene.home.Path());
    MeasureOnTheDesktop(state, { "login_window", ZQ_PROGRAM, "QUIL LOGIN", false, false, &home });
}
BENCHMARK(Desktop_LoginWindow)->Iterations(21)->UseManualTime()->Unit(benchmark::kMillisecond);

void Desktop_MainWindowAfterAutoLogin(benchmark::State& state)
{
    if (!HaveDesktop(state))
        return;
    const size_t friends = static_cast<size_t>(state.range(0));
    StartUpScene scene("desktop", {}, LargeWorld { friends });
    apptest::SaveAutomaticLogin(u"bench", u"bench");
    RememberThePortal();
    const HomeSnapshot home(scene.home.Path());
    MeasureOnTheDesktop(
        state, { "main_window_" + std::to_string(friends), ZQ_PROGRAM, "ZelvoQuil", true, true, &home });
}
BENCHMARK(Desktop_MainWindowAfterAutoLogin)->Arg(1'000)->Iterations(21)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Desktop_MainWindowAfterAutoLogin)->Arg(10'000)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Desktop_MainWindowAfterAutoLogin)
    ->Arg(100'000)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// --- a chat window, seen on the X server ---

// Until the window shows what `found` looks for in its picture; where it showed it.
std::optional<zqtest::Box> WaitToSee(bench::ScreenWatch& watch, const std::string& title, Child& child,
    const std::function<std::optional<zqtest::Box>(const zqtest::Picture&)>& found,
    const std::function<bool(int width, int height)>& size = {})
{
    std::optional<zqtest::Box> at;
    const bench::ScreenWatch::Shown shown = watch.WaitUntilShown(
        title, kSettleMs, kWaitMs, [&] { return child.Alive(); },
        [&](const std::vector<uint32_t>& pixels, int width, int height) {
            if (size && !size(width, height))
                return false;
            os::Bitmap bitmap(width, height);
            std::copy(pixels.begin(), pixels.end(), bitmap.Pixels());
            at = found(zqtest::Picture(std::move(bitmap)));
            return at.has_value();
        });
    if (!shown.atNs || !at)
        return std::nullopt;
    return zqtest::Box { shown.x + at->x, shown.y + at->y, at->width, at->height };
}

// The main window of a program just started (logged in automatically to the demo), turned
// from the farm its first login shows back to the portal's own list, and the list opened:
// where the online friend 지우 stands in it. Nothing, with the state told why, when a step
// never showed.
std::optional<zqtest::Box> ShowTheFriendList(benchmark::State& state, bench::ScreenWatch& watch, Child& child)
{
    const std::string kMain = "ZelvoQuil";
    const bench::ScreenWatch::Shown main
        = watch.WaitUntilShown(kMain, kSettleMs, kWaitMs, [&] { return child.Alive(); });
    if (!main.atNs) {
        state.SkipWithError("the main window never showed");
        return std::nullopt;
    }
    watch.Click(main.x + kMainPreviousGameX, main.y + kMainPreviousGameY);
    if (!WaitToSee(
            watch, kMain, child, [](const zqtest::Picture& p) { return p.Find(u"젤보 메인페이지", kGameHomeFont); })) {
        state.SkipWithError("the portal never showed");
        return std::nullopt;
    }
    watch.Click(main.x + kMainFriendListButtonX, main.y + kMainFriendListButtonY);
    const std::optional<zqtest::Box> friendAt = WaitToSee(
        watch, kMain, child, [](const zqtest::Picture& p) { return p.Find(u"지우", kOnlineFriendFont); },
        [&](int, int height) { return height > main.height; });
    if (!friendAt)
        state.SkipWithError("the friend never showed in the list");
    return friendAt;
}

void Desktop_ChatWindowFromDoubleClick(benchmark::State& state)
{
    if (!HaveDesktop(state))
        return;
    StartUpScene scene(
        "desktop", { { kRZWorldFileSetting, std::nullopt }, { kRZWorldPasswordSetting, kDemoPassword } });
    apptest::SaveAutomaticLogin();
    const HomeSnapshot home(scene.home.Path());
    bench::ScreenWatch watch;
    if (!watch.Connected()) {
        state.SkipWithError("the X server offers no DAMAGE extension");
        return;
    }
    const std::string kMain = "ZelvoQuil";
    const std::string kChat = "지우@젤보님과의 대화창";
    // The chat window is followed until it has not changed for this long.
    constexpr int kChatSettleMs = 1'000;
    Figures figures;
    for (auto _ : state) {
        if (!watch.WaitUntilGone(kMain, kWaitMs)) {
            state.SkipWithError("the last run's window stays on the screen");
            return;
        }
        home.Restore();
        Child child(ZQ_PROGRAM);
        const std::optional<zqtest::Box> friendAt = ShowTheFriendList(state, watch, child);
        if (!friendAt)
            return;
        const Memory before = MemoryOf(child.Pid());

        // What the user waits for: from the double click to the chat window's first picture.
        const auto open = [&](const char* name) {
            const int64_t cpuNs = CpuNsOf(child.Pid());
            const int64_t clickNs = MonotonicNs();
            watch.Click(friendAt->x + friendAt->width / 2, friendAt->y + friendAt->height / 2, 2);
            const bench::ScreenWatch::Shown chat
                = watch.WaitUntilShown(kChat, kChatSettleMs, kWaitMs, [&] { return child.Alive(); });
            if (!chat.atNs)
                return false;
            // The processor time the program spent on it (less at the mercy of a loaded
            // machine than the time waited), until the window has settled.
            figures.Add(std::string(name) + "_cpu_ms", static_cast<double>(CpuNsOf(child.Pid()) - cpuNs) / 1e6);
            figures.Add(std::string(name) + "_ms", static_cast<double>(chat.firstNs - clickNs) / 1e6);
            figures.Add(std::string(name) + "_settled_ms", static_cast<double>(chat.atNs - clickNs) / 1e6);
            if (std::string_view(name) == "first")
                state.SetIterationTime(static_cast<double>(chat.firstNs - clickNs) / 1e9);
            return true;
        };
        if (!open("first")) {
            state.SkipWithError("the chat window never showed");
            return;
        }
        const Memory with = MemoryOf(child.Pid());
        figures.Add("chat_rss_MB", static_cast<double>(with.rssKb - before.rssKb) / 1024);
        figures.Add("chat_pss_MB", static_cast<double>(with.pssKb - before.pssKb) / 1024);
        // Closed and opened again in the same run.
        if (!watch.Close(kChat) || !watch.WaitUntilGone(kChat, kWaitMs) || !open("again")) {
            state.SkipWithError("the chat window did not open again");
            return;
        }
    }
    figures.Report(state);
}
BENCHMARK(Desktop_ChatWindowFromDoubleClick)->Iterations(11)->UseManualTime()->Unit(benchmark::kMillisecond);

// --- at rest and typing, what reaches the X server ---

void Desktop_MainWindowAtRest(benchmark::State& state)
{
    if (!HaveDesktop(state))
        return;
    StartUpScene scene("desktop", {}, LargeWorld { 1'000 });
    apptest::SaveAutomaticLogin(u"bench", u"bench");
    RememberThePortal();
    const HomeSnapshot home(scene.home.Path());
    bench::ScreenWatch watch;
    zqtest::ServerImages images;
    if (!watch.Connected() || !images.Works()) {
        state.SkipWithError("the X server offers no DAMAGE or RECORD extension");
        return;
    }
    constexpr int kRestMs = 10'000;
    Figures figures;
    for (auto _ : state) {
        if (!watch.WaitUntilGone("ZelvoQuil", kWaitMs)) {
            state.SkipWithError("the last run's window stays on the screen");
            return;
        }
        home.Restore();
        Child child(ZQ_PROGRAM);
        const bench::ScreenWatch::Shown shown
            = watch.WaitUntilShown("ZelvoQuil", kSettleMs, kWaitMs, [&] { return child.Alive(); });
        if (!shown.atNs) {
            state.SkipWithError("the main window never showed");
            return;
        }
        images.Take();
        const int64_t cpuNs = CpuNsOf(child.Pid());
        const int64_t startNs = MonotonicNs();
        std::this_thread::sleep_for(std::chrono::milliseconds(kRestMs));
        const zqtest::ServerImages::Sent sent = images.Take();
        const double cpuMs = static_cast<double>(CpuNsOf(child.Pid()) - cpuNs) / 1e6;
        const double restMs = static_cast<double>(MonotonicNs() - startNs) / 1e6;
        state.SetIterationTime(restMs / 1000);
        figures.Add("rest_put_pixels", static_cast<double>(sent.pixels));
        figures.Add("rest_put_bytes", static_cast<double>(sent.bytes));
        figures.Add("rest_pictures", static_cast<double>(sent.pictures));
        figures.Add("rest_cpu_percent", cpuMs / restMs * 100);
        // The next 10 seconds, once what follows a login (the main pane's refresh 5
        // seconds after it, the first trim of the heap) is over.
        const int64_t laterCpuNs = CpuNsOf(child.Pid());
        const int64_t laterNs = MonotonicNs();
        std::this_thread::sleep_for(std::chrono::milliseconds(kRestMs));
        const zqtest::ServerImages::Sent later = images.Take();
        figures.Add("later_put_pixels", static_cast<double>(later.pixels));
        figures.Add("later_cpu_percent",
            static_cast<double>(CpuNsOf(child.Pid()) - laterCpuNs) / static_cast<double>(MonotonicNs() - laterNs)
                * 100);
    }
    figures.Report(state);
}
BENCHMARK(Desktop_MainWindowAtRest)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// The pixels of two pictures of one size that differ.
size_t Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    if (a.size() != b.size())
        return std::max(a.size(), b.size());
    size_t count = 0;
    for (size_t i = 0; i < a.size(); ++i)
        count += a[i] != b[i];
    return count;
}

void Desktop_ChatTypingAndCaret(benchmark::State& state)
{
    if (!HaveDesktop(state))
        return;
    StartUpScene scene(
        "desktop", { { kRZWorldFileSetting, std::nullopt }, { kRZWorldPasswordSetting, kDemoPassword } });
    apptest::SaveAutomaticLogin();
    const HomeSnapshot home(scene.home.Path());
    bench::ScreenWatch watch;
    zqtest::ServerImages images;
    if (!watch.Connected() || !images.Works()) {
        state.SkipWithError("the X server offers no DAMAGE or RECORD extension");
        return;
    }
    const std::string kMain = "ZelvoQuil";
    const std::string kChat = "지우@젤보님과의 대화창";
    constexpr int kBlinksMs = 3'000;
    constexpr int kAfterKeyMs = 1'000;
    Figures figures;
    for (auto _ : state) {
        if (!watch.WaitUntilGone(kMain, kWaitMs)) {
            state.SkipWithError("the last run's window stays on the screen");
            return;
        }
        home.Restore();
        Child child(ZQ_PROGRAM);
        const std::optional<zqtest::Box> friendAt = ShowTheFriendList(state, watch, child);
        if (!friendAt)
            return;
        watch.Click(friendAt->x + friendAt->width / 2, friendAt->y + friendAt->height / 2, 2);
        const bench::ScreenWatch::Shown chat
            = watch.WaitUntilShown(kChat, kSettleMs, kWaitMs, [&] { return child.Alive(); });
        if (!chat.atNs) {
            state.SkipWithError("the chat window never showed");
            return;
        }
        figures.Add("chat_window_pixels", static_cast<double>(chat.width) * chat.height);

        // The caret blinks, and nothing else changes.
        images.Take();
        std::this_thread::sleep_for(std::chrono::milliseconds(kBlinksMs));
        const zqtest::ServerImages::Sent blinks = images.Take();
        figures.Add("blink_pictures", static_cast<double>(blinks.pictures));
        figures.Add("blink_largest_pixels", static_cast<double>(blinks.largestPixels));

        // A key typed into the input box, which has the focus.
        const int64_t startNs = MonotonicNs();
        watch.Key(XK_a);
        std::this_thread::sleep_for(std::chrono::milliseconds(kAfterKeyMs));
        const zqtest::ServerImages::Sent key = images.Take();
        state.SetIterationTime(static_cast<double>(MonotonicNs() - startNs) / 1e9);
        const bench::ScreenWatch::Shown typed
            = watch.WaitUntilShown(kChat, 600, kWaitMs, [&] { return child.Alive(); });
        // More than a caret's bar changed: the letter is there.
        if (Differing(typed.pixels, chat.pixels) < 60) {
            state.SkipWithError("the key typed never showed in the chat window");
            return;
        }
        figures.Add("key_pixels", static_cast<double>(key.pixels));
        figures.Add("key_largest_pixels", static_cast<double>(key.largestPixels));
    }
    figures.Report(state);
}
BENCHMARK(Desktop_ChatTypingAndCaret)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// --- on the headless screen, reported by the program ---

// Runs the program once per iteration and reads the moment of the picture it reports.
// With `keepsRunning` it is then measured and killed; without, it must end by itself, well.
void MeasureReports(benchmark::State& state, const char* program, int reportFd, bool keepsRunning)
{
    Figures figures;
    for (auto _ : state) {
        Child child(program, reportFd);
        const int64_t pictureNs = child.ReadReport();
        if (pictureNs <= child.startNs) {
            state.SkipWithError("the program showed no picture");
            return;
        }
        Memory memory;
        if (keepsRunning) {
            kill(child.Pid(), SIGSTOP);
            memory = MemoryOf(child.Pid());
        } else {
            while (child.Alive()) {
                pollfd none {};
                poll(&none, 0, 1);
            }
            if (!child.ExitedWell()) {
                state.SkipWithError("the program did not end well");
                return;
            }
        }
        const double seconds = static_cast<double>(pictureNs - child.startNs) / 1e9;
        state.SetIterationTime(seconds);
        figures.Add("picture_ms", seconds * 1000);
        figures.AddMemory(memory);
    }
    figures.Report(state);
}

void StartUpToFirstPicture(benchmark::State& state)
{
    StartUpScene scene("headless");
    MeasureReports(state, ZQ_STARTUP_PROBE, STDOUT_FILENO, false);
}
BENCHMARK(StartUpToFirstPicture)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

void StartUpToMainWindowAfterAutoLogin(benchmark::State& state)
{
    constexpr int kReportFd = 3;
    StartUpScene scene("headless",
        { { kRZWorldFileSetting, std::nullopt }, { kRZWorldPasswordSetting, kDemoPassword },
            { kFirstPictureSetting, std::to_string(kReportFd) } });
    apptest::SaveAutomaticLogin();
    MeasureReports(state, ZQ_PROGRAM, kReportFd, true);
}
BENCHMARK(StartUpToMainWindowAfterAutoLogin)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

void StartUpToFilledFriendListOf1000(benchmark::State& state)
{
    constexpr int kReportFd = 3;
    StartUpScene scene("headless", { { kFilledListSetting, std::to_string(kReportFd) } }, LargeWorld { 1'000 });
    apptest::SaveAutomaticLogin(u"bench", u"bench");
    RememberThePortal();
    MeasureReports(state, ZQ_PROGRAM, kReportFd, true);
}
BENCHMARK(StartUpToFilledFriendListOf1000)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
