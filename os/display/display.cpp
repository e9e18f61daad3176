#include "os/display/display.h"

#include "os/display/headless_display.h"

#include <atomic>
#include <mutex>

namespace os {

namespace {

std::atomic<Display*> g_display { nullptr };

} // namespace

Display& CurrentDisplay()
{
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

} // namespace os
