// Real windows on an X server, driven through os/ and checked on the server.

#include "os/tests/desktop/desktop_fixture.h"

#include "os/base/process.h"
#include "os/gfx/bitmap.h"
#include "os/gfx/font.h"
#include "os/gfx/graphics.h"
#include "os/shell/file_dialog.h"
#include "os/shell/message_box.h"
#include "os/sync/wait.h"
#include "os/text/encoding.h"
#include "os/ui/drag_drop.h"
#include "os/ui/input.h"
#include "os/ui/message_queue.h"
#include "os/ui/system.h"
#include "os/ui/window_registry.h"
#include "testing/test_support.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <gtk/gtk.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <thread>

namespace {

using desktoptest::Desktop;
using desktoptest::Eventually;
using desktoptest::Filled;
using desktoptest::ScreenPicture;
using desktoptest::ServerRect;
using desktoptest::TestWindow;
using desktoptest::Watcher;
using desktoptest::XClient;
using desktoptest::XWindowOf;

TEST(DesktopWindows, GeometryVisibilityAndCaptionFollowOs)
{
    SKIP_WITHOUT_DESKTOP();
    TestWindow window({ 100, 120, 400, 320 });
    window.thread.Run([&] { os::SetCaption(window.id, u"젤보 퀼 창"); });
    Desktop()->Flush();
    EXPECT_EQ(ServerRect(window.id), (os::Rect { 100, 120, 400, 320 }));

    // From another thread: the move runs on the window's own.
    ASSERT_TRUE(os::MoveWindow(window.id, { 300, 200, 700, 500 }));
    Desktop()->Flush();
    EXPECT_EQ(ServerRect(window.id), (os::Rect { 300, 200, 700, 500 }));
    std::string title;
    os::gtk::CallOnGtkThread([&] { title = gtk_window_get_title(GTK_WINDOW(os::gtk::TopLevelWidget(window.id))); });
    EXPECT_EQ(title, "젤보 퀼 창");

    // Hidden and minimised windows leave the screen (no window manager keeps icons here).
    // The server tells of an iconified window some time after it is asked, so a quick
    // restore can be answered by a late "iconified"; the window settles where it was
    // last put, which is what is checked.
    const auto settlesAt = [&](const os::Rect& expected) {
        os::Rect seen;
        const auto limit = std::chrono::steady_clock::now() + zqtest::kHangCeiling;
        while (std::chrono::steady_clock::now() < limit) {
            window.thread.Run([] {});
            Desktop()->Flush();
            if ((seen = ServerRect(window.id)) == expected)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return seen;
    };
    for (os::ShowCommand away : { os::ShowCommand::Hide, os::ShowCommand::Minimize }) {
        os::ShowWindow(window.id, away);
        EXPECT_TRUE(settlesAt({}).IsEmpty());
        os::ShowWindow(window.id, os::ShowCommand::Restore);
        EXPECT_EQ(settlesAt({ 300, 200, 700, 500 }), (os::Rect { 300, 200, 700, 500 }));
    }
    EXPECT_EQ(Desktop()->MirroredWindowCount(), 1);
}

// Without a window manager nobody keeps icons: what GTK makes of the server's late word of
// our own hide (an unmap that comes once the window shows again reads as "iconified", and
// the next map as "restored") is no minimising or restoring of the desktop's.
TEST(DesktopWindows, WithoutAWindowManagerOurOwnHideAndShowMinimiseNothing)
{
    SKIP_WITHOUT_DESKTOP();
    TestWindow window({ 100, 120, 400, 320 });
    Desktop()->Flush();
    // Hidden and shown again before the server's word of the hide comes back, as two
    // quick changes of the program's are told.
    os::gtk::CallOnGtkThread([&] {
        GtkWidget* widget = os::gtk::TopLevelWidget(window.id);
        gtk_widget_hide(widget);
        gtk_widget_show(widget);
    });
    Desktop()->Flush(); // the server's word is in
    Desktop()->Flush(); // and GTK has told what it made of it
    window.thread.Run([] {}); // which the window's thread has taken
    Desktop()->Flush();
    EXPECT_FALSE(os::IsMinimized(window.id));
    EXPECT_TRUE(os::IsWindowVisible(window.id));
    EXPECT_EQ(ServerRect(window.id), (os::Rect { 100, 120, 400, 320 }));
}

TEST(DesktopWindows, ClickAndKeyArriveOnTheWindowsThread)
{
    SKIP_WITHOUT_DESKTOP();
    TestWindow window({ 200, 150, 500, 400 });
    Desktop()->Flush();
    XClient x;
    x.Click(220, 180);
    ASSERT_TRUE(window.watcher.WaitFor(os::kMsgLButtonUp));
    auto presses = window.watcher.Only({ os::kMsgLButtonDown });
    ASSERT_EQ(presses.size(), 1u);
    EXPECT_EQ(presses[0].lParam, os::PackPoint(20, 30));
    EXPECT_EQ(presses[0].thread, window.thread.Id());

    x.Click(230, 190, 4); // the wheel turned away from the user
    ASSERT_TRUE(window.watcher.WaitFor(os::kMsgMouseWheel));
    EXPECT_EQ(
        os::HighWord(static_cast<os::LParam>(window.watcher.Only({ os::kMsgMouseWheel })[0].wParam)), os::kWheelDelta);

    x.Key(XK_a);
    x.Key(XK_Return);
    ASSERT_TRUE(
        window.watcher.WaitFor(os::kMsgKeyUp, [](const Watcher::Seen& s) { return s.wParam == os::kVkReturn; }));
    auto keys = window.watcher.Only({ os::kMsgKeyDown, os::kMsgChar, os::kMsgKeyUp });
    ASSERT_EQ(keys.size(), 6u);
    EXPECT_TRUE(keys[0].message == os::kMsgKeyDown && keys[0].wParam == 'A');
    EXPECT_TRUE(keys[1].message == os::kMsgChar && keys[1].wParam == u'a');
    EXPECT_TRUE(keys[2].message == os::kMsgKeyUp && keys[2].wParam == 'A');
    EXPECT_TRUE(keys[3].message == os::kMsgKeyDown && keys[3].wParam == os::kVkReturn);
    for (const auto& key : keys)
        EXPECT_EQ(key.thread, window.thread.Id());
}

// A window that closes on a key's press (a box answered with Return) may go before the
// key's release is heard: the release comes to it and its thread never takes the news, or
// it comes once the window has left the screen, to no window of ours. The key is up all the
// same, and its next press, in the window that has the keys then, is a new press rather
// than a repeat of a key still held.
TEST(DesktopWindows, AKeyReleasedAsItsWindowClosesIsUp)
{
    SKIP_WITHOUT_DESKTOP();
    XClient x;
    x.MoveTo(1000, 900); // over no window of ours: the keys go to the focus alone
    enum class Release { ToTheClosingWindow, AfterTheWindowLeftTheScreen };
    for (const Release release : { Release::ToTheClosingWindow, Release::AfterTheWindowLeftTheScreen }) {
        SCOPED_TRACE(release == Release::ToTheClosingWindow ? "to the closing window" : "after it left the screen");
        TestWindow next({ 450, 150, 650, 300 });
        auto box = std::make_unique<TestWindow>(os::Rect { 200, 150, 400, 300 }); // shown last: with the keys
        Desktop()->Flush();
        x.KeyAlone(XK_Return, true);
        ASSERT_TRUE(box->watcher.WaitFor(os::kMsgChar)); // after the press, all it brought
        if (release == Release::ToTheClosingWindow) {
            // The box's thread takes what comes until the release's news is there, and
            // closes the box with the news still queued.
            os::Event taking;
            std::future<void> closed = std::async(std::launch::async, [&] {
                box->thread.Run([&] {
                    taking.Set();
                    const auto limit = std::chrono::steady_clock::now() + zqtest::kHangCeiling;
                    for (os::Message queued; std::chrono::steady_clock::now() < limit;) {
                        if (!os::Peek(queued, os::PeekMode::Keep)) {
                            os::WaitAnyOrMessage({}, 100);
                            continue;
                        }
                        if (queued.message == os::detail::kMsgRunPosted && queued.window == box->id)
                            break;
                        if (os::Peek(queued, os::PeekMode::Remove))
                            os::Dispatch(queued);
                    }
                    os::DestroyWindow(box->id);
                });
            });
            ASSERT_TRUE(taking.Wait(os::kInfinite));
            x.KeyAlone(XK_Return, false);
            closed.get();
            EXPECT_FALSE(os::GetAsyncKeyState(os::kVkReturn) & 0x8000) << "up once the box has gone";
        } else {
            box.reset();
            Desktop()->Flush(); // its mirror gone from the server too
            x.KeyAlone(XK_Return, false);
        }

        // The window that takes the focus hears that the key is up; the next press comes
        // after that, as a person's does.
        next.thread.Run([&] { os::SetForegroundWindow(next.id); });
        Desktop()->Flush();
        const auto limit = std::chrono::steady_clock::now() + zqtest::kHangCeiling;
        while ((os::GetAsyncKeyState(os::kVkReturn) & 0x8000) && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_FALSE(os::GetAsyncKeyState(os::kVkReturn) & 0x8000) << "up once another window has the keys";
        x.Key(XK_Return);
        ASSERT_TRUE(
            next.watcher.WaitFor(os::kMsgKeyDown, [](const Watcher::Seen& s) { return s.wParam == os::kVkReturn; }));
        const auto presses = next.watcher.Only({ os::kMsgKeyDown });
        constexpr os::LParam kWasDown = os::LParam { 1 } << 30;
        EXPECT_FALSE(presses.back().lParam & kWasDown) << "a new press";
    }
}

TEST(DesktopWindows, TransparentPixelsOfALayeredWindowLetTheMouseThrough)
{
    SKIP_WITHOUT_DESKTOP();
    TestWindow below({ 100, 100, 300, 300 });
    TestWindow layered({ 100, 100, 300, 300 }, true, os::ZBand::Topmost);
    os::Bitmap picture = Filled(200, 200, 0xFF33'66CC);
    for (int y = 50; y < 150; ++y)
        std::fill(picture.Row(y) + 50, picture.Row(y) + 150, 0u);
    layered.thread.Run([&] { os::UpdateLayeredWindow(layered.id, picture, { 100, 100 }); });
    Desktop()->Flush();

    XClient x;
    EXPECT_EQ(x.TopWindowAt(200, 200), XWindowOf(below.id)); // the server finds the window below
    EXPECT_EQ(x.TopWindowAt(110, 110), XWindowOf(layered.id));
    x.Click(200, 200);
    ASSERT_TRUE(below.watcher.WaitFor(os::kMsgLButtonUp));
    EXPECT_EQ(below.watcher.Only({ os::kMsgLButtonDown })[0].lParam, os::PackPoint(100, 100));
    x.Click(110, 110);
    ASSERT_TRUE(layered.watcher.WaitFor(os::kMsgLButtonUp));
    EXPECT_EQ(layered.watcher.Only({ os::kMsgLButtonDown })[0].lParam, os::PackPoint(10, 10));
    EXPECT_EQ(below.watcher.Only({ os::kMsgLButtonDown }).size(), 1u);
}

// Two windows, the second over a corner of the first (200, 200 shows the second), shown.
struct Overlapping {
    Overlapping() { Desktop()->Flush(); }
    TestWindow behind { { 100, 100, 300, 300 } };
    TestWindow front { { 150, 150, 350, 350 } };
};

// The desktop may stack our windows otherwise than we asked (a window manager raises the
// window it focuses): a click goes to the window the screen shows at the point.
TEST(DesktopWindows, AClickGoesToTheWindowTheScreenShowsThere)
{
    SKIP_WITHOUT_DESKTOP();
    Overlapping windows;
    auto& [behind, front] = windows;
    XClient x;
    ASSERT_EQ(x.TopWindowAt(200, 200), XWindowOf(front.id));
    XRaiseWindow(x.X(), XWindowOf(behind.id));
    XSync(x.X(), False);
    ASSERT_EQ(x.TopWindowAt(200, 200), XWindowOf(behind.id));

    x.Click(200, 200);
    ASSERT_TRUE(behind.watcher.WaitFor(os::kMsgLButtonUp));
    EXPECT_EQ(behind.watcher.Only({ os::kMsgLButtonDown })[0].lParam, os::PackPoint(100, 100));
    EXPECT_TRUE(front.watcher.Only({ os::kMsgLButtonDown, os::kMsgLButtonUp }).empty());
}

// A click on what shows of a window partly covered brings it to the front.
TEST(DesktopWindows, AClickOnACoveredWindowBringsItToTheFront)
{
    SKIP_WITHOUT_DESKTOP();
    Overlapping windows;
    auto& [behind, front] = windows;
    XClient x;
    ASSERT_EQ(x.TopWindowAt(200, 200), XWindowOf(front.id));
    x.Click(110, 110);
    ASSERT_TRUE(behind.watcher.WaitFor(os::kMsgLButtonUp));
    Desktop()->Flush();
    EXPECT_EQ(x.TopWindowAt(200, 200), XWindowOf(behind.id));
}

// A window manager stacks a window anew when its band changes (one puts a window kept on
// top above the windows it owns, over the menu that was opening in front of it): the screen
// stacks our windows as we do again, though our order itself did not change.
TEST(DesktopWindows, ABandChangeRestoresOurStacking)
{
    SKIP_WITHOUT_DESKTOP();
    Overlapping windows;
    auto& [behind, front] = windows;
    // The one in front is kept on top already, as an open menu is.
    ASSERT_TRUE(os::SetZBand(front.id, os::ZBand::Topmost));
    Desktop()->Flush();
    XClient x;
    ASSERT_EQ(x.TopWindowAt(200, 200), XWindowOf(front.id));
    // The window behind raised by the desktop, as that manager does on its band change.
    XRaiseWindow(x.X(), XWindowOf(behind.id));
    XSync(x.X(), False);
    ASSERT_EQ(x.TopWindowAt(200, 200), XWindowOf(behind.id));

    // Its band changes, and the window in front comes forward again, both before the
    // display looks: our order is what it was.
    std::promise<void> looked;
    std::shared_future<void> look = looked.get_future().share();
    ASSERT_TRUE(os::gtk::RunOnGtkThread([look] { look.wait(); }));
    ASSERT_TRUE(os::SetZBand(behind.id, os::ZBand::Topmost));
    ASSERT_TRUE(os::BringToTop(front.id));
    looked.set_value();
    Desktop()->Flush();
    EXPECT_EQ(x.TopWindowAt(200, 200), XWindowOf(front.id));
}

// Our window at (100,100)-(300,300), active after a click into it.
bool ClickedActive(TestWindow& window, XClient& x)
{
    Desktop()->Flush();
    x.Click(150, 150);
    return window.watcher.WaitFor(
        os::kMsgActivate, [](const Watcher::Seen& seen) { return seen.wParam == os::kActive; });
}

// Another program's window, mapped and given the X focus.
Window FocusAnotherProgram(::Display* display)
{
    const Window other = XCreateSimpleWindow(display, DefaultRootWindow(display), 500, 500, 100, 100, 0, 0, 0);
    XMapWindow(display, other);
    XSync(display, False);
    XSetInputFocus(display, other, RevertToParent, CurrentTime);
    XSync(display, False);
    return other;
}

// Another program taking the focus (a click into its window) takes the activation from
// ours: a popup menu closes on it.
TEST(DesktopWindows, AnotherProgramTakingTheFocusDeactivatesOurs)
{
    SKIP_WITHOUT_DESKTOP();
    TestWindow window({ 100, 100, 300, 300 });
    XClient x;
    ASSERT_TRUE(ClickedActive(window, x));
    ::Display* display = x.X();
    const Window other = FocusAnotherProgram(display);
    EXPECT_TRUE(window.watcher.WaitFor(
        os::kMsgActivate, [](const Watcher::Seen& seen) { return seen.wParam == os::kInactive; }));
    EXPECT_EQ(os::GetActiveWindow(), 0u);
    XDestroyWindow(display, other);
    XSync(display, False);
}

// The desktop moving the focus away (another program, or "show desktop" hiding every
// window) is news the window's thread hears a little later; a repaint of another window in
// between must not give the focus back to the window the program still holds as active.
TEST(DesktopWindows, TheFocusTheDesktopTookIsNotTakenBackBeforeTheProgramHears)
{
    SKIP_WITHOUT_DESKTOP();
    TestWindow window({ 100, 100, 300, 300 });
    XClient x;
    ASSERT_TRUE(ClickedActive(window, x));

    // The window's thread is busy while the focus moves.
    os::Event busy;
    os::Event release;
    std::thread holder([&] {
        window.thread.Run([&] {
            busy.Set();
            release.Wait();
        });
    });
    busy.Wait();
    ::Display* display = x.X();
    const Window other = FocusAnotherProgram(display);
    for (int i = 0; i < 20; ++i) {
        Desktop()->Flush();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    // Another of our windows changes meanwhile, and the focus stays where the desktop put it.
    Watcher secondWatcher;
    desktoptest::UiThread second;
    os::WindowId shown = 0;
    second.Run([&] {
        shown = os::CreateWindow(secondWatcher, { .rect = { 600, 100, 700, 200 } });
        os::ShowWindow(shown, os::ShowCommand::ShowNoActivate);
    });
    Desktop()->Flush();
    release.Set();
    holder.join();
    EXPECT_TRUE(window.watcher.WaitFor(
        os::kMsgActivate, [](const Watcher::Seen& seen) { return seen.wParam == os::kInactive; }));
    Desktop()->Flush();
    Window focused = 0;
    int revert = 0;
    XGetInputFocus(display, &focused, &revert);
    EXPECT_EQ(focused, other);
    EXPECT_EQ(os::GetActiveWindow(), 0u);
    second.Run([&] { os::DestroyWindow(shown); });
    XDestroyWindow(display, other);
    XSync(display, False);
}

// The window manager gives the focus back to one of our windows (a menu of ours closed
// over it) just after the program activated a window of its own that it has shown but the
// desktop has not yet: the program's choice is told next and wins, and that window takes
// the focus.
TEST(DesktopWindows, TheDesktopsFocusGivesWayToAWindowTheProgramShowedAMomentAgo)
{
    SKIP_WITHOUT_DESKTOP();
    TestWindow window({ 100, 100, 300, 300 });
    XClient x;
    ASSERT_TRUE(ClickedActive(window, x));
    ::Display* display = x.X();
    const Window other = FocusAnotherProgram(display);
    ASSERT_TRUE(window.watcher.WaitFor(
        os::kMsgActivate, [](const Watcher::Seen& seen) { return seen.wParam == os::kInactive; }));
    Desktop()->Flush();

    // The GTK thread hears the focus coming back to the window before the new window's
    // showing, which waits behind it.
    Watcher boxWatcher;
    desktoptest::UiThread boxThread;
    os::WindowId box = 0;
    std::promise<void> shown;
    ASSERT_TRUE(os::gtk::RunOnGtkThread([&, id = window.id] {
        shown.get_future().wait();
        GtkWidget* widget = os::gtk::TopLevelWidget(id);
        GdkEvent* focus = gdk_event_new(GDK_FOCUS_CHANGE);
        focus->focus_change.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(widget)));
        focus->focus_change.in = TRUE;
        focus->focus_change.send_event = TRUE;
        gtk_widget_send_focus_change(widget, focus);
        gdk_event_free(focus);
    }));
    boxThread.Run([&] {
        box = os::CreateWindow(boxWatcher, { .rect = { 400, 100, 600, 250 }, .caption = u"box" });
        os::ShowWindow(box, os::ShowCommand::Show);
    });
    ASSERT_EQ(os::GetActiveWindow(), box);
    shown.set_value();

    EXPECT_TRUE(
        boxWatcher.WaitFor(os::kMsgActivate, [](const Watcher::Seen& seen) { return seen.wParam == os::kActive; }));
    EXPECT_TRUE(Eventually([&] {
        Window focused = 0;
        int revert = 0;
        XGetInputFocus(display, &focused, &revert);
        return focused == XWindowOf(box);
    })) << "the box has the keys";
    EXPECT_EQ(os::GetActiveWindow(), box);
    boxThread.Run([&] { os::DestroyWindow(box); });
    XDestroyWindow(display, other);
    XSync(display, False);
}

// A key let go while the thread of its window is busy, the keys moving on meanwhile (to
// another window of ours, or back to the same after another program had them): the release
// is told once, whichever thread hears the keyboard's state first.
TEST(DesktopWindows, AKeyReleasedWhileTheKeysMoveIsReleasedOnce)
{
    SKIP_WITHOUT_DESKTOP();
    enum class Back { ToAnotherOfOurs, ToTheSameAfterAnotherProgram };
    for (const Back back : { Back::ToAnotherOfOurs, Back::ToTheSameAfterAnotherProgram }) {
        SCOPED_TRACE(back == Back::ToAnotherOfOurs ? "to another of ours" : "back to the same");
        TestWindow window({ 100, 100, 300, 300 });
        TestWindow other({ 400, 100, 600, 300 });
        XClient x;
        ASSERT_TRUE(ClickedActive(window, x));
        const auto isA = [](const Watcher::Seen& seen) { return seen.wParam == 'A'; };
        x.KeyAlone(XK_a, true);
        ASSERT_TRUE(window.watcher.WaitFor(os::kMsgKeyDown, isA));

        os::Event busy;
        os::Event release;
        std::thread holder([&] {
            window.thread.Run([&] {
                busy.Set();
                release.Wait(os::kInfinite);
            });
        });
        ASSERT_TRUE(busy.Wait(os::kInfinite));
        x.KeyAlone(XK_a, false); // its news waits in the busy thread's queue
        ::Display* display = x.X();
        Window another = 0;
        if (back == Back::ToAnotherOfOurs) {
            XSetInputFocus(display, XWindowOf(other.id), RevertToParent, CurrentTime);
            XSync(display, False);
            EXPECT_TRUE(other.watcher.WaitFor(
                os::kMsgActivate, [](const Watcher::Seen& seen) { return seen.wParam == os::kActive; }));
        } else {
            another = FocusAnotherProgram(display);
            XSetInputFocus(display, XWindowOf(window.id), RevertToParent, CurrentTime);
            XSync(display, False);
            // The pointer's news comes after the focus's: once the other window hears it,
            // the focus has come back to the busy one.
            x.MoveTo(500, 200);
            EXPECT_TRUE(other.watcher.WaitFor(os::kMsgMouseMove));
        }
        release.Set();
        holder.join();
        const auto releases = [&] {
            size_t count = 0;
            for (const Watcher* watcher : { &window.watcher, &other.watcher })
                for (const Watcher::Seen& seen : watcher->Only({ os::kMsgKeyUp }))
                    count += seen.wParam == 'A' ? 1 : 0;
            return count;
        };
        // Told once both threads have taken what the desktop told them; a second telling
        // would come with the same rounds.
        EXPECT_TRUE(Eventually([&] {
            other.thread.Run([] {});
            window.thread.Run([] {});
            return releases() > 0;
        }));
        for (int round = 0; round < 2; ++round) {
            Desktop()->Flush();
            other.thread.Run([] {});
            window.thread.Run([] {});
        }
        EXPECT_EQ(releases(), 1u);
        EXPECT_FALSE(os::GetAsyncKeyState('A') & 0x8000);
        if (another) {
            XDestroyWindow(display, another);
            XSync(display, False);
        }
    }
}

// The picture of a drag sits under the pointer and must never take its clicks.
TEST(DesktopWindows, ASeeThroughWindowLetsEveryClickThrough)
{
    SKIP_WITHOUT_DESKTOP();
    TestWindow below({ 100, 100, 300, 300 });
    Watcher pictureWatcher;
    desktoptest::UiThread thread;
    os::WindowId picture = 0;
    thread.Run([&] {
        picture = os::CreateWindow(pictureWatcher,
            { .rect = { 150, 150, 250, 250 }, .band = os::ZBand::Topmost, .layered = true, .mouseTransparent = true });
        os::UpdateLayeredWindow(picture, Filled(100, 100, 0xFF33'66CC), { 150, 150 });
        os::ShowWindow(picture, os::ShowCommand::ShowNoActivate);
    });
    Desktop()->Flush();

    XClient x;
    EXPECT_EQ(x.TopWindowAt(200, 200), XWindowOf(below.id));
    x.Click(200, 200);
    ASSERT_TRUE(below.watcher.WaitFor(os::kMsgLButtonUp));
    EXPECT_EQ(below.watcher.Only({ os::kMsgLButtonDown })[0].lParam, os::PackPoint(100, 100));
    EXPECT_TRUE(pictureWatcher.Only({ os::kMsgLButtonDown }).empty());
    thread.Run([&] { os::DestroyWindow(picture); });
}

// Paints a pane of a messenger window: a title bar with Korean text over a light body.
class PanePainter : public os::WindowHandler {
public:
    explicit PanePainter(os::Argb body)
        : m_body(body)
    {
    }
    os::LResult OnMessage(os::WindowId window, uint32_t message, os::WParam, os::LParam) override
    {
        if (message != os::kMsgPaint)
            return 0;
        os::PaintContext paint(window);
        os::Graphics graphics(paint.Surface());
        const os::Rect client = os::GetClientRect(window);
        graphics.Clear(m_body);
        graphics.FillRectangle(os::Brush(0xFF20'50A0), { 0, 0, float(client.Width()), 28 });
        graphics.DrawString(u"젤보 퀼 친구 목록", os::Font(u"돋움", 13), { 8, 6, 280, 20 }, {}, os::Brush(0xFFFF'FFFF));
        graphics.DrawString(
            u"보노보노 (게임 중)", os::Font(u"굴림", 12), { 10, 40, 260, 20 }, {}, os::Brush(0xFF00'0000));
        return 0;
    }

private:
    os::Argb m_body;
};

TEST(DesktopWindows, TheScreenShowsWhatWindowsPaintedAndPresented)
{
    SKIP_WITHOUT_DESKTOP();
    PanePainter frame(0xFFF0'F0F0), list(0xFFFF'F4C0);
    desktoptest::UiThread thread;
    os::WindowId pane = 0, child = 0;
    thread.Run([&] {
        pane = os::CreateWindow(frame, { .rect = { 40, 40, 340, 260 }, .caption = u"젤보 퀼" });
        child = os::CreateWindow(list, { .parent = pane, .rect = { 20, 80, 280, 200 }, .visible = true });
        os::ShowWindow(pane, os::ShowCommand::Show);
        os::UpdateWindow(pane);
        os::UpdateWindow(child);
    });
    // A toast: a layered picture, opaque but for a clear hole, over the pane.
    TestWindow toast({ 200, 150, 400, 300 }, true, os::ZBand::Topmost);
    os::Bitmap picture = Filled(200, 150, 0xFF30'A050);
    for (int y = 40; y < 110; ++y)
        std::fill(picture.Row(y) + 60, picture.Row(y) + 140, 0u);
    toast.thread.Run([&] { os::UpdateLayeredWindow(toast.id, picture, { 200, 150 }); });
    Desktop()->Flush();

    // Without a compositor the hole is cut out of the window, on its next frame. The
    // child shows through the hole before the toast is mapped too: wait for both.
    os::Bitmap screen;
    for (int tries = 0; tries < 200; ++tries) {
        screen = ScreenPicture({ 0, 0, 440, 340 });
        if (screen.PixelAt(290, 220) == 0xFFFF'F4C0 && screen.PixelAt(205, 155) == 0xFF30'A050)
            break;
        Desktop()->Flush();
    }
    if (const char* dir = std::getenv("ZQ_SNAPSHOT_DIR"))
        screen.SavePng(std::filesystem::path(dir) / "desktop_windows.png");
    EXPECT_EQ(screen.PixelAt(45, 45), 0xFF20'50A0u); // the pane's title bar
    EXPECT_EQ(screen.PixelAt(45, 100), 0xFFF0'F0F0u); // its body
    EXPECT_EQ(screen.PixelAt(65, 190), 0xFFFF'F4C0u); // the child, drawn into its parent
    EXPECT_EQ(screen.PixelAt(205, 155), 0xFF30'A050u); // the toast
    EXPECT_EQ(screen.PixelAt(290, 220), 0xFFFF'F4C0u); // the child, seen through the hole
    thread.Run([&] { os::DestroyWindow(pane); });
}

// A picture whose every pixel tells where in it it lies.
os::Bitmap Placed(int width, int height)
{
    os::Bitmap picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.Row(y)[x] = 0xFF00'0040u | uint32_t(x & 0xFF) << 16 | uint32_t(y & 0xFF) << 8;
    return picture;
}

// Another program's window covers part of an opaque and of a layered window and goes:
// the server asks for that part alone, and each window draws there what lies there in
// its picture, not another part of it.
TEST(DesktopWindows, APartUncoveredIsDrawnFromItsOwnPlaceInThePicture)
{
    SKIP_WITHOUT_DESKTOP();
    const os::Bitmap picture = Placed(200, 150);
    TestWindow opaque({ 100, 100, 300, 250 }, false, os::ZBand::Normal, [&](const Watcher::Seen& seen) {
        if (seen.message == os::kMsgPaint) {
            os::PaintContext paint(seen.window);
            os::Graphics(paint.Surface()).DrawImage(picture, 0, 0);
        }
        return os::LResult(0);
    });
    opaque.thread.Run([&] { os::UpdateWindow(opaque.id); });
    TestWindow layered({ 350, 100, 550, 250 }, true);
    layered.thread.Run([&] { os::UpdateLayeredWindow(layered.id, picture, { 350, 100 }); });
    const auto shows = [&](int windowLeft, int x, int y) {
        return ScreenPicture({ windowLeft + x, 100 + y, windowLeft + x + 1, 101 + y }).PixelAt(0, 0)
            == picture.PixelAt(x, y);
    };
    for (int windowLeft : { 100, 350 })
        ASSERT_TRUE(Eventually([&] { return shows(windowLeft, 150, 100); }));

    // The cover lies over the lower right of the one and the lower left of the other.
    XClient x;
    XSetWindowAttributes attributes {};
    attributes.override_redirect = True;
    attributes.background_pixel = 0;
    const Window cover = XCreateWindow(x.X(), DefaultRootWindow(x.X()), 230, 170, 170, 60, 0, CopyFromParent,
        InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(x.X(), cover);
    XSync(x.X(), False);
    ASSERT_TRUE(Eventually([&] { return ScreenPicture({ 240, 180, 241, 181 }).PixelAt(0, 0) == 0xFF00'0000; }));
    XDestroyWindow(x.X(), cover);
    XSync(x.X(), False);

    struct Spot {
        int windowLeft, x, y;
    };
    for (const auto& [windowLeft, px, py] : { Spot { 100, 131, 71 }, Spot { 100, 180, 100 }, Spot { 100, 199, 129 },
             Spot { 350, 0, 70 }, Spot { 350, 49, 129 } })
        EXPECT_TRUE(Eventually([&] { return shows(windowLeft, px, py); }))
            << "at " << px << "," << py << " of the window at " << windowLeft;
    EXPECT_TRUE(shows(100, 10, 10) && shows(350, 190, 10)) << "what was never covered stays";
}

// Another program (as a window manager does) moves and sizes our window: os/ takes the
// place over, so that clicks land where the window now is; our own next move still goes
// to the server, and neither side moves the window back.
// A window manager places a window mapped again by its own rules unless the window's hints
// say that the program placed it: a window hidden (to the tray, for a login) and shown
// again, after its size changed meanwhile (a friend list opened and closed), still says so.
TEST(DesktopWindows, AWindowShownAgainTellsTheManagerThatItsPlaceIsOurs)
{
    SKIP_WITHOUT_DESKTOP();
    for (const bool layered : { false, true }) {
        SCOPED_TRACE(layered ? "layered" : "opaque");
        TestWindow window({ 100, 100, 300, 250 }, layered);
        Desktop()->Flush();
        ASSERT_TRUE(os::MoveWindow(window.id, { 100, 100, 320, 280 }));
        Desktop()->Flush();
        for (int shown = 0; shown < 2; ++shown) {
            os::ShowWindow(window.id, os::ShowCommand::Hide);
            window.thread.Run([] {});
            Desktop()->Flush();
            os::ShowWindow(window.id, os::ShowCommand::Show);
            EXPECT_TRUE(Eventually([&] { return ServerRect(window.id) == os::Rect { 100, 100, 320, 280 }; }));
            XClient x;
            XSizeHints hints {};
            long supplied = 0;
            ASSERT_TRUE(XGetWMNormalHints(x.X(), XWindowOf(window.id), &hints, &supplied));
            EXPECT_TRUE(hints.flags & (USPosition | PPosition)) << "shown again, time " << shown + 1;
        }
    }
}

TEST(DesktopWindows, AMoveFromOutsideBecomesTheWindowsPlace)
{
    SKIP_WITHOUT_DESKTOP();
    TestWindow window({ 100, 100, 300, 250 });
    Desktop()->Flush();
    XClient x;
    XMoveResizeWindow(x.X(), XWindowOf(window.id), 420, 300, 260, 180);
    XSync(x.X(), False);
    ASSERT_TRUE(Eventually([&] {
        return os::GetWindowRect(window.id) == os::Rect { 420, 300, 680, 480 };
    })) << "os/ follows the server";
    EXPECT_TRUE(window.watcher.WaitFor(os::kMsgSize, [](const Watcher::Seen& s) {
        return s.lParam == os::PackPoint(260, 180);
    })) << "the window hears of its new size";

    // A click where only the new place lies reaches the window in its own coordinates.
    x.Click(430, 310);
    ASSERT_TRUE(window.watcher.WaitFor(os::kMsgLButtonUp));
    EXPECT_EQ(window.watcher.Only({ os::kMsgLButtonDown }).back().lParam, os::PackPoint(10, 10));
    EXPECT_EQ(ServerRect(window.id), (os::Rect { 420, 300, 680, 480 })) << "not moved back";

    ASSERT_TRUE(os::MoveWindow(window.id, { 50, 60, 250, 200 }));
    EXPECT_TRUE(Eventually([&] { return ServerRect(window.id) == os::Rect { 50, 60, 250, 200 }; }));
    EXPECT_EQ(os::GetWindowRect(window.id), (os::Rect { 50, 60, 250, 200 }));
}

// Another program destroys the X window of a window of ours (xdotool windowclose): the
// window is asked to close, as by the window manager's close button. One that hides on the
// request stays hidden until it shows again; one that stays (it asks first) shows again at
// once; each in a new X window.
TEST(DesktopWindows, AWindowDestroyedByAnotherProgramIsAskedToClose)
{
    SKIP_WITHOUT_DESKTOP();
    const auto hides = [](const Watcher::Seen& seen) -> os::LResult {
        if (seen.message == os::kMsgClose)
            os::ShowWindow(seen.window, os::ShowCommand::Hide);
        return 0;
    };
    TestWindow hiding({ 100, 100, 300, 250 }, false, os::ZBand::Normal, hides);
    TestWindow staying({ 400, 100, 600, 250 });
    Desktop()->Flush();
    const unsigned long hidingX = XWindowOf(hiding.id), stayingX = XWindowOf(staying.id);
    ASSERT_TRUE(hidingX && stayingX);
    XClient x;
    XDestroyWindow(x.X(), hidingX);
    XDestroyWindow(x.X(), stayingX);
    XSync(x.X(), False);
    ASSERT_TRUE(hiding.watcher.WaitFor(os::kMsgClose)) << "asked to close";
    ASSERT_TRUE(staying.watcher.WaitFor(os::kMsgClose)) << "asked to close";

    // Shown: the server has it at its size (where is not the point here).
    const auto shows = [](os::WindowId window) {
        const os::Rect at = ServerRect(window);
        return at.Width() == 200 && at.Height() == 150;
    };
    EXPECT_TRUE(Eventually([&] { return shows(staying.id); })) << "the window that stays shows again";
    EXPECT_NE(XWindowOf(staying.id), stayingX);
    hiding.thread.Run([] {});
    Desktop()->Flush();
    EXPECT_FALSE(os::IsWindowVisible(hiding.id));
    EXPECT_EQ(Desktop()->MirroredWindowCount(), 1) << "none for the hidden window";

    os::ShowWindow(hiding.id, os::ShowCommand::Show);
    EXPECT_TRUE(Eventually([&] { return shows(hiding.id); }));
    EXPECT_NE(XWindowOf(hiding.id), hidingX);
    EXPECT_EQ(staying.watcher.Only({ os::kMsgClose }).size(), 1u);
}

// A window manager of the test's own on a server that has none, busy as a loaded one is:
// it takes the requests to place top-level windows, and answers the first that asks a
// window for a new place only after telling the window once more where it was, as a
// manager does when a second request for the earlier place (GTK's own) reaches it late.
class LateWindowManager {
public:
    LateWindowManager()
    {
        XSelectInput(m_x.X(), DefaultRootWindow(m_x.X()), SubstructureRedirectMask);
        XSync(m_x.X(), False);
    }
    // Requests made before go on to the server.
    ~LateWindowManager()
    {
        XSelectInput(m_x.X(), DefaultRootWindow(m_x.X()), NoEventMask);
        XSync(m_x.X(), False);
        while (XPending(m_x.X()))
            Serve();
    }

    // Serves requests until one asks the window for the place of `to`: then tells the
    // window it is at `was`, and grants that request. False when none came.
    bool AnswerLate(Window window, const os::Rect& was, const os::Rect& to)
    {
        for (const auto limit = std::chrono::steady_clock::now() + zqtest::kHangCeiling;
             std::chrono::steady_clock::now() < limit;) {
            while (XPending(m_x.X())) {
                XEvent event;
                XPeekEvent(m_x.X(), &event);
                const XConfigureRequestEvent& request = event.xconfigurerequest;
                if (event.type == ConfigureRequest && request.window == window && (request.value_mask & CWX)
                    && (request.value_mask & CWY) && request.x == to.left && request.y == to.top) {
                    XEvent notice {};
                    notice.xconfigure = { ConfigureNotify, 0, True, m_x.X(), window, window, was.left, was.top,
                        was.Width(), was.Height(), 0, None, False };
                    XSendEvent(m_x.X(), window, False, StructureNotifyMask, &notice);
                    Serve();
                    XSync(m_x.X(), False);
                    return true;
                }
                Serve();
            }
            pollfd wait { ConnectionNumber(m_x.X()), POLLIN, 0 };
            poll(&wait, 1, 100);
        }
        return false;
    }

private:
    // Grants the next request as asked (stacking aside: this manager keeps none).
    void Serve()
    {
        XEvent event;
        XNextEvent(m_x.X(), &event);
        if (event.type == MapRequest) {
            XMapWindow(m_x.X(), event.xmaprequest.window);
        } else if (event.type == ConfigureRequest) {
            const XConfigureRequestEvent& request = event.xconfigurerequest;
            XWindowChanges changes {};
            changes.x = request.x;
            changes.y = request.y;
            changes.width = request.width;
            changes.height = request.height;
            changes.border_width = request.border_width;
            XConfigureWindow(m_x.X(), request.window,
                static_cast<unsigned>(request.value_mask & (CWX | CWY | CWWidth | CWHeight | CWBorderWidth)), &changes);
        }
    }

    XClient m_x;
};

// The desktop may tell of one move of ours more than once, the late notice arriving after
// we have asked for the next move (a list sliding open grows its window upward in steps):
// that is no move of the desktop's, and the window is not put back where it was.
TEST(DesktopWindows, ALateNoticeOfAnEarlierPlaceIsNoMoveBack)
{
    SKIP_WITHOUT_DESKTOP();
    if (!desktoptest::OwnServer())
        GTEST_SKIP() << "manages the windows only on a server of our own";
    struct Step {
        const char* what;
        bool layered;
        os::Rect to;
    };
    constexpr os::Rect kWas { 300, 400, 500, 500 };
    for (const auto& [what, layered, to] : { Step { "a window moved", false, { 340, 420, 540, 520 } },
             Step { "a layered window grown upward", true, { 300, 300, 500, 500 } } }) {
        SCOPED_TRACE(what);
        TestWindow window(kWas, layered);
        if (layered)
            window.thread.Run([&] {
                os::UpdateLayeredWindow(
                    window.id, Filled(kWas.Width(), kWas.Height(), 0xFF33'66CC), { kWas.left, kWas.top });
            });
        ASSERT_TRUE(Eventually([&] { return ServerRect(window.id) == kWas; }));
        const Window shown = XWindowOf(window.id);
        {
            LateWindowManager manager;
            window.watcher.Clear();
            window.thread.Run([&] {
                if (layered)
                    os::UpdateLayeredWindow(
                        window.id, Filled(to.Width(), to.Height(), 0xFF33'66CC), { to.left, to.top });
                else
                    os::MoveWindow(window.id, to);
            });
            ASSERT_TRUE(manager.AnswerLate(shown, kWas, to));
        }
        // A move from outside after it all: once os/ has followed it, it has read every
        // notice before.
        const os::Rect outside = to.Offset(60, 0);
        XClient x;
        XMoveWindow(x.X(), shown, outside.left, outside.top);
        XSync(x.X(), False);
        ASSERT_TRUE(Eventually([&] { return os::GetWindowRect(window.id) == outside; }));
        for (const Watcher::Seen& move : window.watcher.Only({ os::kMsgMove }))
            EXPECT_NE(move.lParam, os::PackPoint(kWas.left, kWas.top)) << "moved back by the late notice";
    }
}

// A picture painted after the window shows, on a timer or on another thread's word,
// reaches the screen with nothing else happening, and a native child (a web view) in
// the window stays drawn over each new picture.
TEST(DesktopWindows, EveryNewPictureReachesTheScreenUnderNativeChildren)
{
    SKIP_WITHOUT_DESKTOP();
    std::atomic<uint32_t> colour { 0xFF20'60C0 };
    TestWindow window({ 200, 200, 400, 360 }, false, os::ZBand::Normal, [&](const Watcher::Seen& seen) {
        if (seen.message == os::kMsgPaint) {
            os::PaintContext paint(seen.window);
            os::Graphics(paint.Surface()).Clear(colour.load());
        }
        return os::LResult(0);
    });
    window.thread.Run([&] { os::UpdateWindow(window.id); });
    ASSERT_TRUE(Eventually([&] { return ScreenPicture({ 210, 210, 211, 211 }).PixelAt(0, 0) == 0xFF20'60C0; }));

    // A native child over part of the window, drawing itself red.
    GtkWidget* child = nullptr;
    os::gtk::CallOnGtkThread([&] {
        child = gtk_drawing_area_new();
        gtk_widget_set_size_request(child, 80, 60);
        g_signal_connect(child, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t* cr, gpointer) {
            cairo_set_source_rgb(cr, 0.8, 0.1, 0.1);
            cairo_paint(cr);
            return gboolean(TRUE);
        }),
            nullptr);
        gtk_fixed_put(GTK_FIXED(os::gtk::TopLevelContainer(window.id)), child, 100, 80);
        gtk_widget_show(child);
    });
    const auto childShown = [&] {
        const uint32_t pixel = ScreenPicture({ 320, 300, 321, 301 }).PixelAt(0, 0);
        return ((pixel >> 16) & 0xFF) > 0xB0 && ((pixel >> 8) & 0xFF) < 0x40;
    };
    ASSERT_TRUE(Eventually(childShown));

    // The new colour comes from another thread; the window paints it when its thread is
    // idle, and a timer paints once more.
    colour = 0xFF30'A050;
    os::InvalidateWindow(window.id);
    EXPECT_TRUE(Eventually([&] { return ScreenPicture({ 210, 210, 211, 211 }).PixelAt(0, 0) == 0xFF30'A050; }));
    EXPECT_TRUE(childShown()) << "the child is drawn over the new picture";
    colour = 0xFFE0'C020;
    window.thread.Run([&] { os::SetTimer(window.id, 7, 10); });
    ASSERT_TRUE(window.watcher.WaitFor(os::kMsgTimer));
    window.thread.Run([&] {
        os::KillTimer(window.id, 7);
        os::InvalidateWindow(window.id);
    });
    EXPECT_TRUE(Eventually([&] { return ScreenPicture({ 210, 210, 211, 211 }).PixelAt(0, 0) == 0xFFE0'C020; }));
    EXPECT_TRUE(childShown());
    os::gtk::CallOnGtkThread([&] { gtk_widget_destroy(child); });
}

// A layered window with a soft shadow: without a compositing manager its shadow is left
// out (what lies below shows there) and its soft edge is drawn at full strength; while
// another program owns the compositing manager's selection, the whole picture is the
// window again; when that program goes, the shadow goes with it.
TEST(DesktopWindows, LayeredShadowsShowOnlyWhileACompositorRuns)
{
    SKIP_WITHOUT_DESKTOP();
    if (!desktoptest::OwnServer())
        GTEST_SKIP() << "takes the compositing manager's selection only on a server of our own";
    constexpr uint32_t kBelow = 0xFF20'60C0;
    TestWindow below({ 300, 300, 600, 560 }, false, os::ZBand::Normal, [&](const Watcher::Seen& seen) {
        if (seen.message == os::kMsgPaint) {
            os::PaintContext paint(seen.window);
            os::Graphics(paint.Surface()).Clear(kBelow);
        }
        return os::LResult(0);
    });
    below.thread.Run([&] { os::UpdateWindow(below.id); });
    // An 8-pixel shadow (black at alpha 0x30), a 2-pixel soft white edge (alpha 0xC0), a
    // light body.
    os::Bitmap picture = Filled(200, 160, 0x3000'0000);
    for (int y = 8; y < 152; ++y)
        for (int x = 8; x < 192; ++x)
            picture.Row(y)[x] = x < 10 || y < 10 || x >= 190 || y >= 150 ? 0xC0C0'C0C0 : 0xFFF0'F0F0;
    TestWindow layered({ 350, 350, 550, 510 }, true, os::ZBand::Topmost);
    layered.thread.Run([&] { os::UpdateLayeredWindow(layered.id, picture, { 350, 350 }); });
    const auto pixel = [](int x, int y) { return ScreenPicture({ x, y, x + 1, y + 1 }).PixelAt(0, 0); };
    const auto noShadow = [&] { return pixel(353, 353) == kBelow && pixel(358, 400) == 0xFFFF'FFFF; };

    ASSERT_TRUE(Eventually(noShadow)) << "the shadow is left out, the soft edge is drawn flat";
    EXPECT_EQ(pixel(400, 400), 0xFFF0'F0F0u);

    XClient x;
    ::Display* display = x.X();
    const Atom selection = XInternAtom(display, "_NET_WM_CM_S0", False);
    ASSERT_EQ(XGetSelectionOwner(display, selection), 0u) << "no compositing manager runs here";
    const Window manager = XCreateSimpleWindow(display, DefaultRootWindow(display), -10, -10, 1, 1, 0, 0, 0);
    XSetSelectionOwner(display, selection, manager, CurrentTime);
    XSync(display, False);
    EXPECT_TRUE(Eventually([&] { return pixel(353, 353) != kBelow; })) << "the whole picture is the window";
    XDestroyWindow(display, manager); // the compositing manager ends
    XSync(display, False);
    EXPECT_TRUE(Eventually(noShadow)) << "and the shadow goes again";
}

TEST(DesktopWindows, TopmostStaysAboveAnActivatedWindow)
{
    SKIP_WITHOUT_DESKTOP();
    TestWindow topmost({ 50, 50, 250, 250 }, false, os::ZBand::Topmost);
    TestWindow normal({ 100, 100, 300, 300 });
    XClient x;
    Desktop()->Flush();
    x.Click(290, 290); // activates the normal window and raises it in its band
    ASSERT_TRUE(normal.watcher.WaitFor(os::kMsgLButtonUp));
    os::BringToTop(normal.id);
    Desktop()->Flush();
    EXPECT_EQ(os::GetForegroundWindow(), normal.id);
    const auto order = x.Stacking();
    const auto at
        = [&](os::WindowId window) { return std::find(order.begin(), order.end(), XWindowOf(window)) - order.begin(); };
    EXPECT_GT(at(topmost.id), at(normal.id));
    EXPECT_EQ(x.TopWindowAt(150, 150), XWindowOf(topmost.id));

    // Dropping out of the topmost band lets the active window cover it.
    os::SetZBand(topmost.id, os::ZBand::Normal);
    os::BringToTop(normal.id);
    Desktop()->Flush();
    EXPECT_EQ(x.TopWindowAt(150, 150), XWindowOf(normal.id));
}

TEST(DesktopServices, MonitorsAndWorkAreaAreTheServers)
{
    SKIP_WITHOUT_DESKTOP();
    XClient x;
    const int width = DisplayWidth(x.X(), 0), height = DisplayHeight(x.X(), 0);
    auto monitors = os::GetMonitors();
    ASSERT_EQ(monitors.size(), 1u);
    EXPECT_EQ(monitors[0].full, (os::Rect { 0, 0, width, height }));
    EXPECT_TRUE(monitors[0].primary);
    if (!desktoptest::OwnServer())
        GTEST_SKIP() << "the work area is changed only on a server of our own";

    TestWindow window({ 10, 10, 110, 110 });
    auto setWorkArea = [&](long bottom) {
        const long area[] = { 0, 0, width, bottom };
        XChangeProperty(x.X(), DefaultRootWindow(x.X()), XInternAtom(x.X(), "_NET_WORKAREA", False), XA_CARDINAL, 32,
            PropModeReplace, reinterpret_cast<const unsigned char*>(area), 4);
        XSync(x.X(), False);
    };
    setWorkArea(height - 40); // a panel at the bottom
    EXPECT_TRUE(window.watcher.WaitFor(
        os::kMsgSettingChange, [](const Watcher::Seen& s) { return s.wParam == os::kSettingWorkArea; }));
    EXPECT_EQ(os::GetMonitors()[0].work, (os::Rect { 0, 0, width, height - 40 }));
    EXPECT_EQ(os::MonitorFromPoint({ 5, 5 }).work.bottom, height - 40);
    setWorkArea(height);
}

TEST(DesktopServices, ClipboardTextTravelsBetweenWindowsAndOtherPrograms)
{
    SKIP_WITHOUT_DESKTOP();
    TestWindow a({ 0, 0, 50, 50 });
    TestWindow b({ 60, 0, 110, 50 });
    const std::u16string text = u"클립보드 text 𠮷";
    bool set = false;
    a.thread.Run([&] { set = os::SetClipboardText(text); });
    ASSERT_TRUE(set);
    std::optional<std::u16string> read;
    b.thread.Run([&] { read = os::GetClipboardText(); });
    EXPECT_EQ(read, text);

    // Another X client reads it, and puts its own. Only a hang meets its time limit.
    const std::string timeout = "timeout " + std::to_string(zqtest::kHangCeiling.count()) + " ";
    std::string outside;
    if (FILE* pipe = popen((timeout + "xclip -selection clipboard -o").c_str(), "r")) {
        char buffer[256];
        while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
            outside.append(buffer, n);
        EXPECT_EQ(pclose(pipe), 0);
    }
    EXPECT_EQ(outside, os::Utf16ToUtf8(text));
    // It serves one request and ends; until it owns the clipboard, we still answer. If
    // nobody ever asks, it gives up rather than holding the test forever.
    auto outsider = std::async(std::launch::async, [&timeout] {
        FILE* pipe = popen((timeout + "xclip -selection clipboard -i -quiet -loops 1 2>/dev/null").c_str(), "w");
        if (!pipe)
            return -1;
        fputs("밖에서 온 글", pipe);
        return pclose(pipe);
    });
    // Until it has started and owns the clipboard (or has given up), we read our own text.
    while (read != u"밖에서 온 글" && outsider.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        b.thread.Run([&] { read = os::GetClipboardText(); });
    EXPECT_EQ(read, u"밖에서 온 글");
    EXPECT_EQ(outsider.get(), 0);
}

TEST(DesktopServices, FilesDroppedFromAnotherProgramReachTheDropHandler)
{
    SKIP_WITHOUT_DESKTOP();
    std::vector<std::u16string> paths;
    os::Point point;
    // The list lives while the message is handled: the handler copies it.
    TestWindow target({ 300, 300, 500, 450 }, false, os::ZBand::Normal, [&](const Watcher::Seen& seen) {
        if (seen.message == os::kMsgDropFiles) {
            const auto* files = reinterpret_cast<const os::DroppedFiles*>(seen.wParam);
            paths = files->paths;
            point = files->point;
        }
        return os::LResult(0);
    });
    TestWindow refusing({ 600, 300, 700, 400 });
    target.thread.Run([&] { os::DragAcceptFiles(target.id, true); });
    Desktop()->Flush();

    XClient x;
    EXPECT_FALSE(x.DropUris(XWindowOf(refusing.id), 650, 350, "file:///tmp/a.txt\r\n"));
    ASSERT_TRUE(x.DropUris(XWindowOf(target.id), 340, 350,
        "file:///tmp/%EC%82%AC%EC%A7%84.png\r\nfile:///tmp/b%20c.txt\r\nhttp://example.invalid/x\r\n"));
    ASSERT_TRUE(target.watcher.WaitFor(os::kMsgDropFiles));
    // Local files only: a web address is no file to take.
    EXPECT_EQ(paths, (std::vector<std::u16string> { u"/tmp/사진.png", u"/tmp/b c.txt" }));
    EXPECT_EQ(point, (os::Point { 40, 50 }));
    EXPECT_TRUE(refusing.watcher.Only({ os::kMsgDropFiles }).empty());
}

// A window that takes drags hears the files pass over and land as a drag of a file
// list, on its thread.
TEST(DesktopServices, FilesDraggedFromAnotherProgramReachADragTarget)
{
    SKIP_WITHOUT_DESKTOP();
    constexpr uint32_t kHeard = os::kMsgUser + 1;
    // Records the calls, read on the window's thread; a leave or a drop is told to the
    // window, so that the test can wait for it.
    class Target : public os::DropTarget {
    public:
        uint32_t DragEnter(const os::DataObject& data, os::WParam, os::Point, uint32_t) override
        {
            Note("enter");
            files = os::DecodeFileList(data.Get(os::kFormatFileList).value_or(std::vector<uint8_t> {}));
            return os::kDropCopy;
        }
        uint32_t DragOver(os::WParam, os::Point, uint32_t) override { return os::kDropCopy; }
        void DragLeave() override
        {
            Note("leave");
            os::Post(window, kHeard);
        }
        uint32_t Drop(const os::DataObject&, os::WParam, os::Point, uint32_t) override
        {
            Note("drop");
            os::Post(window, kHeard);
            return os::kDropCopy;
        }
        void Note(const char* call)
        {
            calls.push_back(call);
            threads.push_back(os::CurrentThreadId());
        }
        os::WindowId window { 0 };
        std::vector<std::string> calls;
        std::vector<uint32_t> threads;
        std::optional<std::vector<std::u16string>> files;
    } drops;
    TestWindow target({ 300, 300, 500, 450 });
    target.thread.Run([&] {
        drops.window = target.id;
        os::RegisterDropTarget(target.id, &drops);
    });
    Desktop()->Flush();

    XClient x;
    const std::string uris = "file:///tmp/%EC%82%AC%EC%A7%84.png\r\n";
    // Over the window and away again.
    EXPECT_FALSE(x.DropUris(XWindowOf(target.id), 340, 350, uris, false));
    ASSERT_TRUE(target.watcher.WaitFor(kHeard));
    target.watcher.Clear();
    // Over it and dropped.
    ASSERT_TRUE(x.DropUris(XWindowOf(target.id), 340, 350, uris));
    ASSERT_TRUE(target.watcher.WaitFor(kHeard));
    target.thread.Run([&] {
        EXPECT_EQ(drops.calls, (std::vector<std::string> { "enter", "leave", "enter", "drop" }));
        EXPECT_EQ(drops.files, (std::vector<std::u16string> { u"/tmp/사진.png" }));
        for (uint32_t thread : drops.threads)
            EXPECT_EQ(thread, target.thread.Id());
        os::RevokeDropTarget(target.id);
    });
}

// "Show desktop" goes to the window manager that offers it, as a message on the root
// window: 1 minimises every window, 0 brings them back; ours stay as they are until the
// manager acts.
TEST(DesktopServices, ShowDesktopAsksTheWindowManager)
{
    SKIP_WITHOUT_DESKTOP();
    if (!desktoptest::OwnServer())
        GTEST_SKIP() << "the fake window manager speaks only on a server of our own";
    TestWindow window({ 10, 10, 110, 110 });
    window.thread.Run([&] { os::SetCaption(window.id, u"shown"); });
    XClient x;
    const Window root = DefaultRootWindow(x.X());
    const Atom showing = XInternAtom(x.X(), "_NET_SHOWING_DESKTOP", False);
    XSelectInput(x.X(), root, SubstructureNotifyMask);
    XSync(x.X(), False);
    // The next message of the kind on the root window: its first value, or -1.
    auto nextAsked = [&] {
        const auto limit = std::chrono::steady_clock::now() + zqtest::kHangCeiling;
        while (std::chrono::steady_clock::now() < limit) {
            while (XPending(x.X())) {
                XEvent event;
                XNextEvent(x.X(), &event);
                if (event.type == ClientMessage && event.xclient.message_type == showing)
                    return event.xclient.data.l[0];
            }
            pollfd wait { ConnectionNumber(x.X()), POLLIN, 0 };
            poll(&wait, 1, 100);
        }
        return -1L;
    };
    os::ShowDesktop(true);
    EXPECT_EQ(nextAsked(), 1);
    os::ShowDesktop(false);
    EXPECT_EQ(nextAsked(), 0);
    EXPECT_FALSE(os::IsMinimized(window.id)) << "the window manager minimises, not we";
    XSelectInput(x.X(), root, NoEventMask);
}

// Double clicks take the time the person set in the desktop's settings, and follow it.
TEST(DesktopServices, TheDoubleClickTimeIsTheDesktopsSetting)
{
    SKIP_WITHOUT_DESKTOP();
    gint before = 0;
    os::gtk::CallOnGtkThread(
        [&] { g_object_get(gtk_settings_get_default(), "gtk-double-click-time", &before, nullptr); });
    EXPECT_EQ(os::DoubleClickTime(), static_cast<uint32_t>(before));
    os::gtk::CallOnGtkThread([] { g_object_set(gtk_settings_get_default(), "gtk-double-click-time", 321, nullptr); });
    EXPECT_EQ(os::DoubleClickTime(), 321u);
    os::gtk::CallOnGtkThread(
        [&] { g_object_set(gtk_settings_get_default(), "gtk-double-click-time", before, nullptr); });
    EXPECT_EQ(os::DoubleClickTime(), static_cast<uint32_t>(before));
}

} // namespace
