#pragma once

// Posting a move-only task to a window's thread or to a thread: what the task owns
// travels inside it, and is destroyed with it, unrun, when the window or the thread goes
// before the task comes up.

#include "os/base/task.h"
#include "os/ui/window.h"

#include <cstdint>
#include <memory>

namespace os {

// As PostToOwnerThread. False when the window is gone (the task is then destroyed).
inline bool PostTask(WindowId window, Task task)
{
    // The queue keeps copyable work: the task rides in a shared holder, which only the
    // queued work holds.
    return PostToOwnerThread(window, [held = std::make_shared<Task>(std::move(task))] { held->Run(); });
}

// Queues the task as a thread message of the thread, which Dispatch runs when the thread
// takes it. False when the thread has no queue (the task is then destroyed); a task still
// queued when the thread ends is destroyed unrun.
bool PostTaskToThread(uint32_t threadId, Task task);

} // namespace os
