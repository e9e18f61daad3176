#pragma once

// Controls and their host are touched only on the thread of the window that shows them.
// Debug builds check that at the calls that change a control tree or reach the window, and
// stop the program at the first call from another thread (release builds check nothing).

#include "os/ui/messages.h"

// Aborts with the call's name when the window exists and belongs to another thread; nothing
// for a control not yet in a window.
void CheckSkinOwnerThread(os::WindowId window, const char* call);
