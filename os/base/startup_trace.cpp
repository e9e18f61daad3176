#include "os/base/startup_trace.h"

#include "os/base/trace.h"

namespace os {

void TraceStartup(std::string_view what)
{
    static const TraceChannel channel(kStartupTraceSetting);
    channel.Write(what);
}

} // namespace os
