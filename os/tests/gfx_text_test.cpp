#include "os/gfx/font.h"
#include "os/gfx/graphics.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string Narrow(const std::u16string& s)
{
    return std::string(s.begin(), s.end());
} // ASCII family names

const std::u16string kLong = u"친구 목록을 불러오는 중입니다 Loading the friend list, please wait";

TEST(Text, KoreanFacesResolveToTheMappedFonts)
{
    struct Case {
        std::u16string face;
        const char* family;
    };
    const Case cases[] = {
        { u"굴림", "NanumGothic" }, { u"Gulim", "NanumGothic" }, { u"돋움", "NanumBarunGothic" },
        { u"Dotum", "NanumBarunGothic" }, { u"돋움체", "NanumGothicCoding" },
        { u"No Such Face", "NanumGothic" }, // the generic sans-serif family
    };
    for (const Case& c : cases)
        EXPECT_EQ(Narrow(os::Font(c.face, 12).ResolvedFamily()), c.family) << Narrow(c.face);
    EXPECT_EQ(Narrow(os::Font(u"굴림", 12, os::FontStyleBold).ResolvedFamily()), "NanumGothic");
}

TEST(Text, SizesAndLineHeight)
{
    const os::Font pixels(u"굴림", 12);
    const os::Font points(u"굴림", 9, os::FontStyleRegular, os::FontUnit::Point);
    EXPECT_FLOAT_EQ(points.PixelSize(), 12);
    EXPECT_FLOAT_EQ(points.LineHeight(), pixels.LineHeight());
    EXPECT_GT(pixels.LineHeight(), 12);
    EXPECT_LT(pixels.LineHeight(), 20);
    EXPECT_GT(os::Font(u"굴림", 24).LineHeight(), pixels.LineHeight() * 1.8f);

    // Two lines measure two line heights.
    const os::RectF two = os::MeasureString(u"가나\n다라", pixels, { 0, 0, 0, 0 }, {});
    EXPECT_NEAR(two.height, 2 * pixels.LineHeight(), 1.0f);
}

TEST(Text, WrapsAtTheWidthOrStaysOnOneLine)
{
    const os::Font font(u"굴림", 12);
    os::StringFormat noWrap;
    noWrap.flags = os::StringFormatFlagsNoWrap;
    noWrap.trimming = os::StringTrimming::None;
    const os::StringFormat wrap;

    const os::TextLayout unlimited(kLong, font, wrap, { 0, 0, 0, 0 });
    const float fullWidth = unlimited.Bounds().width;
    EXPECT_EQ(unlimited.LineCount(), 1);
    EXPECT_GT(fullWidth, 300);

    const os::TextLayout single(kLong, font, noWrap, { 0, 0, 120, 100 });
    EXPECT_EQ(single.LineCount(), 1);
    EXPECT_FLOAT_EQ(single.Bounds().width, fullWidth); // not trimmed, only clipped when drawn

    const os::TextLayout wrapped(kLong, font, wrap, { 0, 0, 120, 1000 });
    EXPECT_GE(wrapped.LineCount(), 3);
    EXPECT_LE(wrapped.Bounds().width, 120);
    EXPECT_NEAR(wrapped.Bounds().height, wrapped.LineCount() * font.LineHeight(), 1.0f);

    // A rectangle two lines high shows two of them.
    const os::TextLayout limited(kLong, font, wrap, { 0, 0, 120, 2 * font.LineHeight() + 2 });
    EXPECT_EQ(limited.LineCount(), 2);
}

