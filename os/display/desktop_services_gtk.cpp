// The desktop display's services: monitors, cursors, the clipboard and the tray. (The end
// of the session comes as a signal, for either display: os/shell/end_request.h.)

#include "os/display/desktop_display.h"

#include "os/display/desktop_screen_gtk.h"
#include "os/display/gtk_thread.h"
#include "os/gfx/bitmap.h"
#include "os/text/encoding.h"
#include "os/ui/message_queue.h"
#include "os/ui/system.h"
#include "os/ui/window.h"
#include "os/ui/window_registry.h"

#include <gdk/gdkx.h>
#undef CursorShape // X's, not ours

namespace os {

namespace {

constexpr const char* kCursorNames[] = {
    "default", // Arrow
    "text", // IBeam
    "wait", // Wait
    "crosshair", // Cross
    "pointer", // Hand
    "ew-resize", // SizeWE
    "ns-resize", // SizeNS
    "nwse-resize", // SizeNWSE
    "nesw-resize", // SizeNESW
    "move", // SizeAll
    "not-allowed", // No
    "progress", // AppStarting
};
static_assert(std::size(kCursorNames) == static_cast<size_t>(CursorShape::AppStarting) + 1);

Rect RectOf(const GdkRectangle& r)
{
    return { r.x, r.y, r.x + r.width, r.y + r.height };
}

void PostToTopLevels(uint32_t message, WParam wParam)
{
    for (WindowId window : detail::OrderedTopLevels())
        Post(window, message, wParam);
}

void OnMonitorsChanged(GObject*, gpointer data)
{
    static_cast<DesktopDisplay::Screen*>(data)->ReadMonitors(true);
}

void OnWindowManagerChanged(GdkScreen*, gpointer data)
{
    static_cast<DesktopDisplay::Screen*>(data)->ReadWindowManager();
}

void OnMonitorAddedOrRemoved(GdkDisplay*, GdkMonitor*, gpointer data)
{
    static_cast<DesktopDisplay::Screen*>(data)->ReadMonitors(true);
}

// The work area lives in a property of the root window that the window manager or a
// panel sets.
GdkFilterReturn OnRootEvent(GdkXEvent* native, GdkEvent*, gpointer data)
{
    const XEvent* event = static_cast<const XEvent*>(native);
    if (event->type == PropertyNotify
        && event->xproperty.atom == gdk_x11_get_xatom_by_name_for_display(gdk_display_get_default(), "_NET_WORKAREA"))
        static_cast<DesktopDisplay::Screen*>(data)->ReadMonitors(true);
    return GDK_FILTER_CONTINUE;
}

G_GNUC_BEGIN_IGNORE_DEPRECATIONS

// How long tray icons wait for a first window to be drawn.
constexpr guint kTrayHeldMs = 500;

struct TrayKey {
    DesktopDisplay::Screen* screen;
    WindowId window;
    uint32_t id;
};

gboolean OnTrayButton(GtkStatusIcon*, GdkEventButton* event, TrayKey* key)
{
    auto it = key->screen->tray.find({ key->window, key->id });
    if (it == key->screen->tray.end())
        return FALSE;
    int button;
    switch (event->button) {
    case 1: button = 0; break;
    case 3: button = 1; break;
    case 2: button = 2; break;
    default: return FALSE;
    }
    // Down, up and double click of the left, right and middle buttons.
    static constexpr uint32_t kMessages[3][3] = {
        { kMsgLButtonDown, kMsgLButtonUp, kMsgLButtonDblClk },
        { kMsgRButtonDown, kMsgRButtonUp, kMsgRButtonDblClk },
        { kMsgMButtonDown, kMsgMButtonUp, kMsgMButtonDblClk },
    };
    int kind;
    switch (event->type) {
    case GDK_BUTTON_PRESS: kind = 0; break;
    case GDK_BUTTON_RELEASE: kind = 1; break;
    case GDK_2BUTTON_PRESS: kind = 2; break;
    default: return FALSE;
    }
    // The pointer is on the icon, outside our windows, where os/ does not follow it: a
    // menu the click opens at the pointer opens at the icon, not where the pointer last
    // was in a window of ours. Told on the owner's thread after the clicks in our windows
    // that came before (their places go there too), not before them.
    const Point at { static_cast<int>(event->x_root), static_cast<int>(event->y_root) };
    const WindowId window = key->window;
    const uint32_t message = it->second.callbackMessage, id = key->id;
    const auto what = static_cast<LParam>(kMessages[button][kind]);
    PostToOwnerThread(window, [at, window, message, id, what] {
        SetCursorPos(at);
        Post(window, message, id, what);
    });
    return TRUE;
}

void OnTrayEmbedded(GtkStatusIcon* icon, GParamSpec*, TrayKey* key)
{
    DesktopDisplay::Screen& screen = *key->screen;
    auto it = screen.tray.find({ key->window, key->id });
    if (it == screen.tray.end())
        return;
    const bool embedded = gtk_status_icon_is_embedded(icon);
    if (embedded)
        gtk::UseDesktopTheme(); // the tray draws the icon with it
    const bool was = it->second.embedded;
    it->second.embedded = embedded;
    if (was && !embedded) {
        screen.trayLost = true;
    } else if (embedded && screen.trayLost) {
        // The tray came back: its icons start again from the program, as on a fresh tray.
        screen.trayLost = false;
        std::vector<std::pair<WindowId, uint32_t>> keys;
        for (const auto& [k, entry] : screen.tray)
            keys.push_back(k);
        for (const auto& [window, id] : keys)
            screen.TrayRemove(window, id);
        PostToTopLevels(kMsgTaskbarCreated, 0);
    }
}

void SetTrayLook(GtkStatusIcon* status, const TrayIcon& icon)
{
    gtk_status_icon_set_tooltip_text(status, Utf16ToUtf8(icon.tip).c_str());
    if (icon.icon && !icon.icon->IsEmpty()) {
        GdkPixbuf* pixbuf = PixbufFromBitmap(*icon.icon);
        gtk_status_icon_set_from_pixbuf(status, pixbuf);
        g_object_unref(pixbuf);
    }
}

G_GNUC_END_IGNORE_DEPRECATIONS

} // namespace

GdkPixbuf* PixbufFromBitmap(const Bitmap& bitmap)
{
    if (bitmap.IsEmpty())
        return nullptr;
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, bitmap.Width(), bitmap.Height());
    guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    for (int y = 0; y < bitmap.Height(); ++y) {
        guchar* out = pixels + y * stride;
        for (int x = 0; x < bitmap.Width(); ++x, out += 4) {
            const Argb c = bitmap.ColorAt(x, y);
            out[0] = RedOf(c);
            out[1] = GreenOf(c);
            out[2] = BlueOf(c);
            out[3] = AlphaOf(c);
        }
    }
    return pixbuf;
}

