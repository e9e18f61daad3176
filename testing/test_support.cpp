#include "testing/test_support.h"

#include "os/base/paths.h"
#include "os/gfx/sanitizer_suppressions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <future>
#include <linux/futex.h>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace zqtest {

namespace {

// The threads of the process by id, with the name and state flags the kernel shows.
struct TaskInfo {
    pid_t id;
    std::string name;
    bool ending;
};

std::vector<TaskInfo> Tasks()
{
    std::vector<TaskInfo> tasks;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task", error)) {
        TaskInfo task { 0, {}, false };
        try {
            task.id = static_cast<pid_t>(std::stol(entry.path().filename().string()));
        } catch (const std::exception&) {
            continue;
        }
        std::ifstream in(entry.path() / "stat");
        std::string stat;
        if (!std::getline(in, stat))
            continue; // gone meanwhile
        // "id (name) state ppid pgrp session tty tpgid flags ...": the name may hold anything.
        const size_t open = stat.find('(');
        const size_t close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close < open)
            continue;
        task.name = stat.substr(open + 1, close - open - 1);
        std::istringstream fields(stat.substr(close + 1));
        char state = 0;
        long skipped = 0;
        unsigned long flags = 0;
        fields >> state >> skipped >> skipped >> skipped >> skipped >> skipped >> flags;
        // A thread that was joined may still be listed for a moment while the kernel ends
        // it: it is past its last instruction of ours (PF_EXITING), or a zombie.
        constexpr unsigned long kExiting = 0x4;
        task.ending = state == 'Z' || state == 'X' || (flags & kExiting) != 0;
        tasks.push_back(std::move(task));
    }
    return tasks;
}

// The thread checker runs a thread of its own, started with the process's second thread and
// living as long as the process; it never reads the environment. Found at start-up, by
// starting a thread: nothing else runs yet.
const std::set<pid_t>& SanitizerThreads()
{
    static const std::set<pid_t> threads = [] {
        std::set<pid_t> ids;
#if defined(__SANITIZE_THREAD__)
        std::thread([] {}).join();
        for (const TaskInfo& task : Tasks())
            if (task.id != ::gettid() && !task.ending)
                ids.insert(task.id);
#endif
        return ids;
    }();
    return threads;
}
[[maybe_unused]] const bool g_sanitizerThreadsFound = !SanitizerThreads().empty();

// Web pages shown by tests keep nothing on disk: the engine fixes its folders with its
// first page, inside whichever temporary home is current then, and its helper processes
// would write there after that home is removed (the programs the tests start inherit it).
[[maybe_unused]] const bool g_webInMemory = [] {
    if (!std::getenv("ZQ_WEB_STORAGE"))
        SetEnv("ZQ_WEB_STORAGE", "memory");
    return true;
}();
// The stand-in core keeps nothing between runs either: every test starts from the world
// itself, whatever an earlier test or run changed. Tests of what it keeps set it back.
[[maybe_unused]] const bool g_coreInMemory = [] {
    if (!std::getenv("ZQ_CORE_STORAGE"))
        SetEnv("ZQ_CORE_STORAGE", "memory");
    return true;
}();

} // namespace

std::vector<uint8_t> FromHex(std::string_view hex)
{
    std::vector<uint8_t> out;
    int high = -1;
    for (char c : hex) {
        int v;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        else if (c == ' ' || c == '\n' || c == '\t' || c == '|' || c == '\r')
            continue;
        else
            throw std::invalid_argument("bad hex digit in golden bytes");
        if (high < 0) {
            high = v;
        } else {
            out.push_back(static_cast<uint8_t>(high << 4 | v));
            high = -1;
        }
    }
    if (high >= 0)
        throw std::invalid_argument("odd number of hex digits in golden bytes");
    return out;
}

std::string ToHex(const uint8_t* data, size_t size)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(size * 3);
    for (size_t i = 0; i < size; ++i) {
        if (i)
            out += ' ';
        out += digits[data[i] >> 4];
        out += digits[data[i] & 15];
    }
    return out;
}

