#include "os/display/headless_display.h"

#include "os/base/clock.h"
#include "os/base/process.h"
#include "os/display/layers.h"
#include "os/ui/message_queue.h"
#include "os/ui/system.h"
#include "os/ui/thread_queue.h"
#include "os/ui/window_registry.h"

#include <algorithm>
#include <chrono>

namespace os {

namespace {

// How long Settle waits in real time before it gives up on a thread that never idles:
// only a hang takes this long, on however loaded a machine.
constexpr auto kSettleLimit = std::chrono::seconds(120);

uint32_t Over(uint32_t src, uint32_t dst)
{
    const uint32_t inverse = 255 - (src >> 24);
    if (inverse == 0)
        return src;
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t s = (src >> shift) & 0xFF;
        const uint32_t d = (dst >> shift) & 0xFF;
        out |= std::min<uint32_t>(255, s + (d * inverse + 127) / 255) << shift;
    }
    return out;
}

void Draw(Bitmap& target, Point origin, const detail::Layer& layer)
{
    const Rect area = layer.clip.Offset(-origin.x, -origin.y).Intersect({ 0, 0, target.Width(), target.Height() });
    for (int y = area.top; y < area.bottom; ++y) {
        uint32_t* row = target.Row(y);
        const int sy = y + origin.y - layer.screen.top;
        for (int x = area.left; x < area.right; ++x) {
            const int sx = x + origin.x - layer.screen.left;
            if (layer.region
                && !detail::InRegion(
                    layer.region, { x + origin.x - layer.regionOrigin.x, y + origin.y - layer.regionOrigin.y }))
                continue;
            if (!layer.picture)
                row[x] = 0xFFFF'FFFF;
            else if (layer.opaque)
                row[x] = layer.picture->PixelAt(sx, sy) | 0xFF00'0000;
            else
                row[x] = Over(layer.picture->PixelAt(sx, sy), row[x]);
        }
    }
}

} // namespace

std::vector<MonitorInfo> HeadlessDisplay::DefaultMonitors()
{
    return { MonitorInfo { { 0, 0, 1280, 1024 }, { 0, 0, 1280, 984 }, true } };
}

HeadlessDisplay::HeadlessDisplay(VirtualClock* clock, std::vector<MonitorInfo> monitors, bool install)
    : m_clock(clock)
    , m_installed(install)
    , m_monitors(std::move(monitors))
{
    if (m_installed)
        m_previous = InstallDisplay(this);
}

HeadlessDisplay::~HeadlessDisplay()
{
    if (m_installed)
        InstallDisplay(m_previous);
}

void HeadlessDisplay::SetMonitors(std::vector<MonitorInfo> monitors)
{
    {
        std::lock_guard lock(m_lock);
        if (monitors == m_monitors)
            return;
        m_monitors = std::move(monitors);
    }
    PostDisplayChange(Monitors());
}

std::vector<MonitorInfo> HeadlessDisplay::Monitors()
{
    std::lock_guard lock(m_lock);
    std::vector<MonitorInfo> monitors = m_monitors;
    std::stable_partition(monitors.begin(), monitors.end(), [](const MonitorInfo& m) { return m.primary; });
    return monitors;
}

