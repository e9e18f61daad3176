// The desktop display: each top-level window mirrored into a GtkWindow, made and
// destroyed here, and the display opened and closed.

#include "os/display/desktop_display.h"

#include "os/display/desktop_mirror_gtk.h"
#include "os/display/gtk_thread.h"
#include "os/ui/input.h"
#include "os/ui/input_trace.h"
#include "os/ui/message_queue.h"
#include "os/ui/window_registry.h"

#include <algorithm>
#include <utility>

namespace os {

DesktopDisplay::Screen* g_open = nullptr;

void ToOwner(const Mirror& mirror, std::function<void()> function)
{
    PostToOwnerThread(mirror.window, std::move(function));
}

Mirror* MakeMirror(DesktopDisplay::Screen& screen, WindowId window, bool layered)
{
    auto mirror = std::make_unique<Mirror>();
    mirror->screen = &screen;
    mirror->window = window;
    mirror->layered = layered;
    GtkWidget* widget = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    mirror->widget = widget;
    gtk_window_set_decorated(GTK_WINDOW(widget), FALSE);
    gtk_widget_set_app_paintable(widget, TRUE);
    gtk::SetUnthemed(widget); // painted by us alone
    gtk_window_set_focus_on_map(GTK_WINDOW(widget), FALSE); // os/ decides what is active
    if (layered) {
        if (GdkVisual* visual = gdk_screen_get_rgba_visual(gtk_widget_get_screen(widget)))
            gtk_widget_set_visual(widget, visual);
    }
    gtk_widget_add_events(widget,
        GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_SCROLL_MASK | GDK_KEY_PRESS_MASK
            | GDK_KEY_RELEASE_MASK | GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK | GDK_FOCUS_CHANGE_MASK
            | GDK_STRUCTURE_MASK);
    mirror->container = gtk_fixed_new();
    gtk::SetUnthemed(mirror->container);
    gtk_container_add(GTK_CONTAINER(widget), mirror->container);
    gtk_widget_show(mirror->container);

    Mirror* m = mirror.get();
    ConnectDraw(widget, m);
    ConnectWindowEvents(widget, m);
    ConnectKeys(widget, m);
    ConnectDropTarget(widget, m);

    gtk_widget_realize(widget);
    MakeInputMethod(screen, m);
    screen.ApplyCursor(*m);
    screen.mirrors[window] = std::move(mirror);
    return m;
}

Mirror* FindMirror(WindowId window)
{
    return g_open ? g_open->MirrorOf(window, false) : nullptr;
}

void KeepDialogInFront(GtkWidget* dialog)
{
    if (!g_open)
        return;
    g_open->dialogs.push_back(dialog);
    g_signal_connect(dialog, "destroy", G_CALLBACK(+[](GtkWidget* widget, gpointer) {
        if (g_open)
            std::erase(g_open->dialogs, widget);
    }),
        nullptr);
    // Shown, our windows go below it.
    g_signal_connect(dialog, "map-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer) -> gboolean {
        if (g_open) {
            g_open->Restack(true);
            gdk_display_flush(gdk_display_get_default());
        }
        return FALSE;
    }),
        nullptr);
}

Mirror* DesktopDisplay::Screen::MirrorOf(WindowId window, bool make)
{
    auto it = mirrors.find(window);
    if (it != mirrors.end())
        return it->second.get();
    if (!make || closedOutside.contains(window))
        return nullptr;
    const WindowView view = ReadWindow(window);
    if (!view.exists)
        return nullptr;
    MakeMirror(*this, window, view.layered);
    Sync(window);
    return mirrors[window].get();
}

namespace {

// Takes the window's mirror out of the screen and lets go of what it holds but its
// GtkWindow, which the caller destroys, or GTK is destroying.
std::unique_ptr<Mirror> TakeMirror(DesktopDisplay::Screen& screen, WindowId window)
{
    auto it = screen.mirrors.find(window);
    if (it == screen.mirrors.end())
        return nullptr;
    std::unique_ptr<Mirror> mirror = std::move(it->second);
    screen.mirrors.erase(it);
    std::erase(screen.stacking, window);
    if (screen.focusAsked == window)
        screen.focusAsked = 0;
    if (screen.activeShown == window)
        screen.activeShown = 0;
    g_signal_handlers_disconnect_by_data(mirror->im, mirror.get());
    gtk_im_context_set_client_window(mirror->im, nullptr);
    g_object_unref(mirror->im);
    if (mirror->pendingLeave)
        g_source_remove(mirror->pendingLeave);
    if (mirror->pendingDragLeave)
        g_source_remove(mirror->pendingDragLeave);
    // Our handlers go first: none of them hears of the destruction.
    g_signal_handlers_disconnect_by_data(mirror->widget, mirror.get());
    if (mirror->shape)
        cairo_region_destroy(mirror->shape);
    ForgetDirectSurface(*mirror);
    return mirror;
}

} // namespace

