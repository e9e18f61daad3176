// What the X server tells a mirror besides its keys and drops: the pointer, the focus,
// the window manager's moves, states and requests to close, and the end of a window that
// another program destroyed.

#include "os/base/clock.h"
#include "os/display/desktop_mirror_gtk.h"
#include "os/ui/input.h"
#include "os/ui/input_trace.h"
#include "os/ui/message_queue.h"
#include "os/ui/window_registry.h"

#include <algorithm>

namespace os {

namespace {

Point RootPoint(double x, double y)
{
    return { static_cast<int>(x), static_cast<int>(y) };
}

// The TickCount at which an event with the X server's time happened. The server's clock
// need not be ours (a remote display), so the two are related by the smallest lag seen;
// events that carry no time happened now.
uint32_t TickOfEvent(DesktopDisplay::Screen& screen, uint32_t serverTime)
{
    const uint32_t now = TickCount();
    if (serverTime == GDK_CURRENT_TIME)
        return now;
    const uint32_t offset = now - serverTime;
    // Compared as a signed difference: both clocks wrap.
    if (!screen.serverTickKnown || static_cast<int32_t>(offset - screen.serverTickOffset) < 0) {
        screen.serverTickOffset = offset;
        screen.serverTickKnown = true;
    }
    const uint32_t tick = serverTime + screen.serverTickOffset;
    return tick ? tick : 1; // 0 would mean "now"
}

const char* ButtonEventName(GdkEventType type)
{
    switch (type) {
    case GDK_BUTTON_PRESS: return "press";
    case GDK_2BUTTON_PRESS: return "double";
    case GDK_3BUTTON_PRESS: return "triple";
    case GDK_BUTTON_RELEASE: return "release";
    default: return "?";
    }
}

gboolean OnButton(GtkWidget*, GdkEventButton* event, Mirror* mirror)
{
    ZQ_INPUT_TRACE("x %s %u at %d,%d time %u in %u%s", ButtonEventName(event->type), event->button,
        static_cast<int>(event->x_root), static_cast<int>(event->y_root), event->time, mirror->window,
        event->send_event ? " (sent)" : "");
    if (event->type != GDK_BUTTON_PRESS && event->type != GDK_BUTTON_RELEASE)
        return TRUE; // we count double clicks ourselves
    MouseButton button;
    switch (event->button) {
    case 1: button = MouseButton::Left; break;
    case 2: button = MouseButton::Middle; break;
    case 3: button = MouseButton::Right; break;
    default: return TRUE;
    }
    const bool down = event->type == GDK_BUTTON_PRESS;
    const Point at = RootPoint(event->x_root, event->y_root);
    // Stamped here, on arrival: the window's thread may take it much later.
    const uint32_t when = TickOfEvent(*mirror->screen, event->time);
    const WindowId shown = mirror->window;
    ToOwner(*mirror, [button, down, at, when, shown] { input::MouseButtonEvent(button, down, at, when, shown); });
    return TRUE;
}

gboolean OnMotion(GtkWidget*, GdkEventMotion* event, Mirror* mirror)
{
    mirror->screen->pointerOutside = false;
    const Point at = RootPoint(event->x_root, event->y_root);
    const WindowId shown = mirror->window;
    ZQ_INPUT_TRACE("x motion at %d,%d time %u in %u", at.x, at.y, event->time, shown);
    ToOwner(*mirror, [at, shown] { input::MouseMove(at, shown); });
    return TRUE;
}

gboolean OnEnter(GtkWidget*, GdkEventCrossing* event, Mirror* mirror)
{
    ZQ_INPUT_TRACE("x enter %u at %d,%d detail %d mode %d time %u", mirror->window, static_cast<int>(event->x_root),
        static_cast<int>(event->y_root), event->detail, event->mode, event->time);
    mirror->screen->pointerOutside = false;
    return FALSE;
}

gboolean OnScroll(GtkWidget*, GdkEventScroll* event, Mirror* mirror)
{
    int delta = 0;
    if (event->direction == GDK_SCROLL_UP)
        delta = kWheelDelta;
    else if (event->direction == GDK_SCROLL_DOWN)
        delta = -kWheelDelta;
    else if (event->direction == GDK_SCROLL_SMOOTH)
        delta = static_cast<int>(-event->delta_y * kWheelDelta);
    if (delta) {
        const Point at = RootPoint(event->x_root, event->y_root);
        const WindowId shown = mirror->window;
        ToOwner(*mirror, [at, delta, shown] { input::Wheel(at, delta, shown); });
    }
    return TRUE;
}

// Leaving one of our windows for another leaves and enters: the mouse is gone only
// when no enter follows.
gboolean CheckPointerGone(gpointer data)
{
    auto* mirror = static_cast<Mirror*>(data);
    if (mirror->screen->pointerOutside) {
        ZQ_INPUT_TRACE("pointer gone from %u", mirror->window);
        mirror->screen->pointerOutside = false;
        const WindowId from = mirror->window;
        ToOwner(*mirror, [from] { input::MouseGone(from); });
    }
    mirror->pendingLeave = 0;
    return G_SOURCE_REMOVE;
}

gboolean OnLeave(GtkWidget*, GdkEventCrossing* event, Mirror* mirror)
{
    ZQ_INPUT_TRACE("x leave %u at %d,%d detail %d mode %d time %u", mirror->window, static_cast<int>(event->x_root),
        static_cast<int>(event->y_root), event->detail, event->mode, event->time);
    if (event->detail == GDK_NOTIFY_INFERIOR || event->mode != GDK_CROSSING_NORMAL)
        return FALSE;
    mirror->screen->pointerOutside = true;
    if (!mirror->pendingLeave)
        mirror->pendingLeave = g_idle_add(CheckPointerGone, mirror);
    return FALSE;
}

gboolean OnFocusIn(GtkWidget*, GdkEventFocus*, Mirror* mirror)
{
    gtk_im_context_focus_in(mirror->im);
    TellKeysHeld(*mirror);
    DesktopDisplay::Screen& screen = *mirror->screen;
    ZQ_INPUT_TRACE("x focus in %u (asked %u, shown active %u)", mirror->window, screen.focusAsked, screen.activeShown);
    if (screen.focusAsked && screen.focusAsked != mirror->window)
        return FALSE; // an older focus arriving while ours travels
    // The focus the window manager gave with a click on one of our windows (or gave back to
    // one when a menu of ours closed) arrives while the program, taking that click, already
    // activated another (a window it opened): the program's choice, which the desktop is
    // told next, wins. That window may be on the screen already, or only shown to the
    // program so far, its showing still on its way here.
    const uint64_t activations = detail::ActivationCount();
    const WindowId wanted = GetActiveWindow();
    if (wanted && wanted != mirror->window && wanted != screen.activeShown) {
        Mirror* next = screen.MirrorOf(wanted, false);
        const bool onScreen = next && next->shown && gtk_widget_get_mapped(next->widget);
        const bool coming = !(next && next->shown) && IsWindowVisible(wanted) && !IsMinimized(wanted)
            && !GetWindowRect(wanted).IsEmpty();
        if (onScreen || coming) {
            ZQ_INPUT_TRACE("x focus in %u passed over: %u is asked for next", mirror->window, wanted);
            return FALSE;
        }
    }
    screen.focusAsked = 0;
    if (screen.activeShown != mirror->window) {
        const WindowId window = mirror->window;
        screen.activeShown = window;
        screen.desktopMovedAt = activations;
        ToOwner(*mirror, [window, activations] { detail::ActivateFromDesktop(window, activations); });
    }
    return FALSE;
}

gboolean CheckStillFocused(gpointer data)
{
    auto* screen = static_cast<DesktopDisplay::Screen*>(data);
    if (g_open != screen || screen->focusAsked || !screen->activeShown)
        return G_SOURCE_REMOVE;
    for (const auto& [window, mirror] : screen->mirrors) {
        if (gtk_window_is_active(GTK_WINDOW(mirror->widget)))
            return G_SOURCE_REMOVE;
    }
    // Another program took the focus.
    const WindowId was = screen->activeShown;
    ZQ_INPUT_TRACE("focus left our windows (active was %u)", was);
    screen->activeShown = 0;
    const uint64_t activations = detail::ActivationCount();
    screen->desktopMovedAt = activations;
    PostToOwnerThread(was, [activations] { detail::ActivateFromDesktop(0, activations); });
    return G_SOURCE_REMOVE;
}

gboolean OnFocusOut(GtkWidget*, GdkEventFocus*, Mirror* mirror)
{
    ZQ_INPUT_TRACE("x focus out %u", mirror->window);
    gtk_im_context_focus_out(mirror->im);
    // Focus moving between our own windows goes out of one and into the other: look
    // once both have arrived.
    g_idle_add(CheckStillFocused, mirror->screen);
    return FALSE;
}

gboolean OnDelete(GtkWidget*, GdkEvent*, Mirror* mirror)
{
    Post(mirror->window, kMsgClose);
    return TRUE; // the window decides
}

// The server tells where a window is now: after our own moves, and after those of the
// window manager (a drag with Alt, its placement, a move request of another program),
// which os/ takes over so that clicks, hit tests and the remembered places follow.
gboolean OnConfigure(GtkWidget*, GdkEventConfigure* event, Mirror* mirror)
{
    if (!mirror->shown || mirror->iconified)
        return FALSE;
    // GDK gives a top-level window's place in root coordinates.
    Rect at { event->x, event->y, event->x + event->width, event->y + event->height };
    auto& requested = mirror->requested;
    const std::optional<Rect>& confirmed = mirror->confirmed;
    // Whether one of our rectangles passes the test: asked for, or the last one confirmed.
    const auto anyOfOurs = [&](const auto& test) {
        return std::any_of(requested.begin(), requested.end(), test) || (confirmed && test(*confirmed));
    };
    if (!event->send_event && mirror->screen->managedScreen) {
        // Under a window manager our window sits in its frame: the server's own notices
        // give its place in the frame, and only the manager's (synthetic) ones where on
        // the screen it is. But a resize that leaves the window's corner where it was (a
        // drag of the frame's edge, another program's request) comes in the server's
        // notice alone: a size we did not ask for is the manager's, taken with the
        // window's place on the screen.
        const auto sameSize = [&](const Rect& r) { return r.Width() == at.Width() && r.Height() == at.Height(); };
        if (mirror->layered || sameSize(mirror->rect) || anyOfOurs(sameSize))
            return FALSE;
        int x = 0, y = 0;
        gdk_window_get_origin(gtk_widget_get_window(mirror->widget), &x, &y);
        at = { x, y, x + at.Width(), y + at.Height() };
    }
    if (mirror->layered) // its size is that of the picture it presents
        at = { at.left, at.top, at.left + mirror->rect.Width(), at.top + mirror->rect.Height() };
    if (auto echo = std::find(requested.begin(), requested.end(), at); echo != requested.end()) {
        mirror->confirmed = *echo;
        requested.erase(requested.begin(), echo + 1);
        return FALSE;
    }
    if (at == mirror->rect)
        return FALSE;
    if (at == confirmed) {
        ZQ_INPUT_TRACE(
            "late notice of a move of %u: %d,%d %dx%d", mirror->window, at.left, at.top, at.Width(), at.Height());
        return FALSE;
    }
    // A run of our own moves that also resize (a list sliding open upward) may be answered
    // with the place of one and the size of a later one, as the requests reach the manager
    // one by one: ours as well, and the last one is still on its way.
    const bool ourPlace = anyOfOurs([&](const Rect& r) { return r.left == at.left && r.top == at.top; });
    const bool ourSize = anyOfOurs([&](const Rect& r) { return r.Width() == at.Width() && r.Height() == at.Height(); });
    if (ourPlace && ourSize) {
        ZQ_INPUT_TRACE("move of %u on its way: %d,%d %dx%d", mirror->window, at.left, at.top, at.Width(), at.Height());
        return FALSE;
    }
    ZQ_INPUT_TRACE("desktop moved %u to %d,%d %dx%d%s", mirror->window, at.left, at.top, at.Width(), at.Height(),
        event->send_event ? " (synthetic)" : "");
    mirror->confirmed.reset();
    const Rect seen = mirror->leftBehind.value_or(mirror->rect);
    mirror->leftBehind = seen;
    mirror->rect = at;
    // GTK keeps its own idea of where its window goes, and would put it back there.
    gtk_window_move(GTK_WINDOW(mirror->widget), at.left, at.top);
    gtk_window_resize(GTK_WINDOW(mirror->widget), at.Width(), at.Height());
    const WindowId window = mirror->window;
    ToOwner(*mirror, [window, seen, at] { detail::MovedByDesktop(window, seen, at); });
    return FALSE;
}

gboolean OnWindowState(GtkWidget*, GdkEventWindowState* event, Mirror* mirror)
{
    if (!(event->changed_mask & GDK_WINDOW_STATE_ICONIFIED))
        return FALSE;
    // Without a window manager nobody else minimises or restores: GTK then makes these up
    // from the server's word of our own hide and show, which may come late (an unmap seen
    // once the window shows again reads as "iconified", the next map as "restored").
    if (!mirror->screen->managedScreen)
        return FALSE;
    const bool iconified = event->new_window_state & GDK_WINDOW_STATE_ICONIFIED;
    mirror->iconified = iconified;
    const WindowId window = mirror->window;
    ToOwner(*mirror, [window, iconified] {
        if (IsMinimized(window) != iconified)
            ShowWindow(window, iconified ? ShowCommand::Minimize : ShowCommand::Restore);
    });
    return FALSE;
}

// A window manager forgets a window's stacking state once the window is hidden (withdrawn),
// and GTK does not tell it again on the next show: each time the window is on the screen
// again, its state is told anew, to a manager that now manages it.
gboolean OnMapped(GtkWidget* widget, GdkEvent*, Mirror* mirror)
{
    if (mirror->keepAbove) {
        ZQ_INPUT_TRACE("keep above %u again once mapped", mirror->window);
        gtk_window_set_keep_above(GTK_WINDOW(widget), TRUE);
    }
    return FALSE;
}

// Our own mirrors are destroyed with this handler disconnected (DestroyMirror): GTK
// destroys a GtkWindow itself when its X window was destroyed by another program.
void OnDestroy(GtkWidget*, Mirror* mirror)
{
    mirror->screen->MirrorDestroyedOutside(*mirror);
}

} // namespace

void ConnectWindowEvents(GtkWidget* widget, Mirror* m)
{
    g_signal_connect(widget, "button-press-event", G_CALLBACK(OnButton), m);
    g_signal_connect(widget, "button-release-event", G_CALLBACK(OnButton), m);
    g_signal_connect(widget, "motion-notify-event", G_CALLBACK(OnMotion), m);
    g_signal_connect(widget, "scroll-event", G_CALLBACK(OnScroll), m);
    g_signal_connect(widget, "enter-notify-event", G_CALLBACK(OnEnter), m);
    g_signal_connect(widget, "leave-notify-event", G_CALLBACK(OnLeave), m);
    g_signal_connect(widget, "focus-in-event", G_CALLBACK(OnFocusIn), m);
    g_signal_connect(widget, "focus-out-event", G_CALLBACK(OnFocusOut), m);
    g_signal_connect(widget, "delete-event", G_CALLBACK(OnDelete), m);
    g_signal_connect(widget, "window-state-event", G_CALLBACK(OnWindowState), m);
    g_signal_connect(widget, "configure-event", G_CALLBACK(OnConfigure), m);
    g_signal_connect(widget, "map-event", G_CALLBACK(OnMapped), m);
    g_signal_connect(widget, "destroy", G_CALLBACK(OnDestroy), m);
}

} // namespace os
