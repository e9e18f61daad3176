#pragma once

// Who answers a system box, chooser or menu: a handler that tests and headless runs
// script, else the one of the display in use. Either may be empty.

#include <mutex>
#include <utility>

namespace os::detail {

template <class Handler> class AnswerHandlers {
public:
    // The handler to ask now: the scripted one first. Called unlocked, since a box
    // blocks its caller, never the other threads.
    Handler Current()
    {
        std::lock_guard hold(m_lock);
        return m_scripted ? m_scripted : m_display;
    }
    // Returns the scripted handler it replaces.
    Handler SetScripted(Handler handler)
    {
        std::lock_guard hold(m_lock);
        std::swap(m_scripted, handler);
        return handler;
    }
    void SetDisplay(Handler handler)
    {
        std::lock_guard hold(m_lock);
        m_display = std::move(handler);
    }

private:
    std::mutex m_lock;
    Handler m_scripted;
    Handler m_display;
};

} // namespace os::detail
