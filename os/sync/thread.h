#pragma once

#include "os/sync/wait.h"

#include <functional>
#include <memory>

namespace os {

// A thread running one function, whose handle is waitable (signalled once the
// function has returned and the thread's os/ services are released) and carries
// its exit code.
class Thread {
public:
    Thread() = default;
    // Waits for a thread that is just finishing; one still running goes on alone.
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts the function on a new thread; false when none could be started or
    // this object already started one. Its id is known when this returns.
    bool Start(std::function<int()> body);

    // Null before Start.
    Waitable* Handle() const;
    uint32_t Id() const;
    bool IsFinished() const;
    // The function's result once finished; kStillActive before.
    int ExitCode() const;
    // Waits for the end and returns the exit code (kStillActive when never started).
    // One thread at a time.
    int Join();

    static constexpr int kStillActive = 259;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace os
