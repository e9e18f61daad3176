#pragma once

// The real program in a process of its own, as tests and benchmarks start it: against the
// stand-in core's demo world, with the pipe on which the main window reports its first
// picture after the login (kFirstPictureSetting), and ended from outside as a desktop or a
// user ends it.

#include "core/world.h"
#include "os/gfx/sanitizer_suppressions.h"
#include "os/text/encoding.h"
#include "shell/local_settings.h"
#include "shell/options.h"
#include "testing/child_process.h"
#include "testing/http_server.h"
#include "testing/stack_dump.h"
#include "testing/test_support.h"
#include "views/main/main_view.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace apptest {

// The demo account, and the password its world is given (kRZWorldPasswordSetting).
inline constexpr char16_t kDemoId[] = u"demo";
inline constexpr char16_t kDemoPassword[] = u"zelvo1234";
// Where the program is given its report pipe.
inline constexpr int kReportFd = 3;

// What the login window keeps when the user chose the automatic login, in the home of the
// calling process (ZQ_HOME).
inline void SaveAutomaticLogin(const std::u16string& id = kDemoId, const std::u16string& password = kDemoPassword)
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

// Waits, serving EINTR, until the descriptor is readable; false after `ms`.
inline bool WaitReadable(int fd, int ms)
{
    pollfd wait { fd, POLLIN, 0 };
    int ready = 0;
    while ((ready = poll(&wait, 1, ms)) < 0 && errno == EINTR) { }
    return ready > 0;
}

// The sanitizer options of the variable with one more.
inline std::string WithOption(const char* variable, const std::string& option)
{
    const char* options = std::getenv(variable);
    return options && *options ? std::string(options) + ":" + option : option;
}

// What a run of the program needs around it: a home of its own, the platform host on a
// loopback server (the client is up to date), the display of that kind, no sound, the
// demo world with its password, the report pipe's number, and, under the sanitizers, the
// suppressions of the tests. The settings are made before the server's threads start, and
// put back after they end.
struct ProgramScene {
    explicit ProgramScene(const char* displayKind)
        : platform("ZQ_PLATFORM_URL", port.Url(""))
        , display("ZQ_DISPLAY", displayKind)
        , leaks("LSAN_OPTIONS",
              WithOption("LSAN_OPTIONS", "suppressions=" + Suppressions("leaks", os::kTextStackLeakSuppressions)))
        , races("TSAN_OPTIONS",
              WithOption("TSAN_OPTIONS", "suppressions=" + Suppressions("races", os::kTextStackRaceSuppressions)))
    {
        server.Route(
            "/zelvoquil/install/version.xml", zqtest::HttpReply { 200, {}, "<ZelvoQuil Version=\"1.0.0.1\"/>" });
    }

    std::string Suppressions(const char* name, const char* text)
    {
        const std::filesystem::path file = home.Path() / (std::string(name) + "_suppressions.txt");
        std::ofstream(file) << text;
        return file.string();
    }

    zqtest::TempHome home;
    zqtest::LoopbackPort port;
    zqtest::ScopedEnv platform;
    zqtest::ScopedEnv display;
    zqtest::ScopedEnv audio { "ZQ_AUDIO", "null" };
    zqtest::ScopedEnv world { kRZWorldFileSetting, std::nullopt };
    zqtest::ScopedEnv password { kRZWorldPasswordSetting, os::Utf16ToUtf8(kDemoPassword) };
    zqtest::ScopedEnv report { kFirstPictureSetting, std::to_string(kReportFd) };
    zqtest::ScopedEnv leaks;
    zqtest::ScopedEnv races;
    zqtest::HttpServer server { port };
};

// A program started by SpawnProgram.
struct SpawnedProgram {
    pid_t pid { 0 }; // 0 when it did not start
    int report { -1 }; // the report pipe's reading end, when it was given one
};

// Starts the program at `path` in the caller's environment; with `reportFd`, the writing end
// of a new pipe is its descriptor of that number and the reading end is the caller's.
inline SpawnedProgram SpawnProgram(const std::filesystem::path& path, std::optional<int> reportFd = kReportFd)
{
    SpawnedProgram spawned;
    int report[2] = { -1, -1 };
    if (reportFd && pipe(report) != 0)
        return spawned;
    zqtest::ChildSetup setup;
    if (reportFd)
        setup.Dup(report[1], *reportFd).Close(report[0]);
    spawned.pid = zqtest::StartChild({ path.string() }, setup);
    if (reportFd) {
        close(report[1]);
        spawned.report = report[0];
    }
    return spawned;
}

class ProgramProcess {
public:
    // Only a broken run waits this long.
    static constexpr int kPatienceMs = std::chrono::milliseconds(zqtest::kHangCeiling).count();

    // Starts the program at `path` (the build's zelvoquil unless told) with the report pipe
    // on kReportFd; the environment is the caller's.
    explicit ProgramProcess(const std::filesystem::path& path = zqtest::BuildDir() / "zelvoquil")
    {
        const SpawnedProgram spawned = SpawnProgram(path);
        m_pid = spawned.pid;
        m_report = spawned.report;
    }
    ~ProgramProcess()
    {
        if (m_pid) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_report >= 0)
            close(m_report);
    }
    ProgramProcess(const ProgramProcess&) = delete;
    ProgramProcess& operator=(const ProgramProcess&) = delete;

    bool Started() const { return m_pid != 0; }
    pid_t Pid() const { return m_pid; }

    // Whether the program reported its main window's first picture after the login.
    bool WaitForReport()
    {
        char line[64];
        if (WaitReadable(m_report, kPatienceMs))
            return read(m_report, line, sizeof line) > 0;
        zqtest::DumpStacks(m_pid, "its first picture did not come in time");
        return false;
    }
    // Waits until the program's main thread sleeps in the kernel with nothing to wake it but
    // the program's own events: in a futex wait without a time-out, as its frame-thread
    // manager waits between them. False when it never did before only a hang would wait.
    bool WaitUntilMainThreadSleeps() const
    {
        const auto limit = std::chrono::steady_clock::now() + zqtest::kHangCeiling;
        while (!zqtest::SleepsWithoutTimeout(m_pid, m_pid)) {
            if (std::chrono::steady_clock::now() > limit)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
    void Signal(int signal) const
    {
        if (m_pid)
            kill(m_pid, signal);
    }
    // The exit code once the program has ended by itself; -1 when it did not in time or
    // was killed by a signal.
    int WaitForExit()
    {
        const int process = static_cast<int>(syscall(SYS_pidfd_open, m_pid, 0));
        if (process < 0)
            return -1;
        const bool ended = WaitReadable(process, kPatienceMs);
        close(process);
        if (!ended)
            zqtest::DumpStacks(m_pid, "it did not end in time");
        int status = 0;
        if (!ended || waitpid(m_pid, &status, 0) != m_pid)
            return -1;
        m_pid = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t m_pid { 0 };
    int m_report { -1 };
};

} // namespace apptest
