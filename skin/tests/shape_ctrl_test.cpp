#include "skin/controls/grip_ctrl.h"
#include "skin/controls/shape_ctrl.h"

#include "os/gfx/bitmap.h"
#include "os/gfx/graphics.h"
#include "os/ui/system.h"
#include "skin/elements/element_types.h"
#include "skin/host_ctrl.h"
#include "skin/tests/skin_picture_fixture.h"
#include "skin/tests/skin_window_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

constexpr os::Argb kWhite = 0xFFFFFFFF;

os::Bitmap Render(CSkinCtrl& control, CSkinRect clip = { 0, 0, 140, 40 })
{
    os::Bitmap bitmap(140, 40);
    os::Graphics graphics(bitmap);
    graphics.Clear(kWhite);
    control.Draw(graphics, clip, clip, clip);
    return bitmap;
}

TEST(SkinRectCtrl, FillsTheClippedRectangleAndOutlinesItInsetByHalfTheBorder)
{
    CSkinRectElement element;
    element.m_flags = kSkinVisible;
    element.m_fillColor = 0xFF00FF00;
    element.m_borderColor = 0xFFFF0000;
    element.m_borderWidth = 3;
    CSkinRectCtrl rect;
    ASSERT_EQ(rect.LoadProperties(&element), 1);
    rect.CreateAt(10, 10, 40, 20);

    // Border 3: the outline of (11, 11, 37, 17) with a 3-pixel pen covers x 10..12 on the
    // left, and the fill shows inside it.
    const os::Bitmap shot = Render(rect);
    EXPECT_EQ(shot.ColorAt(10, 20), 0xFFFF0000u);
    EXPECT_EQ(shot.ColorAt(12, 20), 0xFFFF0000u);
    EXPECT_EQ(shot.ColorAt(13, 20), 0xFF00FF00u);
    EXPECT_EQ(shot.ColorAt(30, 10), 0xFFFF0000u);
    EXPECT_EQ(shot.ColorAt(30, 13), 0xFF00FF00u);
    EXPECT_EQ(shot.ColorAt(49, 20), 0xFFFF0000u);
    EXPECT_EQ(shot.ColorAt(46, 20), 0xFF00FF00u);
    EXPECT_EQ(shot.ColorAt(9, 20), kWhite);

    // Outside the clip the control draws nothing at all.
    EXPECT_EQ(Render(rect, { 60, 0, 20, 20 }).ColorAt(30, 20), kWhite);
    // Another type id is refused.
    element.m_typeId = kSkinTypeImage;
    EXPECT_EQ(CSkinRectCtrl().LoadProperties(&element), 0);
    rect.Destroy();
}

TEST(SkinProgressCtrl, FillsTheBarFromOnePixelInsideAndClampsThePercentage)
{
    CSkinProgressElement element;
    element.m_flags = kSkinVisible;
    element.m_textColor = 0xFF000000;
    CSkinCtrl root;
    root.CreateAt(0, 0, 140, 40);
    auto* built = dynamic_cast<CSkinProgressCtrl*>(CSkinCtrl::Attach(element.CreateControl(), root, &element));
    ASSERT_TRUE(built);
    CSkinProgressCtrl& progress = *built;
    EXPECT_EQ(progress.GetText(), u"50%");
    progress.SetText(u"");
    progress.Move(10, 5, 102, 20, SkinRepaint::Later);

    // 102 wide at 50 percent: columns 11 to 60 are the bar; the border rings it.
    os::Bitmap shot = Render(progress);
    EXPECT_EQ(shot.ColorAt(10, 15), 0xFFE8E8E8u);
    EXPECT_EQ(shot.ColorAt(11, 15), 0xFF0000FFu);
    EXPECT_EQ(shot.ColorAt(60, 15), 0xFF0000FFu);
    EXPECT_EQ(shot.ColorAt(61, 15), 0xFFFAFAFAu);
    EXPECT_EQ(shot.ColorAt(30, 5), 0xFFE8E8E8u);
    EXPECT_EQ(shot.ColorAt(30, 6), 0xFF0000FFu);
    EXPECT_EQ(shot.ColorAt(30, 23), 0xFF0000FFu);
    EXPECT_EQ(shot.ColorAt(30, 24), 0xFFE8E8E8u);

    progress.SetPos(250);
    EXPECT_EQ(progress.GetPos(), 100u);
    shot = Render(progress);
    EXPECT_EQ(shot.ColorAt(110, 15), 0xFF0000FFu);
    EXPECT_EQ(shot.ColorAt(111, 15), 0xFFE8E8E8u);
    progress.SetPos(0);
    EXPECT_EQ(Render(progress).ColorAt(11, 15), 0xFFFAFAFAu);

    // The text is centred and drawn in the text colour.
    progress.SetText(u"88888");
    progress.SetTextColor(0xFF000000);
    shot = Render(progress);
    int dark = 0;
    for (int y = 6; y < 24; ++y)
        for (int x = 11; x < 111; ++x)
            if (os::RedOf(shot.ColorAt(x, y)) < 0x40) {
                ++dark;
                EXPECT_GT(x, 40);
                EXPECT_LT(x, 81);
            }
    EXPECT_GT(dark, 0);
    root.Destroy();
}

