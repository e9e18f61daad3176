// The desktop display: mirroring windows into GtkWindows, and their input.

#include "os/display/desktop_display.h"

#include "os/base/clock.h"
#include "os/base/startup_trace.h"
#include "os/display/desktop_screen_gtk.h"
#include "os/display/gtk_thread.h"
#include "os/gfx/bitmap.h"
#include "os/gfx/font.h"
#include "os/text/encoding.h"
#include "os/ui/drag_drop.h"
#include "os/ui/input.h"
#include "os/ui/input_trace.h"
#include "os/ui/message_queue.h"
#include "os/ui/window_registry.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>
#include <cairo-xlib.h>
#include <gdk/gdkx.h>
#undef CursorShape // X's, not ours

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <ctime>
#include <malloc.h>
#include <utility>

namespace os {

namespace {

// The screen of the open desktop display; touched on the GTK thread only.
DesktopDisplay::Screen* g_open = nullptr;

std::string Utf8(std::u16string_view text)
{
    return Utf16ToUtf8(text);
}

// Moves asked for and not yet seen by the server that we keep to recognise.
constexpr size_t kMaxRequestedMoves = 32;

Point RootPoint(double x, double y)
{
    return { static_cast<int>(x), static_cast<int>(y) };
}

// What os/ says a top-level window looks like, read under its lock.
struct WindowView {
    bool exists { false };
    Rect rect;
    bool visible { false };
    bool minimized { false };
    bool enabled { true };
    bool layered { false };
    ZBand band { ZBand::Normal };
    WindowId owner { 0 };
    std::u16string caption;
    std::shared_ptr<const Bitmap> smallIcon;
    std::shared_ptr<const Bitmap> bigIcon;
    bool flashing { false };
    std::vector<detail::Layer> layers;
    std::shared_ptr<const std::vector<Rect>> region;
};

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
    detail::CollectLayersLocked(window, { 0, 0 }, { INT_MIN / 2, INT_MIN / 2, INT_MAX / 2, INT_MAX / 2 }, view.layers);
    return view;
}

// Our key codes for GDK's key values (of the key's unshifted meaning).
uint32_t KeyCodeOf(guint keyval)
{
    if (keyval >= GDK_KEY_a && keyval <= GDK_KEY_z)
        return 'A' + (keyval - GDK_KEY_a);
    if (keyval >= GDK_KEY_A && keyval <= GDK_KEY_Z)
        return 'A' + (keyval - GDK_KEY_A);
    if (keyval >= GDK_KEY_0 && keyval <= GDK_KEY_9)
        return '0' + (keyval - GDK_KEY_0);
    if (keyval >= GDK_KEY_F1 && keyval <= GDK_KEY_F12)
        return kVkF1 + (keyval - GDK_KEY_F1);
    if (keyval >= GDK_KEY_KP_0 && keyval <= GDK_KEY_KP_9)
        return 0x60 + (keyval - GDK_KEY_KP_0);
    static constexpr std::pair<guint, uint32_t> kKeys[] = {
        { GDK_KEY_BackSpace, kVkBack },
        { GDK_KEY_Tab, kVkTab },
        { GDK_KEY_ISO_Left_Tab, kVkTab },
        { GDK_KEY_Return, kVkReturn },
        { GDK_KEY_KP_Enter, kVkReturn },
        { GDK_KEY_Shift_L, kVkShift },
        { GDK_KEY_Shift_R, kVkShift },
        { GDK_KEY_Control_L, kVkControl },
        { GDK_KEY_Control_R, kVkControl },
        { GDK_KEY_Alt_L, kVkMenu },
        { GDK_KEY_Alt_R, kVkMenu },
        { GDK_KEY_Caps_Lock, kVkCapital },
        { GDK_KEY_Hangul, kVkHangul },
        { GDK_KEY_Hangul_Hanja, kVkHanja },
        { GDK_KEY_Escape, kVkEscape },
        { GDK_KEY_space, kVkSpace },
        { GDK_KEY_Page_Up, kVkPrior },
        { GDK_KEY_Page_Down, kVkNext },
        { GDK_KEY_End, kVkEnd },
        { GDK_KEY_Home, kVkHome },
        { GDK_KEY_Left, kVkLeft },
        { GDK_KEY_Up, kVkUp },
        { GDK_KEY_Right, kVkRight },
        { GDK_KEY_Down, kVkDown },
        { GDK_KEY_Insert, kVkInsert },
        { GDK_KEY_Delete, kVkDelete },
        { GDK_KEY_KP_Delete, kVkDelete },
        // Punctuation keys of a US layout.
        { GDK_KEY_semicolon, 0xBA },
        { GDK_KEY_equal, 0xBB },
        { GDK_KEY_comma, 0xBC },
        { GDK_KEY_minus, 0xBD },
        { GDK_KEY_period, 0xBE },
        { GDK_KEY_slash, 0xBF },
        { GDK_KEY_grave, 0xC0 },
        { GDK_KEY_bracketleft, 0xDB },
        { GDK_KEY_backslash, 0xDC },
        { GDK_KEY_bracketright, 0xDD },
        { GDK_KEY_apostrophe, 0xDE },
    };
    for (const auto& [value, code] : kKeys) {
        if (value == keyval)
            return code;
    }
    return 0;
}

uint32_t KeyCodeOf(const GdkEventKey* event)
{
    // Shift+1 is still the key '1'.
    guint plain = 0;
    GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_window_get_display(event->window));
    if (gdk_keymap_translate_keyboard_state(
            keymap, event->hardware_keycode, GdkModifierType(0), event->group, &plain, nullptr, nullptr, nullptr)) {
        if (const uint32_t code = KeyCodeOf(plain))
            return code;
    }
    return KeyCodeOf(event->keyval);
}

