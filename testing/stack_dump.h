#pragma once

// Where a hung test stands: the stacks of every thread of a process, written by gdb into
// the test's output, so that a run that hangs on CI can be read from its log alone.

#include <chrono>
#include <string_view>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

namespace zqtest {

// The longest a dump may take (a loaded machine, a large program with its symbols).
inline constexpr std::chrono::seconds kStackDumpLimit { 60 };

// Writes, between two marked lines naming the process and why, the stacks of every thread
// of the process into `fd`: this process itself, or a program it started (StartChild,
// child_process.h). gdb attaches, writes and detaches; the process goes on. False when
// the stacks could not be written (no gdb, no right to attach, gdb past the limit); the
// lines say so.
bool DumpStacks(pid_t pid, std::string_view why, int fd = STDERR_FILENO, std::chrono::seconds limit = kStackDumpLimit);

// The processes this one started, and theirs, that are programs of the build (the
// program, its helpers, a test program run again): not the X servers and window managers
// a test starts beside them.
std::vector<pid_t> ProgramsStartedHere();

// The stacks of this process and of the programs it started (ProgramsStartedHere) into
// `fd`, each given most of what is left before `end`, at most kStackDumpLimit.
void DumpStacksOfThisTest(std::chrono::steady_clock::time_point end, int fd = STDERR_FILENO);

// The test program's watchdog (test_main.cpp): a test program still running shortly before
// its time is up (ZQ_TEST_TIMEOUT seconds; CTest gives every test that many, and ends it
// then) says so and writes its own stacks and those of the programs it started, once. The dump comes
// kWatchdogLead before the end, or halfway for a time shorter than twice that.
inline constexpr std::chrono::seconds kWatchdogLead { 150 };
inline constexpr char kTestTimeoutSetting[] = "ZQ_TEST_TIMEOUT";
void StartWatchdog();

} // namespace zqtest
