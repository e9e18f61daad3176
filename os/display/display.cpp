#include "os/display/display.h"

#include "os/base/startup_trace.h"
#include "os/display/desktop_display.h"
#include "os/display/gtk_thread.h"
#include "os/display/headless_display.h"

#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string_view>
#include <thread>

namespace os {

namespace {

std::atomic<Display*> g_display { nullptr };

// The desktop being opened beside the program's start-up, on a thread of its own.
struct Opening {
    std::mutex lock;
    std::condition_variable ended;
    bool started { false };
    bool pending { false };
    bool failed { false };
    bool reported { false };
    std::string error;
    std::thread::id opener;
};

Opening& TheOpening()
{
    static auto* opening = new Opening; // past every static destructor
    return *opening;
}

void OpenDesktop()
{
    pthread_setname_np(pthread_self(), "zq-open-display");
    std::string error;
    // Closed at exit, before the GTK thread stops.
    static std::unique_ptr<DesktopDisplay> desktop = DesktopDisplay::Open(&error);
    TraceStartup("display open");
    Opening& opening = TheOpening();
    {
        std::lock_guard lock(opening.lock);
        opening.pending = false;
        opening.failed = !desktop;
        opening.error = std::move(error);
    }
    opening.ended.notify_all();
}

// The process does not end under a half-made desktop (a run may end before it needs one).
void WaitAtExit()
{
    WaitForDisplayOpen();
}

} // namespace

Display& CurrentDisplay()
{
    if (Display* display = g_display.load())
        return *display;
    // A desktop being opened is installed before the open ends.
    WaitForDisplayOpen();
    if (Display* display = g_display.load())
        return *display;
    // No backend installed: a headless screen, kept for the life of the process.
    static HeadlessDisplay* fallback = [] {
        auto* display = new HeadlessDisplay(nullptr, HeadlessDisplay::DefaultMonitors(), false);
        return display;
    }();
    Display* expected = nullptr;
    g_display.compare_exchange_strong(expected, fallback);
    return *g_display.load();
}

Display* InstallDisplay(Display* display)
{
    return g_display.exchange(display);
}

DisplayKind ChosenDisplayKind()
{
    auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    if (const char* chosen = std::getenv("ZQ_DISPLAY"); chosen && *chosen)
        return std::string_view(chosen) == "headless" ? DisplayKind::Headless : DisplayKind::Desktop;
    return set("DISPLAY") || set("WAYLAND_DISPLAY") ? DisplayKind::Desktop : DisplayKind::Headless;
}

void StartChosenDisplay()
{
    if (ChosenDisplayKind() == DisplayKind::Headless) {
        CurrentDisplay();
        return;
    }
    Opening& opening = TheOpening();
    std::lock_guard lock(opening.lock);
    if (opening.started)
        return;
    opening.started = true;
    opening.pending = true;
    std::atexit(WaitAtExit);
    std::thread opener(OpenDesktop);
    opening.opener = opener.get_id();
    opener.detach();
}

bool FinishChosenDisplay()
{
    Opening& opening = TheOpening();
    std::unique_lock lock(opening.lock);
    opening.ended.wait(lock, [&] { return !opening.pending; });
    if (!opening.failed)
        return true;
    if (!opening.reported) {
        opening.reported = true;
        std::fprintf(stderr, "zelvoquil: no desktop to show windows on: %s (ZQ_DISPLAY=headless runs without one)\n",
            opening.error.c_str());
    }
    return false;
}

void WaitForDisplayOpen()
{
    Opening& opening = TheOpening();
    std::unique_lock lock(opening.lock);
    if (!opening.pending || std::this_thread::get_id() == opening.opener)
        return;
    lock.unlock();
    // The open waits for the GTK thread: that one must not wait for the open.
    if (gtk::IsGtkThread())
        return;
    lock.lock();
    opening.ended.wait(lock, [&] { return !opening.pending; });
}

} // namespace os
