#pragma once

// What a crash leaves behind, and the names of the program's threads. InstallCrashHandler is
// the first thing the program does: from then on a crash of any thread writes a text dump
// with every thread's stack, "ZVD2_2_<version>_<tick>.dmp", into "ExData" in the portal's
// shared common folder (beside the diagnostic log's dumps), and the process ends non-zero.

#include <cstdint>

// The calling thread, for SetThreadName.
constexpr uint32_t kCurrentThread = 0xFFFFFFFF;

void InstallCrashHandler();

// Names a thread for debuggers and crash dumps. Every frame and worker thread names itself
// when it starts (kCurrentThread, or its own id); another thread's id is ignored.
void SetThreadName(uint32_t threadId, const char* name);
