#include "os/display/display.h"

#include "os/display/desktop_display.h"
#include "os/display/headless_display.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string_view>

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
    std::string error;
    static std::unique_ptr<DesktopDisplay> desktop = DesktopDisplay::Open(&error);
    if (!desktop) {
        std::fprintf(stderr, "zelvoquil: no desktop to show windows on: %s (ZQ_DISPLAY=headless runs without one)\n",
            error.c_str());
        std::exit(1);
    }
}

} // namespace os
