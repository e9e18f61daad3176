#include "platform/lock_watcher.h"

#include "os/base/clock.h"
#include "os/base/process.h"
#include "os/text/encoding.h"
#include "os/text/format.h"
#include "platform/lock.h"
#include "testing/test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

namespace {

// Keeps what the watcher writes, and lets the test wait for a report.
class CaptureLog final : public CSLog {
public:
    CaptureLog()
        : CSLog(false, false, false, false)
    {
    }
    void Write(std::u16string_view format, std::span<const os::FormatArg> args) override
    {
        Append(os::FormatArgs(format, args) + u"\n");
    }
    void WriteRaw(std::u16string_view format, std::span<const os::FormatArg> args) override
    {
        Append(os::FormatArgs(format, args));
    }

    std::string Text()
    {
        std::lock_guard lock(m_mutex);
        return m_text;
    }
    // Blocks until the text holds the needle (the watch thread writes it).
    std::string WaitFor(const std::string& needle)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_text.find(needle) != std::string::npos; });
        return m_text;
    }
    void Clear()
    {
        std::lock_guard lock(m_mutex);
        m_text.clear();
    }

private:
    void Append(const std::u16string& text)
    {
        std::lock_guard lock(m_mutex);
        m_text += os::Utf16ToUtf8(text);
        m_changed.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::string m_text;
};

std::string Printf(const char* format, auto... args)
{
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, format, args...);
    return buffer;
}

// A watcher over a table of the test's own, without a watch thread: the test looks
// at the table itself.
struct TableFixture : ::testing::Test {
    TableFixture()
    {
        table->lastId = 1;
        auto owned = std::make_unique<CaptureLog>();
        log = owned.get();
        watcher = std::make_unique<CSLockWatcher>(table.get(), std::move(owned));
    }

    os::VirtualClock clock { 0x000F'4240 };
    std::unique_ptr<CSLockWatchTable> table { new CSLockWatchTable {} };
    CaptureLog* log;
    std::unique_ptr<CSLockWatcher> watcher;
    const uint32_t self { os::CurrentThreadId() };
};

TEST_F(TableFixture, NewIdsStartAtTwoAndAreRecordedAsOwnedByTheCaller)
{
    EXPECT_EQ(watcher->NewLockId(), 2u);
    const auto* bytes = reinterpret_cast<const uint8_t*>(table.get());
    const std::string tid = zqtest::ToHex(reinterpret_cast<const uint8_t*>(&self), 4);
    // guard, last id, reserved; then the first ownership record {id 2, caller, tick, flag 0}.
    EXPECT_EQ(zqtest::ToHex(bytes, 28),
        zqtest::ToHex(zqtest::FromHex("00000000 02000000 00000000 | 02000000 " + tid + " 40420f00 00000000")));
    EXPECT_EQ(watcher->NewLockId(), 3u);
    EXPECT_EQ(table->owners[1].lockId, 3u);
    EXPECT_EQ(log->Text(), "");
}

TEST_F(TableFixture, MisuseIsReportedWithTheSystemTexts)
{
    EXPECT_FALSE(watcher->LeaveLock(7));

    EXPECT_TRUE(watcher->WaitLock(8));
    EXPECT_TRUE(watcher->WaitLock(8)); // the earlier record goes, a new one is made
    EXPECT_EQ(table->waits[0].lockId, 0u);
    EXPECT_EQ(table->waits[1].lockId, 8u);

    // Another thread's stale ownership of lock 9 is dropped when this thread enters it.
    std::thread([&] { watcher->EnterLock(9); }).join();
    EXPECT_TRUE(watcher->EnterLock(8));
    EXPECT_EQ(table->waits[1].lockId, 0u) << "entering ends the wait";
    EXPECT_TRUE(watcher->EnterLock(9));
    EXPECT_EQ(table->owners[0].lockId, 0u);
    EXPECT_EQ(table->owners[2].threadId, self);

    watcher->WaitLock(10);
    watcher->EnterLock(10); // owns 10 now; owns 8 and 9 too
    watcher->WaitLock(8);
    watcher->UnregisterLock(8);
    EXPECT_EQ(table->owners[1].flag, 1u);
    EXPECT_EQ(table->waits[0].flag, 1u);

    const int me = static_cast<int>(self);
    EXPECT_EQ(log->Text(),
        "Attemp to leave not owned lock! CSLockID = 7\n"
            + Printf("This thread already waits lock! ThreadID = %d, CSLockID = 8\n", me)
            + Printf("Attempt to enter lock which is already owned! ThreadID = %d, CSLockID = 9\n", me)
            + Printf("Unregister lock which is currently working! (CSLockID:8 ThreadId:%d)\n", me)
            + Printf("Unregister lock which is currently waiting! (CSLockID:8 ThreadId:%d)\n", me));
}

TEST_F(TableFixture, FullListsRefuseNewRecords)
{
    for (auto& record : table->owners)
        record = { 5, 1, 0, 0 };
    for (auto& record : table->waits)
        record = { 5, 1, 0, 0 };
    EXPECT_FALSE(watcher->EnterLock(6));
    EXPECT_FALSE(watcher->WaitLock(6));
    EXPECT_EQ(log->Text(),
        "There is no space to register this item! (Function EnterLock())\n"
        "There is no space to register this item! (Function WaitLock())\n");
}

TEST_F(TableFixture, DumpListsBothTables)
{
    table->owners[3] = { 2, 100, 50, 0 };
    table->waits[7] = { 3, 101, 60, 1 };
    watcher->Dump();
    EXPECT_EQ(log->Text(),
        "Dumping Current LockWatcherInfo! ( Current Tick = 1000000 )\n"
        "\t[Ownership List]\n"
        "\tCSLockID : 2, ThreadID : 100, Start Tick : 50, Flag : 0\n"
        "\t[Wait List]\n"
        "\tThreadID : 101, CSLockID : 3, Wait Start Tick : 60, Flag : 1\n");
}

TEST_F(TableFixture, ChecksFindCyclesOrphanWaitsAndStarvation)
{
    // Thread 100 owns 2 and waits for 3, which nobody owns; thread 101 owns 4 and waits
    // for 5, owned by 102, which waits for 4. The starting ticks age the waits.
    const uint32_t now = os::TickCount();
    table->owners[0] = { 2, 100, now, 0 };
    table->owners[1] = { 4, 101, now, 0 };
    table->owners[2] = { 5, 102, now, 0 };
    table->waits[0] = { 3, 100, now - 5000, 0 };
    table->waits[1] = { 5, 101, now - 5001, 0 };
    table->waits[2] = { 4, 102, now, 0 };
    watcher->CheckNow();
    EXPECT_EQ(log->Text(),
        "Thread 100 is waiting lock which is not owned by anyone!\n"
        "DeadLock Detected!\n\t[4:101]->[5:102]->[4:101]->\n"
        "DeadLock Detected!\n\t[5:102]->[4:101]->[5:102]->\n"
        "Thread 101 which waits CSLock 5 is starving now! (waits for 5001 ms)\n");
}

// Registered locks report to a watcher of the test's own, whose watch thread runs on
// the test's virtual clock.
struct WatchedLocks : ::testing::Test {
    WatchedLocks()
    {
        auto owned = std::make_unique<CaptureLog>();
        log = owned.get();
        watcher = std::make_unique<CSLocalLockWatcher>(std::move(owned));
        CSLock::SetWatchers(watcher.get(), nullptr);
    }
    ~WatchedLocks() override { CSLock::SetWatchers(nullptr, nullptr); }

