#pragma once

#include <cstdint>

namespace os {

// A window id: non-zero, 32 bits, since the core carries window ids in 32 bits.
using WindowId = uint32_t;

// Message parameters and results are pointer-sized.
using WParam = uintptr_t;
using LParam = intptr_t;
using LResult = intptr_t;

struct Message {
    WindowId window { 0 }; // 0 for a thread message
    uint32_t message { 0 };
    WParam wParam { 0 };
    LParam lParam { 0 };
    uint32_t time { 0 }; // TickCount when posted, as the clock stood at its last tick (a few ms)
};

// The messages os/ itself defines. Numbers below kMsgUser are ours; the program's
// own messages start at kMsgUser and keep the values it gives them.
// Callers compare and switch on these numbers, so they are the ones the program was
// written against.
constexpr uint32_t kMsgNull = 0x0000;
constexpr uint32_t kMsgCreate = 0x0001; // lParam: the CreateParams given to CreateWindow
constexpr uint32_t kMsgDestroy = 0x0002; // the window is going; its children still exist
constexpr uint32_t kMsgMove = 0x0003; // lParam: PackPoint of the new position (parent coordinates)
constexpr uint32_t kMsgSize = 0x0005; // wParam: a kSize* kind; lParam: PackPoint(width, height)
constexpr uint32_t kMsgActivate = 0x0006; // wParam: kActive or kInactive; lParam: the other window
constexpr uint32_t kMsgSetFocus = 0x0007; // wParam: the window that lost the focus (or 0)
constexpr uint32_t kMsgKillFocus = 0x0008; // wParam: the window that gets the focus (or 0)
constexpr uint32_t kMsgEnable = 0x000A; // wParam: 1 enabled, 0 disabled
constexpr uint32_t kMsgPaint = 0x000F; // synthesised while nothing else is queued
constexpr uint32_t kMsgClose = 0x0010; // a request to close; the handler decides
constexpr uint32_t kMsgQuit = 0x0012; // wParam: the exit code; never dispatched
constexpr uint32_t kMsgEndSession = 0x0016; // wParam: 1, the desktop session is ending
constexpr uint32_t kMsgShowWindow = 0x0018; // wParam: 1 shown, 0 hidden
constexpr uint32_t kMsgSettingChange = 0x001A; // wParam: kSettingWorkArea when the work area changed
constexpr uint32_t kMsgWindowPosChanging = 0x0046; // lParam: WindowPos*; the handler may change rect
constexpr uint32_t kMsgWindowPosChanged = 0x0047; // lParam: const WindowPos*
constexpr uint32_t kMsgDisplayChange = 0x007E; // monitors were added, removed or changed
constexpr uint32_t kMsgNcDestroy = 0x0082; // the last message a window receives
constexpr uint32_t kMsgKeyDown = 0x0100; // wParam: the key code; lParam: KeyLParam
constexpr uint32_t kMsgKeyUp = 0x0101;
constexpr uint32_t kMsgChar = 0x0102; // wParam: one UTF-16 unit
constexpr uint32_t kMsgImeStartComposition = 0x010D;
constexpr uint32_t kMsgImeEndComposition = 0x010E;
constexpr uint32_t kMsgImeComposition = 0x010F; // wParam: the last character; lParam: kIme* flags
constexpr uint32_t kMsgTimer = 0x0113; // wParam: the timer id; synthesised while nothing else is queued
// Mouse messages: wParam holds the kMouse* button and key flags, lParam PackPoint of the
// position in the window's own coordinates (the wheel: screen coordinates, and the
// delta in the high word of wParam).
constexpr uint32_t kMsgMouseMove = 0x0200;
constexpr uint32_t kMsgLButtonDown = 0x0201;
constexpr uint32_t kMsgLButtonUp = 0x0202;
constexpr uint32_t kMsgLButtonDblClk = 0x0203;
constexpr uint32_t kMsgRButtonDown = 0x0204;
constexpr uint32_t kMsgRButtonUp = 0x0205;
constexpr uint32_t kMsgRButtonDblClk = 0x0206;
constexpr uint32_t kMsgMButtonDown = 0x0207;
constexpr uint32_t kMsgMButtonUp = 0x0208;
constexpr uint32_t kMsgMButtonDblClk = 0x0209;
constexpr uint32_t kMsgMouseWheel = 0x020A;
constexpr uint32_t kMsgCaptureChanged = 0x0215; // lParam: the window that takes the capture (or 0)
constexpr uint32_t kMsgDropFiles = 0x0233; // wParam: const DroppedFiles*, valid during the call
constexpr uint32_t kMsgMouseLeave = 0x02A3;
constexpr uint32_t kMsgUser = 0x0400; // the first of the program's own messages
// Posted to every top-level window when the tray is back after it went away: icons must
// be added again. In the range of messages registered by name at run time.
constexpr uint32_t kMsgTaskbarCreated = 0xC0F0;

// kMsgSettingChange: what changed.
constexpr WParam kSettingWorkArea = 0x002F;

// kMsgSize kinds.
constexpr WParam kSizeRestored = 0;
constexpr WParam kSizeMinimized = 1;
constexpr WParam kSizeMaximized = 2;

// kMsgActivate states.
constexpr WParam kInactive = 0;
constexpr WParam kActive = 1;
constexpr WParam kClickActive = 2;

// Button and key flags of mouse messages.
constexpr WParam kMouseLButton = 0x0001;
constexpr WParam kMouseRButton = 0x0002;
constexpr WParam kMouseShift = 0x0004;
constexpr WParam kMouseControl = 0x0008;
constexpr WParam kMouseMButton = 0x0010;
// One notch of the wheel.
constexpr int kWheelDelta = 120;

// kMsgImeComposition flags: which strings changed, and whether the caret stays before
// the character being composed.
constexpr LParam kImeCompositionString = 0x0008;
constexpr LParam kImeResultString = 0x0800;
constexpr LParam kImeInsertChar = 0x2000;
constexpr LParam kImeCaretStays = 0x4000;

// Two signed 16-bit values in one parameter, x (or width) in the low word.
constexpr LParam PackPoint(int x, int y)
{
    return static_cast<LParam>((static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16) | static_cast<uint16_t>(x));
}
constexpr int LowWord(intptr_t value)
{
    return static_cast<int16_t>(static_cast<uint16_t>(value));
}
constexpr int HighWord(intptr_t value)
{
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uintptr_t>(value) >> 16));
}

} // namespace os
