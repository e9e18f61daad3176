#include "app/bench/screen_watch.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <poll.h>

namespace bench {

namespace {

// Without a report of the server in this long, the window is read back anyway.
constexpr int64_t kQuietReadNs = 50'000'000;

// Whether a picture differs from the last counted one by more than a blinking caret or
// a ticking clock would: such small changes never count as the window still drawing.
bool Differs(const std::vector<uint32_t>& now, const std::vector<uint32_t>& before)
{
    if (now.size() != before.size())
        return true;
    const size_t allowed = std::max<size_t>(64, now.size() / 500);
    size_t differing = 0;
    for (size_t i = 0; i < now.size(); ++i)
        if (now[i] != before[i] && ++differing > allowed)
            return true;
    return false;
}

} // namespace

int64_t MonotonicNs()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

ScreenWatch::ScreenWatch()
{
    // Windows come and go while we read them: a request about one that has just gone
    // fails, which is no reason to end the benchmark.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    m_display = XOpenDisplay(nullptr);
    if (!m_display)
        return;
    int damageError = 0;
    if (!XDamageQueryExtension(m_display, &m_damageEvent, &damageError)) {
        XCloseDisplay(m_display);
        m_display = nullptr;
        return;
    }
    const Window root = DefaultRootWindow(m_display);
    // Windows coming, going and moving, and every drawing anywhere on the screen.
    XSelectInput(m_display, root, SubstructureNotifyMask);
    m_damage = XDamageCreate(m_display, root, XDamageReportNonEmpty);
    XSync(m_display, False);
}

ScreenWatch::~ScreenWatch()
{
    if (!m_display)
        return;
    XDamageDestroy(m_display, m_damage);
    XCloseDisplay(m_display);
}

bool ScreenWatch::HasTitle(unsigned long window, const std::string& title)
{
    const Atom utf8 = XInternAtom(m_display, "UTF8_STRING", False);
    const Atom name = XInternAtom(m_display, "_NET_WM_NAME", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    bool match = false;
    if (XGetWindowProperty(m_display, window, name, 0, 1024, False, utf8, &type, &format, &count, &after, &data)
            == Success
        && data) {
        match = title == reinterpret_cast<const char*>(data);
        XFree(data);
    }
    if (match)
        return true;
    char* plain = nullptr;
    if (XFetchName(m_display, window, &plain) && plain) {
        match = title == plain;
        XFree(plain);
    }
    return match;
}

// The topmost viewable window of that title under the root, or in a window manager's
// frame one level below.
unsigned long ScreenWatch::FindWindow(const std::string& title)
{
    Window root = DefaultRootWindow(m_display);
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(m_display, root, &root, &parent, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned int i = count; i-- > 0 && !found;) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(m_display, children[i], &attributes) || attributes.map_state != IsViewable)
            continue;
        if (HasTitle(children[i], title)) {
            found = children[i];
            break;
        }
        Window innerRoot = 0;
        Window innerParent = 0;
        Window* inner = nullptr;
        unsigned int innerCount = 0;
        if (XQueryTree(m_display, children[i], &innerRoot, &innerParent, &inner, &innerCount)) {
            for (unsigned int j = 0; j < innerCount && !found; ++j)
                if (HasTitle(inner[j], title))
                    found = inner[j];
            if (inner)
                XFree(inner);
        }
    }
    if (children)
        XFree(children);
    return found;
}

// The window's area on the screen as the server shows it now.
bool ScreenWatch::Grab(unsigned long window, Shown& where, std::vector<uint32_t>& pixels)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(m_display, window, &attributes) || attributes.map_state != IsViewable)
        return false;
    const Window root = DefaultRootWindow(m_display);
    int x = 0;
    int y = 0;
    Window child = 0;
    if (!XTranslateCoordinates(m_display, window, root, 0, 0, &x, &y, &child))
        return false;
    XWindowAttributes screen;
    XGetWindowAttributes(m_display, root, &screen);
    const int left = std::max(x, 0);
    const int top = std::max(y, 0);
    const int right = std::min(x + attributes.width, screen.width);
    const int bottom = std::min(y + attributes.height, screen.height);
    if (right <= left || bottom <= top)
        return false;
    XImage* image = XGetImage(m_display, root, left, top, static_cast<unsigned>(right - left),
        static_cast<unsigned>(bottom - top), AllPlanes, ZPixmap);
    if (!image)
        return false;
    where.x = left;
    where.y = top;
    where.width = right - left;
    where.height = bottom - top;
    pixels.resize(static_cast<size_t>(where.width) * static_cast<size_t>(where.height));
    for (int row = 0; row < where.height; ++row)
        for (int column = 0; column < where.width; ++column)
            pixels[static_cast<size_t>(row) * static_cast<size_t>(where.width) + static_cast<size_t>(column)]
                = static_cast<uint32_t>(XGetPixel(image, column, row)) | 0xFF000000u;
    XDestroyImage(image);
    return true;
}

