#include "os/sync/wait.h"

#include "os/base/clock.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <mutex>

namespace os {

// One wait in progress, and how its thread sleeps: on a futex word of its own, which a
// change sets (under the wait lock) and then, only for a thread that sleeps, wakes
// (outside it). Waiters are never freed: a wait that ends gives its waiter back for the
// next, so that a wake-up made after the lock was let go always finds a waiter, at worst
// one that wakes for nothing and looks again.
struct Waiter {
    std::atomic<uint32_t> state { 0 };
};

namespace {

constexpr uint32_t kLooking = 0; // holds or is about to take the wait lock
constexpr uint32_t kMarked = 1; // something it waits for changed: look again
constexpr uint32_t kAsleep = 2; // sleeps in the kernel until woken

std::mutex g_waitLock;
// Every wait in progress, so that a virtual clock moving can wake them all.
std::vector<Waiter*> g_activeWaiters;
// Kept for the life of the process, with the waiters they hold.
std::vector<Waiter*>& g_spareWaiters = *new std::vector<Waiter*>;

uint32_t* FutexWord(Waiter* waiter)
{
    static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t));
    return reinterpret_cast<uint32_t*>(&waiter->state);
}

void FutexWake(Waiter* waiter)
{
    syscall(SYS_futex, FutexWord(waiter), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

// The sleeping waiters this thread marked while it held the wait lock, woken as soon as it
// lets the lock go. Plain data, so that it needs no set-up or clean-up at thread exit.
struct PendingWakes {
    static constexpr size_t kCapacity = 16;
    Waiter* waiters[kCapacity];
    size_t count;
};
constinit __attribute__((tls_model("initial-exec"))) thread_local PendingWakes t_pending {};

// Wait lock held. A waiter that is not asleep sees the mark before it sleeps.
void Mark(Waiter* waiter)
{
    if (waiter->state.exchange(kMarked, std::memory_order_relaxed) != kAsleep)
        return;
    if (t_pending.count < PendingWakes::kCapacity)
        t_pending.waiters[t_pending.count++] = waiter;
    else
        FutexWake(waiter); // many sleepers on one change: the rest wake at once
}

void TakeWaitLock()
{
    g_waitLock.lock();
}

void ReleaseWaitLock()
{
    g_waitLock.unlock();
    for (size_t i = 0; i < t_pending.count; ++i)
        FutexWake(t_pending.waiters[i]);
    t_pending.count = 0;
}

// Sleeps until marked or the time (UINT64_MAX: none) runs out; may return early.
void SleepUntilMarked(Waiter& waiter, uint64_t ms)
{
    uint32_t expected = kLooking;
    if (!waiter.state.compare_exchange_strong(expected, kAsleep, std::memory_order_relaxed))
        return; // marked since the lock was let go
    timespec time {};
    timespec* timeout = nullptr;
    if (ms != UINT64_MAX) {
        time.tv_sec = static_cast<time_t>(ms / 1000);
        time.tv_nsec = static_cast<long>(ms % 1000) * 1'000'000;
        timeout = &time;
    }
    syscall(SYS_futex, FutexWord(&waiter), FUTEX_WAIT_PRIVATE, kAsleep, timeout, nullptr, 0);
    // Awake and about to look: a change from here on needs no kernel call to reach us.
    waiter.state.store(kLooking, std::memory_order_relaxed);
}

void EnsureClockListener()
{
    static const int id = AddClockListener([] {
        TakeWaitLock();
        for (Waiter* waiter : g_activeWaiters)
            Mark(waiter);
        ReleaseWaitLock();
    });
    (void)id;
}

void Remove(std::vector<Waiter*>& list, Waiter* waiter)
{
    auto it = std::find(list.begin(), list.end(), waiter);
    if (it != list.end()) {
        *it = list.back();
        list.pop_back();
    }
}

// Shared objects are looked at again after 1 ms, growing to 16 ms while nothing happens.
constexpr uint64_t kFirstPollMs = 1;
constexpr uint64_t kLongestPollMs = 16;

} // namespace

void Waitable::LockWaits()
{
    TakeWaitLock();
}
void Waitable::UnlockWaits()
{
    ReleaseWaitLock();
}

void Waitable::WakeWaitersLocked()
{
    for (Waiter* waiter : m_waiters)
        Mark(waiter);
}

bool Waitable::Wait(uint32_t timeoutMs)
{
    Waitable* self = this;
    return WaitAny(std::span<Waitable* const>(&self, 1), timeoutMs) == 0;
}

int WaitAny(std::span<Waitable* const> handles, uint32_t timeoutMs, bool alsoQueue)
{
    if (handles.size() > kMaxWaitHandles)
        return kWaitFailed;
    for (Waitable* handle : handles) {
        if (!handle)
            return kWaitFailed;
    }
    Waitable* queue = alsoQueue ? detail::CurrentThreadQueue() : nullptr;
    if (alsoQueue && !queue)
        return kWaitFailed;
    EnsureClockListener();

    const uint64_t deadline = timeoutMs == kInfinite ? UINT64_MAX : SteadyMs() + timeoutMs;
    bool polled = false;
    for (Waitable* handle : handles)
        polled = polled || handle->IsPolled();
    if (polled && handles.size() == 1 && !queue && !IsClockVirtual()) {
        const int alone = handles[0]->WaitAlone(timeoutMs);
        if (alone >= 0)
            return alone ? 0 : kWaitTimeout;
    }

    TakeWaitLock();
    Waiter* waiter;
    if (g_spareWaiters.empty()) {
        waiter = new Waiter;
    } else {
        waiter = g_spareWaiters.back();
        g_spareWaiters.pop_back();
    }
    for (Waitable* handle : handles)
        handle->m_waiters.push_back(waiter);
    if (queue)
        queue->m_waiters.push_back(waiter);
    g_activeWaiters.push_back(waiter);

    int result = kWaitTimeout;
    uint64_t pollMs = kFirstPollMs;
    for (;;) {
        auto signalled = std::find_if(handles.begin(), handles.end(), [](Waitable* h) { return h->TryAcquire(); });
        if (signalled != handles.end()) {
            result = static_cast<int>(signalled - handles.begin());
            break;
        }
        if (queue && queue->TryAcquire()) {
            result = kWaitQueue;
            break;
        }
        // Real time to sleep at most; a virtual clock wakes us through its listener instead.
        const bool virtualClock = IsClockVirtual();
        const uint64_t wakeAt = std::min(deadline, queue && !virtualClock ? queue->WakeAtMs() : UINT64_MAX);
        uint64_t sleepMs = UINT64_MAX;
        if (wakeAt != UINT64_MAX) {
            const uint64_t now = SteadyMs();
            if (now >= deadline)
                break;
            if (!virtualClock)
                sleepMs = wakeAt > now ? wakeAt - now : 0;
        }
        if (polled) {
            sleepMs = std::min(sleepMs, pollMs);
            pollMs = std::min(pollMs * 2, kLongestPollMs);
        }
        if (sleepMs == 0)
            continue;
        // Marks from here on are news: every state change above was seen under the lock.
        waiter->state.store(kLooking, std::memory_order_relaxed);
        ReleaseWaitLock();
        SleepUntilMarked(*waiter, sleepMs);
        TakeWaitLock();
    }

    for (Waitable* handle : handles)
        Remove(handle->m_waiters, waiter);
    if (queue)
        Remove(queue->m_waiters, waiter);
    Remove(g_activeWaiters, waiter);
    g_spareWaiters.push_back(waiter);
    ReleaseWaitLock();
    return result;
}

bool Waitable::HasWaiters() const
{
    return Inspect([this] { return !m_waiters.empty(); });
}

Event::Event(bool manualReset, bool initiallySet)
    : m_manual(manualReset)
    , m_set(initiallySet)
{
}

void Event::Set()
{
    Change([this] { m_set = true; });
}

void Event::Reset()
{
    std::lock_guard lock(g_waitLock);
    m_set = false;
}

bool Event::IsSet() const
{
    std::lock_guard lock(g_waitLock);
    return m_set;
}

bool Event::TryAcquire()
{
    if (!m_set)
        return false;
    if (!m_manual)
        m_set = false;
    return true;
}

} // namespace os
