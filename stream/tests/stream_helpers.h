#pragma once

#include "stream/stream_buffer.h"
#include "testing/test_support.h"

#include <string_view>
#include <vector>

namespace streamtest {

inline std::vector<uint8_t> Payload(const CRZStreamBuffer& stream)
{
    if (!stream.GetData())
        return {};
    const uint8_t* begin = stream.GetData() + kRZStreamHeaderSize;
    return std::vector<uint8_t>(begin, begin + stream.GetPayloadLength());
}

// A whole frame around the given payload bytes.
inline std::vector<uint8_t> Frame(const std::vector<uint8_t>& payload)
{
    std::vector<uint8_t> frame(payload.size() + kRZStreamFrameExtra);
    RZStore32(frame.data(), kRZStreamStartMark);
    RZStore32(frame.data() + 4, static_cast<uint32_t>(payload.size()));
    std::copy(payload.begin(), payload.end(), frame.begin() + kRZStreamHeaderSize);
    RZStore32(frame.data() + kRZStreamHeaderSize + payload.size(), kRZStreamEndMark);
    return frame;
}
inline std::vector<uint8_t> Frame(std::string_view payloadHex)
{
    return Frame(zqtest::FromHex(payloadHex));
}

// Reads an attached frame in place; the frame must outlive the stream's reads.
struct Attached {
    explicit Attached(std::vector<uint8_t> bytes)
        : frame(std::move(bytes))
    {
        stream.Attach(frame.data(), frame.size(), 1);
    }
    std::vector<uint8_t> frame;
    CRZStreamBuffer stream;
};

// Refuses every block allocation above `limit` bytes while alive.
class AllocationLimit {
public:
    explicit AllocationLimit(size_t limit)
    {
        s_limit = limit;
        CRZStreamBuffer::SetAllocationHook([](size_t bytes) { return bytes <= s_limit; });
    }
    ~AllocationLimit() { CRZStreamBuffer::SetAllocationHook(nullptr); }
    AllocationLimit(const AllocationLimit&) = delete;
    AllocationLimit& operator=(const AllocationLimit&) = delete;

private:
    static inline size_t s_limit = 0;
};

} // namespace streamtest
