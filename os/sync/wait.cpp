#include "os/sync/wait.h"

#include "os/base/clock.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace os {

struct Waiter {
    std::condition_variable_any wake;
};

namespace {

std::mutex g_waitLock;
// Every wait in progress, so that a virtual clock moving can wake them all.
std::vector<Waiter*> g_activeWaiters;

void EnsureClockListener()
{
    static const int id = AddClockListener([] {
        std::lock_guard lock(g_waitLock);
        for (Waiter* waiter : g_activeWaiters)
            waiter->wake.notify_all();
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
    g_waitLock.lock();
}
void Waitable::UnlockWaits()
{
    g_waitLock.unlock();
}

void Waitable::WakeWaitersLocked()
{
    for (Waiter* waiter : m_waiters)
        waiter->wake.notify_all();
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

    const uint64_t start = SteadyMs();
    const uint64_t deadline = timeoutMs == kInfinite ? UINT64_MAX : start + timeoutMs;
    bool polled = false;
    for (Waitable* handle : handles)
        polled = polled || handle->IsPolled();
    if (polled && handles.size() == 1 && !queue && !IsClockVirtual()) {
        const int alone = handles[0]->WaitAlone(timeoutMs);
        if (alone >= 0)
            return alone ? 0 : kWaitTimeout;
    }

    Waiter waiter;
    std::unique_lock lock(g_waitLock);
    for (Waitable* handle : handles)
        handle->m_waiters.push_back(&waiter);
    if (queue)
        queue->m_waiters.push_back(&waiter);
    g_activeWaiters.push_back(&waiter);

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
        const uint64_t now = SteadyMs();
        if (now >= deadline)
            break;
        // Real time to sleep at most; a virtual clock wakes us through its listener instead.
        uint64_t sleepMs = UINT64_MAX;
        if (!IsClockVirtual()) {
            const uint64_t wakeAt = std::min(deadline, queue ? queue->WakeAtMs() : UINT64_MAX);
            if (wakeAt != UINT64_MAX)
                sleepMs = wakeAt > now ? wakeAt - now : 0;
        }
        if (polled) {
            sleepMs = std::min(sleepMs, pollMs);
            pollMs = std::min(pollMs * 2, kLongestPollMs);
        }
        if (sleepMs == UINT64_MAX)
            waiter.wake.wait(lock);
        else if (sleepMs > 0)
            waiter.wake.wait_for(lock, std::chrono::milliseconds(sleepMs));
    }

    for (Waitable* handle : handles)
        Remove(handle->m_waiters, &waiter);
    if (queue)
        Remove(queue->m_waiters, &waiter);
    Remove(g_activeWaiters, &waiter);
    return result;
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
