#include "platform/lock.h"

#include "os/base/process.h"
#include "platform/lock_watcher.h"
#include "platform/object_name.h"

namespace {

// Thread ids are asked for on every enter; the kernel call is made once per thread.
uint32_t SelfId()
{
    // Constant-initialised and in the executable's own TLS block, so that reading it
    // is one load: no initialisation check and no TLS lookup call.
    __attribute__((tls_model("initial-exec"))) thread_local uint32_t id = 0;
    if (!id)
        id = os::CurrentThreadId();
    return id;
}

bool SingleProcessor()
{
    static const bool single = os::ProcessorCount() == 1;
    return single;
}

std::atomic<CSLockWatcher*> g_localWatcher { nullptr };
std::atomic<CSLockWatcher*> g_globalWatcher { nullptr };

} // namespace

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
        m_valid = OpenNamed(name);
    }
    if (!m_state) {
        m_namedEvent.reset();
        m_mapping.reset();
        m_event = std::make_unique<os::Event>(false, false);
        m_ownState = std::make_unique<CSLockState>();
        m_state = m_ownState.get();
    }
    SetSpinCount(spinCount);
    if (registerWithWatcher)
        RegisterWithWatcher();
}

template <class Report> void CSLock::Tell(Report report)
{
    if (const uint32_t id = m_state->watchId.load(std::memory_order_relaxed)) {
        if (CSLockWatcher* watcher = Watcher())
            (watcher->*report)(id);
    }
}

bool CSLock::OpenNamed(const char16_t* name)
{
    m_namedEvent = os::NamedEvent::Open(ObjectName("CSLock_Event_", name), false, false);
    m_mapping = std::make_unique<os::SharedMemory>();
    if (!m_namedEvent || m_mapping->Open(ObjectName("CSLock_MMF_", name), sizeof(CSLockState)) < 0)
        return false;
    // A new block comes zeroed, which is a free, unregistered lock; an existing one is used as it stands.
    m_state = reinterpret_cast<CSLockState*>(m_mapping->Data());
    return true;
}

void CSLock::SetSpinCount(uint32_t count)
{
    if (SingleProcessor())
        return;
    m_state->spinCount.store(static_cast<int32_t>(count), std::memory_order_relaxed);
}

int32_t CSLock::AddRecursion(int32_t delta)
{
    // Only the owner touches the recursion count, so no interlocked operation is needed.
    const int32_t value = m_state->recursion.load(std::memory_order_relaxed) + delta;
    m_state->recursion.store(value, std::memory_order_relaxed);
    return value;
}

void CSLock::TakeOwnership(uint32_t self)
{
    m_state->owner.store(self, std::memory_order_relaxed);
    m_state->recursion.store(1, std::memory_order_relaxed);
    Tell(&CSLockWatcher::EnterLock);
}

bool CSLock::IsOwner(uint32_t self) const
{
    // Only this thread ever stores its own id, and it clears it before it leaves, so a
    // plain read cannot show it to a thread that does not hold the lock.
    return m_state->owner.load(std::memory_order_relaxed) == self;
}

bool CSLock::TryLock()
{
    const uint32_t self = SelfId();
    if (IsOwner(self)) {
        AddRecursion(1);
        return true;
    }
    const int64_t attempts = static_cast<int64_t>(m_state->spinCount.load(std::memory_order_relaxed)) + 1;
    for (int64_t i = 0; i < attempts; ++i) {
        int32_t expected = 0;
        if (m_state->lockCount.compare_exchange_strong(expected, 1, std::memory_order_acq_rel)) {
            TakeOwnership(self);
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
    Tell(&CSLockWatcher::WaitLock);
    // The lock never gives up: a slice that ends unsignalled is followed by the next.
    const int slice = m_shortWait ? kShortWaitSliceMs : kLongWaitSliceMs;
    os::Waitable& event = m_namedEvent ? static_cast<os::Waitable&>(*m_namedEvent) : *m_event;
    while (!event.Wait(slice)) { }
    TakeOwnership(self);
}

void CSLock::Unlock()
{
    if (AddRecursion(-1) > 0)
        return; // an inner hold: the lock count holds the outermost one only
    m_state->owner.store(0, std::memory_order_relaxed);
    Tell(&CSLockWatcher::LeaveLock);
    // A count still above 0 means someone waits: hand the lock straight to one of them.
    if (m_state->lockCount.fetch_sub(1, std::memory_order_acq_rel) - 1 > 0) {
        if (m_namedEvent)
            m_namedEvent->Set();
        else
            m_event->Set();
    }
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
    , m_writerEvent(false, false)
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
        m_writerEvent.Set();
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
        m_writerEvent.Wait(os::kInfinite);
}

void CSRWLock::UnlockWrite()
{
    m_writerWaiting.store(false, std::memory_order_relaxed);
    Unlock();
}