// The character a key gives when no input method took it, for the keys that give
// control characters.
char16_t ControlCharacter(uint32_t code)
{
    switch (code) {
    case kVkBack: return u'\b';
    case kVkTab: return u'\t';
    case kVkReturn: return u'\r';
    case kVkEscape: return u'\x1B';
    default: return 0;
    }
}

void ToOwner(const Mirror& mirror, std::function<void()> function)
{
    PostToOwnerThread(mirror.window, std::move(function));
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
        ToOwner(*mirror, [] { input::MouseGone(); });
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

gboolean OnKey(GtkWidget*, GdkEventKey* event, Mirror* mirror)
{
    const bool down = event->type == GDK_KEY_PRESS;
    const uint32_t code = KeyCodeOf(event);
    if (code)
        ToOwner(*mirror, [code, down] { input::Key(code, down); });
    if (gtk_im_context_filter_keypress(mirror->im, event))
        return TRUE;
    if (down && !mirror->composing) {
        if (const char16_t c = ControlCharacter(code)) {
            const std::u16string text(1, c);
            ToOwner(*mirror, [text] { input::Text(text); });
        }
    }
    return TRUE;
}

gboolean OnFocusIn(GtkWidget*, GdkEventFocus*, Mirror* mirror)
{
    gtk_im_context_focus_in(mirror->im);
    DesktopDisplay::Screen& screen = *mirror->screen;
    ZQ_INPUT_TRACE("x focus in %u (asked %u, shown active %u)", mirror->window, screen.focusAsked, screen.activeShown);
    if (screen.focusAsked && screen.focusAsked != mirror->window)
        return FALSE; // an older focus arriving while ours travels
    // The focus the window manager gave with a click on one of our windows arrives while
    // the program, taking that click, already activated another (a window it opened): the
    // program's choice, which the desktop is told next, wins.
    const uint64_t activations = detail::ActivationCount();
    const WindowId wanted = GetActiveWindow();
    if (wanted && wanted != mirror->window && wanted != screen.activeShown) {
        Mirror* next = screen.MirrorOf(wanted, false);
        if (next && next->shown && gtk_widget_get_mapped(next->widget)) {
            ZQ_INPUT_TRACE("x focus in %u passed over: %u is asked for next", mirror->window, wanted);
            return FALSE;
        }
    }
    screen.focusAsked = 0;
    if (screen.activeShown != mirror->window) {
        const WindowId window = mirror->window;
        screen.activeShown = window;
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
    if (!event->send_event && mirror->screen->managedScreen) {
        // Under a window manager our window sits in its frame: the server's own notices
        // give its place in the frame, and only the manager's (synthetic) ones where on
        // the screen it is. But a resize that leaves the window's corner where it was (a
        // drag of the frame's edge, another program's request) comes in the server's
        // notice alone: a size we did not ask for is the manager's, taken with the
        // window's place on the screen.
        const auto sameSize = [&](const Rect& r) { return r.Width() == at.Width() && r.Height() == at.Height(); };
        if (mirror->layered || sameSize(mirror->rect) || std::any_of(requested.begin(), requested.end(), sameSize))
            return FALSE;
        int x = 0, y = 0;
        gdk_window_get_origin(gtk_widget_get_window(mirror->widget), &x, &y);
        at = { x, y, x + at.Width(), y + at.Height() };
    }
    if (mirror->layered) // its size is that of the picture it presents
        at = { at.left, at.top, at.left + mirror->rect.Width(), at.top + mirror->rect.Height() };
    if (auto echo = std::find(requested.begin(), requested.end(), at); echo != requested.end()) {
        requested.erase(requested.begin(), echo + 1);
        return FALSE;
    }
    if (at == mirror->rect)
        return FALSE;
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

// How opaque a pixel of a layered window must be to stay when no compositor blends it.
constexpr uint32_t kOpaqueEnough = 0x80;

// The picture as it shows without a compositor: its opaque-enough pixels at full
// strength (their colour no longer darkened by their alpha), the rest clear.
std::unique_ptr<Bitmap> Flattened(const Bitmap& picture)
{
    auto flat = std::make_unique<Bitmap>(picture.Width(), picture.Height());
    for (int y = 0; y < picture.Height(); ++y) {
        const uint32_t* from = picture.Row(y);
        uint32_t* to = flat->Row(y);
        for (int x = 0; x < picture.Width(); ++x) {
            const uint32_t pixel = from[x];
            const uint32_t alpha = pixel >> 24;
            if (alpha < kOpaqueEnough) {
                to[x] = 0;
                continue;
            }
            const auto full = [&](int shift) { return std::min(0xFFu, ((pixel >> shift) & 0xFF) * 0xFF / alpha); };
            to[x] = 0xFF00'0000u | full(16) << 16 | full(8) << 8 | full(0);
        }
    }
    return flat;
}

// Copies the picture, placed at `at` in the context's user space, into the context's X
// drawable within its clip, as it is (what the SOURCE operator does): a plain PutImage.
// Painted by cairo, our pixels would reach the server through shared memory segments
// that cairo keeps in a pool of its own, megabytes that stay resident once the drawing
// is done; put this way they cost the socket a copy (a fraction of a millisecond for a
// whole window) and nothing after. False, with nothing drawn, where the context is no
// plain X drawable of a format we write (an image, a scaled or turned context, an
// unusual visual): cairo draws then.
bool PutPixels(cairo_t* cr, const Bitmap& picture, Point at)
{
    cairo_surface_t* target = cairo_get_group_target(cr);
    if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_XLIB)
        return false;
    double scaleX = 0, scaleY = 0, offsetX = 0, offsetY = 0;
    cairo_surface_get_device_scale(target, &scaleX, &scaleY);
    cairo_surface_get_device_offset(target, &offsetX, &offsetY);
    cairo_matrix_t matrix;
    cairo_get_matrix(cr, &matrix);
    const double shiftX = matrix.x0 + offsetX, shiftY = matrix.y0 + offsetY;
    if (scaleX != 1 || scaleY != 1 || matrix.xx != 1 || matrix.yy != 1 || matrix.xy != 0 || matrix.yx != 0
        || shiftX != std::floor(shiftX) || shiftY != std::floor(shiftY))
        return false;
    const int depth = cairo_xlib_surface_get_depth(target);
    const Visual* visual = cairo_xlib_surface_get_visual(target);
    if (!visual || (depth != 24 && depth != 32) || visual->red_mask != 0xFF0000 || visual->green_mask != 0xFF00
        || visual->blue_mask != 0xFF)
        return false;
    cairo_rectangle_list_t* clip = cairo_copy_clip_rectangle_list(cr);
    if (clip->status != CAIRO_STATUS_SUCCESS) {
        cairo_rectangle_list_destroy(clip);
        return false;
    }
    std::vector<Rect> parts;
    const Rect whole { at.x, at.y, at.x + picture.Width(), at.y + picture.Height() };
    for (int i = 0; i < clip->num_rectangles; ++i) {
        const cairo_rectangle_t& r = clip->rectangles[i];
        if (r.x != std::floor(r.x) || r.y != std::floor(r.y) || r.width != std::floor(r.width)
            || r.height != std::floor(r.height)) {
            cairo_rectangle_list_destroy(clip);
            return false; // a clip between pixels blends its edge: cairo's to draw
        }
        const int left = static_cast<int>(r.x), top = static_cast<int>(r.y);
        const Rect part
            = Rect { left, top, left + static_cast<int>(r.width), top + static_cast<int>(r.height) }.Intersect(whole);
        if (!part.IsEmpty())
            parts.push_back(part);
    }
    cairo_rectangle_list_destroy(clip);

    ::Display* display = cairo_xlib_surface_get_display(target);
    const Drawable drawable = cairo_xlib_surface_get_drawable(target);
    XImage image {};
    image.width = picture.Width();
    image.height = picture.Height();
    image.format = ZPixmap;
    image.data = reinterpret_cast<char*>(const_cast<uint32_t*>(picture.Pixels()));
    image.byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
    image.bitmap_unit = 32;
    image.bitmap_bit_order = image.byte_order;
    image.bitmap_pad = 32;
    image.depth = depth;
    image.bytes_per_line = picture.Stride();
    image.bits_per_pixel = 32;
    image.red_mask = visual->red_mask;
    image.green_mask = visual->green_mask;
    image.blue_mask = visual->blue_mask;
    if (!XInitImage(&image))
        return false;
    // What cairo has drawn so far goes first; what we put is news to it.
    cairo_surface_flush(target);
    GC gc = XCreateGC(display, drawable, 0, nullptr);
    const int x = static_cast<int>(shiftX), y = static_cast<int>(shiftY);
    for (const Rect& part : parts)
        XPutImage(display, drawable, gc, &image, part.left - at.x, part.top - at.y, part.left + x, part.top + y,
            static_cast<unsigned>(part.Width()), static_cast<unsigned>(part.Height()));
    XFreeGC(display, gc);
    cairo_surface_mark_dirty(target);
    return true;
}

void Paint(const Mirror& mirror, cairo_t* cr)
{
    if (mirror.layered) {
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
    }
    // Until a layer has drawn, a layered window is clear: a picture put over nothing
    // as it is looks as it would blended.
    bool overNothing = mirror.layered;
    for (const detail::Layer& layer : mirror.layers) {
        if (!layer.picture && !layer.opaque)
            continue; // a layered window that has presented nothing yet
        const Rect clip = layer.clip.Offset(-mirror.rect.left, -mirror.rect.top);
        cairo_save(cr);
        cairo_rectangle(cr, clip.left, clip.top, clip.Width(), clip.Height());
        cairo_clip(cr);
        if (!layer.picture || layer.picture->IsEmpty()) {
            cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_paint(cr);
        } else {
            // Without a compositor a layered window shows its flattened picture, made for
            // the moment: kept, it would double what every such window holds.
            std::unique_ptr<Bitmap> flat;
            if (mirror.drawFlat && layer.picture == mirror.shaped)
                flat = Flattened(*layer.picture);
            const Bitmap& picture = flat ? *flat : *layer.picture;
            const Point at { layer.screen.left - mirror.rect.left, layer.screen.top - mirror.rect.top };
            if (!((layer.opaque || overNothing) && PutPixels(cr, picture, at))) {
                cairo_surface_t* surface = cairo_image_surface_create_for_data(
                    reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(picture.Pixels())), CAIRO_FORMAT_ARGB32,
                    picture.Width(), picture.Height(), picture.Stride());
                cairo_set_operator(cr, layer.opaque ? CAIRO_OPERATOR_SOURCE : CAIRO_OPERATOR_OVER);
                cairo_set_source_surface(cr, surface, at.x, at.y);
                cairo_paint(cr);
                cairo_surface_destroy(surface);
            }
        }
        overNothing = false;
        cairo_restore(cr);
    }
}

gboolean OnDraw(GtkWidget* widget, cairo_t* cr, Mirror* mirror)
{
    Paint(*mirror, cr);
    if (!mirror->drawn) {
        mirror->drawn = true;
        const char* title = gtk_window_get_title(GTK_WINDOW(widget));
        TraceStartup(std::string("first drawn: ") + (title ? title : ""));
        // A window is on the screen: the tray's icons may come now.
        mirror->screen->ReleaseTray();
    }
    return FALSE; // native children (web views) draw after
}

bool SameLayers(const std::vector<detail::Layer>& a, const std::vector<detail::Layer>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const detail::Layer& x, const detail::Layer& y) {
        return x.picture == y.picture && x.screen == y.screen && x.clip == y.clip && x.opaque == y.opaque;
    });
}

