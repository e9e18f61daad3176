#include "os/gfx/image.h"

#include "os/base/atomic_file.h"

// The animation iterator still takes GTimeVal.
#define GLIB_DISABLE_DEPRECATION_WARNINGS
#define GDK_PIXBUF_DISABLE_DEPRECATION_WARNINGS
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cstring>

namespace os {

namespace {

// Pictures above these sizes are refused rather than decoded: skin art and GIF
// emoticons are small, and a forged header must not make us allocate gigabytes.
constexpr int64_t kMaxSide = 16384;
constexpr int64_t kMaxPixels = 16 * 1024 * 1024; // one frame
constexpr int64_t kMaxAllPixels = 64 * 1024 * 1024; // every frame together

struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T> using ObjectPtr = std::unique_ptr<T, ObjectUnref>;

struct SizeCheck {
    bool tooLarge { false };
};

void OnSizePrepared(GdkPixbufLoader* loader, int width, int height, gpointer data)
{
    auto* check = static_cast<SizeCheck*>(data);
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide || int64_t(width) * height > kMaxPixels) {
        check->tooLarge = true;
        // Loaders that can scale then decode a single pixel, which we throw away.
        gdk_pixbuf_loader_set_size(loader, 1, 1);
    }
}

Bitmap ToBitmap(const GdkPixbuf* pixbuf)
{
    const int width = gdk_pixbuf_get_width(pixbuf);
    const int height = gdk_pixbuf_get_height(pixbuf);
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    if (gdk_pixbuf_get_bits_per_sample(pixbuf) != 8 || gdk_pixbuf_get_colorspace(pixbuf) != GDK_COLORSPACE_RGB
        || (channels != 3 && channels != 4))
        return {};
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    const guint8* pixels = gdk_pixbuf_read_pixels(pixbuf);
    Bitmap bitmap(width, height);
    for (int y = 0; y < bitmap.Height(); ++y) {
        const guint8* src = pixels + size_t(y) * size_t(stride);
        uint32_t* dst = bitmap.Row(y);
        for (int x = 0; x < width; ++x, src += channels) {
            const uint8_t a = channels == 4 ? src[3] : 255;
            dst[x] = Premultiply(MakeArgb(a, src[0], src[1], src[2]));
        }
    }
    return bitmap;
}

// Walks the GIF's blocks as the image library's loader reads them; calls onImage(delay,
// width, height, whole) for each image whose descriptor is there, whole when its data is
// too. Returns false when the bytes are not a GIF.
template <typename OnImage> bool WalkGif(const uint8_t* data, size_t size, OnImage onImage)
{
    if (size < 13 || data[0] != 'G' || data[1] != 'I' || data[2] != 'F')
        return false;
    size_t pos = 13;
    if (data[10] & 0x80)
        pos += 3u << ((data[10] & 7) + 1);
    // Skips a chain of data sub-blocks; false when it runs past the end.
    auto skipSubBlocks = [&]() {
        while (pos < size) {
            const uint8_t length = data[pos++];
            if (length == 0)
                return true;
            pos += length;
        }
        return false;
    };
    uint16_t pendingDelay = 0;
    while (pos < size) {
        const uint8_t introducer = data[pos++];
        if (introducer == 0x21) {
            if (pos >= size)
                break;
            const uint8_t label = data[pos++];
            if (label == 0xF9 && pos + 4 < size && data[pos] >= 4)
                pendingDelay = uint16_t(data[pos + 2] | (data[pos + 3] << 8));
            if (!skipSubBlocks())
                break;
        } else if (introducer == 0x2C) {
            if (pos + 9 > size)
                break;
            const int width = data[pos + 4] | (data[pos + 5] << 8);
            const int height = data[pos + 6] | (data[pos + 7] << 8);
            const uint8_t flags = data[pos + 8];
            pos += 9;
            if (flags & 0x80)
                pos += 3u << ((flags & 7) + 1);
            pos += 1; // LZW minimum code size
            // The loader takes a frame's size before its data has come: a frame cut short
            // is seen, though not shown.
            const bool whole = pos <= size && skipSubBlocks();
            onImage(pendingDelay, width, height, whole);
            if (!whole)
                break;
            pendingDelay = 0;
        } else if (introducer == 0x3B) {
            break; // the trailer
        }
        // Any other byte between blocks is skipped, as the loader skips it.
    }
    return true;
}

bool FitsLimits(int64_t width, int64_t height)
{
    return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide && width * height <= kMaxPixels;
}

// Deflate turns one byte into at most this many: a 258-byte match coded in two bits.
constexpr int64_t kMaxDeflateRatio = 1032;

// Whether a PNG's pixels, as its header describes them, could come out of so few bytes:
// a damaged header that claims a large picture must not make us allocate for it.
bool PngFitsItsBytes(const uint8_t* data, size_t size, int64_t width, int64_t height)
{
    int64_t channels = 1; // grey, or palette indexes
    switch (data[25]) {
    case 2: channels = 3; break; // RGB
    case 4: channels = 2; break; // grey and alpha
    case 6: channels = 4; break; // RGBA
    default: break;
    }
    const int64_t bitsPerPixel = channels * std::max<int64_t>(1, data[24]);
    const int64_t rowBytes = 1 + (width * bitsPerPixel + 7) / 8; // the filter byte first
    return height * rowBytes <= kMaxDeflateRatio * static_cast<int64_t>(size);
}

uint32_t BigEndian32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}
uint32_t LittleEndian32(const uint8_t* p)
{
    return (uint32_t(p[3]) << 24) | (p[2] << 16) | (p[1] << 8) | p[0];
}

