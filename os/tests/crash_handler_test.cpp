#include "os/shell/crash_handler.h"
#include "os/sync/thread.h"
#include "os/sync/wait.h"
#include "testing/test_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <pthread.h>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

#if defined(__SANITIZE_THREAD__)
constexpr bool kThreadsAnswer = false;
#else
constexpr bool kThreadsAnswer = true;
#endif

// A crash ends the process, so each crash runs in a death test's child: a new run of
// this program that inherits the folder through the environment.
std::filesystem::path CrashFolder()
{
    if (const char* inherited = std::getenv("ZQ_CRASH_TEST_FOLDER"))
        return inherited;
    const std::filesystem::path folder
        = std::filesystem::temp_directory_path() / ("zq-crash-" + std::to_string(getpid())) / "deep" / "ExData";
    zqtest::SetEnv("ZQ_CRASH_TEST_FOLDER", folder.string());
    return folder;
}

std::vector<std::string> DumpsIn(const std::filesystem::path& folder)
{
    std::vector<std::string> texts;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        texts.push_back(entry.path().filename().string() + "\n" + text.str());
    }
    return texts;
}

class CrashHandler : public testing::Test {
protected:
    void SetUp() override
    {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        m_folder = CrashFolder();
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder.parent_path().parent_path(), ignored);
        zqtest::SetEnv("ZQ_CRASH_TEST_FOLDER", std::nullopt);
    }
    void Install()
    {
        os::InstallCrashHandler({ m_folder, "ZVD2_2_0001000000000005_", ".dmp", "Program: crash test\n" });
    }

    std::filesystem::path m_folder;
};

// A fault on a named thread while another named thread waits: the dump names the
// crashing thread and holds every thread's stack.
[[noreturn]] void CrashOnNamedThread(const std::function<void()>& install)
{
    install();
    os::SetCurrentThreadName("MainThread");
    os::Event waiting(true);
    os::Event never(true);
    os::Thread bystander;
    bystander.Start([&] {
        os::SetCurrentThreadName("Bystander Worker");
        waiting.Set();
        never.Wait();
        return 0;
    });
    waiting.Wait();
    os::Thread crasher;
    crasher.Start([] {
        os::SetCurrentThreadName("ChatFrame UI, a long thread name");
        // Not null: a real fault (the address passes through a volatile, so that the
        // compiler cannot see where it points).
        volatile uintptr_t address = 16;
        *reinterpret_cast<volatile int*>(address) = 1;
        return 0;
    });
    crasher.Join();
    std::exit(0); // not reached
}

TEST_F(CrashHandler, AFaultOnAThreadWritesEveryStackAndExitsNonZero)
{
    EXPECT_EXIT(CrashOnNamedThread([this] { Install(); }), testing::ExitedWithCode(os::CrashExitCode(SIGSEGV)), "");

    const std::vector<std::string> dumps = DumpsIn(m_folder);
    ASSERT_EQ(dumps.size(), 1u);
    const std::string& dump = dumps[0];
    EXPECT_EQ(dump.rfind("ZVD2_2_0001000000000005_", 0), 0u) << dump.substr(0, 60);
    EXPECT_EQ(dump.find(".dmp\n"), std::string("ZVD2_2_0001000000000005_").size() + 8);
    EXPECT_NE(dump.find("\nProgram: crash test\n"), std::string::npos);
    EXPECT_NE(dump.find("Signal: 11 (SIGSEGV), code 1, address 0x10\n"), std::string::npos);
    const size_t crashed = dump.find("Crashed thread: ");
    ASSERT_NE(crashed, std::string::npos);
    EXPECT_NE(dump.find("\"ChatFrame UI, a long thread name\"\n", crashed), std::string::npos);
    EXPECT_NE(dump.find("\"ChatFrame UI, a long thread name\" (crashed):\n"), std::string::npos);
    // The others answered with their stacks (each has at least one frame line). Under
    // ThreadSanitizer, which holds signals back from threads that wait, they are only
    // listed.
    for (const char* name : { "\"MainThread\"", "\"Bystander Worker\"" }) {
        const size_t at = dump.find(name + std::string(kThreadsAnswer ? ":\n" : ""));
        ASSERT_NE(at, std::string::npos) << name << "\n" << dump.substr(0, 2000);
        if (kThreadsAnswer) {
            EXPECT_NE(dump.find("[0x", at), std::string::npos);
        }
    }
    if (kThreadsAnswer) {
        EXPECT_EQ(dump.find("no answer"), std::string::npos);
    }
    EXPECT_NE(dump.find("\nMemory map:\n"), std::string::npos);
}

TEST_F(CrashHandler, EveryFatalSignalEndsNonZeroEvenWithoutADump)
{
    struct Case {
        int signal;
        bool dump;
    };
    for (const Case& c : { Case { SIGABRT, true }, Case { SIGBUS, true }, Case { SIGILL, false } }) {
        SCOPED_TRACE(c.signal);
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
        if (!c.dump) // a folder that cannot be made: a file stands in the way
            std::ofstream(m_folder.parent_path()) << "x";
        EXPECT_EXIT(
            {
                Install();
                if (c.signal == SIGABRT)
                    std::abort();
                raise(c.signal);
            },
            testing::ExitedWithCode(os::CrashExitCode(c.signal)), "");
        EXPECT_EQ(DumpsIn(m_folder).size(), c.dump ? 1u : 0u);
        std::filesystem::remove_all(m_folder.parent_path(), ignored);
    }
}

TEST(ThreadName, ShowsToTheSystemCutAndToDumpsWhole)
{
    os::Thread thread;
    std::string system;
    std::string ours;
    ASSERT_TRUE(thread.Start([&] {
        os::SetCurrentThreadName("HTMLPopupInternalDlg UI");
        char name[32] {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        system = name;
        os::SetCurrentThreadName("ChatFrame UI"); // renaming keeps one entry
        ours = os::CurrentThreadName();
        return 0;
    }));
    EXPECT_EQ(thread.Join(), 0);
    EXPECT_EQ(system, "HTMLPopupIntern");
    EXPECT_EQ(ours, "ChatFrame UI");
    EXPECT_EQ(os::CurrentThreadName(), ""); // this thread was never named
}

} // namespace