// Draws the mirror's picture now rather than on the next frame, so that a window
// presenting often is shown as often. It goes the way GTK draws a window, so that its
// native children (web views) are drawn again over the new picture instead of being
// painted over; while GTK holds the window's updates back, the frame that ends the
// wait draws it.
void DrawNow(Mirror& mirror)
{
    if (!gtk_widget_get_mapped(mirror.widget))
        return;
    GdkWindow* window = gtk_widget_get_window(mirror.widget);
    gdk_window_invalidate_rect(window, nullptr, TRUE);
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gdk_window_process_updates(window, TRUE);
    G_GNUC_END_IGNORE_DEPRECATIONS
}

// A window drawn has brought pages of the font files in (os/gfx/font.h), and the work
// that changed it (a window built, a list filled, a fade's frames) has freed heap memory
// that malloc keeps for reuse, scattered between what stays: a moment after the screen
// changes both are given back, once for every burst of changes, but only once the
// process has gone quiet: pages given back while the work goes on (a login into a huge
// friend list, still filling it) are only taken again at once, and the trim holds the
// heap's locks while it walks it. GTK thread only.
constexpr guint kReleaseDelayMs = 1'000;
// Quiet: the process used less than this share of one processor since the last look.
constexpr int64_t kBusyPercent = 25;
// Busy at this many looks in a row, the memory is given back all the same.
constexpr int kMostLooks = 10;
bool g_releasePending = false;
int64_t g_cpuAtLastLook = 0;
int g_looks = 0;

