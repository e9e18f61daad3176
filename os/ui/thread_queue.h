#pragma once

// One thread's message queue, for os/ui's own use: message_queue.h holds the
// public calls.

#include "os/sync/wait.h"
#include "os/ui/messages.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace os::detail {

struct WindowRecord;

// A message sent from another thread, waiting on the sender's stack for its result.
struct SentMessage {
    Message message;
    LResult result { 0 };
    Event done;
};

// Waitable while anything is there to take (a message, the quit, a paint, a due
// timer), so that a thread can wait on its queue beside other handles.
class MessageQueue final : public Waitable {
public:
    explicit MessageQueue(uint32_t threadId)
        : m_threadId(threadId)
    {
    }
    ~MessageQueue() override;

    uint32_t ThreadId() const { return m_threadId; }

    // False once the thread has ended, or when the window (if any) is destroyed. The
    // window's record travels with the message, for Dispatch.
    bool Post(const Message& message, const std::shared_ptr<WindowRecord>& window);
    bool Send(SentMessage* sent, const WindowRecord* window);
    void PostQuit(int exitCode);

    // Owner thread: handles every message that other threads sent so far.
    void ServeSent();
    // Owner thread: the next message in order (sent ones are served first). With
    // waitWhenEmpty (Get) the thread counts as waiting when there is none.
    bool Next(Message& out, bool remove, bool waitWhenEmpty);
    // Owner thread: the record of the window of the last message Next removed, while that
    // window has the given id and is not being destroyed; else null.
    const WindowRecord* TakenWindow(WindowId id) const;
    // Owner thread only: the window this thread posted to last, so that Post looks a
    // window up once while it keeps posting to it.
    std::shared_ptr<WindowRecord>& PostTarget() { return m_postTarget; }
    // Signalled while sent messages wait, for a thread blocked in a send.
    Waitable& SentSignal() { return m_sentSignal; }

    void Invalidate(const WindowRecord& window);
    // Removes the window's pending paint; false when there was none.
    bool TakePaint(WindowId window);
    bool SetTimer(const WindowRecord& window, uint32_t id, uint32_t intervalMs);
    bool KillTimer(WindowId window, uint32_t id);

    // Owner thread: it waits outside Get (a modal pump, a wait that serves sends), and
    // counts as waiting in its loop until then (or until a look finds something).
    void MarkWaiting(bool waiting);
    // Nothing to take (a quit aside), and the thread waits in Get or owns no window.
    bool IsIdle(bool ownsWindows) const;
    // When the first timer is due (SteadyMs), UINT64_MAX without timers.
    uint64_t FirstTimerDueMs() const { return WakeAtMs(); }

    // Forgets a destroyed window: its queued messages go to the drop hooks, its
    // timers and paint go.
    void DropWindow(WindowRecord& window);
    // The thread ends: pending sends return 0, queued messages go to the drop hooks.
    void Close();

private:
    struct Posted {
        Message message;
        std::shared_ptr<WindowRecord> window; // null for a thread message
    };
    struct Timer {
        WindowId window { 0 };
        uint32_t id { 0 };
        uint32_t intervalMs { 0 };
        uint64_t dueMs { 0 };
    };
    class SentSignalImpl final : public Waitable {
    public:
        explicit SentSignalImpl(MessageQueue& queue)
            : m_queue(queue)
        {
        }
        void WakeLocked() { WakeWaitersLocked(); }

    private:
        bool TryAcquire() override;
        MessageQueue& m_queue;
    };

    bool TryAcquire() override;
    uint64_t WakeAtMs() const override;
    SentMessage* TakeSentLocked();
    void Serve(SentMessage* sent);
    bool NextLocked(Message& out, bool remove);
    Timer* DueTimerLocked(uint64_t now);
    void Wake();
    void WakeForSent();

    const uint32_t m_threadId;
    mutable std::mutex m_lock;
    std::deque<SentMessage*> m_sent;
    std::deque<Posted> m_posted;
    std::shared_ptr<WindowRecord> m_takenWindow; // owner thread only
    std::shared_ptr<WindowRecord> m_postTarget; // owner thread only
    bool m_quit { false };
    int m_quitCode { 0 };
    std::vector<WindowId> m_paint;
    std::vector<Timer> m_timers;
    bool m_closed { false };
    bool m_waiting { false };
    SentSignalImpl m_sentSignal { *this };
};

// The time a queued message carries: the tick count as the system clock stood at its
// last tick (a few milliseconds at worst behind TickCount, never ahead of it), which
// costs a fraction of a precise reading; TickCount itself on a virtual clock.
uint32_t MessageTime();

// The calling thread's queue, created on first use.
std::shared_ptr<MessageQueue> CurrentQueue();
// The same without a reference of its own: valid until the thread's services end.
MessageQueue& ThisQueue();
// A thread's queue, or null when the thread has none.
std::shared_ptr<MessageQueue> QueueOfThread(uint32_t threadId);
// Settling: every queue idle, counted activity (posts, sends, paints, timers set,
// threads starting to wait) to see that nothing moved meanwhile.
bool AllQueuesIdle(uint32_t exceptThread);
// Activity is counted only while a watch lives: create it before the first look at
// the count or the queues.
class ActivityWatch {
public:
    ActivityWatch();
    ~ActivityWatch();
    ActivityWatch(const ActivityWatch&) = delete;
    ActivityWatch& operator=(const ActivityWatch&) = delete;

    uint64_t Count() const;
    // Waits until the count moves past seen, or the real time runs out.
    void WaitPast(uint64_t seen, uint32_t realMs) const;
};
uint64_t FirstTimerDueMs();
// Waits for the handle, serving meanwhile what other threads send to this one.
void WaitServingSends(Waitable& done);
// Calls the drop hook for each message (outside every lock).
void DropMessages(const std::vector<Message>& messages);

// A key message taken from a queue, or dropped untaken, moves the key state that
// GetKeyState reports (input.cpp).
void KeyMessageTaken(const Message& message);

} // namespace os::detail
