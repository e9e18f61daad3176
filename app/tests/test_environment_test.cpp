// What every test relies on from testing/test_support.h: the process environment changes
// only while the process runs alone, since the C library reads it without a lock.
#include "testing/test_support.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <pthread.h>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr char kSetting[] = "ZQ_TEST_ENVIRONMENT_SETTING";

// A thread named so, running until told to end.
class RunningThread {
public:
    explicit RunningThread(const char* name)
        : m_thread([this, name] {
            pthread_setname_np(pthread_self(), name);
            m_named.set_value();
            m_endAsked.get_future().wait();
        })
    {
        m_named.get_future().wait();
    }
    ~RunningThread() { End(); }
    void End()
    {
        if (!m_thread.joinable())
            return;
        m_endAsked.set_value();
        m_thread.join();
    }

private:
    std::promise<void> m_named;
    std::promise<void> m_endAsked;
    std::thread m_thread;
};

bool Names(const std::vector<std::string>& threads, const std::string& name)
{
    for (const std::string& thread : threads)
        if (thread.rfind(name + " (", 0) == 0)
            return true;
    return false;
}

TEST(TestEnvironment, ChangesFailTheTestWhileAnotherThreadRuns)
{
    ASSERT_TRUE(zqtest::OtherThreads().empty()) << "the test program runs alone between tests";
    {
        RunningThread reader("env reader");
        EXPECT_TRUE(Names(zqtest::OtherThreads(), "env reader"));
        EXPECT_NONFATAL_FAILURE(zqtest::SetEnv(kSetting, "1", std::chrono::milliseconds(0)), "env reader");
        EXPECT_STREQ(std::getenv(kSetting), "1") << "made all the same";
        reader.End();
    }
    EXPECT_TRUE(zqtest::OtherThreads().empty()) << "a joined thread no longer counts";
    zqtest::SetEnv(kSetting, std::nullopt);
    EXPECT_EQ(std::getenv(kSetting), nullptr);
}

} // namespace
