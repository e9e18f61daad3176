#include "os/shell/end_request.h"

#include "os/base/process.h"
#include "os/display/headless_display.h"
#include "os/shell/launch.h"
#include "os/sync/wait.h"
#include "os/tests/ui_test_support.h"
#include "os/ui/window.h"
#include "testing/test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using uitest::Recorder;
using uitest::UiThread;

constexpr uint32_t kWaitMs = std::chrono::milliseconds(zqtest::kHangCeiling).count(); // only a broken run

// A request as the desktop, a terminal or `kill` sends it: to the process, not to a thread.
void SendToProcess(int signal)
{
    kill(getpid(), signal);
}

// The signals blocked in a thread of this process, or a process (its first thread).
uint64_t BlockedSignals(const std::string& statusFile)
{
    std::ifstream status(statusFile);
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("SigBlk:"))
            return std::stoull(line.substr(7), nullptr, 16);
    }
    return ~uint64_t { 0 };
}

constexpr uint64_t Bit(int signal)
{
    return uint64_t { 1 } << (signal - 1);
}
constexpr uint64_t kEndSignalBits = Bit(SIGTERM) | Bit(SIGHUP) | Bit(SIGINT);

// The end of the desktop's session and an interrupt reach the program as requests to end,
// not as a kill: on a session's end every window hears of it on its own thread first; then
// the program's handler runs. Once the watching stops, the signals end a process again.
TEST(EndRequests, EachSignalAsksTheProgramToEndInsteadOfKillingIt)
{
    os::HeadlessDisplay display;
    uint32_t windowThread = 0;
    std::vector<uint32_t> heardOn;
    Recorder recorder([&](const os::Message& m) {
        if (m.message == os::kMsgEndSession)
            heardOn.push_back(os::CurrentThreadId());
        return os::LResult { 0 };
    });
    os::WindowId window = 0;
    UiThread ui([&] {
        windowThread = os::CurrentThreadId();
        window = os::CreateWindow(recorder, { .rect = { 0, 0, 50, 50 } });
    });
    ASSERT_NE(window, 0u);

    std::mutex lock;
    std::vector<std::pair<int, size_t>> served; // the signal, and what the window had heard by then
    os::Event handled;
    os::WatchEndRequests([&](int signal) {
        {
            std::lock_guard hold(lock);
            served.emplace_back(signal, recorder.Seen(os::kMsgEndSession).size());
        }
        handled.Set();
    });
    const struct {
        int signal;
        size_t sessionEnds; // heard by the window so far
    } cases[] = { { SIGTERM, 1 }, { SIGHUP, 2 }, { SIGINT, 2 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signal);
        SendToProcess(c.signal);
        ASSERT_TRUE(handled.Wait(kWaitMs)) << "the handler ran";
        std::lock_guard hold(lock);
        EXPECT_EQ(served.back(), std::make_pair(c.signal, c.sessionEnds));
    }
    for (const os::Message& m : uitest::Only(recorder.Seen(), { os::kMsgEndSession }))
        EXPECT_EQ(m.wParam, 1u);
    EXPECT_EQ(heardOn, (std::vector<uint32_t> { windowThread, windowThread }));
    os::StopWatchingEndRequests();

    // Watching again works as the first time.
    os::WatchEndRequests([&](int) { handled.Set(); });
    SendToProcess(SIGINT);
    EXPECT_TRUE(handled.Wait(kWaitMs));
    os::StopWatchingEndRequests();
}

// A request does not depend on the thread the system would hand the signal to (the first
// thread, when it does not block it). Under the thread checker a signal handler runs only
// once its thread comes back from the kernel, which a thread asleep in a wait without a
// time-out never does: so it is here, where every thread of ours sleeps so when the
// signal comes, the first one included, and only the request can wake it (or, should it
// never come, the sender giving up on it).
TEST(EndRequests, ARequestComesWhileEveryThreadSleepsInAWait)
{
    os::HeadlessDisplay display;
    Recorder recorder([](const os::Message&) { return os::LResult { 0 }; });
    pid_t windowThread = 0;
    UiThread ui([&] {
        windowThread = static_cast<pid_t>(os::CurrentThreadId());
        os::CreateWindow(recorder, { .rect = { 0, 0, 50, 50 } });
    });
    const pid_t first = getpid();
    ASSERT_EQ(os::CurrentThreadId(), static_cast<uint32_t>(first)) << "the tests run on the process's first thread";

    for (int signal : { SIGTERM, SIGHUP, SIGINT }) {
        SCOPED_TRACE(signal);
        os::Event handled(true, false);
        os::Event gaveUp(true, false);
        os::WatchEndRequests([&](int) { handled.Set(); });
        bool servedInTime = false;
        std::atomic<bool> waiting { false }; // the first thread is on its way into its wait
        std::thread sender([&] {
            while (!waiting)
                std::this_thread::yield();
            if (zqtest::WaitUntilAsleep({ first, windowThread })) {
                SendToProcess(signal);
                servedInTime = handled.Wait(kWaitMs);
            }
            gaveUp.Set();
        });
        os::Waitable* const wakes[] = { &handled, &gaveUp };
        waiting = true;
        os::WaitAny(wakes, os::kInfinite);
        sender.join();
        EXPECT_TRUE(servedInTime) << "the request came while the first thread slept";
        os::StopWatchingEndRequests();
    }
    EXPECT_EQ(recorder.Seen(os::kMsgEndSession).size(), 2u) << "the window heard TERM and HUP";
}