void DesktopDisplay::Screen::StartServices()
{
    GdkDisplay* display = gdk_display_get_default();
    GdkScreen* gdkScreen = gdk_display_get_default_screen(display);
    g_signal_connect(gdkScreen, "monitors-changed", G_CALLBACK(OnMonitorsChanged), this);
    g_signal_connect(gdkScreen, "size-changed", G_CALLBACK(OnMonitorsChanged), this);
    g_signal_connect(gdkScreen, "window-manager-changed", G_CALLBACK(OnWindowManagerChanged), this);
    g_signal_connect(gdkScreen, "composited-changed",
        G_CALLBACK(+[](GdkScreen*, Screen* screen) { screen->CompositingChanged(); }), this);
    ReadWindowManager();
    composited = gdk_screen_is_composited(gdkScreen);
    g_signal_connect(display, "monitor-added", G_CALLBACK(OnMonitorAddedOrRemoved), this);
    g_signal_connect(display, "monitor-removed", G_CALLBACK(OnMonitorAddedOrRemoved), this);
    GdkWindow* root = gdk_screen_get_root_window(gdkScreen);
    gdk_window_set_events(root, GdkEventMask(gdk_window_get_events(root) | GDK_PROPERTY_CHANGE_MASK));
    gdk_window_add_filter(root, OnRootEvent, this);
    ReadMonitors(false);
    FollowDesktopSettings();
}

