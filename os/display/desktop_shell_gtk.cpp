// The desktop display and the desktop's own habits: its "show desktop", which minimises
// every window and brings them back, and the double-click time a person set.

#include "os/display/desktop_display.h"

#include "os/display/desktop_screen_gtk.h"
#include "os/display/gtk_thread.h"
#include "os/ui/input_trace.h"

#include <gdk/gdkx.h>

namespace os {

namespace {

void ReadDoubleClickTime(GtkSettings* settings, DesktopDisplay::Screen& screen)
{
    gint ms = 0;
    g_object_get(settings, "gtk-double-click-time", &ms, nullptr);
    screen.doubleClickMs = ms > 0 ? static_cast<uint32_t>(ms) : kDoubleClickMs;
}

void OnDoubleClickTimeChanged(GtkSettings* settings, GParamSpec*, gpointer data)
{
    ReadDoubleClickTime(settings, *static_cast<DesktopDisplay::Screen*>(data));
}

} // namespace

void DesktopDisplay::Screen::FollowDesktopSettings()
{
    GtkSettings* settings = gtk_settings_get_default();
    if (!settings)
        return;
    ReadDoubleClickTime(settings, *this);
    g_signal_connect(settings, "notify::gtk-double-click-time", G_CALLBACK(OnDoubleClickTimeChanged), this);
}

void DesktopDisplay::Screen::StopFollowingDesktopSettings()
{
    if (GtkSettings* settings = gtk_settings_get_default())
        g_signal_handlers_disconnect_by_data(settings, this);
}

// The window managers of the desktops (openbox, xfwm4, KWin, Mutter, ...) show the desktop
// when asked through the root window: _NET_SHOWING_DESKTOP 1 hides every window, 0 brings
// them back. They list it among what they support.
bool DesktopDisplay::Screen::AskShowDesktop(bool minimise)
{
    GdkScreen* gdkScreen = gdk_screen_get_default();
    if (!gdk_x11_screen_supports_net_wm_hint(gdkScreen, gdk_atom_intern_static_string("_NET_SHOWING_DESKTOP"))) {
        ZQ_INPUT_TRACE("show desktop %d: the window manager has none", minimise ? 1 : 0);
        return false;
    }
    ZQ_INPUT_TRACE("show desktop %d asked of the window manager", minimise ? 1 : 0);
    GdkDisplay* display = gdk_display_get_default();
    ::Display* x = gdk_x11_display_get_xdisplay(display);
    const ::Window root = GDK_WINDOW_XID(gdk_screen_get_root_window(gdkScreen));
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = root;
    event.xclient.message_type = gdk_x11_get_xatom_by_name_for_display(display, "_NET_SHOWING_DESKTOP");
    event.xclient.format = 32;
    event.xclient.data.l[0] = minimise ? 1 : 0;
    XSendEvent(x, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(x);
    return true;
}

bool DesktopDisplay::ShowDesktop(bool minimise)
{
    bool asked = false;
    auto screen = m_screen;
    gtk::CallOnGtkThread([&] { asked = screen->AskShowDesktop(minimise); });
    return asked;
}

uint32_t DesktopDisplay::DoubleClickTime()
{
    return m_screen->doubleClickMs;
}

} // namespace os
