#include "skin/host_ctrl.h"

#include "os/base/process.h"
#include "os/gfx/bitmap.h"
#include "os/gfx/graphics.h"
#include "os/text/encoding.h"
#include "os/ui/input.h"
#include "os/ui/input_trace.h"
#include "os/ui/system.h"
#include "os/ui/window.h"
#include "skin/owner_thread.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

std::atomic<ISkinShellServices*> g_shell { nullptr };
// How many repaints run now, in every window of the process (each window paints on its
// own UI thread); it only holds back window drags. A count, so that one repaint ending
// does not clear what another still holds.
std::atomic<int> g_redrawing { 0 };

// User values of the host's own timers.
constexpr uint32_t kTooltipTimerValue = 100;
constexpr uint32_t kAnimationTimerValue = 101;
constexpr uint32_t kTooltipDelayMs = 1000;
constexpr uint32_t kAnimationTickMs = 30;
// A press must move further than this before it becomes a drag.
constexpr int32_t kDragThreshold = 3;

struct RedrawScope {
    RedrawScope() { g_redrawing.fetch_add(1); }
    ~RedrawScope() { g_redrawing.fetch_sub(1); }
    RedrawScope(const RedrawScope&) = delete;
    RedrawScope& operator=(const RedrawScope&) = delete;
};

CSkinRect ToSkinRect(const os::Rect& r)
{
    return { r.left, r.top, r.Width(), r.Height() };
}

os::Rect ToOsRect(const CSkinRect& r)
{
    return { r.x, r.y, r.x + r.width, r.y + r.height };
}

// The areas of a window waiting to be repainted stay few: an area inside another goes,
// and past this many they become the one area that holds them all.
constexpr size_t kMostRepaintAreas = 8;

bool Holds(const CSkinRect& outer, const CSkinRect& inner)
{
    return inner.x >= outer.x && inner.y >= outer.y
        && int64_t { inner.x } + inner.width <= int64_t { outer.x } + outer.width
        && int64_t { inner.y } + inner.height <= int64_t { outer.y } + outer.height;
}

void AddRepaintArea(std::vector<CSkinRect>& areas, const CSkinRect& area)
{
    if (area.IsEmpty()
        || std::any_of(areas.begin(), areas.end(), [&](const CSkinRect& held) { return Holds(held, area); }))
        return;
    std::erase_if(areas, [&](const CSkinRect& held) { return Holds(area, held); });
    areas.push_back(area);
    if (areas.size() <= kMostRepaintAreas)
        return;
    os::Rect all;
    for (const CSkinRect& held : areas)
        all = all.Union(ToOsRect(held));
    areas.assign(1, ToSkinRect(all));
}

// The part of the back buffer in `area` onto the window's surface, at the same place.
void CopyToWindow(const os::Bitmap& buffer, os::Bitmap& surface, const os::Rect& area)
{
    const os::Rect copy = area.Intersect({ 0, 0, buffer.Width(), buffer.Height() });
    if (copy.IsEmpty())
        return;
    os::Graphics window(surface);
    const os::RectF part(copy.left, copy.top, copy.Width(), copy.Height());
    window.DrawImage(buffer, part, part);
}

// Either key of a pair; the generic code covers displays that report only that one.
bool EitherKeyDown(uint32_t generic, uint32_t left, uint32_t right)
{
    return os::GetKeyState(generic) < 0 || os::GetKeyState(left) < 0 || os::GetKeyState(right) < 0;
}

} // namespace

bool SkinCtrlKeyHeld()
{
    return EitherKeyDown(os::kVkControl, os::kVkLControl, os::kVkRControl);
}

bool SkinShiftKeyHeld()
{
    constexpr uint32_t kVkLShift = 0xA0;
    constexpr uint32_t kVkRShift = 0xA1;
    return EitherKeyDown(os::kVkShift, kVkLShift, kVkRShift);
}

ISkinShellServices* SetSkinShellServices(ISkinShellServices* services)
{
    return g_shell.exchange(services);
}

void HideSkinBubble()
{
    if (ISkinShellServices* shell = g_shell.load())
        shell->HideBubble();
}

ISkinShellServices* GetSkinShellServices()
{
    return g_shell.load();
}

os::Rect SkinAreaOrPrimaryWork(const os::Rect& area)
{
    if (!area.IsEmpty())
        return area;
    const auto monitors = os::GetMonitors();
    return monitors.empty() ? os::Rect {} : monitors.front().work;
}

void CheckSkinOwnerThread([[maybe_unused]] os::WindowId window, [[maybe_unused]] const char* call)
{
#ifndef NDEBUG
    if (!window)
        return;
    const uint32_t owner = os::WindowThreadId(window);
    const uint32_t current = os::CurrentThreadId();
    if (owner == 0 || owner == current)
        return;
    std::fprintf(stderr, "skin: %s on thread %u for window %u of thread %u\n", call, current, window, owner);
    std::abort();
#endif
}