TEST(Text, TrimmingKeepsTheLineInsideTheWidth)
{
    const os::Font font(u"돋움", 11);
    struct Case {
        os::StringTrimming trimming;
        bool ellipsis;
    };
    const Case cases[] = {
        { os::StringTrimming::Character, false },
        { os::StringTrimming::Word, false },
        { os::StringTrimming::EllipsisCharacter, true },
        { os::StringTrimming::EllipsisWord, true },
        { os::StringTrimming::EllipsisPath, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.trimming));
        os::StringFormat format;
        format.flags = os::StringFormatFlagsNoWrap;
        format.trimming = c.trimming;
        const os::TextLayout layout(kLong, font, format, { 0, 0, 100, 20 });
        EXPECT_EQ(layout.LineCount(), 1);
        EXPECT_LE(layout.Bounds().width, 100);
        EXPECT_GT(layout.Bounds().width, 60);

        // Wrapped text cut at the height: the last shown line is trimmed too.
        format.flags = 0;
        const os::TextLayout cut(kLong, font, format, { 0, 0, 100, font.LineHeight() + 1 });
        EXPECT_EQ(cut.LineCount(), 1);
        EXPECT_LE(cut.Bounds().width, 100);
    }

    // The ellipsis is drawn: the trimmed line ends in a "…" a plain cut does not have.
    os::StringFormat plain;
    plain.flags = os::StringFormatFlagsNoWrap;
    os::StringFormat ellipsis = plain;
    ellipsis.trimming = os::StringTrimming::EllipsisCharacter;
    const std::u16string text = u"가나다라마바사아자차카타파하";
    const float cutAt = os::MeasureString(u"가나다", font, {}, plain).width + 2;
    EXPECT_EQ(os::MeasureString(text, font, { 0, 0, cutAt, 20 }, plain).width,
        os::MeasureString(u"가나다", font, {}, plain).width);
    EXPECT_EQ(os::MeasureString(text, font, { 0, 0, cutAt, 20 }, ellipsis).width,
        os::MeasureString(u"가나…", font, {}, plain).width);

    // Word trimming ends at the last whole word; character trimming at the last whole character.
    const float wordsAt = os::MeasureString(u"alpha bet", font, {}, plain).width + 1;
    os::StringFormat byWord = plain;
    byWord.trimming = os::StringTrimming::Word;
    EXPECT_EQ(os::MeasureString(u"alpha beta gamma", font, { 0, 0, wordsAt, 20 }, byWord).width,
        os::MeasureString(u"alpha", font, {}, plain).width);
    EXPECT_EQ(os::MeasureString(u"alpha beta gamma", font, { 0, 0, wordsAt, 20 }, plain).width,
        os::MeasureString(u"alpha bet", font, {}, plain).width);
}

TEST(Text, AlignmentAndTrailingSpaces)
{
    const os::Font font(u"굴림", 12);
    const os::RectF rect { 10, 20, 200, 60 };
    for (auto h : { os::StringAlignment::Near, os::StringAlignment::Center, os::StringAlignment::Far })
        for (auto v : { os::StringAlignment::Near, os::StringAlignment::Center, os::StringAlignment::Far }) {
            os::StringFormat format;
            format.alignment = h;
            format.lineAlignment = v;
            const os::RectF b = os::MeasureString(u"가운데 Centre", font, rect, format);
            const float left = b.x - rect.x, right = rect.Right() - b.Right();
            const float top = b.y - rect.y, bottom = rect.Bottom() - b.Bottom();
            switch (h) {
            case os::StringAlignment::Near: EXPECT_EQ(left, 0); break;
            case os::StringAlignment::Center: EXPECT_NEAR(left, right, 1); break;
            case os::StringAlignment::Far: EXPECT_NEAR(right, 0, 0.5f); break;
            }
            switch (v) {
            case os::StringAlignment::Near: EXPECT_EQ(top, 0); break;
            case os::StringAlignment::Center: EXPECT_NEAR(top, bottom, 1); break;
            case os::StringAlignment::Far: EXPECT_NEAR(bottom, 0, 0.5f); break;
            }
        }

    // Trailing spaces count only when asked for, in width and in alignment.
    os::StringFormat format;
    const float word = os::MeasureString(u"ab", font, {}, format).width;
    EXPECT_EQ(os::MeasureString(u"ab   ", font, {}, format).width, word);
    format.flags = os::StringFormatFlagsMeasureTrailingSpaces;
    EXPECT_GT(os::MeasureString(u"ab   ", font, {}, format).width, word + 5);
}

TEST(Text, CharacterBoxesFollowTheText)
{
    const os::Font font(u"굴림", 12);
    const std::u16string text = u"가나 ab 다é\U0001D400끝";
    const os::TextLayout layout(text, font, {}, { 5, 7, 0, 0 });
    const auto& boxes = layout.CharacterBoxes();
    ASSERT_EQ(boxes.size(), text.size());
    EXPECT_EQ(boxes[0].x, 5);
    for (size_t i = 1; i < text.size(); ++i) {
        if (i == 9) { // the low half of the surrogate pair shares the high half's box
            EXPECT_EQ(boxes[i], boxes[i - 1]);
            continue;
        }
        EXPECT_GT(boxes[i].x, boxes[i - 1].x) << i;
        EXPECT_NEAR(boxes[i].x, boxes[i - 1].Right(), 0.01f) << i;
        EXPECT_EQ(boxes[i].y, boxes[0].y);
        EXPECT_GT(boxes[i].width, 0) << i;
    }
    // Hangul is wider than Latin; a range's bounds join its boxes.
    EXPECT_GT(boxes[0].width, boxes[3].width);
    EXPECT_EQ(
        layout.RangeBounds(3, 2), os::RectF(boxes[3].x, boxes[3].y, boxes[4].Right() - boxes[3].x, boxes[3].height));
    EXPECT_EQ(layout.CharacterBox(text.size()), os::RectF());

    // A lone surrogate is drawn as a replacement character and keeps later boxes in step.
    const std::u16string broken = u"a" + std::u16string(1, char16_t(0xD800)) + u"b";
    const os::TextLayout repaired(broken, font, {}, { 0, 0, 0, 0 });
    EXPECT_GT(repaired.CharacterBox(1).x, repaired.CharacterBox(0).x);
    EXPECT_NEAR(repaired.CharacterBox(2).x, repaired.CharacterBox(1).Right(), 0.01f);

    // Wrapped: a character on the second line starts it again at the left.
    os::StringFormat format;
    format.ranges = { { 0, 1 }, { 10, 1 }, { 50, 1 } };
    const os::TextLayout wrapped(u"가나다라마 바사아자차", font, format, { 0, 0, 70, 0 });
    const auto ranges = wrapped.MeasureRanges();
    ASSERT_EQ(ranges.size(), 3u);
    EXPECT_GT(ranges[1].y, ranges[0].y);
    EXPECT_LT(ranges[1].x, ranges[0].Right() + 60);
    EXPECT_TRUE(ranges[2].IsEmpty());
}

