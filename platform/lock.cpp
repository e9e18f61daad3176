#include "platform/lock.h"

#include "os/base/process.h"
#include "platform/lock_watcher.h"

#include <cerrno>
#include <ctime>
#include <semaphore.h>

namespace {

// Thread ids are asked for on every enter; the kernel call is made once per thread.
uint32_t SelfId()
{
    thread_local const uint32_t id = os::CurrentThreadId();
    return id;
}

bool SingleProcessor()
{
    static const bool single = os::ProcessorCount() == 1;
    return single;
}

// A semaphore used as an auto-reset event: the lock never sets it twice without a
// wait in between, since only the owner sets it and ownership passes to the woken one.
class LocalEvent final : public CSLockEvent {
public:
    LocalEvent() { sem_init(&m_sem, 0, 0); }
    ~LocalEvent() override { sem_destroy(&m_sem); }

    void Set() override { sem_post(&m_sem); }

    bool Wait(int timeoutMs) override
    {
        if (timeoutMs < 0) {
            while (sem_wait(&m_sem) != 0) {
                if (errno != EINTR)
                    return false;
            }
            return true;
        }
        timespec deadline {};
        clock_gettime(CLOCK_REALTIME, &deadline);
        deadline.tv_sec += timeoutMs / 1000;
        deadline.tv_nsec += static_cast<long>(timeoutMs % 1000) * 1'000'000;
        if (deadline.tv_nsec >= 1'000'000'000) {
            deadline.tv_sec += 1;
            deadline.tv_nsec -= 1'000'000'000;
        }
        while (sem_timedwait(&m_sem, &deadline) != 0) {
            if (errno != EINTR)
                return false;
        }
        return true;
    }

private:
    sem_t m_sem;
};

// Named form: the event "CSLock_Event_" + name and the 20-byte state "CSLock_MMF_" + name.
bool OpenNamedLockObjects(const char16_t*, std::unique_ptr<CSLockEvent>&, std::shared_ptr<void>&, CSLockState*&)
{
    return false;
}

std::atomic<CSLockWatcher*> g_localWatcher { nullptr };
std::atomic<CSLockWatcher*> g_globalWatcher { nullptr };

} // namespace

std::unique_ptr<CSLockEvent> CSLock::MakeLocalEvent()
{
    return std::make_unique<LocalEvent>();
}

CSLock::CSLock(uint32_t spinCount, bool registerWithWatcher, bool shortWait)
{
    Init(nullptr, spinCount, registerWithWatcher, shortWait);
}

CSLock::CSLock(const char16_t* name, uint32_t spinCount, bool registerWithWatcher, bool shortWait)
{
    Init(name, spinCount, registerWithWatcher, shortWait);
}

CSLock::~CSLock() = default;

void CSLock::Init(const char16_t* name, uint32_t spinCount, bool registerWithWatcher, bool shortWait)
{
    m_shortWait = shortWait ? 1 : 0;
    SingleProcessor();
    if (name) {
        m_local = false;
        m_valid = OpenNamedLockObjects(name, m_event, m_mapping, m_state);
    }
    if (!m_state) {
        m_event = MakeLocalEvent();
        m_ownState = std::make_unique<CSLockState>();
        m_state = m_ownState.get();
    }
    SetSpinCount(spinCount);
    if (registerWithWatcher)
        RegisterWithWatcher();
}

void CSLock::SetSpinCount(uint32_t count)
{
    if (SingleProcessor())
        return;
    m_state->spinCount.store(static_cast<int32_t>(count), std::memory_order_relaxed);
}

void CSLock::TakeOwnership(uint32_t self)
{
    m_state->owner.store(self, std::memory_order_relaxed);
    m_state->recursion.store(1, std::memory_order_relaxed);
    if (const uint32_t id = m_state->watchId.load(std::memory_order_relaxed)) {
        if (CSLockWatcher* watcher = Watcher())
            watcher->EnterLock(id);
    }
}

bool CSLock::TryLock()
{
    const uint32_t self = SelfId();
    const int64_t attempts = static_cast<int64_t>(m_state->spinCount.load(std::memory_order_relaxed)) + 1;
    for (int64_t i = 0; i < attempts; ++i) {
        int32_t expected = 0;
        if (m_state->lockCount.compare_exchange_strong(expected, 1, std::memory_order_acq_rel)) {
            TakeOwnership(self);
            return true;
        }
        if (m_state->owner.load(std::memory_order_relaxed) == self) {
            m_state->lockCount.fetch_add(1, std::memory_order_relaxed);
            m_state->recursion.fetch_add(1, std::memory_order_relaxed);
            return true;
        }
    }
    return false;
}

