// Arbitrary event bodies for every event code through the client's event intake, and
// arbitrary bytes as a whole event buffer.
#include "client/core_api.h"
#include "client/event_handler.h"
#include "protocol/event.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

int Freed = 0;
int NoCall(uint32_t, const void*, void**, uint32_t*)
{
    return 0;
}
int CountFree(void*)
{
    ++Freed;
    return 1;
}

class Sink final : public CRZEventHandler { };

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool installed = [] {
        static RZCoreApi api;
        api.callRZFunc = NoCall;
        api.memoryFree = CountFree;
        SetCoreApi(&api);
        return true;
    }();
    (void)installed;
    if (size < 2)
        return 0;
    const auto codes = RZEventCodes();
    const uint32_t code = codes[(data[0] | data[1] << 8) % codes.size()].code;
    const uint8_t* body = data + 2;
    const size_t bodySize = size - 2;

    // The body inside a well-formed frame and 'eo' block.
    std::vector<uint8_t> frame;
    Put32(frame, 0x001FCA34);
    Put32(frame, static_cast<uint32_t>(bodySize + 8));
    Put32(frame, 0x656F0101);
    Put32(frame, static_cast<uint32_t>(bodySize));
    frame.insert(frame.end(), body, body + bodySize);
    Put32(frame, 0x008A119E);

    Sink sink;
    const int before = Freed;
    sink.HandleEventMessage(code, frame.data(), frame.size());
    // The raw bytes as the whole buffer.
    std::vector<uint8_t> raw(body, body + bodySize);
    sink.HandleEventMessage(code, raw.empty() ? nullptr : raw.data(), raw.size());
    if (Freed - before != (raw.empty() ? 1 : 2))
        __builtin_trap(); // every buffer goes back exactly once
    return 0;
}
