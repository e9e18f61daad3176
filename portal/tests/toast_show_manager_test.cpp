#include "portal/toast_show_manager.h"

#include "os/base/clock.h"
#include "os/gfx/image.h"
#include "os/sync/thread.h"
#include "os/text/ascii.h"
#include "os/ui/window.h"
#include "portal/tests/main_frame_stand_in.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using portaltest::MainFrameStandIn;

std::unique_ptr<RZGameToastRequest> Game(const std::string& name)
{
    auto request = std::make_unique<RZGameToastRequest>();
    request->kind = 1;
    request->name.assign(name.begin(), name.end());
    return request;
}

std::unique_ptr<RZAdToastRequest> Ad(const std::string& link)
{
    auto request = std::make_unique<RZAdToastRequest>();
    request->link.assign(link.begin(), link.end());
    return request;
}

// The queue on the virtual clock, delivering to a stand-in main frame.
class ToastQueue : public testing::Test {
protected:
    void SetUp() override
    {
        m_manager.SetTarget(&m_frame);
        ASSERT_TRUE(m_manager.Start());
    }
    void TearDown() override { m_manager.Stop(); }

    // Queues and returns once the worker has handled the wake-up it caused.
    template <class Request> void QueueAndWait(MainFrameStandIn& frame, std::unique_ptr<Request> request)
    {
        const uint64_t seen = frame.Wakes();
        m_manager.Enqueue(std::move(request));
        ASSERT_TRUE(frame.WaitWakeAfter(seen));
        frame.Flush();
    }
    // Moves virtual time on in steps until the worker wakes by its time-out; the virtual
    // milliseconds that took.
    uint64_t TickUntilWake(MainFrameStandIn& frame, uint64_t stepMs = CRZToastShowManager::kRetryMs)
    {
        const uint64_t seen = frame.Wakes();
        uint64_t moved = 0;
        do {
            m_clock.Advance(stepMs);
            moved += stepMs;
        } while (!frame.WaitWakeAfter(seen, std::chrono::milliseconds(20)));
        frame.Flush();
        return moved;
    }

    os::VirtualClock m_clock;
    MainFrameStandIn m_frame;
    CRZToastShowManager m_manager;
};