// Threads every test program keeps for its whole run, asleep in the kernel until their
// moment: the end requests' watcher (test_main.cpp holds the end signals as the program
// does) and the watchdog of a test that outlives its time. Neither reads the environment
// before then.
bool IsStandingThread(const TaskInfo& task)
{
    return task.name == "EndRequests" || task.name == "Test watchdog";
}

std::vector<std::string> OtherThreads()
{
    const std::set<pid_t>& sanitizers = SanitizerThreads();
    std::vector<std::string> others;
    for (const TaskInfo& task : Tasks())
        if (task.id != ::gettid() && !task.ending && !sanitizers.count(task.id) && !IsStandingThread(task))
            others.push_back(task.name + " (" + std::to_string(task.id) + ")");
    return others;
}

void SetEnv(const char* name, const std::optional<std::string>& value, std::chrono::milliseconds wait)
{
    // The same value again changes nothing.
    const char* now = std::getenv(name);
    if (value ? now && *value == now : !now)
        return;
    // The kernel tells no event when a thread is gone: it is looked for again and again.
    static std::mutex lock;
    static std::set<std::string> reported;
    std::lock_guard hold(lock);
    const auto deadline = std::chrono::steady_clock::now() + wait;
    std::vector<std::string> others = OtherThreads();
    while (!others.empty() && std::chrono::steady_clock::now() < deadline
        && std::any_of(others.begin(), others.end(), [](const std::string& t) { return !reported.count(t); })) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        others = OtherThreads();
    }
    if (!others.empty()) {
        std::string list;
        for (const std::string& other : others) {
            list += (list.empty() ? "" : ", ") + other;
            reported.insert(other);
        }
        ADD_FAILURE() << "the environment (" << name
                      << ") is changed while other threads run, which may read it: " << list;
    }
    if (value)
        ::setenv(name, value->c_str(), 1);
    else
        ::unsetenv(name);
}

// The process whose temporary home ZQ_HOME names.
constexpr char kHomeOwnerSetting[] = "ZQ_TEST_HOME_OWNER";

namespace {
std::atomic<bool> g_environmentFixed { false };
} // namespace

void FixEnvironment()
{
    g_environmentFixed = true;
}

