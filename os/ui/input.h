#pragma once

#include "os/ui/window.h"

#include <bitset>
#include <string>
#include <string_view>
#include <vector>

namespace os {

// Key codes, numbered as the program's key handling expects.
constexpr uint32_t kVkLButton = 0x01;
constexpr uint32_t kVkRButton = 0x02;
constexpr uint32_t kVkMButton = 0x04;
constexpr uint32_t kVkBack = 0x08;
constexpr uint32_t kVkTab = 0x09;
constexpr uint32_t kVkReturn = 0x0D;
constexpr uint32_t kVkShift = 0x10;
constexpr uint32_t kVkControl = 0x11;
constexpr uint32_t kVkMenu = 0x12; // Alt
constexpr uint32_t kVkCapital = 0x14;
constexpr uint32_t kVkHangul = 0x15;
constexpr uint32_t kVkHanja = 0x19;
constexpr uint32_t kVkEscape = 0x1B;
constexpr uint32_t kVkSpace = 0x20;
constexpr uint32_t kVkPrior = 0x21;
constexpr uint32_t kVkNext = 0x22;
constexpr uint32_t kVkEnd = 0x23;
constexpr uint32_t kVkHome = 0x24;
constexpr uint32_t kVkLeft = 0x25;
constexpr uint32_t kVkUp = 0x26;
constexpr uint32_t kVkRight = 0x27;
constexpr uint32_t kVkDown = 0x28;
constexpr uint32_t kVkInsert = 0x2D;
constexpr uint32_t kVkDelete = 0x2E;
constexpr uint32_t kVkF1 = 0x70; // F2 .. F12 follow
constexpr uint32_t kVkF4 = kVkF1 + 3;
constexpr uint32_t kVkLControl = 0xA2; // the left and right Ctrl keys
constexpr uint32_t kVkRControl = 0xA3;
// Letters and digits are their upper-case ASCII values ('A', '0').

// Two clicks make a double click when the second comes within the double-click time
// (os/ui/system.h: the screen's, this one where the screen tells none) and within half
// this box of the first, on the same window with the same button.
constexpr uint32_t kDoubleClickMs = 500;
constexpr int kDoubleClickBox = 4;

// The window that mouse input at the point goes to: the topmost visible window
// there (skipping alpha-0 pixels of layered windows), down to its deepest enabled
// child. 0 when none, or when that top-level window is disabled.
WindowId WindowFromPoint(Point screen);

// Every mouse message goes to the capturing window, in its coordinates, and no
// leave notices are sent meanwhile. The window losing the capture receives
// kMsgCaptureChanged. Both return the previous capture.
WindowId SetCapture(WindowId window);
WindowId ReleaseCapture();
WindowId GetCapture();

// Asks for one kMsgMouseLeave when the mouse next leaves the window.
bool TrackMouseLeave(WindowId window);

// Key state: bit 0x8000 while down, bit 1 toggled by each press (caps lock), as it stood
// when the key message last taken from a queue was pressed (so a key's handler sees the
// modifiers held with it). The asynchronous form is the keyboard's state now, with bit 1
// set when the key was pressed since the last time it was asked about.
int16_t GetKeyState(uint32_t key);
int16_t GetAsyncKeyState(uint32_t key);

// TickCount of the last input event.
uint32_t LastInputTick();

// Files dropped from the desktop reach windows that accept them, as kMsgDropFiles, or
// windows that take drags (RegisterDropTarget), as a drag of a file list, whichever is
// nearer to the window under the pointer.
bool DragAcceptFiles(WindowId window, bool accept);
struct DroppedFiles {
    Point point; // client coordinates
    std::vector<std::u16string> paths;
};
// The window that files dropped at the point would reach, or 0.
WindowId DropTargetAt(Point screen);

enum class MouseButton { Left, Right, Middle };

// What a display feeds in. Mouse and key messages are posted to the window's queue;
// IME messages and file drops are sent, so that what they describe is there while
// they are handled.
namespace input {
// `shownTop`, when the display knows it, is the top-level window the input arrived in (the
// one the screen shows at the point): the input goes there, whatever our own order says.
void MouseMove(Point screen, WindowId shownTop = 0);
// The mouse left every window of ours, last the top-level `from`: the one under it hears of
// it when it asked.
void MouseGone(WindowId from);
// `when` is the TickCount at which the button moved (0: now). Double clicks are judged by
// it, so that a window thread that takes the second press late still sees a double click.
void MouseButtonEvent(MouseButton button, bool down, Point screen, uint32_t when = 0, WindowId shownTop = 0);
void Wheel(Point screen, int delta, WindowId shownTop = 0);
void Key(uint32_t key, bool down);
// The keys the keyboard holds now (by key code), read as the keys come to one of our
// windows: a key still down here that the keyboard no longer holds was let go while no
// window of ours had the keys (its own window went with the press), and is released now.
// The mouse buttons are not the keyboard's.
void KeyboardHolds(const std::bitset<256>& held);
void Text(std::u16string_view text);
void ImeStart();
void ImeCompose(std::u16string_view text, bool caretStays);
void ImeCommit(std::u16string_view text);
// The composition ends with nothing committed.
void ImeEnd();
bool DropFiles(Point screen, const std::vector<std::u16string>& paths);
} // namespace input

} // namespace os
