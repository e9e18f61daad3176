#include "platform/lock.h"

#include "os/base/process.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Spins until the condition holds; used to wait for another thread to reach a state
// that the lock itself makes visible (a count, an owner).
template <class Predicate> void WaitUntil(Predicate done)
{
    while (!done())
        std::this_thread::yield();
}

TEST(Lock, NestedEntersFromManyThreadsKeepAnExactCount)
{
    constexpr int kThreads = 8;
    constexpr int kRounds = 2000;
    CSLock lock;
    long counter = 0; // deliberately unguarded but by the lock, so a leak shows as a data race too
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                CSAutoLock outer(&lock);
                lock.Lock();
                {
                    CSAutoLock inner(&lock);
                    ++counter;
                }
                lock.Unlock();
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(counter, kThreads * kRounds);
    EXPECT_EQ(lock.State().lockCount.load(), 0);
    EXPECT_EQ(lock.State().owner.load(), 0u);
}

TEST(Lock, EveryEnterNeedsItsOwnLeaveBeforeAnotherThreadGetsIn)
{
    CSLock lock(0u);
    const uint32_t self = os::CurrentThreadId();
    lock.Lock();
    ASSERT_TRUE(lock.TryLock());
    lock.Lock();
    // The lock count holds the outermost hold; the nesting is the owner's own count.
    EXPECT_EQ(lock.State().lockCount.load(), 1);
    EXPECT_EQ(lock.State().recursion.load(), 3);
    EXPECT_EQ(lock.State().owner.load(), self);

    auto otherTries = [&] {
        bool taken = false;
        std::thread([&] {
            taken = lock.TryLock();
            if (taken)
                lock.Unlock();
        }).join();
        return taken;
    };
    for (int leaves = 1; leaves < 3; ++leaves) {
        lock.Unlock();
        EXPECT_FALSE(otherTries()) << "after " << leaves << " leaves";
    }
    lock.Unlock();
    EXPECT_EQ(lock.State().lockCount.load(), 0);
    EXPECT_EQ(lock.State().owner.load(), 0u);
    EXPECT_TRUE(otherTries());
}

TEST(Lock, UnlockHandsTheLockToTheWaiterBeforeItRuns)
{
    CSLock lock(0u);
    lock.Lock();
    std::atomic<uint32_t> waiterId { 0 };
    std::atomic<bool> release { false };
    std::thread waiter([&] {
        lock.Lock();
        waiterId = os::CurrentThreadId();
        WaitUntil([&] { return release.load(); });
        lock.Unlock();
    });
    // The waiter has counted itself in and is about to block.
    WaitUntil([&] { return lock.State().lockCount.load() == 2; });
    lock.Unlock();
    // Whether or not the waiter has woken yet, the lock is already its: a newcomer
    // cannot slip in through the free count.
    EXPECT_FALSE(lock.TryLock());
    WaitUntil([&] { return waiterId.load() != 0; });
    EXPECT_EQ(lock.State().owner.load(), waiterId.load());
    release = true;
    waiter.join();
    EXPECT_EQ(lock.State().lockCount.load(), 0);
}

TEST(Lock, AutoTryLockOnAHeldLockTakesAndLeavesNothing)
{
    CSLock lock;
    std::atomic<bool> held { false };
    std::atomic<bool> release { false };
    std::thread holder([&] {
        CSAutoLock hold(&lock);
        held = true;
        WaitUntil([&] { return release.load(); });
    });
    WaitUntil([&] { return held.load(); });
    {
        CSAutoTryLock attempt(&lock);
        EXPECT_FALSE(attempt.IsLocked());
    }
    EXPECT_EQ(lock.State().lockCount.load(), 1);
    EXPECT_EQ(lock.State().recursion.load(), 1);
    release = true;
    holder.join();

    CSAutoTryLock attempt(&lock);
    EXPECT_TRUE(attempt.IsLocked());
}

TEST(RWLock, ReaderBlocksWhileAWriterHoldsTheLock)
{
    CSRWLock lock;
    lock.LockWrite();
    std::atomic<bool> reading { false };
    std::thread reader([&] {
        CSAutoReadLock read(&lock);
        reading = true;
    });
    // The reader queues on the writer's hold of the base lock.
    WaitUntil([&] { return lock.State().lockCount.load() == 2; });
    EXPECT_FALSE(reading.load());
    lock.UnlockWrite();
    reader.join();
    EXPECT_TRUE(reading.load());
}

TEST(RWLock, WritersExcludeReadersAndEachOther)
{
    CSRWLock lock;
    std::atomic<int> readersInside { 0 };
    std::atomic<int> writersInside { 0 };
    std::atomic<int> violations { 0 };
    long value = 0; // written by writers only; a missed exclusion is also a data race
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        const bool writer = t < 2;
        threads.emplace_back([&, writer] {
            for (int i = 0; i < 500; ++i) {
                if (writer) {
                    CSAutoWriteLock write(&lock);
                    if (writersInside.fetch_add(1) != 0 || readersInside.load() != 0)
                        ++violations;
                    ++value;
                    writersInside.fetch_sub(1);
                } else {
                    CSAutoReadLock read(&lock);
                    readersInside.fetch_add(1);
                    if (writersInside.load() != 0)
                        ++violations;
                    [[maybe_unused]] volatile long seen = value;
                    readersInside.fetch_sub(1);
                }
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(violations.load(), 0);
    EXPECT_EQ(value, 2 * 500);
}

} // namespace
