#include "testing/test_support.h"

#include "os/gfx/sanitizer_suppressions.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <future>
#include <memory>
#include <stdexcept>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace zqtest {

namespace {

// Web pages shown by tests keep nothing on disk: the engine fixes its folders with its
// first page, inside whichever temporary home is current then, and its helper processes
// would write there after that home is removed (the programs the tests start inherit it).
[[maybe_unused]] const bool g_webInMemory = [] { return setenv("ZQ_WEB_STORAGE", "memory", 0) == 0; }();
// The stand-in core keeps nothing between runs either: every test starts from the world
// itself, whatever an earlier test or run changed. Tests of what it keeps set it back.
[[maybe_unused]] const bool g_coreInMemory = [] { return setenv("ZQ_CORE_STORAGE", "memory", 0) == 0; }();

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

// The process whose temporary home ZQ_HOME names.
constexpr char kHomeOwnerSetting[] = "ZQ_TEST_HOME_OWNER";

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
    if (inherited) {
        m_previous = inherited;
        m_hadPrevious = true;
    }
    if (owner)
        m_previousOwner = owner;
    setenv("ZQ_HOME", m_path.c_str(), 1);
    setenv(kHomeOwnerSetting, self.c_str(), 1);
}

TempHome::~TempHome()
{
    if (m_hadPrevious)
        setenv("ZQ_HOME", m_previous.c_str(), 1);
    else
        unsetenv("ZQ_HOME");
    if (m_previousOwner)
        setenv(kHomeOwnerSetting, m_previousOwner->c_str(), 1);
    else
        unsetenv(kHomeOwnerSetting);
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
    if (value)
        setenv(m_name, value->c_str(), 1);
    else
        unsetenv(m_name);
}

bool ReturnsWithNamedPipeAt(const std::filesystem::path& path, const std::function<void()>& call)
{
    if (::mkfifo(path.c_str(), 0600) != 0)
        throw std::runtime_error("mkfifo failed");
    std::packaged_task<void()> task(call);
    std::future<void> done = task.get_future();
    std::thread caller(std::move(task));
    // A call that opens the pipe without waiting returns at once; the deadline only
    // ends a call that waits for a writer. Such a call is then released by writers
    // that close at once, for as long as it keeps opening the pipe.
    const bool returned = done.wait_for(kHangCeiling) == std::future_status::ready;
    while (done.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
        const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer >= 0)
            ::close(writer);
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
    for (const char* name : { "HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME" })
        setenv(name, home->Path().c_str(), 1);
    setenv("NO_AT_BRIDGE", "1", 1);
    setenv("GSETTINGS_BACKEND", "memory", 1);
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
