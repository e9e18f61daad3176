#include "os/base/clock.h"
#include "os/base/process.h"
#include "os/tests/ui_test_support.h"
#include "os/ui/message_loop.h"
#include "os/ui/message_queue.h"
#include "os/ui/post_task.h"
#include "os/ui/window.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

using namespace uitest;

// Counts drops of kU1 and sums their payloads, for the life of a test.
class DropCounter {
public:
    DropCounter()
    {
        os::SetDropHook(kU1, [this](const os::Message& m) {
            ++count;
            payloads += m.lParam;
        });
    }
    ~DropCounter() { os::SetDropHook(kU1, {}); }
    std::atomic<int> count { 0 };
    std::atomic<os::LParam> payloads { 0 };
};

TEST(Window, CreateDeliversTheCreateMessageBeforeReturning)
{
    OnThread([] {
        Recorder recorder;
        os::CreateParams params;
        params.createData = 77;
        const os::WindowId window = os::CreateWindow(recorder, params);
        ASSERT_NE(window, 0u);
        ASSERT_EQ(recorder.Seen().size(), 1u);
        EXPECT_EQ(recorder.Seen()[0].message, os::kMsgCreate);
        EXPECT_EQ(recorder.Seen()[0].window, window);
        EXPECT_EQ(reinterpret_cast<const os::CreateParams*>(recorder.Seen()[0].lParam)->createData, 77);
        EXPECT_TRUE(os::IsWindow(window));
        EXPECT_EQ(os::WindowThreadId(window), os::CurrentThreadId());

        Recorder refusing([](const os::Message& m) { return m.message == os::kMsgCreate ? -1 : 0; });
        EXPECT_EQ(os::CreateWindow(refusing), 0u);
        EXPECT_EQ(refusing.Numbers(), (std::vector<uint32_t> { os::kMsgCreate, os::kMsgDestroy, os::kMsgNcDestroy }));

        Recorder second;
        const os::WindowId other = os::CreateWindow(second);
        EXPECT_NE(other, window);
        EXPECT_NE(other, 0u);
    });
}

TEST(Window, DestroyDropsEachQueuedMessageOnceAndTakesItsChildren)
{
    DropCounter drops;
    OnThread([&] {
        Recorder parentHandler;
        Recorder childHandler;
        Recorder bystanderHandler;
        const os::WindowId parent = os::CreateWindow(parentHandler);
        os::CreateParams childParams;
        childParams.parent = parent;
        const os::WindowId child = os::CreateWindow(childHandler, childParams);
        const os::WindowId bystander = os::CreateWindow(bystanderHandler);
        EXPECT_EQ(os::GetParent(child), parent);

        ASSERT_TRUE(os::Post(parent, kU1, 0, 1));
        ASSERT_TRUE(os::Post(bystander, kU1, 0, 1000)); // not its business
        ASSERT_TRUE(os::Post(child, kU1, 0, 10));
        ASSERT_TRUE(os::Post(parent, kU2)); // no hook for this number
        ASSERT_TRUE(os::Post(parent, kU1, 0, 100));
        ASSERT_TRUE(os::SetTimer(parent, 1, 10));
        ASSERT_TRUE(os::InvalidateWindow(parent));

        // Another thread may not destroy it.
        std::atomic<bool> foreign { true };
        OnThread([&] { foreign = os::DestroyWindow(parent); });
        EXPECT_FALSE(foreign.load());

        ASSERT_TRUE(os::DestroyWindow(parent));
        EXPECT_EQ(drops.count.load(), 3);
        EXPECT_EQ(drops.payloads.load(), 111);
        EXPECT_FALSE(os::IsWindow(parent));
        EXPECT_FALSE(os::IsWindow(child));
        EXPECT_FALSE(os::DestroyWindow(parent));
        EXPECT_FALSE(os::Post(parent, kU1)); // the caller keeps the payload
        EXPECT_EQ(
            parentHandler.Numbers(), (std::vector<uint32_t> { os::kMsgCreate, os::kMsgDestroy, os::kMsgNcDestroy }));
        EXPECT_EQ(childHandler.Numbers().back(), os::kMsgNcDestroy);

        os::Message m;
        ASSERT_TRUE(os::Peek(m, os::PeekMode::Remove));
        EXPECT_EQ(m.window, bystander);
        EXPECT_EQ(m.lParam, 1000);
        EXPECT_FALSE(os::Peek(m, os::PeekMode::Remove)); // no paint, no timer left for the dead
    });
}

