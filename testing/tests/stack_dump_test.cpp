// A test that hangs says where: its stacks, and those of the programs it started, come
// into its output before its time is up (stack_dump.h).
#include "testing/child_process.h"
#include "testing/stack_dump.h"
#include "testing/test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr char kHangFilter[] = "--gtest_filter=StackDumpHelpers.DISABLED_HangsInAFunctionWeKnow";

// Where the hung runs below wait: a name to look for in their stacks.
[[noreturn]] __attribute__((noinline)) void HangForTheStackDump()
{
    for (;;)
        pause();
}

std::string Self()
{
    return std::filesystem::read_symlink("/proc/self/exe").string();
}

// This test program again, running one of the helpers below, its output into the file.
pid_t RunHelper(const char* filter, const std::filesystem::path& output, std::vector<std::string> environment)
{
    return zqtest::StartChild({ Self(), filter, "--gtest_also_run_disabled_tests" },
        zqtest::ChildSetup()
            .Open(STDOUT_FILENO, output, O_WRONLY | O_CREAT | O_TRUNC)
            .Dup(STDOUT_FILENO, STDERR_FILENO)
            .OwnGroup()
            .Environment(std::move(environment)));
}

// Ours without the setting that tells a test program its time.
std::vector<std::string> EnvironmentWithout(std::string_view name)
{
    std::vector<std::string> kept;
    for (char** entry = environ; *entry; ++entry) {
        const std::string_view text(*entry);
        if (!text.starts_with(std::string(name) + "="))
            kept.emplace_back(text);
    }
    return kept;
}

std::string Read(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Waits until the file holds the text that many times; false when only a hang would still wait.
bool WaitForText(const std::filesystem::path& file, const std::string& text, size_t times = 1)
{
    const auto limit = std::chrono::steady_clock::now() + zqtest::kHangCeiling;
    for (;;) {
        const std::string now = Read(file);
        size_t found = 0;
        for (size_t at = now.find(text); at != std::string::npos; at = now.find(text, at + 1))
            ++found;
        if (found >= times)
            return true;
        if (std::chrono::steady_clock::now() > limit)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void EndGroup(pid_t leader)
{
    kill(-leader, SIGKILL);
    waitpid(leader, nullptr, 0);
}

// Whether gdb wrote the stacks of the process into the text, between the marks.
bool HasStacksOf(const std::string& text, pid_t pid, const std::string& why)
{
    const std::string id = std::to_string(pid);
    const size_t start = text.find("==== the stacks of process " + id + " (");
    const size_t end = text.find("==== the end of the stacks of process " + id + " ====");
    if (start == std::string::npos || end == std::string::npos || end < start)
        return false;
    const std::string dump = text.substr(start, end - start);
    return dump.find("): " + why + " ====") != std::string::npos && dump.find("\nThread 1 ") != std::string::npos
        && dump.find("#0 ") != std::string::npos && dump.find("\n(") == std::string::npos; // no "(gdb failed" etc.
}

// A hung program the test started, and the test itself: gdb writes their stacks and lets
// them go on.
TEST(StackDump, TheStacksOfATestAndOfTheProgramsItStartedComeIntoTheOutput)
{
    zqtest::TempHome home;
    const std::filesystem::path output = home.Path() / "hung.txt";
    const pid_t hung = RunHelper(kHangFilter, output, EnvironmentWithout(zqtest::kTestTimeoutSetting));
    ASSERT_NE(hung, 0);
    ASSERT_TRUE(WaitForText(output, "[ RUN      ]"));
    const std::filesystem::path dump = home.Path() / "dump.txt";
    const int fd = open(dump.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    // It may not have reached its hang yet: each dump shows where it is, and it gets there.
    bool there = false;
    for (int attempt = 0; attempt < 20 && !there; ++attempt) {
        ASSERT_EQ(ftruncate(fd, 0), 0);
        ASSERT_EQ(lseek(fd, 0, SEEK_SET), 0);
        zqtest::DumpStacksOfThisTest(std::chrono::steady_clock::now() + zqtest::kHangCeiling, fd);
        there = Read(dump).find("HangForTheStackDump") != std::string::npos;
    }
    close(fd);
    const std::string text = Read(dump);
    EXPECT_TRUE(there) << text;
    EXPECT_TRUE(HasStacksOf(text, getpid(), "the test program")) << text;
    EXPECT_NE(text.find("TheStacksOfATestAndOfTheProgramsItStartedComeIntoTheOutput"), std::string::npos) << text;
    EXPECT_TRUE(HasStacksOf(text, hung, "a program it started")) << text;
    EXPECT_EQ(waitpid(hung, nullptr, WNOHANG), 0) << "it goes on";
    EndGroup(hung);
}

// A test program told it has 80 s writes, halfway, that its time is nearly up and its own
// stacks, into its output. Forty seconds leave gdb room on a busy machine: attaching to a
// sanitizer build takes it some 3 s of processor time.
TEST(StackDump, TheWatchdogWritesTheStacksOfATestStillRunningNearItsEnd)
{
    zqtest::TempHome home;
    const std::filesystem::path output = home.Path() / "watched.txt";
    std::vector<std::string> environment = EnvironmentWithout(zqtest::kTestTimeoutSetting);
    environment.push_back(std::string(zqtest::kTestTimeoutSetting) + "=80");
    const pid_t watched = RunHelper(kHangFilter, output, environment);
    ASSERT_NE(watched, 0);
    const bool done = WaitForText(output, "==== the end of the stacks of process");
    EndGroup(watched);
    const std::string text = Read(output);
    ASSERT_TRUE(done) << text;
    EXPECT_NE(text.find("watchdog: the test program still runs after 40 s of the 80 s it has"), std::string::npos)
        << text;
    EXPECT_TRUE(HasStacksOf(text, watched, "the test program")) << text;
}

// Run only by the tests above, as a program of its own.
TEST(StackDumpHelpers, DISABLED_HangsInAFunctionWeKnow)
{
    HangForTheStackDump();
}

} // namespace