int CSkinHostCtrl::IsRedrawInProgress()
{
    return g_redrawing.load() > 0 ? 1 : 0;
}

CSkinHostCtrl::CSkinHostCtrl(const os::WindowId* windowHandle)
    : m_windowHandle(windowHandle)
{
    m_typeId = 2147483647;
    m_host = this;
}

CSkinHostCtrl::~CSkinHostCtrl()
{
    m_backGraphics.reset();
    m_animBuffer.reset();
    m_backBuffer.reset();
    // The system timers end with the window.
    m_timers.clear();
}

os::WindowId CSkinHostCtrl::GetFrameHandle() const
{
    const os::WindowId view = GetWindowHandle();
    if (!view)
        return 0;
    const os::WindowId parent = os::GetParent(view);
    return parent ? parent : view;
}

void CSkinHostCtrl::PrepareBuffers(const os::Rect* rect)
{
    const os::WindowId view = GetWindowHandle();
    if (!view)
        return;
    const os::Rect area = rect ? *rect : os::GetClientRect(view);
    const int width = area.Width();
    const int height = area.Height();
    if (!m_backBuffer || m_backBuffer->Width() != width || m_backBuffer->Height() != height) {
        m_backGraphics.reset();
        m_backBuffer = std::make_unique<os::Bitmap>(width, height);
        m_backGraphics = std::make_unique<os::Graphics>(*m_backBuffer);
    }
    if (m_animState != kSkinAnimNone) {
        if (!m_animBuffer || m_animBuffer->Width() != width || m_animBuffer->Height() != height)
            m_animBuffer = std::make_unique<os::Bitmap>(width, height);
    } else {
        m_animBuffer.reset();
    }
}

void CSkinHostCtrl::Redraw(const os::Rect* screen)
{
    CheckSkinOwnerThread(GetWindowHandle(), "CSkinHostCtrl::Redraw");
    RedrawScope scope;
    const os::WindowId view = GetWindowHandle();
    if (!view)
        return;
    const CSkinRect surface = screen ? CSkinRect { 0, 0, screen->Width(), screen->Height() } : GetRect();

    if (m_kind == kSkinWindowOpaque) {
        os::PaintContext paint(view);
        const os::Rect dirty = paint.Dirty();
        PrepareBuffers(screen);
        if (!m_backGraphics)
            return;
        Paint(*m_backGraphics, surface, surface, ToSkinRect(dirty));
        m_lastRepaint.assign(1, IntersectSkinRect(ToSkinRect(dirty), surface));
        // Only the invalid part reaches the window.
        CopyToWindow(*m_backBuffer, paint.Surface(),
            os::Rect { dirty.left, dirty.top, dirty.left + surface.width, dirty.top + surface.height }.Intersect(
                dirty));
        return;
    }

    // Layered: the frame shows the buffer; the view itself draws nothing, and a paint
    // message that brought us here is validated by the window layer.
    PrepareBuffers(screen);
    if (!m_backGraphics || m_backBuffer->IsEmpty())
        return;
    m_backGraphics->Clear(0);
    Paint(*m_backGraphics, surface, surface, surface);
    m_lastRepaint.assign(1, surface);

    const os::WindowId frame = GetFrameHandle();
    os::Point destination;
    if (screen) {
        destination = { screen->left, screen->top };
    } else {
        const os::Rect frameRect = os::GetWindowRect(frame);
        destination = { frameRect.left, frameRect.top };
    }
    const int width = m_backBuffer->Width();
    const int height = m_backBuffer->Height();
    const os::Bitmap* picture = m_backBuffer.get();
    if (m_animState != kSkinAnimNone && m_animBuffer) {
        const uint32_t t = static_cast<uint32_t>(std::clamp(m_animPercent, 0, 100));
        os::Graphics animation(*m_animBuffer);
        animation.Clear(0);
        if (m_animState == kSkinAnimFadeIn || m_animState == kSkinAnimFadeOut) {
            os::ImageAttributes attributes;
            attributes.SetColorMatrix(os::ColorMatrix::AlphaScale(static_cast<float>(t) * 0.01f));
            animation.DrawImage(
                *m_backBuffer, os::RectF(0, 0, width, height), os::RectF(0, 0, width, height), &attributes);
        } else {
            // The picture grows from, or shrinks to, the centre with the square of the percentage.
            const uint32_t w = t * t * static_cast<uint32_t>(width) / 10000;
            const uint32_t h = t * t * static_cast<uint32_t>(height) / 10000;
            if (w && h)
                animation.DrawImage(*m_backBuffer,
                    os::RectF((static_cast<uint32_t>(width) - w) / 2, (static_cast<uint32_t>(height) - h) / 2, w, h),
                    os::RectF(0, 0, width, height));
        }
        picture = m_animBuffer.get();
    }
    // Every redraw of a layered window paints the whole picture anew, so the window takes
    // this one over rather than a copy of it, and the next redraw paints into a new one:
    // the picture is held once, and never drawn into while the screen may show it. A
    // fade keeps its buffer for the frames to come and gives up the frame made from it.
    std::unique_ptr<os::Bitmap> shown;
    if (picture == m_animBuffer.get()) {
        shown = std::move(m_animBuffer);
    } else {
        m_backGraphics.reset();
        shown = std::move(m_backBuffer);
    }
    os::UpdateLayeredWindow(frame, std::move(shown), destination);
}