// The processor time of all our threads, in nanoseconds.
int64_t ProcessCpuNs()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return int64_t { now.tv_sec } * 1'000'000'000 + now.tv_nsec;
}

gboolean ReleaseMemoryOnceQuiet(gpointer)
{
    const int64_t cpu = ProcessCpuNs();
    const int64_t used = cpu - g_cpuAtLastLook;
    g_cpuAtLastLook = cpu;
    if (used * 100 > kBusyPercent * int64_t { kReleaseDelayMs } * 1'000'000 && ++g_looks < kMostLooks)
        return G_SOURCE_CONTINUE;
    g_looks = 0;
    g_releasePending = false;
    ReleaseFontPages();
    // Every arena's free pages, not only the end of the main heap.
    malloc_trim(0);
    return G_SOURCE_REMOVE;
}

void ReleaseMemorySoon()
{
    if (g_releasePending)
        return;
    g_releasePending = true;
    g_cpuAtLastLook = ProcessCpuNs();
    g_timeout_add(kReleaseDelayMs, ReleaseMemoryOnceQuiet, nullptr);
}

// The pixels at least that opaque: the others are cut away or let the mouse through. Rows
// without such a clear pixel, the common case, are found fast and joined into one band.
cairo_region_t* VisibleRegion(const Bitmap& picture, uint32_t leastAlpha)
{
    std::vector<cairo_rectangle_int_t> runs;
    const int width = picture.Width();
    for (int y = 0; y < picture.Height(); ++y) {
        const uint32_t* row = picture.Row(y);
        uint32_t least = 0xFF;
        for (int x = 0; x < width; ++x)
            least = std::min(least, row[x] >> 24);
        if (least >= leastAlpha) {
            cairo_rectangle_int_t* last = runs.empty() ? nullptr : &runs.back();
            if (last && last->x == 0 && last->width == width && last->y + last->height == y)
                ++last->height;
            else
                runs.push_back({ 0, y, width, 1 });
            continue;
        }
        for (int x = 0; x < width;) {
            if ((row[x] >> 24) < leastAlpha) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < width && (row[x] >> 24) >= leastAlpha)
                ++x;
            runs.push_back({ start, y, x - start, 1 });
        }
    }
    return cairo_region_create_rectangles(runs.data(), static_cast<int>(runs.size()));
}

