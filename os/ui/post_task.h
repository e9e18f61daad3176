#pragma once

// Posting a move-only task to a window's thread: what the task owns travels inside it,
// and is destroyed with it, unrun, when the window goes before the task comes up.

#include "os/base/task.h"
#include "os/ui/window.h"

#include <memory>

namespace os {

// As PostToOwnerThread. False when the window is gone (the task is then destroyed).
inline bool PostTask(WindowId window, Task task)
{
    // The queue keeps copyable work: the task rides in a shared holder, which only the
    // queued work holds.
    return PostToOwnerThread(window, [held = std::make_shared<Task>(std::move(task))] { held->Run(); });
}

} // namespace os
