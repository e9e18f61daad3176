#include "os/shell/end_request.h"

#include "os/shell/crash_handler.h"
#include "os/ui/message_queue.h"
#include "os/ui/messages.h"
#include "os/ui/window_registry.h"

#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <dirent.h>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <string>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <thread>
#include <unistd.h>

namespace os {

namespace {

constexpr int kEndSignals[] = { SIGTERM, SIGHUP, SIGINT };

sigset_t EndSignals()
{
    sigset_t set;
    sigemptyset(&set);
    for (int signal : kEndSignals)
        sigaddset(&set, signal);
    return set;
}

// What the watcher and the callers share. Never destroyed: the watcher lives as long as the
// process, through the destructors at its exit.
struct Watching {
    std::mutex lock; // guards what follows
    std::condition_variable changed;
    bool held { false }; // the watcher runs in this process
    std::thread::id watcher;
    int signals { -1 }; // the signalfd of the three signals
    int wake { -1 }; // an eventfd: a stop asks the watcher to serve what is queued
    EndRequestHandler handler;
    bool serving { false }; // a handler runs
    uint64_t drainsAsked { 0 };
    uint64_t drainsDone { 0 };
};
Watching& g_watching = *new Watching;

// Nothing of ours watches: the signal does what it would have done without us, which the
// system decides as soon as this thread lets it through (by default: the process ends).
void AsWithoutUs(int signal)
{
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, signal);
    pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
    raise(signal);
    pthread_sigmask(SIG_BLOCK, &one, nullptr);
}

void Serve(int signal)
{
    EndRequestHandler handler;
    {
        std::lock_guard<std::mutex> hold(g_watching.lock);
        handler = g_watching.handler;
        g_watching.serving = static_cast<bool>(handler);
    }
    if (!handler) {
        AsWithoutUs(signal);
        return;
    }
    if (signal == SIGTERM || signal == SIGHUP) {
        for (WindowId window : detail::OrderedTopLevels())
            Send(window, kMsgEndSession, 1);
    }
    handler(signal);
    {
        std::lock_guard<std::mutex> hold(g_watching.lock);
        g_watching.serving = false;
    }
    g_watching.changed.notify_all();
}

// Every request queued by now, in order.
void ServeQueued(int signals)
{
    signalfd_siginfo info;
    while (read(signals, &info, sizeof info) == static_cast<ssize_t>(sizeof info))
        Serve(static_cast<int>(info.ssi_signo));
}

void Watch(int signals, int wake)
{
    SetCurrentThreadName("EndRequests");
    for (;;) {
        pollfd ready[2] = { { signals, POLLIN, 0 }, { wake, POLLIN, 0 } };
        if (poll(ready, 2, -1) < 0)
            continue; // EINTR: a signal of another kind (the crash handler's stack request)
        if (ready[1].revents & POLLIN) {
            uint64_t count = 0;
            if (read(wake, &count, sizeof count) < 0) {
                // Taken by an earlier look: the stop is served all the same.
            }
            uint64_t asked = 0;
            {
                std::lock_guard<std::mutex> hold(g_watching.lock);
                asked = g_watching.drainsAsked;
            }
            ServeQueued(signals);
            {
                std::lock_guard<std::mutex> hold(g_watching.lock);
                g_watching.drainsDone = asked;
            }
            g_watching.changed.notify_all();
        } else if (ready[0].revents & POLLIN) {
            ServeQueued(signals);
        }
    }
}

// Whether the thread of the process holds every end signal (its status's blocked mask,
// one hexadecimal number, bit n-1 for signal n).
bool HoldsEndSignals(const std::string& task)
{
    FILE* status = std::fopen(("/proc/self/task/" + task + "/status").c_str(), "r");
    if (!status)
        return true; // gone meanwhile
    unsigned long long blocked = 0;
    bool found = false;
    char line[256];
    while (!found && std::fgets(line, sizeof line, status))
        found = std::sscanf(line, "SigBlk: %llx", &blocked) == 1;
    std::fclose(status);
    for (int signal : kEndSignals)
        if (!found || !(blocked >> (signal - 1) & 1))
            return false;
    return true;
}

// The threads of the process besides the calling one that could take an end signal by
// the system's default: none should be there yet.
int OtherThreads()
{
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks)
        return 0;
    const std::string self = std::to_string(gettid());
    int count = 0;
    while (const dirent* entry = readdir(tasks)) {
        const std::string task = entry->d_name;
        if (task[0] != '.' && task != self && !HoldsEndSignals(task))
            ++count;
    }
    closedir(tasks);
    return count;
}