// The window's outline, told to the server directly: GDK does not pass a toplevel's
// new shape on once an earlier one cut it down to nothing (a layered window shown before
// its first picture), and the window would stay invisible.
void SetBoundingShape(GdkWindow* window, const cairo_region_t* region)
{
    const int count = cairo_region_num_rectangles(region);
    std::vector<XRectangle> rects(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        cairo_rectangle_int_t r;
        cairo_region_get_rectangle(region, i, &r);
        rects[static_cast<size_t>(i)] = { static_cast<short>(r.x), static_cast<short>(r.y),
            static_cast<unsigned short>(r.width), static_cast<unsigned short>(r.height) };
    }
    XShapeCombineRectangles(GDK_WINDOW_XDISPLAY(window), GDK_WINDOW_XID(window), ShapeBounding, 0, 0, rects.data(),
        count, ShapeSet, Unsorted);
}

// After the window is mapped: GTK clears a toplevel's shapes when it first maps the
// children inside it.
void UpdateShape(Mirror& mirror, bool mapped)
{
    const std::shared_ptr<Bitmap>& picture = mirror.layers.empty() ? nullptr : mirror.layers.front().picture;
    const bool composited = gdk_screen_is_composited(gtk_widget_get_screen(mirror.widget));
    const bool sameLook = composited == mirror.composited;
    if (!mirror.layered || (picture && picture == mirror.shaped && !mapped && sameLook)
        || (!picture && mirror.shape && !mapped && sameLook))
        return;
    mirror.shaped = picture;
    mirror.composited = composited;
    // Without a compositor nothing blends a soft edge or shadow with what lies behind: the
    // window keeps only its opaque part, drawn flat, and leaves out its shadow.
    mirror.drawFlat = picture && !composited;
    // A layered window that has presented nothing yet shows nothing, and takes no clicks.
    cairo_region_t* region = picture ? VisibleRegion(*picture, composited ? 1 : kOpaqueEnough) : cairo_region_create();
    // A new picture mostly keeps its shape; telling the server again costs it a redraw.
    if (!mapped && mirror.shape && cairo_region_equal(region, mirror.shape)) {
        cairo_region_destroy(region);
        return;
    }
    if (mirror.shape)
        cairo_region_destroy(mirror.shape);
    mirror.shape = region;
    if (input::Tracing()) {
        cairo_rectangle_int_t extents;
        cairo_region_get_extents(region, &extents);
        input::TraceLine("shape %u: %d rects in %dx%d%+d%+d%s", mirror.window, cairo_region_num_rectangles(region),
            extents.width, extents.height, extents.x, extents.y, mapped ? " (mapped)" : "");
    }
    GdkWindow* window = gtk_widget_get_window(mirror.widget);
    // A see-through window (the picture of a drag) takes no input at all.
    auto record = detail::FindWindow(mirror.window);
    if (record && record->mouseTransparent) {
        cairo_region_t* none = cairo_region_create();
        gdk_window_input_shape_combine_region(window, none, 0, 0);
        cairo_region_destroy(none);
    } else {
        gdk_window_input_shape_combine_region(window, region, 0, 0);
    }
    // Without a compositor the transparent pixels cannot be blended: cut them out. With
    // one, the whole window is its outline again.
    if (!composited) {
        SetBoundingShape(window, region);
    } else if (!sameLook) {
        const cairo_rectangle_int_t whole { 0, 0, mirror.rect.Width(), mirror.rect.Height() };
        cairo_region_t* all = cairo_region_create_rectangle(&whole);
        SetBoundingShape(window, all);
        cairo_region_destroy(all);
    }
}

