#include "os/tests/desktop/desktop_fixture.h"

#include "os/base/process.h"
#include "os/gfx/bitmap.h"
#include "os/sync/thread.h"
#include "os/ui/message_queue.h"
#include "os/ui/system.h"
#include "testing/test_support.h"

#include <X11/Xatom.h>
#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <sys/select.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <thread>

// A stand-in for the desktop's input method (ibus, fcitx), typing Korean on a
// two-set keyboard from a script of keys: g k s compose 한, r commits it and starts
// ㄱ, m f make 글, Return commits, Escape cancels; x commits a character outside
// the basic plane; other keys commit their own character.
struct FakeIm {
    GtkIMContext parent;
    bool composing;
    char preedit[32];
    GdkRectangle caret;
};
struct FakeImClass {
    GtkIMContextClass parent;
};
G_DEFINE_TYPE(FakeIm, fake_im, GTK_TYPE_IM_CONTEXT)

namespace {

GdkRectangle g_lastCaret;
std::mutex g_caretLock;

void SetPreedit(FakeIm* im, const char* text)
{
    std::snprintf(im->preedit, sizeof im->preedit, "%s", text);
    g_signal_emit_by_name(im, "preedit-changed");
}

void Commit(FakeIm* im, const char* text)
{
    g_signal_emit_by_name(im, "commit", text);
}

gboolean FakeFilter(GtkIMContext* context, GdkEventKey* event)
{
    auto* im = reinterpret_cast<FakeIm*>(context);
    if (event->type != GDK_KEY_PRESS)
        return FALSE;
    const guint key = event->keyval;
    if (im->composing) {
        const std::pair<guint, const char*> kNext[]
            = { { GDK_KEY_k, "하" }, { GDK_KEY_s, "한" }, { GDK_KEY_m, "그" }, { GDK_KEY_f, "글" } };
        for (const auto& [k, text] : kNext) {
            if (k == key) {
                SetPreedit(im, text);
                return TRUE;
            }
        }
        if (key == GDK_KEY_r) {
            Commit(im, im->preedit);
            SetPreedit(im, "ㄱ");
        } else if (key == GDK_KEY_Return || key == GDK_KEY_Escape) {
            if (key == GDK_KEY_Return)
                Commit(im, im->preedit);
            SetPreedit(im, "");
            im->composing = false;
            g_signal_emit_by_name(im, "preedit-end");
        }
        return TRUE;
    }
    if (key == GDK_KEY_g) {
        im->composing = true;
        g_signal_emit_by_name(im, "preedit-start");
        SetPreedit(im, "ㅎ");
        return TRUE;
    }
    if (key == GDK_KEY_x) {
        Commit(im, "𠮷");
        return TRUE;
    }
    const gunichar c = gdk_keyval_to_unicode(key);
    if (c < 0x20)
        return FALSE;
    char utf8[8] = {};
    g_unichar_to_utf8(c, utf8);
    Commit(im, utf8);
    return TRUE;
}

void FakePreedit(GtkIMContext* context, gchar** text, PangoAttrList** attrs, gint* cursor)
{
    auto* im = reinterpret_cast<FakeIm*>(context);
    if (text)
        *text = g_strdup(im->preedit);
    if (attrs)
        *attrs = pango_attr_list_new();
    if (cursor)
        *cursor = static_cast<gint>(g_utf8_strlen(im->preedit, -1));
}

void FakeCaret(GtkIMContext*, GdkRectangle* area)
{
    std::lock_guard lock(g_caretLock);
    g_lastCaret = *area;
}

} // namespace

static void fake_im_class_init(FakeImClass* klass)
{
    klass->parent.filter_keypress = FakeFilter;
    klass->parent.get_preedit_string = FakePreedit;
    klass->parent.set_cursor_location = FakeCaret;
}

static void fake_im_init(FakeIm* im)
{
    im->composing = false;
    im->preedit[0] = 0;
}

