#include "os/gfx/graphics.h"
#include "os/ui/input.h"
#include "os/ui/window.h"
#include "skin/controls/scroll_ctrl.h"
#include "skin/elements/element_types.h"
#include "skin/tests/skin_picture_fixture.h"
#include "skin/tests/skin_window_fixture.h"
#include "skin/view.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// Bar pictures with their caps in their own colours: the track's caps are 5 rows, the
// thumb's 4.
os::Argb TrackPixel(int, int y)
{
    return y < 5 ? 0xFF0000FF : y >= 19 ? 0xFF00FFFF : 0xFF00FF00;
}
os::Argb ThumbPixel(int, int y)
{
    return y < 4 ? 0xFFFF0000 : y >= 20 ? 0xFFFF00FF : 0xFFFFFF00;
}

// A content whose height is its own rectangle's, as a list's or a stack's is.
class TallContent : public skintest::Swatch {
public:
    explicit TallContent(std::vector<std::string>* log)
        : Swatch(log, "content", 0xFF808080)
    {
    }
    void GetChildrenBounds(CSkinRect& out) override { GetRect(out); }
    void SetHeight(int32_t height) { BottomAnchor().SetRelative(height - 1, &TopAnchor()); }
};

class ScrollCtrlTest : public skintest::SkinPictureFixture {
protected:
    void SetUp() override
    {
        LoadPackage({ { u"track.png", 10, 24, TrackPixel }, { u"thumb.png", 9, 24, ThumbPixel } },
            { { u"img_track", u"track.png", 5, 5 }, { u"img_thumb", u"thumb.png", 4, 4 } });
    }

    // A panel of 100 x 120 at (20, 10) under `parent` (bar 120 long, margins 10 and
    // 10, so 100 visible), holding a content `contentHeight` high.
    CSkinScrollCtrl* Build(CSkinCtrl& parent, int32_t contentHeight, uint32_t flags = kSkinVisible)
    {
        CSkinScrollElement element;
        element.m_typeId = kSkinTypeScroll;
        element.m_flags = flags;
        element.m_leftAnchor = u"absolute:20";
        element.m_topAnchor = u"absolute:10";
        element.m_width = 100;
        element.m_height = 120;
        element.m_trackImage = u"img_track";
        element.m_thumbImage = u"IMG_THUMB";
        auto made = std::make_unique<CSkinScrollCtrl>();
        EXPECT_EQ(made->LoadProperties(&element), 1);
        auto* scroll = static_cast<CSkinScrollCtrl*>(CSkinCtrl::Attach(std::move(made), parent, &element));
        auto* content = CSkinCtrl::CreateAt(*scroll, std::make_unique<TallContent>(&log), 20, 20, 80, contentHeight);
        content->SetName(u"inner_content");
        content->SetFlag(0xFFFFFFFF, SkinFlagState::Clear);
        content->SetFlag(kSkinVisible | kSkinActivatable, SkinFlagState::Set);
        content->SetHeight(contentHeight); // moves with its top
        scroll->UpdateThumb();
        scroll->ApplyScroll(SkinRepaint::Later);
        return scroll;
    }
    TallContent* ContentOf(CSkinScrollCtrl* scroll)
    {
        return static_cast<TallContent*>(scroll->FindChild(u"inner_content"));
    }

    std::vector<std::string> log;
};