void CSkinHostCtrl::RepaintCtrl(CSkinCtrl* control, const CSkinRect& window)
{
    CheckSkinOwnerThread(GetWindowHandle(), "CSkinHostCtrl::RepaintCtrl");
    if (m_redrawBatch > 0) {
        AddRepaintArea(m_redrawPending, IntersectSkinRect(window, GetRect()));
        return;
    }
    if (m_kind != kSkinWindowOpaque) {
        RepaintAreas({ IntersectSkinRect(window, GetRect()) });
        return;
    }
    const os::WindowId view = GetWindowHandle();
    if (!view || !control || !control->m_parent || control->m_parent->m_host != this)
        return;
    RedrawScope scope;
    PrepareBuffers(nullptr);
    if (!m_backGraphics)
        return;
    // The whole tree within the area, not the control alone: a control without a
    // background of its own painted over its last picture would draw its text twice.
    const os::Region saved = m_backGraphics->GetClip();
    m_backGraphics->SetClip(os::Region(window.x, window.y, window.width, window.height));
    Paint(*m_backGraphics, GetRect(), GetRect(), window);
    m_backGraphics->SetClip(saved);
    m_lastRepaint.assign(1, IntersectSkinRect(window, GetRect()));

    // Drawing on the window takes what is waiting to be painted; it is asked for again.
    // The area is made part of the paint, so that the window's paint (all that reaches
    // the screen) is the area, not the whole window.
    const os::Rect copy = os::Rect { window.x, window.y, window.x + window.width, window.y + window.height }.Intersect(
        { 0, 0, m_backBuffer->Width(), m_backBuffer->Height() });
    if (copy.IsEmpty())
        return;
    const os::Rect pending = os::GetUpdateRect(view);
    os::InvalidateRect(view, copy);
    {
        os::PaintContext paint(view);
        os::Graphics target(paint.Surface());
        const os::RectF area(copy.left, copy.top, copy.Width(), copy.Height());
        target.DrawImage(*m_backBuffer, area, area);
    }
    if (!pending.IsEmpty())
        os::InvalidateRect(view, pending);
}

void CSkinHostCtrl::EndRedrawBatch()
{
    if (m_redrawBatch <= 0 || --m_redrawBatch > 0 || m_redrawPending.empty())
        return;
    RepaintAreas(std::exchange(m_redrawPending, {}));
}

void CSkinHostCtrl::InvalidateRect(const CSkinRect& window)
{
    CheckSkinOwnerThread(GetWindowHandle(), "CSkinHostCtrl::InvalidateRect");
    // A control scrolled out of sight (a group far down a long list) repaints nothing:
    // the window would otherwise take an empty update for a whole one.
    const CSkinRect area = IntersectSkinRect(window, GetRect());
    if (m_redrawBatch > 0) {
        AddRepaintArea(m_redrawPending, area);
        return;
    }
    if (!area.IsEmpty())
        RepaintAreas({ area });
}

void CSkinHostCtrl::RepaintAreas(std::vector<CSkinRect> areas)
{
    const os::WindowId view = GetWindowHandle();
    std::erase_if(areas, [](const CSkinRect& area) { return area.IsEmpty(); });
    if (!view || areas.empty())
        return;
    if (m_kind == kSkinWindowOpaque) {
        for (const CSkinRect& area : areas)
            os::InvalidateRect(view, ToOsRect(area));
        os::UpdateWindow(view);
        return;
    }
    if (!PresentLayeredAreas(areas))
        Redraw(nullptr);
}

bool CSkinHostCtrl::PresentLayeredAreas(const std::vector<CSkinRect>& areas)
{
    const CSkinRect whole = GetRect();
    int64_t covered = 0;
    for (const CSkinRect& area : areas)
        covered += int64_t { area.width } * area.height;
    // Most of the window costs less painted whole than painted over a copy of the old.
    if (m_animState != kSkinAnimNone || covered * 2 >= int64_t { whole.width } * whole.height)
        return false;
    RedrawScope scope;
    // Each area is painted as a whole redraw paints it: on nothing, the tree clipped to it.
    std::vector<os::Bitmap> pictures;
    pictures.reserve(areas.size());
    std::vector<os::LayeredPart> parts;
    parts.reserve(areas.size());
    for (const CSkinRect& area : areas) {
        os::Bitmap& picture = pictures.emplace_back(area.width, area.height);
        os::Graphics graphics(picture);
        graphics.TranslateTransform(static_cast<float>(-area.x), static_cast<float>(-area.y));
        Paint(graphics, whole, whole, area);
        parts.push_back({ { area.x, area.y }, &picture });
    }
    if (!os::UpdateLayeredWindowParts(GetFrameHandle(), parts))
        return false;
    m_lastRepaint = areas;
    return true;
}

