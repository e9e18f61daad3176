// Starting the program, on the headless screen with the platform host on a loopback server
// (the client is up to date). Each run is a new process in the same home; reported: the
// median and the worst of the runs, in milliseconds.
//   StartUpToFirstPicture: from exec until the first frame's first picture (a stand-in
//     main view, no login).
//   StartUpToMainWindowAfterAutoLogin: the real program, whose home holds the saved id and
//     sealed password of the stand-in core's demo account with the automatic login on,
//     from exec until the main window's first picture after that login; also the
//     process's resident memory at that moment (the worst of the runs, in MB).
//   StartUpToMainWindowOnTheDesktop: the same on the desktop display (the X server of
//     $DISPLAY, a virtual one under scripts/bench), after one run that is not counted: the
//     first GTK program on a new X server probes its GL visuals, which a desktop has done
//     long before.
//   StartUpToFilledFriendListOf1000: the same with a world of 1,000 friends in 20 groups,
//     until the first picture once the friend list holds them.
#include "core/bench/large_world.h"
#include "core/world.h"
#include "os/text/encoding.h"
#include "shell/local_settings.h"
#include "shell/options.h"
#include "testing/http_server.h"
#include "testing/test_support.h"
#include "views/main/main_view.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// A program that never reports is given up after this long.
constexpr int kReportWaitMs = 20'000;
// The demo account, and the password its world is given.
constexpr char16_t kDemoId[] = u"demo";
constexpr char16_t kDemoPassword[] = u"zelvo1234";

int64_t MonotonicNs()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// "VmRSS" of /proc/<pid>/status in kilobytes; 0 when it cannot be read.
int64_t ResidentKb(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atoll(line.c_str() + 6);
    }
    return 0;
}

struct Report {
    int64_t pictureNs { 0 }; // 0: no picture was reported
    int64_t residentKb { 0 };
};

// Starts the program with its report pipe on the descriptor `reportFd` and reads the
// moment of the picture it writes there. With `keepsRunning` the program is then stopped
// at once, measured and killed; without, it must end by itself, and well.
Report RunProgram(const char* path, int reportFd, bool keepsRunning)
{
    Report report;
    int out[2];
    if (pipe(out) != 0)
        return report;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], reportFd);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string program = path;
    char* argv[] = { program.data(), nullptr };
    pid_t child = 0;
    const bool spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string text;
    char buffer[64];
    const int64_t deadline = MonotonicNs() + int64_t { kReportWaitMs } * 1'000'000;
    while (spawned && text.find('\n') == std::string::npos) {
        pollfd wait { out[0], POLLIN, 0 };
        const int left = static_cast<int>(std::max<int64_t>(0, (deadline - MonotonicNs()) / 1'000'000));
        const int ready = poll(&wait, 1, left);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        text.append(buffer, static_cast<size_t>(n));
    }
    close(out[0]);
    if (!spawned)
        return report;
    const bool reported = text.find('\n') != std::string::npos;
    int status = 0;
    if (keepsRunning || !reported) {
        kill(child, SIGSTOP);
        report.residentKb = ResidentKb(child);
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    } else if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return report;
    }
    if (reported)
        report.pictureNs = std::atoll(text.c_str());
    return report;
}

// The platform host and the headless screen for every run of a benchmark.
struct StartUpScene {
    explicit StartUpScene(const char* displayKind = "headless")
        : platform("ZQ_PLATFORM_URL", server.Url(""))
        , display("ZQ_DISPLAY", displayKind)
    {
        server.Route(
            "/zelvoquil/install/version.xml", zqtest::HttpReply { 200, {}, "<ZelvoQuil Version=\"1.0.0.1\"/>" });
    }

    zqtest::TempHome home;
    zqtest::HttpServer server;
    zqtest::ScopedEnv platform;
    zqtest::ScopedEnv display;
    zqtest::ScopedEnv audio { "ZQ_AUDIO", "null" };
};

// Runs the program once per iteration and reports the median and worst times.
void MeasureStartUps(benchmark::State& state, const char* program, int reportFd, bool keepsRunning)
{
    std::vector<double> samples;
    int64_t worstKb = 0;
    for (auto _ : state) {
        const int64_t start = MonotonicNs();
        const Report report = RunProgram(program, reportFd, keepsRunning);
        if (report.pictureNs <= start) {
            state.SkipWithError("the program showed no picture");
            return;
        }
        const double seconds = static_cast<double>(report.pictureNs - start) / 1e9;
        state.SetIterationTime(seconds);
        samples.push_back(seconds * 1000);
        worstKb = std::max(worstKb, report.residentKb);
    }
    std::sort(samples.begin(), samples.end());
    if (!samples.empty()) {
        state.counters["median_ms"] = samples[samples.size() / 2];
        state.counters["worst_ms"] = samples.back();
    }
    if (worstKb > 0)
        state.counters["rss_MB"] = static_cast<double>(worstKb) / 1024;
}

void StartUpToFirstPicture(benchmark::State& state)
{
    StartUpScene scene;
    MeasureStartUps(state, ZQ_STARTUP_PROBE, STDOUT_FILENO, false);
}
BENCHMARK(StartUpToFirstPicture)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

// What the login window keeps when the user chose the automatic login.
void SaveAutomaticLogin(const std::u16string& id, const std::u16string& password)
{
    LoadConfigFile();
    LoadLocalSettings();
    SetOptionFlag(kOptionAutoLogin, 1);
    SaveConfigFile();
    SetLocalFlag(0, 1);
    SetLocalString(kLocalStringLoginId, id.c_str());
    SetLocalString(kLocalStringPassword, password.c_str());
    SaveLocalSettings();
}

// Starts the real program against the demo world with the automatic login on.
void MeasureAutoLogins(benchmark::State& state, const char* displayKind, bool warmUp)
{
    StartUpScene scene(displayKind);
    zqtest::ScopedEnv world(kRZWorldFileSetting, std::nullopt);
    zqtest::ScopedEnv password(kRZWorldPasswordSetting, os::Utf16ToUtf8(kDemoPassword));
    constexpr int kReportFd = 3;
    zqtest::ScopedEnv report(kFirstPictureSetting, std::to_string(kReportFd));
    SaveAutomaticLogin(kDemoId, kDemoPassword);
    if (warmUp)
        RunProgram(ZQ_PROGRAM, kReportFd, true);
    MeasureStartUps(state, ZQ_PROGRAM, kReportFd, true);
}

void StartUpToMainWindowAfterAutoLogin(benchmark::State& state)
{
    MeasureAutoLogins(state, "headless", false);
}
BENCHMARK(StartUpToMainWindowAfterAutoLogin)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

void StartUpToMainWindowOnTheDesktop(benchmark::State& state)
{
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no X server ($DISPLAY)");
        return;
    }
    MeasureAutoLogins(state, "desktop", true);
}
BENCHMARK(StartUpToMainWindowOnTheDesktop)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

void StartUpToFilledFriendListOf1000(benchmark::State& state)
{
    StartUpScene scene;
    const std::filesystem::path file = scene.home.Path() / "world.txt";
    std::ofstream(file) << LargeRZWorldText(1'000, 20);
    zqtest::ScopedEnv world(kRZWorldFileSetting, file.string());
    constexpr int kReportFd = 3;
    zqtest::ScopedEnv report(kFilledListSetting, std::to_string(kReportFd));
    SaveAutomaticLogin(u"bench", u"bench");
    MeasureStartUps(state, ZQ_PROGRAM, kReportFd, true);
}
BENCHMARK(StartUpToFilledFriendListOf1000)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
