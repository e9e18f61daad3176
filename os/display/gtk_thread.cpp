#include "os/display/gtk_thread.h"

#include "os/base/startup_trace.h"

#include <X11/Xlib.h>
#include <atk-bridge.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <gtk/gtkx.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

// The plain theme, compiled in by glib-compile-resources.
extern "C" void zq_plain_theme_register_resource(void);

namespace os::gtk {

namespace {

// The functions waiting for the GTK thread. They cross threads under our own lock,
// never through GLib's queues, so that the thread checker sees every hand-over.
struct Runner {
    std::mutex lock;
    std::condition_variable changed;
    std::deque<std::function<void()>> jobs;
    bool started { false };
    bool running { false };
    bool opened { false };
    bool stopped { false }; // its loop has ended
    std::string error;
    std::thread thread;
    std::thread::id id;
};

Runner& TheRunner()
{
    static Runner* runner = new Runner; // lives to the end, past every static destructor
    return *runner;
}

bool HasJobs()
{
    Runner& runner = TheRunner();
    std::lock_guard lock(runner.lock);
    return !runner.jobs.empty();
}

gboolean PrepareJobs(GSource*, gint* timeout)
{
    *timeout = -1;
    return HasJobs();
}

gboolean CheckJobs(GSource*)
{
    return HasJobs();
}

gboolean DispatchJobs(GSource*, GSourceFunc, gpointer)
{
    Runner& runner = TheRunner();
    std::deque<std::function<void()>> jobs;
    {
        std::lock_guard lock(runner.lock);
        jobs.swap(runner.jobs);
    }
    for (auto& job : jobs)
        job();
    return G_SOURCE_CONTINUE;
}

// A variable of the environment set before any thread starts, for GTK to read as it
// starts, and put back as it was by the GTK thread once read.
struct EnvSwitch {
    const char* name;
    std::optional<std::string> old;
};
// In the order set: the last one set is taken out first.
std::vector<EnvSwitch> g_switches;

bool Switched(const char* name)
{
    return std::any_of(
        g_switches.begin(), g_switches.end(), [name](const EnvSwitch& s) { return std::string_view(s.name) == name; });
}

void SetSwitch(const char* name, const char* value)
{
    {
        Runner& runner = TheRunner();
        std::lock_guard lock(runner.lock);
        if (runner.started)
            return; // GTK has read the environment already
    }
    if (Switched(name))
        return;
    EnvSwitch change { name, std::nullopt };
    if (const char* old = std::getenv(name)) {
        if (std::string_view(old) == value)
            return; // set by whoever started us: theirs to keep
        change.old = old;
    }
    setenv(name, value, 1);
    g_switches.push_back(std::move(change));
}

// GTK has read the switches: children of ours (the web engine's processes, games) start
// without them. Other threads may be reading the environment meanwhile. A value that was
// there before is swapped in place (the C library keeps the old text); ours were added
// last, and are taken out last first, so that taking one out moves nothing but the list's end.
void RestoreSwitches()
{
    for (auto it = g_switches.rbegin(); it != g_switches.rend(); ++it) {
        if (it->old)
            setenv(it->name, it->old->c_str(), 1);
        else
            unsetenv(it->name);
    }
    g_switches.clear();
}

constexpr char kGlSwitch[] = "GDK_GL";
constexpr char kThemeSwitch[] = "GTK_THEME";
constexpr char kBridgeSwitch[] = "NO_AT_BRIDGE";

bool IsSet(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value;
}

// Whether the accessibility bus can be found without starting a process: its address is
// given, or the session bus that knows it is (by address, or at its standard place).
bool AccessibilityBusWithinReach()
{
    if (IsSet("AT_SPI_BUS_ADDRESS") || IsSet("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat bus;
    return runtime && *runtime && stat((std::string(runtime) + "/bus").c_str(), &bus) == 0 && S_ISSOCK(bus.st_mode);
}

// Whether the X display names an accessibility bus (on its root window, where the desktop's
// accessibility services leave its address): one round trip, none when nothing ever did.
bool DisplayNamesAccessibilityBus()
{
    GdkDisplay* gdkDisplay = gdk_display_get_default();
    if (!GDK_IS_X11_DISPLAY(gdkDisplay))
        return false;
    Display* display = gdk_x11_display_get_xdisplay(gdkDisplay);
    const Atom name = XInternAtom(display, "AT_SPI_BUS", True);
    if (name == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(
        display, DefaultRootWindow(display), name, 0, 0, False, AnyPropertyType, &type, &format, &count, &left, &data);
    if (data)
        XFree(data);
    return type != None;
}
// A theme of ours that holds no rules, built into the program as GTK's own themes are.
constexpr char kPlainTheme[] = "ZqPlain";

// Set on the widgets of ours that draw nothing with GTK's theme.
GQuark UnthemedQuark()
{
    static const GQuark quark = g_quark_from_static_string("zq-unthemed");
    return quark;
}

// Whether GTK runs with the plain theme still; on the GTK thread only.
bool g_themeDeferred = false;
gulong g_realizeHook = 0;

// A tray icon's widgets are made with the icon, but drawn only once a tray shows them:
// a desktop without a tray never needs the theme for them.
bool AwaitsTray(GtkWidget* widget)
{
    GtkWidget* top = gtk_widget_get_toplevel(widget);
    return GTK_IS_PLUG(top) && !gtk_plug_get_embedded(GTK_PLUG(top));
}

void LoadDesktopTheme()
{
    g_themeDeferred = false;
    TraceStartup("desktop theme");
    // The variable is gone: GTK reads the theme's name from its settings again. Every
    // style of the display is worked out again, as when the desktop's theme changes.
    g_object_notify(G_OBJECT(gtk_settings_get_default()), "gtk-theme-name");
}

// The desktop's own theme is loaded once a widget that draws with it is realised,
// before it is shown.
gboolean OnRealize(GSignalInvocationHint*, guint, const GValue* values, gpointer)
{
    GtkWidget* widget = GTK_WIDGET(g_value_get_object(&values[0]));
    if (!g_themeDeferred)
        return FALSE;
    if (g_object_get_qdata(G_OBJECT(widget), UnthemedQuark()) || AwaitsTray(widget))
        return TRUE; // keep waiting
    g_realizeHook = 0;
    LoadDesktopTheme();
    return FALSE; // once is enough
}

void StartPlainTheme()
{
    zq_plain_theme_register_resource();
    // GTK reads the theme's name as it makes its settings: they are made now, while
    // the variable is set.
    gtk_settings_get_default();
    g_themeDeferred = true;
    g_realizeHook
        = g_signal_add_emission_hook(g_signal_lookup("realize", GTK_TYPE_WIDGET), 0, OnRealize, nullptr, nullptr);
}

GSourceFuncs g_jobFuncs { PrepareJobs, CheckJobs, DispatchJobs, nullptr, nullptr, nullptr };

void StopAtExit()
{
    Runner& runner = TheRunner();
    {
        std::lock_guard lock(runner.lock);
        if (!runner.running)
            return;
        runner.running = false;
        runner.jobs.clear();
        runner.jobs.push_back([] { gtk_main_quit(); });
    }
    g_main_context_wakeup(nullptr);
    std::unique_lock lock(runner.lock);
    runner.changed.wait(lock, [&] { return runner.stopped; });
}

void ThreadMain()
{
    pthread_setname_np(pthread_self(), "zq-gtk");
    Runner& runner = TheRunner();
    // This program places its own windows, so it speaks X11, through XWayland under Wayland.
    gdk_set_allowed_backends("x11");
    const bool opened = gtk_init_check(nullptr, nullptr);
    // Requests for a window that another program destroyed (xdotool windowclose, a window
    // manager) fail until we have heard of its end, and GDK ends the program on an X error
    // that nobody traps. A trap held for the thread's life keeps them from ending it; the
    // traps of GDK's and ours inside it still see their own errors.
    if (opened)
        gdk_x11_display_error_trap_push(gdk_display_get_default());
    if (opened && Switched(kThemeSwitch))
        StartPlainTheme();
    const bool bridgeDeferred = Switched(kBridgeSwitch);
    RestoreSwitches();
    // The bridge reads its switch as it starts, which it may do now that the switch is gone.
    if (opened && bridgeDeferred && DisplayNamesAccessibilityBus())
        atk_bridge_adaptor_init(nullptr, nullptr);
    TraceStartup("GTK initialised");
    {
        std::lock_guard lock(runner.lock);
        runner.opened = opened;
        runner.running = opened;
        if (!opened) {
            const char* display = std::getenv("DISPLAY");
            runner.error = display && *display ? std::string("cannot open the X display \"") + display + "\""
                                               : std::string("no X display is set (DISPLAY is empty)");
        }
    }
    runner.changed.notify_all();
    if (!opened)
        return;
    GSource* source = g_source_new(&g_jobFuncs, sizeof(GSource));
    g_source_set_name(source, "zq-jobs");
    g_source_attach(source, nullptr);
    gtk_main();
    g_source_destroy(source);
    g_source_unref(source);
    {
        std::lock_guard lock(runner.lock);
        runner.stopped = true;
    }
    runner.changed.notify_all();
    // The thread never ends: the web engine's main loop lives on it, and tearing that
    // down at thread exit waits for threads of the engine that wait for this one.
    for (;;)
        pause();
}

} // namespace

void DisableGl()
{
    SetSwitch(kGlSwitch, "disable");
}

void DeferTheme()
{
    SetSwitch(kThemeSwitch, kPlainTheme);
}

void UseDesktopTheme()
{
    if (!g_themeDeferred)
        return;
    g_signal_remove_emission_hook(g_signal_lookup("realize", GTK_TYPE_WIDGET), std::exchange(g_realizeHook, 0));
    LoadDesktopTheme();
}

void DeferAccessibilityBridge()
{
    if (std::getenv(kBridgeSwitch) || AccessibilityBusWithinReach())
        return; // the bridge starts with GTK, as it always does (or not, as whoever started us said)
    SetSwitch(kBridgeSwitch, "1");
}

void SetUnthemed(GtkWidget* widget)
{
    g_object_set_qdata(G_OBJECT(widget), UnthemedQuark(), GINT_TO_POINTER(1));
}

bool StartGtkThread(std::string* error)
{
    Runner& runner = TheRunner();
    std::unique_lock lock(runner.lock);
    if (!runner.started) {
        runner.started = true;
        // Tests and the web view talk to the same server from other threads.
        XInitThreads();
        runner.thread = std::thread(ThreadMain);
        runner.id = runner.thread.get_id();
        runner.changed.wait(lock, [&] { return runner.opened || !runner.error.empty(); });
        if (runner.opened) {
            runner.thread.detach();
            std::atexit(StopAtExit);
        } else {
            runner.thread.join();
        }
    }
    if (!runner.opened && error)
        *error = runner.error;
    return runner.opened;
}

bool GtkThreadRunning()
{
    Runner& runner = TheRunner();
    std::lock_guard lock(runner.lock);
    return runner.running;
}

bool IsGtkThread()
{
    Runner& runner = TheRunner();
    std::lock_guard lock(runner.lock);
    return runner.started && std::this_thread::get_id() == runner.id;
}

bool RunOnGtkThread(std::function<void()> function)
{
    Runner& runner = TheRunner();
    {
        std::lock_guard lock(runner.lock);
        if (!runner.running)
            return false;
        runner.jobs.push_back(std::move(function));
    }
    g_main_context_wakeup(nullptr);
    return true;
}

bool CallOnGtkThread(const std::function<void()>& function)
{
    if (IsGtkThread()) {
        function();
        return true;
    }
    struct Done {
        std::mutex lock;
        std::condition_variable changed;
        bool ran { false };
        bool over { false }; // ran, or dropped unrun
    };
    // Held by the job: the last copy of the job to go tells the caller that it is over,
    // so that a job dropped unrun (the queue the thread leaves as it stops at exit) is
    // not waited for.
    class Ending {
    public:
        explicit Ending(std::shared_ptr<Done> done)
            : m_done(std::move(done))
        {
        }
        ~Ending()
        {
            {
                std::lock_guard lock(m_done->lock);
                m_done->over = true;
            }
            m_done->changed.notify_all();
        }
        Ending(const Ending&) = delete;
        Ending& operator=(const Ending&) = delete;

    private:
        std::shared_ptr<Done> m_done;
    };
    auto done = std::make_shared<Done>();
    const bool posted = RunOnGtkThread([&function, done, ending = std::make_shared<Ending>(done)] {
        function();
        {
            std::lock_guard lock(done->lock);
            done->ran = true;
            done->over = true;
        }
        done->changed.notify_all();
    });
    if (!posted)
        return false;
    std::unique_lock lock(done->lock);
    done->changed.wait(lock, [&] { return done->over; });
    return done->ran;
}

} // namespace os::gtk