// An opaque window's region: its outline and where it takes the mouse. After the window
// is mapped again too, since GTK clears a toplevel's shapes then.
void UpdateRegion(Mirror& mirror, const std::shared_ptr<const std::vector<Rect>>& region, bool mapped)
{
    if (mirror.layered || (region == mirror.region && !mapped))
        return;
    mirror.region = region;
    GdkWindow* window = gtk_widget_get_window(mirror.widget);
    if (!window)
        return;
    if (!region) {
        gdk_window_shape_combine_region(window, nullptr, 0, 0);
        gdk_window_input_shape_combine_region(window, nullptr, 0, 0);
        return;
    }
    std::vector<cairo_rectangle_int_t> rects;
    for (const Rect& r : *region)
        if (!r.IsEmpty())
            rects.push_back({ r.left, r.top, r.Width(), r.Height() });
    cairo_region_t* shape = cairo_region_create_rectangles(rects.data(), static_cast<int>(rects.size()));
    gdk_window_input_shape_combine_region(window, shape, 0, 0);
    SetBoundingShape(window, shape);
    cairo_region_destroy(shape);
}

// Files dragged from other programs.
constexpr const char* kUriList = "text/uri-list";

// Local files only: a web address is no file to take.
std::vector<std::u16string> PathsOf(GtkSelectionData* data)
{
    std::vector<std::u16string> paths;
    if (gchar** uris = gtk_selection_data_get_uris(data)) {
        for (gchar** uri = uris; *uri; ++uri) {
            if (gchar* path = g_filename_from_uri(*uri, nullptr, nullptr)) {
                paths.push_back(Utf8ToUtf16(path));
                g_free(path);
            }
        }
        g_strfreev(uris);
    }
    return paths;
}

void ForgetDrag(Mirror& mirror)
{
    mirror.drag = nullptr;
    mirror.dragPaths.reset();
    mirror.dropping = false;
}

// The files go to the window under the point, on its owner's thread (kMsgDropFiles, or
// the last step of a drag of a file list).
void FinishDrop(Mirror& mirror, GdkDragContext* context, Point at, std::vector<std::u16string> paths, guint time)
{
    const bool taken = !paths.empty() && DropTargetAt(at);
    ToOwner(mirror, [at, paths = std::move(paths)] { input::DropFiles(at, paths); });
    gtk_drag_finish(context, taken, FALSE, time);
    ForgetDrag(mirror);
}

gboolean OnDragMotion(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time, Mirror* mirror)
{
    const Point at { mirror->rect.left + x, mirror->rect.top + y };
    mirror->dragAt = at;
    if (mirror->drag != context) {
        // A new drag here: its files are asked for once, and the windows hear of it
        // when they arrive.
        ForgetDrag(*mirror);
        mirror->drag = context;
        gtk_drag_get_data(widget, context, gdk_atom_intern_static_string(kUriList), time);
    } else if (mirror->dragPaths && !mirror->dragPaths->empty()) {
        const uint64_t step = NextOutsideDragStep();
        ToOwner(*mirror, [step, at, paths = *mirror->dragPaths] { OutsideDragOver(step, at, paths); });
    }
    // Until the files are known, a window that takes files says yes.
    const bool files = !mirror->dragPaths || !mirror->dragPaths->empty();
    gdk_drag_status(context, files && DropTargetAt(at) ? GDK_ACTION_COPY : GdkDragAction(0), time);
    return TRUE;
}

gboolean CheckDragGone(gpointer data)
{
    auto* mirror = static_cast<Mirror*>(data);
    mirror->pendingDragLeave = 0;
    if (!mirror->dropping) {
        const uint64_t step = mirror->dragLeaveStep;
        ToOwner(*mirror, [step] { OutsideDragLeave(step); });
        ForgetDrag(*mirror);
    }
    return G_SOURCE_REMOVE;
}

// GTK says leave before a drop too: the windows hear it only when no drop follows.
void OnDragLeave(GtkWidget*, GdkDragContext*, guint, Mirror* mirror)
{
    mirror->dragLeaveStep = NextOutsideDragStep();
    if (!mirror->pendingDragLeave)
        mirror->pendingDragLeave = g_idle_add(CheckDragGone, mirror);
}

