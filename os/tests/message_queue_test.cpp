#include "os/base/clock.h"
#include "os/base/process.h"
#include "os/sync/thread.h"
#include "os/sync/wait.h"
#include "os/tests/ui_test_support.h"
#include "os/ui/message_queue.h"
#include "os/ui/window.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

using namespace uitest;

TEST(MessageQueue, OrderIsPostedThenQuitThenPaintThenTimers)
{
    os::VirtualClock clock;
    OnThread([&] {
        Recorder recorder;
        const os::WindowId window = os::CreateWindow(recorder);
        ASSERT_NE(window, 0u);
        ASSERT_TRUE(os::SetTimer(window, 7, 100));
        clock.Advance(100);
        os::PostQuit(5);
        ASSERT_TRUE(os::InvalidateWindow(window));
        ASSERT_TRUE(os::Post(window, kU1, 11, 12));
        ASSERT_TRUE(os::Post(0, kU2, 21)); // a thread message to ourselves

        os::Message peeked;
        os::Message got;
        ASSERT_TRUE(os::Peek(peeked, os::PeekMode::Keep));
        ASSERT_TRUE(os::Get(got));
        EXPECT_EQ(peeked.message, kU1);
        EXPECT_EQ(got.message, kU1);
        EXPECT_EQ(got.window, window);
        EXPECT_EQ(got.wParam, 11u);
        EXPECT_EQ(got.lParam, 12);

        ASSERT_TRUE(os::Get(got));
        EXPECT_EQ(got.message, kU2);
        EXPECT_EQ(got.window, 0u);

        EXPECT_FALSE(os::Get(got)); // the quit, though posted first
        EXPECT_EQ(got.message, os::kMsgQuit);
        EXPECT_EQ(got.wParam, 5u);

        ASSERT_TRUE(os::Get(got));
        EXPECT_EQ(got.message, os::kMsgPaint);
        EXPECT_EQ(got.window, window);
        ASSERT_TRUE(os::Get(got));
        EXPECT_EQ(got.message, os::kMsgTimer);
        EXPECT_EQ(got.wParam, 7u);
        EXPECT_FALSE(os::Peek(got, os::PeekMode::Remove)); // painted, and the timer waits for its next beat
        EXPECT_EQ(recorder.Numbers(), std::vector<uint32_t> { os::kMsgCreate }); // nothing was dispatched
    });
}

TEST(MessageQueue, SentMessagesAreHandledInsidePeekAndNeverReturned)
{
    std::atomic<os::WindowId> window { 0 };
    os::Event ready;
    os::Thread sender;
    OnThread([&] {
        Recorder recorder([](const os::Message& m) { return m.message == kU2 ? 42 : 0; });
        window = os::CreateWindow(recorder);
        ASSERT_TRUE(os::Post(window, kU1));
        ASSERT_TRUE(sender.Start([&] { return static_cast<int>(os::Send(window, kU2)); }));
        os::Message next;
        while (recorder.Numbers().size() < 2) { // create, then the send
            ASSERT_TRUE(os::Peek(next, os::PeekMode::Keep));
            EXPECT_EQ(next.message, kU1); // the posted one stays first in line
        }
        EXPECT_EQ(sender.Join(), 42);
        ASSERT_TRUE(os::Get(next));
        EXPECT_EQ(next.message, kU1);
        EXPECT_FALSE(os::Peek(next, os::PeekMode::Remove));
    });
}

TEST(Send, ToAWindowOfTheSameThreadIsADirectCall)
{
    OnThread([] {
        int depth = 0;
        os::WindowId window = 0;
        Recorder recorder([&](const os::Message& m) -> os::LResult {
            if (m.message == kU1 && ++depth < 3)
                return os::Send(window, kU1) + 1; // re-entered at once, nothing queued
            return m.message == kU1 ? 100 : 0;
        });
        window = os::CreateWindow(recorder);
        EXPECT_EQ(os::Send(window, kU1), 102);
        os::Message none;
        EXPECT_FALSE(os::Peek(none, os::PeekMode::Keep));
        EXPECT_EQ(os::Send(window + 1000, kU1), 0); // no such window
    });
}

// Each thread's handler answers kU1 by sending kU2 back to the other thread's
// window while that thread is itself blocked sending to us.
TEST(Send, TwoThreadsSendingToEachOtherBothComplete)
{
    std::atomic<os::WindowId> windows[2] { 0, 0 };
    os::Event created[2] { os::Event(true), os::Event(true) };
    os::Thread threads[2];
    for (int self = 0; self < 2; ++self) {
        ASSERT_TRUE(threads[self].Start([&, self] {
            const int other = 1 - self;
            Recorder recorder([&](const os::Message& m) -> os::LResult {
                if (m.message == kU1)
                    return os::Send(windows[other], kU2, self) + 1;
                if (m.message == kU2)
                    return 10 + static_cast<os::LResult>(m.wParam);
                if (m.message == os::kMsgClose)
                    os::PostQuit(0);
                return 0;
            });
            windows[self] = os::CreateWindow(recorder);
            created[self].Set();
            created[other].Wait();
            const auto result = static_cast<int>(os::Send(windows[other], kU1));
            // Keep serving until told to stop: the other may still be sending to us.
            os::Message m;
            while (os::Get(m))
                os::Dispatch(m);
            return result;
        }));
    }
    created[0].Wait();
    created[1].Wait();
    // A posted close waits behind the sends: a blocked sender serves only sent messages.
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(os::Post(windows[i], os::kMsgClose));
    EXPECT_EQ(threads[0].Join(), 12); // 10 + the other's index, + 1
    EXPECT_EQ(threads[1].Join(), 11);
}