void CSLock::Lock()
{
    if (TryLock())
        return;
    const uint32_t self = SelfId();
    if (m_state->lockCount.fetch_add(1, std::memory_order_acq_rel) + 1 == 1) {
        // Freed between the last attempt and the increment.
        TakeOwnership(self);
        return;
    }
    if (m_state->owner.load(std::memory_order_relaxed) == self) {
        m_state->recursion.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    if (const uint32_t id = m_state->watchId.load(std::memory_order_relaxed)) {
        if (CSLockWatcher* watcher = Watcher())
            watcher->WaitLock(id);
    }
    // The lock never gives up: a slice that ends unsignalled is followed by the next.
    const int slice = m_shortWait ? kShortWaitSliceMs : kLongWaitSliceMs;
    while (!m_event->Wait(slice)) { }
    TakeOwnership(self);
}

void CSLock::Unlock()
{
    if (m_state->recursion.fetch_sub(1, std::memory_order_relaxed) - 1 > 0) {
        m_state->lockCount.fetch_sub(1, std::memory_order_release);
        return;
    }
    m_state->owner.store(0, std::memory_order_relaxed);
    if (const uint32_t id = m_state->watchId.load(std::memory_order_relaxed)) {
        if (CSLockWatcher* watcher = Watcher())
            watcher->LeaveLock(id);
    }
    // A count still above 0 means someone waits: hand the lock straight to one of them.
    if (m_state->lockCount.fetch_sub(1, std::memory_order_acq_rel) - 1 > 0)
        m_event->Set();
}

bool CSLock::RegisterWithWatcher()
{
    if (m_state->watchId.load(std::memory_order_relaxed) == 0) {
        Lock();
        // Another process may have registered a named lock meanwhile; it keeps that id.
        if (m_state->watchId.load(std::memory_order_relaxed) == 0) {
            if (CSLockWatcher* watcher = Watcher())
                m_state->watchId.store(watcher->NewLockId(), std::memory_order_relaxed);
        }
        Unlock();
    }
    return m_state->watchId.load(std::memory_order_relaxed) != 0;
}

void CSLock::SetWatchers(CSLockWatcher* local, CSLockWatcher* global)
{
    g_localWatcher.store(local, std::memory_order_release);
    g_globalWatcher.store(global, std::memory_order_release);
}

CSLockWatcher* CSLock::Watcher() const
{
    if (m_local) {
        CSLockWatcher* watcher = g_localWatcher.load(std::memory_order_acquire);
        return watcher ? watcher : GetLocalLockWatcher();
    }
    CSLockWatcher* watcher = g_globalWatcher.load(std::memory_order_acquire);
    return watcher ? watcher : GetGlobalLockWatcher();
}

CSRWLock::CSRWLock()
    : CSLock(kDefaultSpinCount, false, false)
    , m_writerEvent(MakeLocalEvent())
{
}

void CSRWLock::TakeBusy()
{
    // Held for a few instructions only, so a plain spin.
    while (m_busy.exchange(1, std::memory_order_acquire) != 0) { }
}

void CSRWLock::ReleaseBusy()
{
    m_busy.exchange(0, std::memory_order_release);
}

void CSRWLock::LockRead()
{
    Lock();
    TakeBusy();
    ++m_readers;
    ReleaseBusy();
    Unlock();
}

void CSRWLock::UnlockRead()
{
    TakeBusy();
    if (m_readers-- == 1 && m_writerWaiting.load(std::memory_order_relaxed))
        m_writerEvent->Set();
    ReleaseBusy();
}

void CSRWLock::LockWrite()
{
    Lock();
    TakeBusy();
    if (m_readers > 0)
        m_writerWaiting.store(true, std::memory_order_relaxed);
    ReleaseBusy();
    if (m_writerWaiting.load(std::memory_order_relaxed))
        m_writerEvent->Wait(-1);
}

void CSRWLock::UnlockWrite()
{
    m_writerWaiting.store(false, std::memory_order_relaxed);
    Unlock();
}
