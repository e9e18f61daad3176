#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "os/sync/named.h"
#include "platform/file_log.h"

// One record of the watch table: who owns or waits for which lock since when.
struct CSLockWatchRecord {
    uint32_t lockId; // 0 marks a free record
    uint32_t threadId;
    uint32_t startTick; // tick count in milliseconds when the record was made
    uint32_t flag; // 1 once the lock was unregistered while the record existed
};

// The watch table. The global watcher keeps it in memory shared between processes,
// so the layout is fixed: little-endian 32-bit words, 64,012 bytes.
struct CSLockWatchTable {
    static constexpr int kRecords = 2000;

    std::atomic<uint32_t> guard; // 0 free, 1 taken
    std::atomic<uint32_t> lastId;
    uint32_t reserved;
    CSLockWatchRecord owners[kRecords];
    CSLockWatchRecord waits[kRecords];
};
static_assert(sizeof(CSLockWatchRecord) == 16);
static_assert(sizeof(CSLockWatchTable) == 64'012);
static_assert(offsetof(CSLockWatchTable, lastId) == 4 && offsetof(CSLockWatchTable, reserved) == 8);
static_assert(offsetof(CSLockWatchTable, owners) == 12 && offsetof(CSLockWatchTable, waits) == 32'012);

// Diagnostic companion of registered CSLocks: records who owns and who waits for which
// lock, and every 2 seconds looks at a copy of the table for wait-for cycles, waits for
// locks nobody owns and waits longer than 5 seconds.
class CSLockWatcher {
public:
    static constexpr int kWatchIntervalMs = 2000;
    static constexpr uint32_t kStarvingMs = 5000;

    // The table must outlive the watcher. Without a log of its own the watcher writes
    // "CSLockWatch.YYYY.MM.DD.log" in the current folder, emptied when opened.
    CSLockWatcher(CSLockWatchTable* table, std::unique_ptr<CSLog> log);
    virtual ~CSLockWatcher();
    CSLockWatcher(const CSLockWatcher&) = delete;
    CSLockWatcher& operator=(const CSLockWatcher&) = delete;

    // A new id, recorded as owned by the caller (who holds the lock while registering it).
    uint32_t NewLockId();
    bool WaitLock(uint32_t lockId);
    bool EnterLock(uint32_t lockId);
    bool LeaveLock(uint32_t lockId);
    void UnregisterLock(uint32_t lockId);
    void Dump();

    int StartWatchThread();
    void StopWatchThread();

    // A copy of the table taken under its guard, as the watch thread examines it.
    std::unique_ptr<CSLockWatchTable> Snapshot();
    // One look at a copy of the table, as the watch thread makes every interval.
    void CheckNow();

protected:
    CSLockWatchTable* Table() const { return m_table; }

private:
    void LockTable();
    void UnlockTable();
    void WatchLoop();
    void CheckDeadlocks(const CSLockWatchTable& copy);
    void Follow(const CSLockWatchTable& copy, std::vector<const CSLockWatchRecord*>& chain);
    void CheckStarvation(const CSLockWatchTable& copy);

    std::unique_ptr<CSLog> m_log;
    CSLockWatchTable* m_table;
    bool m_singleProcessor;
    std::thread m_thread;

    // The wake event of the watch thread, and the clock listener that lets a virtual
    // clock end its wait.
    std::mutex m_wakeMutex;
    std::condition_variable m_wake;
    bool m_stop { false };
    int m_clockListener { 0 };
    uint64_t m_periodStart { 0 };
    const void* m_periodClock { nullptr };
};

// The watcher of unnamed locks: its table lives on the heap.
class CSLocalLockWatcher final : public CSLockWatcher {
public:
    explicit CSLocalLockWatcher(std::unique_ptr<CSLog> log = nullptr);
    ~CSLocalLockWatcher() override;

private:
    static CSLockWatchTable* NewTable();
};

// The watcher of named locks: its table lives in the shared block
// "CSGlobalLockWatcher_MMF", so the processes of this user see one table and
// draw lock ids from one counter.
class CSGlobalLockWatcher final : public CSLockWatcher {
public:
    explicit CSGlobalLockWatcher(std::unique_ptr<CSLog> log = nullptr);
    ~CSGlobalLockWatcher() override;

    // False when the shared table could not be opened; such a watcher must not be used.
    bool IsOpen() const { return Table() != nullptr; }

private:
    CSGlobalLockWatcher(std::unique_ptr<os::SharedMemory> mapping, std::unique_ptr<CSLog> log);
    static CSLockWatchTable* OpenTable(os::SharedMemory& mapping);

    std::unique_ptr<os::SharedMemory> m_mapping;
};

// Both start their watch thread when built, on first use. The global one is null
// when its shared table cannot be opened.
CSLockWatcher* GetLocalLockWatcher();
CSLockWatcher* GetGlobalLockWatcher();
