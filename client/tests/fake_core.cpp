#include "client/tests/fake_core.h"

#include "stream/stream_buffer.h"
#include "testing/test_support.h"

#include <cstring>

namespace {

FakeCore* g_fake = nullptr;

uint32_t FrameLength(const uint8_t* frame)
{
    return (frame[4] | frame[5] << 8 | frame[6] << 16 | static_cast<uint32_t>(frame[7]) << 24) + 12;
}

std::unique_ptr<CRZFunc> ReadRequest(uint32_t code, const uint8_t* frame)
{
    std::unique_ptr<CRZFunc> request = CreateFuncByCode(code);
    CRZStreamBuffer in;
    if (!request || !in.Attach(frame, FrameLength(frame), 1))
        return nullptr;
    request->SetRequest();
    return request->Deserialize(in) ? std::move(request) : nullptr;
}

int FakeCall(uint32_t code, const void* request, void** reply, uint32_t* replyLength)
{
    const int now = ++g_fake->inside;
    int seen = g_fake->maxInside.load();
    while (now > seen && !g_fake->maxInside.compare_exchange_weak(seen, now)) { }
    const auto* frame = static_cast<const uint8_t*>(request);
    g_fake->requests.emplace_back(frame, frame + FrameLength(frame));
    g_fake->codes.push_back(code);
    const int result = g_fake->answer ? g_fake->answer(code, frame, reply, replyLength) : 0;
    --g_fake->inside;
    return result;
}

int FakeFree(void* block)
{
    g_fake->freed.push_back(block);
    return 1;
}

int FakeSetLocale(int)
{
    return g_fake->localeResult;
}
int FakeSetLocaleAndRegion(int, int)
{
    return g_fake->localeResult;
}

} // namespace

FakeCore::FakeCore()
{
    g_fake = this;
    RZCoreApi api;
    api.callRZFunc = FakeCall;
    api.memoryFree = FakeFree;
    api.setLocale = FakeSetLocale;
    api.setLocaleAndRegion = FakeSetLocaleAndRegion;
    SetCoreApi(&api);
}

FakeCore::~FakeCore()
{
    SetCoreApi(nullptr);
    g_fake = nullptr;
}

std::unique_ptr<CRZFunc> FakeCore::Request(size_t n) const
{
    if (n >= requests.size())
        return nullptr;
    return ReadRequest(codes[n], requests[n].data());
}

void FakeCore::ReplyWith(std::function<void(CRZFunc& reply)> fill)
{
    answer = [this, fill](uint32_t code, const uint8_t* frame, void** reply, uint32_t*) {
        std::unique_ptr<CRZFunc> request = ReadRequest(code, frame);
        if (!request)
            return 0;
        request->SetReply();
        fill(*request);
        CRZStreamBuffer out;
        out.Reserve(1024);
        request->Serialize(out);
        const uint8_t* framed = out.Finalize();
        m_reply.assign(framed, framed + out.GetTotalSize());
        std::memcpy(*reply, m_reply.data(), m_reply.size());
        return 1;
    };
}

std::vector<uint8_t> FramedReply(const char* bodyHex)
{
    const std::vector<uint8_t> body = zqtest::FromHex(bodyHex);
    std::vector<uint8_t> payload = zqtest::FromHex("01 01 6f 66");
    auto put32 = [](std::vector<uint8_t>& out, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    put32(payload, static_cast<uint32_t>(body.size()));
    payload.insert(payload.end(), body.begin(), body.end());
    std::vector<uint8_t> frame = zqtest::FromHex("34 ca 1f 00");
    put32(frame, static_cast<uint32_t>(payload.size()));
    frame.insert(frame.end(), payload.begin(), payload.end());
    put32(frame, 0x008A119E);
    return frame;
}