gboolean OnDragDrop(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time, Mirror* mirror)
{
    if (mirror->pendingDragLeave) {
        g_source_remove(mirror->pendingDragLeave);
        mirror->pendingDragLeave = 0;
    }
    mirror->dragAt = { mirror->rect.left + x, mirror->rect.top + y };
    if (mirror->drag == context && mirror->dragPaths) {
        FinishDrop(*mirror, context, mirror->dragAt, *mirror->dragPaths, time);
        return TRUE;
    }
    mirror->dropping = true;
    // The files were asked for already, unless the drop is the first we hear of it.
    if (mirror->drag != context) {
        mirror->drag = context;
        gtk_drag_get_data(widget, context, gdk_atom_intern_static_string(kUriList), time);
    }
    return TRUE;
}

void OnDragData(
    GtkWidget*, GdkDragContext* context, gint, gint, GtkSelectionData* data, guint, guint time, Mirror* mirror)
{
    if (mirror->drag != context)
        return; // a drag that went away meanwhile
    std::vector<std::u16string> paths = PathsOf(data);
    const Point at = mirror->dragAt;
    if (mirror->dropping) {
        FinishDrop(*mirror, context, at, std::move(paths), time);
        return;
    }
    // Asked for while the files pass over: the windows hear of them from now on.
    mirror->dragPaths = paths;
    if (!paths.empty()) {
        const uint64_t step = NextOutsideDragStep();
        ToOwner(*mirror, [step, at, paths = std::move(paths)] { OutsideDragOver(step, at, paths); });
    }
}

// The input method of a top-level window.
void OnImCommit(GtkIMContext*, const gchar* text, Mirror* mirror)
{
    const std::u16string committed = Utf8ToUtf16(text);
    if (mirror->composing) {
        mirror->composing = false;
        ToOwner(*mirror, [committed] { input::ImeCommit(committed); });
    } else {
        ToOwner(*mirror, [committed] { input::Text(committed); });
    }
}

void OnImPreeditChanged(GtkIMContext* im, Mirror* mirror)
{
    gchar* preedit = nullptr;
    gtk_im_context_get_preedit_string(im, &preedit, nullptr, nullptr);
    const std::u16string text = Utf8ToUtf16(preedit ? preedit : "");
    g_free(preedit);
    if (text.empty() && !mirror->composing)
        return;
    const bool start = !mirror->composing;
    mirror->composing = true;
    // The character being composed sits at the caret until it is committed.
    ToOwner(*mirror, [start, text] {
        if (start)
            input::ImeStart();
        input::ImeCompose(text, true);
    });
}

void OnImPreeditEnd(GtkIMContext*, Mirror* mirror)
{
    if (!mirror->composing)
        return;
    mirror->composing = false;
    ToOwner(*mirror, [] { input::ImeEnd(); });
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
    g_signal_connect(widget, "draw", G_CALLBACK(OnDraw), m);
    g_signal_connect(widget, "button-press-event", G_CALLBACK(OnButton), m);
    g_signal_connect(widget, "button-release-event", G_CALLBACK(OnButton), m);
    g_signal_connect(widget, "motion-notify-event", G_CALLBACK(OnMotion), m);
    g_signal_connect(widget, "scroll-event", G_CALLBACK(OnScroll), m);
    g_signal_connect(widget, "enter-notify-event", G_CALLBACK(OnEnter), m);
    g_signal_connect(widget, "leave-notify-event", G_CALLBACK(OnLeave), m);
    g_signal_connect(widget, "key-press-event", G_CALLBACK(OnKey), m);
    g_signal_connect(widget, "key-release-event", G_CALLBACK(OnKey), m);
    g_signal_connect(widget, "focus-in-event", G_CALLBACK(OnFocusIn), m);
    g_signal_connect(widget, "focus-out-event", G_CALLBACK(OnFocusOut), m);
    g_signal_connect(widget, "delete-event", G_CALLBACK(OnDelete), m);
    g_signal_connect(widget, "window-state-event", G_CALLBACK(OnWindowState), m);
    g_signal_connect(widget, "configure-event", G_CALLBACK(OnConfigure), m);
    g_signal_connect(widget, "map-event", G_CALLBACK(OnMapped), m);

    static const GtkTargetEntry kTargets[] = { { const_cast<gchar*>(kUriList), 0, 0 } };
    gtk_drag_dest_set(widget, GtkDestDefaults(0), kTargets, 1, GdkDragAction(GDK_ACTION_COPY | GDK_ACTION_MOVE));
    g_signal_connect(widget, "drag-motion", G_CALLBACK(OnDragMotion), m);
    g_signal_connect(widget, "drag-leave", G_CALLBACK(OnDragLeave), m);
    g_signal_connect(widget, "drag-drop", G_CALLBACK(OnDragDrop), m);
    g_signal_connect(widget, "drag-data-received", G_CALLBACK(OnDragData), m);

    gtk_widget_realize(widget);
    m->im = screen.options.makeImContext ? screen.options.makeImContext() : gtk_im_multicontext_new();
    gtk_im_context_set_client_window(m->im, gtk_widget_get_window(widget));
    gtk_im_context_set_use_preedit(m->im, TRUE);
    g_object_set(
        m->im, "input-purpose", ImeIsNativeMode() ? GTK_INPUT_PURPOSE_FREE_FORM : GTK_INPUT_PURPOSE_PASSWORD, nullptr);
    g_signal_connect(m->im, "commit", G_CALLBACK(OnImCommit), m);
    g_signal_connect(m->im, "preedit-changed", G_CALLBACK(OnImPreeditChanged), m);
    g_signal_connect(m->im, "preedit-end", G_CALLBACK(OnImPreeditEnd), m);
    screen.ApplyCursor(*m);
    screen.mirrors[window] = std::move(mirror);
    return m;
}

} // namespace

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
    if (!make)
        return nullptr;
    const WindowView view = ReadWindow(window);
    if (!view.exists)
        return nullptr;
    MakeMirror(*this, window, view.layered);
    Sync(window);
    return mirrors[window].get();
}

