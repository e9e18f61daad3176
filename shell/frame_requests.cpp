#include "shell/frame_requests.h"

namespace {

std::atomic<uint32_t> g_mainThreadId { 0 };

} // namespace

void RZFrameAnswer::Answer(int32_t result)
{
    if (m_claimed.exchange(true))
        return;
    // Stored before it is told: whoever sees the answer reads its result.
    m_result.store(result);
    m_answered.store(true);
    m_done.Set();
}

void SetMainThreadId(uint32_t threadId)
{
    g_mainThreadId.store(threadId);
}

uint32_t GetMainThreadId()
{
    return g_mainThreadId.load();
}
