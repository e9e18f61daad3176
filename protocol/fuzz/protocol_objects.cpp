// Reads arbitrary bytes, as a received frame and as the payload of a valid frame, into
// every request (as a reply, and as a request read back) and every event the factories
// build, then writes each object back out.
#include "protocol/event.h"
#include "protocol/func.h"
#include "stream/tests/stream_helpers.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

void ReadInto(CRZSerializable& object, const uint8_t* frame, size_t size)
{
    CRZStreamBuffer stream;
    if (!stream.Attach(frame, size, 1))
        return;
    object.Deserialize(stream);
    CRZStreamBuffer out;
    object.Serialize(out);
    out.Finalize();
}

void ReadEverything(const uint8_t* frame, size_t size)
{
    for (const RZFuncCodeEntry& entry : RZFuncCodes()) {
        for (uint32_t flag : { 0u, 1u }) {
            if (std::unique_ptr<CRZFunc> func = CreateFuncByCode(entry.code)) {
                func->SetRequestFlag(flag);
                ReadInto(*func, frame, size);
            }
        }
    }
    for (const RZEventCodeEntry& entry : RZEventCodes()) {
        if (std::unique_ptr<CRZEvent> event = CreateEventByCode(entry.code))
            ReadInto(*event, frame, size);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ReadEverything(data, size);
    const std::vector<uint8_t> frame = streamtest::Frame(std::vector<uint8_t>(data, data + size));
    ReadEverything(frame.data(), frame.size());
    return 0;
}
