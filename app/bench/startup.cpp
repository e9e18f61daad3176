// Starting the program: from exec until the first frame's first picture is on the headless
// screen, with the platform host on a loopback server (the client is up to date). Each run
// is a new process in the same home. Reported: the median and the worst of the runs, in
// milliseconds.
#include "testing/http_server.h"
#include "testing/test_support.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

int64_t MonotonicNs()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Starts the probe and reads the moment of its first picture; 0 when it gave none.
int64_t RunProbe()
{
    int out[2];
    if (pipe(out) != 0)
        return 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    char program[] = ZQ_STARTUP_PROBE;
    char* argv[] = { program, nullptr };
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string text;
    char buffer[64];
    for (ssize_t n; spawned == 0 && (n = read(out[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        text.append(buffer, static_cast<size_t>(n));
    }
    close(out[0]);
    int status = 0;
    if (spawned == 0)
        waitpid(child, &status, 0);
    return spawned == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? std::atoll(text.c_str()) : 0;
}

void StartUpToFirstPicture(benchmark::State& state)
{
    zqtest::TempHome home;
    zqtest::HttpServer server;
    server.Route("/zelvoquil/install/version.xml", zqtest::HttpReply { 200, {}, "<ZelvoQuil Version=\"1.0.0.1\"/>" });
    zqtest::ScopedEnv platform("ZQ_PLATFORM_URL", server.Url(""));
    zqtest::ScopedEnv display("ZQ_DISPLAY", "headless");
    zqtest::ScopedEnv audio("ZQ_AUDIO", "null");

    std::vector<double> samples;
    for (auto _ : state) {
        const int64_t start = MonotonicNs();
        const int64_t picture = RunProbe();
        if (picture <= start) {
            state.SkipWithError("the program showed no picture");
            return;
        }
        const double seconds = static_cast<double>(picture - start) / 1e9;
        state.SetIterationTime(seconds);
        samples.push_back(seconds * 1000);
    }
    std::sort(samples.begin(), samples.end());
    if (!samples.empty()) {
        state.counters["median_ms"] = samples[samples.size() / 2];
        state.counters["worst_ms"] = samples.back();
    }
}
BENCHMARK(StartUpToFirstPicture)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
