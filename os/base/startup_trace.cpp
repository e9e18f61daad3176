#include "os/base/startup_trace.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace os {

namespace {

// The file's descriptor, or -1 when tracing is off; opened once, kept to the end.
int TraceFile()
{
    static const int file = [] {
        const char* path = std::getenv(kStartupTraceSetting);
        return path && *path ? open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600) : -1;
    }();
    return file;
}

} // namespace

void TraceStartup(std::string_view what)
{
    const int file = TraceFile();
    if (file < 0)
        return;
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    char thread[16] = "?";
    pthread_getname_np(pthread_self(), thread, sizeof thread);
    char stamp[64];
    const int length = std::snprintf(stamp, sizeof stamp, "%lld %s ",
        static_cast<long long>(now.tv_sec) * 1'000'000 + now.tv_nsec / 1'000, thread);
    // One write per line, so that lines of several threads never interleave.
    std::string line(stamp, static_cast<size_t>(length));
    line.append(what);
    line += '\n';
    [[maybe_unused]] const ssize_t written = write(file, line.data(), line.size());
}

} // namespace os
