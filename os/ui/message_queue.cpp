#include "os/ui/message_queue.h"

#include "os/base/clock.h"
#include "os/base/process.h"
#include "os/ui/thread_queue.h"
#include "os/ui/window.h"
#include "os/ui/window_registry.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <ctime>
#include <map>
#include <unordered_map>

namespace os {

namespace detail {

namespace {

// Timers fire no faster than this, so that a zero interval cannot starve the thread.
constexpr uint32_t kShortestTimerMs = 10;

std::mutex g_queuesLock;
std::unordered_map<uint32_t, std::shared_ptr<MessageQueue>> g_queues;

std::mutex g_dropHooksLock;
std::map<uint32_t, DropHook> g_dropHooks;

// Ends the thread's os/ services when a thread not started by os::Thread exits.
struct ThreadQueueHolder {
    std::shared_ptr<MessageQueue> queue;
    ~ThreadQueueHolder() { EndThreadServices(); }
};
thread_local ThreadQueueHolder t_holder;
// The same queue for the calls that every message makes: one load, no reference count.
constinit __attribute__((tls_model("initial-exec"))) thread_local MessageQueue* t_queue = nullptr;

// Activity is counted only while someone watches for it (ActivityWatch): a post that
// nobody settles on never touches the count. A watcher registers before it reads the
// count and looks at the queues (under their locks), and a change is made under the same
// queue lock before the watchers are read, so a change the watcher's look missed sees it.
std::atomic<int> g_activityWatchers { 0 };
std::mutex g_activityLock;
std::condition_variable g_activityChanged;
uint64_t g_activity = 0;

void NoteActivity()
{
    if (g_activityWatchers.load() == 0)
        return;
    {
        std::lock_guard lock(g_activityLock);
        ++g_activity;
    }
    g_activityChanged.notify_all();
}

} // namespace

uint32_t MessageTime()
{
    if (IsClockVirtual())
        return TickCount();
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return static_cast<uint32_t>(
        static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1'000'000);
}

MessageQueue::~MessageQueue() = default;

void MessageQueue::Wake()
{
    Notify();
    NoteActivity();
}

void MessageQueue::WakeForSent()
{
    // The owner waits on its queue (Get) or, blocked in a send of its own, on the sent
    // signal: one change wakes it in either.
    Change([this] { m_sentSignal.WakeLocked(); });
    NoteActivity();
}

void MessageQueue::MarkWaiting(bool waiting)
{
    bool starts = false;
    {
        std::lock_guard lock(m_lock);
        starts = waiting && !m_waiting;
        m_waiting = waiting;
    }
    if (starts)
        NoteActivity();
}

bool MessageQueue::IsIdle(bool ownsWindows) const
{
    std::lock_guard lock(m_lock);
    if (m_closed)
        return true;
    if (!m_sent.empty() || !m_posted.empty() || !m_paint.empty())
        return false;
    if (!m_timers.empty()) {
        const uint64_t now = SteadyMs();
        for (const Timer& timer : m_timers) {
            if (timer.dueMs <= now)
                return false;
        }
    }
    return m_waiting || !ownsWindows;
}

bool AllQueuesIdle(uint32_t exceptThread)
{
    std::vector<std::shared_ptr<MessageQueue>> queues;
    {
        std::lock_guard lock(g_queuesLock);
        for (const auto& [thread, queue] : g_queues)
            queues.push_back(queue);
    }
    for (const auto& queue : queues) {
        const bool self = queue->ThreadId() == exceptThread;
        if (!queue->IsIdle(!self && !WindowsOfThread(queue->ThreadId()).empty()))
            return false;
    }
    return true;
}

ActivityWatch::ActivityWatch()
{
    g_activityWatchers.fetch_add(1);
}

ActivityWatch::~ActivityWatch()
{
    g_activityWatchers.fetch_sub(1);
}

uint64_t ActivityWatch::Count() const
{
    std::lock_guard lock(g_activityLock);
    return g_activity;
}

void ActivityWatch::WaitPast(uint64_t seen, uint32_t realMs) const
{
    std::unique_lock lock(g_activityLock);
    g_activityChanged.wait_for(lock, std::chrono::milliseconds(realMs), [&] { return g_activity != seen; });
}

uint64_t FirstTimerDueMs()
{
    std::vector<std::shared_ptr<MessageQueue>> queues;
    {
        std::lock_guard lock(g_queuesLock);
        for (const auto& [thread, queue] : g_queues)
            queues.push_back(queue);
    }
    uint64_t first = UINT64_MAX;
    for (const auto& queue : queues)
        first = std::min(first, queue->FirstTimerDueMs());
    return first;
}

bool MessageQueue::Post(const Message& message, const std::shared_ptr<WindowRecord>& window)
{
    bool first;
    {
        std::lock_guard lock(m_lock);
        if (m_closed || (window && !window->alive))
            return false;
        first = m_posted.empty();
        m_posted.push_back(Posted { message, window });
    }
    // The owner sleeps on its queue only after a look that found no posted message, so
    // only the post that ends such a look has someone to wake.
    if (first)
        Notify();
    NoteActivity();
    return true;
}

bool MessageQueue::Send(SentMessage* sent, const WindowRecord* window)
{
    {
        std::lock_guard lock(m_lock);
        if (m_closed || (window && !window->alive))
            return false;
        m_sent.push_back(sent);
    }
    WakeForSent();
    return true;
}

void MessageQueue::PostQuit(int exitCode)
{
    {
        std::lock_guard lock(m_lock);
        m_quit = true;
        m_quitCode = exitCode;
    }
    Wake();
}

void MessageQueue::Serve(SentMessage* sent)
{
    const Message& m = sent->message;
    auto window = FindWindow(m.window);
    sent->result = window && window->threadId == m_threadId ? CallHandler(*window, m.message, m.wParam, m.lParam) : 0;
    sent->done.Set(); // the sender's stack may unwind from here on
}

SentMessage* MessageQueue::TakeSentLocked()
{
    if (m_sent.empty())
        return nullptr;
    SentMessage* sent = m_sent.front();
    m_sent.pop_front();
    return sent;
}

void MessageQueue::ServeSent()
{
    for (;;) {
        SentMessage* sent;
        {
            std::lock_guard lock(m_lock);
            sent = TakeSentLocked();
        }
        if (!sent)
            return;
        Serve(sent);
    }
}

bool MessageQueue::Next(Message& out, bool remove, bool waitWhenEmpty)
{
    std::unique_lock lock(m_lock);
    while (SentMessage* sent = TakeSentLocked()) {
        lock.unlock();
        Serve(sent);
        lock.lock();
    }
    const bool found = NextLocked(out, remove);
    // Get waits when nothing is there: the thread counts as waiting from this look on,
    // and as busy again from the look that finds something.
    const bool startsWaiting = !found && waitWhenEmpty && !m_waiting;
    if (found || waitWhenEmpty)
        m_waiting = !found;
    lock.unlock();
    if (found && remove)
        KeyMessageTaken(out);
    if (startsWaiting)
        NoteActivity();
    return found;
}

bool MessageQueue::NextLocked(Message& out, bool remove)
{
    if (!m_posted.empty()) {
        Posted& first = m_posted.front();
        out = first.message;
        if (remove) {
            if (first.window)
                m_takenWindow = std::move(first.window);
            m_posted.pop_front();
        }
        return true;
    }
    if (m_quit) {
        out = Message { 0, kMsgQuit, static_cast<WParam>(m_quitCode), 0, MessageTime() };
        if (remove)
            m_quit = false;
        return true;
    }
    if (!m_paint.empty()) {
        out = Message { m_paint.front(), kMsgPaint, 0, 0, MessageTime() };
        if (remove)
            m_paint.erase(m_paint.begin());
        return true;
    }
    if (m_timers.empty())
        return false;
    const uint64_t now = SteadyMs();
    if (Timer* due = DueTimerLocked(now)) {
        out = Message { due->window, kMsgTimer, due->id, 0, static_cast<uint32_t>(now) };
        if (remove)
            due->dueMs = now + due->intervalMs; // no catching up on missed beats
        return true;
    }
    return false;
}

MessageQueue::Timer* MessageQueue::DueTimerLocked(uint64_t now)
{
    Timer* first = nullptr;
    for (Timer& timer : m_timers) {
        if (timer.dueMs <= now && (!first || timer.dueMs < first->dueMs))
            first = &timer;
    }
    return first;
}

bool MessageQueue::TryAcquire()
{
    std::lock_guard lock(m_lock);
    if (!m_sent.empty() || !m_posted.empty() || m_quit || !m_paint.empty())
        return true;
    return !m_timers.empty() && DueTimerLocked(SteadyMs());
}

uint64_t MessageQueue::WakeAtMs() const
{
    std::lock_guard lock(m_lock);
    uint64_t first = UINT64_MAX;
    for (const Timer& timer : m_timers)
        first = std::min(first, timer.dueMs);
    return first;
}

bool MessageQueue::SentSignalImpl::TryAcquire()
{
    std::lock_guard lock(m_queue.m_lock);
    return !m_queue.m_sent.empty();
}

void MessageQueue::Invalidate(const WindowRecord& window)
{
    {
        std::lock_guard lock(m_lock);
        if (!window.alive || std::find(m_paint.begin(), m_paint.end(), window.id) != m_paint.end())
            return;
        m_paint.push_back(window.id);
    }
    Wake();
}

bool MessageQueue::TakePaint(WindowId window)
{
    std::lock_guard lock(m_lock);
    auto it = std::find(m_paint.begin(), m_paint.end(), window);
    if (it == m_paint.end())
        return false;
    m_paint.erase(it);
    return true;
}

bool MessageQueue::SetTimer(const WindowRecord& window, uint32_t id, uint32_t intervalMs)
{
    intervalMs = std::max(intervalMs, kShortestTimerMs);
    const uint64_t due = SteadyMs() + intervalMs;
    {
        std::lock_guard lock(m_lock);
        if (m_closed || !window.alive)
            return false;
        auto it = std::find_if(
            m_timers.begin(), m_timers.end(), [&](const Timer& t) { return t.window == window.id && t.id == id; });
        if (it != m_timers.end()) {
            it->intervalMs = intervalMs;
            it->dueMs = due;
        } else {
            m_timers.push_back(Timer { window.id, id, intervalMs, due });
        }
    }
    Wake(); // a wait in progress may now have to end sooner
    return true;
}

bool MessageQueue::KillTimer(WindowId window, uint32_t id)
{
    std::lock_guard lock(m_lock);
    auto it = std::find_if(
        m_timers.begin(), m_timers.end(), [&](const Timer& t) { return t.window == window && t.id == id; });
    if (it == m_timers.end())
        return false;
    m_timers.erase(it);
    return true;
}

const WindowRecord* MessageQueue::TakenWindow(WindowId id) const
{
    // A window of this thread that is neither destroyed nor being destroyed is the one
    // the window table holds under its id.
    const WindowRecord* window = m_takenWindow.get();
    return window && window->id == id && !window->destroying && window->alive ? window : nullptr;
}

void MessageQueue::DropWindow(WindowRecord& window)
{
    std::vector<Message> dropped;
    {
        std::lock_guard lock(m_lock);
        window.alive = false;
        if (m_takenWindow.get() == &window)
            m_takenWindow.reset();
        auto kept = std::stable_partition(
            m_posted.begin(), m_posted.end(), [&](const Posted& p) { return p.message.window != window.id; });
        for (auto it = kept; it != m_posted.end(); ++it)
            dropped.push_back(it->message);
        m_posted.erase(kept, m_posted.end());
        std::erase(m_paint, window.id);
        std::erase_if(m_timers, [&](const Timer& t) { return t.window == window.id; });
    }
    DropMessages(dropped);
}

void MessageQueue::Close()
{
    std::deque<SentMessage*> sent;
    std::vector<Message> dropped;
    {
        std::lock_guard lock(m_lock);
        m_closed = true;
        sent.swap(m_sent);
        for (const Posted& posted : m_posted)
            dropped.push_back(posted.message);
        m_posted.clear();
        m_takenWindow.reset();
        m_postTarget.reset();
        m_paint.clear();
        m_timers.clear();
        m_quit = false;
    }
    for (SentMessage* message : sent) {
        message->result = 0;
        message->done.Set();
    }
    DropMessages(dropped);
}

std::shared_ptr<MessageQueue> CurrentQueue()
{
    if (!t_holder.queue) {
        auto queue = std::make_shared<MessageQueue>(CurrentThreadId());
        {
            std::lock_guard lock(g_queuesLock);
            g_queues[queue->ThreadId()] = queue;
        }
        t_queue = queue.get();
        t_holder.queue = std::move(queue);
    }
    return t_holder.queue;
}

MessageQueue& ThisQueue()
{
    if (!t_queue)
        CurrentQueue();
    return *t_queue;
}

std::shared_ptr<MessageQueue> QueueOfThread(uint32_t threadId)
{
    std::lock_guard lock(g_queuesLock);
    auto it = g_queues.find(threadId);
    return it == g_queues.end() ? nullptr : it->second;
}

void DropMessages(const std::vector<Message>& messages)
{
    for (const Message& message : messages) {
        KeyMessageTaken(message);
        if (message.message == kMsgRunPosted) {
            delete reinterpret_cast<std::function<void()>*>(message.lParam);
            continue;
        }
        DropHook hook;
        {
            std::lock_guard lock(g_dropHooksLock);
            auto it = g_dropHooks.find(message.message);
            if (it == g_dropHooks.end())
                continue;
            hook = it->second;
        }
        hook(message);
    }
}

void WaitServingSends(Waitable& done)
{
    MessageQueue& mine = ThisQueue();
    Waitable* handles[] = { &done, &mine.SentSignal() };
    // Whoever we wait for may be sending to us meanwhile: serve it, or both would stand still.
    while (WaitAny(handles, kInfinite) != 0)
        mine.ServeSent();
}

Waitable* CurrentThreadQueue()
{
    return &ThisQueue();
}

void EndThreadServices()
{
    std::shared_ptr<MessageQueue> queue = t_holder.queue;
    if (!queue)
        return;
    for (WindowId window : WindowsOfThread(queue->ThreadId()))
        DestroyWindow(window);
    queue->Close();
    {
        std::lock_guard lock(g_queuesLock);
        auto it = g_queues.find(queue->ThreadId());
        if (it != g_queues.end() && it->second == queue)
            g_queues.erase(it);
    }
    t_queue = nullptr;
    t_holder.queue.reset();
}

} // namespace detail

bool Post(WindowId window, uint32_t message, WParam wParam, LParam lParam)
{
    const Message m { window, message, wParam, lParam, detail::MessageTime() };
    if (window == 0)
        return detail::ThisQueue().Post(m, nullptr);
    // The window this thread posted to last needs no look-up in the window table; a post
    // that its record refuses (the window is gone) looks the window up again.
    detail::MessageQueue* mine = detail::t_queue;
    if (mine) {
        const auto& target = mine->PostTarget();
        if (target && target->id == window && target->queue->Post(m, target))
            return true;
    }
    auto record = detail::FindWindow(window);
    if (!record || (mine && record == mine->PostTarget()))
        return false;
    if (mine)
        mine->PostTarget() = record;
    return record->queue->Post(m, record);
}

bool PostToThread(uint32_t threadId, uint32_t message, WParam wParam, LParam lParam)
{
    auto queue = detail::QueueOfThread(threadId);
    return queue && queue->Post(Message { 0, message, wParam, lParam, detail::MessageTime() }, nullptr);
}

LResult Send(WindowId window, uint32_t message, WParam wParam, LParam lParam)
{
    auto record = detail::FindWindow(window);
    if (!record)
        return 0;
    if (record->threadId == CurrentThreadId())
        return detail::CallHandler(*record, message, wParam, lParam);

    detail::SentMessage sent;
    sent.message = Message { window, message, wParam, lParam, detail::MessageTime() };
    if (!record->queue->Send(&sent, record.get()))
        return 0;
    detail::WaitServingSends(sent.done);
    return sent.result;
}

void PostQuit(int exitCode)
{
    detail::ThisQueue().PostQuit(exitCode);
}

bool Get(Message& out)
{
    detail::MessageQueue& queue = detail::ThisQueue();
    while (!queue.Next(out, true, true))
        WaitAny({}, kInfinite, true);
    return out.message != kMsgQuit;
}

bool Peek(Message& out, PeekMode mode)
{
    return detail::ThisQueue().Next(out, mode == PeekMode::Remove, false);
}

LResult Dispatch(const Message& message)
{
    if (message.window == 0) {
        // A task posted to the thread runs here; other thread messages are the taker's.
        if (message.message != detail::kMsgRunPosted)
            return 0;
        std::unique_ptr<std::function<void()>> function(reinterpret_cast<std::function<void()>*>(message.lParam));
        (*function)();
        return 1;
    }
    // The message Get or Peek just took carries its window's record.
    const detail::MessageQueue* queue = detail::t_queue;
    if (const detail::WindowRecord* taken = queue ? queue->TakenWindow(message.window) : nullptr)
        return detail::CallHandler(*taken, message.message, message.wParam, message.lParam);
    auto record = detail::FindWindow(message.window);
    if (!record) {
        detail::DropMessages({ message });
        return 0;
    }
    if (record->threadId != CurrentThreadId())
        return 0;
    return detail::CallHandler(*record, message.message, message.wParam, message.lParam);
}

void SetDropHook(uint32_t message, DropHook hook)
{
    std::lock_guard lock(detail::g_dropHooksLock);
    if (hook)
        detail::g_dropHooks[message] = std::move(hook);
    else
        detail::g_dropHooks.erase(message);
}

int WaitAnyOrMessage(std::span<Waitable* const> handles, uint32_t timeoutMs)
{
    detail::MessageQueue& mine = detail::ThisQueue();
    mine.MarkWaiting(true);
    const int result = WaitAny(handles, timeoutMs, true);
    mine.MarkWaiting(false);
    return result;
}

int WaitServingSends(std::span<Waitable* const> handles, uint32_t timeoutMs)
{
    if (handles.size() >= kMaxWaitHandles)
        return kWaitFailed;
    detail::MessageQueue& mine = detail::ThisQueue();
    std::vector<Waitable*> all(handles.begin(), handles.end());
    all.push_back(&mine.SentSignal());
    const uint64_t start = SteadyMs();
    for (;;) {
        uint32_t left = timeoutMs;
        if (timeoutMs != kInfinite) {
            const uint64_t spent = SteadyMs() - start;
            left = spent >= timeoutMs ? 0 : static_cast<uint32_t>(timeoutMs - spent);
        }
        mine.MarkWaiting(true);
        const int result = WaitAny(all, left);
        mine.MarkWaiting(false);
        if (result != static_cast<int>(handles.size()))
            return result;
        mine.ServeSent();
    }
}

} // namespace os