TEST(Send, ReturnsZeroWhenTheWindowsThreadEndsWithoutServing)
{
    std::atomic<os::WindowId> window { 0 };
    os::Event created;
    os::Event finish;
    os::Thread owner;
    ASSERT_TRUE(owner.Start([&] {
        Recorder recorder([](const os::Message&) { return 5; });
        window = os::CreateWindow(recorder);
        created.Set();
        finish.Wait(); // never looks at its queue
        return 0;
    }));
    created.Wait();
    os::Thread sender;
    ASSERT_TRUE(sender.Start([&] { return static_cast<int>(os::Send(window, kU1)); }));
    finish.Set();
    EXPECT_EQ(sender.Join(), 0);
    owner.Join();
    EXPECT_FALSE(os::IsWindow(window));
}

TEST(WaitAny, IncludesTheQueueAfterTheHandles)
{
    OnThread([] {
        os::Event wake;
        os::Event gate(true);
        os::Thread blocked;
        os::Thread quick;
        ASSERT_TRUE(blocked.Start([&] { return gate.Wait() ? 1 : 0; }));
        ASSERT_TRUE(quick.Start([] { return 2; }));
        os::Waitable* handles[] = { &wake, blocked.Handle(), quick.Handle() };
        EXPECT_EQ(os::WaitAny(handles, os::kInfinite, true), 2);
        quick.Join();

        const uint32_t self = os::CurrentThreadId();
        os::Thread poster;
        ASSERT_TRUE(poster.Start([&] { return os::PostToThread(self, kU1) ? 0 : 1; }));
        os::Waitable* pending[] = { &wake, blocked.Handle() };
        EXPECT_EQ(os::WaitAny(pending, os::kInfinite, true), os::kWaitQueue);
        EXPECT_EQ(poster.Join(), 0);

        wake.Set();
        EXPECT_EQ(os::WaitAny(pending, os::kInfinite, true), 0); // handles before the queue
        EXPECT_EQ(os::WaitAny(pending, os::kInfinite, true), os::kWaitQueue);
        os::Message m;
        ASSERT_TRUE(os::Get(m));
        EXPECT_EQ(m.message, kU1);
        EXPECT_EQ(os::WaitAny(pending, 0, true), os::kWaitTimeout);
        gate.Set();
        blocked.Join();
    });
}

// Posts from several threads at once, each in its own order, while the owner keeps
// falling asleep between them: none is lost or overtaken by a later one of its poster,
// and a poster that posted to the window before learns that it is gone with its thread.
TEST(MessageQueue, PostsFromManyThreadsArriveInOrderAndNoneIsLost)
{
    constexpr int kPosters = 4;
    constexpr int kEach = 3000;
    std::atomic<os::WindowId> window { 0 };
    os::Event created(true);
    os::Event ownerGone(true);
    std::atomic<int> outOfOrder { 0 };
    os::Thread owner;
    ASSERT_TRUE(owner.Start([&] {
        int next[kPosters] = {};
        int received = 0;
        Recorder recorder([&](const os::Message& m) -> os::LResult {
            if (m.message != kU1)
                return 0;
            if (m.lParam != next[m.wParam]++)
                ++outOfOrder;
            if (++received == kPosters * kEach)
                os::PostQuit(0);
            return 0;
        });
        window = os::CreateWindow(recorder);
        created.Set();
        os::Message m;
        while (os::Get(m))
            os::Dispatch(m);
        return received;
    }));
    os::Thread posters[kPosters];
    for (int p = 0; p < kPosters; ++p) {
        ASSERT_TRUE(posters[p].Start([&, p] {
            os::Message none;
            os::Peek(none, os::PeekMode::Keep); // a poster with a queue of its own, too
            created.Wait();
            int refused = 0;
            for (int i = 0; i < kEach; ++i)
                refused += os::Post(window, kU1, static_cast<os::WParam>(p), i) ? 0 : 1;
            ownerGone.Wait();
            return refused + (os::Post(window, kU1, static_cast<os::WParam>(p), kEach) ? 100 : 0);
        }));
    }
    EXPECT_EQ(owner.Join(), kPosters * kEach);
    ownerGone.Set();
    for (auto& poster : posters)
        EXPECT_EQ(poster.Join(), 0);
    EXPECT_EQ(outOfOrder.load(), 0);
}

TEST(MessageQueue, ThreadMessagesNeedALivingQueue)
{
    uint32_t ended = 0;
    OnThread([&] {
        ended = os::CurrentThreadId();
        os::Message m;
        os::Peek(m, os::PeekMode::Keep); // the queue exists from here
    });
    EXPECT_FALSE(os::PostToThread(ended, kU1));
}

} // namespace