namespace desktoptest {

namespace {

std::unique_ptr<os::DesktopDisplay> g_desktop;

constexpr auto kPatience = zqtest::kHangCeiling;

// Announces a window manager that keeps the work area in the root window's property,
// as panels and window managers do, and that shows the desktop when asked; only these
// are spoken of.
void PretendWorkAreaManager(::Display* x)
{
    const Window root = DefaultRootWindow(x);
    const Window check = XCreateSimpleWindow(x, root, -1, -1, 1, 1, 0, 0, 0);
    const Atom checkAtom = XInternAtom(x, "_NET_SUPPORTING_WM_CHECK", False);
    XChangeProperty(
        x, check, checkAtom, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&check), 1);
    XChangeProperty(
        x, root, checkAtom, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&check), 1);
    const Atom supported[] = { XInternAtom(x, "_NET_WORKAREA", False), XInternAtom(x, "_NET_SHOWING_DESKTOP", False) };
    XChangeProperty(x, root, XInternAtom(x, "_NET_SUPPORTED", False), XA_ATOM, 32, PropModeReplace,
        reinterpret_cast<const unsigned char*>(supported), static_cast<int>(std::size(supported)));
    const long area[] = { 0, 0, DisplayWidth(x, 0), DisplayHeight(x, 0) };
    XChangeProperty(x, root, XInternAtom(x, "_NET_WORKAREA", False), XA_CARDINAL, 32, PropModeReplace,
        reinterpret_cast<const unsigned char*>(area), 4);
    XSync(x, False);
}

class DesktopEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display)
            return;
        // GTK keeps settings, bookmarks and recent files: in a home of the tests' own. Its
        // thread, opened here, reads the environment for the rest of the run.
        zqtest::UseTempHomeForDesktop();
        zqtest::FixEnvironment();
        if (OwnServer()) {
            XClient client;
            PretendWorkAreaManager(client.X());
            // The manager's window must outlive our client: keep the server from
            // destroying it with the connection.
            XSetCloseDownMode(client.X(), RetainPermanent);
        }
        os::DesktopDisplay::Options options;
        options.makeImContext = [] { return GTK_IM_CONTEXT(g_object_new(fake_im_get_type(), nullptr)); };
        os::gtk::DisableGl(); // as the program does
        os::gtk::DeferTheme();
        std::string error;
        g_desktop = os::DesktopDisplay::Open(std::move(options), &error);
        ASSERT_TRUE(g_desktop) << error;
    }
    // The home stays to the end: GTK may still write there as the program ends.
    void TearDown() override { g_desktop.reset(); }
};

[[maybe_unused]] auto* const g_environment = ::testing::AddGlobalTestEnvironment(new DesktopEnvironment);

constexpr uint32_t kRun = os::kMsgUser + 0x100;

} // namespace

os::DesktopDisplay* Desktop()
{
    return g_desktop.get();
}

bool OwnServer()
{
    const char* own = std::getenv("ZQ_XVFB");
    return own && std::string(own) == "1";
}

os::Rect LastImeCaret()
{
    std::lock_guard lock(g_caretLock);
    return { g_lastCaret.x, g_lastCaret.y, g_lastCaret.x + g_lastCaret.width, g_lastCaret.y + g_lastCaret.height };
}

os::LResult Watcher::OnMessage(os::WindowId window, uint32_t message, os::WParam wParam, os::LParam lParam)
{
    Seen seen { window, message, wParam, lParam, os::CurrentThreadId(), {} };
    if (message == os::kMsgImeComposition)
        seen.text = (lParam & os::kImeResultString) ? os::ImeResultString() : os::ImeCompositionString();
    const os::LResult result = m_reply ? m_reply(seen) : 0;
    {
        std::lock_guard lock(m_lock);
        m_seen.push_back(std::move(seen));
    }
    m_changed.notify_all();
    return result;
}

bool Watcher::WaitFor(uint32_t message, const std::function<bool(const Seen&)>& match)
{
    std::unique_lock lock(m_lock);
    return m_changed.wait_for(lock, kPatience, [&] {
        for (const Seen& seen : m_seen) {
            if (seen.message == message && (!match || match(seen)))
                return true;
        }
        return false;
    });
}

std::vector<Watcher::Seen> Watcher::Only(std::vector<uint32_t> messages) const
{
    std::lock_guard lock(m_lock);
    std::vector<Seen> kept;
    for (const Seen& seen : m_seen) {
        if (std::find(messages.begin(), messages.end(), seen.message) != messages.end())
            kept.push_back(seen);
    }
    return kept;
}

void Watcher::Clear()
{
    std::lock_guard lock(m_lock);
    m_seen.clear();
}

struct UiThread::State {
    os::Thread thread;
};

UiThread::UiThread()
    : m_state(std::make_unique<State>())
{
    os::Event ready;
    m_state->thread.Start([&ready] {
        os::Message message;
        os::Peek(message, os::PeekMode::Keep); // the queue exists before anyone posts
        ready.Set();
        while (os::Get(message)) {
            if (message.window == 0 && message.message == kRun) {
                (*reinterpret_cast<const std::function<void()>*>(message.lParam))();
                reinterpret_cast<os::Event*>(message.wParam)->Set();
                continue;
            }
            os::Dispatch(message);
        }
        return 0;
    });
    ready.Wait();
    m_id = m_state->thread.Id();
}

