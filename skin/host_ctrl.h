#pragma once

#include "os/ui/messages.h"
#include "skin/ctrl.h"

#include <cstdint>
#include <map>

// The root control of one window's tree and its bridge to the window system. This is
// the part of the host that the controls rely on: the focus, active, capture and hover
// controls, the per-control timer table, invalidating the window and forgetting a
// control that is destroyed. Painting into the back buffer, routing window messages,
// tooltips, animations, window dragging and drags are the host's own work and are
// built with it; RepaintCtrl and BeginWindowDrag are their entry points.
class CSkinHostCtrl : public CSkinCtrl {
public:
    // `windowHandle` points at the owning view's window-handle member (null, or a zero
    // handle, while there is no window).
    explicit CSkinHostCtrl(const os::WindowId* windowHandle = nullptr);
    ~CSkinHostCtrl() override;

    os::WindowId GetWindowHandle() const { return m_windowHandle ? *m_windowHandle : 0; }

    // The window area (x, y, width, height) is invalidated and the window updated.
    void InvalidateRect(const CSkinRect& window) override;
    // Redraws one control at once over what the window shows.
    virtual void RepaintCtrl(CSkinCtrl* control, const CSkinRect& window);
    // Starts moving the top-level window with the mouse.
    virtual void BeginWindowDrag() { }

    // Old focus control notified and unmarked, then the new one (null clears).
    void SetFocusCtrl(CSkinCtrl* control);
    CSkinCtrl* GetFocusCtrl() const { return m_focus; }
    CSkinCtrl* GetActiveCtrl() const { return m_active; }
    CSkinCtrl* GetCaptureCtrl() const { return m_capture; }
    CSkinCtrl* GetHoverCtrl() const { return m_hover; }
    CSkinCtrl* GetMainPane() const { return m_mainPane; }
    void SetMainPane(CSkinCtrl* pane) { m_mainPane = pane; }

    // Timer ids start at 1001 and are never reused while the host lives.
    uint32_t SetTimer(CSkinCtrl* control, uint32_t userValue, uint32_t intervalMs, int oneShot);
    void KillTimer(uint32_t timerId);
    // The owner's OnTimer; a one-shot entry leaves the table afterwards. 0 for an id
    // not in the table.
    int DispatchTimer(uint32_t timerId);

    void SetCaptureCtrl(CSkinCtrl* control);
    void ReleaseCaptureCtrl();

    // Forgets a control being destroyed: its timers, and every role it holds.
    void ReleaseCtrl(CSkinCtrl* control);

protected:
    struct TimerEntry {
        CSkinCtrl* control { nullptr };
        uint32_t userValue { 0 };
        int oneShot { 0 };
    };

    const os::WindowId* m_windowHandle { nullptr };
    CSkinCtrl* m_focus { nullptr };
    CSkinCtrl* m_active { nullptr };
    CSkinCtrl* m_capture { nullptr };
    CSkinCtrl* m_hover { nullptr };
    CSkinCtrl* m_dropTarget { nullptr };
    CSkinCtrl* m_dragSource { nullptr };
    CSkinCtrl* m_mainPane { nullptr };
    uint32_t m_lastTimerId { 1000 };
    std::map<uint32_t, TimerEntry> m_timers;
};
