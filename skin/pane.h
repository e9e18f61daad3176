#pragma once

#include "os/ui/window.h"
#include "skin/ctrl.h"

#include <cstdint>

// The content of one window: a control built from a pane template (type 3) directly
// under the view's host, holding every control of the window. Application panes derive
// from it, find their controls by name after the build and answer their notifications.
//
// Of its own, the pane gives the frame window the template's size, focuses the
// template's initial control, becomes the host's main pane, and resizes the frame
// while the grip "grip_nwse" is dragged (when the template says it is resizable).
class CSkinPane : public CSkinCtrl {
public:
    CSkinPane();
    ~CSkinPane() override;

    // 0 unless the element's type id is 3; else the base properties and the seven
    // template values.
    int LoadProperties(CSkinElement* element) override;
    // The base OnAttach; under the host itself the pane becomes the main pane; with an
    // element, FitWindow and the first direct child flagged kSkinInitialFocus focused.
    void OnAttach(CSkinElement* element) override;
    void OnNotify(uint32_t code, CSkinCtrl* sender, uintptr_t value) override;

    // Gives the frame window (the view's parent) the template's window size, keeping
    // its client area's top-left corner where it is.
    virtual void FitWindow();
    // The view's client size has changed (the host is already resized).
    virtual void OnWindowSized() { }

    int32_t GetWindowWidth() const { return m_windowWidth; }
    int32_t GetWindowHeight() const { return m_windowHeight; }
    int32_t GetMinWidth() const { return m_minWidth; }
    int32_t GetMinHeight() const { return m_minHeight; }
    int GetResizable() const { return m_resizable; }

protected:
    // The frame window that holds the host's view; 0 without a host or window.
    os::WindowId GetFrameWindow() const;

    int32_t m_windowWidth { 0 };
    int32_t m_windowHeight { 0 };
    int32_t m_minWidth { 0 };
    int32_t m_minHeight { 0 };
    // Template values the pane base keeps for its subclasses.
    int32_t m_value5 { 0 };
    int32_t m_value6 { 0 };
    int m_resizable { 0 };
    // The frame's screen rectangle when the grip drag began.
    os::Rect m_frameRect;
};
