// Reads arbitrary bytes as a template tree (as a received frame, and as the payload of
// a valid frame), then writes what was read and reads it back: nothing may crash or
// read outside the bytes, and a tree that was read must survive its own round trip.
#include "skin/elements/element.h"
#include "stream/stream_buffer.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

size_t CountElements(const CSkinElement& element)
{
    size_t count = 1;
    for (const auto& child : element.Children())
        count += CountElements(*child);
    return count;
}

void ReadTree(CRZStreamBuffer& stream)
{
    CSkinElement root;
    root.SetFlag(1);
    if (!root.Deserialize(stream))
        return;
    root.FindByName(u"btn_close");
    CRZStreamBuffer again;
    root.Serialize(again);
    again.Rewind();
    CSkinElement copy;
    copy.Deserialize(again);
    if (CountElements(copy) != CountElements(root))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    {
        CRZStreamBuffer stream;
        if (stream.Attach(data, size, 1))
            ReadTree(stream);
    }
    std::vector<uint8_t> frame(size + kRZStreamFrameExtra);
    RZStore32(frame.data(), kRZStreamStartMark);
    RZStore32(frame.data() + 4, static_cast<uint32_t>(size));
    std::copy(data, data + size, frame.begin() + kRZStreamHeaderSize);
    RZStore32(frame.data() + kRZStreamHeaderSize + size, kRZStreamEndMark);
    CRZStreamBuffer stream;
    if (stream.Attach(frame.data(), frame.size(), 1))
        ReadTree(stream);
    return 0;
}