ScreenWatch::Shown ScreenWatch::WaitUntilShown(
    const std::string& title, int settleMs, int ceilingMs, const std::function<bool()>& alive, const Check& done)
{
    Shown shown;
    if (!m_display)
        return shown;
    const int64_t settleNs = int64_t { settleMs } * 1'000'000;
    const int64_t deadline = MonotonicNs() + int64_t { ceilingMs } * 1'000'000;
    Shown where;
    std::vector<uint32_t> last;
    std::vector<uint32_t> pixels;
    int64_t firstNs = 0;
    int64_t lastChange = 0;
    int64_t lastRead = 0;
    bool accepted = false;
    for (int64_t now = MonotonicNs(); now < deadline; now = MonotonicNs()) {
        bool reported = false;
        while (XPending(m_display)) {
            XEvent event;
            XNextEvent(m_display, &event);
            reported = true;
        }
        if (reported)
            XDamageSubtract(m_display, m_damage, None, None);
        now = MonotonicNs();
        if (reported || now - lastRead >= kQuietReadNs) {
            lastRead = now;
            const unsigned long window = FindWindow(title);
            Shown at;
            if (window && Grab(window, at, pixels)) {
                const bool moved
                    = at.x != where.x || at.y != where.y || at.width != where.width || at.height != where.height;
                if (moved || Differs(pixels, last)) {
                    last.swap(pixels);
                    where = at;
                    lastChange = now;
                    const bool painted
                        = std::any_of(last.begin(), last.end(), [&](uint32_t p) { return p != last.front(); });
                    accepted = painted && (!done || done(last, where.width, where.height));
                    if (accepted && !firstNs)
                        firstNs = now;
                }
            }
        }
        if (accepted && now - lastChange >= settleNs) {
            shown = where;
            shown.firstNs = firstNs;
            shown.atNs = lastChange;
            shown.pixels = last;
            return shown;
        }
        if (alive && !alive())
            return shown;
        pollfd wait { ConnectionNumber(m_display), POLLIN, 0 };
        poll(&wait, 1, 10);
    }
    return shown;
}

void ScreenWatch::Click(int x, int y, int count)
{
    if (!m_display)
        return;
    XTestFakeMotionEvent(m_display, -1, x, y, CurrentTime);
    for (int i = 0; i < count; ++i) {
        XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
        XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
    }
    XFlush(m_display);
}

void ScreenWatch::Key(unsigned long keysym)
{
    if (!m_display)
        return;
    const KeyCode code = XKeysymToKeycode(m_display, keysym);
    if (!code)
        return;
    XTestFakeKeyEvent(m_display, code, True, CurrentTime);
    XTestFakeKeyEvent(m_display, code, False, CurrentTime);
    XFlush(m_display);
}

bool ScreenWatch::Close(const std::string& title)
{
    const unsigned long window = m_display ? FindWindow(title) : 0;
    if (!window)
        return false;
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(m_display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(m_display, window, False, NoEventMask, &event);
    XFlush(m_display);
    return true;
}

bool ScreenWatch::WaitUntilGone(const std::string& title, int ceilingMs)
{
    const int64_t deadline = MonotonicNs() + int64_t { ceilingMs } * 1'000'000;
    while (m_display && FindWindow(title)) {
        if (MonotonicNs() >= deadline)
            return false;
        pollfd wait { ConnectionNumber(m_display), POLLIN, 0 };
        poll(&wait, 1, 10);
        while (XPending(m_display)) {
            XEvent event;
            XNextEvent(m_display, &event);
        }
    }
    return true;
}

} // namespace bench
