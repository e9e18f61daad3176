#pragma once

#include "os/ui/messages.h"
#include "os/ui/window.h"
#include "skin/ctrl.h"
#include "skin/drag_drop.h"

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace os {
class Bitmap;
class Graphics;
class Region;
} // namespace os

// Window messages the views route to the host that the window layer does not define
// itself, numbered in the same scheme as the window layer's own messages.
constexpr uint32_t kSkinMsgEraseBkgnd = 0x0014;
constexpr uint32_t kSkinMsgSetCursor = 0x0020;
constexpr uint32_t kSkinMsgSysKeyDown = 0x0104;
constexpr uint32_t kSkinMsgCommand = 0x0111; // wParam: the command id in the low word
constexpr uint32_t kSkinMsgImeNotify = 0x0282;
constexpr uint32_t kSkinMsgImeChar = 0x0286;

// Edit command ids.
constexpr uint32_t kSkinIdEditCopy = 57634;
constexpr uint32_t kSkinIdEditCut = 57635;
constexpr uint32_t kSkinIdEditPaste = 57637;

// How a host shows its window.
enum SkinWindowKind : int {
    kSkinWindowOpaque = 1, // the view paints its client area
    kSkinWindowLayered = 2, // the frame is a per-pixel-alpha layered window; tooltips on
    kSkinWindowLayeredNoTips = 3, // layered, without tooltips (bubbles, popup menus)
};

// Animation states of a host.
enum SkinAnimationState : int {
    kSkinAnimNone = 0,
    kSkinAnimFadeIn = 1,
    kSkinAnimFadeOut = 2,
    kSkinAnimZoomIn = 3,
    kSkinAnimZoomOut = 4,
};

// What the skin engine needs of the application shell: the tooltip bubble, the
// no-animation option, closing the popup menus and handing a chosen menu command to the
// main window. The shell registers its implementation at start-up; until then no bubble
// is shown, animations run, and menus close without telling anyone. Any UI thread may
// call these.
class ISkinShellServices {
public:
    virtual ~ISkinShellServices() = default;
    virtual void HideBubble() = 0;
    virtual int IsBubbleVisible() = 0;
    // At the screen point, for the frame window (CSkinBubbleView::ShowText shows it there,
    // above that window).
    virtual void ShowBubble(std::u16string_view text, int32_t x, int32_t y, os::WindowId frame) = 0;
    virtual int IsNoAnimation() = 0;
    // Hides the popup menus the shell shows (both menu windows).
    virtual void HidePopupMenus() = 0;
    // The command chosen in a menu goes to the main window, with a copy of its data.
    virtual void PostMainCommand(uint32_t command, std::span<const uint8_t> data) = 0;
};
// Returns the services replaced.
ISkinShellServices* SetSkinShellServices(ISkinShellServices* services);
// The shell's tooltip bubble is hidden (when there is a shell).
void HideSkinBubble();
// The services registered, or null.
ISkinShellServices* GetSkinShellServices();

// Whether either Ctrl key, or either Shift key, is down as the key message being
// handled was sent.
bool SkinCtrlKeyHeld();
bool SkinShiftKeyHeld();

// The monitor area, or the primary work area when that is empty.
os::Rect SkinAreaOrPrimaryWork(const os::Rect& area);

// What a left press on no tab stop (a label, a button, the frame) does to the keyboard
// focus: it takes it away, or (a window whose typing belongs in its fields) leaves it
// where it was.
enum class SkinPlainPress { ClearsFocus, KeepsFocus };

// The root control of one window's tree and its bridge to the window system: it paints
// the tree into a back buffer and presents it (an opaque view window, or the layered
// frame), routes the view's mouse, key, IME, command and timer messages to the
// controls, and keeps the focus, active, capture, hover and drag controls, the
// per-control timers, tooltips, window dragging and show/hide animations.
class CSkinHostCtrl : public CSkinCtrl {
public:
    // `windowHandle` points at the owning view's window-handle member (null, or a zero
    // handle, while there is no window).
    explicit CSkinHostCtrl(const os::WindowId* windowHandle = nullptr);
    ~CSkinHostCtrl() override;

    os::WindowId GetWindowHandle() const { return m_windowHandle ? *m_windowHandle : 0; }
    // The top-level window the view fills (the view itself when it has no parent).
    os::WindowId GetFrameHandle() const;
    void SetWindowKind(int kind) { m_kind = kind; }
    int GetWindowKind() const { return m_kind; }

    // Painting. Redraw paints the whole tree and presents it; the screen rectangle,
    // when given, sizes the buffer and places a layered frame.
    void Redraw(const os::Rect* screen = nullptr);
    // Redraws the window area of one control at once: an opaque window over what its
    // back buffer holds, a layered one over the picture it shows (the whole picture
    // while it shows none of its size, or fades).
    virtual void RepaintCtrl(CSkinCtrl* control, const CSkinRect& window);
    void PrepareBuffers(const os::Rect* rect = nullptr);
    int SetWindowRect(const os::Rect& screen);
    // The host's area without the pixels whose alpha is below the threshold.
    os::Region CreateAlphaRegion(uint8_t threshold);
    const os::Bitmap* GetBackBuffer() const { return m_backBuffer.get(); }

