#pragma once

#include <csignal>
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
//
// No signal handler is involved: the three signals are blocked in every thread, and that
// thread of ours ("EndRequests") takes them from the process's queue. So a request never
// waits for the thread the system would have interrupted (a handler under the thread
// checker runs only once that thread next calls into the checker, which a thread asleep
// in the kernel without a time-out never does). Requests are signals sent to the process,
// as the desktop, a terminal and `kill` send them; a signal raised on one thread (raise,
// pthread_kill) stays blocked with that thread.
using EndRequestHandler = std::function<void(int signal)>;

// Call first in main, before any thread starts: every thread inherits the signal mask of
// the thread that starts it, ours and the libraries' alike (GTK, GLib, the web engine, the
// transfer helper's threads), so the signals stay blocked everywhere. Starts the thread
// that takes them. Until WatchEndRequests, and after StopWatchingEndRequests, a signal taken
// does what it would have done without us (by default: it ends the process at once).
// Programs we start get the default mask back: a forked child has the three signals
// unblocked again, and launch.h's starts clear the mask. Holding again does nothing.
void HoldEndSignals();

// Holds the end signals in the calling thread for the object's life, so that a thread
// started meanwhile holds them from its start: for a thread that starts before main holds
// them (a library's, as it loads), which otherwise could take one by the system's default.
class EndSignalsHeldHere {
public:
    EndSignalsHeldHere();
    ~EndSignalsHeldHere();
    EndSignalsHeldHere(const EndSignalsHeldHere&) = delete;
    EndSignalsHeldHere& operator=(const EndSignalsHeldHere&) = delete;

private:
    sigset_t m_previous;
};

// Starts watching (again: replaces the handler); holds the signals first if main did not.
void WatchEndRequests(EndRequestHandler handler);
// Serves the requests already sent, then stops watching, and returns once no handler runs
// any more. From inside the handler it only stops watching.
void StopWatchingEndRequests();

} // namespace os
