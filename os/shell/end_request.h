#pragma once

#include <functional>

namespace os {

// How a running program is asked from outside to end: the desktop ends its session
// (SIGTERM; SIGHUP when the session or terminal goes away) or the user interrupts it
// (SIGINT, Ctrl+C in a terminal). Each is an orderly end, not a crash: while requests
// are watched, such a signal no longer kills the process. Instead, on a thread of our own,
// every top-level window first hears kMsgEndSession (wParam 1) on its own thread when the
// session ends (TERM, HUP), and then the handler runs with the signal's number, to end the
// program as its own exit does. Requests are served one at a time, in order; the handler
// decides what a second one means.
using EndRequestHandler = std::function<void(int signal)>;

// Starts watching (again: replaces the handler). Before, and after StopWatchingEndRequests,
// the three signals have the system's default: they end the process at once.
void WatchEndRequests(EndRequestHandler handler);
// Gives the signals back their default and returns once no handler runs any more.
void StopWatchingEndRequests();

} // namespace os
