#include "skin/host_ctrl.h"

#include "os/ui/input.h"
#include "os/ui/window.h"

CSkinHostCtrl::CSkinHostCtrl(const os::WindowId* windowHandle)
    : m_windowHandle(windowHandle)
{
    m_typeId = 2147483647;
    m_host = this;
}

CSkinHostCtrl::~CSkinHostCtrl()
{
    // The system timers end with the window.
    m_timers.clear();
}

void CSkinHostCtrl::InvalidateRect(const CSkinRect& window)
{
    const os::WindowId handle = GetWindowHandle();
    if (!handle)
        return;
    os::InvalidateRect(handle, { window.x, window.y, window.x + window.width, window.y + window.height });
    os::UpdateWindow(handle);
}

void CSkinHostCtrl::RepaintCtrl(CSkinCtrl*, const CSkinRect& window)
{
    // Until the back buffer paints a single control, the window repaints that area.
    InvalidateRect(window);
}

void CSkinHostCtrl::SetFocusCtrl(CSkinCtrl* control)
{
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

uint32_t CSkinHostCtrl::SetTimer(CSkinCtrl* control, uint32_t userValue, uint32_t intervalMs, int oneShot)
{
    const uint32_t id = ++m_lastTimerId;
    m_timers[id] = { control, userValue, oneShot };
    if (const os::WindowId handle = GetWindowHandle())
        os::SetTimer(handle, id, intervalMs);
    return id;
}

void CSkinHostCtrl::KillTimer(uint32_t timerId)
{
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
    entry.control->OnTimer(timerId, entry.userValue);
    // The handler may have killed the timer, or destroyed its control.
    if (entry.oneShot)
        KillTimer(timerId);
    return 1;
}

void CSkinHostCtrl::SetCaptureCtrl(CSkinCtrl* control)
{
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

void CSkinHostCtrl::ReleaseCtrl(CSkinCtrl* control)
{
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
    if (m_dragSource == control)
        m_dragSource = nullptr;
    if (m_mainPane == control)
        m_mainPane = nullptr;
    if (m_capture == control)
        ReleaseCaptureCtrl();
}
