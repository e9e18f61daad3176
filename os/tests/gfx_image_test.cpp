#include "os/gfx/image.h"

#include "testing/test_support.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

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

} // namespace
