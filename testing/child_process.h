#pragma once

// Programs that tests start. Test programs hold the end signals blocked in every thread,
// as the program does (os/shell/end_request.h), and a blocked mask outlives exec: a child
// started with posix_spawn as it stands would not end on SIGTERM or SIGINT. A child
// started here begins as a fresh process would, and is open to a debugger this process
// starts where the system lets only a process's ancestors debug it (Yama).

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

namespace zqtest {

// What a child's descriptors are before it runs, set in the order given (as posix_spawn's
// file actions), and where it runs.
class ChildSetup {
public:
    // `fd` becomes the file opened with the flags.
    ChildSetup& Open(int fd, const std::filesystem::path& path, int flags, mode_t mode = 0644);
    // `to` becomes a copy of `from`; with both the same, `from` stays open in the child.
    ChildSetup& Dup(int from, int to);
    ChildSetup& Close(int fd);
    // A process group of its own, which can be ended whole.
    ChildSetup& OwnGroup();
    // Its environment ("NAME=VALUE" each) in place of ours.
    ChildSetup& Environment(std::vector<std::string> environment);

private:
    friend pid_t StartChild(const std::vector<std::string>& words, const ChildSetup& setup);
    struct Step {
        enum class Kind { Open, Dup, Close } kind;
        int fd;
        int from;
        std::string path;
        int flags;
        mode_t mode;
    };
    std::vector<Step> m_steps;
    bool m_ownGroup { false };
    bool m_ownEnvironment { false };
    std::vector<std::string> m_environment;
};

// Starts the program of the first word (looked for on PATH when it holds no '/') with the
// words as its arguments: nothing blocked, SIGTERM, SIGHUP, SIGINT and SIGPIPE at their
// default, and this process (with the debuggers it starts) allowed to attach to it. Its id;
// 0 when it could not be started, with errno saying why.
pid_t StartChild(const std::vector<std::string>& words, const ChildSetup& setup = {});

// The processes whose parent is `parent`, as the system lists them now.
std::vector<pid_t> ChildrenOf(pid_t parent);

} // namespace zqtest
