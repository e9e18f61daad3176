#include "os/gfx/graphics.h"
#include "os/ui/thread_queue.h"
#include "skin/controls/image_ctrl.h"
#include "skin/tests/skin_picture_fixture.h"
#include "skin/tests/skin_window_fixture.h"
#include "skin/view.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <tuple>
#include <vector>

namespace {

// Frame k of a strip 20 pixels per frame: red 60 * k, green 10 * x inside the frame.
os::Argb StripPixel(int x, int)
{
    return os::MakeArgb(255, static_cast<uint8_t>(60 * (x / 20)), static_cast<uint8_t>(10 * (x % 20)), 0);
}

// 20 x 20: each of the nine pieces of a 5-pixel border in its own colour, and the
// innermost corner pixel of the top-left corner white.
os::Argb NinePixel(int x, int y)
{
    if (x == 4 && y == 4)
        return 0xFFFFFFFF;
    const int column = x < 5 ? 0 : x < 15 ? 1 : 2;
    const int row = y < 5 ? 0 : y < 15 ? 1 : 2;
    return os::MakeArgb(255, static_cast<uint8_t>(100 * column), static_cast<uint8_t>(100 * row), 50);
}

// 20 x 20: a different colour at every pixel, so that each stretched pixel shows where
// it was sampled.
os::Argb RampPixel(int x, int y)
{
    return os::MakeArgb(
        255, static_cast<uint8_t>(12 * x), static_cast<uint8_t>(12 * y), static_cast<uint8_t>(6 * (x + y)));
}

bool Near(uint8_t a, uint8_t b)
{
    return std::abs(int(a) - int(b)) <= 2;
}

class ImageCtrlTest : public skintest::SkinPictureFixture {
protected:
    void SetUp() override
    {
        LoadPackage({ { u"nine.png", 20, 20, NinePixel }, { u"ramp.png", 20, 20, RampPixel },
                        { u"strip.png", 80, 10, StripPixel }, { u"a.GIF", 80, 10, StripPixel },
                        { u"x.gif", 80, 10, StripPixel },
                        // left half transparent, right half opaque
                        { u"hole.png", 20, 10, [](int x, int) { return x < 10 ? 0u : 0xFF00FF00u; } } },
            { { u"img_nine", u"nine.png" }, { u"img_empty", u"" } });
    }

    static std::unique_ptr<CSkinImageElement> ImageElement(std::u16string file, std::u16string shared = {})
    {
        auto element = std::make_unique<CSkinImageElement>();
        element->m_typeId = kSkinTypeImage;
        element->m_imageFile = std::move(file);
        element->m_sharedImage = std::move(shared);
        return element;
    }