TEST_F(ScrollCtrlTest, TheThumbAndTheContentFollowTheBarTheMarginsAndTheContentHeight)
{
    struct Case {
        int32_t content;
        int32_t thumb; // 100 visible x 120 bar / content, at least the thumb's caps (8)
        int32_t last; // the largest position
    };
    const Case cases[] = {
        { 300, 40, 80 },
        { 100, 120, 0 }, // not taller than the view
        { 50, 120, 0 },
        { 100000, 8, 112 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        CSkinCtrl root;
        root.CreateAt(0, 0, 200, 150);
        CSkinScrollCtrl* scroll = Build(root, c.content);
        EXPECT_EQ(scroll->GetBarRect(), (CSkinRect { 109, 10, 11, 120 }));
        EXPECT_EQ(scroll->GetThumbLength(), c.thumb);
        EXPECT_EQ(scroll->GetMaxPos(), c.last);
        EXPECT_EQ(ContentOf(scroll)->GetRect().y, 20); // top margin below the panel's top

        // The end shows the content's last pixel on the view's last row, never beyond.
        scroll->ScrollTo(-1, SkinRepaint::Later);
        EXPECT_EQ(scroll->GetScrollPos(), c.last);
        const CSkinRect content = ContentOf(scroll)->GetRect();
        EXPECT_EQ(content.y + content.height - 1, c.content > 100 ? 119 : 20 + c.content - 1);
        scroll->ScrollTo(c.last + 1000, SkinRepaint::Later);
        EXPECT_EQ(scroll->GetScrollPos(), c.last);
        root.Destroy();
    }

    // Position 80 of 80 moves a 300-high content up by (300 - 100) x 80 / 80.
    CSkinCtrl root;
    root.CreateAt(0, 0, 200, 150);
    auto* parent = CSkinCtrl::CreateAt(root, std::make_unique<skintest::Swatch>(&log, "pane", 0), 0, 0, 200, 150);
    CSkinScrollCtrl* scroll = Build(*parent, 300);
    scroll->ScrollTo(80, SkinRepaint::Later);
    EXPECT_EQ(scroll->GetContentOffset(), 200);
    EXPECT_EQ(ContentOf(scroll)->GetRect().y, 10 + 10 - 200);

    // The content shrinks and says so: the thumb grows, the position is pulled back,
    // and the notice goes no further.
    log.clear();
    ContentOf(scroll)->SetHeight(150);
    ContentOf(scroll)->Notify(kSkinNotifySizeChanged, 0);
    EXPECT_EQ(scroll->GetThumbLength(), 80);
    EXPECT_EQ(scroll->GetScrollPos(), 40);
    EXPECT_EQ(ContentOf(scroll)->GetRect().y, 20 - 50);
    EXPECT_EQ(log, (Log { "content notify 2 0" }));
    root.Destroy();
}

TEST_F(ScrollCtrlTest, WheelThumbTrackAndKeysScrollAndStopAtBothEnds)
{
    skintest::ViewScreen s(200, 150);
    CSkinHostCtrl& host = s.view.Host();
    CSkinScrollCtrl* scroll = Build(host, 300, kSkinVisible | kSkinTabStop | kSkinClipOwnRegion);
    auto& d = s.screen.display;
    ASSERT_TRUE(d.Settle());
    const auto at = &skintest::ViewScreen::At;

    // The wheel: 10 a notch (one message each), and nothing past either end; the
    // bubble is hidden only when the panel really scrolls.
    const auto wheel = [&](int notches) {
        for (int i = 0; i < std::abs(notches); ++i)
            d.Wheel(at(50, 60), notches < 0 ? -1 : 1);
        ASSERT_TRUE(d.Settle());
    };
    wheel(-3);
    EXPECT_EQ(scroll->GetScrollPos(), 30);
    s.screen.shell.calls.clear();
    wheel(5);
    EXPECT_EQ(scroll->GetScrollPos(), 0);
    EXPECT_EQ(s.screen.shell.calls, (Log { "hide", "hide", "hide" }));
    wheel(-20);
    EXPECT_EQ(scroll->GetScrollPos(), 80);
    s.screen.shell.calls.clear();
    wheel(-1);
    EXPECT_EQ(scroll->GetScrollPos(), 80);
    EXPECT_TRUE(s.screen.shell.calls.empty());

    // The thumb (x 110 to 119, rows 10 + position to 10 + position + 40) dragged up
    // past the top stops there; the mouse is followed outside the panel too.
    d.MouseDown(at(114, 10 + 80 + 20));
    ASSERT_TRUE(d.Settle());
    EXPECT_TRUE(scroll->IsDragging());
    d.MouseMove(at(160, 10 + 80 + 20 - 35));
    ASSERT_TRUE(d.Settle());
    EXPECT_EQ(scroll->GetScrollPos(), 45);
    EXPECT_EQ(ContentOf(scroll)->GetRect().y, 20 - 200 * 45 / 80);
    d.MouseMove(at(114, -50));
    ASSERT_TRUE(d.Settle());
    EXPECT_EQ(scroll->GetScrollPos(), 0);
    d.MouseMove(at(114, 400));
    d.MouseUp(at(114, 400));
    ASSERT_TRUE(d.Settle());
    EXPECT_EQ(scroll->GetScrollPos(), 80);
    EXPECT_FALSE(scroll->IsDragging());
    d.AdvanceTime(1000);

    // A press on the track pages by 50; left of the bar it does nothing.
    ASSERT_TRUE(s.Click(114, 15));
    EXPECT_EQ(scroll->GetScrollPos(), 30);
    ASSERT_TRUE(s.Click(114, 125));
    EXPECT_EQ(scroll->GetScrollPos(), 80);
    ASSERT_TRUE(s.Click(108, 15));
    EXPECT_EQ(scroll->GetScrollPos(), 80);

    // Keys, once the panel has the focus (the press above gave it): a step, a
    // screenful (the thumb's length), the ends.
    ASSERT_EQ(host.GetFocusCtrl(), scroll);
    os::SetFocus(s.window.view);
    struct Key {
        uint32_t key;
        int32_t position;
    };
    const Key keys[] = { { os::kVkHome, 0 }, { os::kVkUp, 0 }, { os::kVkDown, 10 }, { os::kVkNext, 50 },
        { os::kVkNext, 80 }, { os::kVkPrior, 40 }, { os::kVkEnd, 80 }, { os::kVkDown, 80 } };
    for (const Key& k : keys) {
        d.KeyDown(k.key);
        d.KeyUp(k.key);
        ASSERT_TRUE(d.Settle());
        EXPECT_EQ(scroll->GetScrollPos(), k.position) << k.key;
    }
}

TEST_F(ScrollCtrlTest, DrawsTheBarAndKeepsWhatTheMarginsHideOutOfSightAndReach)
{
    CSkinCtrl root;
    root.CreateAt(0, 0, 200, 150);
    CSkinScrollCtrl* scroll = Build(root, 300, kSkinVisible | kSkinClipOwnRegion);
    scroll->ScrollTo(40, SkinRepaint::Later);

    os::Bitmap shot(200, 150);
    os::Graphics graphics(shot);
    graphics.Clear(0xFFFFFFFF);
    const CSkinRect all { 0, 0, 200, 150 };
    root.Paint(graphics, all, all, all);
    // The track: caps of 5 rows at their height, the middle stretched over the rest.
    EXPECT_EQ(shot.ColorAt(109, 10), 0xFF0000FFu);
    EXPECT_EQ(shot.ColorAt(109, 14), 0xFF0000FFu);
    EXPECT_EQ(shot.ColorAt(109, 15), 0xFF00FF00u);
    EXPECT_EQ(shot.ColorAt(109, 124), 0xFF00FF00u);
    EXPECT_EQ(shot.ColorAt(109, 125), 0xFF00FFFFu);
    EXPECT_EQ(shot.ColorAt(109, 129), 0xFF00FFFFu);
    // The thumb one pixel inside, from row 10 + 40 + 1, 38 rows: caps of 4.
    EXPECT_EQ(shot.ColorAt(110, 50), 0xFF00FF00u);
    EXPECT_EQ(shot.ColorAt(110, 51), 0xFFFF0000u);
    EXPECT_EQ(shot.ColorAt(110, 55), 0xFFFFFF00u);
    EXPECT_EQ(shot.ColorAt(110, 88), 0xFFFF00FFu);
    EXPECT_EQ(shot.ColorAt(110, 89), 0xFF00FF00u);
    // The content shows only between the margins.
    EXPECT_EQ(shot.ColorAt(50, 19), 0xFFFFFFFFu);
    EXPECT_EQ(shot.ColorAt(50, 20), 0xFF808080u);
    EXPECT_EQ(shot.ColorAt(50, 119), 0xFF808080u);
    EXPECT_EQ(shot.ColorAt(50, 120), 0xFFFFFFFFu);

    // What the margins hide cannot be clicked either.
    EXPECT_EQ(root.HitTest(50, 15, kSkinActivatable), nullptr);
    EXPECT_EQ(root.HitTest(50, 15, 0), scroll);
    EXPECT_EQ(root.HitTest(50, 25, kSkinActivatable), ContentOf(scroll));
    EXPECT_EQ(root.HitTest(50, 125, 0), scroll);

    // A drag held near an edge scrolls a step each time the host looks for a target.
    // (No control here reads the format.)
    alignas(std::max_align_t) const unsigned char noFormat[64] {};
    const auto& format = *reinterpret_cast<const SkinDataFormat*>(noFormat);
    scroll->HitTestDrop(format, 50, 24);
    EXPECT_EQ(scroll->GetScrollPos(), 30);
    scroll->HitTestDrop(format, 50, 60);
    EXPECT_EQ(scroll->GetScrollPos(), 30);
    scroll->HitTestDrop(format, 50, 115);
    scroll->HitTestDrop(format, 50, 115);
    EXPECT_EQ(scroll->GetScrollPos(), 50);
    root.Destroy();
}

TEST_F(ScrollCtrlTest, TheExTypeIsTheSamePanelWithMarginsOfZeroByDefault)
{
    CSkinScrollExElement element;
    EXPECT_EQ(element.m_topMargin, 0u);
    element.m_thumbImage = u"img_thumb";
    element.m_height = 50;
    element.m_width = 40;
    element.m_flags = kSkinVisible;
    std::unique_ptr<CSkinCtrl> built = element.CreateControl();
    auto* scroll = dynamic_cast<CSkinScrollExCtrl*>(built.get());
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->GetType(), static_cast<int32_t>(kSkinTypeScrollEx));
    EXPECT_EQ(element.m_typeId, kSkinTypeScrollEx); // read as type 20, left as it is
    EXPECT_EQ(CSkinScrollCtrl().LoadProperties(&element), 0);
    CSkinScrollElement plain;
    EXPECT_EQ(CSkinScrollExCtrl().LoadProperties(&plain), 0);

    // With no margins the whole bar is the view: a 100-high content in 50 gives a thumb
    // of half the bar.
    CSkinCtrl root;
    root.CreateAt(0, 0, 40, 50);
    CSkinCtrl::Attach(std::move(built), root, &element);
    auto* content = CSkinCtrl::CreateAt(*scroll, std::make_unique<TallContent>(&log), 0, 0, 40, 100);
    content->SetName(u"inner_content");
    content->SetHeight(100);
    content->Notify(kSkinNotifySizeChanged, 0);
    EXPECT_EQ(scroll->GetThumbLength(), 25);
    root.Destroy();
}

} // namespace
