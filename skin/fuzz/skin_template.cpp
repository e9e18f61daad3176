// Reads arbitrary bytes as a template tree (as a received frame, and as the payload of
// a valid frame), then writes what was read and reads that back: nothing may crash or
// read outside the bytes.
#include "skin/elements/element.h"
#include "stream/stream_buffer.h"
#include "stream/tests/stream_helpers.h"

#include <cstdint>
#include <vector>

namespace {

void ReadTree(CRZStreamBuffer& stream)
{
    CSkinElement root;
    if (!root.Deserialize(stream))
        return;
    root.FindByName(u"btn_close");
    CRZStreamBuffer again;
    root.Serialize(again);
    again.Rewind();
    CSkinElement copy;
    copy.Deserialize(again);
    copy.FindByName(u"main_pane");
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
    const std::vector<uint8_t> frame = streamtest::Frame(std::vector<uint8_t>(data, data + size));
    CRZStreamBuffer stream;
    if (stream.Attach(frame.data(), frame.size(), 1))
        ReadTree(stream);
    return 0;
}