// Each thread inherits the mask of the thread that starts it: from main on, every thread
// keeps the signals blocked. Programs started from here begin with the default mask,
// whether we start them or a library forks for its own (GLib does, for the web engine's).
TEST(EndRequests, EveryThreadHoldsTheSignalsAndEveryProgramStartedFromHereDoesNot)
{
    os::Thread ours;
    ASSERT_TRUE(ours.Start([] { return 0; }));
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(entry.path() / "comm");
        std::string name;
        std::getline(comm, name);
        EXPECT_EQ(BlockedSignals((entry.path() / "status").string()) & kEndSignalBits, kEndSignalBits)
            << "thread " << entry.path().filename().string() << " \"" << name << "\"";
    }
    ours.Join();

    zqtest::TempHome home;
    const std::filesystem::path report = home.Path() / "mask";
    ASSERT_TRUE(os::SpawnDetached(
        { "/bin/sh", "-c", "grep SigBlk /proc/self/status > \"$0.part\" && mv \"$0.part\" \"$0\"", report.string() }));
    const auto limit = std::chrono::steady_clock::now() + zqtest::kHangCeiling;
    while (!std::filesystem::exists(report) && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(BlockedSignals(report.string()) & kEndSignalBits, 0u) << "a program we started";

    const pid_t child = fork();
    if (child == 0) {
        sigset_t blocked;
        sigprocmask(SIG_BLOCK, nullptr, &blocked);
        _exit(sigismember(&blocked, SIGTERM) || sigismember(&blocked, SIGHUP) || sigismember(&blocked, SIGINT));
    }
    ASSERT_GT(child, 0);
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a forked child";
}

// A thread that starts before main holds the signals (a library's, as it loads) holds them
// from its start when started under EndSignalsHeldHere; its starter gets its mask back.
TEST(EndRequests, AThreadStartedWhileTheyAreHeldHereHoldsThem)
{
    const auto ownMask = [] { return BlockedSignals("/proc/thread-self/status") & kEndSignalBits; };
    uint64_t started = 0, starterWithin = 0, starterAfter = kEndSignalBits;
    std::thread starter([&] {
        // As the first thread is before main's HoldEndSignals. (Nothing sends this test
        // process a signal meanwhile.)
        sigset_t end;
        sigemptyset(&end);
        for (int signal : { SIGTERM, SIGHUP, SIGINT })
            sigaddset(&end, signal);
        pthread_sigmask(SIG_UNBLOCK, &end, nullptr);
        {
            const os::EndSignalsHeldHere held;
            starterWithin = ownMask();
            std::thread([&] { started = ownMask(); }).join();
        }
        starterAfter = ownMask();
    });
    starter.join();
    EXPECT_EQ(started, kEndSignalBits);
    EXPECT_EQ(starterWithin, kEndSignalBits);
    EXPECT_EQ(starterAfter, 0u);
}

// Without a handler, before the watching starts and after it stops, each signal does what
// it does to a process that never held it: by default it ends the process at once.
TEST(EndRequests, UnwatchedASignalEndsTheProcessAsByDefault)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // a new run of this program, held from its main
    // The run ends by the signal: the thread checker must not take the threads it leaves for leaks.
    const char* checker = std::getenv("TSAN_OPTIONS");
    zqtest::ScopedEnv noLeakReport("TSAN_OPTIONS",
        std::string(checker ? checker : "") + (checker && *checker ? ":" : "") + "report_thread_leaks=0");
    auto sendAndLinger = [](int signal) {
        SendToProcess(signal);
        std::this_thread::sleep_for(zqtest::kHangCeiling);
        std::_Exit(0);
    };
    EXPECT_EXIT(sendAndLinger(SIGTERM), testing::KilledBySignal(SIGTERM), "") << "before watching";
    for (int signal : { SIGTERM, SIGHUP, SIGINT }) {
        EXPECT_EXIT(
            {
                os::WatchEndRequests([](int) { std::_Exit(3); });
                os::StopWatchingEndRequests();
                sendAndLinger(signal);
            },
            testing::KilledBySignal(signal), "")
            << "after watching: " << signal;
    }
}

} // namespace
