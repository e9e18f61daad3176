#pragma once

// Services of the desktop around the windows: monitors, the cursor, the clipboard,
// the tray and the input method. The display in use provides them.

#include "os/ui/window.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace os {

struct MonitorInfo {
    Rect full; // the whole monitor, in screen coordinates
    Rect work; // without the task bar and docks
    bool primary { false };
    bool operator==(const MonitorInfo&) const = default;
};

std::vector<MonitorInfo> GetMonitors(); // the primary one first
// The displays call this when monitors were added, removed or changed: every top-level
// window hears kMsgDisplayChange with the colour depth (32) in wParam and the primary
// monitor's size in lParam (width in the low word, height in the high word).
void PostDisplayChange(const std::vector<MonitorInfo>& monitors);
// The monitor holding the point, else the nearest one.
MonitorInfo MonitorFromPoint(Point point);
// The monitor sharing the most area with the rectangle, else the nearest one.
MonitorInfo MonitorFromRect(const Rect& rect);

enum class CursorShape {
    Arrow,
    IBeam,
    Wait,
    Cross,
    Hand,
    SizeWE,
    SizeNS,
    SizeNWSE,
    SizeNESW,
    SizeAll,
    No,
    AppStarting
};
// Returns the previous shape.
CursorShape SetCursorShape(CursorShape shape);
CursorShape GetCursorShape();
Point GetCursorPos();
// Puts the cursor at the point (screen coordinates) without sending mouse messages.
void SetCursorPos(Point point);

bool SetClipboardText(std::u16string text);
// Nothing when the clipboard holds no text.
std::optional<std::u16string> GetClipboardText();

// An icon in the tray. Mouse events on it post callbackMessage to the window, with
// the id in wParam and the mouse message (kMsgLButtonUp, ...) in lParam.
struct TrayIcon {
    WindowId window { 0 };
    uint32_t id { 0 };
    uint32_t callbackMessage { 0 };
    std::u16string tip;
    std::shared_ptr<const Bitmap> icon;
};
// False when the icon exists already (add) or does not (change, remove).
bool TrayAdd(const TrayIcon& icon);
bool TrayChange(const TrayIcon& icon);
bool TrayRemove(WindowId window, uint32_t id);
// Whether a system tray shows the icons added (one of them is in it, or on its way to a
// tray that runs); false on a desktop without one, where a window hidden to the tray
// would be lost.
bool TrayShowsIcons();
// True while the screen has sent input that the windows have not yet been handed (a
// busy machine): a choice between one click and two waits until this is false.
bool InputPending();

// Whether a layered window's partly transparent pixels are blended with what lies behind
// it; where not, a fade cannot be seen (os/display/display.h).
bool ScreenBlendsWindows();

// The longest time between the two clicks of a double click, as the person at the screen
// set it (the desktop's setting).
uint32_t DoubleClickTime();

// What "show desktop" puts away.
enum class DesktopWindows {
    // Every window on the screen, by the desktop's own means where it has them (which may
    // hide windows without leaving them an entry in a taskbar).
    Every,
    // Only the program's own windows, minimised: each keeps its entry in a taskbar.
    OursMinimised,
};

// "Show desktop": every window on the screen minimised (true), or what that minimised
// brought back (false), by the desktop's own means; where the desktop has none, or only
// ours are asked for, the program's own windows that a person knows by name (visible,
// captioned, owned by no other) are minimised. The undo undoes only what was done: it
// restores those of ours still minimised, and asks the desktop to leave its own only when
// the desktop was the one that showed it.
void ShowDesktop(bool minimise, DesktopWindows which = DesktopWindows::Every);

// The input method: native (Hangul) or alphanumeric input.
void ImeSetNativeMode(bool native);
bool ImeIsNativeMode();
// Where the caret of the window is (client coordinates), so that the input method
// shows its candidate window beside it.
bool ImeSetCaretRect(WindowId window, const Rect& caret);
// While a kMsgImeComposition is handled: the text being composed, and the committed text.
std::u16string ImeCompositionString();
std::u16string ImeResultString();

} // namespace os