Bitmap HeadlessDisplay::Snapshot()
{
    Rect bounds;
    for (const MonitorInfo& monitor : Monitors())
        bounds = bounds.Union(monitor.full);
    Bitmap screen(bounds.Width(), bounds.Height());
    for (int y = 0; y < screen.Height(); ++y)
        std::fill(screen.Row(y), screen.Row(y) + screen.Width(), 0xFF00'0000u);

    std::vector<detail::Layer> layers;
    auto order = TopLevelWindowsInZOrder();
    {
        std::lock_guard lock(detail::StateLock());
        for (auto it = order.rbegin(); it != order.rend(); ++it)
            detail::CollectLayersLocked(*it, { 0, 0 }, bounds, layers);
    }
    for (const detail::Layer& layer : layers)
        Draw(screen, { bounds.left, bounds.top }, layer);
    screen.MarkDirty();
    return screen;
}

bool HeadlessDisplay::SaveSnapshot(const std::filesystem::path& path)
{
    return Snapshot().SavePng(path);
}

void HeadlessDisplay::MouseDown(Point screen, MouseButton button)
{
    input::MouseButtonEvent(button, true, screen);
}

void HeadlessDisplay::MouseUp(Point screen, MouseButton button)
{
    input::MouseButtonEvent(button, false, screen);
}

void HeadlessDisplay::Click(Point screen, MouseButton button)
{
    MouseDown(screen, button);
    MouseUp(screen, button);
}

bool HeadlessDisplay::SetClipboardText(std::u16string text)
{
    std::lock_guard lock(m_lock);
    m_clipboard = std::move(text);
    return true;
}

std::optional<std::u16string> HeadlessDisplay::ClipboardText()
{
    std::lock_guard lock(m_lock);
    return m_clipboard;
}

bool HeadlessDisplay::TrayAdd(const TrayIcon& icon)
{
    std::lock_guard lock(m_lock);
    for (const TrayIcon& existing : m_tray) {
        if (existing.window == icon.window && existing.id == icon.id)
            return false;
    }
    m_tray.push_back(icon);
    return true;
}

bool HeadlessDisplay::TrayChange(const TrayIcon& icon)
{
    std::lock_guard lock(m_lock);
    for (TrayIcon& existing : m_tray) {
        if (existing.window == icon.window && existing.id == icon.id) {
            existing = icon;
            return true;
        }
    }
    return false;
}

bool HeadlessDisplay::TrayRemove(WindowId window, uint32_t id)
{
    std::lock_guard lock(m_lock);
    return std::erase_if(m_tray, [&](const TrayIcon& icon) { return icon.window == window && icon.id == id; }) > 0;
}

std::vector<TrayIcon> HeadlessDisplay::TrayIcons()
{
    std::lock_guard lock(m_lock);
    return m_tray;
}

std::vector<bool> HeadlessDisplay::ShowDesktopRequests()
{
    std::lock_guard lock(m_lock);
    return m_showDesktopRequests;
}

bool HeadlessDisplay::ShowDesktop(bool minimise)
{
    std::lock_guard lock(m_lock);
    m_showDesktopRequests.push_back(minimise);
    return m_hasShowDesktop;
}

bool HeadlessDisplay::TrayMouse(WindowId window, uint32_t id, uint32_t mouseMessage)
{
    uint32_t callback = 0;
    {
        std::lock_guard lock(m_lock);
        for (const TrayIcon& icon : m_tray) {
            if (icon.window == window && icon.id == id)
                callback = icon.callbackMessage;
        }
    }
    return callback && Post(window, callback, id, static_cast<LParam>(mouseMessage));
}

void HeadlessDisplay::RestartTray()
{
    {
        std::lock_guard lock(m_lock);
        m_tray.clear();
    }
    for (WindowId window : detail::OrderedTopLevels())
        Post(window, kMsgTaskbarCreated);
}

bool HeadlessDisplay::Settle()
{
    const auto limit = std::chrono::steady_clock::now() + kSettleLimit;
    const uint32_t self = CurrentThreadId();
    const detail::ActivityWatch activity;
    for (;;) {
        Message message;
        while (Peek(message, PeekMode::Remove)) {
            if (message.message == kMsgQuit) {
                PostQuit(static_cast<int>(message.wParam)); // for the loop that owns it
                break;
            }
            Dispatch(message);
        }
        const uint64_t seen = activity.Count();
        if (detail::AllQueuesIdle(self) && activity.Count() == seen)
            return true;
        if (std::chrono::steady_clock::now() > limit)
            return false;
        activity.WaitPast(seen, 20);
    }
}

bool HeadlessDisplay::AdvanceTime(uint64_t ms)
{
    if (!m_clock)
        return false;
    const uint64_t target = SteadyMs() + ms;
    if (!Settle())
        return false;
    for (;;) {
        const uint64_t now = SteadyMs();
        const uint64_t due = detail::FirstTimerDueMs();
        const uint64_t next = std::min(due, target);
        if (next > now)
            m_clock->Advance(next - now);
        if (!Settle())
            return false;
        if (next >= target)
            return true;
    }
}

} // namespace os
