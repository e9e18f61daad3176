// scripts/run while the program already runs in its home.
#include "app/program.h"
#include "os/sync/single_instance.h"
#include "testing/child_process.h"
#include "testing/test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

struct Finished {
    bool ended { false };
    int status { 0 };
    std::string output; // the standard output and error together
};

// Runs the script, in a process group of its own, ended whole if it
// does not end by itself before only a hang would still run.
Finished RunScript(const std::string& script)
{
    Finished run;
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0)
        return run;
    const std::string path = (zqtest::SourceDir() / "scripts" / script).string();
    const pid_t pid = zqtest::StartChild(
        { path }, zqtest::ChildSetup().Dup(out[1], STDOUT_FILENO).Dup(out[1], STDERR_FILENO).OwnGroup());
    const bool spawned = pid != 0;
    close(out[1]);
    if (!spawned) {
        close(out[0]);
        return run;
    }
    const Clock::time_point deadline = Clock::now() + zqtest::kHangCeiling;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd p { out[0], POLLIN, 0 };
        if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0)
            break;
        char chunk[4096];
        const ssize_t n = read(out[0], chunk, sizeof chunk);
        if (n <= 0) {
            run.ended = n == 0;
            break;
        }
        run.output.append(chunk, static_cast<size_t>(n));
    }
    close(out[0]);
    if (!run.ended)
        kill(-pid, SIGTERM);
    waitpid(pid, &run.status, 0);
    return run;
}

TEST(RunScriptTest, ASecondRunBringsTheRunningProgramForwardAndStartsNothing)
{
    zqtest::TempHome home; // scripts/run's home, as ZQ_HOME names it
    zqtest::ScopedEnv display("ZQ_DISPLAY", "headless");
    // A run that misses the door goes on to build: a cmake that fails at once ends it
    // there, instead of building the checkout's optimised tree.
    const std::filesystem::path tools = home.Path() / "tools";
    std::filesystem::create_directories(tools);
    {
        std::ofstream cmake(tools / "cmake");
        cmake << "#!/bin/sh\necho 'cmake: not in this test' >&2\nexit 1\n";
    }
    std::filesystem::permissions(tools / "cmake", std::filesystem::perms::owner_all);
    zqtest::ScopedEnv path("PATH", tools.string() + ":" + std::getenv("PATH"));
    os::SingleInstanceGuard running(CRZProgram::kForwardEventName);
    ASSERT_EQ(running.Claim(), os::SingleInstanceGuard::Role::First);

    const Finished run = RunScript("run");
    ASSERT_TRUE(run.ended) << run.output;
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.status << ": " << run.output;
    EXPECT_TRUE(running.ForwardEvent().Wait(
        static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(zqtest::kHangCeiling).count())))
        << "the running one was asked to come forward";
    // One line that says so, and nothing built or started.
    EXPECT_EQ(
        run.output, "scripts/run: ZelvoQuil already runs in " + home.Path().string() + "; it was brought forward.\n");
}

} // namespace
