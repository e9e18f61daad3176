#include "os/base/clock.h"
#include "os/display/headless_display.h"
#include "os/gfx/bitmap.h"
#include "os/gfx/graphics.h"
#include "os/ui/input.h"
#include "os/ui/message_queue.h"
#include "os/ui/system.h"
#include "os/ui/window.h"
#include "skin/host_ctrl.h"
#include "skin/tests/skin_window_fixture.h"
#include "skin/view.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using skintest::Screen;
using skintest::Swatch;
using skintest::ViewWindow;

namespace {

using Log = std::vector<std::string>;

uint8_t Red(uint32_t pixel)
{
    return static_cast<uint8_t>(pixel >> 16);
}

TEST(SkinHost, OpaqueViewShowsTheTreeAndRepaintsOneControlWithoutLosingPendingPaint)
{
    Screen screen;
    CSkinView view;
    ViewWindow window(view, { 100, 100, 300, 200 }, false);
    CSkinHostCtrl& host = view.Host();
    Swatch* left = screen.Add(&host, "left", { 10, 10, 20, 20 }, kSkinVisible, 0xFFFF0000);
    Swatch* right = screen.Add(&host, "right", { 50, 10, 20, 20 }, kSkinVisible, 0xFF00FF00);
    ASSERT_TRUE(screen.display.Settle());

    os::Bitmap shot = screen.display.Snapshot();
    EXPECT_EQ(shot.PixelAt(115, 115), 0xFFFF0000u);
    EXPECT_EQ(shot.PixelAt(169, 129), 0xFF00FF00u);
    EXPECT_EQ(shot.PixelAt(170, 130), 0xFF000000u); // nothing painted there
    ASSERT_TRUE(host.GetBackBuffer());
    EXPECT_EQ(host.GetBackBuffer()->Width(), 200);

    // A control without the repaint-through-window flag reaches the screen at once,
    // and a paint that was pending elsewhere still comes.
    left->color = 0xFF0000FF;
    right->color = 0xFFFFFFFF;
    os::InvalidateRect(window.view, { 50, 10, 70, 30 });
    left->Invalidate();
    EXPECT_EQ(screen.display.Snapshot().PixelAt(115, 115), 0xFF0000FFu);
    ASSERT_TRUE(screen.display.Settle());
    EXPECT_EQ(screen.display.Snapshot().PixelAt(155, 115), 0xFFFFFFFFu);

    // A control with the flag repaints the window there, and only there.
    right->SetFlag(kSkinRepaintWindow, SkinFlagState::Set);
    left->color = 0xFFFF0000;
    right->color = 0xFF00FF00;
    right->Invalidate();
    shot = screen.display.Snapshot();
    EXPECT_EQ(shot.PixelAt(155, 115), 0xFF00FF00u);
    EXPECT_EQ(shot.PixelAt(115, 115), 0xFF0000FFu);
}

// Repaints asked for inside a batch wait for its end (nested batches for the last end),
// then the window is drawn once, opaque or layered.
TEST(SkinHost, RepaintsInsideABatchComeOnceWhenItEnds)
{
    for (const int kind : { kSkinWindowOpaque, kSkinWindowLayered }) {
        SCOPED_TRACE(kind);
        Screen screen;
        CSkinAlphaView view;
        ViewWindow window(view, { 100, 100, 300, 200 }, kind == kSkinWindowLayered);
        CSkinHostCtrl& host = view.Host();
        host.SetWindowKind(kind);
        Swatch* left = screen.Add(&host, "left", { 10, 10, 20, 20 }, kSkinVisible, 0xFFFF0000);
        Swatch* right = screen.Add(&host, "right", { 50, 10, 20, 20 }, kSkinVisible | kSkinRepaintWindow, 0xFFFF0000);
        host.Redraw();
        ASSERT_TRUE(screen.display.Settle());
        {
            const CSkinRedrawBatch outer(&host);
            {
                const CSkinRedrawBatch inner(&host);
                left->color = 0xFF0000FF;
                right->color = 0xFF0000FF;
                left->Invalidate();
                right->Invalidate();
            }
            EXPECT_TRUE(host.IsRedrawBatched());
            EXPECT_EQ(screen.display.Snapshot().PixelAt(115, 115), 0xFFFF0000u) << "not yet";
            EXPECT_EQ(screen.display.Snapshot().PixelAt(155, 115), 0xFFFF0000u) << "not yet";
        }
        ASSERT_TRUE(screen.display.Settle());
        const os::Bitmap shot = screen.display.Snapshot();
        EXPECT_EQ(shot.PixelAt(115, 115), 0xFF0000FFu);
        EXPECT_EQ(shot.PixelAt(155, 115), 0xFF0000FFu);
    }
}

// A layered window repaints the areas asked for over the picture it shows, and nothing
// else: a control that changed without asking keeps its old look until the whole picture
// is painted, which happens while the window shows no picture of its size.
TEST(SkinHost, ALayeredWindowRepaintsOnlyTheAreasAskedFor)
{
    constexpr uint32_t kOld = 0xFFFF0000, kNew = 0xFF0000FF;
    Screen screen;
    CSkinAlphaView view;
    ViewWindow window(view, { 100, 100, 300, 200 }, true);
    CSkinHostCtrl& host = view.Host();
    // Through the host's repaint, through the window's invalidation, and one that never asks.
    Swatch* left = screen.Add(&host, "left", { 10, 10, 20, 20 }, kSkinVisible, kOld);
    Swatch* right = screen.Add(&host, "right", { 50, 10, 20, 20 }, kSkinVisible | kSkinRepaintWindow, kOld);
    Swatch* quiet = screen.Add(&host, "quiet", { 90, 10, 20, 20 }, kSkinVisible, kOld);
    host.Redraw();
    ASSERT_TRUE(screen.display.Settle());
    const auto at = [&](int x) { return screen.display.Snapshot().PixelAt(100 + x + 5, 115); };

    left->color = right->color = quiet->color = kNew;
    left->Invalidate();
    EXPECT_EQ(host.GetLastRepaint(), (std::vector<CSkinRect> { { 10, 10, 20, 20 } }));
    right->Invalidate();
    EXPECT_EQ(host.GetLastRepaint(), (std::vector<CSkinRect> { { 50, 10, 20, 20 } }));
    EXPECT_EQ(at(10), kNew);
    EXPECT_EQ(at(50), kNew);
    EXPECT_EQ(at(90), kOld) << "not asked for";

    // A batch paints what was asked for in it, once, when it ends.
    left->color = right->color = kOld;
    {
        const CSkinRedrawBatch batch(&host);
        left->Invalidate();
        right->Invalidate();
        left->Invalidate();
    }
    EXPECT_EQ(host.GetLastRepaint(), (std::vector<CSkinRect> { { 10, 10, 20, 20 }, { 50, 10, 20, 20 } }));
    EXPECT_EQ(at(10), kOld);
    EXPECT_EQ(at(50), kOld);
    EXPECT_EQ(at(90), kOld) << "still not asked for";

    // A window grown shows a picture of its old size: the next repaint paints it whole.
    os::MoveWindow(window.frame, { 100, 100, 320, 200 });
    os::MoveWindow(window.view, { 0, 0, 220, 100 });
    left->Invalidate();
    EXPECT_EQ(host.GetLastRepaint(), (std::vector<CSkinRect> { { 0, 0, 220, 100 } }));
    EXPECT_EQ(at(90), kNew);
}

TEST(SkinHost, LayeredFadeAndZoomPresentTheBufferThroughTheFrame)
{
    Screen screen;
    CSkinAlphaView view;
    ViewWindow window(view, { 200, 100, 300, 200 }, true);
    CSkinHostCtrl& host = view.Host();
    Swatch* all = screen.Add(&host, "all", { 0, 0, 100, 100 }, kSkinVisible, 0xFFFFFFFF);
    ASSERT_TRUE(screen.display.Settle());
    EXPECT_EQ(os::GetClientRect(window.view), (os::Rect { 0, 0, 100, 100 }));
    EXPECT_EQ(screen.display.Snapshot().PixelAt(250, 150), 0xFFFFFFFFu);

    // Fade in by 10 a tick: invisible at first, half after five ticks, then done.
    EXPECT_EQ(host.StartShowAnimation(all, 1, 10, 77), 1);
    EXPECT_EQ(screen.display.Snapshot().PixelAt(250, 150), 0xFF000000u);
    ASSERT_TRUE(screen.display.AdvanceTime(150));
    EXPECT_NEAR(Red(screen.display.Snapshot().PixelAt(250, 150)), 128, 2);
    ASSERT_TRUE(screen.display.AdvanceTime(150));
    EXPECT_EQ(host.GetAnimationState(), kSkinAnimNone);
    EXPECT_EQ(screen.display.Snapshot().PixelAt(250, 150), 0xFFFFFFFFu);
    EXPECT_EQ(screen.log, (Log { "all notify 3 77" }));
    // Shown, the window holds its picture and the host no copy of it.
    EXPECT_EQ(host.GetBackBuffer(), nullptr);

    // A hide ends after ten ticks and stays hidden; another hide is refused; a show
    // starts again from nothing.
    EXPECT_EQ(host.StartHideAnimation(all, 2, 10, 5), 1);
    EXPECT_EQ(host.StartHideAnimation(all, 2, 10, 6), 0);
    ASSERT_TRUE(screen.display.AdvanceTime(270));
    EXPECT_EQ(screen.log.size(), 1u);
    ASSERT_TRUE(screen.display.AdvanceTime(30));
    EXPECT_EQ(screen.log.back(), "all notify 4 5");
    EXPECT_EQ(host.GetAnimationState(), kSkinAnimFadeOut);
    EXPECT_EQ(host.StartHideAnimation(all, 2, 10, 6), 0);
    ASSERT_TRUE(screen.display.AdvanceTime(300));
    EXPECT_EQ(screen.display.Snapshot().PixelAt(250, 150), 0xFF000000u);
    EXPECT_EQ(host.StartShowAnimation(all, 0, 10, 0), 0);
    EXPECT_EQ(host.StartShowAnimation(all, 4, 50, 8), 1);
    EXPECT_EQ(host.GetAnimationPercent(), 0);

    // Zoom at 50 %: a quarter of each side, centred.
    ASSERT_TRUE(screen.display.AdvanceTime(30));
    os::Bitmap shot = screen.display.Snapshot();
    // 25 pixels from 37 on in each direction.
    for (int x : { 238, 250, 260 })
        EXPECT_GT(Red(shot.PixelAt(x, 150)), 250) << x;
    for (int x : { 235, 264 })
        EXPECT_LT(Red(shot.PixelAt(x, 150)), 5) << x;
    EXPECT_LT(Red(shot.PixelAt(250, 135)), 5);
    ASSERT_TRUE(screen.display.AdvanceTime(30));
    EXPECT_EQ(screen.log.back(), "all notify 3 8");

    // The region of the opaque pixels: the control covers the host's right half only.
    all->Move(50, 0, 50, 100, SkinRepaint::Later);
    const os::Region region = host.CreateAlphaRegion(128);
    EXPECT_FALSE(region.Contains(10, 50));
    EXPECT_TRUE(region.Contains(60, 50));
    EXPECT_TRUE(region.Contains(99, 99));
}

// Without animations, and for a fade where no compositor could show it (a fading window
// would stay away until half-way, then appear at once), a window starts where it ends.
class SkinHostWithoutFades : public testing::TestWithParam<bool> { };

TEST_P(SkinHostWithoutFades, ShowsAtOnceAndEndsOnTheFirstTick)
{
    Screen screen;
    if (GetParam())
        screen.shell.noAnimation = 1;
    else
        screen.display.SetBlendsWindows(false);
    CSkinAlphaView view;
    ViewWindow window(view, { 200, 100, 300, 200 }, true);
    Swatch* all = screen.Add(&view.Host(), "all", { 0, 0, 100, 100 }, kSkinVisible, 0xFFFFFFFF);
    ASSERT_TRUE(screen.display.Settle());
    view.Host().StartShowAnimation(all, 1, 7, 1);
    EXPECT_EQ(screen.display.Snapshot().PixelAt(250, 150), 0xFFFFFFFFu);
    ASSERT_TRUE(screen.display.AdvanceTime(29));
    EXPECT_TRUE(screen.log.empty());
    ASSERT_TRUE(screen.display.AdvanceTime(1));
    EXPECT_EQ(screen.log, (Log { "all notify 3 1" }));

    // A hide is invisible at once; a target destroyed meanwhile hears nothing.
    view.Host().StartHideAnimation(all, 1, 7, 2);
    EXPECT_EQ(screen.display.Snapshot().PixelAt(250, 150), 0xFF000000u);
    all->Destroy();
    ASSERT_TRUE(screen.display.AdvanceTime(100));
    EXPECT_EQ(screen.log.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(OptionOrScreen, SkinHostWithoutFades, testing::Values(true, false),
    [](const testing::TestParamInfo<bool>& info) { return info.param ? "NoAnimationOption" : "NoCompositor"; });

TEST(SkinHost, AZoomShowsOnAScreenWithoutCompositor)
{
    Screen screen;
    screen.display.SetBlendsWindows(false);
    CSkinAlphaView view;
    ViewWindow window(view, { 200, 100, 300, 200 }, true);
    Swatch* all = screen.Add(&view.Host(), "all", { 0, 0, 100, 100 }, kSkinVisible, 0xFFFFFFFF);
    ASSERT_TRUE(screen.display.Settle());
    view.Host().StartShowAnimation(all, 4, 50, 0);
    EXPECT_EQ(view.Host().GetAnimationPercent(), 0);
}

TEST(SkinHost, RolesOfAControlDeletedWithoutDestroyClearThemselves)
{
    Screen screen;
    CSkinAlphaView view;
    ViewWindow window(view, { 100, 100, 300, 200 }, true);
    CSkinHostCtrl& host = view.Host();
    constexpr uint32_t kEverything = kSkinVisible | kSkinActivatable | kSkinTabStop | kSkinDragSource;
    Swatch* gone = screen.Add(&host, "gone", { 0, 0, 50, 50 }, kEverything, 0xFFFF0000);
    Swatch* other = screen.Add(&host, "other", { 60, 0, 50, 50 }, kEverything, 0xFF00FF00);
    gone->SetTooltipText(u"tip");
    ASSERT_TRUE(screen.display.Settle());

    // Every role the host keeps: hover and tooltip, then active, focus and drag source,
    // capture, main pane, a timer and the animation's target.
    host.OnMouseMessage(os::kMsgMouseMove, 0, os::PackPoint(10, 10));
    host.OnMouseMessage(os::kMsgLButtonDown, os::kMouseLButton, os::PackPoint(10, 10));
    gone->SetCapture();
    host.SetMainPane(gone);
    gone->SetTimer(7, 10, SkinTimerKind::Repeating);
    ASSERT_EQ(host.StartShowAnimation(gone, 1, 10, 3), 1);
    for (CSkinCtrl* role :
        { host.GetHoverCtrl(), host.GetActiveCtrl(), host.GetFocusCtrl(), host.GetCaptureCtrl(), host.GetMainPane() })
        ASSERT_EQ(role, gone);

    // Taken out of the tree and deleted, never destroyed: the host is not told.
    host.RemoveChild(gone);
    for (CSkinCtrl* role :
        { host.GetHoverCtrl(), host.GetActiveCtrl(), host.GetFocusCtrl(), host.GetCaptureCtrl(), host.GetMainPane() })
        EXPECT_EQ(role, nullptr);

    // Whatever would have gone to it reaches no one (the sanitizer would see a
    // dangling pointer), and the other control carries on.
    screen.log.clear();
    host.OnMouseMessage(os::kMsgMouseMove, os::kMouseLButton, os::PackPoint(70, 10));
    host.OnMouseMessage(os::kMsgLButtonUp, 0, os::PackPoint(70, 10));
    host.OnKeyMessage(os::kMsgKeyDown, 'A', 1);
    ASSERT_TRUE(screen.display.AdvanceTime(2000));
    EXPECT_EQ(host.GetAnimationState(), kSkinAnimNone);
    host.OnMouseMessage(os::kMsgLButtonDown, os::kMouseLButton, os::PackPoint(70, 10));
    EXPECT_EQ(host.GetFocusCtrl(), other);
    EXPECT_EQ(host.GetActiveCtrl(), other);
    for (const std::string& line : screen.log)
        EXPECT_EQ(line.rfind("other ", 0), 0u) << line;
}

// Paints a second window from inside its own painting and notes whether a repaint
// still counts as running afterwards.
class NestedPainter : public CSkinCtrl {
public:
    void Draw(os::Graphics&, const CSkinRect&, const CSkinRect&, const CSkinRect&) override
    {
        second.Redraw(nullptr);
        seen.push_back(CSkinHostCtrl::IsRedrawInProgress());
    }
    CSkinHostCtrl second;
    std::vector<int> seen;
};

TEST(SkinHost, ARepaintThatEndsDoesNotClearOneStillRunning)
{
    Screen screen;
    CSkinAlphaView view;
    ViewWindow window(view, { 100, 100, 300, 200 }, true);
    auto made = std::make_unique<NestedPainter>();
    made->SetFlag(kSkinVisible, SkinFlagState::Set);
    NestedPainter* painter = CSkinCtrl::CreateAt(view.Host(), std::move(made), 0, 0, 10, 10);
    ASSERT_TRUE(screen.display.Settle());
    painter->seen.clear();

    EXPECT_EQ(CSkinHostCtrl::IsRedrawInProgress(), 0);
    view.Redraw();
    EXPECT_EQ(painter->seen, std::vector<int> { 1 });
    EXPECT_EQ(CSkinHostCtrl::IsRedrawInProgress(), 0);
}

TEST(SkinHost, MouseGoesToTheControlUnderItOrToTheCapture)
{
    Screen screen;
    CSkinView view;
    ViewWindow window(view, { 100, 100, 300, 200 }, false);
    CSkinHostCtrl& host = view.Host();
    Swatch* a = screen.Add(&host, "a", { 10, 10, 50, 30 }, kSkinVisible | kSkinActivatable | kSkinTabStop);
    Swatch* b = screen.Add(&host, "b", { 100, 10, 50, 30 }, kSkinVisible | kSkinWheel);
    auto& d = screen.display;
    ASSERT_TRUE(d.Settle());

    d.MouseMove({ 120, 125 });
    d.Click({ 120, 125 });
    ASSERT_TRUE(d.Settle());
    EXPECT_EQ(screen.log, (Log { "a enter", "a move 20 25", "a active", "a focus", "a down 10 15", "a up 10 15" }));
    EXPECT_EQ(host.GetActiveCtrl(), a);
    EXPECT_EQ(host.GetFocusCtrl(), a);
    EXPECT_EQ(a->IsFocused(), 1);

    screen.log.clear();
    d.MouseMove({ 205, 115 });
    d.Wheel({ 205, 115 }, -1);
    d.Wheel({ 130, 115 }, 1); // a takes no wheel
    d.Click({ 205, 115 });
    d.Click({ 205, 115 });
    d.Click({ 205, 115 }, os::MouseButton::Right);
    ASSERT_TRUE(d.Settle());
    EXPECT_EQ(screen.log,
        (Log { "a leave", "b enter", "b move 105 15", "b wheel 5 5 -120", "a unfocus", "b down 5 5", "b up 5 5",
            "b dblclick 5 5", "b up 5 5", "b rdown 5 5", "b rup 5 5" }));
    // A press on no tab stop takes the focus away; the active control stays.
    EXPECT_EQ(host.GetFocusCtrl(), nullptr);
    EXPECT_EQ(host.GetActiveCtrl(), a);

    // The capture control gets everything in its own coordinates, wherever the mouse is.
    screen.log.clear();
    b->SetCapture();
    d.MouseMove({ 290, 190 });
    d.MouseDown({ 110, 190 });
    ASSERT_TRUE(d.Settle());
    EXPECT_EQ(screen.log, (Log { "b move 90 80", "b down -90 80" }));
    b->ReleaseCapture();
    d.MouseUp({ 110, 190 });
    EXPECT_EQ(os::GetCapture(), 0u);

    // The cursor shape is the business of the control under the cursor.
    screen.log.clear();
    d.MouseMove({ 120, 125 });
    ASSERT_TRUE(d.Settle());
    screen.log.clear();
    os::Send(window.view, kSkinMsgSetCursor, window.view, 0);
    EXPECT_EQ(screen.log, (Log { "a cursor 20 25" }));
}

// A host that records the drags it is asked to start.
class DragHost : public CSkinHostCtrl {
public:
    int StartDrag(CSkinCtrl* control) override
    {
        started.push_back(control);
        return 1;
    }
    std::vector<CSkinCtrl*> started;
};

TEST(SkinHost, ADragStartsOnlyAfterMovingMoreThanThreePixels)
{
    struct Case {
        int dx, dy;
        bool drag;
    };
    for (const Case c : { Case { 3, 3, false }, Case { -3, 0, false }, Case { 4, 0, true }, Case { 0, -4, true } }) {
        DragHost host;
        host.CreateAt(0, 0, 100, 100);
        Log log;
        auto source = std::make_unique<Swatch>(&log, "s", 0);
        source->SetFlag(kSkinVisible | kSkinDragSource, SkinFlagState::Set);
        CSkinCtrl::CreateAt(host, std::move(source), 0, 0, 100, 100);
        host.OnMouseMessage(os::kMsgLButtonDown, os::kMouseLButton, os::PackPoint(50, 50));
        host.OnMouseMessage(os::kMsgMouseMove, os::kMouseLButton, os::PackPoint(50 + c.dx, 50 + c.dy));
        EXPECT_EQ(host.started.size(), c.drag ? 1u : 0u) << c.dx << "," << c.dy;
        // A release ends the candidate.
        host.OnMouseMessage(os::kMsgLButtonUp, 0, os::PackPoint(50, 50));
        host.OnMouseMessage(os::kMsgMouseMove, 0, os::PackPoint(90, 90));
        EXPECT_EQ(host.started.size(), c.drag ? 1u : 0u);
        host.Destroy();
    }
}

TEST(SkinHost, TooltipsShowAfterADelayOnlyInLayeredWindowsWithTooltips)
{
    for (int kind : { kSkinWindowLayered, kSkinWindowOpaque, kSkinWindowLayeredNoTips }) {
        Screen screen;
        CSkinAlphaView view;
        ViewWindow window(view, { 100, 100, 300, 200 }, true);
        CSkinHostCtrl& host = view.Host();
        host.SetWindowKind(kind == kSkinWindowOpaque ? kSkinWindowLayered : kind);
        screen.Add(&host, "bg", { 0, 0, 200, 100 }, kSkinVisible, 0xFF202020);
        Swatch* a = screen.Add(&host, "a", { 10, 10, 20, 20 }, kSkinVisible, 0xFFFF0000);
        Swatch* b = screen.Add(&host, "b", { 50, 10, 20, 20 }, kSkinVisible, 0xFF00FF00);
        a->SetTooltipText(u"A");
        b->SetTooltipText(u"B");
        auto& d = screen.display;
        ASSERT_TRUE(d.Settle());
        // An opaque host never shows tooltips, whatever window it is in.
        host.SetWindowKind(kind);
        auto& calls = screen.shell.calls;

        d.MouseMove({ 115, 115 });
        ASSERT_TRUE(d.AdvanceTime(999));
        EXPECT_TRUE(calls.empty()) << kind;
        ASSERT_TRUE(d.AdvanceTime(1));
        if (kind != kSkinWindowLayered) {
            d.MouseMove({ 155, 115 });
            ASSERT_TRUE(d.AdvanceTime(1000));
            EXPECT_TRUE(calls.empty()) << kind;
            continue;
        }
        const std::string frame = std::to_string(window.frame);
        EXPECT_EQ(calls, (Log { "show A 115 115 " + frame }));

        // From one tooltip to another while the bubble shows: at once, beside the cursor.
        d.MouseMove({ 155, 116 });
        ASSERT_TRUE(d.Settle());
        EXPECT_EQ(calls.back(), "show B 158 116 " + frame);
        // No tooltip: the bubble goes.
        d.MouseMove({ 190, 180 });
        ASSERT_TRUE(d.Settle());
        EXPECT_EQ(calls.back(), "hide");

        // Leaving the control before the delay shows nothing.
        calls.clear();
        d.MouseMove({ 115, 115 });
        ASSERT_TRUE(d.AdvanceTime(500));
        d.MouseMove({ 190, 180 });
        ASSERT_TRUE(d.AdvanceTime(1000));
        EXPECT_EQ(calls, (Log { "hide" }));

        // A press ends the tooltip, whichever button: one still waiting never shows, and
        // one showing goes (what the press opens must not lie under it). The control
        // shows it again once the cursor has been elsewhere.
        for (os::MouseButton button : { os::MouseButton::Left, os::MouseButton::Right }) {
            calls.clear();
            d.MouseMove({ 115, 115 });
            ASSERT_TRUE(d.AdvanceTime(500));
            d.Click({ 115, 115 }, button);
            ASSERT_TRUE(d.AdvanceTime(1000));
            EXPECT_TRUE(calls.empty()) << "waiting";
            d.MouseMove({ 155, 115 });
            ASSERT_TRUE(d.AdvanceTime(1000));
            EXPECT_EQ(calls, (Log { "show B 155 115 " + frame }));
            d.Click({ 155, 115 }, button);
            ASSERT_TRUE(d.Settle());
            EXPECT_EQ(calls.back(), "hide") << "showing";
            d.MouseMove({ 190, 180 });
            ASSERT_TRUE(d.Settle());
        }
        calls.clear();
        d.MouseMove({ 115, 115 });
        ASSERT_TRUE(d.AdvanceTime(1000));
        EXPECT_EQ(calls, (Log { "show A 115 115 " + frame }));
        d.MouseMove({ 190, 180 });
        ASSERT_TRUE(d.Settle());

        // Leaving the window hides the bubble and the hover.
        d.MouseMove({ 115, 115 });
        ASSERT_TRUE(d.AdvanceTime(1000));
        d.MouseMove({ 600, 600 });
        ASSERT_TRUE(d.Settle());
        EXPECT_EQ(calls.back(), "hide");
        EXPECT_EQ(host.GetHoverCtrl(), nullptr);
    }
}

TEST(SkinHost, KeysGoToTheFocusThenTheMainPaneAndOnlyClipboardChordsAreTheHosts)
{
    Screen screen;
    CSkinView view;
    ViewWindow window(view, { 100, 100, 300, 200 }, false);
    CSkinHostCtrl& host = view.Host();
    Swatch* edit = screen.Add(&host, "edit", { 10, 10, 50, 20 }, kSkinVisible | kSkinTabStop);
    Swatch* pane = screen.Add(&host, "pane", { 0, 0, 1, 1 }, 0);
    host.SetMainPane(pane);
    host.SetFocusCtrl(edit);
    os::SetFocus(window.view);
    auto& d = screen.display;
    ASSERT_TRUE(d.Settle());
    screen.log.clear();

    d.KeyDown('Q');
    d.KeyDown('Q');
    d.KeyUp('Q');
    d.Type(u"q");
    ASSERT_TRUE(d.Settle());
    // The key state is read when a message is handled. Ctrl with C, X or V is the
    // clipboard's; every other Ctrl chord reaches the control like any key.
    d.KeyDown(os::kVkControl);
    d.KeyDown('A');
    d.KeyDown(os::kVkLeft);
    d.KeyDown('C');
    d.KeyDown('X');
    d.KeyDown('V');
    ASSERT_TRUE(d.Settle());
    d.KeyUp(os::kVkControl);
    ASSERT_TRUE(d.Settle());
    EXPECT_EQ(screen.log,
        (Log { "edit keydown 81 1 0 0 0", "edit keydown 81 1 0 0 1", "edit keyup 81 1 0 0 1", "edit char 113",
            "edit keydown 17 1 0 0 0", "edit keydown 65 1 0 0 0", "edit keydown 37 1 0 0 0", "edit copy", "edit cut",
            "edit paste", "edit keyup 17 1 0 0 1" }));

    d.ImeStart();
    d.ImeCompose(u"가");
    d.ImeCommit(u"강");
    ASSERT_TRUE(d.Settle());
    EXPECT_EQ(screen.log.back(), "edit imeend");
    EXPECT_EQ(screen.log.end()[-3], "edit imecompose 44032 24584"); // caret stays, insert, composing

    // The lParam fields of a key message.
    screen.log.clear();
    const os::LParam bits = 3 | (0x2A << 16) | (1 << 24) | (1 << 30);
    EXPECT_EQ(host.OnKeyMessage(kSkinMsgSysKeyDown, 'Z', bits), 1);
    EXPECT_EQ(screen.log, (Log { "edit keydown 90 3 42 1 1" }));

    // Without a focus the main pane hears keys, Ctrl chords and the clipboard's
    // included, but not characters; without either, nobody.
    host.SetFocusCtrl(nullptr);
    screen.log.clear();
    EXPECT_EQ(host.OnKeyMessage(os::kMsgKeyDown, 'Q', 1), 1);
    EXPECT_EQ(host.OnKeyMessage(os::kMsgChar, 'q', 1), 0);
    EXPECT_EQ(host.OnImeMessage(os::kMsgImeStartComposition, 0, 0), 0);
    EXPECT_EQ(screen.log, (Log { "pane keydown 81 1 0 0 0" }));
    d.KeyDown(os::kVkControl);
    ASSERT_TRUE(d.Settle());
    screen.log.clear();
    EXPECT_EQ(host.OnKeyMessage(os::kMsgKeyDown, os::kVkHome, 1), 1);
    EXPECT_EQ(host.OnKeyMessage(os::kMsgKeyDown, 'V', 1), 1);
    d.KeyUp(os::kVkControl);
    ASSERT_TRUE(d.Settle());
    EXPECT_EQ(screen.log, (Log { "pane keydown 36 1 0 0 0", "pane paste", "pane keyup 17 1 0 0 1" }));
    host.SetMainPane(nullptr);
    EXPECT_EQ(host.OnKeyMessage(os::kMsgKeyDown, 'Q', 1), 0);

    // Edit commands reach the focus control.
    host.SetFocusCtrl(edit);
    screen.log.clear();
    struct Case {
        os::WParam id;
        int handled;
    };
    for (const Case c : { Case { kSkinIdEditCopy, 1 }, Case { kSkinIdEditCut | 0x10000, 1 },
             Case { kSkinIdEditPaste, 1 }, Case { 57636, 0 } })
        EXPECT_EQ(host.OnEditCommand(kSkinMsgCommand, c.id, 0), c.handled) << c.id;
    EXPECT_EQ(screen.log, (Log { "edit copy", "edit cut", "edit paste" }));
    host.SetFocusCtrl(nullptr);
    EXPECT_EQ(host.OnEditCommand(kSkinMsgCommand, kSkinIdEditCopy, 0), 0);
}

TEST(SkinHost, DraggingAWindowKeepsTheCursorOnTheNearestMonitor)
{
    Screen screen;
    CSkinView view;
    ViewWindow window(view, { 100, 100, 300, 200 }, false);
    screen.Add(&view.Host(), "handle", { 0, 0, 200, 20 }, kSkinVisible | kSkinWindowDrag);
    auto& d = screen.display;
    ASSERT_TRUE(d.Settle());

    d.MouseMove({ 150, 110 });
    d.MouseDown({ 150, 110 });
    ASSERT_TRUE(d.Settle());
    EXPECT_EQ(view.Host().IsWindowDragging(), 1);
    EXPECT_EQ(os::GetCapture(), window.view);
    d.MouseMove({ 200, 160 });
    ASSERT_TRUE(d.Settle());
    EXPECT_EQ(os::GetWindowRect(window.frame), (os::Rect { 150, 150, 350, 250 }));

    // Past the right edge of the only monitor (1280 wide).
    d.MouseMove({ 2000, 160 });
    ASSERT_TRUE(d.Settle());
    EXPECT_EQ(os::GetCursorPos(), (os::Point { 1279, 160 }));
    EXPECT_EQ(os::GetWindowRect(window.frame), (os::Rect { 1229, 150, 1429, 250 }));

    d.MouseUp({ 1279, 160 });
    ASSERT_TRUE(d.Settle());
    EXPECT_EQ(view.Host().IsWindowDragging(), 0);
    EXPECT_EQ(os::GetCapture(), 0u);
}

TEST(SkinHost, TimersOfADestroyedControlStopAndUnknownIdsPassOn)
{
    Screen screen;
    CSkinView view;
    ViewWindow window(view, { 100, 100, 300, 200 }, false);
    Swatch* ticking = screen.Add(&view.Host(), "t", { 0, 0, 5, 5 }, kSkinVisible);
    Swatch* once = screen.Add(&view.Host(), "o", { 0, 0, 5, 5 }, kSkinVisible);
    EXPECT_EQ(ticking->SetTimer(7, 100, SkinTimerKind::Repeating), 1001u);
    EXPECT_EQ(once->SetTimer(8, 150, SkinTimerKind::OneShot), 1002u);
    ASSERT_TRUE(screen.display.AdvanceTime(300));
    EXPECT_EQ(screen.log, (Log { "t timer 1001 7", "o timer 1002 8", "t timer 1001 7", "t timer 1001 7" }));
    ticking->Destroy();
    ASSERT_TRUE(screen.display.AdvanceTime(300));
    EXPECT_EQ(screen.log.size(), 4u);
    EXPECT_EQ(view.Host().DispatchTimer(1001), 0);
    EXPECT_EQ(once->SetTimer(9, 10, SkinTimerKind::Repeating), 1003u);
}

} // namespace
