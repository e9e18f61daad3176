#pragma once

// A timeline of the program's start, for finding where the time goes before its first
// window: off unless ZQ_STARTUP_TRACE names a file (os/base/trace.h). Marks cost a test of
// one flag when off.

#include <string_view>

namespace os {

constexpr char kStartupTraceSetting[] = "ZQ_STARTUP_TRACE";

void TraceStartup(std::string_view what);

} // namespace os
