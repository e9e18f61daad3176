#include "platform/lock_watcher.h"

#include "os/base/clock.h"
#include "os/base/process.h"
#include "os/text/format.h"

#include <chrono>
#include <cstring>
#include <sched.h>
#include <system_error>

namespace {

void Record(CSLockWatchRecord& record, uint32_t lockId, uint32_t threadId)
{
    record = { lockId, threadId, os::TickCount(), 0 };
}

// One walk over a list: the first free record receives {lock, caller, now}; every used
// record is shown to clash (which may free it). False when no record was free.
template <class Clash>
bool Place(CSLockWatchRecord (&list)[CSLockWatchTable::kRecords], uint32_t lockId, uint32_t self, Clash clash)
{
    bool placed = false;
    for (CSLockWatchRecord& record : list) {
        if (record.lockId)
            clash(record);
        else if (!placed) {
            Record(record, lockId, self);
            placed = true;
        }
    }
    return placed;
}

void Free(CSLockWatchRecord& record)
{
    record = {};
}

} // namespace

CSLockWatcher::CSLockWatcher(CSLockWatchTable* table, std::unique_ptr<CSLog> log)
    : m_log(std::move(log))
    , m_table(table)
    , m_singleProcessor(os::ProcessorCount() == 1)
{
    if (!m_log)
        m_log = std::make_unique<CSFileLog>(u"CSLockWatch", true, true, false, false, false);
}

CSLockWatcher::~CSLockWatcher()
{
    StopWatchThread();
}

void CSLockWatcher::LockTable()
{
    while (m_table->guard.exchange(1, std::memory_order_acquire) != 0) {
        if (m_singleProcessor)
            sched_yield();
    }
}

void CSLockWatcher::UnlockTable()
{
    m_table->guard.fetch_sub(1, std::memory_order_release);
}

uint32_t CSLockWatcher::NewLockId()
{
    const uint32_t id = m_table->lastId.fetch_add(1, std::memory_order_acq_rel) + 1;
    EnterLock(id);
    return id;
}

bool CSLockWatcher::WaitLock(uint32_t lockId)
{
    const uint32_t self = os::CurrentThreadId();
    LockTable();
    const bool placed = Place(m_table->waits, lockId, self, [&](CSLockWatchRecord& record) {
        if (record.lockId == lockId && record.threadId == self) {
            m_log->Write(u"This thread already waits lock! ThreadID = %d, CSLockID = %d", self, lockId);
            Free(record);
        }
    });
    if (!placed)
        m_log->Write(u"There is no space to register this item! (Function WaitLock())");
    UnlockTable();
    return placed;
}

bool CSLockWatcher::EnterLock(uint32_t lockId)
{
    const uint32_t self = os::CurrentThreadId();
    LockTable();
    for (CSLockWatchRecord& record : m_table->waits) {
        if (record.lockId == lockId && record.threadId == self) {
            Free(record);
            break;
        }
    }
    const bool placed = Place(m_table->owners, lockId, self, [&](CSLockWatchRecord& record) {
        if (record.lockId == lockId) {
            m_log->Write(u"Attempt to enter lock which is already owned! ThreadID = %d, CSLockID = %d", self, lockId);
            if (record.threadId != self)
                Free(record);
        }
    });
    if (!placed)
        m_log->Write(u"There is no space to register this item! (Function EnterLock())");
    UnlockTable();
    return placed;
}

bool CSLockWatcher::LeaveLock(uint32_t lockId)
{
    LockTable();
    bool found = false;
    for (CSLockWatchRecord& record : m_table->owners) {
        if (record.lockId == lockId) {
            Free(record);
            found = true;
            break;
        }
    }
    if (!found)
        m_log->Write(u"Attemp to leave not owned lock! CSLockID = %d", lockId);
    UnlockTable();
    return found;
}