int CSkinHostCtrl::SetWindowRect(const os::Rect& screen)
{
    const os::WindowId view = GetWindowHandle();
    if (!view)
        return 1;
    const os::Rect client { 0, 0, screen.Width(), screen.Height() };
    os::MoveWindow(view, client);
    Redraw(&screen);
    const os::WindowId frame = GetFrameHandle();
    if (frame != view)
        os::MoveWindow(frame, screen);
    os::MoveWindow(view, client);
    return 1;
}

os::Region CSkinHostCtrl::CreateAlphaRegion(uint8_t threshold)
{
    const CSkinRect own = GetRect();
    os::Region region(own.x, own.y, own.width, own.height);
    PrepareBuffers(nullptr);
    if (!m_backGraphics)
        return region;
    {
        RedrawScope scope;
        m_backGraphics->Clear(0);
        Paint(*m_backGraphics, own, own, own);
    }
    // Runs of see-through pixels leave the region together: the same area as pixel by pixel.
    for (int y = 0; y < m_backBuffer->Height(); ++y) {
        const uint32_t* row = m_backBuffer->Row(y);
        for (int x = 0; x < m_backBuffer->Width();) {
            if ((row[x] >> 24) >= threshold) {
                ++x;
                continue;
            }
            int end = x + 1;
            while (end < m_backBuffer->Width() && (row[end] >> 24) < threshold)
                ++end;
            region.Exclude(x, y, end - x, 1);
            x = end;
        }
    }
    return region;
}

int CSkinHostCtrl::OnMouseMessage(uint32_t message, os::WParam wParam, os::LParam lParam)
{
    CSkinCtrl* target = m_capture ? m_capture.Get() : this;
    const CSkinRect at = target->GetRect();
    const int32_t x = os::LowWord(lParam) - at.x;
    const int32_t y = os::HighWord(lParam) - at.y;
    const uint32_t keys = static_cast<uint32_t>(wParam);
    if (message != os::kMsgMouseMove && message != os::kMsgMouseWheel && os::input::Tracing()) {
        const CSkinCtrl* hit = HitTest(os::LowWord(lParam), os::HighWord(lParam), 0);
        ZQ_INPUT_TRACE("view %u: message 0x%x at %d,%d on \"%s\"%s%s", GetWindowHandle(), message,
            static_cast<int>(os::LowWord(lParam)), static_cast<int>(os::HighWord(lParam)),
            hit ? os::Utf16ToUtf8(hit->GetName()).c_str() : "", m_capture ? " captured by " : "",
            m_capture ? os::Utf16ToUtf8(m_capture->GetName()).c_str() : "");
    }
    switch (message) {
    case os::kMsgMouseMove: target->OnMouseMove(keys, x, y); break;
    case os::kMsgLButtonDown: target->OnMouseLButtonDown(keys, x, y); break;
    case os::kMsgLButtonUp:
        EndWindowDrag();
        target->OnMouseLButtonUp(keys, x, y);
        break;
    case os::kMsgLButtonDblClk: target->OnMouseLButtonDblClick(keys, x, y); break;
    case os::kMsgRButtonDown: target->OnMouseRButtonDown(keys, x, y); break;
    case os::kMsgRButtonUp: target->OnMouseRButtonUp(keys, x, y); break;
    case os::kMsgRButtonDblClk: target->OnMouseRButtonDblClick(keys, x, y); break;
    case os::kMsgMouseWheel: {
        // The wheel carries a screen point.
        const os::Point client = os::ScreenToClient(GetWindowHandle(), { x, y });
        target->OnMouseWheel(keys & 0xFFFF, client.x, client.y, os::HighWord(static_cast<intptr_t>(wParam)));
        break;
    }
    case os::kMsgMouseLeave:
        m_leaveTracking = 0;
        target->OnMouseLeave();
        break;
    default: return 0;
    }
    return 1;
}

int CSkinHostCtrl::OnSetCursorMessage(uint32_t message, os::WParam, os::LParam)
{
    if (message != kSkinMsgSetCursor)
        return 0;
    const os::Point cursor = os::GetCursorPos();
    const os::Rect window = os::GetWindowRect(GetWindowHandle());
    const int32_t x = cursor.x - window.left;
    const int32_t y = cursor.y - window.top;
    CSkinCtrl* found = HitTest(x, y, 0);
    return found ? found->OnSetCursor(x, y) : 0;
}