    static std::unique_ptr<CSkinAniImageElement> AniElement(std::u16string file, std::vector<uint32_t> durations)
    {
        auto element = std::make_unique<CSkinAniImageElement>();
        element->m_typeId = kSkinTypeAniImage;
        element->m_flags = kSkinVisible;
        element->m_imageFile = std::move(file);
        element->m_frameDurations = std::move(durations);
        return element;
    }
};

TEST_F(ImageCtrlTest, PicturesComeFromFilesOrSharedImagesAndSizeTheControl)
{
    struct Case {
        const char* what;
        std::u16string file, shared;
        int built;
        bool picture;
    };
    const Case cases[] = {
        { "file", u"NINE.png", u"", 1, true },
        { "shared", u"ignored.png", u"IMG_NINE", 1, true },
        { "nothing named", u"", u"", 1, false },
        { "missing file", u"none.png", u"", 0, false },
        { "missing shared", u"nine.png", u"img_none", 1, false },
        { "shared without picture", u"", u"img_empty", 1, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto element = ImageElement(c.file, c.shared);
        element->m_width = 70;
        auto ctrl = std::make_unique<CSkinImageCtrl>();
        EXPECT_EQ(ctrl->CreateFromElement(element.get()), c.built);
        EXPECT_EQ(ctrl->GetImage() != nullptr, c.picture);
        // A picture gives the control its size; the template stays as loaded.
        if (c.built) {
            EXPECT_EQ(ctrl->GetRect().width, c.picture ? 20 : 70);
        }
        EXPECT_EQ(element->m_width, 70);
        ctrl->Destroy();
    }
    // A copy, not the shared control's own picture.
    auto element = ImageElement(u"", u"img_nine");
    CSkinImageCtrl ctrl;
    ASSERT_EQ(ctrl.LoadProperties(element.get()), 1);
    auto* shared = dynamic_cast<CSkinImageCtrl*>(CSkinResourceManager::GetInstance()->FindSharedResource(u"img_nine"));
    ASSERT_TRUE(shared && ctrl.GetImage());
    EXPECT_NE(shared->GetImage(), ctrl.GetImage());
    // Only type 5 elements.
    element->m_typeId = kSkinTypeAniImage;
    EXPECT_EQ(ctrl.LoadProperties(element.get()), 0);
}

// Every window shows the same art: a file's picture is read and decoded once, and the
// controls showing it hold its pixels once.
TEST_F(ImageCtrlTest, AFilesPictureIsDecodedOnceForEveryControlShowingIt)
{
    CSkinResourceManager* manager = CSkinResourceManager::GetInstance();
    std::vector<std::unique_ptr<CSkinImageCtrl>> ctrls;
    for (const char16_t* file : { u"nine.png", u"NINE.PNG" }) {
        auto element = ImageElement(file);
        ctrls.push_back(std::make_unique<CSkinImageCtrl>());
        ASSERT_EQ(ctrls.back()->CreateFromElement(element.get()), 1);
        ASSERT_TRUE(ctrls.back()->GetImage());
    }
    const os::Bitmap& first = ctrls[0]->GetImage()->Current();
    EXPECT_EQ(first.ColorAt(4, 4), 0xFFFFFFFFu);
    EXPECT_EQ(ctrls[1]->GetImage()->Current().Pixels(), first.Pixels());
    const std::unique_ptr<os::Image> loaded = manager->LoadPicture(u"Nine.png");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->Current().Pixels(), first.Pixels());
    EXPECT_FALSE(manager->LoadPicture(u"none.png"));
    for (auto& ctrl : ctrls)
        ctrl->Destroy();

    // A package loaded anew serves its own pictures, not those of the one before.
    LoadPackage({ { u"nine.png", 20, 20, [](int, int) { return 0xFF102030u; } } });
    const std::unique_ptr<os::Image> again = manager->LoadPicture(u"nine.png");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->Current().ColorAt(4, 4), 0xFF102030u);
}

// A window closed gives back the pictures only it showed; those another control or the
// shared resources still show stay, with their pixels.
TEST_F(ImageCtrlTest, PicturesNoControlShowsAreGivenBackAndReadAgainWhenAsked)
{
    CSkinResourceManager* manager = CSkinResourceManager::GetInstance();
    manager->ReleaseUnusedPictures();
    auto strip = std::make_unique<CSkinImageCtrl>();
    auto element = ImageElement(u"strip.png");
    ASSERT_EQ(strip->CreateFromElement(element.get()), 1);
    const uint32_t* pixels = strip->GetImage()->Current().Pixels();

    EXPECT_EQ(manager->ReleaseUnusedPictures(), 0u); // the shared nine.png and the strip are shown
    EXPECT_EQ(manager->LoadPicture(u"strip.png")->Current().Pixels(), pixels);
    strip->Destroy();
    strip.reset();
    EXPECT_EQ(manager->ReleaseUnusedPictures(), 1u);
    EXPECT_EQ(manager->ReleaseUnusedPictures(), 0u);

    // Asked again, it is read from the package anew, with the same picture.
    const std::unique_ptr<os::Image> again = manager->LoadPicture(u"STRIP.png");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->Width(), 80);
    EXPECT_EQ(again->Current().ColorAt(25, 3), StripPixel(25, 3));
    auto* shared = dynamic_cast<CSkinImageCtrl*>(manager->FindSharedResource(u"img_nine"));
    ASSERT_TRUE(shared && shared->GetImage());
    EXPECT_EQ(shared->GetImage()->Current().ColorAt(4, 4), 0xFFFFFFFFu);
}

