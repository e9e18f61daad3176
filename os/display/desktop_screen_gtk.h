#pragma once

// The GTK side of the desktop display, for its own files: what lives on the GTK thread.

#include "os/base/thread_annotations.h"
#include "os/display/desktop_display.h"
#include "os/display/layers.h"

#include <gtk/gtk.h>

#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <set>

namespace os {

// The GtkWindow that shows one top-level window, and what it last showed.
struct Mirror {
    DesktopDisplay::Screen* screen { nullptr };
    WindowId window { 0 };
    GtkWidget* widget { nullptr }; // the GtkWindow
    GtkWidget* container { nullptr }; // the GtkFixed filling it
    GtkIMContext* im { nullptr };
    bool layered { false };
    bool composing { false }; // the input method shows a composition
    guint pendingLeave { 0 }; // the idle source that looks whether the mouse left us
    Rect rect; // screen coordinates, as last placed or as the desktop last put it
    // Rectangles we asked the server for that it has not confirmed yet: their configure
    // notices are our own moves coming back, not moves from outside.
    std::vector<Rect> requested;
    // The last of them the server confirmed, until the desktop moves the window itself. A
    // window manager tells of one move more than once (a notice for each request of it
    // that reached the manager: ours, and GTK's own of the same place), the later notices
    // after we may have asked for the next move: they are still ours, not moves back.
    std::optional<Rect> confirmed;
    // Where os/ still had the window when the desktop moved it, until os/ takes the move
    // over: not a move of our own to send back.
    std::optional<Rect> leftBehind;
    bool shown { false };
    bool drawn { false }; // drawn on the screen at least once
    bool iconified { false }; // as the window manager keeps it
    // The program's own minimised state as last told to the window manager: told again only
    // when the program changes it, so that a state the desktop changed (a taskbar click)
    // and the program has not taken over yet is not undone.
    bool minimizedTold { false };
    std::vector<detail::Layer> layers;
    std::shared_ptr<Bitmap> shaped; // the picture the input shape was taken from
    cairo_region_t* shape { nullptr }; // its visible pixels
    bool composited { false }; // whether a compositor blended it when it was shaped
    bool drawFlat { false }; // without one: the shaped picture is drawn flattened
    // The X window as cairo draws into it when parts are put straight there, and the X
    // window it was made for.
    cairo_surface_t* direct { nullptr };
    unsigned long directFor { 0 };
    std::shared_ptr<const std::vector<Rect>> region; // the window region last applied
    bool keepAbove { false };
    bool acceptFocus { true };
    std::shared_ptr<const Bitmap> smallIcon;
    std::shared_ptr<const Bitmap> bigIcon;
    WindowId owner { 0 };
    // Files another program drags over the window: the drag, its paths once asked for,
    // the leave that waits to see whether a drop follows, and the drop under way.
    GdkDragContext* drag { nullptr };
    std::optional<std::vector<std::u16string>> dragPaths;
    guint pendingDragLeave { 0 };
    uint64_t dragLeaveStep { 0 };
    Point dragAt; // where the pointer last was, on the screen
    bool dropping { false };
};

struct DesktopDisplay::Screen {
    Options options;

    // Any thread.
    Mutex lock;
    std::set<WindowId> dirty GUARDED_BY(lock); // top-level windows to mirror again
    bool syncPosted GUARDED_BY(lock) { false };
    std::vector<MonitorInfo> monitors GUARDED_BY(lock);
    bool closed GUARDED_BY(lock) { false };
    std::atomic<bool> composited { false }; // a compositor blends the windows

    // The GTK thread only.
    std::map<WindowId, std::unique_ptr<Mirror>> mirrors;
    // Windows whose GtkWindow another program destroyed (xdotool, a window manager) while
    // they showed: asked to close, they get no new one until they have taken the request.
    std::set<WindowId> closedOutside;
    std::vector<WindowId> stacking; // mapped mirrors as last stacked, the front one first
    bool restackDue { false }; // the desktop may have stacked them otherwise since
    std::vector<GtkWidget*> dialogs; // the system's dialogs open over our windows
    WindowId activeShown { 0 }; // the window the desktop was last told is active
    WindowId focusAsked { 0 }; // asked to take the X focus, not yet confirmed
    // The program's activation count when the desktop last moved the focus itself: while
    // it is unchanged, the program has not yet heard of that move, and what it holds as
    // active is older than what the desktop shows.
    std::optional<uint64_t> desktopMovedAt;
    bool managedScreen { false }; // a window manager runs, keeping icons and the focus
    bool pointerOutside { false }; // the mouse left a window of ours and entered none yet
    // TickCount minus the X server's time, as small as it has been seen: the lag of the
    // promptest event, so that an event's own time gives the tick it happened at.
    uint32_t serverTickOffset { 0 };
    bool serverTickKnown { false };
    GdkCursor* cursor { nullptr };
    struct TrayEntry {
        GObject* icon { nullptr }; // the GtkStatusIcon; null while the tray is held
        uint32_t callbackMessage { 0 };
        bool embedded { false };
        std::optional<TrayIcon> held; // the look to make the icon with, while held
    };
    std::map<std::pair<WindowId, uint32_t>, TrayEntry> tray;
    bool trayLost { false };
    // A tray icon costs GTK its icon machinery (tens of milliseconds), which the first
    // window does not need: icons are made once a window has been drawn, or a moment
    // after the first was asked for when none is.
    bool trayHeld { true };
    guint trayHeldTimer { 0 };