int CSkinHostCtrl::OnKeyMessage(uint32_t message, os::WParam wParam, os::LParam lParam)
{
    const uint32_t key = static_cast<uint32_t>(wParam);
    if (message == os::kMsgKeyDown && SkinCtrlKeyHeld()) {
        // The clipboard chords are ours; every other Ctrl chord (word moves, select
        // all, the pane's own shortcuts) goes on like any key.
        void (CSkinCtrl::*clipboard)() = nullptr;
        if (key == 'C' || key == 'c')
            clipboard = &CSkinCtrl::Copy;
        else if (key == 'X' || key == 'x')
            clipboard = &CSkinCtrl::Cut;
        else if (key == 'V' || key == 'v')
            clipboard = &CSkinCtrl::Paste;
        if (clipboard) {
            if (CSkinCtrl* target = m_focus ? m_focus.Get() : m_mainPane.Get())
                (target->*clipboard)();
            return 1;
        }
    }
    const bool down = message == os::kMsgKeyDown || message == kSkinMsgSysKeyDown;
    const bool up = message == os::kMsgKeyUp;
    const uint32_t bits = static_cast<uint32_t>(lParam);
    const uint32_t repeat = bits & 0xFFFF;
    const uint32_t scanCode = (bits >> 16) & 0xFF;
    const int extended = (bits >> 24) & 1;
    const int previous = (bits >> 30) & 1;
    CSkinCtrl* target = m_focus;
    if (!target) {
        if (!m_mainPane || (!down && !up))
            return 0;
        target = m_mainPane;
    }
    if (down)
        target->OnKeyDown(key, repeat, scanCode, extended, previous);
    else if (up)
        target->OnKeyUp(key, repeat, scanCode, extended, previous);
    else if (message == os::kMsgChar)
        target->OnChar(key);
    else
        return 0;
    return 1;
}

int CSkinHostCtrl::OnImeMessage(uint32_t message, os::WParam wParam, os::LParam lParam)
{
    if (!m_focus)
        return 0;
    switch (message) {
    case os::kMsgImeStartComposition: m_focus->OnImeStartComposition(); break;
    case os::kMsgImeEndComposition: m_focus->OnImeEndComposition(); break;
    case os::kMsgImeComposition: m_focus->OnImeComposition(wParam, lParam); break;
    case kSkinMsgImeChar: m_focus->OnChar(static_cast<uint32_t>(wParam)); break;
    default: return 0;
    }
    return 1;
}

int CSkinHostCtrl::OnEditCommand(uint32_t, os::WParam wParam, os::LParam)
{
    if (!m_focus)
        return 0;
    switch (wParam & 0xFFFF) {
    case kSkinIdEditCopy: m_focus->Copy(); return 1;
    case kSkinIdEditCut: m_focus->Cut(); return 1;
    case kSkinIdEditPaste: m_focus->Paste(); return 1;
    default: return 0;
    }
}

void CSkinHostCtrl::SetFocusCtrl(CSkinCtrl* control)
{
    CheckSkinOwnerThread(GetWindowHandle(), "CSkinHostCtrl::SetFocusCtrl");
    CSkinCtrl* old = m_focus;
    if (old) {
        old->OnFocusChanged(old, control);
        old->m_focused = 0;
    }
    m_focus = nullptr;
    if (control) {
        control->OnFocusChanged(old, control);
        m_focus = control;
        control->m_focused = 1;
    }
}

uint32_t CSkinHostCtrl::SetTimer(CSkinCtrl* control, uint32_t userValue, uint32_t intervalMs, SkinTimerKind kind)
{
    CheckSkinOwnerThread(GetWindowHandle(), "CSkinHostCtrl::SetTimer");
    const uint32_t id = ++m_lastTimerId;
    m_timers[id] = { control, userValue, kind };
    if (const os::WindowId handle = GetWindowHandle())
        os::SetTimer(handle, id, intervalMs);
    return id;
}

void CSkinHostCtrl::KillTimer(uint32_t timerId)
{
    CheckSkinOwnerThread(GetWindowHandle(), "CSkinHostCtrl::KillTimer");
    auto at = m_timers.find(timerId);
    if (at == m_timers.end())
        return;
    if (const os::WindowId handle = GetWindowHandle())
        os::KillTimer(handle, timerId);
    m_timers.erase(at);
}

int CSkinHostCtrl::DispatchTimer(uint32_t timerId)
{
    auto at = m_timers.find(timerId);
    if (at == m_timers.end())
        return 0;
    const TimerEntry entry = at->second;
    CSkinCtrl* control = entry.control;
    if (!control) {
        // Its control was deleted without being destroyed: nothing is left to tell.
        KillTimer(timerId);
        return 0;
    }
    control->OnTimer(timerId, entry.userValue);
    // The handler may have killed the timer, or destroyed its control.
    if (entry.kind == SkinTimerKind::OneShot)
        KillTimer(timerId);
    return 1;
}

void CSkinHostCtrl::SetCaptureCtrl(CSkinCtrl* control)
{
    CheckSkinOwnerThread(GetWindowHandle(), "CSkinHostCtrl::SetCaptureCtrl");
    if (const os::WindowId handle = GetWindowHandle())
        os::SetCapture(handle);
    m_capture = control;
}

