// A part of a window drawn anew reaches the X server alone, and the screen then shows what
// a whole redraw of the same picture shows: an opaque window's paint of a part, a layered
// window's parts, one of them changing the window's outline; without and with a
// compositing manager.

#include "os/tests/desktop/desktop_fixture.h"

#include "os/gfx/bitmap.h"
#include "os/gfx/graphics.h"
#include "os/ui/messages.h"
#include "testing/child_process.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

namespace {

using desktoptest::Desktop;
using desktoptest::Eventually;
using desktoptest::ScreenPicture;
using desktoptest::TestWindow;
using desktoptest::XClient;

constexpr os::Rect kPlace { 100, 100, 300, 250 };
constexpr int kWidth = 200, kHeight = 150;
// The part drawn anew, window coordinates.
constexpr os::Rect kPart { 30, 40, 70, 60 };
constexpr uint32_t kBelowColour = 0xFF20'60C0;

// A picture whose every pixel tells where in it it lies, with a soft edge of alpha 0x90
// for a layered window (drawn flat without a compositor, blended with one).
os::Bitmap Placed(bool softEdge)
{
    os::Bitmap picture(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const uint32_t pixel = 0xFF00'0040u | uint32_t(x & 0xFF) << 16 | uint32_t(y & 0xFF) << 8;
            picture.Row(y)[x]
                = softEdge && (x < 4 || y < 4) ? os::Premultiply((pixel & 0x00FF'FFFF) | 0x9000'0000u) : pixel;
        }
    return picture;
}

// The new look of the part: one colour, or (hole) a ring of it around a clear middle,
// which changes a layered window's outline.
os::Bitmap PartPicture(bool hole)
{
    os::Bitmap part(kPart.Width(), kPart.Height());
    for (int y = 0; y < part.Height(); ++y)
        for (int x = 0; x < part.Width(); ++x)
            part.Row(y)[x] = hole && x >= 5 && x < 35 && y >= 5 && y < 15 ? 0u : 0xFFE0'A020u;
    return part;
}

os::Bitmap WithPart(const os::Bitmap& picture, const os::Bitmap& part)
{
    os::Bitmap result = picture.Clone();
    for (int y = 0; y < part.Height(); ++y)
        std::copy_n(part.Row(y), part.Width(), result.Row(kPart.top + y) + kPart.left);
    return result;
}

// The rectangles the server reports drawn on one X window.
class DrawnOnServer {
public:
    explicit DrawnOnServer(unsigned long window)
    {
        int error = 0;
        if (!XDamageQueryExtension(m_x.X(), &m_event, &error))
            return;
        m_damage = XDamageCreate(m_x.X(), window, XDamageReportRawRectangles);
        XSync(m_x.X(), False);
    }
    ~DrawnOnServer()
    {
        if (m_damage)
            XDamageDestroy(m_x.X(), m_damage);
    }
    bool Works() const { return m_damage != 0; }
    // The pixels drawn since the last call (counted once per report).
    int64_t TakePixels()
    {
        XSync(m_x.X(), False);
        int64_t pixels = 0;
        while (XPending(m_x.X())) {
            XEvent event;
            XNextEvent(m_x.X(), &event);
            if (event.type == m_event + XDamageNotify) {
                const auto& notice = reinterpret_cast<const XDamageNotifyEvent&>(event);
                pixels += int64_t { notice.area.width } * notice.area.height;
            }
        }
        return pixels;
    }

private:
    XClient m_x;
    Damage m_damage { 0 };
    int m_event { 0 };
};

// xcompmgr, started for a scope on a server of our own; gone with the object.
class Compositor {
public:
    // Started as a fresh process would be: the end signals this test program holds
    // blocked are not blocked in it, so that SIGTERM ends it.
    Compositor()
        : m_pid(zqtest::StartChild({ "xcompmgr" }))
    {
    }
    ~Compositor()
    {
        if (m_pid) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
            Eventually([] { return !Composited(); });
        }
    }
    bool Started() const { return m_pid != 0; }
    static bool Composited()
    {
        bool composited = false;
        os::gtk::CallOnGtkThread([&] { composited = gdk_screen_is_composited(gdk_screen_get_default()); });
        return composited;
    }

private:
    pid_t m_pid { 0 };
};

enum class Kind { Opaque, Layered, LayeredOutline };

struct Case {
    Kind kind;
    bool compositor;
};

std::string Name(const Case& c)
{
    const char* kinds[] = { "opaque", "layered", "layered outline" };
    return std::string(kinds[int(c.kind)]) + (c.compositor ? ", composited" : "");
}

void PresentAPartAndCompare(const Case& c)
{
    SCOPED_TRACE(Name(c));
    const bool layered = c.kind != Kind::Opaque;
    const os::Bitmap before = Placed(layered);
    const os::Bitmap part = PartPicture(c.kind == Kind::LayeredOutline);
    const os::Bitmap after = WithPart(before, part);

    // What lies below shows where a layered window is clear.
    TestWindow below({ 60, 60, 340, 290 }, false, os::ZBand::Normal, [](const desktoptest::Watcher::Seen& seen) {
        if (seen.message == os::kMsgPaint) {
            os::PaintContext paint(seen.window);
            os::Graphics(paint.Surface()).Clear(kBelowColour);
        }
        return os::LResult(0);
    });
    below.thread.Run([&] { os::UpdateWindow(below.id); });

    // An opaque window paints what `shown` holds, within the part it is asked to paint.
    std::mutex lock;
    const os::Bitmap* shown = &before;
    TestWindow window(kPlace, layered, os::ZBand::Topmost, [&](const desktoptest::Watcher::Seen& seen) {
        if (seen.message == os::kMsgPaint && !layered) {
            os::PaintContext paint(seen.window);
            const os::Rect dirty = paint.Dirty();
            std::lock_guard hold(lock);
            const os::RectF area(dirty.left, dirty.top, dirty.Width(), dirty.Height());
            os::Graphics(paint.Surface()).DrawImage(*shown, area, area);
        }
        return os::LResult(0);
    });
    const auto presentWhole = [&](const os::Bitmap& picture) {
        window.thread.Run([&] {
            if (layered) {
                os::UpdateLayeredWindow(window.id, picture, { kPlace.left, kPlace.top });
                return;
            }
            {
                std::lock_guard hold(lock);
                shown = &picture;
            }
            os::InvalidateWindow(window.id);
            os::UpdateWindow(window.id);
        });
    };
    const os::Rect area { kPlace.left - 10, kPlace.top - 10, kPlace.right + 10, kPlace.bottom + 10 };
    const int ringX = kPlace.left + kPart.left + 2, ringY = kPlace.top + kPart.top + 2;
    // The new part shows, and through its hole what lies below (drawn by that window
    // when the server tells it the hole opened).
    const int holeX = kPlace.left + kPart.left + 20, holeY = kPlace.top + kPart.top + 10;
    const auto showsPart = [&] {
        return ScreenPicture({ ringX, ringY, ringX + 1, ringY + 1 }).PixelAt(0, 0) == 0xFFE0'A020
            && (c.kind != Kind::LayeredOutline
                || ScreenPicture({ holeX, holeY, holeX + 1, holeY + 1 }).PixelAt(0, 0) == kBelowColour);
    };
    const auto showsBefore = [&] {
        return ScreenPicture({ ringX, ringY, ringX + 1, ringY + 1 }).PixelAt(0, 0)
            == before.PixelAt(kPart.left + 2, kPart.top + 2);
    };

    // The reference: the new picture drawn whole.
    presentWhole(before);
    ASSERT_TRUE(Eventually(showsBefore));
    presentWhole(after);
    ASSERT_TRUE(Eventually(showsPart));
    const os::Bitmap whole = ScreenPicture(area);

    // The same picture reached by drawing the part alone over the old one.
    presentWhole(before);
    ASSERT_TRUE(Eventually(showsBefore));
    DrawnOnServer drawn(desktoptest::XWindowOf(window.id));
    ASSERT_TRUE(drawn.Works());
    drawn.TakePixels();
    window.thread.Run([&] {
        if (layered) {
            const os::LayeredPart parts[] = { { { kPart.left, kPart.top }, &part } };
            ASSERT_TRUE(os::UpdateLayeredWindowParts(window.id, parts));
            return;
        }
        {
            std::lock_guard hold(lock);
            shown = &after;
        }
        os::InvalidateRect(window.id, kPart);
        os::UpdateWindow(window.id);
    });
    ASSERT_TRUE(Eventually(showsPart));
    const os::Bitmap partial = ScreenPicture(area);
    const int64_t pixels = drawn.TakePixels();
    EXPECT_GT(pixels, 0);
    EXPECT_LE(pixels, int64_t { kPart.Width() } * kPart.Height()) << "only the part reaches the server";

    int differing = 0;
    for (int y = 0; y < area.Height(); ++y)
        for (int x = 0; x < area.Width(); ++x)
            if (partial.PixelAt(x, y) != whole.PixelAt(x, y) && differing++ < 5)
                ADD_FAILURE() << "at " << area.left + x << "," << area.top + y << ": " << std::hex
                              << partial.PixelAt(x, y) << " drawn in part, " << whole.PixelAt(x, y) << " drawn whole";
    EXPECT_EQ(differing, 0);
    if (const char* dir = std::getenv("ZQ_SNAPSHOT_DIR")) {
        std::string name = Name(c);
        std::replace(name.begin(), name.end(), ' ', '_');
        std::replace(name.begin(), name.end(), ',', '_');
        partial.SavePng(std::filesystem::path(dir) / ("desktop_present_" + name + ".png"));
    }
}

TEST(DesktopPresent, APartDrawnAnewReachesTheServerAloneAndShowsAsAWholeRedraw)
{
    SKIP_WITHOUT_DESKTOP();
    for (const Kind kind : { Kind::Opaque, Kind::Layered, Kind::LayeredOutline })
        PresentAPartAndCompare({ kind, false });
    if (!desktoptest::OwnServer())
        GTEST_SKIP() << "starts a compositing manager only on a server of our own";
    Compositor compositor;
    ASSERT_TRUE(compositor.Started());
    ASSERT_TRUE(Eventually(&Compositor::Composited)) << "xcompmgr took the screen";
    for (const Kind kind : { Kind::Opaque, Kind::Layered, Kind::LayeredOutline })
        PresentAPartAndCompare({ kind, true });
}

} // namespace
