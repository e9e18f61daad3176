#pragma once

#include "os/ui/messages.h"

#include <cstdint>

namespace os {

// Receives the messages of a window, on the window's thread. It must outlive the
// window: the last message it receives is kMsgNcDestroy.
class WindowHandler {
public:
    virtual ~WindowHandler() = default;
    virtual LResult OnMessage(WindowId window, uint32_t message, WParam wParam, LParam lParam) = 0;
};

struct CreateParams {
    WindowId parent { 0 };
    LParam createData { 0 }; // for the handler's create message
};

// Creates a window owned by the calling thread. The handler receives kMsgCreate
// (lParam: the params) before this returns; when it answers -1 the window is
// destroyed again and the result is 0.
WindowId CreateWindow(WindowHandler& handler, const CreateParams& params = {});

// On the owner thread only: kMsgDestroy, then the children go, then the messages
// still queued for the window go to the drop hooks, its timers stop, and the
// handler receives kMsgNcDestroy. Windows left when their thread ends are
// destroyed the same way.
bool DestroyWindow(WindowId window);

bool IsWindow(WindowId window);
// 0 when there is no such window.
uint32_t WindowThreadId(WindowId window);
WindowId GetParent(WindowId window);

// Asks for a kMsgPaint, delivered once nothing else is queued for the thread.
bool InvalidateWindow(WindowId window);

// A timer delivers kMsgTimer (wParam: id) each interval while nothing else is
// queued; a late timer fires once, not once per missed interval. Setting an id
// again restarts it with the new interval.
bool SetTimer(WindowId window, uint32_t id, uint32_t intervalMs);
bool KillTimer(WindowId window, uint32_t id);

} // namespace os