void CSkinHostCtrl::ReleaseCaptureCtrl()
{
    m_capture = nullptr;
    if (GetWindowHandle())
        os::ReleaseCapture();
}

void CSkinHostCtrl::BeginWindowDrag()
{
    if (m_windowDrag)
        return;
    const os::WindowId view = GetWindowHandle();
    if (!view)
        return;
    m_dragStartCursor = os::GetCursorPos();
    m_dragStartFrame = os::GetWindowRect(GetFrameHandle());
    os::SetCapture(view);
    m_windowDrag = 1;
}

void CSkinHostCtrl::EndWindowDrag()
{
    if (!m_windowDrag)
        return;
    os::ReleaseCapture();
    m_windowDrag = 0;
}

int CSkinHostCtrl::StartShowAnimation(CSkinCtrl* target, int kind, int step, uintptr_t parameter)
{
    if (kind == 0)
        return 0;
    StartAnimation(target, kind == 1 || kind == 2 ? kSkinAnimFadeIn : kSkinAnimZoomIn, 0, step, parameter);
    return 1;
}

int CSkinHostCtrl::StartHideAnimation(CSkinCtrl* target, int kind, int step, uintptr_t parameter)
{
    // Refused while an animation runs, and after a hide until a show starts.
    if (m_animState != kSkinAnimNone || kind == 0)
        return 0;
    StartAnimation(target, kind == 1 || kind == 2 ? kSkinAnimFadeOut : kSkinAnimZoomOut, 100, step, parameter);
    return 1;
}

void CSkinHostCtrl::StartAnimation(CSkinCtrl* target, int state, int32_t percent, int32_t step, uintptr_t parameter)
{
    // Without animations the window starts where it would end. So does a fade the screen
    // cannot show: without a compositor only a window's opaque part shows, and a fading
    // window would stay away until half-way, then appear at once.
    ISkinShellServices* shell = g_shell.load();
    const bool fade = state == kSkinAnimFadeIn || state == kSkinAnimFadeOut;
    if ((shell && shell->IsNoAnimation()) || (fade && !os::ScreenBlendsWindows()))
        percent = 100 - percent;
    m_animState = state;
    m_animParam = parameter;
    m_animStep = step;
    m_animPercent = percent;
    m_animTarget = target;
    // The new animation takes over; the earlier timer would only tick in vain.
    if (m_animTimer)
        KillTimer(m_animTimer);
    m_animTimer = SetTimer(this, kAnimationTimerValue, kAnimationTickMs, SkinTimerKind::Repeating);
    Redraw(nullptr);
}

void CSkinHostCtrl::AnimationStep()
{
    const bool showing = m_animState == kSkinAnimFadeIn || m_animState == kSkinAnimZoomIn;
    const bool hiding = m_animState == kSkinAnimFadeOut || m_animState == kSkinAnimZoomOut;
    bool done = false;
    if (showing) {
        m_animPercent += m_animStep;
        if (static_cast<uint32_t>(m_animPercent) >= 100) {
            m_animState = kSkinAnimNone;
            done = true;
        }
    } else if (hiding) {
        m_animPercent -= m_animStep;
        // The state stays, so the window keeps being presented invisible until a show.
        done = m_animPercent <= 0;
    }
    if (!done)
        return;
    m_animPercent = 0;
    m_animStep = 0;
    const uint32_t timer = m_animTimer;
    m_animTimer = 0;
    KillTimer(timer);
    if (m_animTarget)
        m_animTarget->OnNotify(showing ? kSkinNotifyShowDone : kSkinNotifyHideDone, this, m_animParam);
}

void CSkinHostCtrl::OnTimer(uint32_t timerId, uint32_t userValue)
{
    if (userValue == kTooltipTimerValue) {
        if (!timerId || timerId != m_tooltipTimer)
            return;
        m_tooltipTimer = 0;
        const os::Point cursor = os::GetCursorPos();
        const os::Point client = os::ScreenToClient(GetWindowHandle(), cursor);
        CSkinCtrl* found = HitTest(client.x, client.y, 0);
        ISkinShellServices* shell = g_shell.load();
        if (shell && found && found == m_tooltipCtrl && !found->GetTooltipText().empty() && found->IsShown())
            shell->ShowBubble(found->GetTooltipText(), cursor.x, cursor.y, GetFrameHandle());
        return;
    }
    if (timerId && timerId == m_animTimer) {
        AnimationStep();
        Redraw(nullptr);
    }
}

CSkinCtrl* CSkinHostCtrl::ControlAt(int32_t x, int32_t y, uint32_t required)
{
    CSkinCtrl* found = HitTest(x, y, required);
    return found == this ? nullptr : found;
}

