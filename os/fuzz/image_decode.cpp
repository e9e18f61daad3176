// Picture bytes come from "data.rsc" and from peers (emoticons, avatars): decoding them
// must fail cleanly, never crash or read out of bounds.
#include "os/gfx/image.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    (void)os::ReadGifDelays(data, size);
    if (auto image = os::Image::Decode(data, size)) {
        // Every frame must be whole and readable.
        for (size_t i = 0; i < image->FrameCount(); ++i) {
            const os::Bitmap& frame = image->Frame(i);
            volatile uint32_t sink = frame.PixelAt(frame.Width() - 1, frame.Height() - 1);
            (void)sink;
        }
    }
    return 0;
}
