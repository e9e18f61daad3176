#include "os/gfx/graphics.h"
#include "os/gfx/image.h"

#include "testing/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

constexpr os::Argb kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF;

os::Bitmap Filled(int w, int h, std::initializer_list<os::Argb> colors)
{
    os::Bitmap bitmap(w, h);
    auto it = colors.begin();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            bitmap.Row(y)[x] = os::Premultiply(*it++);
    return bitmap;
}

bool Near(int a, int b, int tolerance = 1)
{
    return std::abs(a - b) <= tolerance;
}

TEST(Graphics, DrawsSourceRectanglesOneToOneAndStretched)
{
    // 3 x 2: red green blue / white red green
    const os::Bitmap source = Filled(3, 2, { kRed, kGreen, kBlue, kWhite, kRed, kGreen });
    os::Bitmap target(12, 8);
    os::Graphics g(target);

    // 1:1, the lower right 2 x 2 to (1, 1).
    g.DrawImage(source, { 1, 1, 2, 2 }, { 1, 0, 2, 2 });
    EXPECT_EQ(target.ColorAt(1, 1), kGreen);
    EXPECT_EQ(target.ColorAt(2, 1), kBlue);
    EXPECT_EQ(target.ColorAt(1, 2), kRed);
    EXPECT_EQ(target.ColorAt(2, 2), kGreen);
    EXPECT_EQ(target.PixelAt(3, 1), 0u);
    EXPECT_EQ(target.PixelAt(0, 1), 0u);

    // One pixel stretched over 4 x 3: its neighbours must not bleed in at the edges.
    g.DrawImage(source, { 5, 0, 4, 3 }, { 1, 0, 1, 1 });
    for (int y = 0; y < 3; ++y)
        for (int x = 5; x < 9; ++x)
            ASSERT_EQ(target.ColorAt(x, y), kGreen) << x << "," << y;
    EXPECT_EQ(target.PixelAt(9, 0), 0u);
    EXPECT_EQ(target.PixelAt(5, 3), 0u);

    // The whole picture doubled: corners keep the corner colours exactly.
    g.DrawImage(source, { 5, 4, 6, 4 }, { 0, 0, 3, 2 });
    EXPECT_EQ(target.ColorAt(5, 4), kRed);
    EXPECT_EQ(target.ColorAt(10, 4), kBlue);
    EXPECT_EQ(target.ColorAt(5, 7), kWhite);
    EXPECT_EQ(target.ColorAt(10, 7), kGreen);
}