void CSLockWatcher::UnregisterLock(uint32_t lockId)
{
    const uint32_t self = os::CurrentThreadId();
    LockTable();
    const struct {
        CSLockWatchRecord* records;
        const char16_t* report;
    } lists[] = {
        { m_table->owners, u"Unregister lock which is currently working! (CSLockID:%u ThreadId:%u)" },
        { m_table->waits, u"Unregister lock which is currently waiting! (CSLockID:%u ThreadId:%u)" },
    };
    for (const auto& list : lists) {
        for (int i = 0; i < CSLockWatchTable::kRecords; ++i) {
            CSLockWatchRecord& record = list.records[i];
            if (record.lockId == lockId && record.threadId == self) {
                m_log->Write(list.report, lockId, self);
                record.flag = 1;
            }
        }
    }
    UnlockTable();
}

void CSLockWatcher::Dump()
{
    m_log->Write(u"Dumping Current LockWatcherInfo! ( Current Tick = %d )", os::TickCount());
    m_log->Write(u"\t[Ownership List]");
    for (const CSLockWatchRecord& r : m_table->owners) {
        if (r.lockId)
            m_log->Write(u"\tCSLockID : %d, ThreadID : %d, Start Tick : %d, Flag : %d", r.lockId, r.threadId,
                r.startTick, r.flag);
    }
    m_log->Write(u"\t[Wait List]");
    for (const CSLockWatchRecord& r : m_table->waits) {
        if (r.lockId)
            m_log->Write(u"\tThreadID : %d, CSLockID : %d, Wait Start Tick : %d, Flag : %d", r.threadId, r.lockId,
                r.startTick, r.flag);
    }
}

int CSLockWatcher::StartWatchThread()
{
    if (m_thread.joinable())
        return 1;
    {
        std::lock_guard lock(m_wakeMutex);
        m_stop = false;
        // The first period starts now, not when the thread gets to run.
        m_periodStart = os::SteadyMs();
        m_periodClock = &os::CurrentClock();
    }
    m_clockListener = os::AddClockListener([this] {
        std::lock_guard lock(m_wakeMutex);
        m_wake.notify_all();
    });
    try {
        m_thread = std::thread([this] { WatchLoop(); });
    } catch (const std::system_error&) {
        os::RemoveClockListener(m_clockListener);
        m_clockListener = 0;
        m_log->Write(u"Cannot make WatchThread!");
        return 0;
    }
    return 1;
}

void CSLockWatcher::StopWatchThread()
{
    if (!m_thread.joinable())
        return;
    {
        std::lock_guard lock(m_wakeMutex);
        m_stop = true;
        m_wake.notify_all();
    }
    m_thread.join();
    os::RemoveClockListener(m_clockListener);
    m_clockListener = 0;
}

void CSLockWatcher::WatchLoop()
{
    std::unique_lock lock(m_wakeMutex);
    while (!m_stop) {
        const void* clock = &os::CurrentClock();
        const uint64_t now = os::SteadyMs();
        if (clock != m_periodClock) {
            // A test put in or took out a virtual clock: count the period on the new one.
            m_periodClock = clock;
            m_periodStart = now;
        }
        const uint64_t elapsed = now - m_periodStart;
        if (elapsed < static_cast<uint64_t>(kWatchIntervalMs)) {
            // Woken early by the stop, a clock listener or the real timeout; look again.
            m_wake.wait_for(lock, std::chrono::milliseconds(kWatchIntervalMs - elapsed));
            continue;
        }
        // The next period counts from this look, so time that passes while it runs counts.
        m_periodStart = now;
        lock.unlock();
        CheckNow();
        lock.lock();
    }
}

std::unique_ptr<CSLockWatchTable> CSLockWatcher::Snapshot()
{
    auto copy = std::make_unique<CSLockWatchTable>();
    LockTable();
    copy->lastId.store(m_table->lastId.load(std::memory_order_relaxed), std::memory_order_relaxed);
    copy->reserved = m_table->reserved;
    std::memcpy(copy->owners, m_table->owners, sizeof copy->owners);
    std::memcpy(copy->waits, m_table->waits, sizeof copy->waits);
    UnlockTable();
    return copy;
}

void CSLockWatcher::CheckNow()
{
    const std::unique_ptr<CSLockWatchTable> copy = Snapshot();
    CheckDeadlocks(*copy);
    CheckStarvation(*copy);
}

