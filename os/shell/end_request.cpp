#include "os/shell/end_request.h"

#include "os/shell/crash_handler.h"
#include "os/ui/message_queue.h"
#include "os/ui/messages.h"
#include "os/ui/window_registry.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace os {

namespace {

constexpr int kEndSignals[] = { SIGTERM, SIGHUP, SIGINT };
constexpr uint8_t kStopWatching = 0;

// The signal handler only writes the signal's number into the pipe (what is safe in a
// handler); the watcher reads it and does the rest. The pipe, made by the first watch, is
// kept for the life of the process, so that a handler still running as the watching stops
// never writes into a descriptor that means something else by then.
std::atomic<int> g_writeEnd { -1 };

std::mutex g_lock; // guards what follows, and serialises Watch and Stop
EndRequestHandler g_handler;
std::thread g_watcher;
int g_readEnd { -1 };

void Put(uint8_t byte)
{
    const int fd = g_writeEnd.load();
    if (fd >= 0 && write(fd, &byte, 1) < 0) {
        // Full: enough requests are waiting already.
    }
}

void OnSignal(int signal)
{
    const int saved = errno;
    Put(static_cast<uint8_t>(signal));
    errno = saved;
}

void Serve(int signal)
{
    if (signal == SIGTERM || signal == SIGHUP) {
        for (WindowId window : detail::OrderedTopLevels())
            Send(window, kMsgEndSession, 1);
    }
    EndRequestHandler handler;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        handler = g_handler;
    }
    if (handler)
        handler(signal);
}

void Watch(int readEnd)
{
    SetCurrentThreadName("EndRequests");
    for (;;) {
        uint8_t byte = 0;
        const ssize_t got = read(readEnd, &byte, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0 || byte == kStopWatching)
            return;
        Serve(byte);
    }
}

void SetDisposition(void (*action)(int))
{
    struct sigaction what { };
    what.sa_handler = action;
    sigemptyset(&what.sa_mask);
    what.sa_flags = action == SIG_DFL ? 0 : SA_RESTART;
    for (int signal : kEndSignals)
        sigaction(signal, &what, nullptr);
}

} // namespace

void WatchEndRequests(EndRequestHandler handler)
{
    std::lock_guard<std::mutex> hold(g_lock);
    g_handler = std::move(handler);
    if (g_watcher.joinable())
        return;
    if (g_readEnd < 0) {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0)
            return;
        // A handler never waits: should the pipe be full, requests enough are queued already.
        fcntl(ends[1], F_SETFL, fcntl(ends[1], F_GETFL) | O_NONBLOCK);
        g_readEnd = ends[0];
        g_writeEnd = ends[1];
    }
    g_watcher = std::thread(Watch, g_readEnd);
    SetDisposition(OnSignal);
}

void StopWatchingEndRequests()
{
    std::thread watcher;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        if (!g_watcher.joinable())
            return;
        SetDisposition(SIG_DFL);
        watcher = std::move(g_watcher);
    }
    // Requests already in the pipe are served first.
    Put(kStopWatching);
    watcher.join();
    std::lock_guard<std::mutex> hold(g_lock);
    g_handler = nullptr;
}

} // namespace os
