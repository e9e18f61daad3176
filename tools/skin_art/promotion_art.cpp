// The banners of the portal's promotions that the demo's local portal host serves: a
// card in two colours with soft circles, a headline, a line under it and a small tag in
// the corner (resources/portal/pictures.xml).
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

void AddStop(cairo_pattern_t* pattern, double offset, os::Argb c)
{
    cairo_pattern_add_color_stop_rgba(
        pattern, offset, os::RedOf(c) / 255.0, os::GreenOf(c) / 255.0, os::BlueOf(c) / 255.0, os::AlphaOf(c) / 255.0);
}

} // namespace

os::Bitmap Banner(ArtSpec& spec)
{
    const int width = spec.Int("width", 236);
    const int height = spec.Int("height", 172);
    const double radius = spec.Number("radius", 0);
    const os::Argb from = spec.Color("from", "accent");
    const os::Argb to = spec.Color("to", "accent");
    const os::Argb ink = spec.Color("ink", "on_accent");
    const std::string title = spec.Text("title");
    const std::string line = spec.Text("line");
    const std::string tag = spec.Text("tag");
    const int titleSize = spec.Int("title_size", 18);
    if (title.empty()) {
        spec.Fail("a banner shows a headline");
        return {};
    }
    if (width < 64 || height < 48) {
        spec.Fail("a banner is at least 64 x 48");
        return {};
    }
    os::Bitmap bitmap(width, height);
    {
        cairo_t* cr = cairo_create(bitmap.Surface());
        RoundedRectPath(cr, 0, 0, width, height, radius);
        cairo_pattern_t* fill = cairo_pattern_create_linear(0, 0, width, height);
        AddStop(fill, 0, from);
        AddStop(fill, 1, to);
        cairo_set_source(cr, fill);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(fill);
        // Soft circles, clipped to the card.
        cairo_clip(cr);
        const struct {
            double x, y, r, alpha;
        } circles[] = { { 0.86, 0.18, 0.34, 0.16 }, { 0.70, 0.95, 0.28, 0.12 }, { 0.08, 0.92, 0.18, 0.10 } };
        for (const auto& c : circles) {
            cairo_arc(cr, c.x * width, c.y * height, c.r * std::min(width, height), 0, 2 * std::numbers::pi);
            SetSourceArgb(cr, (ink & 0x00FFFFFF) | (static_cast<os::Argb>(c.alpha * 255) << 24));
            cairo_fill(cr);
        }
        if (!tag.empty()) {
            RoundedRectPath(cr, 12, 12, 8.0 * static_cast<double>(os::Utf8ToUtf16(tag).size()) + 20, 20, 10);
            SetSourceArgb(cr, (ink & 0x00FFFFFF) | 0x38000000);
            cairo_fill(cr);
        }
        cairo_destroy(cr);
        cairo_surface_flush(bitmap.Surface());
    }
    os::Graphics graphics(bitmap);
    os::StringFormat format;
    format.flags = os::StringFormatFlagsNoClip;
    format.lineAlignment = os::StringAlignment::Near;
    format.alignment = os::StringAlignment::Near;
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    if (!tag.empty())
        graphics.DrawString(os::Utf8ToUtf16(tag), os::Font(kFace, 10, os::FontStyleBold), os::RectF(22, 15, w - 24, 16),
            format, os::Brush(ink));
    const float top = h * 0.38f;
    graphics.DrawString(os::Utf8ToUtf16(title), os::Font(kFace, static_cast<float>(titleSize), os::FontStyleBold),
        os::RectF(16, top, w - 32, h - top), format, os::Brush(ink));
    if (!line.empty())
        graphics.DrawString(os::Utf8ToUtf16(line), os::Font(kFace, 11),
            os::RectF(16, top + static_cast<float>(titleSize) * 1.9f, w - 32, h), format,
            os::Brush((ink & 0x00FFFFFF) | 0xE0000000));
    cairo_surface_flush(bitmap.Surface());
    return bitmap;
}
