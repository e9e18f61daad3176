#include "os/gfx/image.h"

#include "testing/test_support.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace {

// A 1 x 1 GIF89a with a four-colour global table (red, green, blue, white), a looping
// extension and three frames showing colours 0, 1 and 2 with delays of 10, 20 and 0
// hundredths. Each frame's LZW data (minimum code size 2, 3-bit codes, packed from the
// low bit): clear (4), the colour index, end (5).
const char kThreeFrameGif[] = "47 49 46 38 39 61 | 01 00 01 00 | 81 00 00"
                              "ff 00 00  00 ff 00  00 00 ff  ff ff ff"
                              "21 ff 0b 4e 45 54 53 43 41 50 45 32 2e 30 03 01 00 00 00" // NETSCAPE2.0, loop forever
                              "21 f9 04 00 0a 00 00 00 | 2c 00 00 00 00 01 00 01 00 00 | 02 02 44 01 00"
                              "21 f9 04 00 14 00 00 00 | 2c 00 00 00 00 01 00 01 00 00 | 02 02 4c 01 00"
                              "21 f9 04 00 00 00 00 00 | 2c 00 00 00 00 01 00 01 00 00 | 02 02 54 01 00"
                              "3b";

// A 2 x 1 24-bit BMP: file header, 40-byte info header, one row of blue-green-red
// triplets (blue pixel, then red) padded to 4 bytes.
const char kBmp[] = "42 4d 3e 00 00 00 00 00 00 00 36 00 00 00"
                    "28 00 00 00 02 00 00 00 01 00 00 00 01 00 18 00 00 00 00 00 08 00 00 00"
                    "13 0b 00 00 13 0b 00 00 00 00 00 00 00 00 00 00"
                    "ff 00 00 00 00 ff 00 00";

TEST(Image, GifGivesEveryFrameAndItsDelay)
{
    const auto bytes = zqtest::FromHex(kThreeFrameGif);
    EXPECT_EQ(os::ReadGifDelays(bytes.data(), bytes.size()), (std::vector<uint16_t> { 10, 20, 0 }));

    const auto image = os::Image::Decode(bytes.data(), bytes.size());
    ASSERT_TRUE(image);
    ASSERT_EQ(image->FrameCount(), 3u);
    EXPECT_EQ(image->FrameDelays(), (std::vector<uint32_t> { 100, 200, 0 }));
    const os::Argb colors[] = { 0xFFFF0000, 0xFF00FF00, 0xFF0000FF };
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(image->Frame(i).ColorAt(0, 0), colors[i]) << i;

    image->SelectActiveFrame(2);
    EXPECT_EQ(image->Current().ColorAt(0, 0), colors[2]);
    image->SelectActiveFrame(3); // out of range: ignored
    EXPECT_EQ(image->ActiveFrame(), 2u);
    EXPECT_EQ(image->Clone()->Frame(1).ColorAt(0, 0), colors[1]);
    // A copy shares the frames but steps through them on its own.
    const auto copy = image->Clone();
    EXPECT_EQ(copy->ActiveFrame(), 2u);
    copy->SelectActiveFrame(0);
    EXPECT_EQ(copy->Current().ColorAt(0, 0), colors[0]);
    EXPECT_EQ(image->ActiveFrame(), 2u);
    EXPECT_EQ(copy->Frame(1).Pixels(), image->Frame(1).Pixels());
}

TEST(Image, StillPicturesDecode)
{
    const auto bmp = zqtest::FromHex(kBmp);
    const auto fromBmp = os::Image::Decode(bmp.data(), bmp.size());
    ASSERT_TRUE(fromBmp);
    ASSERT_EQ(fromBmp->FrameCount(), 1u);
    EXPECT_EQ(fromBmp->Width(), 2);
    EXPECT_EQ(fromBmp->Current().ColorAt(0, 0), 0xFF0000FFu);
    EXPECT_EQ(fromBmp->Current().ColorAt(1, 0), 0xFFFF0000u);
    EXPECT_EQ(fromBmp->FrameDelays(), std::vector<uint32_t> { 0 });

    // A JPEG made by the image library's own encoder: 8 x 8 of one grey.
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 8, 8);
    gdk_pixbuf_fill(pixbuf, 0x808080FF);
    gchar* jpeg = nullptr;
    gsize jpegSize = 0;
    ASSERT_TRUE(gdk_pixbuf_save_to_buffer(pixbuf, &jpeg, &jpegSize, "jpeg", nullptr, "quality", "95", nullptr));
    g_object_unref(pixbuf);
    const auto fromJpeg = os::Image::Decode(reinterpret_cast<const uint8_t*>(jpeg), jpegSize);
    g_free(jpeg);
    ASSERT_TRUE(fromJpeg);
    EXPECT_EQ(fromJpeg->Width(), 8);
    const os::Argb grey = fromJpeg->Current().ColorAt(4, 4);
    EXPECT_EQ(os::AlphaOf(grey), 0xFF);
    EXPECT_NEAR(os::RedOf(grey), 0x80, 3);
}

