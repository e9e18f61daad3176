#include "os/ui/input_trace.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace os::input {

namespace {

const auto g_start = std::chrono::steady_clock::now();

} // namespace

bool Tracing()
{
    static const bool on = [] {
        const char* value = std::getenv("ZQ_INPUT_TRACE");
        return value && *value && *value != '0';
    }();
    return on;
}

void TraceLine(const char* format, ...)
{
    char line[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - g_start).count();
    // One write per line, so that lines of several threads do not mix.
    std::fprintf(stderr, "input %10.1f %s\n", ms, line);
}

} // namespace os::input