UiThread::~UiThread()
{
    os::PostToThread(m_id, os::kMsgQuit);
    m_state->thread.Join();
}

void UiThread::Run(const std::function<void()>& function)
{
    os::Event done;
    if (os::PostToThread(m_id, kRun, reinterpret_cast<os::WParam>(&done), reinterpret_cast<os::LParam>(&function)))
        done.Wait();
}

TestWindow::TestWindow(os::Rect rect, bool layered, os::ZBand band, Watcher::Reply reply)
    : watcher(std::move(reply))
{
    thread.Run([&] {
        os::CreateParams params;
        params.rect = rect;
        params.layered = layered;
        params.band = band;
        id = os::CreateWindow(watcher, params);
        os::ShowWindow(id, os::ShowCommand::Show);
    });
}

TestWindow::~TestWindow()
{
    thread.Run([&] { os::DestroyWindow(id); });
}

os::Bitmap Filled(int width, int height, uint32_t premultiplied)
{
    os::Bitmap picture(width, height);
    for (int y = 0; y < height; ++y)
        std::fill(picture.Row(y), picture.Row(y) + width, premultiplied);
    return picture;
}

XClient::XClient()
    : m_display(XOpenDisplay(nullptr))
{
}

XClient::~XClient()
{
    if (m_display)
        XCloseDisplay(m_display);
}

void XClient::MoveTo(int x, int y)
{
    XTestFakeMotionEvent(m_display, -1, x, y, CurrentTime);
    XSync(m_display, False);
}

void XClient::Click(int x, int y, unsigned button)
{
    XTestFakeMotionEvent(m_display, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(m_display, button, True, CurrentTime);
    XTestFakeButtonEvent(m_display, button, False, CurrentTime);
    XSync(m_display, False);
}

void XClient::Key(unsigned long keysym)
{
    KeyAlone(keysym, true);
    KeyAlone(keysym, false);
}

void XClient::KeyAlone(unsigned long keysym, bool down)
{
    XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, keysym), down ? True : False, CurrentTime);
    XSync(m_display, False);
}

unsigned long XClient::TopWindowAt(int x, int y)
{
    MoveTo(x, y);
    Window root, child;
    int rootX, rootY, winX, winY;
    unsigned mask;
    XQueryPointer(m_display, DefaultRootWindow(m_display), &root, &child, &rootX, &rootY, &winX, &winY, &mask);
    return child;
}

std::vector<unsigned long> XClient::Stacking()
{
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    std::vector<unsigned long> order;
    if (XQueryTree(m_display, DefaultRootWindow(m_display), &root, &parent, &children, &count)) {
        order.assign(children, children + count);
        XFree(children);
    }
    return order;
}

namespace {

// Waits for the next event from the server, a few seconds at most.
bool NextEvent(::Display* x, XEvent& event, std::chrono::steady_clock::time_point limit)
{
    while (!XPending(x)) {
        const auto left = limit - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero())
            return false;
        fd_set fds;
        FD_ZERO(&fds);
        FD_SET(ConnectionNumber(x), &fds);
        timeval wait { 0, 100'000 };
        select(ConnectionNumber(x) + 1, &fds, nullptr, nullptr, &wait);
    }
    XNextEvent(x, &event);
    return true;
}

void SendXdnd(::Display* x, Window target, Atom type, std::initializer_list<long> data)
{
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.display = x;
    event.xclient.window = target;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    int i = 0;
    for (long value : data)
        event.xclient.data.l[i++] = value;
    XSendEvent(x, target, False, NoEventMask, &event);
    XFlush(x);
}

} // namespace