// The JPEG's size from its first start-of-frame segment; false when there is none.
bool JpegSize(const uint8_t* data, size_t size, int64_t& width, int64_t& height)
{
    size_t pos = 2;
    while (pos + 4 <= size) {
        if (data[pos] != 0xFF)
            return false;
        const uint8_t marker = data[pos + 1];
        if (marker == 0xFF) { // fill byte
            ++pos;
            continue;
        }
        const size_t length = (size_t(data[pos + 2]) << 8) | data[pos + 3];
        const bool startOfFrame
            = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (startOfFrame) {
            if (pos + 9 > size)
                return false;
            height = (int64_t(data[pos + 5]) << 8) | data[pos + 6];
            width = (int64_t(data[pos + 7]) << 8) | data[pos + 8];
            return true;
        }
        if (marker == 0xD9 || marker == 0xDA || length < 2)
            return false; // end of image, or scan data before any frame header
        pos += 2 + length;
    }
    return false;
}

// Only the formats the program uses are read, each by its own loader, and only after the
// size its header claims has been checked: a forged header must not make a loader
// allocate gigabytes.
const char* SniffFormat(const uint8_t* data, size_t size)
{
    int64_t width = 0, height = 0;
    if (size >= 24 && std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0) {
        width = BigEndian32(data + 16);
        height = BigEndian32(data + 20);
        return FitsLimits(width, height) && size >= 26 && PngFitsItsBytes(data, size, width, height) ? "png" : nullptr;
    }
    if (size >= 13 && std::memcmp(data, "GIF8", 4) == 0) {
        width = data[6] | (data[7] << 8);
        height = data[8] | (data[9] << 8);
        if (!FitsLimits(width, height))
            return nullptr;
        // Every frame becomes a picture of the whole screen.
        bool fits = true;
        int64_t frames = 0;
        WalkGif(data, size, [&](uint16_t, int w, int h, bool) {
            // A frame without rows or columns is damage too, which the loader must not
            // meet: it complains of it on the log.
            fits = fits && FitsLimits(w, h);
            ++frames;
        });
        return fits && frames * width * height <= kMaxAllPixels ? "gif" : nullptr;
    }
    if (size >= 26 && data[0] == 'B' && data[1] == 'M') {
        // The loader buffers the whole info header and everything up to the pixel data:
        // both must lie inside the bytes we have.
        const uint32_t pixelOffset = LittleEndian32(data + 10);
        const uint32_t header = LittleEndian32(data + 14);
        if (pixelOffset > size || header > size - 14)
            return nullptr;
        // So must the palette, which has at most 256 entries.
        if (header >= 40 && LittleEndian32(data + 46) > 256)
            return nullptr;
        if (header == 12) { // the old core header: 16-bit sizes
            width = data[18] | (data[19] << 8);
            height = data[20] | (data[21] << 8);
        } else {
            width = int32_t(LittleEndian32(data + 18));
            height = int32_t(LittleEndian32(data + 22));
            height = height < 0 ? -height : height; // top-down rows
        }
        return FitsLimits(width, height) ? "bmp" : nullptr;
    }
    if (size >= 4 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
        return JpegSize(data, size, width, height) && FitsLimits(width, height) ? "jpeg" : nullptr;
    return nullptr;
}

} // namespace

std::vector<uint16_t> ReadGifDelays(const uint8_t* data, size_t size)
{
    std::vector<uint16_t> delays;
    WalkGif(data, size, [&](uint16_t delay, int, int, bool whole) {
        if (whole)
            delays.push_back(delay);
    });
    return delays;
}