TEST(Image, DamagedOrHugePicturesFailCleanly)
{
    const auto gif = zqtest::FromHex(kThreeFrameGif);
    std::vector<uint8_t> hugeGif = gif;
    hugeGif[6] = hugeGif[7] = hugeGif[8] = hugeGif[9] = 0xFF; // a 65535 x 65535 screen
    const std::vector<uint8_t> cases[] = {
        {},
        zqtest::FromHex("00 01 02 03 04 05 06 07"),
        zqtest::FromHex("89 50 4e 47 0d 0a 1a 0a 00 00 00 0d 49 48 44 52"), // PNG cut inside its header
        std::vector<uint8_t>(gif.begin(), gif.begin() + 60), // GIF cut inside a frame
        hugeGif,
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_FALSE(os::Image::Decode(cases[i].data(), cases[i].size())) << i;
    EXPECT_FALSE(os::Image::Load("/nonexistent/picture.png"));
    zqtest::TempHome home;
    const auto pipe = home.Path() / "picture.png";
    EXPECT_TRUE(zqtest::ReturnsWithNamedPipeAt(pipe, [&] { EXPECT_FALSE(os::Image::Load(pipe)); }));
    // The delay reader stops at the damage and keeps what came before.
    EXPECT_EQ(os::ReadGifDelays(gif.data(), 80), std::vector<uint16_t> { 10 });
    EXPECT_TRUE(os::ReadGifDelays(cases[1].data(), cases[1].size()).empty());
}

// A PNG of `width` x `height` filled with `rgba`, made by the image library's encoder.
std::shared_ptr<const std::vector<uint8_t>> Png(int width, int height, uint32_t rgba)
{
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, width, height);
    gdk_pixbuf_fill(pixbuf, rgba);
    gchar* png = nullptr;
    gsize size = 0;
    const bool saved = gdk_pixbuf_save_to_buffer(pixbuf, &png, &size, "png", nullptr, nullptr);
    g_object_unref(pixbuf);
    if (!saved)
        return nullptr;
    auto bytes = std::make_shared<std::vector<uint8_t>>(png, png + size);
    g_free(png);
    return bytes;
}

TEST(Image, PngDecodedWhenFirstUsed)
{
    const auto bytes = Png(3, 2, 0x2040A0FF);
    ASSERT_TRUE(bytes);
    const auto image = os::Image::DecodeWhenUsed(bytes);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->Width(), 3);
    EXPECT_EQ(image->Height(), 2);
    EXPECT_EQ(image->FrameCount(), 1u);
    EXPECT_EQ(bytes.use_count(), 2); // kept, not decoded yet

    // A copy made before the first use shares the picture: whichever of the two is
    // drawn first decodes it for both.
    const auto early = image->Clone();
    EXPECT_EQ(bytes.use_count(), 2);
    // The shared pictures of a skin are first drawn from whichever window thread gets
    // there first.
    std::vector<std::thread> painters;
    std::vector<os::Argb> seen(4);
    for (size_t i = 0; i < seen.size(); ++i)
        painters.emplace_back([&, i] { seen[i] = image->Current().ColorAt(2, 1); });
    for (auto& painter : painters)
        painter.join();
    for (os::Argb color : seen)
        EXPECT_EQ(color, 0xFF2040A0u);
    EXPECT_EQ(bytes.use_count(), 1); // released once decoded
    EXPECT_EQ(early->Frame(0).ColorAt(0, 0), 0xFF2040A0u);
    EXPECT_EQ(early->Current().Pixels(), image->Current().Pixels()); // held once
    EXPECT_EQ(image->Clone()->Current().ColorAt(1, 1), 0xFF2040A0u);

    // Other formats are decoded at once; what no format reads is refused at once.
    const auto gif = zqtest::FromHex(kThreeFrameGif);
    const auto animated = os::Image::DecodeWhenUsed(std::make_shared<std::vector<uint8_t>>(gif));
    ASSERT_TRUE(animated);
    EXPECT_EQ(animated->FrameCount(), 3u);
    EXPECT_FALSE(os::Image::DecodeWhenUsed(std::make_shared<std::vector<uint8_t>>(gif.begin(), gif.begin() + 60)));
    EXPECT_FALSE(os::Image::DecodeWhenUsed(nullptr));
}

