#include "os/base/clock.h"
#include "os/display/headless_display.h"
#include "os/gfx/graphics.h"
#include "os/gfx/image.h"
#include "os/tests/ui_test_support.h"
#include "os/ui/input.h"
#include "os/ui/system.h"

#include "testing/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <future>

namespace {

using namespace uitest;

// A program that has had no input yet counts its idle time from its own start: a user
// who is logged in automatically is not idle for as long as the machine has been up.
TEST(LastInput, BeforeAnyInputIsTheProgramsStart)
{
    const zqtest::ScopedDeathTestStyle fresh("threadsafe"); // a fresh process, without the input of other tests
    EXPECT_EXIT(
        {
            constexpr uint32_t kStartedWithin = 60'000;
            // Read before the time now, as an idle check reads them: the other way round a
            // millisecond passing between the two reads would count as a whole wrap.
            const uint32_t lastInput = os::LastInputTick();
            std::exit(os::TickCount() - lastInput < kStartedWithin ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

constexpr std::initializer_list<uint32_t> kMouse = { os::kMsgMouseMove, os::kMsgLButtonDown, os::kMsgLButtonUp,
    os::kMsgLButtonDblClk, os::kMsgMouseLeave, os::kMsgCaptureChanged, os::kMsgMouseWheel };
constexpr std::initializer_list<uint32_t> kButtons = { os::kMsgLButtonDown, os::kMsgLButtonUp, os::kMsgLButtonDblClk };

// A virtual clock, a headless screen and two windows side by side on a UI thread:
// left (0,0)-(100,100) and right (100,0)-(200,100).
class InputTest : public ::testing::Test {
protected:
    os::VirtualClock clock;
    os::HeadlessDisplay display { &clock };
    Recorder left;
    Recorder right;
    os::WindowId l = 0;
    os::WindowId r = 0;
    std::unique_ptr<UiThread> ui;

    void SetUp() override
    {
        ui = std::make_unique<UiThread>([this] {
            l = os::CreateWindow(left, { .rect = { 0, 0, 100, 100 }, .visible = true });
            r = os::CreateWindow(right, { .rect = { 100, 0, 200, 100 }, .visible = true });
        });
        ASSERT_TRUE(display.Settle());
    }
    void TearDown() override { ui.reset(); }
};

TEST_F(InputTest, DoubleClicksNeedTheSameSpotWithinTheTime)
{
    struct Case {
        uint64_t gapMs;
        int dx;
        uint32_t second;
        uint32_t screenMs { os::kDoubleClickMs }; // the double-click time a person set
    };
    const Case cases[] = {
        { 100, 0, os::kMsgLButtonDblClk },
        { os::kDoubleClickMs, 2, os::kMsgLButtonDblClk },
        { os::kDoubleClickMs + 1, 0, os::kMsgLButtonDown },
        { 100, 3, os::kMsgLButtonDown },
        { 250, 0, os::kMsgLButtonDblClk, 250 },
        { 251, 0, os::kMsgLButtonDown, 250 },
        { 700, 0, os::kMsgLButtonDblClk, 800 },
    };
    for (const Case& c : cases) {
        display.SetDoubleClickTime(c.screenMs);
        ASSERT_TRUE(display.AdvanceTime(1000)); // forget earlier clicks
        const size_t before = Only(left.Seen(), kButtons).size();
        display.Click({ 50, 50 });
        ASSERT_TRUE(display.AdvanceTime(c.gapMs));
        display.Click({ 50 + c.dx, 50 });
        ASSERT_TRUE(display.Settle());
        const auto seen = Only(left.Seen(), kButtons);
        ASSERT_EQ(seen.size(), before + 4);
        EXPECT_EQ(NumbersOf({ seen.begin() + long(before), seen.end() }),
            (std::vector<uint32_t> { os::kMsgLButtonDown, os::kMsgLButtonUp, c.second, os::kMsgLButtonUp }))
            << c.gapMs << " ms, " << c.dx << " px, double-click time " << c.screenMs;
    }
    display.SetDoubleClickTime(os::kDoubleClickMs);
    // A third click starts over; clicks on another window do not pair.
    display.Click({ 50, 50 });
    display.Click({ 50, 50 });
    display.Click({ 50, 50 });
    display.Click({ 150, 50 });
    ASSERT_TRUE(display.Settle());
    const auto seen = Only(left.Seen(), { os::kMsgLButtonDown, os::kMsgLButtonDblClk });
    EXPECT_EQ(NumbersOf({ seen.end() - 3, seen.end() }),
        (std::vector<uint32_t> { os::kMsgLButtonDown, os::kMsgLButtonDblClk, os::kMsgLButtonDown }));
    EXPECT_EQ(Only(right.Seen(), kButtons).back().message, os::kMsgLButtonUp);
    EXPECT_EQ(Only(right.Seen(), { os::kMsgLButtonDblClk }).size(), 0u);
}

TEST_F(InputTest, ADoubleClickIsJudgedByWhenItsPressesCame)
{
    // A busy window thread takes the second press late, or both presses at once.
    struct Case {
        uint32_t stampGapMs;
        uint64_t handledGapMs;
        uint32_t second;
    };
    const Case cases[] = {
        { 100, 2000, os::kMsgLButtonDblClk },
        { 2000, 0, os::kMsgLButtonDown },
        { os::kDoubleClickMs + 1, 0, os::kMsgLButtonDown },
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(display.AdvanceTime(1000)); // forget earlier clicks
        const size_t before = Only(left.Seen(), kButtons).size();
        const uint32_t first = os::TickCount();
        os::input::MouseButtonEvent(os::MouseButton::Left, true, { 50, 50 }, first);
        os::input::MouseButtonEvent(os::MouseButton::Left, false, { 50, 50 }, first + 10);
        ASSERT_TRUE(display.AdvanceTime(c.handledGapMs));
        os::input::MouseButtonEvent(os::MouseButton::Left, true, { 50, 50 }, first + c.stampGapMs);
        os::input::MouseButtonEvent(os::MouseButton::Left, false, { 50, 50 }, first + c.stampGapMs + 10);
        ASSERT_TRUE(display.Settle());
        const auto seen = Only(left.Seen(), kButtons);
        ASSERT_EQ(seen.size(), before + 4);
        EXPECT_EQ(seen[before + 2].message, c.second) << c.stampGapMs << " ms apart, handled " << c.handledGapMs;
    }
}

TEST_F(InputTest, CaptureTakesEveryMouseMessageAndHoldsBackLeave)
{
    display.MouseMove({ 10, 10 });
    ASSERT_TRUE(display.Settle());
    os::TrackMouseLeave(l);
    os::SetCapture(l);
    display.MouseDown({ 10, 10 });
    display.MouseMove({ 150, 20 }); // over the other window
    display.MouseMove({ 500, 500 }); // over no window
    display.Wheel({ 150, 20 }, -1);
    display.MouseUp({ 500, 500 });
    ASSERT_TRUE(display.Settle());
    EXPECT_TRUE(Only(right.Seen(), kMouse).empty());
    auto seen = Only(left.Seen(), kMouse);
    ASSERT_EQ(NumbersOf(seen),
        (std::vector<uint32_t> { os::kMsgMouseMove, os::kMsgLButtonDown, os::kMsgMouseMove, os::kMsgMouseMove,
            os::kMsgMouseWheel, os::kMsgLButtonUp }));
    EXPECT_EQ(seen[2].lParam, os::PackPoint(150, 20));
    EXPECT_EQ(seen[2].wParam, os::kMouseLButton);
    EXPECT_EQ(os::HighWord(static_cast<os::LParam>(seen[4].wParam)), -os::kWheelDelta);
    EXPECT_EQ(seen[5].lParam, os::PackPoint(500, 500));

    // Released: the other window gets the mouse, the tracked one hears that it left.
    EXPECT_EQ(os::ReleaseCapture(), l);
    display.MouseMove({ 150, 20 });
    ASSERT_TRUE(display.Settle());
    seen = Only(left.Seen(), kMouse);
    ASSERT_EQ(NumbersOf({ seen.end() - 2, seen.end() }),
        (std::vector<uint32_t> { os::kMsgCaptureChanged, os::kMsgMouseLeave }));
    ASSERT_EQ(Only(right.Seen(), kMouse).size(), 1u);
    EXPECT_EQ(Only(right.Seen(), kMouse)[0].lParam, os::PackPoint(50, 20));
    display.MouseMove({ 20, 20 }); // leave is asked for once
    ASSERT_TRUE(display.Settle());
    EXPECT_EQ(Only(left.Seen(), { os::kMsgMouseLeave }).size(), 1u);
}

// The desktop says the pointer left one of our windows; the other window's thread may
// already have taken the move into it: only the window the pointer left is told it went.
TEST_F(InputTest, ThePointerGoneFromOneWindowIsNotGoneFromTheNext)
{
    display.MouseMove({ 150, 20 });
    ASSERT_TRUE(display.Settle());
    os::TrackMouseLeave(r);
    os::input::MouseGone(l);
    ASSERT_TRUE(display.Settle());
    EXPECT_TRUE(Only(right.Seen(), { os::kMsgMouseLeave }).empty()) << "a late word from the window left";
    os::input::MouseGone(r);
    ASSERT_TRUE(display.Settle());
    EXPECT_EQ(Only(right.Seen(), { os::kMsgMouseLeave }).size(), 1u);
}

TEST_F(InputTest, MouseGoesToTheTopmostEnabledWindowUnderThePoint)
{
    Recorder childHandler;
    Recorder topHandler;
    os::WindowId child = 0;
    os::WindowId top = 0;
    os::RunOnOwnerThread(l, [&] {
        child = os::CreateWindow(childHandler, { .parent = l, .rect = { 10, 10, 30, 30 }, .visible = true });
        top = os::CreateWindow(
            topHandler, { .rect = { 80, 80, 120, 120 }, .visible = true, .band = os::ZBand::Topmost });
    });
    os::BringToTop(r);
    struct Case {
        os::Point point;
        os::WindowId expected;
    };
    const Case cases[]
        = { { { 15, 15 }, child }, { { 5, 5 }, l }, { { 110, 90 }, top }, { { 150, 50 }, r }, { { 300, 300 }, 0 } };
    for (const Case& c : cases)
        EXPECT_EQ(os::WindowFromPoint(c.point), c.expected) << c.point.x << "," << c.point.y;

    os::EnableWindow(child, false); // its parent gets the click
    EXPECT_EQ(os::WindowFromPoint({ 15, 15 }), l);
    os::EnableWindow(r, false); // a disabled top-level window takes nothing
    EXPECT_EQ(os::WindowFromPoint({ 150, 50 }), 0u);
    display.Click({ 150, 50 });
    display.Click({ 15, 15 });
    ASSERT_TRUE(display.Settle());
    EXPECT_TRUE(Only(right.Seen(), kButtons).empty());
    EXPECT_EQ(Only(left.Seen(), kButtons).front().lParam, os::PackPoint(15, 15));
    EXPECT_EQ(os::GetForegroundWindow(), l); // a click activates
    os::RunOnOwnerThread(l, [&] {
        os::DestroyWindow(top);
        os::DestroyWindow(child);
    });
}

// A press where none of our windows is (the desktop, another program) takes the
// activation and the focus away, as the desktop display reports it; a see-through
// window (a drag's picture) never takes a press.
TEST_F(InputTest, APressOutsideOurWindowsDeactivatesThemAndSeeThroughWindowsTakeNothing)
{
    display.Click({ 50, 50 });
    ASSERT_TRUE(display.Settle());
    ASSERT_EQ(os::GetActiveWindow(), l);
    const size_t before = left.Seen().size();
    display.Click({ 500, 500 });
    ASSERT_TRUE(display.Settle());
    EXPECT_EQ(os::GetActiveWindow(), 0u);
    EXPECT_EQ(os::GetFocus(), 0u);
    const auto all = left.Seen();
    const auto seen
        = Only({ all.begin() + long(before), all.end() }, { os::kMsgActivate, os::kMsgKillFocus, os::kMsgLButtonDown });
    ASSERT_EQ(NumbersOf(seen), (std::vector<uint32_t> { os::kMsgActivate, os::kMsgKillFocus }));
    EXPECT_EQ(seen[0].wParam, os::kInactive);

    Recorder glassHandler;
    os::WindowId glass = 0;
    os::RunOnOwnerThread(l, [&] {
        glass = os::CreateWindow(glassHandler,
            { .rect = { 0, 0, 300, 300 }, .visible = true, .band = os::ZBand::Topmost, .mouseTransparent = true });
    });
    EXPECT_EQ(os::WindowFromPoint({ 150, 50 }), r);
    os::RunOnOwnerThread(l, [&] { os::DestroyWindow(glass); });
}

TEST_F(InputTest, KeysTextAndKeyState)
{
    os::SetFocus(r);
    os::GetAsyncKeyState('A');
    const int toggled = os::GetKeyState('A') & 1; // key state lives as long as the process
    display.KeyDown(os::kVkShift);
    display.KeyDown('A');
    display.KeyDown('A'); // held: a repeat
    EXPECT_EQ(os::GetAsyncKeyState('A'), static_cast<int16_t>(0x8001));
    EXPECT_EQ(os::GetAsyncKeyState('A'), static_cast<int16_t>(0x8000)); // asked already
    ASSERT_TRUE(display.Settle());
    EXPECT_EQ(os::GetKeyState('A'), static_cast<int16_t>(0x8000 | (1 - toggled)));
    display.KeyUp('A');
    display.KeyUp(os::kVkShift);
    ASSERT_TRUE(display.Settle());
    EXPECT_EQ(os::GetKeyState('A'), 1 - toggled); // toggled once, not down
    clock.Advance(70);
    display.Type(u"a한");
    EXPECT_EQ(os::LastInputTick(), os::TickCount());
    ASSERT_TRUE(display.Settle());

    const auto seen = Only(right.Seen(), { os::kMsgKeyDown, os::kMsgKeyUp, os::kMsgChar });
    ASSERT_EQ(seen.size(), 7u);
    EXPECT_EQ(seen[1].wParam, os::WParam('A'));
    EXPECT_EQ(seen[1].lParam, 1);
    EXPECT_EQ(seen[2].lParam, 1 | (1 << 30));
    EXPECT_EQ(static_cast<uint32_t>(seen[3].lParam), 0xC000'0001u);
    EXPECT_EQ(seen[5].wParam, os::WParam(u'a'));
    EXPECT_EQ(seen[6].wParam, os::WParam(u'한'));
    EXPECT_TRUE(Only(left.Seen(), { os::kMsgKeyDown, os::kMsgChar }).empty());
}

// A handler asks about the modifiers of the key it handles: they stand as they stood when
// the key was pressed, though the user let go of them while its message waited in the queue
// of a busy thread. The devices' own state moves on at once.
TEST_F(InputTest, AKeyHandlerSeesTheModifiersOfItsKey)
{
    std::promise<void> busy;
    std::promise<void> free;
    std::shared_future<void> freed = free.get_future().share();
    std::vector<int16_t> controlWithA;
    Recorder keys([&](const os::Message& m) -> os::LResult {
        if (m.message == os::kMsgUser) {
            busy.set_value();
            freed.wait();
        } else if (m.message == os::kMsgKeyDown && m.wParam == 'A') {
            controlWithA.push_back(os::GetKeyState(os::kVkControl));
        }
        return 0;
    });
    os::WindowId edit = 0;
    os::RunOnOwnerThread(l, [&] { edit = os::CreateWindow(keys, { .parent = l, .visible = true }); });
    os::SetFocus(edit);
    os::Post(edit, os::kMsgUser);
    busy.get_future().wait();

    display.KeyDown(os::kVkControl);
    display.KeyDown('A');
    display.KeyUp('A');
    display.KeyUp(os::kVkControl);
    EXPECT_GE(os::GetAsyncKeyState(os::kVkControl), 0) << "the key is up on the keyboard";
    free.set_value();
    ASSERT_TRUE(display.Settle());

    ASSERT_EQ(controlWithA.size(), 1u);
    EXPECT_LT(controlWithA[0], 0) << "Ctrl was held with the A";
    EXPECT_GE(os::GetKeyState(os::kVkControl), 0) << "and is up once its release was taken";
    os::RunOnOwnerThread(l, [&] { os::DestroyWindow(edit); });
}

// The keyboard's word of the keys it holds, read as the keys come back to one of our
// windows, releases a key let go while none had them once: that key's own release, should
// it still come from the queue of the window it went to, is not told a second time, and the
// key's next press is a new one.
TEST_F(InputTest, AKeyLetGoElsewhereIsReleasedOnce)
{
    os::SetFocus(l);
    display.KeyDown('A');
    ASSERT_TRUE(display.Settle());
    os::input::KeyboardHolds({}); // nothing held any more
    EXPECT_GE(os::GetAsyncKeyState('A'), 0) << "up at once";
    display.KeyUp('A'); // its own release, later
    ASSERT_TRUE(display.Settle());
    const auto keys = [&](uint32_t message) {
        std::vector<os::Message> found;
        for (const os::Message& m : Only(left.Seen(), { message }))
            if (m.wParam == 'A')
                found.push_back(m);
        return found;
    };
    EXPECT_EQ(keys(os::kMsgKeyUp).size(), 1u) << "released once";

    display.KeyDown('A');
    display.KeyUp('A');
    ASSERT_TRUE(display.Settle());
    ASSERT_EQ(keys(os::kMsgKeyDown).size(), 2u);
    constexpr os::LParam kWasDown = os::LParam { 1 } << 30;
    EXPECT_FALSE(keys(os::kMsgKeyDown).back().lParam & kWasDown) << "a new press";
    EXPECT_EQ(keys(os::kMsgKeyUp).size(), 2u) << "and its release is told";
}

TEST_F(InputTest, ImeCompositionArrivesStartComposeCommitEnd)
{
    std::vector<std::u16string> texts;
    Recorder ime([&](const os::Message& m) -> os::LResult {
        if (m.message == os::kMsgImeComposition)
            texts.push_back(m.lParam & os::kImeResultString ? os::ImeResultString() : os::ImeCompositionString());
        return 0;
    });
    os::WindowId edit = 0;
    os::RunOnOwnerThread(l, [&] { edit = os::CreateWindow(ime, { .parent = l, .visible = true }); });
    os::SetFocus(edit);
    os::ImeSetNativeMode(true);
    EXPECT_TRUE(os::ImeIsNativeMode());
    display.ImeStart();
    display.ImeCompose(u"가");
    display.ImeCompose(u"각", false);
    display.ImeCommit(u"각");
    ASSERT_TRUE(display.Settle());
    os::ImeSetNativeMode(false);

    const auto seen = Only(
        ime.Seen(), { os::kMsgImeStartComposition, os::kMsgImeComposition, os::kMsgImeEndComposition, os::kMsgChar });
    ASSERT_EQ(NumbersOf(seen),
        (std::vector<uint32_t> { os::kMsgImeStartComposition, os::kMsgImeComposition, os::kMsgImeComposition,
            os::kMsgImeComposition, os::kMsgImeEndComposition }));
    EXPECT_EQ(seen[1].wParam, os::WParam(u'가'));
    EXPECT_EQ(seen[1].lParam, os::kImeCompositionString | os::kImeInsertChar | os::kImeCaretStays);
    EXPECT_EQ(seen[2].lParam, os::kImeCompositionString);
    EXPECT_EQ(seen[3].wParam, os::WParam(u'각'));
    EXPECT_EQ(seen[3].lParam, os::kImeResultString);
    EXPECT_EQ(texts, (std::vector<std::u16string> { u"가", u"각", u"각" }));
    os::RunOnOwnerThread(l, [&] { os::DestroyWindow(edit); });
}

TEST_F(InputTest, LayeredWindowsBlendAndLetTheMouseThroughClearPixels)
{
    os::RunOnOwnerThread(l, [&] {
        os::PaintContext paint(l);
        os::Graphics(paint.Surface()).Clear(0xFF0000FF); // opaque blue
    });
    Recorder layeredHandler;
    os::WindowId layered = 0;
    os::RunOnOwnerThread(l, [&] {
        layered = os::CreateWindow(layeredHandler, { .visible = true, .layered = true });
        os::Bitmap picture(20, 10);
        os::Graphics(picture).Clear(0x80FF0000); // half-transparent red on the left half ...
        os::Graphics g(picture);
        g.IntersectClip({ 10, 0, 10, 10 });
        g.Clear(0); // ... clear on the right
        os::UpdateLayeredWindow(layered, picture, { 40, 40 });
    });
    EXPECT_EQ(os::GetWindowRect(layered), (os::Rect { 40, 40, 60, 50 }));
    const os::Bitmap screen = display.Snapshot();
    EXPECT_EQ(screen.PixelAt(45, 45), 0xFF80007Fu); // red 128 over blue: 128, 0, 255 * 127 / 255
    EXPECT_EQ(screen.PixelAt(55, 45), 0xFF0000FFu);
    EXPECT_EQ(screen.PixelAt(150, 50), 0xFFFFFFFFu); // the other window never painted
    const zqtest::TempFolder folder;
    ASSERT_TRUE(display.SaveSnapshot(folder.Path() / "screen.png"));
    const auto png = os::Image::Load(folder.Path() / "screen.png");
    ASSERT_TRUE(png);
    EXPECT_EQ(png->Current().PixelAt(45, 45), 0xFF80007Fu);

    display.Click({ 45, 45 });
    display.Click({ 55, 45 });
    ASSERT_TRUE(display.Settle());
    ASSERT_EQ(Only(layeredHandler.Seen(), { os::kMsgLButtonDown }).size(), 1u);
    EXPECT_EQ(Only(left.Seen(), { os::kMsgLButtonDown }).size(), 1u);
    EXPECT_EQ(Only(left.Seen(), { os::kMsgLButtonDown })[0].lParam, os::PackPoint(55, 45));
    os::RunOnOwnerThread(l, [&] { os::DestroyWindow(layered); });
}

TEST_F(InputTest, TimersRunOnceForEachIntervalAsTimeAdvances)
{
    os::SetTimer(r, 7, 100);
    ASSERT_TRUE(display.AdvanceTime(1050));
    EXPECT_EQ(right.Seen(os::kMsgTimer).size(), 10u);
    os::KillTimer(r, 7);
}

TEST_F(InputTest, FilesDropOnTheWindowThatAcceptsThem)
{
    std::vector<std::u16string> got;
    os::Point at;
    Recorder target([&](const os::Message& m) -> os::LResult {
        if (m.message == os::kMsgDropFiles) {
            const auto* files = reinterpret_cast<const os::DroppedFiles*>(m.wParam);
            got = files->paths;
            at = files->point;
        }
        return 0;
    });
    os::WindowId child = 0;
    os::RunOnOwnerThread(r, [&] {
        child = os::CreateWindow(target, { .parent = r, .rect = { 10, 10, 50, 50 }, .visible = true });
    });
    EXPECT_FALSE(display.DropFiles({ 120, 20 }, { u"/tmp/a.txt" }));
    os::DragAcceptFiles(r, true);
    EXPECT_TRUE(display.DropFiles({ 120, 20 }, { u"/tmp/사진.png", u"/tmp/b" })); // over the child
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(Only(right.Seen(), { os::kMsgDropFiles }).size(), 1u);
    os::DragAcceptFiles(child, true);
    EXPECT_TRUE(display.DropFiles({ 120, 20 }, { u"/tmp/사진.png", u"/tmp/b" }));
    EXPECT_EQ(got, (std::vector<std::u16string> { u"/tmp/사진.png", u"/tmp/b" }));
    EXPECT_EQ(at, (os::Point { 10, 10 }));
    os::RunOnOwnerThread(r, [&] { os::DestroyWindow(child); });
}

TEST_F(InputTest, TrayIconsCarryMouseNoticesAndComeBackAfterARestart)
{
    constexpr uint32_t kTrayMessage = os::kMsgUser + 77;
    os::TrayIcon icon { l, 1, kTrayMessage, u"잴보", nullptr };
    EXPECT_TRUE(os::TrayAdd(icon));
    EXPECT_FALSE(os::TrayAdd(icon));
    icon.tip = u"away";
    EXPECT_TRUE(os::TrayChange(icon));
    ASSERT_EQ(display.TrayIcons().size(), 1u);
    EXPECT_EQ(display.TrayIcons()[0].tip, u"away");
    EXPECT_TRUE(display.TrayMouse(l, 1, os::kMsgRButtonUp));
    EXPECT_FALSE(display.TrayMouse(l, 2, os::kMsgRButtonUp));
    display.RestartTray();
    EXPECT_TRUE(display.TrayIcons().empty());
    EXPECT_FALSE(os::TrayRemove(l, 1));
    ASSERT_TRUE(display.Settle());
    const auto notices = Only(left.Seen(), { kTrayMessage });
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].wParam, 1u);
    EXPECT_EQ(notices[0].lParam, os::LParam(os::kMsgRButtonUp));
    EXPECT_EQ(left.Seen(os::kMsgTaskbarCreated).size(), 1u);
    EXPECT_EQ(right.Seen(os::kMsgTaskbarCreated).size(), 1u);
}

TEST(Desktop, MonitorsClipboardAndCursor)
{
    os::HeadlessDisplay display(nullptr,
        { { { 0, 0, 1920, 1080 }, { 0, 0, 1920, 1040 }, true },
            { { -1280, 0, 0, 1024 }, { -1280, 0, 0, 1024 }, false } });
    ASSERT_EQ(os::GetMonitors().size(), 2u);
    EXPECT_TRUE(os::GetMonitors()[0].primary);
    struct Case {
        os::Point point;
        int left;
    };
    for (const Case& c : std::initializer_list<Case> {
             { { 100, 100 }, 0 }, { { -5, 5 }, -1280 }, { { -2000, 500 }, -1280 }, { { 1930, 1200 }, 0 } })
        EXPECT_EQ(os::MonitorFromPoint(c.point).full.left, c.left) << c.point.x << "," << c.point.y;
    EXPECT_EQ(os::MonitorFromRect({ -100, 0, 50, 10 }).full.left, -1280); // more of it on the left one
    EXPECT_EQ(os::MonitorFromRect({ 3000, 0, 3010, 10 }).work.bottom, 1040); // none: the nearest
    EXPECT_EQ(display.Snapshot().Width(), 3200);

    EXPECT_FALSE(os::GetClipboardText());
    EXPECT_TRUE(os::SetClipboardText(u"복사 copy"));
    EXPECT_EQ(os::GetClipboardText(), u"복사 copy");

    EXPECT_EQ(os::SetCursorShape(os::CursorShape::Hand), os::CursorShape::Arrow);
    EXPECT_EQ(display.Cursor(), os::CursorShape::Hand);
    os::SetCursorShape(os::CursorShape::Arrow);
}

} // namespace