void DesktopDisplay::Screen::StopServices()
{
    GdkDisplay* display = gdk_display_get_default();
    GdkScreen* gdkScreen = gdk_display_get_default_screen(display);
    g_signal_handlers_disconnect_by_data(gdkScreen, this);
    g_signal_handlers_disconnect_by_data(display, this);
    gdk_window_remove_filter(gdk_screen_get_root_window(gdkScreen), OnRootEvent, this);
    StopFollowingDesktopSettings();
    if (trayHeldTimer) {
        g_source_remove(trayHeldTimer);
        trayHeldTimer = 0;
    }
    while (!tray.empty())
        TrayRemove(tray.begin()->first.first, tray.begin()->first.second);
    if (cursor) {
        g_object_unref(cursor);
        cursor = nullptr;
    }
    // What we put on the clipboard stays there for the programs after us.
    gtk_clipboard_store(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
}

void DesktopDisplay::Screen::ReadWindowManager()
{
    managedScreen = gdk_x11_screen_supports_net_wm_hint(
        gdk_screen_get_default(), gdk_atom_intern_static_string("_NET_WM_STATE_HIDDEN"));
}

void DesktopDisplay::Screen::ReadMonitors(bool notify)
{
    GdkDisplay* display = gdk_display_get_default();
    std::vector<MonitorInfo> found;
    for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
        GdkMonitor* monitor = gdk_display_get_monitor(display, i);
        GdkRectangle full, work;
        gdk_monitor_get_geometry(monitor, &full);
        gdk_monitor_get_workarea(monitor, &work);
        found.push_back({ RectOf(full), RectOf(work), gdk_monitor_is_primary(monitor) != FALSE });
    }
    // Some servers name no primary monitor: the first one is.
    if (!found.empty() && std::none_of(found.begin(), found.end(), [](const MonitorInfo& m) { return m.primary; }))
        found.front().primary = true;
    std::stable_partition(found.begin(), found.end(), [](const MonitorInfo& m) { return m.primary; });
    bool screens = false, work = false;
    const std::vector<MonitorInfo> seen = found;
    {
        MutexLock hold(lock);
        screens = found.size() != monitors.size();
        for (size_t i = 0; !screens && i < found.size(); ++i) {
            screens = found[i].full != monitors[i].full || found[i].primary != monitors[i].primary;
            work = work || found[i].work != monitors[i].work;
        }
        monitors = std::move(found);
    }
    if (!notify)
        return;
    if (screens)
        PostDisplayChange(seen);
    if (screens || work)
        PostToTopLevels(kMsgSettingChange, kSettingWorkArea);
}

void DesktopDisplay::Screen::ApplyCursor(Mirror& mirror)
{
    if (GdkWindow* window = gtk_widget_get_window(mirror.widget))
        gdk_window_set_cursor(window, cursor);
}

void DesktopDisplay::Screen::SetCursor(CursorShape shape)
{
    if (cursor)
        g_object_unref(cursor);
    cursor = gdk_cursor_new_from_name(gdk_display_get_default(), kCursorNames[static_cast<size_t>(shape)]);
    for (const auto& [window, mirror] : mirrors)
        ApplyCursor(*mirror);
}

G_GNUC_BEGIN_IGNORE_DEPRECATIONS

bool DesktopDisplay::Screen::TrayAdd(const TrayIcon& icon)
{
    const std::pair key { icon.window, icon.id };
    if (tray.contains(key))
        return false;
    if (trayHeld) {
        tray[key] = TrayEntry { nullptr, icon.callbackMessage, false, icon };
        if (!trayHeldTimer)
            trayHeldTimer = g_timeout_add(
                kTrayHeldMs,
                [](gpointer data) {
                    auto* screen = static_cast<Screen*>(data);
                    screen->trayHeldTimer = 0;
                    screen->ReleaseTray();
                    return G_SOURCE_REMOVE;
                },
                this);
        return true;
    }
    GtkStatusIcon* status = gtk_status_icon_new();
    SetTrayLook(status, icon);
    auto* data = new TrayKey { this, icon.window, icon.id };
    g_object_set_data_full(G_OBJECT(status), "zq-tray", data, [](gpointer p) { delete static_cast<TrayKey*>(p); });
    g_signal_connect(status, "button-press-event", G_CALLBACK(OnTrayButton), data);
    g_signal_connect(status, "button-release-event", G_CALLBACK(OnTrayButton), data);
    g_signal_connect(status, "notify::embedded", G_CALLBACK(OnTrayEmbedded), data);
    tray[key] = TrayEntry { G_OBJECT(status), icon.callbackMessage, false };
    gtk_status_icon_set_visible(status, TRUE);
    return true;
}

bool DesktopDisplay::Screen::TrayChange(const TrayIcon& icon)
{
    auto it = tray.find({ icon.window, icon.id });
    if (it == tray.end())
        return false;
    if (icon.callbackMessage)
        it->second.callbackMessage = icon.callbackMessage;
    if (it->second.held) {
        const uint32_t callbackMessage = it->second.callbackMessage;
        it->second.held = icon;
        it->second.held->callbackMessage = callbackMessage;
        return true;
    }
    SetTrayLook(GTK_STATUS_ICON(it->second.icon), icon);
    return true;
}

bool DesktopDisplay::Screen::TrayRemove(WindowId window, uint32_t id)
{
    auto it = tray.find({ window, id });
    if (it == tray.end())
        return false;
    GObject* icon = it->second.icon;
    tray.erase(it);
    if (icon) {
        gtk_status_icon_set_visible(GTK_STATUS_ICON(icon), FALSE);
        g_object_unref(icon);
    }
    return true;
}