TEST_F(ToastQueue, OrderingOfTheTwoKinds)
{
    // g/a NAME: queue a game or an advertising toast (and let the worker look);
    // q NAME: queue a game toast without waiting (the worker is stopped);
    // o: an advertising toast is on the screen; G/A: one toast of that kind closes;
    // t: a second passes (the worker looks again); s/S: stop/start; =: what was shown so far.
    struct Step {
        char op;
        std::string name;
        std::vector<std::string> shown;
    };
    const struct Case {
        const char* what;
        std::vector<Step> steps;
    } cases[] = {
        { "held game toasts all go out at one wake-up, in queue order, once the ad closes",
            { { 'o' }, { 'g', "1" }, { 'g', "2" }, { 'g', "3" }, { '=', "", {} }, { 'A' }, { 't' },
                { '=', "", { "g:1", "g:2", "g:3" } } } },
        { "game toasts go first; an ad waits until every game toast has closed",
            { { 'g', "1" }, { 'a', "x" }, { '=', "", { "g:1" } }, { 'G' }, { 'g', "2" }, { 't' },
                { '=', "", { "g:1", "g:2" } }, { 'G' }, { 't' }, { '=', "", { "g:1", "g:2", "a:x" } }, { 'g', "3" },
                { '=', "", { "g:1", "g:2", "a:x" } }, { 'A' }, { 't' }, { '=', "", { "g:1", "g:2", "a:x", "g:3" } } } },
        { "an open ad lets the next ad through while game toasts wait",
            { { 'o' }, { 'g', "1" }, { 'a', "y" }, { '=', "", { "a:y" } }, { 'A' }, { 't' }, { '=', "", { "a:y" } },
                { 'A' }, { 't' }, { '=', "", { "a:y", "g:1" } } } },
        { "a stop drops what waits; the restarted queue starts empty",
            { { 'o' }, { 'g', "1" }, { 's' }, { 'S' }, { 'A' }, { 't' }, { '=', "", {} }, { 'g', "2" },
                { '=', "", { "g:2" } } } },
        { "a request queued while stopped is never shown",
            { { 's' }, { 'q', "1" }, { 'S' }, { 't' }, { '=', "", {} }, { 'g', "2" }, { '=', "", { "g:2" } } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MainFrameStandIn frame;
        m_manager.Stop();
        m_manager.SetTarget(&frame);
        ASSERT_TRUE(m_manager.Start());
        for (const Step& step : c.steps) {
            switch (step.op) {
            case 'g': QueueAndWait(frame, Game(step.name)); break;
            case 'a': QueueAndWait(frame, Ad(step.name)); break;
            case 'q': m_manager.Enqueue(Game(step.name)); break;
            case 'o': frame.OpenAdToast(); break;
            case 'G': frame.CloseGameToast(); break;
            case 'A': frame.CloseAdToast(); break;
            case 't': TickUntilWake(frame); break;
            case 's': m_manager.Stop(); break;
            case 'S': ASSERT_TRUE(m_manager.Start()); break;
            case '=': EXPECT_EQ(frame.Shown(), step.shown); break;
            }
        }
        m_manager.Stop();
    }
    m_manager.SetTarget(&m_frame);
}

TEST_F(ToastQueue, AHeldGameToastGoesOutAboutASecondAfterTheAdCloses)
{
    m_frame.OpenAdToast();
    QueueAndWait(m_frame, Game("held"));
    TickUntilWake(m_frame);
    EXPECT_TRUE(m_frame.Shown().empty());

    m_frame.CloseAdToast();
    const uint64_t took = TickUntilWake(m_frame, 100);
    EXPECT_EQ(m_frame.Shown(), std::vector<std::string> { "g:held" });
    EXPECT_LE(took, CRZToastShowManager::kRetryMs + 100);
}

// A posted toast whose window is not open yet holds the other kind back as an open one
// does: a game toast and an ad never reach the screen together.
TEST_F(ToastQueue, APostedToastHoldsTheOtherKindBackUntilItsWindowIsOpen)
{
    m_frame.Hold(); // the frame is busy: what is posted waits in its queue
    for (bool game : { true, false }) {
        const uint64_t seen = m_frame.Wakes();
        if (game)
            m_manager.Enqueue(Game("1"));
        else
            m_manager.Enqueue(Ad("x")); // the game toast's window does not exist yet
        ASSERT_TRUE(m_frame.WaitWakeAfter(seen));
    }
    m_frame.Release();
    m_frame.Flush();
    EXPECT_EQ(m_frame.Shown(), std::vector<std::string> { "g:1" });

    m_frame.CloseGameToast();
    TickUntilWake(m_frame);
    EXPECT_EQ(m_frame.Shown(), (std::vector<std::string> { "g:1", "a:x" }));
}

TEST_F(ToastQueue, StartingTwiceKeepsOneWorker)
{
    EXPECT_TRUE(m_manager.Start());
    EXPECT_TRUE(m_manager.IsRunning());
    QueueAndWait(m_frame, Game("1")); // a worker has looked for the frame by now
    EXPECT_EQ(m_frame.WorkersStarted(), 1);
    m_manager.Stop();
    EXPECT_FALSE(m_manager.IsRunning());
    ASSERT_TRUE(m_manager.Start());
    QueueAndWait(m_frame, Game("2"));
    EXPECT_EQ(m_frame.WorkersStarted(), 2);
    EXPECT_EQ(m_frame.Shown(), (std::vector<std::string> { "g:1", "g:2" }));

    CRZToastShowManager untargeted;
    EXPECT_FALSE(untargeted.Start());
}

// Counts what becomes of each tracked request, known by the number in its text.
class Tracker {
public:
    explicit Tracker(size_t count)
        : m_destroyed(count)
        , m_posted(count)
    {
    }
    std::unique_ptr<RZGameToastRequest> Game(size_t id);
    std::unique_ptr<RZAdToastRequest> Ad(size_t id)
    {
        auto request = std::make_unique<RZAdToastRequest>();
        request->link = Number(id);
        // The image share is the part of an ad request that goes with it.
        request->image = std::shared_ptr<const os::Image>(
            static_cast<const os::Image*>(nullptr), [this, id](const os::Image*) { ++m_destroyed[id]; });
        return request;
    }
    void MarkPosted(const std::u16string& number) { ++m_posted[static_cast<size_t>(os::ParseLong(number))]; }
    int Destroyed(size_t id) const { return m_destroyed[id]; }
    int Posted(size_t id) const { return m_posted[id]; }

private:
    friend class TrackedFriend;
    static std::u16string Number(size_t id)
    {
        const std::string text = std::to_string(id);
        return std::u16string(text.begin(), text.end());
    }

    std::vector<std::atomic<int>> m_destroyed;
    std::vector<std::atomic<int>> m_posted;
};

class TrackedFriend final : public CRZFriendInfoRecord {
public:
    TrackedFriend(Tracker& tracker, size_t id)
        : m_tracker(tracker)
        , m_id(id)
    {
    }
    ~TrackedFriend() override { ++m_tracker.m_destroyed[m_id]; }

private:
    Tracker& m_tracker;
    size_t m_id;
};

std::unique_ptr<RZGameToastRequest> Tracker::Game(size_t id)
{
    auto request = std::make_unique<RZGameToastRequest>();
    request->name = Number(id);
    request->data.friendRecord = std::make_unique<TrackedFriend>(*this, id);
    return request;
}

// Requests that cannot reach a main frame are freed by the queue: no frame, a frame that
// is gone, and a frame that goes with the requests still in its message queue.
TEST(ToastQueueDelivery, RequestsThatCannotBeDeliveredAreFreed)
{
    Tracker tracker(6);
    CRZToastShowManager manager;
    MainFrameStandIn frame;
    manager.SetTarget(&frame);

    os::Thread gone;
    os::WindowId goneWindow = 0;
    ASSERT_TRUE(gone.Start([&] {
        struct Silent : os::WindowHandler {
            os::LResult OnMessage(os::WindowId, uint32_t, os::WParam, os::LParam) override { return 0; }
        } silent;
        goneWindow = os::CreateWindow(silent);
        os::DestroyWindow(goneWindow);
        return 0;
    }));
    gone.Join();

    for (const os::WindowId window : { os::WindowId(0), goneWindow }) {
        frame.TargetWindow(window);
        ASSERT_TRUE(manager.Start());
        const size_t first = window ? 2 : 0;
        for (size_t id = first; id < first + 2; ++id) {
            const uint64_t seen = frame.Wakes();
            if (id % 2)
                manager.Enqueue(tracker.Ad(id));
            else
                manager.Enqueue(tracker.Game(id));
            ASSERT_TRUE(frame.WaitWakeAfter(seen));
        }
        manager.Stop();
    }

    // A frame on a thread that never reads its queue, destroyed with two toasts waiting.
    os::Event quit;
    os::Thread silentFrame;
    os::WindowId silentWindow = 0;
    os::Event created;
    ASSERT_TRUE(silentFrame.Start([&] {
        struct Silent : os::WindowHandler {
            os::LResult OnMessage(os::WindowId, uint32_t, os::WParam, os::LParam) override { return 0; }
        } silent;
        silentWindow = os::CreateWindow(silent);
        created.Set();
        quit.Wait();
        os::DestroyWindow(silentWindow); // the queued toast commands go to the drop hook
        return 0;
    }));
    created.Wait();
    frame.TargetWindow(silentWindow);
    ASSERT_TRUE(manager.Start());
    for (size_t id = 4; id < 6; ++id) {
        const uint64_t seen = frame.Wakes();
        manager.Enqueue(tracker.Game(id));
        ASSERT_TRUE(frame.WaitWakeAfter(seen));
    }
    manager.Stop();
    quit.Set();
    silentFrame.Join();

    for (size_t id = 0; id < 6; ++id) {
        EXPECT_EQ(tracker.Destroyed(id), 1) << id;
        EXPECT_EQ(tracker.Posted(id), 0) << id;
    }
}

// Producers on eight threads while the queue is stopped and started over and over: each
// request is either shown (and freed by the frame) or freed by the queue, exactly once.
TEST(ToastQueueDelivery, ProducersStopsAndStartsLoseNothingAndFreeNothingTwice)
{
    constexpr size_t kProducers = 8;
    constexpr size_t kEach = 1000;
    Tracker tracker(kProducers * kEach);
    CRZToastShowManager manager;
    MainFrameStandIn frame;
    // Every toast closes as soon as it opens, so both kinds keep flowing.
    frame.onGame = [&](RZGameToastRequest& request) {
        tracker.MarkPosted(request.name);
        frame.CloseGameToast();
    };
    frame.onAd = [&](RZAdToastRequest& request) {
        tracker.MarkPosted(request.link);
        frame.CloseAdToast();
    };
    manager.SetTarget(&frame);
    ASSERT_TRUE(manager.Start());

    constexpr int kCycles = 20;
    std::atomic<bool> producing { true };
    std::atomic<int> cycles { 0 };
    std::thread cycler([&] {
        while (producing || cycles < kCycles) {
            manager.Stop();
            manager.Start();
            ++cycles;
        }
    });
    std::vector<std::thread> producers;
    for (size_t p = 0; p < kProducers; ++p)
        producers.emplace_back([&, p] {
            for (size_t i = 0; i < kEach; ++i) {
                // Spread over the stop and start cycles.
                while (cycles < static_cast<int>(i * kCycles / kEach))
                    std::this_thread::yield();
                const size_t id = p * kEach + i;
                if (id % 3 == 0)
                    manager.Enqueue(tracker.Ad(id));
                else
                    manager.Enqueue(tracker.Game(id));
            }
        });
    for (std::thread& producer : producers)
        producer.join();
    producing = false;
    cycler.join();
    frame.Flush();
    manager.Stop();
    frame.Flush();

    size_t shown = 0;
    for (size_t id = 0; id < kProducers * kEach; ++id) {
        ASSERT_EQ(tracker.Destroyed(id), 1) << id;
        ASSERT_LE(tracker.Posted(id), 1) << id;
        shown += tracker.Posted(id);
    }
    EXPECT_EQ(shown, frame.Shown().size());
}

} // namespace
