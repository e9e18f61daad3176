#pragma once

#include "os/gfx/bitmap.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace os {

// A decoded picture: one frame for PNG, JPEG and BMP; for a GIF every frame as it
// shows on screen (earlier frames composed beneath) with its delay. One frame is
// the active one, the frame that "the image" means to its users.
class Image {
public:
    // Null when the bytes are not a picture we can read, are damaged, or are too large.
    static std::unique_ptr<Image> Decode(const uint8_t* data, size_t size);
    static std::unique_ptr<Image> Load(const std::filesystem::path& path);
    // Like Decode, except that a PNG is only checked now and its pixels are decoded when
    // first asked for: a program's art mostly sits unseen, and its encoded form is a
    // tenth of its pixels. Should the pixels then prove damaged, the picture is
    // transparent, of the size its header gives, and `whenDamaged` runs once, on the
    // thread that asked, after the picture is ready (so it may ask for it again).
    static std::unique_ptr<Image> DecodeWhenUsed(
        std::shared_ptr<const std::vector<uint8_t>> bytes, std::function<void()> whenDamaged = {});
    // A single-frame image holding the bitmap.
    static std::unique_ptr<Image> FromBitmap(Bitmap bitmap);

    // A copy with its own active frame that shares the frames (decoded once, by whichever
    // of the two first asks for pixels): a picture shown by many controls is held once.
    std::unique_ptr<Image> Clone() const;

    // Whether another image (a clone, or the one cloned) shares these frames. Any thread;
    // exact when no other thread can be cloning it.
    bool IsShared() const { return m_frames.use_count() > 1; }

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    size_t FrameCount() const { return m_delays.size(); }
    const Bitmap& Frame(size_t index) const { return DecodedFrames().at(index); }
    // Milliseconds: the GIF's delay (hundredths of a second) times 10, 0 for a still picture.
    const std::vector<uint32_t>& FrameDelays() const { return m_delays; }

    size_t ActiveFrame() const { return m_active; }
    // Ignored for an index beyond the last frame.
    void SelectActiveFrame(size_t index);
    const Bitmap& Current() const { return DecodedFrames()[m_active]; }

private:
    // What an image and its clones share: the frames, and until they are decoded the
    // encoded bytes of the picture.
    struct Frames {
        std::mutex lock;
        std::atomic<bool> decoded { true };
        std::shared_ptr<const std::vector<uint8_t>> bytes; // released once decoded
        std::function<void()> whenDamaged; // likewise
        std::vector<Bitmap> frames; // written once: when made, or by the first to decode
    };

    Image() = default;
    // The frames, decoded first if still pending; any thread may ask.
    const std::vector<Bitmap>& DecodedFrames() const;

    int m_width { 0 };
    int m_height { 0 };
    std::shared_ptr<Frames> m_frames { std::make_shared<Frames>() };
    std::vector<uint32_t> m_delays;
    size_t m_active { 0 };
};

// The delays, in hundredths of a second, of the images of a GIF in stream order (0 for an
// image without a graphic control block). Empty when the bytes are not a GIF; a damaged
// stream yields the images before the damage.
std::vector<uint16_t> ReadGifDelays(const uint8_t* data, size_t size);

} // namespace os