void DesktopDisplay::Screen::DestroyMirror(WindowId window)
{
    auto it = mirrors.find(window);
    if (it == mirrors.end())
        return;
    std::unique_ptr<Mirror> mirror = std::move(it->second);
    mirrors.erase(it);
    std::erase(stacking, window);
    if (focusAsked == window)
        focusAsked = 0;
    if (activeShown == window)
        activeShown = 0;
    g_signal_handlers_disconnect_by_data(mirror->im, mirror.get());
    gtk_im_context_set_client_window(mirror->im, nullptr);
    g_object_unref(mirror->im);
    if (mirror->pendingLeave)
        g_source_remove(mirror->pendingLeave);
    if (mirror->pendingDragLeave)
        g_source_remove(mirror->pendingDragLeave);
    g_signal_handlers_disconnect_by_data(mirror->widget, mirror.get());
    gtk_widget_destroy(mirror->widget);
    if (mirror->shape)
        cairo_region_destroy(mirror->shape);
}

void DesktopDisplay::Screen::Sync(WindowId window)
{
    const WindowView view = ReadWindow(window);
    if (!view.exists) {
        DestroyMirror(window);
        return;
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
        mirror->rect = view.rect;
        if (mirror->requested.size() >= kMaxRequestedMoves)
            mirror->requested.erase(mirror->requested.begin());
        mirror->requested.push_back(view.rect);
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
    mirror->layers = view.layers;

    bool mapped = false;
    if (show && !mirror->shown) {
        mirror->shown = true;
        mapped = true;
        ZQ_INPUT_TRACE("show %u \"%s\" at %d,%d %dx%d (x 0x%lx)", window, title.c_str(), view.rect.left, view.rect.top,
            view.rect.Width(), view.rect.Height(), GDK_WINDOW_XID(gtk_widget_get_window(mirror->widget)));
        gtk_widget_show(mirror->widget);
    } else if (!show && mirror->shown) {
        mirror->shown = false;
        ZQ_INPUT_TRACE("hide %u \"%s\"", window, title.c_str());
        gtk_widget_hide(mirror->widget);
        std::erase(stacking, window);
        if (focusAsked == window)
            focusAsked = 0;
    }
    if (show && managed && view.minimized != mirror->iconified) {
        mirror->iconified = view.minimized;
        if (view.minimized)
            gtk_window_iconify(gtkWindow);
        else
            gtk_window_deiconify(gtkWindow);
    }
    UpdateShape(*mirror, mapped);
    UpdateRegion(*mirror, view.region, mapped);
    if (pictureChanged || mapped) {
        DrawNow(*mirror);
        ReleaseMemorySoon();
    }
}

void DesktopDisplay::Screen::CompositingChanged()
{
    composited = gdk_screen_is_composited(gdk_screen_get_default());
    for (const auto& [window, mirror] : mirrors) {
        if (!mirror->layered || !mirror->shown)
            continue;
        UpdateShape(*mirror, false);
        DrawNow(*mirror);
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

void DesktopDisplay::ImeModeChanged(bool native)
{
    auto screen = m_screen;
    gtk::RunOnGtkThread([screen, native] {
        // Alphanumeric input: input methods leave password fields to plain keys.
        for (const auto& [window, mirror] : screen->mirrors)
            g_object_set(mirror->im, "input-purpose", native ? GTK_INPUT_PURPOSE_FREE_FORM : GTK_INPUT_PURPOSE_PASSWORD,
                nullptr);
    });
}

void DesktopDisplay::ImeCaretMoved(WindowId window, const Rect& caret)
{
    const WindowId top = detail::TopLevelOf(window);
    auto screen = m_screen;
    gtk::RunOnGtkThread([screen, top, caret] {
        Mirror* mirror = screen->MirrorOf(top, false);
        if (!mirror)
            return;
        const Rect at = caret.Offset(-mirror->rect.left, -mirror->rect.top);
        const GdkRectangle area { at.left, at.top, std::max(at.Width(), 1), std::max(at.Height(), 1) };
        gtk_im_context_set_cursor_location(mirror->im, &area);
    });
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
