#include "os/ui/system.h"

#include "os/display/display.h"
#include "os/ui/message_queue.h"
#include "os/ui/messages.h"
#include "os/ui/window_registry.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <mutex>

namespace os {

namespace {

std::atomic<CursorShape> g_cursor { CursorShape::Arrow };
std::atomic<bool> g_imeNative { false };

// The windows our own "show desktop" minimised, to restore on its undo.
std::mutex g_desktopLock;
std::vector<WindowId> g_minimisedForDesktop;

// How far the point lies outside the rectangle, squared; 0 inside.
long long DistanceSquared(const Rect& rect, Point point)
{
    const long long dx = point.x < rect.left ? rect.left - point.x
        : point.x >= rect.right              ? point.x - rect.right + 1
                                             : 0;
    const long long dy = point.y < rect.top ? rect.top - point.y
        : point.y >= rect.bottom            ? point.y - rect.bottom + 1
                                            : 0;
    return dx * dx + dy * dy;
}

} // namespace

std::vector<MonitorInfo> GetMonitors()
{
    return CurrentDisplay().Monitors();
}

void PostDisplayChange(const std::vector<MonitorInfo>& monitors)
{
    constexpr WParam kColourDepth = 32;
    Rect primary;
    for (const MonitorInfo& monitor : monitors)
        if (monitor.primary || primary.IsEmpty())
            primary = monitor.full;
    const LParam size = static_cast<LParam>(
        (static_cast<uint32_t>(primary.Height()) & 0xFFFF) << 16 | (static_cast<uint32_t>(primary.Width()) & 0xFFFF));
    for (WindowId window : detail::OrderedTopLevels())
        Post(window, kMsgDisplayChange, kColourDepth, size);
}

MonitorInfo MonitorFromPoint(Point point)
{
    const auto monitors = GetMonitors();
    MonitorInfo best;
    long long bestDistance = LLONG_MAX;
    for (const MonitorInfo& monitor : monitors) {
        const long long distance = DistanceSquared(monitor.full, point);
        if (distance < bestDistance) {
            best = monitor;
            bestDistance = distance;
        }
    }
    return best;
}

MonitorInfo MonitorFromRect(const Rect& rect)
{
    const auto monitors = GetMonitors();
    const MonitorInfo* best = nullptr;
    long long bestArea = 0;
    for (const MonitorInfo& monitor : monitors) {
        const Rect common = monitor.full.Intersect(rect);
        const long long area = static_cast<long long>(common.Width()) * common.Height();
        if (area > bestArea) {
            best = &monitor;
            bestArea = area;
        }
    }
    if (best)
        return *best;
    return MonitorFromPoint({ rect.left + rect.Width() / 2, rect.top + rect.Height() / 2 });
}

CursorShape SetCursorShape(CursorShape shape)
{
    const CursorShape old = g_cursor.exchange(shape);
    if (old != shape)
        CurrentDisplay().SetCursorShape(shape);
    return old;
}

CursorShape GetCursorShape()
{
    return g_cursor.load();
}

bool SetClipboardText(std::u16string text)
{
    return CurrentDisplay().SetClipboardText(std::move(text));
}

std::optional<std::u16string> GetClipboardText()
{
    return CurrentDisplay().ClipboardText();
}

bool TrayAdd(const TrayIcon& icon)
{
    return IsWindow(icon.window) && CurrentDisplay().TrayAdd(icon);
}

bool TrayChange(const TrayIcon& icon)
{
    return CurrentDisplay().TrayChange(icon);
}

bool TrayRemove(WindowId window, uint32_t id)
{
    return CurrentDisplay().TrayRemove(window, id);
}

bool TrayShowsIcons()
{
    return CurrentDisplay().TrayShowsIcons();
}

bool InputPending()
{
    return CurrentDisplay().InputPending();
}

bool ScreenBlendsWindows()
{
    return CurrentDisplay().BlendsWindows();
}

uint32_t DoubleClickTime()
{
    return CurrentDisplay().DoubleClickTime();
}

void ShowDesktop(bool minimise, DesktopWindows which)
{
    Display& screen = CurrentDisplay();
    if (minimise && which == DesktopWindows::Every && screen.ShowDesktop(true)) {
        screen.ExchangeShowsDesktopForUs(true);
        return;
    }
    // The undo asks the screen only for what the screen did: a desktop shown by some
    // other hand, when ours only minimised our own windows, is not ours to leave.
    if (!minimise && screen.ExchangeShowsDesktopForUs(false))
        screen.ShowDesktop(false);
    // Each window changes on its own thread; we never wait for one.
    std::lock_guard lock(g_desktopLock);
    if (minimise) {
        for (WindowId window : TopLevelWindowsInZOrder()) {
            if (GetOwner(window) || GetCaption(window).empty() || IsMinimized(window))
                continue;
            if (std::find(g_minimisedForDesktop.begin(), g_minimisedForDesktop.end(), window)
                == g_minimisedForDesktop.end())
                g_minimisedForDesktop.push_back(window);
            PostToOwnerThread(window, [window] { ShowWindow(window, ShowCommand::Minimize); });
        }
        return;
    }
    // Front to back as they were: the last one restored ends in front.
    for (auto it = g_minimisedForDesktop.rbegin(); it != g_minimisedForDesktop.rend(); ++it) {
        const WindowId window = *it;
        PostToOwnerThread(window, [window] {
            if (IsMinimized(window))
                ShowWindow(window, ShowCommand::Restore);
        });
    }
    g_minimisedForDesktop.clear();
}

void ImeSetNativeMode(bool native)
{
    if (g_imeNative.exchange(native) != native)
        CurrentDisplay().ImeModeChanged(native);
}

bool ImeSetCaretRect(WindowId window, const Rect& caret)
{
    if (!IsWindow(window))
        return false;
    const Rect at = GetWindowRect(window);
    CurrentDisplay().ImeCaretMoved(window, caret.Offset(at.left, at.top));
    return true;
}

bool ImeIsNativeMode()
{
    return g_imeNative;
}

} // namespace os