    // Until the watcher has recorded that thread as waiting for the lock.
    void WaitForWait(uint32_t threadId, uint32_t lockId)
    {
        for (;;) {
            const auto copy = watcher->Snapshot();
            for (const auto& record : copy->waits) {
                if (record.lockId == lockId && record.threadId == threadId)
                    return;
            }
            std::this_thread::yield();
        }
    }

    os::VirtualClock clock;
    CaptureLog* log;
    std::unique_ptr<CSLocalLockWatcher> watcher;
};

TEST_F(WatchedLocks, CrosswiseLocksAreReportedAsADeadlock)
{
    CSLock a(4000, true);
    CSLock b(4000, true);
    ASSERT_EQ(a.State().watchId.load(), 2u);
    ASSERT_EQ(b.State().watchId.load(), 3u);

    std::atomic<uint32_t> first { 0 };
    std::atomic<uint32_t> second { 0 };
    std::thread one([&] {
        a.Lock();
        first = os::CurrentThreadId();
        while (!second.load())
            std::this_thread::yield();
        b.Lock();
        b.Unlock();
        // Its hold of a was given away below to untie the knot.
    });
    std::thread two([&] {
        while (!first.load())
            std::this_thread::yield();
        b.Lock();
        second = os::CurrentThreadId();
        a.Lock();
        a.Unlock();
        b.Unlock();
    });
    while (!second.load())
        std::this_thread::yield();
    WaitForWait(first, 3);
    WaitForWait(second, 2);

    clock.Advance(CSLockWatcher::kWatchIntervalMs);
    const int t1 = static_cast<int>(first.load());
    const int t2 = static_cast<int>(second.load());
    const std::string expected = Printf("DeadLock Detected!\n\t[2:%d]->[3:%d]->[2:%d]->\n", t1, t2, t1)
        + Printf("DeadLock Detected!\n\t[3:%d]->[2:%d]->[3:%d]->\n", t2, t1, t2);
    EXPECT_EQ(log->WaitFor(expected), expected);

    // Nothing can end a lock's wait, so the test releases a on its owner's behalf.
    a.Unlock();
    one.join();
    two.join();
    EXPECT_EQ(watcher->Snapshot()->owners[0].lockId, 0u);
}

TEST_F(WatchedLocks, ALongWaitIsReportedAsStarvingOnEveryCheck)
{
    CSLock lock(0u, true);
    lock.Lock();
    std::atomic<uint32_t> waiterId { 0 };
    std::thread waiter([&] {
        waiterId = os::CurrentThreadId();
        CSAutoLock hold(&lock);
    });
    while (!waiterId.load())
        std::this_thread::yield();
    WaitForWait(waiterId, 2);

    const int id = static_cast<int>(waiterId.load());
    clock.Advance(6000);
    const std::string report = Printf("Thread %d which waits CSLock 2 is starving now! (waits for 6000 ms)\n", id);
    EXPECT_EQ(log->WaitFor(report), report);
    clock.Advance(2000);
    const std::string again = Printf("Thread %d which waits CSLock 2 is starving now! (waits for 8000 ms)\n", id);
    EXPECT_EQ(log->WaitFor(again), report + again);

    lock.Unlock();
    waiter.join();
}

} // namespace
