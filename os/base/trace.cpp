#include "os/base/trace.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace os {

TraceChannel::TraceChannel(const char* setting)
{
    const std::string_view value = [&] {
        const char* text = std::getenv(setting);
        return std::string_view(text ? text : "");
    }();
    if (value.empty() || value == "0")
        return;
    if (value == "1") {
        m_file = STDERR_FILENO;
        return;
    }
    m_file = open(std::string(value).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    m_owned = m_file >= 0;
}

TraceChannel::~TraceChannel()
{
    if (m_owned)
        close(m_file);
}

void TraceChannel::Write(std::string_view text) const
{
    if (m_file < 0)
        return;
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    char thread[16] = "?";
    pthread_getname_np(pthread_self(), thread, sizeof thread);
    char stamp[64];
    const int length = std::snprintf(
        stamp, sizeof stamp, "%lld %s ", static_cast<long long>(now.tv_sec) * 1'000'000 + now.tv_nsec / 1'000, thread);
    std::string line(stamp, static_cast<size_t>(length));
    line.append(text);
    line += '\n';
    [[maybe_unused]] const ssize_t written = write(m_file, line.data(), line.size());
}

} // namespace os
