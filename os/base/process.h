#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace os {

// The running program's file and the folder it lives in (the build folder when
// run from a build).
std::filesystem::path ProgramPath();
std::filesystem::path ProgramFolder();
// The folder of the os library itself, where its modules and helpers lie; empty when
// unknown.
std::filesystem::path OsLibraryFolder();

// The command line the process was started with, argv[0] first.
const std::vector<std::string>& CommandLineArgs();

uint32_t CurrentThreadId();
uint32_t CurrentProcessId();
unsigned ProcessorCount();

} // namespace os