    // desktop_mirrors_gtk.cpp and desktop_sync_gtk.cpp
    void SyncDirty();
    void Sync(WindowId window);
    Mirror* MirrorOf(WindowId window, bool make);
    void DestroyMirror(WindowId window);
    // The mirror's GtkWindow is being destroyed by GTK: the X window went from outside.
    void MirrorDestroyedOutside(Mirror& mirror);
    // The window has taken the request to close that followed: it shows again if it stays.
    void CloseAnswered(WindowId window);
    void Restack(bool force);
    void FollowActivation();
    // A compositing manager started or stopped: layered windows change their look.
    void CompositingChanged();
    void Close();

    // desktop_services_gtk.cpp
    void StartServices();
    void StopServices();
    void ReadMonitors(bool notify);
    void ReadWindowManager();
    void ApplyCursor(Mirror& mirror);
    void SetCursor(CursorShape shape);
    bool TrayAdd(const TrayIcon& icon);
    bool TrayChange(const TrayIcon& icon);
    bool TrayRemove(WindowId window, uint32_t id);
    bool TrayShowsIcons();
    // Makes the icons held so far; from now on icons are made when asked for.
    void ReleaseTray();

    // desktop_shell_gtk.cpp: the desktop's "show desktop" and its double-click time.
    std::atomic<uint32_t> doubleClickMs { kDoubleClickMs }; // any thread
    void FollowDesktopSettings();
    void StopFollowingDesktopSettings();
    // True when the window manager has a "show desktop" and was asked for it.
    bool AskShowDesktop(bool minimise);
};

// Pixels of a picture for GDK (straight alpha); null for an empty one.
GdkPixbuf* PixbufFromBitmap(const Bitmap& bitmap);
// The mirror of a top-level window under the open desktop display (GTK thread).
Mirror* FindMirror(WindowId window);
// Keeps a system dialog (a GtkWindow of its own, not a mirror) in front of our windows
// while it lasts: a window kept above would otherwise cover the dialog it opened (GTK
// thread).
void KeepDialogInFront(GtkWidget* dialog);
// Installs the GTK system message box and file choosers while the desktop is open.
void InstallGtkDialogs(bool install);

} // namespace os

#include "os/display/gtk_thread.h"
#include "os/sync/wait.h"
#include "os/ui/message_queue.h"
#include "os/ui/thread_queue.h"

#include <deque>
#include <functional>
#include <memory>

namespace os {

// Work that the GTK thread hands to a thread waiting in AskGtk (an owner's callbacks
// while its dialog is open), run there in order while it waits. What is still queued
// when the answer comes is dropped.
class AskerQueue {
public:
    // Any thread.
    void Post(std::function<void()> work)
    {
        {
            std::lock_guard lock(m_lock);
            m_work.push_back(std::move(work));
        }
        m_queued.Set();
    }
    // The waiting thread.
    void RunQueued()
    {
        std::deque<std::function<void()>> work;
        {
            std::lock_guard lock(m_lock);
            work.swap(m_work);
        }
        for (auto& item : work)
            item();
    }
    Event& Queued() { return m_queued; }

private:
    std::mutex m_lock;
    std::deque<std::function<void()>> m_work;
    Event m_queued; // auto-reset
};

// Starts something on the GTK thread that answers later (start receives the function
// to answer with, callable once, on the GTK thread), and waits for the answer, serving
// meanwhile what other threads send to this one, and running what the GTK thread hands
// over through `handed` (when given). The fallback when GTK is gone.
template <class T, class Start> T AskGtk(Start start, T fallback, AskerQueue* handed = nullptr)
{
    struct Answer {
        Event done { true };
        T value;
    };
    auto answer = std::make_shared<Answer>();
    answer->value = fallback;
    auto reply = [answer](T value) {
        answer->value = std::move(value);
        answer->done.Set();
    };
    if (!gtk::RunOnGtkThread([start, reply] { start(std::function<void(T)>(reply)); }))
        return fallback;
    if (!handed) {
        detail::WaitServingSends(answer->done);
        return std::move(answer->value);
    }
    Waitable* handles[] = { &answer->done, &handed->Queued() };
    while (WaitServingSends(handles, kInfinite) == 1)
        handed->RunQueued();
    return std::move(answer->value);
}

} // namespace os