std::unique_ptr<Image> Image::Decode(const uint8_t* data, size_t size)
{
    const char* format = data ? SniffFormat(data, size) : nullptr;
    if (!format)
        return nullptr;
    ObjectPtr<GdkPixbufLoader> loader(gdk_pixbuf_loader_new_with_type(format, nullptr));
    if (!loader)
        return nullptr;
    SizeCheck check;
    g_signal_connect(loader.get(), "size-prepared", G_CALLBACK(OnSizePrepared), &check);
    GError* error = nullptr;
    const bool written = gdk_pixbuf_loader_write(loader.get(), data, size, &error);
    if (error) {
        g_error_free(error);
        error = nullptr;
    }
    // Close even after a failed write, so that the loader releases its state quietly.
    const bool closed = gdk_pixbuf_loader_close(loader.get(), &error);
    if (error)
        g_error_free(error);
    if (!written || !closed || check.tooLarge)
        return nullptr;

    GdkPixbufAnimation* animation = gdk_pixbuf_loader_get_animation(loader.get());
    if (!animation)
        return nullptr;
    const int width = gdk_pixbuf_animation_get_width(animation);
    const int height = gdk_pixbuf_animation_get_height(animation);
    if (width <= 0 || height <= 0 || int64_t(width) * height > kMaxPixels)
        return nullptr;

    std::unique_ptr<Image> image(new Image);
    const std::vector<uint16_t> gifDelays = ReadGifDelays(data, size);
    if (gdk_pixbuf_animation_is_static_image(animation) || gifDelays.size() < 2) {
        GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());
        if (!pixbuf)
            return nullptr;
        image->m_frames->frames.push_back(ToBitmap(pixbuf));
        image->m_delays.push_back(gifDelays.empty() ? 0 : uint32_t(gifDelays[0]) * 10);
    } else {
        // Step through the animation's own timeline (it lengthens very short delays) to
        // just after the start of each frame; the delays we report are the file's.
        GTimeVal start { 0, 0 };
        ObjectPtr<GdkPixbufAnimationIter> iter(gdk_pixbuf_animation_get_iter(animation, &start));
        int64_t frameStartMs = 0;
        for (size_t i = 0; i < gifDelays.size(); ++i) {
            const int64_t at = frameStartMs + 1;
            GTimeVal now { glong(at / 1000), glong((at % 1000) * 1000) };
            gdk_pixbuf_animation_iter_advance(iter.get(), &now);
            GdkPixbuf* pixbuf = gdk_pixbuf_animation_iter_get_pixbuf(iter.get());
            if (!pixbuf)
                return nullptr;
            image->m_frames->frames.push_back(ToBitmap(pixbuf));
            image->m_delays.push_back(uint32_t(gifDelays[i]) * 10);
            frameStartMs += std::max(gdk_pixbuf_animation_iter_get_delay_time(iter.get()), 2);
        }
    }
    for (const Bitmap& frame : image->m_frames->frames)
        if (frame.IsEmpty())
            return nullptr;
    image->m_width = image->m_frames->frames.front().Width();
    image->m_height = image->m_frames->frames.front().Height();
    return image;
}

std::unique_ptr<Image> Image::DecodeWhenUsed(
    std::shared_ptr<const std::vector<uint8_t>> bytes, std::function<void()> whenDamaged)
{
    if (!bytes)
        return nullptr;
    const char* format = SniffFormat(bytes->data(), bytes->size());
    if (!format || std::strcmp(format, "png") != 0)
        return Decode(bytes->data(), bytes->size());
    std::unique_ptr<Image> image(new Image);
    image->m_width = static_cast<int>(BigEndian32(bytes->data() + 16));
    image->m_height = static_cast<int>(BigEndian32(bytes->data() + 20));
    image->m_delays.push_back(0);
    image->m_frames->bytes = std::move(bytes);
    image->m_frames->whenDamaged = std::move(whenDamaged);
    image->m_frames->decoded.store(false, std::memory_order_relaxed);
    return image;
}

const std::vector<Bitmap>& Image::DecodedFrames() const
{
    Frames& shared = *m_frames;
    if (shared.decoded.load(std::memory_order_acquire))
        return shared.frames;
    std::function<void()> damaged;
    {
        std::lock_guard<std::mutex> hold(shared.lock);
        if (!shared.decoded.load(std::memory_order_relaxed)) {
            const std::vector<uint8_t>& bytes = *shared.bytes;
            std::unique_ptr<Image> decoded = Decode(bytes.data(), bytes.size());
            if (decoded && decoded->m_width == m_width && decoded->m_height == m_height) {
                shared.frames.push_back(std::move(decoded->m_frames->frames.front()));
            } else {
                shared.frames.emplace_back(m_width, m_height);
                damaged = std::move(shared.whenDamaged);
            }
            shared.bytes.reset();
            shared.whenDamaged = nullptr;
            shared.decoded.store(true, std::memory_order_release);
        }
    }
    // Outside the lock: whoever hears of it may draw this picture again.
    if (damaged)
        damaged();
    return shared.frames;
}

std::unique_ptr<Image> Image::Load(const std::filesystem::path& path)
{
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, bytes))
        return nullptr;
    return Decode(bytes.data(), bytes.size());
}

std::unique_ptr<Image> Image::FromBitmap(Bitmap bitmap)
{
    if (bitmap.IsEmpty())
        return nullptr;
    std::unique_ptr<Image> image(new Image);
    image->m_width = bitmap.Width();
    image->m_height = bitmap.Height();
    image->m_frames->frames.push_back(std::move(bitmap));
    image->m_delays.push_back(0);
    return image;
}

std::unique_ptr<Image> Image::Clone() const
{
    std::unique_ptr<Image> image(new Image);
    image->m_width = m_width;
    image->m_height = m_height;
    image->m_delays = m_delays;
    image->m_frames = m_frames;
    image->m_active = m_active;
    return image;
}

void Image::SelectActiveFrame(size_t index)
{
    if (index < FrameCount())
        m_active = index;
}

} // namespace os
