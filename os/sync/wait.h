#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

namespace os {

constexpr uint32_t kInfinite = 0xFFFF'FFFF;
// The most handles one wait accepts (the queue comes on top).
constexpr size_t kMaxWaitHandles = 63;

// WaitAny results besides the index of the signalled handle.
constexpr int kWaitTimeout = -1;
constexpr int kWaitQueue = -2;
constexpr int kWaitFailed = -3;

struct Waiter;

// Something a thread can wait for: events, thread handles, named events, the
// thread's message queue. All in-process state of waitable objects is guarded by
// one process-wide wait lock, so that a wait on many objects sees them consistently.
// A change marks the waits on its object while it holds the lock, and wakes those that
// sleep only after it has let the lock go: a woken thread never runs into the lock.
class Waitable {
public:
    virtual ~Waitable() = default;
    Waitable(const Waitable&) = delete;
    Waitable& operator=(const Waitable&) = delete;

    // True when the object was signalled within the time (an auto-reset object is
    // taken by the call).
    bool Wait(uint32_t timeoutMs = kInfinite);
    // True while a wait that includes this object is in progress, its time-out already
    // counting: a test moves a virtual clock once the thread it drives waits.
    bool HasWaiters() const;

protected:
    Waitable() = default;

    // Both run with the wait lock held.
    // True when signalled; an auto-reset object takes the signal.
    virtual bool TryAcquire() = 0;
    // Objects shared with other processes cannot wake us; a wait that includes
    // one looks at it again at short intervals.
    virtual bool IsPolled() const { return false; }
    // A polled object waited for alone on the real clock may block in its own way:
    // 1 signalled (and taken), 0 timed out, -1 when it has no such way.
    virtual int WaitAlone(uint32_t /*timeoutMs*/) { return -1; }
    // When the object will become signalled by itself (due timers), in SteadyMs.
    virtual uint64_t WakeAtMs() const { return UINT64_MAX; }

    // Changes state under the wait lock, then wakes every wait that includes this object.
    // The object may be gone once the change is made: nothing after it touches it.
    template <class F> void Change(F&& change)
    {
        LockWaits();
        change();
        WakeWaitersLocked();
        UnlockWaits();
    }
    // Wakes the waits on this object so that they look again (state kept elsewhere).
    void Notify()
    {
        Change([] {});
    }
    // Reads state under the wait lock.
    template <class F> auto Inspect(F&& read) const
    {
        LockWaits();
        auto result = read();
        UnlockWaits();
        return result;
    }

    static void LockWaits();
    // Lets the lock go, then wakes what this thread marked while it held it.
    static void UnlockWaits();
    // Marks the waits on this object (wait lock held); UnlockWaits wakes them.
    void WakeWaitersLocked();

private:
    friend int WaitAny(std::span<Waitable* const>, uint32_t, bool);

    std::vector<Waiter*> m_waiters; // guarded by the wait lock
};

// Waits until one of the handles is signalled (the lowest index wins), a message
// arrives in the calling thread's queue (alsoQueue), or the time runs out. The time
// is measured on os::SteadyMs, so a virtual clock drives it in tests.
int WaitAny(std::span<Waitable* const> handles, uint32_t timeoutMs, bool alsoQueue = false);
inline int WaitAny(std::initializer_list<Waitable*> handles, uint32_t timeoutMs, bool alsoQueue = false)
{
    return WaitAny(std::span<Waitable* const>(handles.begin(), handles.size()), timeoutMs, alsoQueue);
}

// An event: auto-reset (a Set releases one waiter and resets) or manual-reset
// (stays set until Reset and releases every waiter).
class Event final : public Waitable {
public:
    explicit Event(bool manualReset = false, bool initiallySet = false);

    void Set();
    void Reset();
    bool IsSet() const;
    bool IsManualReset() const { return m_manual; }

private:
    bool TryAcquire() override;

    const bool m_manual;
    bool m_set; // guarded by the wait lock
};

namespace detail {
// The calling thread's message queue as a waitable (created on first use), for
// WaitAny(..., alsoQueue). Provided by the message queue.
Waitable* CurrentThreadQueue();
// Releases what the calling thread holds in os/ (its message queue); run by
// os::Thread before the thread is reported finished, and at thread exit otherwise.
void EndThreadServices();
} // namespace detail

} // namespace os
