// Geometry, show states, z-order, activation, focus and painting of windows.

#include "os/base/process.h"
#include "os/display/display.h"
#include "os/gfx/bitmap.h"
#include "os/gfx/graphics.h"
#include "os/ui/input_trace.h"
#include "os/ui/message_queue.h"
#include "os/ui/thread_queue.h"
#include "os/ui/window.h"
#include "os/ui/window_registry.h"

#include <algorithm>
#include <atomic>

namespace os {

namespace {

std::mutex g_state;
std::vector<WindowId> g_zOrder; // top-level windows, the front one first, both bands
WindowId g_active = 0;
uint64_t g_activations = 0; // changes of g_active
uint64_t g_desktopActivation = 0; // g_activations after the desktop's last one
WindowId g_focus = 0;
thread_local int t_paintContexts = 0;

// Whether `picture` is held by nobody else any more, and so may be drawn into. What its
// last other holder did with it happened before that holder let go: the count's release
// is acquired here. ThreadSanitizer does not model fences (GCC refuses them under it), so
// a build for it never takes a picture back and always draws into a new one.
bool IsLastHolder(const std::shared_ptr<Bitmap>& picture)
{
#if defined(__SANITIZE_THREAD__)
    (void)picture;
    return false;
#else
    if (picture.use_count() != 1)
        return false;
    std::atomic_thread_fence(std::memory_order_acquire);
    return true;
#endif
}

bool OnOwnerThread(const detail::WindowRecord& record)
{
    return record.threadId == CurrentThreadId();
}

// Runs the call on the window's own thread: directly there, by a send from elsewhere.
template <class F> bool OnOwner(WindowId window, F&& call)
{
    auto record = detail::FindWindow(window);
    if (!record)
        return false;
    if (OnOwnerThread(*record))
        return call(*record);
    bool result = false;
    RunOnOwnerThread(window, [&] {
        if (auto again = detail::FindWindow(window))
            result = call(*again);
    });
    return result;
}

// The windows kept above this one (KeepAbove), in their present order.
std::vector<WindowId> KeptAboveLocked(WindowId window)
{
    std::vector<WindowId> above;
    for (WindowId other : g_zOrder) {
        auto record = detail::FindWindow(other);
        if (record && record->keptAbove == window)
            above.push_back(other);
    }
    return above;
}

// Moves the window to the front of the list, its owned windows and those kept above it
// before it.
void RaiseLocked(WindowId window)
{
    auto it = std::find(g_zOrder.begin(), g_zOrder.end(), window);
    if (it == g_zOrder.end())
        return;
    g_zOrder.erase(it);
    g_zOrder.insert(g_zOrder.begin(), window);
    std::vector<WindowId> followers = detail::OwnedWindows(window);
    const std::vector<WindowId> kept = KeptAboveLocked(window);
    followers.insert(followers.end(), kept.rbegin(), kept.rend());
    for (WindowId follower : followers) {
        auto at = std::find(g_zOrder.begin(), g_zOrder.end(), follower);
        if (at != g_zOrder.end()) {
            g_zOrder.erase(at);
            g_zOrder.insert(g_zOrder.begin(), follower);
        }
    }
}

bool SetPos(detail::WindowRecord& record, Rect rect, uint32_t flags, WParam sizeKind)
{
    WindowPos pos;
    pos.window = record.id;
    pos.flags = flags;
    {
        std::lock_guard lock(g_state);
        pos.oldRect = record.rect;
    }
    auto apply = [&](Rect& r) {
        if (flags & kPosNoMove)
            r = r.Offset(pos.oldRect.left - r.left, pos.oldRect.top - r.top);
        if (flags & kPosNoSize) {
            r.right = r.left + pos.oldRect.Width();
            r.bottom = r.top + pos.oldRect.Height();
        }
    };
    apply(rect);
    pos.rect = rect;
    detail::CallHandler(record, kMsgWindowPosChanging, 0, reinterpret_cast<LParam>(&pos));
    apply(pos.rect);
    {
        std::lock_guard lock(g_state);
        record.rect = pos.rect;
    }
    detail::CallHandler(record, kMsgWindowPosChanged, 0, reinterpret_cast<LParam>(&pos));
    const bool moved = pos.rect.left != pos.oldRect.left || pos.rect.top != pos.oldRect.top;
    const bool sized = pos.rect.Width() != pos.oldRect.Width() || pos.rect.Height() != pos.oldRect.Height();
    if (moved)
        detail::CallHandler(record, kMsgMove, 0, PackPoint(pos.rect.left, pos.rect.top));
    if (sized || sizeKind != kSizeRestored) {
        detail::CallHandler(record, kMsgSize, sizeKind, PackPoint(pos.rect.Width(), pos.rect.Height()));
        if (!record.layered)
            InvalidateWindow(record.id);
    }
    detail::WindowChanged(record.id);
    return true;
}

// The top-level windows in the order they are seen: the topmost band, then the rest.
std::vector<WindowId> OrderedLocked()
{
    std::vector<WindowId> result;
    for (ZBand band : { ZBand::Topmost, ZBand::Normal }) {
        for (WindowId window : g_zOrder) {
            auto record = detail::FindWindow(window);
            if (record && record->band == band)
                result.push_back(window);
        }
    }
    return result;
}

bool IsVisibleLocked(WindowId window)
{
    for (auto record = detail::FindWindow(window); record; record = detail::FindWindow(record->parent)) {
        if (!record->visible)
            return false;
        if (!record->parent)
            break;
    }
    return true;
}

// Activation without touching the focus; the previous active window.
WindowId Activate(WindowId window)
{
    WindowId old;
    {
        std::lock_guard lock(g_state);
        old = g_active;
        if (old == window) {
            if (window) {
                RaiseLocked(window);
                // Asked again: newer than news of the desktop still on its way.
                ++g_activations;
            }
            return old;
        }
        g_active = window;
        ++g_activations;
        if (window) {
            RaiseLocked(window);
            if (auto record = detail::FindWindow(window))
                record->flashing = false;
        }
    }
    ZQ_INPUT_TRACE("activate %u (was %u)", window, old);
    if (old)
        Send(old, kMsgActivate, kInactive, static_cast<LParam>(window));
    if (window)
        Send(window, kMsgActivate, kActive, static_cast<LParam>(old));
    detail::WindowChanged(window);
    return old;
}

bool IsWithin(WindowId window, WindowId ancestor)
{
    std::lock_guard lock(g_state);
    for (auto record = detail::FindWindow(window); record; record = detail::FindWindow(record->parent)) {
        if (record->id == ancestor)
            return true;
    }
    return false;
}

} // namespace

namespace detail {

std::mutex& StateLock()
{
    return g_state;
}

WindowId TopLevelOf(WindowId window)
{
    std::lock_guard lock(g_state);
    for (;;) {
        auto record = FindWindow(window);
        if (!record || !record->parent)
            return window;
        window = record->parent;
    }
}

void AddToZOrder(WindowRecord& record)
{
    if (record.parent)
        return;
    std::lock_guard lock(g_state);
    g_zOrder.insert(g_zOrder.begin(), record.id);
}

void ForgetWindow(WindowId window)
{
    std::lock_guard lock(g_state);
    for (WindowId above : KeptAboveLocked(window))
        if (auto record = FindWindow(above))
            record->keptAbove = 0;
    std::erase(g_zOrder, window);
    if (g_active == window)
        g_active = 0;
    if (g_focus == window)
        g_focus = 0;
}

bool InRegion(const std::shared_ptr<const std::vector<Rect>>& region, Point point)
{
    return !region || std::ranges::any_of(*region, [&](const Rect& rect) { return rect.Contains(point); });
}

void WindowChanged(WindowId window)
{
    CurrentDisplay().WindowChanged(window);
}

uint64_t ActivationCount()
{
    std::lock_guard lock(g_state);
    return g_activations;
}

void ActivateFromDesktop(WindowId window, std::optional<uint64_t> seen)
{
    {
        // Only the program's own activations are newer news: the desktop's follow one another.
        std::lock_guard lock(g_state);
        if (seen && g_activations != *seen && g_activations != g_desktopActivation) {
            ZQ_INPUT_TRACE("desktop activation of %u dropped: the program activated another since", window);
            return;
        }
    }
    if (window) {
        SetForegroundWindow(window);
    } else {
        Activate(0);
        SetFocus(0);
    }
    std::lock_guard lock(g_state);
    g_desktopActivation = g_activations;
}

void MovedByDesktop(WindowId window, const Rect& seen, const Rect& rect)
{
    auto record = FindWindow(window);
    if (!record || record->parent || !OnOwnerThread(*record) || record->destroying)
        return;
    {
        std::lock_guard lock(g_state);
        if (record->rect != seen || record->rect == rect || record->minimized)
            return;
    }
    SetPos(*record, rect, 0, kSizeRestored);
}

LResult CallPaintHandler(const WindowRecord& window)
{
    const int before = t_paintContexts;
    const LResult result = window.handler->OnMessage(window.id, kMsgPaint, 0, 0);
    if (t_paintContexts == before) {
        std::lock_guard lock(g_state);
        const_cast<WindowRecord&>(window).dirty = {};
    }
    return result;
}

std::vector<WindowId> OrderedTopLevels()
{
    std::lock_guard lock(g_state);
    return OrderedLocked();
}

} // namespace detail

Rect Rect::Intersect(const Rect& o) const
{
    Rect r { std::max(left, o.left), std::max(top, o.top), std::min(right, o.right), std::min(bottom, o.bottom) };
    return r.IsEmpty() ? Rect {} : r;
}

Rect Rect::Union(const Rect& o) const
{
    if (IsEmpty())
        return o;
    if (o.IsEmpty())
        return *this;
    return { std::min(left, o.left), std::min(top, o.top), std::max(right, o.right), std::max(bottom, o.bottom) };
}

Rect GetWindowRect(WindowId window)
{
    std::lock_guard lock(g_state);
    auto record = detail::FindWindow(window);
    if (!record)
        return {};
    Rect rect = record->rect;
    for (auto parent = detail::FindWindow(record->parent); parent; parent = detail::FindWindow(parent->parent))
        rect = rect.Offset(parent->rect.left, parent->rect.top);
    return rect;
}

Rect GetClientRect(WindowId window)
{
    std::lock_guard lock(g_state);
    auto record = detail::FindWindow(window);
    return record ? Rect { 0, 0, record->rect.Width(), record->rect.Height() } : Rect {};
}

Point ClientToScreen(WindowId window, Point point)
{
    const Rect rect = GetWindowRect(window);
    return { point.x + rect.left, point.y + rect.top };
}

Point ScreenToClient(WindowId window, Point point)
{
    const Rect rect = GetWindowRect(window);
    return { point.x - rect.left, point.y - rect.top };
}

bool MoveWindow(WindowId window, const Rect& rect)
{
    return OnOwner(window, [&](detail::WindowRecord& record) {
        {
            std::lock_guard lock(g_state);
            record.maximized = false;
        }
        return SetPos(record, rect, 0, kSizeRestored);
    });
}

bool ShowWindow(WindowId window, ShowCommand command)
{
    bool activate = false;
    const bool ok = OnOwner(window, [&](detail::WindowRecord& record) {
        bool wasVisible, wasMinimized, wasMaximized;
        {
            std::lock_guard lock(g_state);
            wasVisible = record.visible;
            wasMinimized = record.minimized;
            wasMaximized = record.maximized;
            record.visible = command != ShowCommand::Hide;
            if (command == ShowCommand::Minimize)
                record.minimized = true;
            if (command == ShowCommand::Restore || command == ShowCommand::Maximize)
                record.minimized = false;
        }
        if (wasVisible != (command != ShowCommand::Hide)) {
            detail::CallHandler(record, kMsgShowWindow, command != ShowCommand::Hide, 0);
            if (!wasVisible && !record.layered)
                InvalidateWindow(record.id);
        }
        switch (command) {
        case ShowCommand::Hide:
        case ShowCommand::ShowNoActivate: break;
        case ShowCommand::Show: activate = true; break;
        case ShowCommand::Minimize:
            if (!wasMinimized)
                detail::CallHandler(record, kMsgSize, kSizeMinimized, 0);
            break;
        case ShowCommand::Restore:
            activate = true;
            if (wasMaximized && !wasMinimized) {
                Rect restored;
                {
                    std::lock_guard lock(g_state);
                    record.maximized = false;
                    restored = record.restoreRect;
                }
                SetPos(record, restored, 0, kSizeRestored);
            } else if (wasMinimized) {
                const Rect r = GetClientRect(record.id);
                detail::CallHandler(
                    record, kMsgSize, wasMaximized ? kSizeMaximized : kSizeRestored, PackPoint(r.Width(), r.Height()));
            }
            break;
        case ShowCommand::Maximize: {
            activate = true;
            Rect current;
            {
                std::lock_guard lock(g_state);
                current = record.rect;
                if (!record.maximized)
                    record.restoreRect = record.rect;
                record.maximized = true;
            }
            SetPos(record, MonitorFromRect(current).work, 0, kSizeMaximized);
            break;
        }
        }
        detail::WindowChanged(record.id);
        return true;
    });
    if (!ok)
        return false;
    const bool topLevel = GetParent(window) == 0;
    if (command == ShowCommand::Hide || command == ShowCommand::Minimize) {
        if (GetActiveWindow() == window)
            Activate(0);
        if (GetFocus() && IsWithin(GetFocus(), window))
            SetFocus(0);
    } else if (activate && topLevel) {
        SetForegroundWindow(window);
    }
    return true;
}

bool IsWindowVisible(WindowId window)
{
    std::lock_guard lock(g_state);
    return detail::FindWindow(window) && IsVisibleLocked(window);
}

bool IsMinimized(WindowId window)
{
    std::lock_guard lock(g_state);
    auto record = detail::FindWindow(window);
    return record && record->minimized;
}

bool IsMaximized(WindowId window)
{
    std::lock_guard lock(g_state);
    auto record = detail::FindWindow(window);
    return record && record->maximized;
}

bool SetWindowRegion(WindowId window, std::optional<std::vector<Rect>> region)
{
    auto record = detail::FindWindow(window);
    if (!record || record->parent)
        return false;
    {
        std::lock_guard lock(g_state);
        record->region = region ? std::make_shared<const std::vector<Rect>>(std::move(*region)) : nullptr;
    }
    detail::WindowChanged(window);
    return true;
}

bool SetZBand(WindowId window, ZBand band)
{
    auto record = detail::FindWindow(window);
    if (!record || record->parent)
        return false;
    {
        std::lock_guard lock(g_state);
        record->band = band;
        RaiseLocked(window);
    }
    detail::WindowChanged(window);
    return true;
}

ZBand GetZBand(WindowId window)
{
    std::lock_guard lock(g_state);
    auto record = detail::FindWindow(window);
    return record ? record->band : ZBand::Normal;
}

bool BringToTop(WindowId window)
{
    if (!IsWindow(window))
        return false;
    {
        std::lock_guard lock(g_state);
        RaiseLocked(window);
    }
    detail::WindowChanged(window);
    return true;
}

bool KeepAbove(WindowId window, WindowId anchor)
{
    auto record = detail::FindWindow(window);
    if (!record || record->parent || window == anchor)
        return false;
    auto anchorRecord = anchor ? detail::FindWindow(anchor) : nullptr;
    if (anchor && (!anchorRecord || anchorRecord->parent))
        return false;
    {
        std::lock_guard lock(g_state);
        record->keptAbove = anchor;
        auto at = std::find(g_zOrder.begin(), g_zOrder.end(), anchor);
        if (anchor && at != g_zOrder.end()) {
            std::erase(g_zOrder, window);
            at = std::find(g_zOrder.begin(), g_zOrder.end(), anchor);
            g_zOrder.insert(at, window);
        }
    }
    detail::WindowChanged(window);
    return true;
}

std::vector<WindowId> TopLevelWindowsInZOrder()
{
    std::lock_guard lock(g_state);
    std::vector<WindowId> result;
    for (WindowId window : OrderedLocked()) {
        if (IsVisibleLocked(window))
            result.push_back(window);
    }
    return result;
}

bool EnableWindow(WindowId window, bool enable)
{
    return OnOwner(window, [&](detail::WindowRecord& record) {
        bool was;
        {
            std::lock_guard lock(g_state);
            was = record.enabled;
            record.enabled = enable;
        }
        if (was != enable)
            detail::CallHandler(record, kMsgEnable, enable ? 1 : 0, 0);
        if (!enable && GetFocus() == window)
            SetFocus(0);
        if (was != enable)
            detail::WindowChanged(window);
        return true;
    });
}

bool IsWindowEnabled(WindowId window)
{
    std::lock_guard lock(g_state);
    auto record = detail::FindWindow(window);
    return record && record->enabled;
}

bool SetCaption(WindowId window, std::u16string caption)
{
    auto record = detail::FindWindow(window);
    if (!record)
        return false;
    {
        std::lock_guard lock(g_state);
        record->caption = std::move(caption);
    }
    detail::WindowChanged(window);
    return true;
}

bool FlashWindow(WindowId window)
{
    window = detail::TopLevelOf(window);
    auto record = detail::FindWindow(window);
    if (!record)
        return false;
    {
        std::lock_guard lock(g_state);
        if (g_active == window)
            return true;
        record->flashing = true;
    }
    detail::WindowChanged(window);
    return true;
}

bool IsFlashing(WindowId window)
{
    std::lock_guard lock(g_state);
    auto record = detail::FindWindow(window);
    return record && record->flashing;
}

std::u16string GetCaption(WindowId window)
{
    std::lock_guard lock(g_state);
    auto record = detail::FindWindow(window);
    return record ? record->caption : std::u16string();
}

bool SetWindowIcon(WindowId window, IconSize size, std::shared_ptr<const Bitmap> icon)
{
    auto record = detail::FindWindow(window);
    if (!record)
        return false;
    {
        std::lock_guard lock(g_state);
        (size == IconSize::Small ? record->smallIcon : record->bigIcon) = std::move(icon);
    }
    detail::WindowChanged(window);
    return true;
}

std::shared_ptr<const Bitmap> GetWindowIcon(WindowId window, IconSize size)
{
    std::lock_guard lock(g_state);
    auto record = detail::FindWindow(window);
    if (!record)
        return nullptr;
    return size == IconSize::Small ? record->smallIcon : record->bigIcon;
}

bool SetForegroundWindow(WindowId window)
{
    window = detail::TopLevelOf(window);
    if (!IsWindow(window))
        return false;
    Activate(window);
    // The activation's notices go to other threads; a window activated meanwhile (the
    // user clicked it) came later and keeps the activation.
    if (GetActiveWindow() != window)
        return true;
    const WindowId focus = GetFocus();
    if (!focus || !IsWithin(focus, window))
        SetFocus(window);
    return true;
}

WindowId GetForegroundWindow()
{
    std::lock_guard lock(g_state);
    return g_active;
}

WindowId GetActiveWindow()
{
    return GetForegroundWindow();
}

WindowId SetFocus(WindowId window)
{
    if (window && !IsWindow(window))
        return 0;
    WindowId top = 0;
    if (window) {
        top = detail::TopLevelOf(window);
        if (GetActiveWindow() != top)
            Activate(top);
    }
    WindowId old;
    {
        std::lock_guard lock(g_state);
        old = g_focus;
        if (old == window)
            return old;
        // Another window activated while the activation told the windows (a message box
        // coming up on its own thread) came later: the keyboard stays with it.
        if (window && g_active != top)
            return 0;
        g_focus = window;
    }
    if (old)
        Send(old, kMsgKillFocus, window, 0);
    if (window)
        Send(window, kMsgSetFocus, old, 0);
    return old;
}

WindowId GetFocus()
{
    std::lock_guard lock(g_state);
    return g_focus;
}

bool InvalidateWindow(WindowId window)
{
    return InvalidateRect(window, Rect { INT32_MIN / 2, INT32_MIN / 2, INT32_MAX / 2, INT32_MAX / 2 });
}

bool InvalidateRect(WindowId window, const Rect& rect)
{
    auto record = detail::FindWindow(window);
    if (!record)
        return false;
    {
        std::lock_guard lock(g_state);
        const Rect client { 0, 0, record->rect.Width(), record->rect.Height() };
        record->dirty = record->dirty.Union(rect.Intersect(client));
    }
    record->queue->Invalidate(*record);
    return true;
}

bool UpdateWindow(WindowId window)
{
    return OnOwner(window, [&](detail::WindowRecord& record) {
        if (record.queue->TakePaint(window))
            detail::CallPaintHandler(record);
        return true;
    });
}

Rect GetUpdateRect(WindowId window)
{
    auto record = detail::FindWindow(window);
    if (!record)
        return {};
    std::lock_guard lock(g_state);
    return record->dirty;
}

namespace {

// Brings `to` up to `from` where they differ (both of one size).
void CopyDamage(const Bitmap& from, Bitmap& to, const detail::Damage& differs)
{
    if (differs.whole) {
        std::copy_n(from.Pixels(), size_t(from.Stride() / 4) * size_t(from.Height()), to.Pixels());
        to.MarkDirty();
        return;
    }
    const Rect all { 0, 0, from.Width(), from.Height() };
    for (const Rect& rect : differs.rects) {
        const Rect part = rect.Intersect(all);
        for (int y = part.top; y < part.bottom; ++y)
            std::copy_n(from.Row(y) + part.left, part.Width(), to.Row(y) + part.left);
    }
    to.MarkDirty();
}

// Where two pictures of one size differ within the area: bands of rows that differ,
// each as wide as its differing columns reach; nothing when they are the same. Cheap
// beside the drawing that made the new one, and a window drawn anew with nothing changed
// then sends nothing to the screen.
detail::Damage Differences(const Bitmap& before, const Bitmap& after, const Rect& area)
{
    detail::Damage differs;
    const Rect part = area.Intersect({ 0, 0, after.Width(), after.Height() });
    Rect band;
    const auto close = [&] {
        if (!band.IsEmpty())
            differs.Add(band);
        band = {};
    };
    for (int y = part.top; y < part.bottom; ++y) {
        const uint32_t* a = before.Row(y);
        const uint32_t* b = after.Row(y);
        int left = part.left;
        while (left < part.right && a[left] == b[left])
            ++left;
        if (left == part.right) {
            close();
            continue;
        }
        int right = part.right;
        while (a[right - 1] == b[right - 1])
            --right;
        if (band.IsEmpty())
            band = { left, y, right, y + 1 };
        else
            band = { std::min(band.left, left), band.top, std::max(band.right, right), y + 1 };
    }
    close();
    return differs;
}

} // namespace

namespace detail {

void Damage::Add(const Rect& rect)
{
    if (whole || rect.IsEmpty())
        return;
    // One that holds it, or that it holds, is enough.
    for (Rect& kept : rects) {
        if (kept.Intersect(rect) == rect)
            return;
        if (rect.Intersect(kept) == kept) {
            kept = rect;
            return;
        }
    }
    if (rects.size() >= kMostRects) {
        AddAll();
        return;
    }
    rects.push_back(rect);
}

} // namespace detail

PaintContext::PaintContext(WindowId window)
    : m_window(window)
{
    ++t_paintContexts;
    auto record = detail::FindWindow(m_window);
    std::shared_ptr<Bitmap> old;
    std::shared_ptr<Bitmap> spare;
    detail::Damage spareDiffers;
    int width = 0, height = 0;
    if (record) {
        std::lock_guard lock(g_state);
        width = record->rect.Width();
        height = record->rect.Height();
        m_dirty = record->dirty;
        record->dirty = {};
        old = record->surface;
        spare = std::move(record->spare);
        spareDiffers = std::move(record->spareDiffers);
        record->spareDiffers.Clear();
    }
    // Painted now: a paint message still queued for the window would find nothing to
    // paint, and paint the whole window.
    if (record)
        record->queue->TakePaint(m_window);
    if (m_dirty.IsEmpty())
        m_dirty = { 0, 0, width, height };
    // A copy: the compositor may be reading the one presented. The picture before it is
    // drawn into again when nobody else holds it any more (it is never presented again,
    // so nobody takes it anew) and everything is of one size; it takes over only what
    // changed since.
    const auto sized = [&](const std::shared_ptr<Bitmap>& bitmap) {
        return bitmap && bitmap->Width() == width && bitmap->Height() == height;
    };
    if (sized(spare) && sized(old) && !spare->IsEmpty() && IsLastHolder(spare)) {
        m_surface = std::move(spare);
        CopyDamage(*old, *m_surface, spareDiffers);
        return;
    }
    m_surface = std::make_shared<Bitmap>(width, height);
    if (old && !m_surface->IsEmpty()) {
        Graphics graphics(*m_surface);
        graphics.DrawImage(*old, 0, 0);
    }
}

PaintContext::~PaintContext()
{
    if (auto record = detail::FindWindow(m_window)) {
        std::lock_guard lock(g_state);
        if (!record->layered && record->surface != m_surface) {
            const bool sameSize = record->surface && record->surface->Width() == m_surface->Width()
                && record->surface->Height() == m_surface->Height();
            // The new picture differs from the one before only where it was drawn, and
            // there only where its pixels changed.
            detail::Damage drawn;
            if (sameSize)
                drawn = Differences(*record->surface, *m_surface, m_dirty);
            else
                drawn.AddAll();
            record->spare = std::move(record->surface);
            record->surface = std::move(m_surface);
            record->spareDiffers = drawn;
            if (drawn.whole)
                record->unseen.AddAll();
            for (const Rect& rect : drawn.rects)
                record->unseen.Add(rect);
        }
    }
    detail::WindowChanged(m_window);
}

bool UpdateLayeredWindow(WindowId window, const Bitmap& picture, Point position)
{
    // The call may run on the window's thread: it holds its own copy and reads nothing of the caller's.
    return UpdateLayeredWindow(window, std::make_unique<Bitmap>(picture.Clone()), position);
}

bool UpdateLayeredWindow(WindowId window, std::unique_ptr<Bitmap> picture, Point position)
{
    if (!picture)
        return false;
    const Rect place { position.x, position.y, position.x + picture->Width(), position.y + picture->Height() };
    std::shared_ptr<Bitmap> shown = std::move(picture);
    return OnOwner(window, [shown, place](detail::WindowRecord& record) {
        if (!record.layered)
            return false;
        std::shared_ptr<Bitmap> before;
        {
            std::lock_guard lock(g_state);
            before = record.surface;
        }
        // Only what changed goes to the screen, when the window stays where it is.
        detail::Damage changed;
        if (before && before->Width() == shown->Width() && before->Height() == shown->Height() && record.rect == place)
            changed = Differences(*before, *shown, { 0, 0, shown->Width(), shown->Height() });
        else
            changed.AddAll();
        {
            std::lock_guard lock(g_state);
            record.surface = shown;
            // A whole picture keeps no spare: a window that presents whole pictures (a
            // fade's frames) would hold two of them.
            record.spare.reset();
            record.spareDiffers.Clear();
            if (changed.whole)
                record.unseen.AddAll();
            for (const Rect& rect : changed.rects)
                record.unseen.Add(rect);
        }
        return SetPos(record, place, 0, kSizeRestored);
    });
}

bool UpdateLayeredWindowParts(WindowId window, std::span<const LayeredPart> parts)
{
    return OnOwner(window, [parts](detail::WindowRecord& record) {
        std::shared_ptr<Bitmap> shown;
        Rect place;
        {
            std::lock_guard lock(g_state);
            shown = record.surface;
            place = record.rect;
        }
        if (!record.layered || !shown || shown->Width() != place.Width() || shown->Height() != place.Height())
            return false;
        for (const LayeredPart& part : parts) {
            if (!part.picture || part.at.x < 0 || part.at.y < 0 || part.at.x + part.picture->Width() > shown->Width()
                || part.at.y + part.picture->Height() > shown->Height())
                return false;
        }
        std::shared_ptr<Bitmap> spare;
        detail::Damage spareDiffers;
        {
            std::lock_guard lock(g_state);
            spare = std::move(record.spare);
            spareDiffers = std::move(record.spareDiffers);
            record.spareDiffers.Clear();
        }
        // The new picture: the one shown before it, once nobody holds it any more, brought
        // up to the one shown where they differ; else a copy of the one shown.
        std::shared_ptr<Bitmap> next;
        if (spare && spare->Width() == shown->Width() && spare->Height() == shown->Height() && !spare->IsEmpty()
            && IsLastHolder(spare)) {
            next = std::move(spare);
            CopyDamage(*shown, *next, spareDiffers);
        } else {
            next = std::make_shared<Bitmap>(shown->Clone());
        }
        detail::Damage drawn;
        for (const LayeredPart& part : parts) {
            for (int y = 0; y < part.picture->Height(); ++y)
                std::copy_n(part.picture->Row(y), part.picture->Width(), next->Row(part.at.y + y) + part.at.x);
            drawn.Add({ part.at.x, part.at.y, part.at.x + part.picture->Width(), part.at.y + part.picture->Height() });
        }
        next->MarkDirty();
        {
            std::lock_guard lock(g_state);
            record.spare = std::move(shown);
            record.surface = std::move(next);
            record.spareDiffers = drawn;
            if (drawn.whole)
                record.unseen.AddAll();
            for (const Rect& rect : drawn.rects)
                record.unseen.Add(rect);
        }
        detail::WindowChanged(record.id);
        return true;
    });
}

} // namespace os
