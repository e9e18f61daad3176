#pragma once

#include "stream/serializable.h"
#include "stream/stream_buffer.h"
#include "testing/test_support.h"

#include <string>
#include <string_view>
#include <vector>

namespace prototest {

inline std::string Hex(std::string_view hex)
{
    return zqtest::ToHex(zqtest::FromHex(hex));
}

inline std::vector<uint8_t> PayloadOf(const CRZStreamBuffer& stream)
{
    const uint8_t* begin = stream.GetData() + kRZStreamHeaderSize;
    return std::vector<uint8_t>(begin, begin + stream.GetPayloadLength());
}

// The object written alone into a fresh stream: its payload as hex.
inline std::string Written(CRZSerializable& object)
{
    CRZStreamBuffer stream;
    object.Serialize(stream);
    return zqtest::ToHex(PayloadOf(stream));
}

// A received frame around the given payload, read in place.
struct Received {
    explicit Received(std::string_view payloadHex)
        : Received(zqtest::FromHex(payloadHex))
    {
    }
    explicit Received(const std::vector<uint8_t>& payload)
        : frame(payload.size() + kRZStreamFrameExtra)
    {
        RZStore32(frame.data(), kRZStreamStartMark);
        RZStore32(frame.data() + 4, static_cast<uint32_t>(payload.size()));
        std::copy(payload.begin(), payload.end(), frame.begin() + kRZStreamHeaderSize);
        RZStore32(frame.data() + kRZStreamHeaderSize + payload.size(), kRZStreamEndMark);
        stream.Attach(frame.data(), frame.size(), 1);
    }
    std::vector<uint8_t> frame;
    CRZStreamBuffer stream;
};

// A request read from a reply body (flag clear).
template <class Func> int ReadReply(Func& func, std::string_view payloadHex)
{
    Received reply(payloadHex);
    func.SetReply();
    return func.Deserialize(reply.stream);
}

} // namespace prototest