void CSkinHostCtrl::OnMouseMove(uint32_t keys, int32_t x, int32_t y)
{
    CSkinCtrl* under = ControlAt(x, y, 0);

    if (m_windowDrag) {
        os::Point cursor = os::GetCursorPos();
        bool onScreen = false;
        for (const os::MonitorInfo& monitor : os::GetMonitors())
            onScreen = onScreen || monitor.full.Contains(cursor);
        if (!onScreen) {
            const os::Rect area = SkinAreaOrPrimaryWork(os::MonitorFromPoint(cursor).full);
            if (!area.IsEmpty()) {
                cursor.x = std::clamp(cursor.x, area.left, area.right - 1);
                cursor.y = std::clamp(cursor.y, area.top, area.bottom - 1);
                os::SetCursorPos(cursor);
            }
        }
        if (!IsRedrawInProgress())
            os::MoveWindow(GetFrameHandle(),
                m_dragStartFrame.Offset(cursor.x - m_dragStartCursor.x, cursor.y - m_dragStartCursor.y));
        return;
    }

    if (!m_leaveTracking)
        if (const os::WindowId view = GetWindowHandle())
            m_leaveTracking = os::TrackMouseLeave(view) ? 1 : 0;

    // Past the threshold the pressed item is dragged, wherever the pointer is now: a busy
    // thread may see the first move of a quick pull already far from the item.
    if (m_dragCandidate
        && (std::abs(x - m_dragStart.x) > kDragThreshold || std::abs(y - m_dragStart.y) > kDragThreshold)) {
        if (CSkinCtrl* source = PressedDragSource()) {
            m_dragCandidate = 0;
            StartDrag(source);
            return;
        }
    }
    if (!under)
        return;
    if (under != m_hover) {
        if (m_hover)
            m_hover->OnMouseLeave();
        under->OnMouseEnter();
        m_hover = under;
        ISkinShellServices* shell = g_shell.load();
        if (m_kind == kSkinWindowLayered && shell && under->IsShown()) {
            if (under->GetTooltipText().empty()) {
                shell->HideBubble();
                m_tooltipCtrl = nullptr;
            } else if (shell->IsBubbleVisible()) {
                const os::Point cursor = os::GetCursorPos();
                shell->ShowBubble(under->GetTooltipText(), cursor.x + 3, cursor.y, GetFrameHandle());
            } else {
                m_tooltipCtrl = under;
                if (!m_tooltipTimer)
                    m_tooltipTimer = SetTimer(this, kTooltipTimerValue, kTooltipDelayMs, SkinTimerKind::OneShot);
            }
        }
    }
    under->OnMouseMove(keys, x, y);
}

void CSkinHostCtrl::OnMouseLeave()
{
    if (m_kind == kSkinWindowLayered)
        if (ISkinShellServices* shell = g_shell.load())
            shell->HideBubble();
    if (m_hover) {
        CSkinCtrl* hover = m_hover;
        m_hover = nullptr;
        hover->OnMouseLeave();
    }
    m_dragSource = nullptr;
    m_dragCandidate = 0;
    EndWindowDrag();
}

// A press ends the tooltip: the bubble goes, and one still waiting for its delay is not
// shown, so that nothing the press opens (a menu, a drop-down) ends up under it. The
// control under the cursor shows its tooltip again once the cursor has left it.
void CSkinHostCtrl::EndTooltipOnPress()
{
    if (m_kind != kSkinWindowLayered)
        return;
    if (m_tooltipTimer)
        KillTimer(std::exchange(m_tooltipTimer, 0));
    m_tooltipCtrl = nullptr;
    if (ISkinShellServices* shell = g_shell.load(); shell && shell->IsBubbleVisible())
        shell->HideBubble();
}

// A press of either button makes the activatable control under it the active one (a
// list's row is chosen by the click that opens its menu too).
void CSkinHostCtrl::ActivateAt(int32_t x, int32_t y)
{
    CSkinCtrl* activatable = ControlAt(x, y, kSkinActivatable);
    if (!activatable || activatable == m_active)
        return;
    // Both repaint as they are told, and draw by the host's active control: the pictures
    // wait until it is the new one (painted at once, either would keep its old look).
    const CSkinRedrawBatch batch(this);
    CSkinCtrl* old = m_active;
    if (old) {
        old->OnActiveChanged(old, activatable);
        old->m_active = 0;
    }
    activatable->OnActiveChanged(old, activatable);
    m_active = activatable;
    activatable->m_active = 1;
}

void CSkinHostCtrl::OnMouseLButtonDown(uint32_t keys, int32_t x, int32_t y)
{
    EndTooltipOnPress();
    ActivateAt(x, y);

    CSkinCtrl* tabStop = HitTest(x, y, kSkinTabStop);
    if (!tabStop) {
        if (m_plainPress == SkinPlainPress::ClearsFocus)
            SetFocusCtrl(nullptr);
    } else if (tabStop != this && tabStop != m_focus) {
        SetFocusCtrl(tabStop);
    }

    m_dragCandidate = 0;
    m_dragSource = nullptr;
    m_pressedFormat = 0;
    m_pressedData.clear();
    if (CSkinCtrl* source = ControlAt(x, y, kSkinDragSource)) {
        m_dragCandidate = 1;
        m_dragSource = source;
        m_dragStart = { x, y };
        SkinDataFormat format;
        if (source->GetDragData(format, m_pressedData))
            m_pressedFormat = format.format;
    }

    RouteButton(&CSkinCtrl::OnMouseLButtonDown, keys, x, y);
}

