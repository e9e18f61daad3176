#include "testing/child_process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace zqtest {

namespace {

// The program's path: the word itself when it holds a '/', else the first executable of
// that name on PATH; empty when there is none.
std::string FindOnPath(const std::string& name)
{
    if (name.find('/') != std::string::npos)
        return name;
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    for (;;) {
        const size_t colon = folders.find(':', start);
        std::string folder = folders.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        const std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
        if (colon == std::string::npos)
            return {};
        start = colon + 1;
    }
}

} // namespace

ChildSetup& ChildSetup::Open(int fd, const std::filesystem::path& path, int flags, mode_t mode)
{
    m_steps.push_back({ Step::Kind::Open, fd, -1, path.string(), flags, mode });
    return *this;
}

ChildSetup& ChildSetup::Dup(int from, int to)
{
    m_steps.push_back({ Step::Kind::Dup, to, from, {}, 0, 0 });
    return *this;
}

ChildSetup& ChildSetup::Close(int fd)
{
    m_steps.push_back({ Step::Kind::Close, fd, -1, {}, 0, 0 });
    return *this;
}

ChildSetup& ChildSetup::OwnGroup()
{
    m_ownGroup = true;
    return *this;
}

ChildSetup& ChildSetup::Environment(std::vector<std::string> environment)
{
    m_ownEnvironment = true;
    m_environment = std::move(environment);
    return *this;
}

pid_t StartChild(const std::vector<std::string>& words, const ChildSetup& setup)
{
    if (words.empty()) {
        errno = EINVAL;
        return 0;
    }
    const std::string program = FindOnPath(words[0]);
    if (program.empty()) {
        errno = ENOENT;
        return 0;
    }
    // Everything the child uses is made before the fork: a copy of a threaded process may
    // only call what is safe in a signal handler.
    std::vector<char*> argv;
    for (const std::string& word : words)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    if (setup.m_ownEnvironment) {
        for (const std::string& entry : setup.m_environment)
            envp.push_back(const_cast<char*>(entry.c_str()));
        envp.push_back(nullptr);
    }
    char* const* environment = setup.m_ownEnvironment ? envp.data() : environ;
    const pid_t parent = getpid();

    int report[2]; // the error number when the program could not be run
    if (pipe2(report, O_CLOEXEC) != 0)
        return 0;
    const pid_t child = fork();
    if (child < 0) {
        const int error = errno;
        close(report[0]);
        close(report[1]);
        errno = error;
        return 0;
    }
    if (child == 0) {
        close(report[0]);
        auto fail = [&] {
            const int error = errno;
            if (write(report[1], &error, sizeof error) < 0) {
                // The parent learns of it from the exit code instead.
            }
            _exit(127);
        };
        for (const ChildSetup::Step& step : setup.m_steps) {
            switch (step.kind) {
            case ChildSetup::Step::Kind::Open: {
                const int opened = open(step.path.c_str(), step.flags, step.mode);
                if (opened < 0)
                    fail();
                if (opened != step.fd) {
                    if (dup2(opened, step.fd) < 0)
                        fail();
                    close(opened);
                }
                break;
            }
            case ChildSetup::Step::Kind::Dup:
                if (step.from == step.fd ? fcntl(step.fd, F_SETFD, 0) < 0 : dup2(step.from, step.fd) < 0)
                    fail();
                break;
            case ChildSetup::Step::Kind::Close: close(step.fd); break;
            }
        }
        if (setup.m_ownGroup && setpgid(0, 0) != 0)
            fail();
        for (int signal : { SIGTERM, SIGHUP, SIGINT, SIGPIPE }) {
            struct sigaction action { };
            action.sa_handler = SIG_DFL;
            sigaction(signal, &action, nullptr);
        }
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        // Where only ancestors may debug a process, the parent's stack dumps may as well
        // (a debugger the parent starts is its descendant). Nothing to do elsewhere.
        prctl(PR_SET_PTRACER, parent, 0, 0, 0);
        execve(program.c_str(), argv.data(), environment);
        fail();
    }
    close(report[1]);
    int error = 0;
    ssize_t got;
    while ((got = read(report[0], &error, sizeof error)) < 0 && errno == EINTR) { }
    close(report[0]);
    if (got == static_cast<ssize_t>(sizeof error)) {
        while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) { }
        errno = error;
        return 0;
    }
    return child;
}

std::vector<pid_t> ChildrenOf(pid_t parent)
{
    std::vector<pid_t> children;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        // "PID (NAME) STATE PPID ...", where the name may hold anything but ends before the
        // last ')'.
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        const size_t close = line.rfind(')');
        if (close != std::string::npos && close + 4 < line.size() && std::atoi(line.c_str() + close + 4) == parent)
            children.push_back(static_cast<pid_t>(std::atoi(name.c_str())));
    }
    return children;
}

} // namespace zqtest
