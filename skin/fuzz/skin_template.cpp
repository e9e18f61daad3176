// Reads arbitrary bytes as a template tree (as a received frame, and as the payload of
// a valid frame), builds the controls the skin engine knows itself (containers and
// guides, whose anchor expressions come from the bytes) and lays them out, then writes
// what was read and reads that back: nothing may crash, hang or read outside the bytes.
#include "skin/ctrl.h"
#include "skin/elements/element.h"
#include "stream/stream_buffer.h"
#include "stream/tests/stream_helpers.h"

#include <cstdint>
#include <vector>

namespace {

void LayOut(CSkinCtrl& control)
{
    CSkinRect rect;
    control.GetRect(rect);
    control.GetChildrenBounds(rect);
    for (const auto& child : control.Children())
        LayOut(*child);
}

void ReadTree(CRZStreamBuffer& stream)
{
    CSkinElement root;
    if (!root.Deserialize(stream))
        return;
    root.FindByName(u"btn_close");

    CSkinCtrl top;
    top.CreateAt(0, 0, 640, 480);
    CSkinCtrl::Attach(root.CreateControl(), top, &root);
    LayOut(top);
    top.HitTest(320, 240, 0);
    top.Destroy();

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