CSkinCtrl* CSkinHostCtrl::PressedDragSource()
{
    if (m_dragSource)
        return m_dragSource.Get();
    CSkinCtrl* now = ControlAt(m_dragStart.x, m_dragStart.y, kSkinDragSource);
    SkinDataFormat format;
    std::vector<uint8_t> data;
    if (!now || !m_pressedFormat || !now->GetDragData(format, data) || format.format != m_pressedFormat
        || data != m_pressedData)
        return nullptr;
    m_dragSource = now;
    return now;
}

void CSkinHostCtrl::RouteButton(
    void (CSkinCtrl::*operation)(uint32_t, int32_t, int32_t), uint32_t keys, int32_t x, int32_t y)
{
    if (CSkinCtrl* hit = ControlAt(x, y, 0)) {
        const CSkinRect at = hit->GetRect();
        (hit->*operation)(keys, x - at.x, y - at.y);
    }
}

void CSkinHostCtrl::OnMouseLButtonUp(uint32_t keys, int32_t x, int32_t y)
{
    m_dragSource = nullptr;
    m_dragCandidate = 0;
    RouteButton(&CSkinCtrl::OnMouseLButtonUp, keys, x, y);
}

void CSkinHostCtrl::OnMouseLButtonDblClick(uint32_t keys, int32_t x, int32_t y)
{
    RouteButton(&CSkinCtrl::OnMouseLButtonDblClick, keys, x, y);
}

void CSkinHostCtrl::OnMouseRButtonDown(uint32_t keys, int32_t x, int32_t y)
{
    EndTooltipOnPress();
    ActivateAt(x, y);
    RouteButton(&CSkinCtrl::OnMouseRButtonDown, keys, x, y);
}

void CSkinHostCtrl::OnMouseRButtonUp(uint32_t keys, int32_t x, int32_t y)
{
    RouteButton(&CSkinCtrl::OnMouseRButtonUp, keys, x, y);
}

void CSkinHostCtrl::OnMouseRButtonDblClick(uint32_t keys, int32_t x, int32_t y)
{
    RouteButton(&CSkinCtrl::OnMouseRButtonDblClick, keys, x, y);
}

void CSkinHostCtrl::OnMouseWheel(uint32_t keys, int32_t x, int32_t y, int32_t delta)
{
    if (CSkinCtrl* hit = ControlAt(x, y, kSkinWheel)) {
        const CSkinRect at = hit->GetRect();
        hit->OnMouseWheel(keys, x - at.x, y - at.y, delta);
    }
}

int CSkinHostCtrl::StartDrag(CSkinCtrl* control)
{
    if (!control || !(control->GetFlags() & kSkinDragSource))
        return 0;
    SkinDataFormat format;
    std::vector<uint8_t> bytes;
    if (!control->GetDragData(format, bytes))
        return 0;
    os::DataObject data;
    data.Set(format.format, std::move(bytes));
    const CSkinRect at = control->GetRect();
    const std::unique_ptr<os::Bitmap> picture = control->CreateDragImage();
    m_dragging = 1;
    // The drag handles this thread's messages meanwhile, which may close the window.
    const SkinWeakPtr<CSkinCtrl> self(this);
    os::DoDragDrop(data, os::kDropMove | os::kDropCopy, picture.get(), { m_dragStart.x - at.x, m_dragStart.y - at.y });
    if (self)
        m_dragging = 0;
    return 1;
}

void CSkinHostCtrl::ReleaseCtrl(CSkinCtrl* control)
{
    CheckSkinOwnerThread(GetWindowHandle(), "CSkinHostCtrl::ReleaseCtrl");
    for (auto it = m_timers.begin(); it != m_timers.end();) {
        if (it->second.control == control) {
            if (const os::WindowId handle = GetWindowHandle())
                os::KillTimer(handle, it->first);
            it = m_timers.erase(it);
        } else {
            ++it;
        }
    }
    if (m_focus == control)
        m_focus = nullptr;
    if (m_active == control)
        m_active = nullptr;
    if (m_hover == control)
        m_hover = nullptr;
    if (m_dropTarget == control)
        m_dropTarget = nullptr;
    // A pressed drag source that goes stays a candidate: its list may be built again
    // with the same item under the pointer (PressedDragSource).
    if (m_dragSource == control)
        m_dragSource = nullptr;
    if (m_mainPane == control)
        m_mainPane = nullptr;
    // Neither may be called back once the control is gone.
    if (m_tooltipCtrl == control)
        m_tooltipCtrl = nullptr;
    if (m_animTarget == control)
        m_animTarget = nullptr;
    if (m_capture == control)
        ReleaseCaptureCtrl();
}
