#pragma once

#include "os/sync/thread.h"
#include "os/sync/wait.h"

#include <cstdint>
#include <memory>
#include <mutex>

// A named worker thread that runs Run once per Start and ends when asked: a stop request
// signals the stop event and lets the derived class cut short what blocks (a transfer in
// flight); Stop then returns once the thread has ended. A thread is never killed. A class
// deriving from this one calls Stop in its own destructor, while its Run can still run.
class CRZThreadBase {
public:
    explicit CRZThreadBase(const char* name)
        : m_name(name)
    {
    }
    virtual ~CRZThreadBase();
    CRZThreadBase(const CRZThreadBase&) = delete;
    CRZThreadBase& operator=(const CRZThreadBase&) = delete;

    // A running thread stays the only one (true); false when none could be started.
    bool Start();
    void Stop();
    // Returns once the thread, if any, has ended by itself.
    void Wait();
    bool IsRunning() const;
    // True while the thread waits for its next turn or its end, the wait's time already
    // counting: a test moves a virtual clock once it does.
    bool IsWaiting() const { return m_stop.HasWaiters(); }

protected:
    virtual int Run() = 0;
    // Under Start's lock, before a new thread starts.
    virtual void OnStarting() { }
    // After the stop event was set, on the asking thread.
    virtual void OnStopRequested() { }

    // Asks the thread to end without waiting for it.
    void RequestStop();
    // Waits on the stop event (virtual time in tests): true when the thread is to end.
    bool WaitForStop(uint32_t timeoutMs) { return m_stop.Wait(timeoutMs); }
    bool IsStopRequested() const { return m_stop.IsSet(); }
    os::Event& StopEvent() { return m_stop; }

private:
    const char* m_name;
    mutable std::mutex m_control; // serialises Start, Stop and Wait; guards m_thread
    std::unique_ptr<os::Thread> m_thread;
    os::Event m_stop { true }; // manual reset: every later look sees it until the next Start
};