TEST(Window, ThreadEndDestroysItsWindowsAndDropsWhatIsQueued)
{
    DropCounter drops;
    Recorder handler;
    os::WindowId window = 0;
    OnThread([&] {
        window = os::CreateWindow(handler);
        os::Post(window, kU1, 0, 5);
        os::Post(0, kU1, 0, 7); // thread messages are released too
    });
    EXPECT_FALSE(os::IsWindow(window));
    EXPECT_EQ(handler.Numbers().back(), os::kMsgNcDestroy);
    EXPECT_EQ(drops.count.load(), 2);
    EXPECT_EQ(drops.payloads.load(), 12);
}

TEST(Window, DispatchHandsOverOrDropsWhenTheWindowIsGone)
{
    DropCounter drops;
    OnThread([&] {
        Recorder handler([](const os::Message& m) { return static_cast<os::LResult>(m.wParam) * 2; });
        const os::WindowId window = os::CreateWindow(handler);
        os::Post(window, kU1, 21, 3);
        os::Message m;
        ASSERT_TRUE(os::Get(m));
        EXPECT_EQ(os::Dispatch(m), 42);
        os::Post(window, kU1, 21, 4);
        ASSERT_TRUE(os::Get(m));
        os::DestroyWindow(window);
        EXPECT_EQ(os::Dispatch(m), 0);
    });
    EXPECT_EQ(drops.count.load(), 1);
    EXPECT_EQ(drops.payloads.load(), 4);
}

TEST(Window, FunctionsPostedToTheOwnerRunInTurnOrAreDroppedWithTheWindow)
{
    std::vector<int> order;
    auto counted = std::make_shared<int>(0); // its use count shows what is still held
    OnThread([&] {
        Recorder handler;
        const os::WindowId window = os::CreateWindow(handler);
        OnThread([&] { // from a thread that never waits for the window's
            EXPECT_TRUE(os::PostToOwnerThread(window, [&, counted] { order.push_back(1); }));
            EXPECT_TRUE(os::Post(window, kU1));
            EXPECT_TRUE(os::PostToOwnerThread(window, [&, counted] { order.push_back(3); }));
        });
        os::Message m;
        for (int i = 0; i < 3 && os::Peek(m, os::PeekMode::Remove); ++i) {
            if (m.message == kU1)
                order.push_back(2);
            os::Dispatch(m);
        }
        EXPECT_EQ(order, (std::vector<int> { 1, 2, 3 }));
        EXPECT_EQ(counted.use_count(), 1);

        EXPECT_TRUE(os::PostToOwnerThread(window, [&, counted] { order.push_back(4); }));
        os::DestroyWindow(window);
        EXPECT_FALSE(os::PostToOwnerThread(window, [&, counted] { order.push_back(5); }));
    });
    EXPECT_EQ(order.size(), 3u); // neither ran, and nothing is held
    EXPECT_EQ(counted.use_count(), 1);
}

// Move-only tasks that own a payload: how often they ran, and how often a payload went.
struct CountedTasks {
    struct Payload {
        int* destroyed;
        ~Payload() { ++*destroyed; }
    };
    int destroyed { 0 };
    int ran { 0 };

    auto Make()
    {
        return [this, payload = std::unique_ptr<Payload>(new Payload { &destroyed })] { ++ran; };
    }
};

// A posted task owns what it carries: a move-only payload goes once the task has run, and
// with the task when it cannot run (its window went first, or was gone already).
TEST(Window, APostedTaskOwnsItsPayload)
{
    CountedTasks tasks;
    OnThread([&] {
        Recorder handler;
        const os::WindowId window = os::CreateWindow(handler);
        EXPECT_TRUE(os::PostTask(window, tasks.Make()));
        os::Message m;
        ASSERT_TRUE(os::Peek(m, os::PeekMode::Remove));
        os::Dispatch(m);
        EXPECT_EQ(tasks.ran, 1);
        EXPECT_EQ(tasks.destroyed, 1);

        EXPECT_TRUE(os::PostTask(window, tasks.Make()));
        os::DestroyWindow(window);
        EXPECT_EQ(tasks.destroyed, 2) << "destroyed unrun with its window";
        EXPECT_FALSE(os::PostTask(window, tasks.Make()));
        EXPECT_EQ(tasks.destroyed, 3);
    });
    EXPECT_EQ(tasks.ran, 1);
}

