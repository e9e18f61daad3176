#pragma once

#include "os/ui/messages.h"

#include <cstdint>
#include <vector>

namespace os {

// Sees each message before it is dispatched; true consumes it.
class MessageFilter {
public:
    virtual ~MessageFilter() = default;
    virtual bool PreTranslateMessage(Message& message) = 0;
};

// Runs when the loop's queue has run empty; true asks to be called again while
// it stays empty.
class IdleHandler {
public:
    virtual ~IdleHandler() = default;
    virtual bool OnIdle() = 0;
};

// A thread's message loop: takes messages until the quit, offers each to the
// filters (the one added last first), dispatches what none consumed, and runs the
// idle handlers (in the order added) whenever the queue has run empty after a
// message that counts as activity. Filters and handlers may be added and removed
// from inside the loop's own calls.
class MessageLoop {
public:
    MessageLoop() = default;
    virtual ~MessageLoop();
    MessageLoop(const MessageLoop&) = delete;
    MessageLoop& operator=(const MessageLoop&) = delete;

    bool AddMessageFilter(MessageFilter* filter);
    bool RemoveMessageFilter(MessageFilter* filter);
    bool AddIdleHandler(IdleHandler* handler);
    bool RemoveIdleHandler(IdleHandler* handler);

    // Runs until the quit and returns its code. A loop running inside another on
    // the same thread puts the quit back, so that the outer loop ends as well.
    int Run();

    // One loop per thread may be registered, for code that must reach the loop of
    // the thread it runs on (to add a filter, say).
    static bool Register(MessageLoop* loop); // for the calling thread
    static bool Unregister(MessageLoop* loop);
    static MessageLoop* OfThread(uint32_t threadId);
    static MessageLoop* Current();

protected:
    virtual bool PreTranslateMessage(Message& message);
    virtual bool OnIdle(int idleCount);
    // Mouse moves and paints do not end an idle period.
    static bool IsIdleMessage(const Message& message);

private:
    template <class T> static void Compact(std::vector<T*>& list, int depth);

    std::vector<MessageFilter*> m_filters; // removed entries are null until no call runs
    std::vector<IdleHandler*> m_idleHandlers;
    int m_calling { 0 };
};

} // namespace os
