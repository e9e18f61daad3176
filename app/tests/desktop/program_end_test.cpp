// However the program is asked to end from outside (the desktop ends its session with
// SIGTERM or SIGHUP, a user interrupts it with SIGINT), on either display, it ends as the
// user's exit ends it: through the shut-down that saves the local settings and the friend
// groups' states ("ugsi.dat"), with the exit code of a normal run. The request comes while
// a worker's transfer is under way (the notice panel's list, which the server never
// answers) and the main thread sleeps in the kernel, as it does between the program's
// events: a signal handler that waited for that thread to come back (as one does under the
// thread checker) would never run.
#include "app/program.h"
#include "app/testing/program_process.h"
#include "os/sync/wait.h"
#include "os/text/encoding.h"
#include "os/ui/window.h"
#include "shell/app_utilities.h"
#include "shell/local_settings.h"
#include "views/main/group_state_store.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

constexpr uint64_t Bit(int signal)
{
    return uint64_t { 1 } << (signal - 1);
}
constexpr uint64_t kEndSignalBits = Bit(SIGTERM) | Bit(SIGHUP) | Bit(SIGINT);

// The signals blocked in a thread or process, by its /proc status file; none for one that
// has ended meanwhile.
std::optional<uint64_t> BlockedSignals(const std::filesystem::path& status)
{
    std::ifstream file(status);
    for (std::string line; std::getline(file, line);) {
        if (line.starts_with("SigBlk:"))
            return std::stoull(line.substr(7), nullptr, 16);
    }
    return std::nullopt;
}

// Whether the process, soon if not at once, lets the end signals through (or has ended);
// false when it still blocks them when only a hang would.
bool EndSignalsComeThrough(pid_t pid)
{
    const auto limit = std::chrono::steady_clock::now() + zqtest::kHangCeiling;
    for (;;) {
        const std::optional<uint64_t> blocked = BlockedSignals("/proc/" + std::to_string(pid) + "/status");
        if (!blocked || (*blocked & kEndSignalBits) == 0)
            return true;
        if (std::chrono::steady_clock::now() > limit)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// The program a process runs; empty for one that has ended.
std::filesystem::path Executable(pid_t pid)
{
    std::error_code error;
    return std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
}

std::string ThreadName(const std::filesystem::path& task)
{
    std::ifstream comm(task / "comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

using EndCase = std::tuple<const char*, int>; // the display, the signal

class ProgramEnd : public testing::TestWithParam<EndCase> { };

TEST_P(ProgramEnd, SavesWhatTheUserChangedAndEndsAsANormalRun)
{
    const auto [displayKind, signal] = GetParam();
    if (std::string(displayKind) == "desktop" && !std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X server";
    zqtest::UseTempHomeForDesktop(); // GTK's own settings and caches, in the program too
    apptest::ProgramScene scene(displayKind);
    const auto transfer = std::make_shared<os::Event>(true, false);
    scene.server.Route("/ZelvoQuil/HTML/quilnoticepanel.htm", [transfer](const zqtest::HttpRecord&) {
        transfer->Set();
        return zqtest::HttpReply { .neverAnswer = true };
    });
    apptest::SaveAutomaticLogin();
    const std::filesystem::path groupStates = os::Utf16ToUtf8(GetUserDataPath(kGroupStateFileName));
    ASSERT_FALSE(std::filesystem::exists(groupStates));

    apptest::ProgramProcess program;
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(program.WaitForReport()) << "the main window showed after the automatic login";
    // Every thread of the program holds the end signals, the libraries' too; the programs
    // it started (the transfer helper) do not.
    const std::string process = "/proc/" + std::to_string(program.Pid());
    for (const auto& task : std::filesystem::directory_iterator(process + "/task")) {
        const std::string name = ThreadName(task.path());
        if (const std::optional<uint64_t> blocked = BlockedSignals(task.path() / "status")) {
            EXPECT_EQ(*blocked & kEndSignalBits, kEndSignalBits)
                << "thread " << task.path().filename().string() << " \"" << name << "\"";
        }
    }
    // (A process blocks every signal for a moment while it starts a thread or a program, and
    // a child on its way from the fork to its program does: what counts is that the block
    // does not stay.)
    const std::filesystem::path ours = Executable(program.Pid());
    size_t started = 0;
    for (pid_t child : zqtest::ChildrenOf(program.Pid())) {
        const std::filesystem::path executable = Executable(child);
        if (executable.empty() || executable == ours)
            continue;
        ++started;
        EXPECT_TRUE(EndSignalsComeThrough(child)) << executable;
    }
    EXPECT_GT(started, 0u) << "the transfer helper runs beside the program";

    ASSERT_TRUE(transfer->Wait(apptest::ProgramProcess::kPatienceMs)) << "the notice panel asked for its list";
    ASSERT_TRUE(program.WaitUntilMainThreadSleeps());
    program.Signal(signal);
    EXPECT_EQ(program.WaitForExit(), kExitNormal);

    // The run's changes: the friend groups it showed, and where its main window stood.
    ClearGroupStates();
    EXPECT_TRUE(std::filesystem::exists(groupStates));
    LoadGroupStates();
    EXPECT_GT(GetGroupStateCount(), 0u);
    ClearGroupStates();
    ClearLocalSettings();
    LoadLocalSettings();
    os::Rect main;
    GetLocalRect(main, kLocalRectMain);
    EXPECT_FALSE(main.IsEmpty()) << "the main window's place was saved";
    ClearLocalSettings();
}

std::string CaseName(const testing::TestParamInfo<EndCase>& info)
{
    const int signal = std::get<1>(info.param);
    const char* name = signal == SIGTERM ? "TERM" : signal == SIGHUP ? "HUP" : signal == SIGINT ? "INT" : "other";
    return std::string(std::get<0>(info.param)) + "_" + name;
}

INSTANTIATE_TEST_SUITE_P(EverySignalOnEitherDisplay, ProgramEnd,
    testing::Combine(testing::Values("headless", "desktop"), testing::Values(SIGTERM, SIGHUP, SIGINT)), CaseName);

} // namespace
