// The game selector's pictures: each game is a rounded tile in the game's colour with
// its mark (a letter or two) on it. The icon strip shows the tile at rest in its middle
// cell and sliding out towards either side in the cells around it; the logo shows the
// tile with the game's name, for when the mouse rests on the selector. The greyed forms
// are the same pictures without colour, for while the user is logged out.
#include "os/gfx/font.h"
#include "os/gfx/graphics.h"
#include "os/text/encoding.h"
#include "tools/skin_art/art.h"
#include "tools/skin_art/recipes.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr char16_t kFace[] = u"돋움";
constexpr int kCell = 76;
constexpr int kCells = 7;
constexpr int kRestCell = 3;
// How far the tile has slid, and how much it has faded, one cell from rest.
constexpr double kSlidePerCell = 19;
constexpr double kFadePerCell = 0.22;

os::Argb Lighter(os::Argb c, double f)
{
    const auto ch = [&](int v) { return static_cast<uint32_t>(std::lround(v + (255 - v) * f)); };
    return (c & 0xFF000000) | ch(os::RedOf(c)) << 16 | ch(os::GreenOf(c)) << 8 | ch(os::BlueOf(c));
}

// The tile, centred at (cx, cy), clipped to the cell that starts at cellX.
void Tile(os::Bitmap& bitmap, int cellX, double cx, double cy, double size, os::Argb color, double alpha)
{
    cairo_t* cr = cairo_create(bitmap.Surface());
    cairo_rectangle(cr, cellX, 0, kCell, kCell);
    cairo_clip(cr);
    const double x = cx - size / 2;
    const double y = cy - size / 2;
    RoundedRectPath(cr, x, y, size, size, size * 0.26);
    // A little light from above, so the tile does not look pasted on.
    cairo_pattern_t* light = cairo_pattern_create_linear(0, y, 0, y + size);
    const os::Argb top = Lighter(color, 0.18);
    cairo_pattern_add_color_stop_rgba(
        light, 0, os::RedOf(top) / 255.0, os::GreenOf(top) / 255.0, os::BlueOf(top) / 255.0, alpha);
    cairo_pattern_add_color_stop_rgba(
        light, 1, os::RedOf(color) / 255.0, os::GreenOf(color) / 255.0, os::BlueOf(color) / 255.0, alpha);
    cairo_set_source(cr, light);
    cairo_fill(cr);
    cairo_pattern_destroy(light);
    cairo_destroy(cr);
    cairo_surface_flush(bitmap.Surface());
}

// Lines of text centred on the tile, clipped to the cell.
void Lines(os::Bitmap& bitmap, int cellX, double cx, double cy, const std::vector<std::string>& lines, float size,
    os::Argb ink)
{
    os::Graphics graphics(bitmap);
    graphics.IntersectClip(os::RectF(cellX, 0, kCell, kCell));
    os::StringFormat format;
    format.flags = os::StringFormatFlagsNoWrap | os::StringFormatFlagsNoClip;
    format.alignment = os::StringAlignment::Center;
    format.lineAlignment = os::StringAlignment::Center;
    const double lineHeight = size * 1.25;
    const double first = cy - lineHeight * (static_cast<double>(lines.size()) - 1) / 2;
    for (size_t i = 0; i < lines.size(); ++i) {
        const double y = first + lineHeight * static_cast<double>(i);
        graphics.DrawString(os::Utf8ToUtf16(lines[i]), os::Font(kFace, size, os::FontStyleBold),
            os::RectF(static_cast<float>(cx - kCell), static_cast<float>(y - lineHeight / 2), 2 * kCell,
                static_cast<float>(lineHeight)),
            format, os::Brush(ink));
    }
    cairo_surface_flush(bitmap.Surface());
}

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines(1);
    for (char c : text) {
        if (c == '|')
            lines.emplace_back();
        else
            lines.back() += c;
    }
    return lines;
}

// Colour drained from every pixel and the result lightened, as disabled pictures look.
void Grey(os::Bitmap& bitmap)
{
    for (int y = 0; y < bitmap.Height(); ++y) {
        uint32_t* row = bitmap.Row(y);
        for (int x = 0; x < bitmap.Width(); ++x) {
            const uint32_t p = row[x];
            const uint32_t a = p >> 24;
            const uint32_t luma = (((p >> 16) & 0xFF) * 77 + ((p >> 8) & 0xFF) * 150 + (p & 0xFF) * 29) >> 8;
            const uint32_t v = std::min(a, (luma * 5 + a * 4) / 9); // premultiplied, so never above alpha
            row[x] = a << 24 | v << 16 | v << 8 | v;
        }
    }
    bitmap.MarkDirty();
}

} // namespace

os::Bitmap GameTile(ArtSpec& spec)
{
    const std::string part = spec.Text("part", "icon");
    const os::Argb color = spec.Color("color", "accent");
    const os::Argb ink = spec.Color("ink", "on_accent");
    const bool grey = spec.Text("grey", "no") == "yes";
    if (part != "icon" && part != "logo") {
        spec.Fail("a game tile is the icon strip or the logo");
        return {};
    }
    const double middle = kCell / 2.0;
    if (part == "logo") {
        const std::string title = spec.Text("title");
        if (title.empty()) {
            spec.Fail("a logo shows the game's title");
            return {};
        }
        os::Bitmap bitmap(kCell, kCell);
        Tile(bitmap, 0, middle, middle, 70, color, 1);
        Lines(bitmap, 0, middle, middle, SplitLines(title), 13, ink);
        if (grey)
            Grey(bitmap);
        return bitmap;
    }
    const std::string mark = spec.Text("mark");
    if (mark.empty()) {
        spec.Fail("an icon strip shows the game's mark");
        return {};
    }
    os::Bitmap bitmap(kCell * kCells, kCell);
    for (int cell = 0; cell < kCells; ++cell) {
        const int away = kRestCell - cell; // cells before the middle come in from the right
        const double cx = cell * kCell + middle + away * kSlidePerCell;
        const double alpha = 1 - std::abs(away) * kFadePerCell;
        Tile(bitmap, cell * kCell, cx, middle, 58, color, alpha);
        Lines(bitmap, cell * kCell, cx, middle, { mark }, 26,
            (ink & 0x00FFFFFF) | static_cast<os::Argb>(std::lround(alpha * 255)) << 24);
    }
    if (grey)
        Grey(bitmap);
    return bitmap;
}