void DesktopDisplay::Screen::DestroyMirror(WindowId window)
{
    closedOutside.erase(window);
    if (std::unique_ptr<Mirror> mirror = TakeMirror(*this, window))
        gtk_widget_destroy(mirror->widget);
}

void DesktopDisplay::Screen::MirrorDestroyedOutside(Mirror& destroyed)
{
    const WindowId window = destroyed.window;
    // As os/ has it, minimised or not.
    const bool shown = ReadWindow(window).visible;
    // The server unmaps a window it destroys, which GDK takes for a minimise where no window
    // manager keeps icons of its own: the desktop's last minimise is undone.
    const bool minimisedByDesktop = destroyed.iconified && !destroyed.minimizedTold;
    ZQ_INPUT_TRACE("the desktop destroyed %u%s", window, shown ? " while it showed" : "");
    // GTK is destroying the GtkWindow already.
    const std::unique_ptr<Mirror> mirror = TakeMirror(*this, window);
    // A window hidden gets a new GtkWindow when it shows again. One that showed was closed
    // by somebody: it is asked to close as the window manager's close button asks, and
    // shows nowhere until it has taken the request. By then one that closed is gone or
    // hidden; one that stays (it asks first, or hides after a fade) gets a new GtkWindow.
    if (!shown)
        return;
    closedOutside.insert(window);
    if (minimisedByDesktop)
        PostToOwnerThread(window, [window] {
            if (IsMinimized(window))
                ShowWindow(window, ShowCommand::Restore);
        });
    Post(window, kMsgClose);
    PostToOwnerThread(window, [window] {
        gtk::RunOnGtkThread([window] {
            if (g_open)
                g_open->CloseAnswered(window);
        });
    });
}

void DesktopDisplay::Screen::CloseAnswered(WindowId window)
{
    if (!closedOutside.erase(window))
        return;
    {
        MutexLock hold(lock);
        if (closed)
            return;
        dirty.insert(window);
    }
    SyncDirty();
}

void DesktopDisplay::Screen::Close()
{
    {
        MutexLock hold(lock);
        closed = true;
        dirty.clear();
    }
    StopServices();
    while (!mirrors.empty())
        DestroyMirror(mirrors.begin()->first);
    if (g_open == this)
        g_open = nullptr;
    gdk_display_sync(gdk_display_get_default());
}

std::unique_ptr<DesktopDisplay> DesktopDisplay::Open(Options options, std::string* error)
{
    if (!gtk::StartGtkThread(error))
        return nullptr;
    auto screen = std::make_shared<Screen>();
    screen->options = std::move(options);
    bool opened = false;
    gtk::CallOnGtkThread([&] {
        if (g_open)
            return; // one desktop at a time
        g_open = screen.get();
        screen->StartServices();
        opened = true;
    });
    if (!opened) {
        if (error)
            *error = "the desktop display is open already";
        return nullptr;
    }
    return std::unique_ptr<DesktopDisplay>(new DesktopDisplay(std::move(screen)));
}

DesktopDisplay::DesktopDisplay(std::shared_ptr<Screen> screen)
    : m_screen(std::move(screen))
{
    InstallGtkDialogs(true);
    m_previous = InstallDisplay(this);
    // Windows that exist already are shown from now on.
    for (WindowId window : detail::OrderedTopLevels())
        WindowChanged(window);
}

DesktopDisplay::~DesktopDisplay()
{
    InstallDisplay(m_previous);
    InstallGtkDialogs(false);
    auto screen = m_screen;
    gtk::CallOnGtkThread([screen] { screen->Close(); });
}

void DesktopDisplay::Flush()
{
    gtk::CallOnGtkThread([] { gdk_display_sync(gdk_display_get_default()); });
}

int DesktopDisplay::MirroredWindowCount()
{
    int count = 0;
    auto screen = m_screen;
    gtk::CallOnGtkThread([&] { count = static_cast<int>(screen->mirrors.size()); });
    return count;
}

namespace gtk {

GtkWidget* TopLevelWidget(WindowId window)
{
    Mirror* mirror = g_open ? g_open->MirrorOf(window, true) : nullptr;
    return mirror ? mirror->widget : nullptr;
}

GtkWidget* TopLevelContainer(WindowId window)
{
    Mirror* mirror = g_open ? g_open->MirrorOf(window, true) : nullptr;
    return mirror ? mirror->container : nullptr;
}

} // namespace gtk

} // namespace os