TEST_F(ImageCtrlTest, NinePieceFrameKeepsCornersAndStretchesTheRest)
{
    auto element = ImageElement(u"nine.png");
    element->m_leftBorder = element->m_rightBorder = element->m_topBorder = element->m_bottomBorder = 5;
    CSkinImageCtrl ctrl;
    ASSERT_EQ(ctrl.CreateFromElement(element.get()), 1);
    ctrl.Move(10, 10, 100, 40, SkinRepaint::Later);

    os::Bitmap target(120, 60);
    os::Graphics graphics(target);
    graphics.Clear(0xFF000000);
    const CSkinRect all { 0, 0, 120, 60 };
    ctrl.Draw(graphics, all, all, all);
    const auto at = [&](int x, int y) { return target.ColorAt(10 + x, 10 + y); };
    EXPECT_EQ(at(0, 0), NinePixel(0, 0));
    EXPECT_EQ(at(4, 4), 0xFFFFFFFFu); // the corner is not scaled
    EXPECT_EQ(at(5, 5), NinePixel(10, 10));
    EXPECT_EQ(at(50, 2), NinePixel(10, 2)); // top edge
    EXPECT_EQ(at(2, 20), NinePixel(2, 10)); // left edge
    EXPECT_EQ(at(50, 20), NinePixel(10, 10)); // centre
    EXPECT_EQ(at(97, 20), NinePixel(17, 10)); // right edge
    EXPECT_EQ(at(99, 39), NinePixel(19, 19));
    EXPECT_EQ(target.ColorAt(9, 9), 0xFF000000u);
    EXPECT_EQ(target.ColorAt(110, 50), 0xFF000000u);

    // Only rows that meet the clip are drawn, and a solid centre fills only the clip.
    element->m_centerColor = 0x80FFFFFF;
    ASSERT_EQ(ctrl.LoadProperties(element.get()), 1);
    graphics.Clear(0xFF000000);
    const CSkinRect middle { 0, 20, 120, 10 };
    ctrl.Draw(graphics, all, all, middle);
    EXPECT_TRUE(Near(os::RedOf(at(50, 15)), 0x80));
    EXPECT_TRUE(Near(os::BlueOf(at(50, 15)), 0x80));
    EXPECT_EQ(at(50, 25), 0xFF000000u); // outside the clip
    EXPECT_EQ(at(2, 15), NinePixel(2, 10));

    // Grey: each channel becomes a third of their sum.
    graphics.Clear(0xFF000000);
    ctrl.SetGrey(SkinTint::Grey);
    ctrl.Draw(graphics, all, all, all);
    const os::Argb grey = at(0, 0); // 0, 0, 50
    EXPECT_TRUE(Near(os::RedOf(grey), 16) && Near(os::GreenOf(grey), 16) && Near(os::BlueOf(grey), 16));
    ctrl.SetGrey(SkinTint::Natural);
    ctrl.Draw(graphics, all, all, all);
    EXPECT_EQ(at(0, 0), NinePixel(0, 0));
    ctrl.Destroy();
}

// A list repaints a row at a time over its stretched background: each row shows what a
// whole paint shows there, also once the stretched pieces are kept, and after the tint or
// the size changed.
TEST_F(ImageCtrlTest, APaintOfAPartShowsWhatAWholePaintShowsThere)
{
    auto element = ImageElement(u"ramp.png");
    element->m_leftBorder = element->m_rightBorder = element->m_topBorder = element->m_bottomBorder = 5;
    CSkinImageCtrl ctrl;
    ASSERT_EQ(ctrl.CreateFromElement(element.get()), 1);
    const auto paint = [&](int width, int height, int band) {
        os::Bitmap target(width, height);
        os::Graphics graphics(target);
        const CSkinRect all { 0, 0, width, height };
        for (int y = 0; y < height; y += band) {
            graphics.SetClip(os::Region(0, y, width, band));
            ctrl.Draw(graphics, all, all, { 0, y, width, band });
        }
        return std::vector<uint32_t>(target.Pixels(), target.Pixels() + size_t(width) * size_t(height));
    };
    SkinTint shown = SkinTint::Natural;
    for (const auto& [width, height, tint] :
        { std::tuple { 100, 60, SkinTint::Natural }, std::tuple { 100, 60, SkinTint::Grey },
            std::tuple { 70, 90, SkinTint::Grey }, std::tuple { 70, 90, SkinTint::Natural } }) {
        if (tint != shown)
            ctrl.SetGrey(tint);
        shown = tint;
        ctrl.Move(0, 0, width, height, SkinRepaint::Later);
        const std::vector<uint32_t> whole = paint(width, height, height);
        EXPECT_EQ(paint(width, height, 7), whole) << width << "x" << height;
        EXPECT_EQ(paint(width, height, 7), whole) << width << "x" << height << ", again";
    }
    ctrl.Destroy();
}