bool DesktopDisplay::Screen::TrayShowsIcons()
{
    if (tray.empty())
        return false;
    for (const auto& [key, entry] : tray)
        if (entry.embedded)
            return true;
    // Not embedded yet (held, or being taken in): it will be where a tray runs, which owns
    // the screen's tray selection.
    GdkDisplay* display = gdk_display_get_default();
    const std::string selection = "_NET_SYSTEM_TRAY_S"
        + std::to_string(gdk_x11_screen_get_screen_number(gdk_display_get_default_screen(display)));
    return XGetSelectionOwner(
               GDK_DISPLAY_XDISPLAY(display), gdk_x11_get_xatom_by_name_for_display(display, selection.c_str()))
        != None;
}

void DesktopDisplay::Screen::ReleaseTray()
{
    if (!trayHeld)
        return;
    trayHeld = false;
    if (trayHeldTimer) {
        g_source_remove(trayHeldTimer);
        trayHeldTimer = 0;
    }
    std::vector<TrayIcon> held;
    for (auto it = tray.begin(); it != tray.end();) {
        if (it->second.held) {
            held.push_back(*it->second.held);
            it = tray.erase(it);
        } else {
            ++it;
        }
    }
    for (const TrayIcon& icon : held)
        TrayAdd(icon);
}

G_GNUC_END_IGNORE_DEPRECATIONS

std::vector<MonitorInfo> DesktopDisplay::Monitors()
{
    MutexLock hold(m_screen->lock);
    return m_screen->monitors;
}

void DesktopDisplay::SetCursorShape(CursorShape shape)
{
    auto screen = m_screen;
    gtk::RunOnGtkThread([screen, shape] { screen->SetCursor(shape); });
}

bool DesktopDisplay::SetClipboardText(std::u16string text)
{
    // Our texts end their lines with CR LF; the programs of this desktop take LF alone.
    std::u16string lines;
    lines.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] != u'\r' || i + 1 >= text.size() || text[i + 1] != u'\n')
            lines += text[i];
    const std::string utf8 = Utf16ToUtf8(lines);
    return gtk::CallOnGtkThread(
        [&] { gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), utf8.data(), int(utf8.size())); });
}

std::optional<std::u16string> DesktopDisplay::ClipboardText()
{
    using Text = std::optional<std::u16string>;
    // Asked without waiting on the GTK thread: the owner may be a program that answers slowly.
    return AskGtk<Text>(
        [](std::function<void(Text)> reply) {
            gtk_clipboard_request_text(
                gtk_clipboard_get(GDK_SELECTION_CLIPBOARD),
                [](GtkClipboard*, const gchar* text, gpointer data) {
                    std::unique_ptr<std::function<void(Text)>> answer(static_cast<std::function<void(Text)>*>(data));
                    (*answer)(text ? Text(Utf8ToUtf16(text)) : std::nullopt);
                },
                new std::function<void(Text)>(std::move(reply)));
        },
        Text());
}

bool DesktopDisplay::TrayAdd(const TrayIcon& icon)
{
    bool done = false;
    auto screen = m_screen;
    gtk::CallOnGtkThread([&] { done = screen->TrayAdd(icon); });
    return done;
}

bool DesktopDisplay::TrayChange(const TrayIcon& icon)
{
    bool done = false;
    auto screen = m_screen;
    gtk::CallOnGtkThread([&] { done = screen->TrayChange(icon); });
    return done;
}

bool DesktopDisplay::TrayRemove(WindowId window, uint32_t id)
{
    bool done = false;
    auto screen = m_screen;
    gtk::CallOnGtkThread([&] { done = screen->TrayRemove(window, id); });
    return done;
}

bool DesktopDisplay::TrayShowsIcons()
{
    bool shows = false;
    auto screen = m_screen;
    gtk::CallOnGtkThread([&] { shows = screen->TrayShowsIcons(); });
    return shows;
}

bool DesktopDisplay::BlendsWindows()
{
    return m_screen->composited;
}

bool DesktopDisplay::InputPending()
{
    bool pending = false;
    gtk::CallOnGtkThread([&] {
        // A round trip first: whatever the server sent before it is queued here after it.
        GdkDisplay* display = gdk_display_get_default();
        gdk_display_sync(display);
        pending = gdk_display_has_pending(display) || XPending(gdk_x11_display_get_xdisplay(display)) > 0;
    });
    return pending;
}

} // namespace os
