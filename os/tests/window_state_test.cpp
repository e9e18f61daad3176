#include "os/base/process.h"
#include "os/display/headless_display.h"
#include "os/gfx/graphics.h"
#include "os/tests/ui_test_support.h"
#include "os/ui/input.h"
#include "os/ui/system.h"
#include "os/ui/window.h"
#include "os/ui/window_registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

namespace {

using namespace uitest;

constexpr std::initializer_list<uint32_t> kPositionMessages
    = { os::kMsgWindowPosChanging, os::kMsgWindowPosChanged, os::kMsgMove, os::kMsgSize };

TEST(WindowGeometry, AMoveDeliversChangingChangedMoveAndSizeOnTheOwnersThread)
{
    os::HeadlessDisplay display;
    std::atomic<uint32_t> handledOn { 0 };
    os::WindowPos changing;
    Recorder recorder([&](const os::Message& m) -> os::LResult {
        if (m.message == os::kMsgWindowPosChanging) {
            handledOn = os::CurrentThreadId();
            changing = *reinterpret_cast<os::WindowPos*>(m.lParam);
        }
        return 0;
    });
    os::WindowId window = 0;
    UiThread ui([&] {
        os::CreateParams params;
        params.rect = { 10, 10, 110, 60 };
        window = os::CreateWindow(recorder, params);
    });

    ASSERT_TRUE(os::MoveWindow(window, { 20, 30, 220, 130 }));
    const auto seen = Only(recorder.Seen(), kPositionMessages);
    ASSERT_EQ(NumbersOf(seen), (std::vector<uint32_t>(kPositionMessages)));
    EXPECT_EQ(handledOn.load(), ui.Id());
    EXPECT_EQ(changing.oldRect, (os::Rect { 10, 10, 110, 60 }));
    EXPECT_EQ(changing.rect, (os::Rect { 20, 30, 220, 130 }));
    EXPECT_EQ(seen[2].lParam, os::PackPoint(20, 30));
    EXPECT_EQ(seen[3].wParam, os::kSizeRestored);
    EXPECT_EQ(os::LowWord(seen[3].lParam), 200);
    EXPECT_EQ(os::HighWord(seen[3].lParam), 100);
    EXPECT_EQ(os::GetWindowRect(window), (os::Rect { 20, 30, 220, 130 }));
    EXPECT_EQ(os::GetClientRect(window), (os::Rect { 0, 0, 200, 100 }));

    // A pure move sends no size; the handler of "changing" may correct the rectangle.
    Recorder clamping([](const os::Message& m) -> os::LResult {
        if (m.message == os::kMsgWindowPosChanging)
            reinterpret_cast<os::WindowPos*>(m.lParam)->rect.right
                = reinterpret_cast<os::WindowPos*>(m.lParam)->rect.left + 45;
        return 0;
    });
    uitest::OnThread([&] {
        os::CreateParams params;
        params.rect = { 0, 0, 40, 40 };
        const os::WindowId w = os::CreateWindow(clamping, params);
        os::MoveWindow(w, { 5, 0, 45, 40 });
        EXPECT_EQ(NumbersOf(Only(clamping.Seen(), kPositionMessages)),
            (std::vector<uint32_t> {
                os::kMsgWindowPosChanging, os::kMsgWindowPosChanged, os::kMsgMove, os::kMsgSize }));
        EXPECT_EQ(os::GetWindowRect(w), (os::Rect { 5, 0, 50, 40 }));
        os::MoveWindow(w, { 6, 0, 51, 40 });
        EXPECT_EQ(Only(clamping.Seen(), { os::kMsgSize }).size(), 1u);
    });
}

TEST(WindowGeometry, ChildrenLiveInTheirParentsCoordinates)
{
    os::HeadlessDisplay display;
    OnThread([] {
        Recorder recorder;
        os::CreateParams params;
        params.rect = { 100, 200, 300, 400 };
        const os::WindowId parent = os::CreateWindow(recorder, params);
        params.parent = parent;
        params.rect = { 10, 20, 30, 40 };
        const os::WindowId child = os::CreateWindow(recorder, params);
        EXPECT_EQ(os::GetWindowRect(child), (os::Rect { 110, 220, 130, 240 }));
        EXPECT_EQ(os::ClientToScreen(child, { 1, 2 }), (os::Point { 111, 222 }));
        EXPECT_EQ(os::ScreenToClient(child, { 111, 222 }), (os::Point { 1, 2 }));
        os::MoveWindow(parent, { 0, 0, 200, 200 });
        EXPECT_EQ(os::GetWindowRect(child), (os::Rect { 10, 20, 30, 40 }));
    });
}

TEST(WindowShow, ActivationAndFocusNameTheOtherWindowAcrossThreads)
{
    os::HeadlessDisplay display;
    Recorder first;
    Recorder second;
    os::WindowId a = 0;
    os::WindowId b = 0;
    UiThread uiA([&] { a = os::CreateWindow(first, { .rect = { 0, 0, 50, 50 } }); });
    UiThread uiB([&] { b = os::CreateWindow(second, { .rect = { 60, 0, 110, 50 } }); });
    const std::vector<uint32_t> notices
        = { os::kMsgShowWindow, os::kMsgActivate, os::kMsgSetFocus, os::kMsgKillFocus, os::kMsgEnable };

    ASSERT_TRUE(os::ShowWindow(a, os::ShowCommand::Show));
    ASSERT_TRUE(os::ShowWindow(b, os::ShowCommand::Show));
    ASSERT_TRUE(display.Settle());
    const auto seenA = Only(first.Seen(), notices);
    const auto seenB = Only(second.Seen(), notices);
    ASSERT_EQ(NumbersOf(seenA),
        (std::vector<uint32_t> {
            os::kMsgShowWindow, os::kMsgActivate, os::kMsgSetFocus, os::kMsgActivate, os::kMsgKillFocus }));
    EXPECT_EQ(seenA[1].wParam, os::kActive);
    EXPECT_EQ(seenA[3].wParam, os::kInactive);
    EXPECT_EQ(seenA[3].lParam, static_cast<os::LParam>(b));
    EXPECT_EQ(seenA[4].wParam, b);
    ASSERT_EQ(NumbersOf(seenB), (std::vector<uint32_t> { os::kMsgShowWindow, os::kMsgActivate, os::kMsgSetFocus }));
    EXPECT_EQ(seenB[1].lParam, static_cast<os::LParam>(a));
    EXPECT_EQ(seenB[2].wParam, a);
    EXPECT_EQ(os::GetForegroundWindow(), b);
    EXPECT_EQ(os::GetFocus(), b);
    EXPECT_EQ(os::TopLevelWindowsInZOrder(), (std::vector<os::WindowId> { b, a }));

    // Showing without activation changes neither; hiding the active window gives it up.
    ASSERT_TRUE(os::ShowWindow(a, os::ShowCommand::ShowNoActivate));
    EXPECT_EQ(os::GetForegroundWindow(), b);
    ASSERT_TRUE(os::ShowWindow(b, os::ShowCommand::Hide));
    EXPECT_FALSE(os::IsWindowVisible(b));
    EXPECT_EQ(os::GetForegroundWindow(), 0u);
    EXPECT_EQ(os::GetFocus(), 0u);

    ASSERT_TRUE(os::EnableWindow(a, false));
    EXPECT_FALSE(os::IsWindowEnabled(a));
    EXPECT_EQ(Only(first.Seen(), { os::kMsgEnable }).back().wParam, 0u);
}

// The user may activate a window while another activation is still telling the windows:
// the later activation wins, and the earlier one does not take it back for its focus.
TEST(WindowShow, AnActivationThatCameMeanwhileKeepsTheWindowActive)
{
    os::HeadlessDisplay display;
    os::WindowId clicked = 0;
    Recorder newcomer;
    Recorder other;
    // The active window hears of its loss while the user's click activates another.
    Recorder previous([&](const os::Message& m) -> os::LResult {
        if (m.message == os::kMsgActivate && m.wParam == os::kInactive && clicked && os::GetActiveWindow() != clicked)
            os::SetForegroundWindow(clicked);
        return 0;
    });
    os::WindowId before = 0, shown = 0;
    UiThread uiBefore([&] { before = os::CreateWindow(previous, { .rect = { 0, 0, 50, 50 } }); });
    UiThread uiNew([&] { shown = os::CreateWindow(newcomer, { .rect = { 60, 0, 110, 50 } }); });
    UiThread uiClicked([&] { clicked = os::CreateWindow(other, { .rect = { 120, 0, 170, 50 } }); });
    ASSERT_TRUE(os::ShowWindow(clicked, os::ShowCommand::ShowNoActivate));
    ASSERT_TRUE(os::ShowWindow(before, os::ShowCommand::Show));
    ASSERT_EQ(os::GetForegroundWindow(), before);

    ASSERT_TRUE(os::ShowWindow(shown, os::ShowCommand::Show));
    ASSERT_TRUE(display.Settle());
    EXPECT_EQ(os::GetForegroundWindow(), clicked);
    EXPECT_EQ(os::GetFocus(), clicked);
    EXPECT_EQ(os::TopLevelWindowsInZOrder().front(), clicked);
}

// The desktop's news that it activated a window (the window manager's focus after a click
// on it) reaches that window's thread late: when the program has activated another window
// since (one the click opened), the program's choice stays; news with nothing newer of the
// program's is followed, after other news of the desktop too.
TEST(WindowShow, TheDesktopsActivationGivesWayToANewerOneOfTheProgram)
{
    os::HeadlessDisplay display;
    Recorder clickedHandler;
    Recorder openedHandler;
    os::WindowId clicked = 0, opened = 0;
    UiThread uiClicked([&] { clicked = os::CreateWindow(clickedHandler, { .rect = { 0, 0, 50, 50 } }); });
    UiThread uiOpened([&] { opened = os::CreateWindow(openedHandler, { .rect = { 60, 0, 110, 50 } }); });
    ASSERT_TRUE(os::ShowWindow(clicked, os::ShowCommand::ShowNoActivate));
    ASSERT_TRUE(os::ShowWindow(opened, os::ShowCommand::ShowNoActivate));

    const uint64_t seen = os::detail::ActivationCount();
    ASSERT_TRUE(os::SetForegroundWindow(opened)); // the program, meanwhile
    os::RunOnOwnerThread(clicked, [&] { os::detail::ActivateFromDesktop(clicked, seen); });
    EXPECT_EQ(os::GetForegroundWindow(), opened) << "late news of the desktop";

    // Two changes of the desktop's, the second told before the first was followed.
    const uint64_t now = os::detail::ActivationCount();
    os::RunOnOwnerThread(clicked, [&] { os::detail::ActivateFromDesktop(clicked, now); });
    EXPECT_EQ(os::GetForegroundWindow(), clicked) << "news with nothing newer";
    os::RunOnOwnerThread(opened, [&] { os::detail::ActivateFromDesktop(opened, now); });
    EXPECT_EQ(os::GetForegroundWindow(), opened) << "news after the desktop's own";

    // The desktop takes the focus away (another program's window) while the program asks
    // again for the window it holds active (brought back from the tray): the program's.
    const uint64_t away = os::detail::ActivationCount();
    ASSERT_TRUE(os::SetForegroundWindow(opened));
    os::RunOnOwnerThread(opened, [&] { os::detail::ActivateFromDesktop(0, away); });
    EXPECT_EQ(os::GetForegroundWindow(), opened) << "the program asked again meanwhile";
}

// The keyboard goes with the activation: a focus asked for in one window while another
// window's later activation (a message box coming up) told the windows stays out of the
// window that lost the activation, so that keys reach the active window.
TEST(WindowShow, AFocusOvertakenByALaterActivationStaysWithTheActiveWindow)
{
    os::HeadlessDisplay display;
    os::WindowId box = 0;
    std::atomic<bool> insist { false };
    // The box comes up while the window under it still moves its focus.
    Recorder boxHandler([&](const os::Message& m) -> os::LResult {
        if (m.message == os::kMsgActivate && m.wParam == os::kInactive && insist.exchange(false))
            os::SetForegroundWindow(box);
        return 0;
    });
    Recorder composeHandler;
    os::WindowId compose = 0, input = 0;
    UiThread uiCompose([&] {
        compose = os::CreateWindow(composeHandler, { .rect = { 0, 0, 200, 200 }, .visible = true });
        input = os::CreateWindow(composeHandler, { .parent = compose, .rect = { 10, 10, 190, 40 }, .visible = true });
    });
    UiThread uiBox([&] { box = os::CreateWindow(boxHandler, { .rect = { 50, 50, 150, 120 } }); });
    ASSERT_TRUE(os::ShowWindow(box, os::ShowCommand::Show));
    ASSERT_EQ(os::GetForegroundWindow(), box);
    ASSERT_EQ(os::GetFocus(), box);

    insist = true;
    os::RunOnOwnerThread(compose, [&] { os::SetFocus(input); });
    ASSERT_TRUE(display.Settle());
    EXPECT_EQ(os::GetForegroundWindow(), box);
    EXPECT_EQ(os::GetFocus(), box) << "the focus in window " << os::GetFocus() << ", the box is " << box
                                   << ", the input " << input;
}

TEST(WindowShow, MinimiseMaximiseAndRestoreReportTheirSizeKinds)
{
    os::HeadlessDisplay display(nullptr,
        { { { 0, 0, 800, 600 }, { 0, 0, 800, 560 }, true }, { { 800, 0, 1600, 600 }, { 800, 0, 1600, 600 }, false } });
    OnThread([] {
        Recorder recorder;
        const os::WindowId w = os::CreateWindow(recorder, { .rect = { 900, 10, 1000, 110 }, .visible = true });
        ASSERT_TRUE(os::ShowWindow(w, os::ShowCommand::Maximize));
        EXPECT_TRUE(os::IsMaximized(w));
        EXPECT_EQ(os::GetWindowRect(w), (os::Rect { 800, 0, 1600, 600 })); // the work area of its monitor
        ASSERT_TRUE(os::ShowWindow(w, os::ShowCommand::Minimize));
        EXPECT_TRUE(os::IsMinimized(w));
        ASSERT_TRUE(os::ShowWindow(w, os::ShowCommand::Restore)); // back to maximised
        ASSERT_TRUE(os::ShowWindow(w, os::ShowCommand::Restore));
        EXPECT_EQ(os::GetWindowRect(w), (os::Rect { 900, 10, 1000, 110 }));
        std::vector<os::WParam> kinds;
        for (const auto& m : Only(recorder.Seen(), { os::kMsgSize }))
            kinds.push_back(m.wParam);
        EXPECT_EQ(kinds,
            (std::vector<os::WParam> {
                os::kSizeMaximized, os::kSizeMinimized, os::kSizeMaximized, os::kSizeRestored }));
    });
}

TEST(WindowZOrder, TopmostStaysAboveAndOwnedWindowsAboveTheirOwner)
{
    os::HeadlessDisplay display;
    OnThread([] {
        Recorder recorder;
        const os::WindowId topmost = os::CreateWindow(recorder, { .visible = true, .band = os::ZBand::Topmost });
        const os::WindowId owner = os::CreateWindow(recorder, { .visible = true });
        const os::WindowId owned = os::CreateWindow(recorder, { .owner = owner, .visible = true });
        const os::WindowId other = os::CreateWindow(recorder, { .visible = true });
        EXPECT_EQ(os::TopLevelWindowsInZOrder(), (std::vector<os::WindowId> { topmost, other, owned, owner }));
        os::BringToTop(owner);
        EXPECT_EQ(os::TopLevelWindowsInZOrder(), (std::vector<os::WindowId> { topmost, owned, owner, other }));
        os::SetZBand(topmost, os::ZBand::Normal);
        EXPECT_EQ(os::TopLevelWindowsInZOrder().front(), topmost);
        os::BringToTop(other);
        EXPECT_EQ(os::TopLevelWindowsInZOrder().front(), other);
        os::DestroyWindow(owner);
        EXPECT_FALSE(os::IsWindow(owned));
    });
}

// A window kept above another (a tooltip above the window it explains) comes forward
// with it, yet neither goes with the other.
TEST(WindowZOrder, AWindowKeptAboveAnotherRisesWithItAndOutlivesIt)
{
    os::HeadlessDisplay display;
    OnThread([] {
        Recorder recorder;
        const os::WindowId tip = os::CreateWindow(recorder, { .visible = true });
        const os::WindowId frame = os::CreateWindow(recorder, { .visible = true });
        const os::WindowId other = os::CreateWindow(recorder, { .visible = true });
        ASSERT_TRUE(os::KeepAbove(tip, frame));
        EXPECT_EQ(os::TopLevelWindowsInZOrder(), (std::vector<os::WindowId> { other, tip, frame }));
        os::BringToTop(frame);
        EXPECT_EQ(os::TopLevelWindowsInZOrder(), (std::vector<os::WindowId> { tip, frame, other }));
        os::BringToTop(other);
        os::SetForegroundWindow(frame); // activation raises it too
        EXPECT_EQ(os::TopLevelWindowsInZOrder(), (std::vector<os::WindowId> { tip, frame, other }));
        EXPECT_FALSE(os::KeepAbove(tip, tip));
        os::DestroyWindow(frame);
        EXPECT_TRUE(os::IsWindow(tip));
        os::BringToTop(other);
        EXPECT_EQ(os::TopLevelWindowsInZOrder(), (std::vector<os::WindowId> { other, tip }));
    });
}

// A window asks for attention until it comes to the foreground; the one in front
// never asks.
TEST(WindowShow, AFlashingWindowStopsOnceInFront)
{
    os::HeadlessDisplay display;
    OnThread([] {
        Recorder recorder;
        const os::WindowId frame = os::CreateWindow(recorder, { .visible = true });
        const os::WindowId child = os::CreateWindow(recorder, { .parent = frame, .visible = true });
        const os::WindowId other = os::CreateWindow(recorder, { .visible = true });
        os::SetForegroundWindow(other);
        ASSERT_TRUE(os::FlashWindow(child)); // its frame asks
        EXPECT_TRUE(os::IsFlashing(frame));
        EXPECT_FALSE(os::IsFlashing(other));
        os::SetForegroundWindow(frame);
        EXPECT_FALSE(os::IsFlashing(frame));
        EXPECT_TRUE(os::FlashWindow(frame));
        EXPECT_FALSE(os::IsFlashing(frame)) << "already in front";
        os::DestroyWindow(frame);
        EXPECT_FALSE(os::FlashWindow(frame));
        os::DestroyWindow(other);
    });
}

// "Show desktop" on a screen without one of its own: the windows a person knows by name
// are minimised, each on its thread, and the undo restores those still minimised; a
// screen with its own answers by itself. The undo asks the screen to leave its desktop
// only when the screen was the one that showed it.
TEST(WindowShow, ShowDesktopMinimisesOurNamedWindowsWhereTheScreenHasNoneOfItsOwn)
{
    os::HeadlessDisplay display;
    display.SetHasShowDesktop(false);
    Recorder recorder;
    os::WindowId main = 0, chat = 0, owned = 0, nameless = 0, hidden = 0, earlier = 0;
    UiThread ui([&] {
        main = os::CreateWindow(recorder, { .visible = true, .caption = u"main" });
        chat = os::CreateWindow(recorder, { .visible = true, .caption = u"chat" });
        owned = os::CreateWindow(recorder, { .owner = main, .visible = true, .caption = u"box" });
        nameless = os::CreateWindow(recorder, { .visible = true });
        hidden = os::CreateWindow(recorder, { .caption = u"hidden" });
        earlier = os::CreateWindow(recorder, { .visible = true, .caption = u"earlier" });
        os::ShowWindow(earlier, os::ShowCommand::Minimize);
    });
    auto minimised = [&] {
        std::vector<os::WindowId> found;
        for (os::WindowId w : { main, chat, owned, nameless, hidden, earlier })
            if (os::IsMinimized(w))
                found.push_back(w);
        std::sort(found.begin(), found.end());
        return found;
    };
    auto sorted = [](std::vector<os::WindowId> windows) {
        std::sort(windows.begin(), windows.end());
        return windows;
    };

    os::ShowDesktop(true);
    ASSERT_TRUE(display.Settle());
    EXPECT_EQ(minimised(), sorted({ main, chat, earlier }));
    // The person brings one back himself; the undo leaves it, and what was minimised
    // before, as they are.
    ASSERT_TRUE(os::ShowWindow(chat, os::ShowCommand::Restore));
    os::ShowDesktop(false);
    ASSERT_TRUE(display.Settle());
    EXPECT_EQ(minimised(), sorted({ earlier }));
    EXPECT_TRUE(os::IsWindowVisible(main));
    EXPECT_FALSE(os::IsWindowVisible(hidden));

    EXPECT_EQ(display.ShowDesktopRequests(), (std::vector<bool> { true })) << "the screen did nothing to undo";

    // Only ours asked for, on a screen that has its own: the screen is asked nothing.
    display.SetHasShowDesktop(true);
    os::ShowDesktop(true, os::DesktopWindows::OursMinimised);
    ASSERT_TRUE(display.Settle());
    EXPECT_EQ(minimised(), sorted({ main, chat, earlier }));
    os::ShowDesktop(false, os::DesktopWindows::Every);
    ASSERT_TRUE(display.Settle());
    EXPECT_EQ(minimised(), sorted({ earlier }));
    EXPECT_EQ(display.ShowDesktopRequests(), (std::vector<bool> { true }));

    os::ShowDesktop(true);
    ASSERT_TRUE(display.Settle());
    EXPECT_EQ(minimised(), sorted({ earlier })) << "the screen shows its desktop by itself";
    os::ShowDesktop(false);
    os::ShowDesktop(false);
    ASSERT_TRUE(display.Settle());
    EXPECT_EQ(display.ShowDesktopRequests(), (std::vector<bool> { true, true, false })) << "undone once";
}

TEST(WindowPaint, InvalidRectanglesCollectAndUpdatePaintsAtOnce)
{
    os::HeadlessDisplay display;
    OnThread([&] {
        std::vector<os::Rect> dirty;
        Recorder recorder([&](const os::Message& m) -> os::LResult {
            if (m.message == os::kMsgPaint) {
                os::PaintContext paint(m.window);
                dirty.push_back(paint.Dirty());
                EXPECT_EQ(paint.Surface().Width(), 100);
                os::Graphics(paint.Surface()).Clear(0xFFFF0000);
            }
            return 0;
        });
        const os::WindowId w = os::CreateWindow(recorder, { .rect = { 10, 10, 110, 60 }, .visible = true });
        ASSERT_TRUE(os::UpdateWindow(w)); // showing made all of it invalid
        ASSERT_EQ(dirty.size(), 1u);
        EXPECT_EQ(dirty[0], (os::Rect { 0, 0, 100, 50 }));
        os::InvalidateRect(w, { 0, 0, 10, 10 });
        os::InvalidateRect(w, { 50, 20, 200, 30 });
        ASSERT_TRUE(os::UpdateWindow(w));
        ASSERT_EQ(dirty.size(), 2u);
        EXPECT_EQ(dirty[1], (os::Rect { 0, 0, 100, 30 })); // cut to the window
        os::Message message;
        EXPECT_FALSE(os::Peek(message, os::PeekMode::Remove)); // the queued paint went with it
        os::UpdateWindow(w);
        EXPECT_EQ(dirty.size(), 2u);

        const os::Bitmap screen = display.Snapshot();
        EXPECT_EQ(screen.ColorAt(10, 10), 0xFFFF0000u);
        EXPECT_EQ(screen.ColorAt(109, 59), 0xFFFF0000u);
        EXPECT_EQ(screen.ColorAt(110, 60), 0xFF000000u); // the desktop
    });
}

// Each paint draws its invalid part only; the rest of the window keeps what the paints
// before drew there, however the pictures behind the window are kept between paints.
TEST(WindowPaint, APaintKeepsWhatThePaintsBeforeDrewOutsideItsPart)
{
    os::HeadlessDisplay display;
    OnThread([&] {
        os::Argb colour = 0;
        Recorder recorder([&](const os::Message& m) -> os::LResult {
            if (m.message == os::kMsgPaint) {
                os::PaintContext paint(m.window);
                const os::Rect& dirty = paint.Dirty();
                os::Graphics(paint.Surface())
                    .FillRectangle(os::Brush(colour),
                        os::RectF(float(dirty.left), float(dirty.top), float(dirty.Width()), float(dirty.Height())));
            }
            return 0;
        });
        const os::WindowId w = os::CreateWindow(recorder, { .rect = { 0, 0, 100, 50 }, .visible = true });
        const struct {
            os::Rect part;
            os::Argb colour;
        } paints[] = {
            { { 0, 0, 100, 50 }, 0xFFFF0000 },
            { { 0, 0, 25, 50 }, 0xFF00FF00 },
            { { 75, 0, 100, 50 }, 0xFF0000FF },
            { { 25, 0, 50, 50 }, 0xFFFFFF00 },
        };
        for (const auto& p : paints) {
            colour = p.colour;
            os::InvalidateRect(w, p.part);
            ASSERT_TRUE(os::UpdateWindow(w));
        }
        const os::Bitmap screen = display.Snapshot();
        EXPECT_EQ(screen.ColorAt(10, 10), 0xFF00FF00u);
        EXPECT_EQ(screen.ColorAt(30, 10), 0xFFFFFF00u);
        EXPECT_EQ(screen.ColorAt(60, 40), 0xFFFF0000u);
        EXPECT_EQ(screen.ColorAt(90, 10), 0xFF0000FFu);
    });
}

TEST(WindowRegion, PixelsOutsideTheRegionAreNeitherShownNorHit)
{
    os::HeadlessDisplay display;
    OnThread([&] {
        const auto painter = [](os::Argb colour) {
            return [colour](const os::Message& m) -> os::LResult {
                if (m.message == os::kMsgPaint) {
                    os::PaintContext paint(m.window);
                    os::Graphics(paint.Surface()).Clear(colour);
                }
                return 0;
            };
        };
        Recorder below(painter(0xFF00FF00));
        Recorder above(painter(0xFFFF0000));
        const os::WindowId back = os::CreateWindow(below, { .rect = { 0, 0, 200, 200 }, .visible = true });
        const os::WindowId front = os::CreateWindow(above, { .rect = { 10, 10, 110, 60 }, .visible = true });
        // A card inside a 5-pixel band, with a child that reaches into the band.
        ASSERT_TRUE(os::SetWindowRegion(front, std::vector<os::Rect> { { 5, 5, 95, 45 } }));
        Recorder child(painter(0xFF0000FF));
        const os::WindowId inner
            = os::CreateWindow(child, { .parent = front, .rect = { 0, 20, 50, 40 }, .visible = true });
        EXPECT_FALSE(os::SetWindowRegion(inner, std::nullopt)) << "only top-level windows have a region";
        for (const os::WindowId w : { back, front, inner })
            ASSERT_TRUE(os::UpdateWindow(w));

        struct Case {
            int x, y;
            os::Argb shown;
            os::WindowId hit;
        } const cases[] = {
            { 12, 12, 0xFF00FF00, back }, // the band
            { 15, 15, 0xFFFF0000, front },
            { 104, 54, 0xFFFF0000, front },
            { 105, 55, 0xFF00FF00, back },
            { 12, 40, 0xFF00FF00, back }, // the child, cut with its window
            { 16, 40, 0xFF0000FF, inner },
        };
        const os::Bitmap screen = display.Snapshot();
        for (const Case& c : cases) {
            EXPECT_EQ(screen.ColorAt(c.x, c.y), c.shown) << c.x << ", " << c.y;
            EXPECT_EQ(os::WindowFromPoint({ c.x, c.y }), c.hit) << c.x << ", " << c.y;
        }

        // Without a region the whole window is back.
        ASSERT_TRUE(os::SetWindowRegion(front, std::nullopt));
        EXPECT_EQ(display.Snapshot().ColorAt(12, 12), 0xFFFF0000u);
        EXPECT_EQ(os::WindowFromPoint({ 12, 12 }), front);
    });
}

} // namespace
