#include "client/call_channel.h"

#include "client/core_api.h"
#include "os/base/process.h"
#include "protocol/func.h"
#include "stream/stream_buffer.h"

#include <algorithm>

CRZCallChannel& CRZCallChannel::GetInstance()
{
    static CRZCallChannel* channel = new CRZCallChannel(); // lives until the process ends
    return *channel;
}

CRZCallChannel::CRZCallChannel() = default;

uint32_t CRZCallChannel::CallRZFunc(CRZFunc* request)
{
    if (!request)
        return 0;
    const uint32_t self = os::CurrentThreadId();
    if (m_callingThread.load(std::memory_order_relaxed) == self)
        return 0;

    CRZScopedLock lock(m_lock);
    m_callingThread.store(self, std::memory_order_relaxed);
    struct ClearCaller {
        std::atomic<uint32_t>& thread;
        ~ClearCaller() { thread.store(0, std::memory_order_relaxed); }
    } clearCaller { m_callingThread };

    const RZCoreApi& core = GetCoreApi();
    CRZStreamBuffer stream;
    stream.Reserve(1024);
    request->SetRequest();
    // A request sent again must not report the result of its previous call.
    request->m_result = 0;
    request->Serialize(stream);
    const uint8_t* frame = stream.Finalize();
    uint8_t* const buffer = m_replyBuffer.Data();
    if (!frame || !core.callRZFunc || !buffer)
        return 0;

    // The buffer still holds the previous call's reply: clear its frame header, so that a
    // core that answers 1 without writing leaves nothing that reads as a reply.
    std::fill_n(buffer, kRZStreamHeaderSize, uint8_t { 0 });
    void* reply = buffer;
    uint32_t replyLength = kReplyBufferSize;
    if (core.callRZFunc(request->GetCode(), frame, &reply, &replyLength) != 1)
        return 0;

    const bool ownBlock = reply != buffer;
    // The frame must fit the block it came in: the channel's own buffer, or the length
    // the core gave for a block of its own.
    const size_t available = ownBlock ? replyLength : kReplyBufferSize;
    if (reply && stream.Attach(reply, available, 1)) {
        request->SetReply();
        request->Deserialize(stream);
    }
    const uint32_t result = request->GetResult();
    if (ownBlock && reply && core.memoryFree)
        core.memoryFree(reply);
    if (!ownBlock) {
        // The length the frame claims, damaged or not, bounds what the core wrote.
        const uint64_t written = uint64_t { RZLoad32(buffer + 4) } + kRZStreamFrameExtra;
        if (written > kReplyBytesKept)
            m_replyBuffer.Release(kReplyBytesKept, static_cast<size_t>(std::min<uint64_t>(written, kReplyBufferSize)));
    }
    return result;
}

int CRZCallChannel::MemoryFree(void* block)
{
    const RZCoreApi& core = GetCoreApi();
    return core.memoryFree ? core.memoryFree(block) : 0;
}

int CRZCallChannel::SetVersionFileUrl(const char16_t* url)
{
    const RZCoreApi& core = GetCoreApi();
    return core.setVersionFileUrlW ? core.setVersionFileUrlW(url) : 0;
}

int CRZCallChannel::SetLocale(int locale)
{
    const RZCoreApi& core = GetCoreApi();
    return core.setLocale ? core.setLocale(locale) : 0;
}

int CRZCallChannel::SetLocaleAndRegion(int locale, int region)
{
    const RZCoreApi& core = GetCoreApi();
    return core.setLocaleAndRegion ? core.setLocaleAndRegion(locale, region) : 0;
}

int CRZCallChannel::SetPatchOption(int value)
{
    const RZCoreApi& core = GetCoreApi();
    return core.setPatchOption ? core.setPatchOption(value) : 0;
}

int CRZCallChannel::SetUseFriendModuleOption(int value)
{
    const RZCoreApi& core = GetCoreApi();
    return core.setUseFriendModuleOption ? core.setUseFriendModuleOption(value) : 0;
}

int CRZCallChannel::SetUseQRTOption(int value)
{
    const RZCoreApi& core = GetCoreApi();
    return core.setUseQRTOption ? core.setUseQRTOption(value) : 0;
}
