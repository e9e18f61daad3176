#include "platform/lock_watcher.h"

#include "os/base/clock.h"
#include "os/base/process.h"

#include <chrono>
#include <cstdarg>
#include <cstring>
#include <sched.h>
#include <system_error>

namespace {

__attribute__((format(printf, 1, 2))) std::string Format(const char* format, ...)
{
    char buffer[512];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return n < 0 ? std::string() : std::string(buffer, std::min<size_t>(static_cast<size_t>(n), sizeof buffer - 1));
}

int AsInt(uint32_t value)
{
    return static_cast<int>(value);
}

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

std::string DailyFileName(const std::string& baseName, const os::CalendarTime& date)
{
    return Format("%s.%04d.%02d.%02d.log", baseName.c_str(), date.year, date.month, date.day);
}

} // namespace

CSLockWatchFileLog::CSLockWatchFileLog(std::string baseName)
    : m_baseName(std::move(baseName))
{
    const os::CalendarTime today = os::LocalTime();
    m_day = today.day;
    m_file = std::fopen(DailyFileName(m_baseName, today).c_str(), "w");
}

CSLockWatchFileLog::~CSLockWatchFileLog()
{
    if (m_file)
        std::fclose(m_file);
}

void CSLockWatchFileLog::Write(const std::string& line)
{
    std::lock_guard lock(m_mutex);
    const os::CalendarTime today = os::LocalTime();
    if (today.day != m_day) {
        if (m_file)
            std::fclose(m_file);
        m_file = std::fopen(DailyFileName(m_baseName, today).c_str(), "w");
        m_day = today.day;
    }
    Emit(line + "\n");
}

void CSLockWatchFileLog::WriteRaw(const std::string& text)
{
    std::lock_guard lock(m_mutex);
    Emit(text);
}

void CSLockWatchFileLog::Emit(const std::string& text)
{
    if (!m_file)
        return;
    std::fputs(text.c_str(), m_file);
    std::fflush(m_file);
    std::fputs(text.c_str(), stderr);
}

CSLockWatcher::CSLockWatcher(CSLockWatchTable* table, std::unique_ptr<CSLockWatchLog> log)
    : m_log(std::move(log))
    , m_table(table)
    , m_singleProcessor(os::ProcessorCount() == 1)
{
    if (!m_log)
        m_log = std::make_unique<CSLockWatchFileLog>("CSLockWatch");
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
            m_log->Write(
                Format("This thread already waits lock! ThreadID = %d, CSLockID = %d", AsInt(self), AsInt(lockId)));
            Free(record);
        }
    });
    if (!placed)
        m_log->Write("There is no space to register this item! (Function WaitLock())");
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
            m_log->Write(Format("Attempt to enter lock which is already owned! ThreadID = %d, CSLockID = %d",
                AsInt(self), AsInt(lockId)));
            if (record.threadId != self)
                Free(record);
        }
    });
    if (!placed)
        m_log->Write("There is no space to register this item! (Function EnterLock())");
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
        m_log->Write(Format("Attemp to leave not owned lock! CSLockID = %d", AsInt(lockId)));
    UnlockTable();
    return found;
}

void CSLockWatcher::UnregisterLock(uint32_t lockId)
{
    const uint32_t self = os::CurrentThreadId();
    LockTable();
    for (CSLockWatchRecord& record : m_table->owners) {
        if (record.lockId == lockId && record.threadId == self) {
            m_log->Write(Format("Unregister lock which is currently working! (CSLockID:%u ThreadId:%u)", lockId, self));
            record.flag = 1;
        }
    }
    for (CSLockWatchRecord& record : m_table->waits) {
        if (record.lockId == lockId && record.threadId == self) {
            m_log->Write(Format("Unregister lock which is currently waiting! (CSLockID:%u ThreadId:%u)", lockId, self));
            record.flag = 1;
        }
    }
    UnlockTable();
}

void CSLockWatcher::Dump()
{
    m_log->Write(Format("Dumping Current LockWatcherInfo! ( Current Tick = %d )", AsInt(os::TickCount())));
    m_log->Write("\t[Ownership List]");
    for (const CSLockWatchRecord& r : m_table->owners) {
        if (r.lockId)
            m_log->Write(Format("\tCSLockID : %d, ThreadID : %d, Start Tick : %d, Flag : %d", AsInt(r.lockId),
                AsInt(r.threadId), AsInt(r.startTick), AsInt(r.flag)));
    }
    m_log->Write("\t[Wait List]");
    for (const CSLockWatchRecord& r : m_table->waits) {
        if (r.lockId)
            m_log->Write(Format("\tThreadID : %d, CSLockID : %d, Wait Start Tick : %d, Flag : %d", AsInt(r.threadId),
                AsInt(r.lockId), AsInt(r.startTick), AsInt(r.flag)));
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
        m_log->Write("Cannot make WatchThread!");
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
            std::string text = "\t";
            for (const CSLockWatchRecord* record : chain)
                text += Format("[%d:%d]->", AsInt(record->lockId), AsInt(record->threadId));
            m_log->Write("DeadLock Detected!");
            m_log->WriteRaw(text + "\n");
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
            m_log->Write(Format("Thread %d is waiting lock which is not owned by anyone!", AsInt(last.threadId)));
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
            m_log->Write(Format("Thread %d which waits CSLock %d is starving now! (waits for %d ms)",
                AsInt(wait.threadId), AsInt(wait.lockId), AsInt(age)));
    }
}

CSLockWatchTable* CSLocalLockWatcher::NewTable()
{
    auto* table = new CSLockWatchTable {};
    table->lastId.store(1, std::memory_order_relaxed);
    return table;
}

CSLocalLockWatcher::CSLocalLockWatcher(std::unique_ptr<CSLockWatchLog> log)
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

CSGlobalLockWatcher::CSGlobalLockWatcher(std::unique_ptr<CSLockWatchLog> log)
    : CSGlobalLockWatcher(std::make_unique<os::SharedMemory>(), std::move(log))
{
}

CSGlobalLockWatcher::CSGlobalLockWatcher(std::unique_ptr<os::SharedMemory> mapping, std::unique_ptr<CSLockWatchLog> log)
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