TEST_F(ImageCtrlTest, StripFramesAreCopiedUnscaledFromTheirColumn)
{
    struct Case {
        const char* what;
        std::u16string file;
        int kind;
        uint32_t frames;
        int32_t frameWidth;
    };
    const Case cases[] = {
        { "strip", u"strip.png", CSkinAniImageCtrl::kKindStrip, 4, 20 },
        { "capital extension", u"a.GIF", CSkinAniImageCtrl::kKindStrip, 4, 20 },
        { "gif", u"x.gif", CSkinAniImageCtrl::kKindGif, 1, 80 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto element = AniElement(c.file, { 10, 10, 10, 10 });
        CSkinAniImageCtrl ctrl;
        ASSERT_EQ(ctrl.CreateFromElement(element.get()), 1);
        EXPECT_EQ(ctrl.GetKind(), c.kind);
        EXPECT_EQ(ctrl.GetFrameCount(), c.frames);
        EXPECT_EQ(ctrl.GetFrameWidth(), c.frameWidth);
        EXPECT_EQ(ctrl.GetRect(), (CSkinRect { 0, 0, c.frameWidth, 10 }));
        EXPECT_EQ(element->m_width, -1);
        EXPECT_EQ(element->m_height, -1);
        ctrl.Destroy();
    }

    // Frame 2 from source x 40; a clip starting 5 pixels in copies from x 45; a
    // translucent background is not drawn.
    auto element = AniElement(u"strip.png", { 10, 10, 10, 10 });
    element->m_backgroundColor = 0x00FFFFFF;
    CSkinAniImageCtrl ctrl;
    ASSERT_EQ(ctrl.CreateFromElement(element.get()), 1);
    ctrl.Move(10, 0, 30, 10, SkinRepaint::Later);
    ctrl.SelectFrame(2, SkinRepaint::Later);
    os::Bitmap target(50, 10);
    os::Graphics graphics(target);
    graphics.Clear(0xFF0000FF);
    const CSkinRect all { 0, 0, 50, 10 };
    ctrl.Draw(graphics, all, all, { 15, 0, 35, 10 });
    EXPECT_EQ(target.ColorAt(14, 5), 0xFF0000FFu);
    EXPECT_EQ(target.ColorAt(15, 5), StripPixel(45, 0));
    EXPECT_EQ(target.ColorAt(29, 5), StripPixel(59, 0));
    EXPECT_EQ(target.ColorAt(30, 5), 0xFF0000FFu); // past the frame

    // An opaque background fills the control under the frame.
    element->m_backgroundColor = 0xFFFFFFFF;
    ASSERT_EQ(ctrl.LoadProperties(element.get()), 1);
    EXPECT_FALSE(ctrl.GetFlags() & kSkinRepaintWindow);
    ctrl.Draw(graphics, all, all, all);
    EXPECT_EQ(target.ColorAt(10, 5), StripPixel(0, 0));
    EXPECT_EQ(target.ColorAt(35, 5), 0xFFFFFFFFu);
    ctrl.Destroy();

    // A picture that was named but is not there: not built.
    auto missing = AniElement(u"none.png", {});
    CSkinAniImageCtrl none;
    EXPECT_EQ(none.LoadProperties(missing.get()), 0);
    missing->m_imageFile.clear();
    missing->m_sharedImage = u"img_empty";
    EXPECT_EQ(none.LoadProperties(missing.get()), 0);
    missing->m_sharedImage.clear();
    EXPECT_EQ(none.LoadProperties(missing.get()), 1);
    EXPECT_EQ(none.GetKind(), CSkinAniImageCtrl::kKindNone);
}

TEST_F(ImageCtrlTest, RangesFollowTheClockAndStop)
{
    skintest::Screen screen;
    CSkinView view;
    skintest::ViewWindow window(view, { 0, 0, 200, 100 }, false);
    auto element = AniElement(u"strip.png", { 100, 100, 50, 50 });
    CSkinAniImageCtrl* ctrl
        = CSkinCtrl::CreateFromElement(view.Host(), std::make_unique<CSkinAniImageCtrl>(), element.get());
    ASSERT_NE(ctrl, nullptr);

    // Timer ticks every 50 ms; the frame follows the elapsed time.
    ctrl->PlayRange(0, 1, SkinPlayback::Once, SkinRepaint::Now);
    EXPECT_TRUE(ctrl->IsPlaying());
    const struct {
        uint32_t advance;
        uint32_t frame;
        bool playing;
    } once[] = { { 50, 0, true }, { 50, 1, true }, { 50, 1, true }, { 50, 0, true }, { 50, 0, false } };
    for (const auto& step : once) {
        ASSERT_TRUE(screen.display.AdvanceTime(step.advance));
        EXPECT_EQ(ctrl->GetCurrentFrame(), step.frame);
        EXPECT_EQ(ctrl->IsPlaying() != 0, step.playing);
    }
    // Stopped for good: later ticks change nothing.
    ASSERT_TRUE(screen.display.AdvanceTime(300));
    EXPECT_EQ(ctrl->GetCurrentFrame(), 0u);

    // A looping range wraps; at exactly its length it shows its first frame again.
    ctrl->PlayRange(1, 3, SkinPlayback::Loop, SkinRepaint::Now);
    EXPECT_EQ(ctrl->GetCurrentFrame(), 1u);
    const uint32_t looping[] = { 1, 2, 3, 1, 1, 2, 3 };
    for (uint32_t frame : looping) {
        ASSERT_TRUE(screen.display.AdvanceTime(50));
        EXPECT_EQ(ctrl->GetCurrentFrame(), frame);
    }
    ctrl->StopAnimation();
    ASSERT_TRUE(screen.display.AdvanceTime(100));
    EXPECT_EQ(ctrl->GetCurrentFrame(), 3u);

    // A looping range without duration rests on its first frame, with no timer waking
    // the thread for it.
    ASSERT_EQ(os::detail::FirstTimerDueMs(), UINT64_MAX);
    auto still = AniElement(u"strip.png", { 0, 0, 0, 0 });
    still->m_autoplay = 1;
    CSkinAniImageCtrl* idle
        = CSkinCtrl::CreateFromElement(view.Host(), std::make_unique<CSkinAniImageCtrl>(), still.get());
    ASSERT_NE(idle, nullptr);
    ASSERT_TRUE(screen.display.AdvanceTime(200));
    EXPECT_EQ(idle->GetCurrentFrame(), 0u);
    EXPECT_TRUE(idle->IsPlaying());
    EXPECT_EQ(os::detail::FirstTimerDueMs(), UINT64_MAX);
}

TEST_F(ImageCtrlTest, TransparentPixelsLetTheMouseThrough)
{
    CSkinCtrl parent;
    ASSERT_EQ(parent.CreateAt(0, 0, 100, 100), 1);
    parent.SetFlag(kSkinVisible, SkinFlagState::Set);
    CSkinCtrl* below = CSkinCtrl::CreateAt(parent, std::make_unique<CSkinCtrl>(), 0, 0, 100, 100);
    below->SetFlag(kSkinVisible, SkinFlagState::Set);
    auto element = AniElement(u"hole.png", { 1, 1 }); // two 10 x 10 frames
    element->m_flags = kSkinVisible | kSkinHitOpaque;
    CSkinAniImageCtrl* ani = CSkinCtrl::CreateFromElement(parent, std::make_unique<CSkinAniImageCtrl>(), element.get());
    ASSERT_NE(ani, nullptr);
    ani->Move(20, 20, 10, 10, SkinRepaint::Later);

    // Frame 0 is transparent, frame 1 opaque: the hit bitmap follows the frame.
    EXPECT_EQ(parent.HitTest(25, 25, 0), below);
    ani->SelectFrame(1, SkinRepaint::Later);
    EXPECT_EQ(parent.HitTest(25, 25, 0), ani);
    ani->SelectFrame(0, SkinRepaint::Later);
    EXPECT_EQ(parent.HitTest(25, 25, 0), below);
    // Without the flag the whole rectangle is the control's.
    ani->SetFlag(kSkinHitOpaque, SkinFlagState::Clear);
    EXPECT_EQ(parent.HitTest(25, 25, 0), ani);
    parent.Destroy();
}

} // namespace
