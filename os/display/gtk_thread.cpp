#include "os/display/gtk_thread.h"

#include "os/base/startup_trace.h"

#include <X11/Xlib.h>
#include <gtk/gtk.h>
#include <pthread.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>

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

// What DisableGl changed, written before any thread starts and undone by the GTK thread.
struct GlSwitch {
    bool set { false };
    std::optional<std::string> old;
};
GlSwitch g_glSwitch;

// GDK has read the switch: children of ours (the web engine's processes, games) start
// without it. Other threads may be reading the environment meanwhile. A value that was
// there before is swapped in place (the C library keeps the old text); ours was added
// last, so that taking it out moves nothing but the list's end.
void RestoreGlSwitch()
{
    if (!g_glSwitch.set)
        return;
    g_glSwitch.set = false;
    if (g_glSwitch.old)
        setenv("GDK_GL", g_glSwitch.old->c_str(), 1);
    else
        unsetenv("GDK_GL");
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
    RestoreGlSwitch();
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
    {
        Runner& runner = TheRunner();
        std::lock_guard lock(runner.lock);
        if (runner.started)
            return; // GDK has read the environment already
    }
    const char* old = std::getenv("GDK_GL");
    if (old && std::string_view(old) == "disable")
        return; // set by whoever started us: theirs to keep
    if (old)
        g_glSwitch.old = old;
    setenv("GDK_GL", "disable", 1);
    g_glSwitch.set = true;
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
        bool done { false };
    };
    auto done = std::make_shared<Done>();
    const bool posted = RunOnGtkThread([&function, done] {
        function();
        {
            std::lock_guard lock(done->lock);
            done->done = true;
        }
        done->changed.notify_all();
    });
    if (!posted)
        return false;
    std::unique_lock lock(done->lock);
    done->changed.wait(lock, [&] { return done->done; });
    return true;
}

} // namespace os::gtk