// Column x of the bar picture in a colour of its own.
os::Argb BarColumn(int x, int)
{
    return os::MakeArgb(255, static_cast<uint8_t>(2 * x), 100, 0);
}

class ProgressPictureTest : public skintest::SkinPictureFixture {
protected:
    void SetUp() override { LoadPackage({ { u"bar.png", 120, 6, BarColumn } }, { { u"img_bar", u"bar.png" } }); }
};

TEST_F(ProgressPictureTest, TheBarIsCutFromTheLeftOfTheTemplatesSharedPicture)
{
    for (const bool named : { true, false }) {
        SCOPED_TRACE(named ? "named" : "no such picture");
        CSkinProgressElement element;
        element.m_flags = kSkinVisible;
        element.m_barImage = named ? u"IMG_BAR" : u"img_none";
        CSkinProgressCtrl progress;
        ASSERT_EQ(progress.LoadProperties(&element), 1);
        progress.CreateAt(10, 5, 102, 20);
        progress.SetText(u"");

        // 50 of 100 columns: the picture's first 50, one to one, stretched to the
        // bar's height; without the picture, the plain fill.
        os::Bitmap shot = Render(progress);
        EXPECT_EQ(shot.ColorAt(11, 6), named ? BarColumn(0, 0) : 0xFF0000FFu);
        EXPECT_EQ(shot.ColorAt(11 + 37, 23), named ? BarColumn(37, 0) : 0xFF0000FFu);
        EXPECT_EQ(shot.ColorAt(60, 15), named ? BarColumn(49, 0) : 0xFF0000FFu);
        EXPECT_EQ(shot.ColorAt(61, 15), 0xFFFAFAFAu);
        progress.SetPos(100);
        EXPECT_EQ(Render(progress).ColorAt(110, 15), named ? BarColumn(99, 0) : 0xFF0000FFu);
        progress.Destroy();
    }
}

struct GripCase {
    int32_t kind;
    int32_t dx, dy; // what GetDragOffset reports for a drag of (10, 30), -7 when untouched
    os::CursorShape cursor;
};

TEST(SkinGripCtrl, ReportsTheDragOfItsAxesToItsParentAndKeepsTheFinalOffset)
{
    const GripCase cases[] = {
        { 1, -7, 30, os::CursorShape::SizeNS },
        { 2, 10, -7, os::CursorShape::SizeWE },
        { 3, 10, 30, os::CursorShape::SizeNESW },
        { 4, 10, 30, os::CursorShape::SizeNWSE },
        { 5, 10, 30, os::CursorShape::SizeAll },
    };
    for (const GripCase& c : cases) {
        skintest::Screen screen;
        CSkinHostCtrl host;
        host.CreateAt(0, 0, 200, 100);
        skintest::Swatch* parent = screen.Add(&host, "parent", { 0, 0, 200, 100 }, kSkinVisible);
        CSkinGripElement element;
        element.m_flags = kSkinVisible;
        element.m_gripKind = static_cast<uint32_t>(c.kind);
        element.m_leftAnchor = u"";
        auto made = std::make_unique<CSkinGripCtrl>();
        ASSERT_EQ(made->LoadProperties(&element), 1);
        auto* grip = static_cast<CSkinGripCtrl*>(CSkinCtrl::Attach(std::move(made), *parent, &element));
        grip->Move(180, 80, 20, 20, SkinRepaint::Later);
        screen.log.clear();

        EXPECT_EQ(grip->OnSetCursor(5, 5), 1);
        EXPECT_EQ(os::GetCursorShape(), c.cursor) << c.kind;

        os::SetCursorPos({ 500, 400 });
        host.OnMouseMessage(os::kMsgLButtonDown, os::kMouseLButton, os::PackPoint(190, 90));
        EXPECT_TRUE(grip->IsDragging());
        os::SetCursorPos({ 510, 430 });
        host.OnMouseMessage(os::kMsgMouseMove, os::kMouseLButton, os::PackPoint(200, 120));
        int32_t dx = -7, dy = -7;
        static_cast<CSkinDragOffsetSource*>(grip)->GetDragOffset(dx, dy);
        EXPECT_EQ(dx, c.dx) << c.kind;
        EXPECT_EQ(dy, c.dy) << c.kind;

        host.OnMouseMessage(os::kMsgLButtonUp, 0, os::PackPoint(200, 120));
        EXPECT_FALSE(grip->IsDragging());
        os::SetCursorPos({ 0, 0 }); // no longer followed
        dx = -7;
        dy = -7;
        grip->GetDragOffset(dx, dy);
        EXPECT_EQ(dx, c.dx) << c.kind;
        EXPECT_EQ(dy, c.dy) << c.kind;
        EXPECT_EQ(screen.log, (Log { "parent notify 5 0", "parent notify 6 0", "parent notify 7 0" })) << c.kind;
        host.Destroy();
    }

    // A kind without a cursor leaves the cursor to others.
    CSkinGripCtrl none;
    none.OnAttach(nullptr);
    EXPECT_EQ(none.OnSetCursor(0, 0), 0);
}

} // namespace
