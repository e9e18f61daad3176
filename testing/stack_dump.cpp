#include "testing/stack_dump.h"

#include "testing/child_process.h"
#include "testing/test_support.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <pthread.h>
#include <string>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>

namespace zqtest {

namespace {

void WriteAll(int fd, std::string_view text)
{
    while (!text.empty()) {
        const ssize_t put = write(fd, text.data(), text.size());
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return;
        text.remove_prefix(static_cast<size_t>(put));
    }
}

std::string ExecutableOf(pid_t pid)
{
    std::error_code error;
    return std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error).string();
}

// Waits for the child up to the limit, then kills it; its exit code, -1 when it did not
// end by itself.
int WaitOrKill(pid_t child, std::chrono::seconds limit)
{
    const int process = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
    bool ended = true;
    if (process >= 0) {
        pollfd wait { process, POLLIN, 0 };
        int ready = 0;
        const auto end = std::chrono::steady_clock::now() + limit;
        do {
            const auto left
                = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            ready = poll(&wait, 1, static_cast<int>(std::max<int64_t>(left.count(), 0)));
        } while (ready < 0 && errno == EINTR);
        ended = ready > 0;
        close(process);
    }
    if (!ended)
        kill(child, SIGKILL);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) { }
    return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

bool DumpStacks(pid_t pid, std::string_view why, int fd, std::chrono::seconds limit)
{
    const std::string id = std::to_string(pid);
    WriteAll(
        fd, "\n==== the stacks of process " + id + " (" + ExecutableOf(pid) + "): " + std::string(why) + " ====\n");
    // Where only a process's ancestors may debug it, a process lets its own debugger in.
    const bool self = pid == getpid();
    if (self)
        prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
    const pid_t gdb = StartChild(
        { "gdb", "-q", "-batch", "-nx", "-iex", "set debuginfod enabled off", "-p", id, "-ex", "thread apply all bt" },
        ChildSetup().Open(STDIN_FILENO, "/dev/null", O_RDONLY).Dup(fd, STDOUT_FILENO).Dup(fd, STDERR_FILENO));
    bool written = false;
    if (!gdb) {
        WriteAll(fd, std::string("(no stacks: gdb could not be started: ") + std::strerror(errno) + ")\n");
    } else {
        const int code = WaitOrKill(gdb, limit);
        written = code == 0;
        if (code < 0)
            WriteAll(fd, "(gdb did not finish within " + std::to_string(limit.count()) + " s)\n");
        else if (code != 0)
            WriteAll(fd, "(gdb failed: " + std::to_string(code) + ")\n");
    }
    if (self)
        prctl(PR_SET_PTRACER, 0, 0, 0, 0);
    WriteAll(fd, "==== the end of the stacks of process " + id + " ====\n");
    return written;
}

std::vector<pid_t> ProgramsStartedHere()
{
    std::error_code error;
    const std::string build = std::filesystem::weakly_canonical(BuildDir(), error).string() + "/";
    std::vector<pid_t> programs;
    std::vector<pid_t> next { getpid() };
    while (!next.empty()) {
        const pid_t parent = next.back();
        next.pop_back();
        for (pid_t child : ChildrenOf(parent)) {
            next.push_back(child);
            if (ExecutableOf(child).starts_with(build))
                programs.push_back(child);
        }
    }
    return programs;
}

void DumpStacksOfThisTest(std::chrono::steady_clock::time_point end, int fd)
{
    std::vector<pid_t> processes { getpid() };
    const std::vector<pid_t> started = ProgramsStartedHere();
    processes.insert(processes.end(), started.begin(), started.end());
    for (pid_t process : processes) {
        const auto left = std::chrono::duration_cast<std::chrono::seconds>(end - std::chrono::steady_clock::now());
        const std::chrono::seconds limit = std::min(kStackDumpLimit, left * 9 / 10);
        if (limit <= std::chrono::seconds(0))
            break;
        DumpStacks(process, process == getpid() ? "the test program" : "a program it started", fd, limit);
    }
}

void StartWatchdog()
{
    const char* setting = std::getenv(kTestTimeoutSetting);
    const long timeout = setting ? std::strtol(setting, nullptr, 10) : 0;
    if (timeout <= 0)
        return; // run by hand: no time is up
    const std::chrono::seconds total { timeout };
    const std::chrono::seconds wait = total > 2 * kWatchdogLead ? total - kWatchdogLead : total / 2;
    const auto end = std::chrono::steady_clock::now() + total;
    std::thread([total, wait, end] {
        pthread_setname_np(pthread_self(), "Test watchdog");
        std::this_thread::sleep_for(wait);
        WriteAll(STDERR_FILENO,
            "\nwatchdog: the test program still runs after " + std::to_string(wait.count()) + " s of the "
                + std::to_string(total.count()) + " s it has: the stacks of its threads and of the programs it "
                + "started follow\n");
        DumpStacksOfThisTest(end);
    }).detach();
}

} // namespace zqtest
