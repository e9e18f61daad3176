#include "os/base/trace.h"
#include "testing/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <pthread.h>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

constexpr char kSetting[] = "ZQ_TEST_TRACE";

long long MonotonicUs()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000 + now.tv_nsec / 1'000;
}

TEST(Trace, OffUnlessTheSettingNamesAFileOrTheStandardError)
{
    for (const char* value : { "", "0" }) {
        const zqtest::ScopedEnv setting(kSetting, value);
        EXPECT_FALSE(os::TraceChannel(kSetting).On()) << '"' << value << '"';
    }
    zqtest::SetEnv(kSetting, std::nullopt);
    EXPECT_FALSE(os::TraceChannel(kSetting).On());
    const zqtest::ScopedEnv on(kSetting, "1");
    EXPECT_TRUE(os::TraceChannel(kSetting).On());
}

TEST(Trace, AppendsStampedLinesToTheFile)
{
    const std::filesystem::path file
        = std::filesystem::temp_directory_path() / ("trace_test_" + std::to_string(getpid()) + ".log");
    std::ofstream(file) << "earlier\n";
    std::optional<zqtest::ScopedEnv> setting(std::in_place, kSetting, file.string());
    char name[16] = "";
    pthread_getname_np(pthread_self(), name, sizeof name);
    pthread_setname_np(pthread_self(), "tracer");
    const long long before = MonotonicUs();
    {
        const os::TraceChannel channel(kSetting);
        ASSERT_TRUE(channel.On());
        channel.Write("first step");
        channel.Write("second");
    }
    const long long after = MonotonicUs();
    setting.reset();
    pthread_setname_np(pthread_self(), name);

    std::ifstream in(file);
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(line, "earlier");
    for (const char* text : { "first step", "second" }) {
        ASSERT_TRUE(std::getline(in, line));
        std::istringstream fields(line);
        long long stamp = 0;
        std::string thread;
        fields >> stamp >> thread;
        EXPECT_GE(stamp, before);
        EXPECT_LE(stamp, after);
        EXPECT_EQ(thread, "tracer");
        EXPECT_EQ(line.substr(line.size() - std::string(text).size()), text);
    }
    EXPECT_FALSE(std::getline(in, line));
    std::filesystem::remove(file);
}

} // namespace