    // The window area (x, y, width, height) is invalidated and the window updated (a
    // layered one repaints the area at once, as RepaintCtrl does).
    void InvalidateRect(const CSkinRect& window) override;
    // While a batch is open (batches nest), repaints that controls ask for wait and are
    // made once, for the areas they asked for, when the last batch closes: a change that
    // touches a thousand controls costs one picture. CSkinRedrawBatch opens one for a
    // scope.
    void BeginRedrawBatch() { ++m_redrawBatch; }
    void EndRedrawBatch();
    int IsRedrawBatched() const { return m_redrawBatch > 0; }
    // The window areas the last repaint drew (the whole window for a whole redraw), for
    // tests and benchmarks to see what a change cost.
    const std::vector<CSkinRect>& GetLastRepaint() const { return m_lastRepaint; }

    // Message entry points of the view: 1 when handled, 0 to pass the message on.
    int OnMouseMessage(uint32_t message, os::WParam wParam, os::LParam lParam);
    int OnSetCursorMessage(uint32_t message, os::WParam wParam, os::LParam lParam);
    int OnKeyMessage(uint32_t message, os::WParam wParam, os::LParam lParam);
    int OnImeMessage(uint32_t message, os::WParam wParam, os::LParam lParam);
    int OnEditCommand(uint32_t message, os::WParam wParam, os::LParam lParam);

    // Old focus control notified and unmarked, then the new one (null clears).
    void SetFocusCtrl(CSkinCtrl* control);
    CSkinCtrl* GetFocusCtrl() const { return m_focus.Get(); }
    void SetPlainPress(SkinPlainPress press) { m_plainPress = press; }
    CSkinCtrl* GetActiveCtrl() const { return m_active.Get(); }
    CSkinCtrl* GetCaptureCtrl() const { return m_capture.Get(); }
    CSkinCtrl* GetHoverCtrl() const { return m_hover.Get(); }
    CSkinCtrl* GetMainPane() const { return m_mainPane.Get(); }
    void SetMainPane(CSkinCtrl* pane) { m_mainPane = pane; }

    // Timer ids start at 1001 and are never reused while the host lives.
    uint32_t SetTimer(CSkinCtrl* control, uint32_t userValue, uint32_t intervalMs, SkinTimerKind kind);
    void KillTimer(uint32_t timerId);
    // The owner's OnTimer; a one-shot entry leaves the table afterwards. 0 for an id
    // not in the table.
    int DispatchTimer(uint32_t timerId);

    void SetCaptureCtrl(CSkinCtrl* control);
    void ReleaseCaptureCtrl();

    // Moving the top-level window with the mouse.
    virtual void BeginWindowDrag();
    void EndWindowDrag();
    int IsWindowDragging() const { return m_windowDrag; }

    // Show and hide animations of the window: kind 0 none, 1 and 2 fade, others zoom;
    // the step is in percent per 30 ms tick. The target hears 3 (shown) or 4 (hidden)
    // with the parameter when it ends. 0 when refused.
    int StartShowAnimation(CSkinCtrl* target, int kind, int step, uintptr_t parameter);
    int StartHideAnimation(CSkinCtrl* target, int kind, int step, uintptr_t parameter);
    int GetAnimationState() const { return m_animState; }
    int GetAnimationPercent() const { return m_animPercent; }

    // Forgets a control being destroyed: its timers, and every role it holds.
    void ReleaseCtrl(CSkinCtrl* control);

    // Drags the data of a drag-source control (kSkinDragSource) out of the window, with
    // its picture under the pointer where it was pressed; returns when the drag is over.
    // 0 when the control has nothing to drag.
    virtual int StartDrag(CSkinCtrl* control);
    int IsDragging() const { return m_dragging; }
    // Drops on the window: the view registers it once its window exists, with the formats
    // it accepts; drags then reach the controls (CSkinCtrl::OnDragEnter and the rest).
    CSkinDropTarget& GetDropTarget() { return m_drop; }
    // The control a drag over the window is with.
    CSkinCtrl* GetDropTargetCtrl() const { return m_dropTarget.Get(); }
    void SetDropTargetCtrl(CSkinCtrl* control) { m_dropTarget = control; }

    // Routing of the messages that reach the host itself.
    void OnTimer(uint32_t timerId, uint32_t userValue) override;
    void OnMouseLeave() override;
    void OnMouseMove(uint32_t keys, int32_t x, int32_t y) override;
    void OnMouseLButtonDown(uint32_t keys, int32_t x, int32_t y) override;
    void OnMouseLButtonUp(uint32_t keys, int32_t x, int32_t y) override;
    void OnMouseLButtonDblClick(uint32_t keys, int32_t x, int32_t y) override;
    void OnMouseRButtonDown(uint32_t keys, int32_t x, int32_t y) override;
    void OnMouseRButtonUp(uint32_t keys, int32_t x, int32_t y) override;
    void OnMouseRButtonDblClick(uint32_t keys, int32_t x, int32_t y) override;
    void OnMouseWheel(uint32_t keys, int32_t x, int32_t y, int32_t delta) override;

