#pragma once

#include "os/gfx/graphics.h"
#include "os/ui/window.h"
#include "skin/controls/bubble_panes.h"
#include "skin/host_ctrl.h"

#include <cstdint>
#include <memory>
#include <string_view>

// The region of a frame drawn as a card inside bands that the region cuts away (5 pixels
// at the sides, 2 above, 8 below), the card's corners cut in steps; the lowest step of
// the two bottom corners is `bottomStep` pixels wide. In the frame's client coordinates,
// within (0, 0, width, height).
os::Region SkinCardWindowRegion(int32_t width, int32_t height, int32_t bottomStep);

// The child window that fills a top-level frame and shows one control tree. It does no
// drawing or input handling of its own: it forwards its window's messages to its host.
// Application views derive from one of the three bases, build their pane under the host
// and chain their own messages in front of the map (calling the base's
// ProcessWindowMessage for what they leave).
class CSkinView : public os::WindowHandler {
public:
    CSkinView();
    ~CSkinView() override;
    CSkinView(const CSkinView&) = delete;
    CSkinView& operator=(const CSkinView&) = delete;

    os::WindowId GetHandle() const { return m_hWnd; }
    CSkinHostCtrl& Host() { return m_host; }

    // Repaints the whole tree (frames call it when their loop is idle).
    void Redraw();
    // True for the messages the frame's loop must drop (IME notices).
    bool PreTranslateMessage(const os::Message& message) const;
    // Moves the frame back into the work area of its monitor when it runs past the
    // right or the bottom edge, to the other side of where it stands.
    void KeepOnScreen();
    // Takes the whole of its frame: a pane built from a template sizes the frame while the
    // view is being made, after the view took the frame's earlier size.
    void FillFrame();
    // Escape, and Alt+F4 when `altF4` is set, post a close to the frame; true when the
    // message was such a key.
    bool PostCloseOnKey(const os::Message& message, bool altF4);
    // The part of the frame that shows and takes the mouse, in its client coordinates;
    // nothing without a frame.
    void SetFrameRegion(const os::Region& region);

    // The message map: true when a handler took the message, with its result. Only map
    // 0 is known.
    virtual bool ProcessWindowMessage(os::WindowId window, uint32_t message, os::WParam wParam, os::LParam lParam,
        os::LResult& result, uint32_t mapId);

    os::LResult OnMessage(os::WindowId window, uint32_t message, os::WParam wParam, os::LParam lParam) override;

protected:
    // Each handler gets (message, wParam, lParam, handled) and returns the result; the
    // forwarding ones set `handled` to the host's answer.
    virtual os::LResult OnCreate(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled);
    virtual os::LResult OnDestroy(uint32_t, os::WParam, os::LParam, bool&) { return 0; }
    virtual os::LResult OnSize(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled);
    virtual os::LResult OnPaint(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled);
    virtual os::LResult OnEraseBkgnd(uint32_t, os::WParam, os::LParam, bool&) { return 1; }
    virtual os::LResult OnTimer(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled);
    // Only the main view routes its main command message here.
    virtual os::LResult OnMainCommand(uint32_t, os::WParam, os::LParam, bool&) { return 0; }
    virtual os::LResult OnCommand(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled);
    virtual os::LResult OnMouse(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled);
    virtual os::LResult OnSetCursor(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled);
    virtual os::LResult OnKey(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled);
    virtual os::LResult OnIme(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled);

    os::WindowId m_hWnd { 0 };
    CSkinHostCtrl m_host { &m_hWnd };

private:
    static os::LResult Forwarded(int handledByHost, bool& handled);
};

// The frame is a per-pixel-alpha layered window; hovered controls show tooltips.
class CSkinAlphaView : public CSkinView {
public:
    CSkinAlphaView();

protected:
    // The view covers the whole frame.
    os::LResult OnCreate(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled) override;
};

// The tooltip bubble's view: layered, without tooltips of its own, holding the bubble
// pane (shown) and the bubble information pane (hidden) built from their templates.
class CSkinBubbleView : public CSkinAlphaView {
public:
    CSkinBubbleView() = default;

    CSkinBubblePane* GetBubblePane() const { return m_bubblePane.Get(); }
    CSkinBubbleInfoPane* GetBubbleInfoPane() const { return m_bubbleInfoPane.Get(); }

    // Shows the text at the screen point, never activated, kept on its monitor and just
    // above `above` (the window the text belongs to; 0 for none), in the topmost band
    // when that window is topmost or `topmost` asks for it. A text beginning with '~'
    // goes, without it, to the information pane, any other to the help pane. Whichever
    // thread asks, the panes are touched on the bubble's own thread. 1 when shown.
    int ShowText(std::u16string_view text, int32_t x, int32_t y, os::WindowId above, bool topmost);

protected:
    os::LResult OnCreate(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled) override;

    // Both belong to the host.
    SkinWeakPtr<CSkinBubblePane> m_bubblePane;
    SkinWeakPtr<CSkinBubbleInfoPane> m_bubbleInfoPane;

private:
    template <class T> T* BuildPane(const char16_t* templateName, SkinVisibility visibility);
    int ShowTextHere(std::u16string_view text, int32_t x, int32_t y, os::WindowId above, bool topmost);
};
