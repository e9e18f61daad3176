#pragma once

#include "os/ui/input.h"
#include "os/ui/system.h"

#include <atomic>
#include <memory>

namespace os {

// What the windowing runtime needs from the screen it shows on. A backend feeds
// the input it receives to the routing calls of os/ui/input.h.
class Display {
public:
    virtual ~Display() = default;

    virtual std::vector<MonitorInfo> Monitors() = 0;
    virtual void SetCursorShape(CursorShape shape) = 0;
    virtual bool SetClipboardText(std::u16string text) = 0;
    virtual std::optional<std::u16string> ClipboardText() = 0;
    virtual bool TrayAdd(const TrayIcon& icon) = 0;
    virtual bool TrayChange(const TrayIcon& icon) = 0;
    virtual bool TrayRemove(WindowId window, uint32_t id) = 0;
    // Whether a system tray shows the icons added: false where none runs, so that a window
    // hidden to the tray could not be brought back.
    virtual bool TrayShowsIcons() { return true; }
    // Input received from the screen and not yet handed to the windows.
    virtual bool InputPending() { return false; }
    // Whether the screen blends a layered window's partly transparent pixels with what lies
    // behind it (a compositor runs). Where it does not, only the window's opaque part shows,
    // so that a fade cannot be seen.
    virtual bool BlendsWindows() { return true; }
    // A window's geometry, visibility, order or picture changed, or it is gone.
    virtual void WindowChanged(WindowId window) = 0;
    // The input method's mode, and where the caret is (screen coordinates).
    virtual void ImeModeChanged(bool /*native*/) { }
    virtual void ImeCaretMoved(WindowId /*window*/, const Rect& /*screen*/) { }
    // The screen's own "show desktop": every window on it minimised (true), or what that
    // minimised brought back (false). False when the screen has none (os::ShowDesktop
    // then minimises the program's own windows).
    virtual bool ShowDesktop(bool /*minimise*/) { return false; }
    // The longest time between the two clicks of a double click, as the person at the
    // screen set it.
    virtual uint32_t DoubleClickTime() { return kDoubleClickMs; }

    // Whether the screen shows its desktop at the program's asking (os::ShowDesktop keeps
    // it): only then does the undo ask the screen to leave it.
    bool ExchangeShowsDesktopForUs(bool on) { return m_showsDesktopForUs.exchange(on); }

private:
    std::atomic<bool> m_showsDesktopForUs { false };
};

// The display in use: the one installed last, else a headless one made on first use
// (ZQ_DISPLAY=headless, or no other display available yet). While the desktop is being
// opened (StartChosenDisplay), it waits for the desktop.
Display& CurrentDisplay();
// Installs a display until it is removed with null; returns the one it replaces.
Display* InstallDisplay(Display* display);

enum class DisplayKind { Headless, Desktop };
// ZQ_DISPLAY=headless|desktop; without it the desktop when DISPLAY or WAYLAND_DISPLAY
// is set, else headless.
DisplayKind ChosenDisplayKind();
// Begins opening the chosen display, which stays installed for the rest of the program,
// and returns at once: the desktop opens on a thread of its own beside the caller (a
// headless display is there at once). The process does not end before the open has.
void StartChosenDisplay();
// Waits until the display begun above is open: true once it is; false, after saying so
// in one line on the standard error, when the desktop was asked for and cannot be
// opened (the program then ends with exit code 1).
[[nodiscard]] bool FinishChosenDisplay();
// Returns once no desktop is being opened. Whatever needs the desktop before the first
// window (the system's boxes) waits here; the thread opening it and the GTK thread, which
// the open waits for, return at once.
void WaitForDisplayOpen();

} // namespace os
