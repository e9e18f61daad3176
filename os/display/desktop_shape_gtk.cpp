// The shapes of the mirrors: the visible pixels of a layered window as its outline and
// where it takes the mouse, and the region an opaque window is given.

#include "os/display/desktop_mirror_gtk.h"
#include "os/gfx/bitmap.h"
#include "os/ui/input.h"
#include "os/ui/input_trace.h"
#include "os/ui/window_registry.h"

#include <X11/Xlib.h>
#include <X11/extensions/shape.h>
#include <gdk/gdkx.h>
#undef CursorShape // X's, not ours

namespace os {

namespace {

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

// Whether the pixels of the two pictures of one size are on the same side of the
// threshold within the parts.
bool SameOutline(const Bitmap& a, const Bitmap& b, const detail::Damage& parts, uint32_t leastAlpha)
{
    if (parts.whole || a.Width() != b.Width() || a.Height() != b.Height())
        return false;
    const Rect all { 0, 0, a.Width(), a.Height() };
    for (const Rect& rect : parts.rects) {
        const Rect part = rect.Intersect(all);
        for (int y = part.top; y < part.bottom; ++y) {
            const uint32_t* rowA = a.Row(y);
            const uint32_t* rowB = b.Row(y);
            for (int x = part.left; x < part.right; ++x)
                if (((rowA[x] >> 24) >= leastAlpha) != ((rowB[x] >> 24) >= leastAlpha))
                    return false;
        }
    }
    return true;
}

} // namespace

// After the window is mapped: GTK clears a toplevel's shapes when it first maps the
// children inside it.
void UpdateShape(Mirror& mirror, bool mapped, const detail::Damage& changed)
{
    const std::shared_ptr<Bitmap>& picture = mirror.layers.empty() ? nullptr : mirror.layers.front().picture;
    const bool composited = gdk_screen_is_composited(gtk_widget_get_screen(mirror.widget));
    const bool sameLook = composited == mirror.composited;
    if (!mirror.layered || (picture && picture == mirror.shaped && !mapped && sameLook)
        || (!picture && mirror.shape && !mapped && sameLook))
        return;
    // A new picture whose changed parts keep its outline keeps the shape: only those
    // parts are looked at, not the whole picture.
    if (picture && mirror.shaped && mirror.shape && !mapped && sameLook
        && SameOutline(*picture, *mirror.shaped, changed, composited ? 1 : kOpaqueEnough)) {
        mirror.shaped = picture;
        return;
    }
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

} // namespace os
