#pragma once

#include "os/sync/wait.h"
#include "os/ui/messages.h"

#include <functional>
#include <initializer_list>
#include <span>

namespace os {

// Every thread has one message queue, created when the thread first uses it (any
// call below on that thread, a window created on it, or a wait with alsoQueue),
// and released when the thread ends.
//
// Get and Peek return messages in this order: messages sent from other threads are
// handled first, inside the call and never returned; then posted and input
// messages in the order they came; then the quit; then a paint; then a due timer.
// Paint and timer messages exist only while nothing else is queued.

// Posts to the window's thread; window 0 posts a thread message to the calling
// thread. False when the window or the thread is gone (the caller keeps the payload).
bool Post(WindowId window, uint32_t message, WParam wParam = 0, LParam lParam = 0);
bool PostToThread(uint32_t threadId, uint32_t message, WParam wParam = 0, LParam lParam = 0);

// Delivers to the window's handler and returns its result: a direct call on the
// window's own thread; from another thread it waits for the owner to handle it,
// serving meanwhile whatever other threads send to this one. 0 when the window
// is gone, or its thread ends before handling it.
LResult Send(WindowId window, uint32_t message, WParam wParam = 0, LParam lParam = 0);

// Queues a quit for the calling thread's loop: it comes out after every message
// already posted, and ends the loop that takes it.
void PostQuit(int exitCode);

// Waits for the next message; false when it is the quit (its code in wParam).
bool Get(Message& out);

enum class PeekMode { Keep, Remove };
// The next message if there is one, without waiting. Sent messages are handled
// either way.
bool Peek(Message& out, PeekMode mode);

// Hands a message taken by Get or Peek to its window's handler. A message whose
// window has gone meanwhile goes to the drop hook instead. Of the thread messages, only
// a task posted to the thread (PostTaskToThread) is dispatched: it runs here.
LResult Dispatch(const Message& message);

// Called once for each message of this number that is never delivered: still
// queued when its window is destroyed or its thread ends, or left undispatched
// for a window that is gone. It releases the payload that the message carries.
// An empty function removes the hook.
using DropHook = std::function<void(const Message&)>;
void SetDropHook(uint32_t message, DropHook hook);

// WaitAny on the handles and the calling thread's queue, for a thread that pumps its own
// messages between waits (a modal loop): meanwhile it counts as waiting in its loop.
int WaitAnyOrMessage(std::span<Waitable* const> handles, uint32_t timeoutMs);
inline int WaitAnyOrMessage(std::initializer_list<Waitable*> handles, uint32_t timeoutMs)
{
    return WaitAnyOrMessage(std::span<Waitable* const>(handles.begin(), handles.size()), timeoutMs);
}

// Waits like WaitAny for the handles (at most kMaxWaitHandles - 1), serving meanwhile
// what other threads send to this one, so that a UI thread that waits for another never
// stands still while that other sends to it. Posted messages stay queued.
int WaitServingSends(std::span<Waitable* const> handles, uint32_t timeoutMs);
inline int WaitServingSends(std::initializer_list<Waitable*> handles, uint32_t timeoutMs)
{
    return WaitServingSends(std::span<Waitable* const>(handles.begin(), handles.size()), timeoutMs);
}

} // namespace os