TEST(Text, DrawsInsideItsRectangleOnly)
{
    const os::Font font(u"굴림", 12, os::FontStyleUnderline);
    os::Bitmap target(200, 40);
    os::Graphics graphics(target);
    os::StringFormat format;
    format.flags = os::StringFormatFlagsNoWrap;
    format.trimming = os::StringTrimming::None;
    const os::RectF rect { 10, 10, 80, 20 };
    graphics.DrawString(kLong, font, rect, format, os::Brush(0xFF000000));
    int inside = 0, outside = 0;
    for (int y = 0; y < target.Height(); ++y)
        for (int x = 0; x < target.Width(); ++x) {
            const bool in = x >= rect.x && x < rect.Right() && y >= rect.y && y < rect.Bottom();
            if (os::AlphaOf(target.ColorAt(x, y)))
                ++(in ? inside : outside);
        }
    EXPECT_GT(inside, 100);
    EXPECT_EQ(outside, 0);
}

} // namespace

namespace {

// Each window's thread lays out text at the same time as the others.
TEST(Text, ThreadsMeasureAlike)
{
    const os::Font font(u"돋움", 11);
    const os::RectF expected = os::MeasureString(kLong, font, { 0, 0, 150, 0 }, {});
    std::vector<os::RectF> results(4);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < results.size(); ++t)
        threads.emplace_back([&, t] {
            os::Bitmap target(160, 80);
            os::Graphics graphics(target);
            for (int i = 0; i < 20; ++i) {
                results[t] = os::MeasureString(kLong, font, { 0, 0, 150, 0 }, {});
                graphics.DrawString(kLong, font, { 0, 0, 150, 80 }, {}, os::Brush());
            }
        });
    for (auto& thread : threads)
        thread.join();
    for (const os::RectF& result : results)
        EXPECT_EQ(result, expected);
}

} // namespace

namespace {

// The resident kilobytes of the font files mapped into this process.
size_t ResidentFontKb()
{
    std::ifstream smaps("/proc/self/smaps");
    size_t total = 0;
    bool font = false;
    for (std::string line; std::getline(smaps, line);) {
        const size_t space = line.find(' ');
        if (space != std::string::npos && line.find('-') < space) // a mapping's first line
            font = line.find("/fonts/") != std::string::npos;
        else if (font && line.rfind("Rss:", 0) == 0)
            total += std::stoul(line.substr(4));
    }
    return total;
}

// The pixels with ink of the text drawn on one line.
int InkOf(const std::u16string& text, const os::Font& font)
{
    os::Bitmap target(600, 40);
    os::Graphics graphics(target);
    os::StringFormat format;
    format.flags = os::StringFormatFlagsNoWrap;
    graphics.DrawString(text, font, { 0, 0, 600, 40 }, format, os::Brush(0xFF000000));
    int ink = 0;
    for (int y = 0; y < target.Height(); ++y)
        for (int x = 0; x < target.Width(); ++x)
            ink += os::AlphaOf(target.ColorAt(x, y)) != 0;
    return ink;
}

// Glyphs spread over the whole Hangul block, so over the whole of the font files.
const std::u16string kSpread = u"가깨낢댥랬멋벵삥앍잫챦캘탯퍅헿긔뙤쀼쬬퓨";

TEST(Text, FontPagesGoBackAndAreReadAgainWhenNeeded)
{
    ASSERT_GT(InkOf(kSpread, os::Font(u"돋움", 15)), 200);
    const size_t drawn = ResidentFontKb();
    ASSERT_GT(drawn, 256u); // the glyphs brought pages of the files in
    EXPECT_GT(os::ReleaseFontPages(), drawn);
    EXPECT_LT(ResidentFontKb(), drawn / 8);
    // Glyphs not drawn before are read from the files again.
    EXPECT_GT(InkOf(kSpread, os::Font(u"돋움", 17, os::FontStyleBold)), 200);
    EXPECT_GT(ResidentFontKb(), 64u);
}

} // namespace