// A task posted to a thread runs when the thread dispatches it, and is destroyed unrun
// with whatever it owns when the thread ends first or has no queue.
TEST(Window, ATaskPostedToAThreadRunsOrGoesWithTheThread)
{
    CountedTasks tasks;
    uint32_t threadId = 0;
    OnThread([&] {
        os::Message m;
        os::Peek(m, os::PeekMode::Keep); // the queue exists from here on
        threadId = os::CurrentThreadId();
        ASSERT_TRUE(os::PostTaskToThread(threadId, tasks.Make()));
        ASSERT_TRUE(os::Peek(m, os::PeekMode::Remove));
        EXPECT_EQ(m.window, 0u);
        EXPECT_EQ(os::Dispatch(m), 1);
        EXPECT_EQ(tasks.ran, 1);
        EXPECT_EQ(tasks.destroyed, 1);
        EXPECT_TRUE(os::PostTaskToThread(threadId, tasks.Make())); // never taken
    });
    EXPECT_EQ(tasks.destroyed, 2) << "destroyed unrun with its thread";
    EXPECT_FALSE(os::PostTaskToThread(threadId, tasks.Make()));
    EXPECT_EQ(tasks.destroyed, 3);
    EXPECT_EQ(tasks.ran, 1);
}

TEST(Timer, IntervalsKillAndQuietWhileMessagesWait)
{
    os::VirtualClock clock;
    OnThread([&] {
        Recorder handler;
        const os::WindowId window = os::CreateWindow(handler);
        os::Message m;
        auto nextTimer = [&]() -> int {
            if (!os::Peek(m, os::PeekMode::Remove))
                return 0;
            return m.message == os::kMsgTimer ? static_cast<int>(m.wParam) : -1;
        };

        ASSERT_TRUE(os::SetTimer(window, 1, 100));
        clock.Advance(99);
        EXPECT_EQ(nextTimer(), 0);
        clock.Advance(1);
        EXPECT_EQ(nextTimer(), 1);
        EXPECT_EQ(nextTimer(), 0);

        ASSERT_TRUE(os::SetTimer(window, 1, 50)); // the same id: a new interval
        clock.Advance(50);
        EXPECT_EQ(nextTimer(), 1);
        clock.Advance(500); // late: one message, not ten
        EXPECT_EQ(nextTimer(), 1);
        EXPECT_EQ(nextTimer(), 0);

        clock.Advance(50);
        os::Post(window, kU2);
        ASSERT_TRUE(os::Peek(m, os::PeekMode::Remove));
        EXPECT_EQ(m.message, kU2); // the due timer waits behind it
        EXPECT_EQ(nextTimer(), 1);

        ASSERT_TRUE(os::SetTimer(window, 2, 30));
        EXPECT_TRUE(os::KillTimer(window, 1));
        EXPECT_FALSE(os::KillTimer(window, 1));
        clock.Advance(1000);
        EXPECT_EQ(nextTimer(), 2);
        EXPECT_EQ(nextTimer(), 0);
    });
}

TEST(Timer, ABlockedGetWakesWhenVirtualTimeReachesTheTimer)
{
    os::VirtualClock clock;
    std::atomic<bool> armed { false };
    os::Thread owner;
    ASSERT_TRUE(owner.Start([&] {
        Recorder handler;
        const os::WindowId window = os::CreateWindow(handler);
        os::SetTimer(window, 9, 200);
        armed = true;
        os::Message m;
        os::Get(m);
        return m.message == os::kMsgTimer ? static_cast<int>(m.wParam) : -1;
    }));
    while (!owner.IsFinished()) {
        if (armed)
            clock.Advance(10);
    }
    EXPECT_EQ(owner.ExitCode(), 9);
}

