#pragma once

// The process-wide table of windows, for os/ui's own use: the public calls live
// in window.h. Geometry, show state, z-band and input state of a window join its
// record here as they arrive.

#include "os/ui/messages.h"

#include <memory>
#include <vector>

namespace os {

class WindowHandler;

namespace detail {

class MessageQueue;

struct WindowRecord {
    WindowId id { 0 };
    uint32_t threadId { 0 };
    std::shared_ptr<MessageQueue> queue; // the owner thread's
    WindowHandler* handler { nullptr };
    WindowId parent { 0 };
    // Set and read on the owner thread only.
    bool destroying { false };
    // False once the window is destroyed; guarded by the queue's lock, so that
    // nothing is posted for it after its messages were dropped.
    bool alive { true };
};

std::shared_ptr<WindowRecord> FindWindow(WindowId id);
// The windows of a thread, or the children of a window.
std::vector<WindowId> WindowsOfThread(uint32_t threadId);
std::vector<WindowId> ChildWindows(WindowId parent);

// Calls the window's handler (on its thread).
LResult CallHandler(const WindowRecord& window, uint32_t message, WParam wParam, LParam lParam);

} // namespace detail
} // namespace os
