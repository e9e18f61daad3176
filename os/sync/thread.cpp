#include "os/sync/thread.h"

#include "os/base/process.h"

#include <thread>

namespace os {

struct Thread::State final : Waitable {
    std::thread thread;
    uint32_t id { 0 };
    int exitCode { kStillActive }; // guarded by the wait lock, like done
    bool done { false };

    void Finish(int code)
    {
        Change([&] {
            exitCode = code;
            done = true;
        });
    }
    bool IsDone() const
    {
        return Inspect([this] { return done; });
    }
    int Code() const
    {
        return Inspect([this] { return exitCode; });
    }

private:
    bool TryAcquire() override { return done; }
};

Thread::~Thread()
{
    if (!m_state)
        return;
    if (!m_state->thread.joinable())
        return;
    if (m_state->IsDone())
        m_state->thread.join();
    else
        m_state->thread.detach(); // the state lives on with the thread
}

bool Thread::Start(std::function<int()> body)
{
    if (m_state || !body)
        return false;
    auto state = std::make_shared<State>();
    Event started;
    try {
        state->thread = std::thread([state, body = std::move(body), &started]() mutable {
            state->id = CurrentThreadId();
            started.Set();
            const int code = body();
            body = nullptr; // whatever the function captured goes before the handle is signalled
            detail::EndThreadServices();
            state->Finish(code);
        });
    } catch (const std::system_error&) {
        return false;
    }
    started.Wait();
    m_state = std::move(state);
    return true;
}

Waitable* Thread::Handle() const
{
    return m_state.get();
}
uint32_t Thread::Id() const
{
    return m_state ? m_state->id : 0;
}
bool Thread::IsFinished() const
{
    return m_state && m_state->IsDone();
}
int Thread::ExitCode() const
{
    return m_state ? m_state->Code() : kStillActive;
}

int Thread::Join()
{
    if (!m_state)
        return kStillActive;
    m_state->Wait();
    if (m_state->thread.joinable())
        m_state->thread.join(); // it has only its last steps left
    return m_state->Code();
}

} // namespace os
