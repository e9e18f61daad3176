#pragma once

#include "os/sync/thread.h"
#include "os/ui/message_queue.h"
#include "os/ui/messages.h"
#include "os/ui/window.h"

#include <functional>
#include <mutex>
#include <vector>

namespace uitest {

// A window handler that records what it receives and answers through a function.
// Like a window class of the program, it destroys its windows that still exist
// when it goes (on their thread).
class Recorder : public os::WindowHandler {
public:
    using Reply = std::function<os::LResult(const os::Message&)>;
    explicit Recorder(Reply reply = {})
        : m_reply(std::move(reply))
    {
    }
    ~Recorder() override
    {
        for (os::WindowId window : Seen(os::kMsgCreate))
            os::DestroyWindow(window);
    }

    os::LResult OnMessage(os::WindowId window, uint32_t message, os::WParam wParam, os::LParam lParam) override
    {
        const os::Message m { window, message, wParam, lParam, 0 };
        {
            std::lock_guard lock(m_lock);
            m_seen.push_back(m);
        }
        return m_reply ? m_reply(m) : 0;
    }

    std::vector<uint32_t> Numbers() const
    {
        std::lock_guard lock(m_lock);
        std::vector<uint32_t> numbers;
        for (const auto& m : m_seen)
            numbers.push_back(m.message);
        return numbers;
    }
    std::vector<os::Message> Seen() const
    {
        std::lock_guard lock(m_lock);
        return m_seen;
    }
    std::vector<os::WindowId> Seen(uint32_t message) const
    {
        std::lock_guard lock(m_lock);
        std::vector<os::WindowId> windows;
        for (const auto& m : m_seen) {
            if (m.message == message)
                windows.push_back(m.window);
        }
        return windows;
    }

private:
    Reply m_reply;
    mutable std::mutex m_lock;
    std::vector<os::Message> m_seen;
};

// Runs the function on a thread of its own, so that each test starts with a fresh
// message queue; returns when the thread has ended.
inline void OnThread(std::function<void()> body)
{
    os::Thread thread;
    if (thread.Start([&] {
            body();
            return 0;
        }))
        thread.Join();
}

// A UI thread: runs the setup (which creates its windows), then a message loop until
// the object goes.
class UiThread {
public:
    explicit UiThread(std::function<void()> setup)
    {
        os::Event ready;
        m_thread.Start([&ready, setup = std::move(setup)] {
            setup();
            ready.Set();
            os::Message message;
            while (os::Get(message))
                os::Dispatch(message);
            return 0;
        });
        ready.Wait();
    }
    ~UiThread()
    {
        os::PostToThread(m_thread.Id(), os::kMsgQuit);
        m_thread.Join();
    }
    uint32_t Id() const { return m_thread.Id(); }

private:
    os::Thread m_thread;
};

// Only the messages of these numbers, in order.
inline std::vector<os::Message> Only(const std::vector<os::Message>& seen, std::vector<uint32_t> numbers)
{
    std::vector<os::Message> kept;
    for (const auto& m : seen) {
        for (uint32_t n : numbers) {
            if (m.message == n)
                kept.push_back(m);
        }
    }
    return kept;
}

inline std::vector<uint32_t> NumbersOf(const std::vector<os::Message>& seen)
{
    std::vector<uint32_t> numbers;
    for (const auto& m : seen)
        numbers.push_back(m.message);
    return numbers;
}

constexpr uint32_t kU1 = os::kMsgUser + 1;
constexpr uint32_t kU2 = os::kMsgUser + 2;
constexpr uint32_t kU3 = os::kMsgUser + 3;

} // namespace uitest