TEST(Image, PngDamagedBehindItsHeaderIsTransparent)
{
    auto damaged = std::make_shared<std::vector<uint8_t>>(*Png(5, 4, 0xFF0000FF));
    damaged->resize(40); // the header survives, the pixels do not
    const auto image = os::Image::DecodeWhenUsed(damaged);
    ASSERT_TRUE(image);
    EXPECT_FALSE(os::Image::Decode(damaged->data(), damaged->size()));
    ASSERT_EQ(image->Current().Width(), 5);
    EXPECT_EQ(image->Current().Height(), 4);
    EXPECT_EQ(image->Current().PixelAt(2, 2), 0u);
}

// A picture whose header claims more pixels than its bytes could ever unpack to is
// damage: refused before anything is allocated for it, as is a GIF frame without rows.
TEST(Image, AHeaderClaimingMoreThanItsBytesHoldIsRefused)
{
    // A solid picture compresses about as far as anything can, and still decodes.
    const auto solid = Png(1024, 1024, 0x336699FF);
    ASSERT_TRUE(solid);
    const auto decoded = os::Image::Decode(solid->data(), solid->size());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->Current().ColorAt(1000, 1000), 0xFF336699u);

    // 69 bytes whose header says 4096 x 4096: 64 MB of pixels.
    auto forged = std::make_shared<std::vector<uint8_t>>(*Png(5, 4, 0xFF0000FF));
    forged->resize(69);
    for (size_t at : { 16u, 20u }) {
        (*forged)[at + 2] = 0x10;
        (*forged)[at + 3] = 0x00;
    }
    EXPECT_FALSE(os::Image::Decode(forged->data(), forged->size()));
    EXPECT_FALSE(os::Image::DecodeWhenUsed(forged));

    std::vector<uint8_t> flat = zqtest::FromHex(kThreeFrameGif);
    const uint8_t firstFrame[] = { 0x2c, 0, 0, 0, 0, 1, 0, 1, 0 };
    const auto frame = std::search(flat.begin(), flat.end(), std::begin(firstFrame), std::end(firstFrame));
    ASSERT_NE(frame, flat.end());
    frame[7] = 0; // its height
    EXPECT_FALSE(os::Image::Decode(flat.data(), flat.size()));
}

// The image library's loader reads a frame's size as soon as its descriptor has come, and
// skips stray bytes between blocks: a frame without columns or rows found either way is
// refused before the loader meets it (which would complain of it on the log).
TEST(Image, AGifFrameWithoutColumnsOrRowsNeverReachesTheLoader)
{
    const std::vector<uint8_t> gif = zqtest::FromHex(kThreeFrameGif);
    const uint8_t descriptor[] = { 0x2c, 0, 0, 0, 0, 1, 0, 1, 0 };
    std::vector<size_t> frames; // where each frame's descriptor starts
    for (auto at = gif.begin();
         (at = std::search(at, gif.end(), std::begin(descriptor), std::end(descriptor))) != gif.end(); ++at)
        frames.push_back(size_t(at - gif.begin()));
    ASSERT_EQ(frames.size(), 3u);

    // The frame at `frame` without columns.
    auto flattened = [&](size_t frame) {
        std::vector<uint8_t> bytes = gif;
        bytes[frames[frame] + 5] = 0;
        return bytes;
    };
    std::vector<uint8_t> cutAfterItsSize = flattened(1);
    cutAfterItsSize.resize(frames[1] + 10 + 1); // the descriptor and the code size, no data
    std::vector<uint8_t> behindAStrayByte = flattened(2);
    behindAStrayByte.insert(behindAStrayByte.begin() + ptrdiff_t(frames[2]) - 8, 0x00);
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        { "cut short after its size", cutAfterItsSize },
        { "behind a stray byte", behindAStrayByte },
    };

    int complaints = 0;
    const guint handler = g_log_set_handler(
        "GdkPixbuf", GLogLevelFlags(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING),
        [](const gchar*, GLogLevelFlags, const gchar*, gpointer count) { ++*static_cast<int*>(count); }, &complaints);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(os::Image::Decode(c.bytes.data(), c.bytes.size()));
    }
    // A stray byte alone is no damage: the frames behind it still count.
    std::vector<uint8_t> stray = gif;
    stray.insert(stray.begin() + ptrdiff_t(frames[2]) - 8, 0x00);
    EXPECT_EQ(os::ReadGifDelays(stray.data(), stray.size()), (std::vector<uint16_t> { 10, 20, 0 }));
    const auto decoded = os::Image::Decode(stray.data(), stray.size());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->FrameCount(), 3u);
    g_log_remove_handler("GdkPixbuf", handler);
    EXPECT_EQ(complaints, 0);
}

} // namespace
