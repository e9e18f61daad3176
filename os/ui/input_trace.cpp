#include "os/ui/input_trace.h"

#include "os/base/trace.h"
#include "os/ui/input.h"

#include <cstdarg>
#include <cstdio>

namespace os::input {

namespace {

const TraceChannel& Channel()
{
    static const TraceChannel channel(kInputTraceSetting);
    return channel;
}

} // namespace

bool Tracing()
{
    return Channel().On();
}

void TraceLine(const char* format, ...)
{
    char line[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    Channel().Write(line);
}

bool IsTracedKey(uint32_t key)
{
    return key != kVkSpace && key <= kVkDelete;
}

} // namespace os::input