// A forked child has one thread, and no watcher: it starts as a process that never held
// the signals (a program it runs gets the default mask), and holds them again if it asks.
// The lock is held across the fork, so that the child's copy is consistent and free.
void BeforeFork()
{
    g_watching.lock.lock();
}
void AfterForkInParent()
{
    g_watching.lock.unlock();
}
void AfterForkInChild()
{
    if (g_watching.held) {
        close(g_watching.signals);
        close(g_watching.wake);
        g_watching.signals = g_watching.wake = -1;
        g_watching.held = false;
        g_watching.serving = false;
        const sigset_t end = EndSignals();
        pthread_sigmask(SIG_UNBLOCK, &end, nullptr);
    }
    g_watching.lock.unlock();
}

} // namespace

void HoldEndSignals()
{
    std::lock_guard<std::mutex> hold(g_watching.lock);
    if (g_watching.held)
        return;
    static const bool forkHandlers = pthread_atfork(BeforeFork, AfterForkInParent, AfterForkInChild) == 0;
    (void)forkHandlers;
    // (The thread checker's own thread, running from before main, holds every signal.)
    if (const int others = OtherThreads(); others > 0) {
        // They may still take a signal, by the system's default: such a run ends at once.
        std::fprintf(stderr, "zelvoquil: %d thread(s) started before the end signals were held\n", others);
    }
    const sigset_t end = EndSignals();
    pthread_sigmask(SIG_BLOCK, &end, nullptr);
    g_watching.signals = signalfd(-1, &end, SFD_NONBLOCK | SFD_CLOEXEC);
    g_watching.wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (g_watching.signals < 0 || g_watching.wake < 0) {
        // No way to take them: they keep the system's default.
        pthread_sigmask(SIG_UNBLOCK, &end, nullptr);
        return;
    }
    // It lives as long as the process, asleep in the kernel until a request comes.
    std::thread watcher(Watch, g_watching.signals, g_watching.wake);
    g_watching.watcher = watcher.get_id();
    watcher.detach();
    g_watching.held = true;
}

void WatchEndRequests(EndRequestHandler handler)
{
    HoldEndSignals();
    std::lock_guard<std::mutex> hold(g_watching.lock);
    g_watching.handler = std::move(handler);
}

void StopWatchingEndRequests()
{
    std::unique_lock<std::mutex> hold(g_watching.lock);
    if (!g_watching.handler)
        return;
    if (std::this_thread::get_id() == g_watching.watcher) {
        g_watching.handler = nullptr;
        return;
    }
    // Requests already queued are served first, by the watcher, with the handler.
    if (g_watching.held) {
        const uint64_t ticket = ++g_watching.drainsAsked;
        const uint64_t one = 1;
        if (write(g_watching.wake, &one, sizeof one) == static_cast<ssize_t>(sizeof one))
            g_watching.changed.wait(hold, [ticket] { return g_watching.drainsDone >= ticket; });
    }
    g_watching.handler = nullptr;
    g_watching.changed.wait(hold, [] { return !g_watching.serving; });
}

EndSignalsHeldHere::EndSignalsHeldHere()
{
    const sigset_t end = EndSignals();
    pthread_sigmask(SIG_BLOCK, &end, &m_previous);
}

EndSignalsHeldHere::~EndSignalsHeldHere()
{
    pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
}

} // namespace os
