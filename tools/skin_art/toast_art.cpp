// The game toasts' pictures of each game: the band across the top of the toast's card in
// the game's colour, with the game's mark and title on it, on an otherwise clear picture
// of the whole toast (the toast draws it over its card, rising from below).
#include "os/gfx/font.h"
#include "os/gfx/graphics.h"
#include "os/text/encoding.h"
#include "tools/skin_art/art.h"
#include "tools/skin_art/recipes.h"

#include <cairo.h>

#include <cmath>
#include <numbers>

namespace {

constexpr char16_t kFace[] = u"돋움";

// A path with rounded top corners and square bottom ones.
void TopRoundedPath(cairo_t* cr, double x, double y, double w, double h, double r)
{
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -std::numbers::pi / 2, 0);
    cairo_line_to(cr, x + w, y + h);
    cairo_line_to(cr, x, y + h);
    cairo_arc(cr, x + r, y + r, r, std::numbers::pi, 3 * std::numbers::pi / 2);
    cairo_close_path(cr);
}

} // namespace

os::Bitmap ToastBand(ArtSpec& spec)
{
    const int width = spec.Int("width", 250);
    const int height = spec.Int("height", 112);
    const int margin = spec.Int("margin", 8);
    const int band = spec.Int("band", 26);
    const double radius = spec.Number("radius", 8);
    const os::Argb color = spec.Color("color", "accent");
    const os::Argb ink = spec.Color("ink", "on_accent");
    const std::string title = spec.Text("title");
    const std::string mark = spec.Text("mark");
    if (title.empty() || mark.empty()) {
        spec.Fail("a toast band shows the game's mark and title");
        return {};
    }
    if (width <= 2 * margin || height < margin + band) {
        spec.Fail("the band does not fit inside the margins");
        return {};
    }
    os::Bitmap bitmap(width, height);
    {
        cairo_t* cr = cairo_create(bitmap.Surface());
        TopRoundedPath(cr, margin, margin, width - 2 * margin, band, radius);
        SetSourceArgb(cr, color);
        cairo_fill(cr);
        // The mark on a lighter chip at the band's left.
        const double chip = band - 8;
        RoundedRectPath(cr, margin + 6, margin + 4, chip, chip, chip * 0.3);
        SetSourceArgb(cr, (ink & 0x00FFFFFF) | 0x40000000);
        cairo_fill(cr);
        cairo_destroy(cr);
        cairo_surface_flush(bitmap.Surface());
    }
    os::Graphics graphics(bitmap);
    os::StringFormat format;
    format.flags = os::StringFormatFlagsNoWrap | os::StringFormatFlagsNoClip;
    format.lineAlignment = os::StringAlignment::Center;
    format.alignment = os::StringAlignment::Center;
    const float chip = static_cast<float>(band - 8);
    graphics.DrawString(os::Utf8ToUtf16(mark), os::Font(kFace, 11, os::FontStyleBold),
        os::RectF(static_cast<float>(margin + 6), static_cast<float>(margin + 4), chip, chip), format, os::Brush(ink));
    format.alignment = os::StringAlignment::Near;
    graphics.DrawString(os::Utf8ToUtf16(title), os::Font(kFace, 12, os::FontStyleBold),
        os::RectF(static_cast<float>(margin + 12) + chip, static_cast<float>(margin), 160, static_cast<float>(band)),
        format, os::Brush(ink));
    cairo_surface_flush(bitmap.Surface());
    return bitmap;
}
