#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "os/sync/named.h"
#include "os/sync/wait.h"

class CSLockWatcher;

// The 20-byte state of a CSLock. A named lock keeps it in shared memory, so every
// process that opens the name reads and writes the same words.
struct CSLockState {
    std::atomic<uint32_t> watchId; // id given by the lock watcher; 0 = not registered
    std::atomic<int32_t> spinCount; // extra attempts before blocking
    // 1 for the owner, however deeply it nests, plus the threads that wait or are about to.
    // An inner enter or leave touches the recursion count alone: no interlocked operation.
    std::atomic<int32_t> lockCount;
    std::atomic<uint32_t> owner; // owner thread id; 0 while free
    std::atomic<int32_t> recursion; // written and read only by the owner
};
static_assert(sizeof(CSLockState) == 20);
static_assert(offsetof(CSLockState, spinCount) == 4 && offsetof(CSLockState, lockCount) == 8);
static_assert(offsetof(CSLockState, owner) == 12 && offsetof(CSLockState, recursion) == 16);
static_assert(std::atomic<int32_t>::is_always_lock_free);

// Recursive mutual-exclusion lock. Uncontended, an enter is one compare-exchange and a
// leave one decrement; an enter by the owner is a plain increment of its recursion count;
// a contended enter spins, then blocks until the lock is handed to it.
class CSLock {
public:
    static constexpr uint32_t kDefaultSpinCount = 4000;
    static constexpr int kLongWaitSliceMs = 300'000;
    static constexpr int kShortWaitSliceMs = 10'000;

    explicit CSLock(uint32_t spinCount = kDefaultSpinCount, bool registerWithWatcher = false, bool shortWait = false);
    // Named: shared by every process of this user that opens the same name. A null name
    // makes an unnamed lock.
    explicit CSLock(const char16_t* name, uint32_t spinCount = kDefaultSpinCount, bool registerWithWatcher = false,
        bool shortWait = false);
    ~CSLock();
    CSLock(const CSLock&) = delete;
    CSLock& operator=(const CSLock&) = delete;

    void Lock();
    // Called only by the owner, once per Lock or successful TryLock.
    void Unlock();
    bool TryLock();
    void SetSpinCount(uint32_t count);
    bool RegisterWithWatcher();
    bool IsLocal() const { return m_local; }
    // False for a named lock whose shared objects could not be made; such a lock
    // still excludes within this process, but not across processes.
    bool IsValid() const { return m_valid; }

    const CSLockState& State() const { return *m_state; }

    // Where registered locks report; null puts the process-wide watcher back.
    static void SetWatchers(CSLockWatcher* local, CSLockWatcher* global);

private:
    void Init(const char16_t* name, uint32_t spinCount, bool registerWithWatcher, bool shortWait);
    bool OpenNamed(const char16_t* name);
    bool IsOwner(uint32_t self) const;
    void TakeOwnership(uint32_t self);
    int32_t AddRecursion(int32_t delta);
    CSLockWatcher* Watcher() const;
    template <class Report> void Tell(Report report);

    // Auto-reset; the unnamed form's is private, the named form's is shared by name.
    std::unique_ptr<os::Event> m_event;
    std::unique_ptr<os::NamedEvent> m_namedEvent;
    std::unique_ptr<os::SharedMemory> m_mapping; // named form: holds the shared state
    CSLockState* m_state { nullptr };
    std::unique_ptr<CSLockState> m_ownState;
    int32_t m_shortWait { 0 };
    bool m_local { true };
    bool m_valid { true };
};

// Many readers or one writer, built on CSLock: a writer keeps the base lock for its
// whole turn, so new readers queue behind it.
class CSRWLock : public CSLock {
public:
    CSRWLock();

    void LockRead();
    void UnlockRead();
    void LockWrite();
    void UnlockWrite();

private:
    void TakeBusy();
    void ReleaseBusy();

    std::atomic<uint32_t> m_busy { 0 };
    std::atomic<bool> m_writerWaiting { false };
    int32_t m_readers { 0 }; // guarded by m_busy
    os::Event m_writerEvent; // auto-reset: the last reader wakes the waiting writer
};

// Takes a lock for the life of the holder; the holder does not own the lock.
template <class LockType, void (LockType::*Take)(), void (LockType::*Release)()> class CSScopedHold {
public:
    explicit CSScopedHold(LockType* lock)
        : m_lock(lock)
    {
        (m_lock->*Take)();
    }
    ~CSScopedHold() { (m_lock->*Release)(); }
    CSScopedHold(const CSScopedHold&) = delete;
    CSScopedHold& operator=(const CSScopedHold&) = delete;

private:
    LockType* m_lock;
};

using CSAutoLock = CSScopedHold<CSLock, &CSLock::Lock, &CSLock::Unlock>;
using CSAutoReadLock = CSScopedHold<CSRWLock, &CSRWLock::LockRead, &CSRWLock::UnlockRead>;
using CSAutoWriteLock = CSScopedHold<CSRWLock, &CSRWLock::LockWrite, &CSRWLock::UnlockWrite>;

// Tries once; leaves on destruction only when it took the lock.
class CSAutoTryLock {
public:
    explicit CSAutoTryLock(CSLock* lock)
        : m_lock(lock)
    {
        m_taken = m_lock->TryLock();
    }
    ~CSAutoTryLock()
    {
        if (m_taken)
            m_lock->Unlock();
    }
    CSAutoTryLock(const CSAutoTryLock&) = delete;
    CSAutoTryLock& operator=(const CSAutoTryLock&) = delete;

    bool IsLocked() const { return m_taken; }

private:
    bool m_taken { false };
    CSLock* m_lock;
};