    // Set while any host of the process repaints, on whichever thread; a window drag
    // does not move the frame meanwhile.
    static int IsRedrawInProgress();

protected:
    struct TimerEntry {
        SkinWeakPtr<CSkinCtrl> control;
        uint32_t userValue { 0 };
        SkinTimerKind kind { SkinTimerKind::Repeating };
    };

    void StartAnimation(CSkinCtrl* target, int state, int32_t percent, int32_t step, uintptr_t parameter);
    void AnimationStep();
    // The operation of the deepest control under the client point, in its coordinates.
    void RouteButton(void (CSkinCtrl::*operation)(uint32_t, int32_t, int32_t), uint32_t keys, int32_t x, int32_t y);
    // The deepest control under the client point, unless that is the host.
    CSkinCtrl* ControlAt(int32_t x, int32_t y, uint32_t required);
    // The control a drag would take from the press: the one pressed, or, should its list
    // have been built again since (a refresh between the press and the pull), the drag
    // source now under the pressed point carrying the same data.
    CSkinCtrl* PressedDragSource();

    int m_kind { kSkinWindowOpaque };
    SkinPlainPress m_plainPress { SkinPlainPress::ClearsFocus };
    int m_redrawBatch { 0 };
    // The window areas asked to be repainted while a batch is open.
    std::vector<CSkinRect> m_redrawPending;
    std::vector<CSkinRect> m_lastRepaint;
    const os::WindowId* m_windowHandle { nullptr };
    std::unique_ptr<os::Bitmap> m_backBuffer;
    std::unique_ptr<os::Bitmap> m_animBuffer;
    std::unique_ptr<os::Graphics> m_backGraphics;
    // The controls in a role are borrowed from the tree and may be deleted while they
    // hold it (ReleaseCtrl forgets those that Destroy takes down): each reads null then.
    SkinWeakPtr<CSkinCtrl> m_focus;
    SkinWeakPtr<CSkinCtrl> m_active;
    SkinWeakPtr<CSkinCtrl> m_capture;
    SkinWeakPtr<CSkinCtrl> m_hover;
    SkinWeakPtr<CSkinCtrl> m_dropTarget;
    SkinWeakPtr<CSkinCtrl> m_dragSource;
    SkinWeakPtr<CSkinCtrl> m_mainPane;
    uint32_t m_lastTimerId { 1000 };
    std::map<uint32_t, TimerEntry> m_timers;
    int m_leaveTracking { 0 };
    int m_windowDrag { 0 };
    os::Point m_dragStartCursor;
    os::Rect m_dragStartFrame;
    uint32_t m_tooltipTimer { 0 };
    SkinWeakPtr<CSkinCtrl> m_tooltipCtrl;
    uintptr_t m_animParam { 0 };
    int m_animState { kSkinAnimNone };
    uint32_t m_animTimer { 0 };
    SkinWeakPtr<CSkinCtrl> m_animTarget;
    int32_t m_animPercent { 0 };
    int32_t m_animStep { 0 };
    int m_dragCandidate { 0 };
    int m_dragging { 0 };
    os::Point m_dragStart;
    // What the pressed drag source carried when pressed.
    os::DataFormat m_pressedFormat { 0 };
    std::vector<uint8_t> m_pressedData;
    // Last, so that it is revoked before anything else of the host goes.
    CSkinHostDropTarget m_drop { *this };

private:
    // Repaints the window areas (within the window) now: an opaque window through its
    // paint, a layered one over the picture it shows when it can, else all of it.
    void RepaintAreas(std::vector<CSkinRect> areas);
    // Paints the areas of a layered window anew over the picture it shows; false when it
    // shows none of its size, or fades: the whole picture is due then.
    bool PresentLayeredAreas(const std::vector<CSkinRect>& areas);
    // Either button's press on a layered frame hides the tooltip and drops a pending one.
    void EndTooltipOnPress();
    void ActivateAt(int32_t x, int32_t y);
};

// Opens a redraw batch on a host (none without one) for its scope.
class CSkinRedrawBatch {
public:
    explicit CSkinRedrawBatch(CSkinHostCtrl* host)
        : m_host(host)
    {
        if (m_host)
            m_host->BeginRedrawBatch();
    }
    ~CSkinRedrawBatch()
    {
        if (m_host)
            m_host->EndRedrawBatch();
    }
    CSkinRedrawBatch(const CSkinRedrawBatch&) = delete;
    CSkinRedrawBatch& operator=(const CSkinRedrawBatch&) = delete;

private:
    CSkinHostCtrl* m_host;
};