TempHome::TempHome()
{
    const std::string self = std::to_string(getpid());
    std::filesystem::path folder = std::filesystem::temp_directory_path();
    // A child of a test (a death test's) often ends without running destructors: its
    // homes go inside the one it inherited, which the test removes after it.
    const char* inherited = std::getenv("ZQ_HOME");
    const char* owner = std::getenv(kHomeOwnerSetting);
    std::error_code ignored;
    if (inherited && *inherited && owner && self != owner && std::filesystem::is_directory(inherited, ignored))
        folder = inherited;
    std::string pattern = (folder / "zqhome.XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
    if (g_environmentFixed) {
        m_inProcess = true;
        m_previousInProcess = os::RedirectedHome();
        os::SetHomeForTesting(m_path);
        return;
    }
    if (inherited) {
        m_previous = inherited;
        m_hadPrevious = true;
    }
    if (owner)
        m_previousOwner = owner;
    SetEnv("ZQ_HOME", m_path.string());
    SetEnv(kHomeOwnerSetting, self);
}

TempHome::~TempHome()
{
    if (m_inProcess) {
        os::SetHomeForTesting(m_previousInProcess);
    } else if (!g_environmentFixed && !m_staysForTheRun) {
        SetEnv("ZQ_HOME", m_hadPrevious ? std::optional(m_previous) : std::nullopt);
        SetEnv(kHomeOwnerSetting, m_previousOwner);
    }
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

TempFolder::TempFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "zqfolder.XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
}

TempFolder::~TempFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

ScopedDeathTestStyle::ScopedDeathTestStyle(const char* style)
    : m_previous(GTEST_FLAG_GET(death_test_style))
{
    GTEST_FLAG_SET(death_test_style, style);
}

ScopedDeathTestStyle::~ScopedDeathTestStyle()
{
    GTEST_FLAG_SET(death_test_style, m_previous);
}

ScopedEnv::ScopedEnv(const char* name, std::optional<std::string> value)
    : m_name(name)
{
    if (const char* old = std::getenv(name))
        m_old = old;
    Apply(value);
}

ScopedEnv::~ScopedEnv()
{
    Apply(m_old);
}

void ScopedEnv::Apply(const std::optional<std::string>& value)
{
    SetEnv(m_name, value);
}

bool ReturnsWithNamedPipeAt(const std::filesystem::path& path, const std::function<void()>& call)
{
    if (::mkfifo(path.c_str(), 0600) != 0)
        throw std::runtime_error("mkfifo failed");
    std::packaged_task<void()> task(call);
    std::future<void> done = task.get_future();
    std::thread caller(std::move(task));
    // A call that opens the pipe without waiting returns at once; the deadline only
    // ends a call that waits for the other end. Such a call is then released by writers
    // and readers that close at once, for as long as it keeps opening the pipe.
    const bool returned = done.wait_for(kHangCeiling) == std::future_status::ready;
    while (done.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
        for (const int mode : { O_WRONLY, O_RDONLY }) {
            const int end = ::open(path.c_str(), mode | O_NONBLOCK | O_CLOEXEC);
            if (end >= 0)
                ::close(end);
        }
        done.wait_for(std::chrono::milliseconds(50));
    }
    caller.join();
    done.get();
    return returned;
}

void UseTempHomeForDesktop()
{
    static std::unique_ptr<TempHome> home;
    if (home)
        return;
    home = std::make_unique<TempHome>();
    home->StayForTheRun();
    for (const char* name : { "HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME" })
        SetEnv(name, home->Path().string());
    SetEnv("NO_AT_BRIDGE", "1");
    SetEnv("GSETTINGS_BACKEND", "memory");
}

bool SleepsWithoutTimeout(pid_t process, pid_t thread)
{
    std::ifstream call("/proc/" + std::to_string(process) + "/task/" + std::to_string(thread) + "/syscall");
    long number = -1;
    std::string address, operation, value, timeout;
    call >> number >> address >> operation >> value >> timeout;
    if (number != SYS_futex || timeout.empty())
        return false;
    const unsigned long command = std::stoul(operation, nullptr, 16) & FUTEX_CMD_MASK;
    return (command == FUTEX_WAIT || command == FUTEX_WAIT_BITSET) && std::stoul(timeout, nullptr, 16) == 0;
}

bool WaitUntilAsleep(const std::vector<pid_t>& threads)
{
    const auto limit = std::chrono::steady_clock::now() + kHangCeiling;
    for (;;) {
        bool all = true;
        for (pid_t thread : threads)
            all = all && SleepsWithoutTimeout(getpid(), thread);
        if (all)
            return true;
        if (std::chrono::steady_clock::now() > limit)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

std::filesystem::path SourceDir()
{
    return ZQ_SOURCE_DIR;
}

std::filesystem::path BuildDir()
{
    return ZQ_BUILD_DIR;
}

std::filesystem::path SkinPackagePath()
{
    return BuildDir() / "data.rsc";
}

} // namespace zqtest

// Read by the sanitizers in every test program linking this file.
extern "C" const char* __lsan_default_suppressions()
{
    return os::kTextStackLeakSuppressions;
}

// The web engine's libraries come with a module that the first web view loads, so their
// thread-local data lives in blocks glibc makes on first use. The leak checker's tracking
// of such blocks misreads this glibc's and crashes at exit; without it those blocks are
// scanned as the heap they are, and only the engine keeps pointers there.
extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}

extern "C" const char* __tsan_default_suppressions()
{
    return os::kTextStackRaceSuppressions;
}

// UndefinedBehaviorSanitizer reads its suppressions only from a file.
extern "C" const char* __ubsan_default_options()
{
    return "suppressions=" ZQ_SOURCE_DIR "/testing/ubsan_suppressions.txt";
}
