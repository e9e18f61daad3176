// Arbitrary bytes as a world file's text, and as a request of any code in a whole
// frame, answered by the stand-in core; every reply block is given back.
#include "client/core_api.h"
#include "core/test_controls.h"
#include "core/world.h"
#include "stream/stream_buffer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    if (data[0] == 'w') {
        RZWorld world;
        std::string error;
        ParseRZWorld(std::string(reinterpret_cast<const char*>(data + 1), size - 1), world, error);
        return 0;
    }
    if (size < 5)
        return 0;
    // A request of the code in bytes 1 to 4 whose payload is the rest.
    const uint32_t code = RZLoad32(data + 1);
    const size_t payload = size - 5;
    std::vector<uint8_t> frame(payload + kRZStreamFrameExtra);
    RZStore32(frame.data(), kRZStreamStartMark);
    RZStore32(frame.data() + 4, static_cast<uint32_t>(payload));
    std::copy(data + 5, data + size, frame.begin() + kRZStreamHeaderSize);
    RZStore32(frame.data() + kRZStreamHeaderSize + payload, kRZStreamEndMark);
    std::vector<uint8_t> offered(64);
    void* reply = offered.data();
    uint32_t length = static_cast<uint32_t>(offered.size());
    if (RZCO_CallRZFunc(code, frame.data(), &reply, &length) == 1 && reply != offered.data())
        RZCO_MemoryFree(reply);
    zqcore::WaitIdle();
    return 0;
}
