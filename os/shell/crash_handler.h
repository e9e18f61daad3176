#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace os {

// What happens when the process crashes (a fatal signal: SIGSEGV, SIGBUS, SIGFPE, SIGILL,
// SIGABRT, SIGSYS, SIGTRAP): the crashing thread writes a text dump naming the signal, the
// crashing thread and every thread's stack, then ends the process with CrashExitCode.
struct CrashDumpTarget {
    // Created with its missing parents at the crash. Empty: no dump is written.
    std::filesystem::path folder;
    // The file's name: the prefix, the 32-bit tick count (os::TickCount) at the crash as
    // eight upper-case hexadecimal digits, the suffix. A file of that name is replaced.
    std::string namePrefix;
    std::string nameSuffix;
    // Lines written at the top of the dump (the program and its version).
    std::string header;
};

// A crash never ends the process with 0: 128 plus the signal's number, as a shell
// reports a death by that signal.
constexpr int CrashExitCode(int signal)
{
    return 128 + signal;
}

// Installs the handlers (again: replaces the target). Everything the dump needs is
// prepared here, so that the crash itself only writes.
void InstallCrashHandler(const CrashDumpTarget& target);

// Names the calling thread: for debuggers and the system's process lists (its first 15
// bytes) and for crash dumps (its first 63). The name is forgotten when the thread ends.
void SetCurrentThreadName(const char* name);
// The calling thread's name as SetCurrentThreadName gave it; empty when it gave none.
std::string CurrentThreadName();

} // namespace os
