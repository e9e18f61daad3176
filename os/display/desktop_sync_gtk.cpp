// Bringing the mirrors up to date: a top-level window's state as os/ keeps it, told to
// its GtkWindow, then the stacking and the active window told to the desktop.

#include "os/display/desktop_mirror_gtk.h"
#include "os/gfx/bitmap.h"
#include "os/text/encoding.h"
#include "os/ui/input.h"
#include "os/ui/input_trace.h"
#include "os/ui/window_registry.h"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#undef CursorShape // X's, not ours

#include <climits>
#include <string>
#include <utility>

namespace os {

namespace {

std::string Utf8(std::u16string_view text)
{
    return Utf16ToUtf8(text);
}

// Moves asked for and not yet seen by the server that we keep to recognise.
constexpr size_t kMaxRequestedMoves = 32;

// A layered window is as big as the picture it presents, which it cannot draw at another
// size: the window manager learns that it takes no other, so that a resize of its own, or
// one another program asks for, is refused instead of leaving the window larger than its
// picture. Told before the window is given the size, so that the manager allows it.
void HoldSize(Mirror& mirror, int width, int height)
{
    GdkGeometry geometry {};
    geometry.min_width = geometry.max_width = width;
    geometry.min_height = geometry.max_height = height;
    const auto hints = static_cast<GdkWindowHints>(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE);
    // GTK's own record too, which it would otherwise tell the server on its next layout.
    gtk_window_set_geometry_hints(GTK_WINDOW(mirror.widget), nullptr, &geometry, hints);
    // The hints replace those GTK told, which say that the program places the window: a
    // window manager places a window shown again by its own rules unless they still do.
    gdk_window_set_geometry_hints(gtk_widget_get_window(mirror.widget), &geometry,
        static_cast<GdkWindowHints>(hints | GDK_HINT_POS | GDK_HINT_USER_POS));
}

} // namespace

WindowView ReadWindow(WindowId window)
{
    WindowView view;
    auto record = detail::FindWindow(window);
    if (!record || record->parent)
        return view;
    std::lock_guard lock(detail::StateLock());
    view.exists = true;
    view.rect = record->rect;
    view.visible = record->visible;
    view.minimized = record->minimized;
    view.enabled = record->enabled;
    view.layered = record->layered;
    view.band = record->band;
    view.owner = record->owner;
    view.caption = record->caption;
    view.flashing = record->flashing;
    view.smallIcon = record->smallIcon;
    view.bigIcon = record->bigIcon;
    view.region = record->region;
    detail::CollectLayersLocked(
        window, { 0, 0 }, { INT_MIN / 2, INT_MIN / 2, INT_MAX / 2, INT_MAX / 2 }, view.layers, detail::TakeDamage::Yes);
    return view;
}

void DesktopDisplay::Screen::Sync(WindowId window)
{
    const WindowView view = ReadWindow(window);
    if (!view.exists) {
        DestroyMirror(window);
        return;
    }
    // Destroyed by another program, which GTK has yet to hear of (it would destroy the
    // GtkWindow next): nothing more is told to its window.
    if (Mirror* gone = MirrorOf(window, false); gone && gdk_window_is_destroyed(gtk_widget_get_window(gone->widget)))
        MirrorDestroyedOutside(*gone);
    if (closedOutside.contains(window)) {
        if (view.visible)
            return; // asked to close; shown nowhere until it has taken the request
        closedOutside.erase(window);
    }
    Mirror* mirror = MirrorOf(window, false);
    bool show = view.visible && !view.rect.IsEmpty();
    if (!mirror && !show)
        return; // made when first shown
    if (!mirror)
        mirror = MakeMirror(*this, window, view.layered);
    GtkWindow* gtkWindow = GTK_WINDOW(mirror->widget);
    const bool managed = managedScreen;
    if (view.minimized && !managed)
        show = false; // nobody to keep it as an icon

    // Until os/ has taken over a move of the desktop's, it still has the old place: no
    // move of ours to send back.
    if (mirror->leftBehind && view.rect != *mirror->leftBehind)
        mirror->leftBehind.reset();
    if (view.rect != mirror->rect && !view.rect.IsEmpty() && !mirror->leftBehind) {
        if (mirror->layered
            && (view.rect.Width() != mirror->rect.Width() || view.rect.Height() != mirror->rect.Height()))
            HoldSize(*mirror, view.rect.Width(), view.rect.Height());
        mirror->rect = view.rect;
        if (mirror->requested.size() >= kMaxRequestedMoves)
            mirror->requested.erase(mirror->requested.begin());
        mirror->requested.push_back(view.rect);
        ZQ_INPUT_TRACE(
            "move %u to %d,%d %dx%d", window, view.rect.left, view.rect.top, view.rect.Width(), view.rect.Height());
        // At once, not on the next frame: what os/ says is where the window is. Then
        // GTK's own idea, which moves a mapped window at once too: after, so that the
        // server never sees the new place with the old size.
        gdk_window_move_resize(gtk_widget_get_window(mirror->widget), view.rect.left, view.rect.top, view.rect.Width(),
            view.rect.Height());
        gtk_window_move(gtkWindow, view.rect.left, view.rect.top);
        gtk_window_resize(gtkWindow, view.rect.Width(), view.rect.Height());
    }
    // Each of these speaks to the window manager: only on a change.
    if (mirror->keepAbove != (view.band == ZBand::Topmost)) {
        mirror->keepAbove = view.band == ZBand::Topmost;
        ZQ_INPUT_TRACE("keep above %u: %d", window, mirror->keepAbove);
        gtk_window_set_keep_above(gtkWindow, mirror->keepAbove);
        // A window manager stacks a shown window anew when its band changes, by rules of
        // its own (one puts it above the highest of the windows it owns, over an open
        // menu): our order is told again once it has.
        if (mirror->shown)
            restackDue = true;
    }
    if (mirror->acceptFocus != view.enabled) {
        mirror->acceptFocus = view.enabled;
        gtk_window_set_accept_focus(gtkWindow, view.enabled);
    }
    if (view.flashing != (gtk_window_get_urgency_hint(gtkWindow) != FALSE))
        gtk_window_set_urgency_hint(gtkWindow, view.flashing);
    const std::string title = Utf8(view.caption);
    if (title != (gtk_window_get_title(gtkWindow) ? gtk_window_get_title(gtkWindow) : ""))
        gtk_window_set_title(gtkWindow, title.c_str());
    if (view.owner != mirror->owner) {
        mirror->owner = view.owner;
        Mirror* owner = MirrorOf(view.owner, view.owner != 0);
        gtk_window_set_transient_for(gtkWindow, owner ? GTK_WINDOW(owner->widget) : nullptr);
        gtk_window_set_skip_taskbar_hint(gtkWindow, view.owner != 0);
    }
    if (view.smallIcon != mirror->smallIcon || view.bigIcon != mirror->bigIcon) {
        mirror->smallIcon = view.smallIcon;
        mirror->bigIcon = view.bigIcon;
        // The desktop picks the size it shows from the list.
        GList* icons = nullptr;
        for (const std::shared_ptr<const Bitmap>& icon : { view.bigIcon, view.smallIcon })
            if (icon && !icon->IsEmpty())
                icons = g_list_append(icons, PixbufFromBitmap(*icon));
        gtk_window_set_icon_list(gtkWindow, icons);
        g_list_free_full(icons, g_object_unref);
    }
    const bool pictureChanged = !SameLayers(mirror->layers, view.layers);
    // What of the window to draw again (window coordinates), and what changed in the
    // picture a layered window is shaped by (its own coordinates).
    const detail::Damage changed = ChangedArea(mirror->layers, view.layers, mirror->rect);
    detail::Damage shapeChanged { .whole = true };
    if (!view.layers.empty() && !view.layers.front().damage.whole) {
        shapeChanged.Clear();
        const Rect& screen = view.layers.front().screen;
        for (const Rect& rect : view.layers.front().damage.rects)
            shapeChanged.Add(rect.Offset(-screen.left, -screen.top));
    }
    mirror->layers = view.layers;

    bool mapped = false;
    if (show && !mirror->shown) {
        mirror->shown = true;
        mapped = true;
        ZQ_INPUT_TRACE("show %u \"%s\" at %d,%d %dx%d (x 0x%lx)", window, title.c_str(), view.rect.left, view.rect.top,
            view.rect.Width(), view.rect.Height(), GDK_WINDOW_XID(gtk_widget_get_window(mirror->widget)));
        // GTK forgets a hidden window's place: told again, it tells the window manager
        // that the window goes there, which otherwise places a window shown again by its
        // own rules (somewhere else).
        gtk_window_move(gtkWindow, mirror->rect.left, mirror->rect.top);
        gtk_widget_show(mirror->widget);
    } else if (!show && mirror->shown) {
        mirror->shown = false;
        ZQ_INPUT_TRACE("hide %u \"%s\"", window, title.c_str());
        gtk_widget_hide(mirror->widget);
        std::erase(stacking, window);
        if (focusAsked == window)
            focusAsked = 0;
    }
    if (show && managed && view.minimized != mirror->minimizedTold) {
        mirror->minimizedTold = view.minimized;
        if (view.minimized != mirror->iconified) {
            mirror->iconified = view.minimized;
            if (view.minimized)
                gtk_window_iconify(gtkWindow);
            else
                gtk_window_deiconify(gtkWindow);
        }
    }
    UpdateShape(*mirror, mapped, shapeChanged);
    UpdateRegion(*mirror, view.region, mapped);
    if (mapped || (pictureChanged && changed.whole)) {
        DrawNow(*mirror, { .whole = true });
        ReleaseMemorySoon();
    } else if (pictureChanged) {
        DrawNow(*mirror, changed);
        // A window made, filled or drawn anew has left memory to give back; a small part
        // of one drawn (a key typed, a caret's blink, a friend's row) has not.
        int64_t drawn = 0;
        for (const Rect& rect : changed.rects)
            drawn += int64_t { rect.Width() } * rect.Height();
        if (drawn * 2 >= int64_t { mirror->rect.Width() } * mirror->rect.Height())
            ReleaseMemorySoon();
    }
}

void DesktopDisplay::Screen::CompositingChanged()
{
    composited = gdk_screen_is_composited(gdk_screen_get_default());
    for (const auto& [window, mirror] : mirrors) {
        if (!mirror->layered || !mirror->shown)
            continue;
        UpdateShape(*mirror, false, { .whole = true });
        DrawNow(*mirror, { .whole = true });
    }
    gdk_display_flush(gdk_display_get_default());
}

void DesktopDisplay::Screen::Restack(bool force)
{
    std::vector<WindowId> order;
    for (WindowId window : detail::OrderedTopLevels()) {
        Mirror* mirror = MirrorOf(window, false);
        if (mirror && mirror->shown)
            order.push_back(window);
    }
    if (order == stacking && !force)
        return;
    stacking = order;
    if (input::Tracing()) {
        std::string ids;
        for (WindowId window : order)
            ids += " " + std::to_string(window);
        input::TraceLine("restack%s%s", ids.c_str(), force ? " (forced)" : "");
    }
    // From the back: each window goes just above the one behind it.
    for (size_t i = order.size(); i-- > 1;) {
        GdkWindow* below = gtk_widget_get_window(mirrors[order[i]]->widget);
        GdkWindow* above = gtk_widget_get_window(mirrors[order[i - 1]]->widget);
        gdk_window_restack(above, below, TRUE);
    }
    // The system's dialogs are not in our order, and a window manager stacks a dialog with
    // the window it belongs to (raising one raises its owner), under every window kept
    // above: ours kept above go below each dialog shown, front first, so that they keep
    // their order under it.
    for (GtkWidget* dialog : dialogs) {
        if (!gtk_widget_get_mapped(dialog))
            continue;
        GdkWindow* over = gtk_widget_get_window(dialog);
        for (WindowId window : order) {
            if (!mirrors[window]->keepAbove)
                continue;
            GdkWindow* under = gtk_widget_get_window(mirrors[window]->widget);
            gdk_window_restack(under, over, FALSE);
            over = under;
        }
    }
}

void DesktopDisplay::Screen::FollowActivation()
{
    // Until the program hears of the desktop's own move, asking for its older choice would
    // undo the move (bring back a window the desktop has just hidden, as "show desktop" does).
    if (desktopMovedAt == detail::ActivationCount())
        return;
    const WindowId active = GetActiveWindow();
    if (active == activeShown)
        return;
    if (!active) {
        activeShown = 0; // the desktop keeps its focus where it is
        return;
    }
    Mirror* mirror = MirrorOf(active, false);
    if (!mirror || !mirror->shown || !gtk_widget_get_mapped(mirror->widget))
        return;
    ZQ_INPUT_TRACE("focus asked for %u (shown active was %u)", active, activeShown);
    activeShown = active;
    focusAsked = active;
    GdkWindow* window = gtk_widget_get_window(mirror->widget);
    if (managedScreen) {
        // With the time of the person's last press of a key or button on our windows (what
        // opened this window, as a rule): a window manager that prevents focus stealing
        // brings up, with the focus, a window asked for with the time of the action that
        // asked for it, and may leave one asked for without a time behind the others.
        gdk_window_focus(window, gdk_x11_display_get_user_time(gdk_window_get_display(window)));
    } else {
        // Without a window manager we give the X focus ourselves; a window that is
        // not viewable yet refuses it, which is no error of ours.
        GdkDisplay* display = gdk_window_get_display(window);
        gdk_x11_display_error_trap_push(display);
        XSetInputFocus(GDK_DISPLAY_XDISPLAY(display), GDK_WINDOW_XID(window), RevertToParent, CurrentTime);
        gdk_x11_display_error_trap_pop_ignored(display);
    }
}

void DesktopDisplay::Screen::SyncDirty()
{
    std::set<WindowId> windows;
    {
        MutexLock hold(lock);
        windows.swap(dirty);
        syncPosted = false;
        if (closed)
            return;
    }
    for (WindowId window : windows)
        Sync(window);
    const WindowId before = activeShown;
    FollowActivation();
    Restack(activeShown != before || std::exchange(restackDue, false));
    gdk_display_flush(gdk_display_get_default());
}

void DesktopDisplay::WindowChanged(WindowId window)
{
    const WindowId top = detail::TopLevelOf(window);
    {
        MutexLock hold(m_screen->lock);
        if (m_screen->closed)
            return;
        m_screen->dirty.insert(top);
        if (m_screen->syncPosted)
            return;
        m_screen->syncPosted = true;
    }
    auto screen = m_screen;
    gtk::RunOnGtkThread([screen] { screen->SyncDirty(); });
}

} // namespace os