TEST(Graphics, ColourMatrixAlphaAndGrey)
{
    struct Case {
        const char* name;
        os::Argb source;
        os::ColorMatrix matrix;
        int alpha;
        int grey; // -1: channels kept as they were
    };
    os::ColorMatrix greyHalf = os::ColorMatrix::Grey();
    greyHalf.m[3][3] = 0.5f;
    os::ColorMatrix addBlue = os::ColorMatrix::Identity();
    addBlue.m[4][2] = 0.5f;
    const Case cases[] = {
        { "alpha halves", kWhite, os::ColorMatrix::AlphaScale(0.5f), 128, -1 },
        { "alpha of a half-transparent pixel", 0x80FFFFFF, os::ColorMatrix::AlphaScale(0.5f), 64, -1 },
        { "grey of red", kRed, os::ColorMatrix::Grey(), 255, 84 },
        { "grey of half-transparent red", 0x80FF0000, os::ColorMatrix::Grey(), 128, 84 },
        { "grey and half alpha", kRed, greyHalf, 128, 84 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const os::Bitmap source = Filled(1, 1, { c.source });
        os::Bitmap target(2, 2);
        os::Graphics g(target);
        os::ImageAttributes attributes;
        attributes.SetColorMatrix(c.matrix);
        g.DrawImage(source, { 0, 0, 2, 2 }, { 0, 0, 1, 1 }, &attributes);
        const os::Argb out = target.ColorAt(1, 1);
        EXPECT_TRUE(Near(os::AlphaOf(out), c.alpha)) << std::hex << out;
        if (c.grey >= 0) {
            EXPECT_EQ(os::RedOf(out), os::GreenOf(out)) << std::hex << out;
            EXPECT_EQ(os::GreenOf(out), os::BlueOf(out)) << std::hex << out;
            EXPECT_TRUE(Near(os::RedOf(out), c.grey, 2)) << std::hex << out;
        } else {
            EXPECT_TRUE(Near(os::RedOf(out), os::RedOf(c.source), 2)) << std::hex << out;
        }
    }

    // An offset (not a plain scale) goes through the straight-colour path.
    const os::Bitmap source = Filled(1, 1, { kRed });
    os::Bitmap target(1, 1);
    os::Graphics g(target);
    os::ImageAttributes attributes;
    attributes.SetColorMatrix(addBlue);
    g.DrawImage(source, 0, 0);
    g.DrawImage(source, { 0, 0, 1, 1 }, { 0, 0, 1, 1 }, &attributes);
    EXPECT_TRUE(Near(target.ColorAt(0, 0), 0xFFFF0080) || Near(target.ColorAt(0, 0), 0xFFFF007F));
}

TEST(Graphics, ClipsToAUnionOfRectanglesInTranslatedCoordinates)
{
    os::Bitmap target(10, 10);
    os::Graphics g(target);
    os::Region clip(0, 0, 2, 2);
    clip.Union(6, 5, 2, 3);
    g.TranslateTransform(1, 1);
    g.SetClip(clip); // in translated coordinates: device (1, 1, 2, 2) and (7, 6, 2, 3)
    g.FillRectangle(os::Brush(kRed), { -1, -1, 10, 10 });

    EXPECT_EQ(target.ColorAt(1, 1), kRed);
    EXPECT_EQ(target.ColorAt(2, 2), kRed);
    EXPECT_EQ(target.ColorAt(8, 8), kRed);
    EXPECT_EQ(target.PixelAt(0, 0), 0u);
    EXPECT_EQ(target.PixelAt(3, 3), 0u);
    EXPECT_EQ(target.PixelAt(5, 5), 0u); // between the two rectangles
    EXPECT_EQ(target.PixelAt(9, 9), 0u);

    // The clip reads back in the coordinates it was given, and restores.
    const os::Region saved = g.GetClip();
    EXPECT_EQ(saved.Bounds(), os::RectF(0, 0, 8, 8));
    g.ResetClip();
    g.FillRectangle(os::Brush(kBlue), { 2, 2, 1, 1 }); // device (3, 3)
    EXPECT_EQ(target.ColorAt(3, 3), kBlue);
    g.SetClip(saved);
    g.FillRectangle(os::Brush(kBlue), { -1, -1, 10, 10 });
    EXPECT_EQ(target.ColorAt(1, 1), kBlue);
    EXPECT_EQ(target.PixelAt(5, 5), 0u);

    // An empty clip draws nothing.
    g.SetClip(os::Region());
    g.Clear(kWhite);
    EXPECT_EQ(target.PixelAt(5, 5), 0u);
}

TEST(Graphics, ShapesCoverExactlyTheirPixels)
{
    os::Bitmap target(12, 12);
    os::Graphics g(target);
    g.FillRectangle(os::Brush(kBlue), { 8, 8, 3, 2 });
    g.DrawRectangle({ os::Brush(kRed), 1 }, { 1, 1, 3, 3 });
    g.DrawLine({ os::Brush(kGreen), 1 }, { 0, 10 }, { 4, 10 });
    g.DrawLine({ os::Brush::Hatch(os::HatchStyle::Percent50, kWhite), 1 }, { 0, 11 }, { 7, 11 });
    g.DrawLine({ os::Brush(kGreen), 1 }, { 11, 4 }, { 11, 1 }); // upwards
    g.DrawLine({ os::Brush(kGreen), 1 }, { 6, 0 }, { 9, 3 }); // across

    // Fill: columns 8-10, rows 8-9.
    EXPECT_EQ(target.ColorAt(8, 8), kBlue);
    EXPECT_EQ(target.ColorAt(10, 9), kBlue);
    EXPECT_EQ(target.PixelAt(11, 9), 0u);
    EXPECT_EQ(target.PixelAt(10, 10), 0u);
    // Outline of (1, 1, 3, 3): pixels 1 and 4 on each side, the inside left alone.
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(target.ColorAt(i, 1), kRed) << i;
        EXPECT_EQ(target.ColorAt(i, 4), kRed) << i;
        EXPECT_EQ(target.ColorAt(1, i), kRed) << i;
        EXPECT_EQ(target.ColorAt(4, i), kRed) << i;
    }
    EXPECT_EQ(target.PixelAt(2, 2), 0u);
    EXPECT_EQ(target.PixelAt(5, 5), 0u);
    EXPECT_EQ(target.PixelAt(0, 0), 0u);
    // Line with both ends.
    for (int x = 0; x <= 4; ++x)
        EXPECT_EQ(target.ColorAt(x, 10), kGreen) << x;
    EXPECT_EQ(target.PixelAt(5, 10), 0u);
    for (int y = 0; y < 12; ++y)
        EXPECT_EQ(target.ColorAt(11, y), y >= 1 && y <= 4 ? kGreen : 0u) << y;
    for (int i = 0; i <= 3; ++i)
        EXPECT_EQ(target.ColorAt(6 + i, i), kGreen) << i;
    EXPECT_EQ(target.PixelAt(10, 4), 0u);
    // Hatched line: every other pixel, anchored at the surface origin ((x + y) even).
    for (int x = 0; x <= 7; ++x)
        EXPECT_EQ(target.ColorAt(x, 11), (x + 11) % 2 == 0 ? kWhite : 0u) << x;
}

TEST(Graphics, PngSnapshotReadsBack)
{
    zqtest::TempHome home;
    os::Bitmap bitmap = Filled(2, 1, { kRed, 0x80000000 | 0x0000FF });
    const auto path = home.Path() / "snapshot.png";
    ASSERT_TRUE(bitmap.SavePng(path));
    const auto image = os::Image::Load(path);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->Width(), 2);
    EXPECT_EQ(image->Current().ColorAt(0, 0), kRed);
    const os::Argb half = image->Current().ColorAt(1, 0);
    EXPECT_EQ(os::AlphaOf(half), 0x80);
    EXPECT_TRUE(Near(os::BlueOf(half), 0xFF, 2));
    EXPECT_FALSE(bitmap.SavePng(home.Path() / "no such folder" / "x.png"));
}

} // namespace
