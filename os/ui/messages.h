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
    uint32_t time { 0 }; // TickCount when posted
};

// The messages os/ itself defines. Numbers below kMsgUser are ours; the program's
// own messages start at kMsgUser and keep the values it gives them.
constexpr uint32_t kMsgNull = 0x0000;
constexpr uint32_t kMsgCreate = 0x0001; // lParam: the CreateParams given to CreateWindow
constexpr uint32_t kMsgDestroy = 0x0002; // the window is going; its children still exist
constexpr uint32_t kMsgPaint = 0x000F; // synthesised while nothing else is queued
constexpr uint32_t kMsgClose = 0x0010; // a request to close; the handler decides
constexpr uint32_t kMsgQuit = 0x0012; // wParam: the exit code; never dispatched
constexpr uint32_t kMsgNcDestroy = 0x0082; // the last message a window receives
constexpr uint32_t kMsgTimer = 0x0113; // wParam: the timer id; synthesised while nothing else is queued
constexpr uint32_t kMsgMouseMove = 0x0200; // input
constexpr uint32_t kMsgUser = 0x0400; // the first of the program's own messages

} // namespace os
