#include "os/ui/message_loop.h"

#include "os/base/process.h"
#include "os/ui/message_queue.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

namespace os {

namespace {

std::mutex g_loopsLock;
std::unordered_map<uint32_t, MessageLoop*> g_loops;

thread_local int t_runDepth = 0;

template <class T> bool AddTo(std::vector<T*>& list, T* item)
{
    if (!item || std::find(list.begin(), list.end(), item) != list.end())
        return false;
    list.push_back(item);
    return true;
}

// Removal leaves a hole while a call runs, so that the walk in progress stays valid.
template <class T> bool RemoveFrom(std::vector<T*>& list, T* item, bool calling)
{
    auto it = std::find(list.begin(), list.end(), item);
    if (!item || it == list.end())
        return false;
    if (calling)
        *it = nullptr;
    else
        list.erase(it);
    return true;
}

} // namespace

MessageLoop::~MessageLoop()
{
    Unregister(this);
}

template <class T> void MessageLoop::Compact(std::vector<T*>& list, int depth)
{
    if (depth == 0)
        std::erase(list, nullptr);
}

bool MessageLoop::AddMessageFilter(MessageFilter* filter)
{
    return AddTo(m_filters, filter);
}
bool MessageLoop::RemoveMessageFilter(MessageFilter* filter)
{
    return RemoveFrom(m_filters, filter, m_calling > 0);
}
bool MessageLoop::AddIdleHandler(IdleHandler* handler)
{
    return AddTo(m_idleHandlers, handler);
}
bool MessageLoop::RemoveIdleHandler(IdleHandler* handler)
{
    return RemoveFrom(m_idleHandlers, handler, m_calling > 0);
}

bool MessageLoop::PreTranslateMessage(Message& message)
{
    ++m_calling;
    bool consumed = false;
    for (size_t i = m_filters.size(); i-- > 0 && !consumed;) {
        if (m_filters[i])
            consumed = m_filters[i]->PreTranslateMessage(message);
    }
    Compact(m_filters, --m_calling);
    return consumed;
}

bool MessageLoop::OnIdle(int)
{
    ++m_calling;
    bool more = false;
    for (size_t i = 0; i < m_idleHandlers.size(); ++i) {
        if (m_idleHandlers[i] && m_idleHandlers[i]->OnIdle())
            more = true;
    }
    Compact(m_idleHandlers, --m_calling);
    return more;
}

bool MessageLoop::IsIdleMessage(const Message& message)
{
    return message.message != kMsgMouseMove && message.message != kMsgPaint;
}

int MessageLoop::Run()
{
    ++t_runDepth;
    bool idle = true;
    int idleCount = 0;
    Message message;
    for (;;) {
        while (idle && !Peek(message, PeekMode::Keep)) {
            if (!OnIdle(idleCount++))
                idle = false;
        }
        if (!Get(message))
            break;
        if (!PreTranslateMessage(message))
            Dispatch(message);
        if (IsIdleMessage(message)) {
            idle = true;
            idleCount = 0;
        }
    }
    const int code = static_cast<int>(message.wParam);
    if (--t_runDepth > 0)
        PostQuit(code);
    return code;
}

bool MessageLoop::Register(MessageLoop* loop)
{
    if (!loop)
        return false;
    std::lock_guard lock(g_loopsLock);
    return g_loops.emplace(CurrentThreadId(), loop).second;
}

bool MessageLoop::Unregister(MessageLoop* loop)
{
    std::lock_guard lock(g_loopsLock);
    for (auto it = g_loops.begin(); it != g_loops.end(); ++it) {
        if (it->second == loop) {
            g_loops.erase(it);
            return true;
        }
    }
    return false;
}

MessageLoop* MessageLoop::OfThread(uint32_t threadId)
{
    std::lock_guard lock(g_loopsLock);
    auto it = g_loops.find(threadId);
    return it == g_loops.end() ? nullptr : it->second;
}

MessageLoop* MessageLoop::Current()
{
    return OfThread(CurrentThreadId());
}

} // namespace os
