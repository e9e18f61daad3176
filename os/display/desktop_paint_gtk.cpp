// Painting a mirror: its layers' pixels put into the X window, flattened where no
// compositor blends them, and the memory given back once the drawing has gone quiet.

#include "os/base/startup_trace.h"
#include "os/display/desktop_mirror_gtk.h"
#include "os/gfx/bitmap.h"
#include "os/gfx/font.h"
#include "os/ui/window_registry.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo-xlib.h>
#include <gdk/gdkx.h>
#undef CursorShape // X's, not ours

#include <algorithm>
#include <bit>
#include <cmath>
#include <ctime>
#include <malloc.h>
#include <utility>

namespace os {

namespace {

// Whether every pixel of the part is opaque: then it shows as it is, flattened or not.
bool Opaque(const Bitmap& picture, const Rect& part)
{
    for (int y = part.top; y < part.bottom; ++y) {
        const uint32_t* row = picture.Row(y);
        uint32_t all = 0xFF00'0000u;
        for (int x = part.left; x < part.right; ++x)
            all &= row[x];
        if ((all >> 24) != 0xFF)
            return false;
    }
    return true;
}

// A part of the picture as it shows without a compositor: its opaque-enough pixels at
// full strength (their colour no longer darkened by their alpha), the rest clear.
std::unique_ptr<Bitmap> Flattened(const Bitmap& picture, const Rect& part)
{
    auto flat = std::make_unique<Bitmap>(part.Width(), part.Height());
    for (int y = 0; y < part.Height(); ++y) {
        const uint32_t* from = picture.Row(part.top + y) + part.left;
        uint32_t* to = flat->Row(y);
        for (int x = 0; x < part.Width(); ++x) {
            const uint32_t pixel = from[x];
            const uint32_t alpha = pixel >> 24;
            if (alpha == 0xFF) {
                to[x] = pixel; // most are: nothing to divide
                continue;
            }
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
    // A layered window is clear where its picture does not reach (a window that has
    // presented nothing yet); the picture itself replaces what was there.
    const detail::Layer* first = mirror.layers.empty() ? nullptr : &mirror.layers.front();
    const bool covered
        = first && first->picture && !first->picture->IsEmpty() && first->clip.Intersect(mirror.rect) == mirror.rect;
    if (mirror.layered && !covered) {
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
            // the moment and for the part drawn: kept, it would double what every such
            // window holds.
            std::unique_ptr<Bitmap> flat;
            Point at { layer.screen.left - mirror.rect.left, layer.screen.top - mirror.rect.top };
            if (mirror.drawFlat && layer.picture == mirror.shaped) {
                double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
                cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
                const Rect part
                    = Rect { static_cast<int>(std::floor(x1)) - at.x, static_cast<int>(std::floor(y1)) - at.y,
                          static_cast<int>(std::ceil(x2)) - at.x, static_cast<int>(std::ceil(y2)) - at.y }
                          .Intersect({ 0, 0, layer.picture->Width(), layer.picture->Height() });
                if (part.IsEmpty()) {
                    cairo_restore(cr);
                    overNothing = false;
                    continue;
                }
                // Most parts are opaque through (a row of a list): put as they are.
                if (!Opaque(*layer.picture, part)) {
                    flat = Flattened(*layer.picture, part);
                    at = { at.x + part.left, at.y + part.top };
                }
            }
            const Bitmap& picture = flat ? *flat : *layer.picture;
            if (!((layer.opaque || overNothing) && PutPixels(cr, picture, at))) {
                cairo_surface_t* surface = cairo_image_surface_create_for_data(
                    reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(picture.Pixels())), CAIRO_FORMAT_ARGB32,
                    picture.Width(), picture.Height(), picture.Stride());
                cairo_set_operator(cr, layer.opaque || overNothing ? CAIRO_OPERATOR_SOURCE : CAIRO_OPERATOR_OVER);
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

} // namespace

void ConnectDraw(GtkWidget* widget, Mirror* m)
{
    g_signal_connect(widget, "draw", G_CALLBACK(OnDraw), m);
}

bool SameLayers(const std::vector<detail::Layer>& a, const std::vector<detail::Layer>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const detail::Layer& x, const detail::Layer& y) {
        return x.picture == y.picture && x.screen == y.screen && x.clip == y.clip && x.opaque == y.opaque;
    });
}

detail::Damage ChangedArea(
    const std::vector<detail::Layer>& before, const std::vector<detail::Layer>& after, const Rect& place)
{
    detail::Damage changed;
    const bool sameFrame
        = std::equal(before.begin(), before.end(), after.begin(), after.end(), [](const auto& x, const auto& y) {
              const auto size = [](const std::shared_ptr<Bitmap>& p) {
                  return p ? std::pair(p->Width(), p->Height()) : std::pair(-1, -1);
              };
              return x.screen == y.screen && x.clip == y.clip && x.opaque == y.opaque
                  && size(x.picture) == size(y.picture);
          });
    if (!sameFrame) {
        changed.AddAll();
        return changed;
    }
    for (size_t i = 0; i < after.size() && !changed.whole; ++i) {
        const detail::Layer& layer = after[i];
        if (layer.picture == before[i].picture)
            continue;
        if (layer.damage.whole) {
            changed.Add(layer.clip.Offset(-place.left, -place.top));
            continue;
        }
        for (const Rect& rect : layer.damage.rects)
            changed.Add(rect.Intersect(layer.clip).Offset(-place.left, -place.top));
    }
    return changed;
}

namespace {

// Puts the parts of a window without native children straight into its X window: GTK's
// frame (a double buffer of the area, its signals, the copy back) would cost more than
// the pixels. What the parts show is put whole, so nothing shows half drawn. False where
// GTK must draw: native children to draw over the picture, a scaled window.
bool DrawPartsDirectly(Mirror& mirror, const detail::Damage& area)
{
    GdkWindow* window = gtk_widget_get_window(mirror.widget);
    if (area.whole || !GDK_IS_X11_WINDOW(window) || gdk_window_get_scale_factor(window) != 1)
        return false;
    GList* children = gtk_container_get_children(GTK_CONTAINER(mirror.container));
    g_list_free(children);
    if (children)
        return false;
    // Kept for the window's next parts: a window that presents often (a list whose rows
    // change) does not make it anew each time.
    const Window xid = GDK_WINDOW_XID(window);
    if (mirror.direct && mirror.directFor != xid)
        ForgetDirectSurface(mirror);
    if (!mirror.direct) {
        mirror.direct = cairo_xlib_surface_create(GDK_WINDOW_XDISPLAY(window), xid,
            gdk_x11_visual_get_xvisual(gdk_window_get_visual(window)), gdk_window_get_width(window),
            gdk_window_get_height(window));
        mirror.directFor = xid;
    } else {
        cairo_xlib_surface_set_size(mirror.direct, gdk_window_get_width(window), gdk_window_get_height(window));
    }
    cairo_t* cr = cairo_create(mirror.direct);
    for (const Rect& rect : area.rects)
        cairo_rectangle(cr, rect.left, rect.top, rect.Width(), rect.Height());
    cairo_clip(cr);
    Paint(mirror, cr);
    cairo_destroy(cr);
    cairo_surface_flush(mirror.direct);
    return true;
}

} // namespace

void ForgetDirectSurface(Mirror& mirror)
{
    if (!mirror.direct)
        return;
    cairo_surface_finish(mirror.direct);
    cairo_surface_destroy(std::exchange(mirror.direct, nullptr));
    mirror.directFor = 0;
}

// Draws the mirror's picture now rather than on the next frame, so that a window
// presenting often is shown as often; only the area that changed, which is all that
// reaches the server. A whole window goes the way GTK draws a window, so that its native
// children (web views) are drawn again over the new picture instead of being painted
// over; while GTK holds the window's updates back, the frame that ends the wait draws it.
void DrawNow(Mirror& mirror, const detail::Damage& area)
{
    if (!gtk_widget_get_mapped(mirror.widget) || area.IsEmpty())
        return;
    if (mirror.drawn && DrawPartsDirectly(mirror, area))
        return;
    GdkWindow* window = gtk_widget_get_window(mirror.widget);
    if (area.whole) {
        gdk_window_invalidate_rect(window, nullptr, TRUE);
    } else {
        cairo_region_t* region = cairo_region_create();
        for (const Rect& rect : area.rects) {
            const cairo_rectangle_int_t r { rect.left, rect.top, rect.Width(), rect.Height() };
            cairo_region_union_rectangle(region, &r);
        }
        gdk_window_invalidate_region(window, region, TRUE);
        cairo_region_destroy(region);
    }
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gdk_window_process_updates(window, TRUE);
    G_GNUC_END_IGNORE_DEPRECATIONS
}

namespace {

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
    // The pictures kept to draw the next paint into: made anew by the next burst.
    detail::ReleaseSparePictures();
    ReleaseFontPages();
    // Every arena's free pages, not only the end of the main heap.
    malloc_trim(0);
    return G_SOURCE_REMOVE;
}

} // namespace

void ReleaseMemorySoon()
{
    if (g_releasePending)
        return;
    g_releasePending = true;
    g_cpuAtLastLook = ProcessCpuNs();
    g_timeout_add(kReleaseDelayMs, ReleaseMemoryOnceQuiet, nullptr);
}

} // namespace os
