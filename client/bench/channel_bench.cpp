// Request round trips through the call channel to an in-process core that answers from
// a prepared reply, so the figure is the channel's own framing, writing and reading.
#include "client/call_channel.h"
#include "client/core_api.h"
#include "protocol/login_requests.h"
#include "stream/stream_buffer.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <vector>

namespace {

std::vector<uint8_t> g_reply;

int AnswerFromTemplate(uint32_t, const void*, void** reply, uint32_t*)
{
    std::memcpy(*reply, g_reply.data(), g_reply.size());
    return 1;
}

void BM_LoginAuthRoundTrip(benchmark::State& state)
{
    CRZLoginAuthFunc answer;
    answer.SetReply();
    answer.m_result = 1;
    answer.m_authResult = 0;
    CRZStreamBuffer stream;
    stream.Reserve(1024);
    answer.Serialize(stream);
    const uint8_t* frame = stream.Finalize();
    g_reply.assign(frame, frame + stream.GetTotalSize());

    RZCoreApi api;
    api.callRZFunc = AnswerFromTemplate;
    SetCoreApi(&api);
    for (auto _ : state) {
        CRZLoginAuthFunc request(u"demo", u"password", 0, u"", 0);
        benchmark::DoNotOptimize(CRZCallChannel::GetInstance().CallRZFunc(&request));
    }
    SetCoreApi(nullptr);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LoginAuthRoundTrip);

} // namespace