class Filter : public os::MessageFilter {
public:
    Filter(std::vector<int>& log, int name, uint32_t consumes)
        : m_log(log)
        , m_name(name)
        , m_consumes(consumes)
    {
    }
    bool PreTranslateMessage(os::Message& message) override
    {
        m_log.push_back(m_name);
        return message.message == m_consumes;
    }

private:
    std::vector<int>& m_log;
    int m_name;
    uint32_t m_consumes;
};

TEST(MessageLoop, FiltersNewestFirstAndAQuitPostedFirstEndsTheLoopLast)
{
    OnThread([] {
        std::vector<int> filterLog;
        Filter older(filterLog, 1, kU2);
        Filter newer(filterLog, 2, kU1);
        int nestedResult = -1;
        Recorder handler([&](const os::Message& m) -> os::LResult {
            if (m.message == kU3) {
                os::MessageLoop nested;
                nestedResult = nested.Run();
            }
            return 0;
        });
        const os::WindowId window = os::CreateWindow(handler);

        os::MessageLoop loop;
        ASSERT_TRUE(os::MessageLoop::Register(&loop));
        EXPECT_FALSE(os::MessageLoop::Register(&loop));
        EXPECT_EQ(os::MessageLoop::Current(), &loop);
        loop.AddMessageFilter(&older);
        loop.AddMessageFilter(&newer);

        os::PostQuit(3);
        os::Post(window, kU1); // taken by the newer filter
        os::Post(window, kU2); // the newer passes, the older takes it
        os::Post(window, kU3); // dispatched: runs a loop of its own
        EXPECT_EQ(loop.Run(), 3);
        EXPECT_EQ(nestedResult, 3); // the nested loop took the quit and put it back
        EXPECT_EQ(filterLog, (std::vector<int> { 2, 2, 1, 2, 1 }));
        EXPECT_EQ(handler.Numbers(), (std::vector<uint32_t> { os::kMsgCreate, kU3 }));
        EXPECT_TRUE(os::MessageLoop::Unregister(&loop));
        EXPECT_EQ(os::MessageLoop::Current(), nullptr);
    });
}

class Idle : public os::IdleHandler {
public:
    explicit Idle(std::function<bool(int)> onIdle)
        : m_onIdle(std::move(onIdle))
    {
    }
    bool OnIdle() override { return m_onIdle(++calls); }
    int calls { 0 };

private:
    std::function<bool(int)> m_onIdle;
};

TEST(MessageLoop, IdleHandlersRunWhenTheQueueEmptiesAfterActivity)
{
    OnThread([] {
        Recorder handler;
        const os::WindowId window = os::CreateWindow(handler);
        os::MessageLoop loop;
        Idle* self = nullptr;
        Idle leaving([&](int) { return loop.RemoveIdleHandler(self) && false; });
        self = &leaving;
        Idle working([&](int call) {
            if (call == 1)
                os::Post(window, kU1);
            else
                os::PostQuit(9);
            return false;
        });
        loop.AddIdleHandler(&leaving);
        loop.AddIdleHandler(&working);
        EXPECT_EQ(loop.Run(), 9);
        EXPECT_EQ(leaving.calls, 1);
        EXPECT_EQ(working.calls, 2);
        EXPECT_EQ(handler.Numbers(), (std::vector<uint32_t> { os::kMsgCreate, kU1 }));
    });
}

TEST(MessageLoop, LoopsAreFoundByThread)
{
    os::MessageLoop loop;
    os::Event registered;
    os::Event done;
    uint32_t threadId = 0;
    os::Thread thread;
    ASSERT_TRUE(thread.Start([&] {
        os::MessageLoop::Register(&loop);
        registered.Set();
        done.Wait();
        os::MessageLoop::Unregister(&loop);
        return 0;
    }));
    threadId = thread.Id();
    registered.Wait();
    EXPECT_EQ(os::MessageLoop::OfThread(threadId), &loop);
    EXPECT_EQ(os::MessageLoop::Current(), nullptr);
    done.Set();
    thread.Join();
    EXPECT_EQ(os::MessageLoop::OfThread(threadId), nullptr);
}

} // namespace