void CSLockWatcher::CheckDeadlocks(const CSLockWatchTable& copy)
{
    std::vector<const CSLockWatchRecord*> chain;
    for (const CSLockWatchRecord& owner : copy.owners) {
        if (!owner.lockId)
            continue;
        chain.assign(1, &owner);
        Follow(copy, chain);
    }
}

void CSLockWatcher::Follow(const CSLockWatchTable& copy, std::vector<const CSLockWatchRecord*>& chain)
{
    const CSLockWatchRecord& last = *chain.back();
    for (size_t i = 0; i + 1 < chain.size(); ++i) {
        if (chain[i]->lockId == last.lockId) {
            // The chain goes out in one piece, so that other reports cannot split it.
            std::u16string text = u"\t";
            for (const CSLockWatchRecord* record : chain)
                text += os::Format(u"[%d:%d]->", record->lockId, record->threadId);
            m_log->Write(u"DeadLock Detected!");
            m_log->WriteRaw(u"%s", text + u"\n");
            return;
        }
    }
    for (const CSLockWatchRecord& wait : copy.waits) {
        if (!wait.lockId || wait.threadId != last.threadId)
            continue;
        const CSLockWatchRecord* owner = nullptr;
        for (const CSLockWatchRecord& record : copy.owners) {
            if (record.lockId == wait.lockId) {
                owner = &record;
                break;
            }
        }
        if (!owner) {
            m_log->Write(u"Thread %d is waiting lock which is not owned by anyone!", last.threadId);
            continue;
        }
        chain.push_back(owner);
        Follow(copy, chain);
        chain.pop_back();
    }
}

void CSLockWatcher::CheckStarvation(const CSLockWatchTable& copy)
{
    const uint32_t now = os::TickCount();
    for (const CSLockWatchRecord& wait : copy.waits) {
        if (!wait.lockId)
            continue;
        const uint32_t age = now - wait.startTick;
        if (age > kStarvingMs)
            m_log->Write(
                u"Thread %d which waits CSLock %d is starving now! (waits for %d ms)", wait.threadId, wait.lockId, age);
    }
}

CSLockWatchTable* CSLocalLockWatcher::NewTable()
{
    auto* table = new CSLockWatchTable {};
    table->lastId.store(1, std::memory_order_relaxed);
    return table;
}

CSLocalLockWatcher::CSLocalLockWatcher(std::unique_ptr<CSLog> log)
    : CSLockWatcher(NewTable(), std::move(log))
{
    StartWatchThread();
}

CSLocalLockWatcher::~CSLocalLockWatcher()
{
    StopWatchThread();
    delete Table();
}

CSLockWatcher* GetLocalLockWatcher()
{
    static CSLocalLockWatcher watcher;
    return &watcher;
}

CSLockWatchTable* CSGlobalLockWatcher::OpenTable(os::SharedMemory& mapping)
{
    if (mapping.Open("CSGlobalLockWatcher_MMF", sizeof(CSLockWatchTable)) < 0)
        return nullptr;
    auto* table = reinterpret_cast<CSLockWatchTable*>(mapping.Data());
    // The first process to get here starts the ids; the others keep what they find.
    uint32_t unset = 0;
    table->lastId.compare_exchange_strong(unset, 1, std::memory_order_acq_rel);
    return table;
}

CSGlobalLockWatcher::CSGlobalLockWatcher(std::unique_ptr<CSLog> log)
    : CSGlobalLockWatcher(std::make_unique<os::SharedMemory>(), std::move(log))
{
}

CSGlobalLockWatcher::CSGlobalLockWatcher(std::unique_ptr<os::SharedMemory> mapping, std::unique_ptr<CSLog> log)
    : CSLockWatcher(OpenTable(*mapping), std::move(log))
    , m_mapping(std::move(mapping))
{
    if (IsOpen())
        StartWatchThread();
}

CSGlobalLockWatcher::~CSGlobalLockWatcher()
{
    StopWatchThread();
}

CSLockWatcher* GetGlobalLockWatcher()
{
    static CSGlobalLockWatcher watcher;
    return watcher.IsOpen() ? &watcher : nullptr;
}