bool XClient::DropUris(unsigned long target, int x, int y, const std::string& uriList, bool drop)
{
    ::Display* d = m_display;
    auto atom = [d](const char* name) { return XInternAtom(d, name, False); };
    const Atom enter = atom("XdndEnter"), position = atom("XdndPosition"), status = atom("XdndStatus"),
               dropped = atom("XdndDrop"), finished = atom("XdndFinished"), leave = atom("XdndLeave"),
               selection = atom("XdndSelection"), copy = atom("XdndActionCopy"), uris = atom("text/uri-list");
    const Window source = XCreateSimpleWindow(d, DefaultRootWindow(d), -10, -10, 1, 1, 0, 0, 0);
    XSetSelectionOwner(d, selection, source, CurrentTime);
    const long from = static_cast<long>(source);
    // The target may ask for the files whenever it likes, while they pass over it too.
    auto answer = [&](const XSelectionRequestEvent& request) {
        XEvent reply {};
        reply.xselection.type = SelectionNotify;
        reply.xselection.requestor = request.requestor;
        reply.xselection.selection = request.selection;
        reply.xselection.target = request.target;
        reply.xselection.time = request.time;
        reply.xselection.property = None;
        if (request.target == uris) {
            XChangeProperty(d, request.requestor, request.property, uris, 8, PropModeReplace,
                reinterpret_cast<const unsigned char*>(uriList.data()), static_cast<int>(uriList.size()));
            reply.xselection.property = request.property;
        }
        XSendEvent(d, request.requestor, False, NoEventMask, &reply);
        XFlush(d);
    };
    SendXdnd(d, target, enter, { from, 5L << 24, static_cast<long>(uris), 0, 0 });
    SendXdnd(d, target, position, { from, 0, (long(x) << 16) | y, CurrentTime, static_cast<long>(copy) });
    const auto limit = std::chrono::steady_clock::now() + kPatience;
    bool accepted = false, answered = false, taken = false;
    XEvent event;
    while (!answered && NextEvent(d, event, limit)) {
        if (event.type == SelectionRequest) {
            answer(event.xselectionrequest);
        } else if (event.type == ClientMessage && event.xclient.message_type == status) {
            answered = true;
            accepted = event.xclient.data.l[1] & 1;
        }
    }
    if (!accepted || !drop) {
        SendXdnd(d, target, leave, { from, 0, 0, 0, 0 });
    } else {
        SendXdnd(d, target, dropped, { from, 0, CurrentTime, 0, 0 });
        bool done = false;
        while (!done && NextEvent(d, event, limit)) {
            if (event.type == SelectionRequest) {
                answer(event.xselectionrequest);
            } else if (event.type == ClientMessage && event.xclient.message_type == finished) {
                done = true;
                taken = event.xclient.data.l[1] & 1;
            }
        }
    }
    XDestroyWindow(d, source);
    XSync(d, False);
    return taken;
}

unsigned long XWindowOf(os::WindowId window)
{
    unsigned long xid = 0;
    os::gtk::CallOnGtkThread([&] {
        if (GtkWidget* widget = os::gtk::TopLevelWidget(window))
            xid = GDK_WINDOW_XID(gtk_widget_get_window(widget));
    });
    return xid;
}

os::Rect ServerRect(os::WindowId window)
{
    os::Rect rect;
    os::gtk::CallOnGtkThread([&] {
        GtkWidget* widget = os::gtk::TopLevelWidget(window);
        if (!widget || !gtk_widget_get_mapped(widget))
            return;
        GdkWindow* gdkWindow = gtk_widget_get_window(widget);
        ::Display* x = GDK_WINDOW_XDISPLAY(gdkWindow);
        XWindowAttributes attributes;
        Window child;
        int left = 0, top = 0;
        XGetWindowAttributes(x, GDK_WINDOW_XID(gdkWindow), &attributes);
        XTranslateCoordinates(x, GDK_WINDOW_XID(gdkWindow), DefaultRootWindow(x), 0, 0, &left, &top, &child);
        rect = { left, top, left + attributes.width, top + attributes.height };
    });
    return rect;
}

bool Eventually(const std::function<bool()>& condition)
{
    const auto end = std::chrono::steady_clock::now() + zqtest::kHangCeiling;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        Desktop()->Flush();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

os::Bitmap ScreenPicture(const os::Rect& area)
{
    os::Bitmap picture(area.Width(), area.Height());
    os::gtk::CallOnGtkThread([&] {
        GdkPixbuf* shot = gdk_pixbuf_get_from_window(
            gdk_get_default_root_window(), area.left, area.top, area.Width(), area.Height());
        const int channels = gdk_pixbuf_get_n_channels(shot), stride = gdk_pixbuf_get_rowstride(shot);
        const guchar* pixels = gdk_pixbuf_get_pixels(shot);
        for (int y = 0; y < area.Height(); ++y) {
            for (int x = 0; x < area.Width(); ++x) {
                const guchar* p = pixels + y * stride + x * channels;
                picture.Row(y)[x] = 0xFF00'0000u | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
            }
        }
        g_object_unref(shot);
    });
    return picture;
}

} // namespace desktoptest
