// The emoticons: small round faces, animal heads and things, 22 pixels square, in one
// flat style (a fill, a slightly darker outline, dark features), and the picker sheets
// that show them in 31-pixel cells. Everything is drawn on a 22-unit canvas and scaled.
#include "os/gfx/font.h"
#include "os/gfx/graphics.h"
#include "os/text/encoding.h"
#include "tools/skin_art/art.h"
#include "tools/skin_art/recipes.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr int kCanvas = 22;

// The emoticons' own colours.
constexpr os::Argb kInk = 0xFF3B2A1E;
constexpr os::Argb kWhite = 0xFFFFFFFF;
constexpr os::Argb kRed = 0xFFE8453C;
constexpr os::Argb kPink = 0xFFF48FB1;
constexpr os::Argb kBlue = 0xFF4FA3E0;
constexpr os::Argb kOrange = 0xFFF59A23;
constexpr os::Argb kYellow = 0xFFFFD54A;
constexpr os::Argb kGreen = 0xFF5DBB63;
constexpr os::Argb kBrown = 0xFF9C6B3E;
constexpr os::Argb kGrey = 0xFF9AA3AD;
constexpr os::Argb kDark = 0xFF37424D;
constexpr os::Argb kGold = 0xFFF2C230;

os::Argb Darker(os::Argb c, double f = 0.72)
{
    const auto ch = [&](int v) { return static_cast<uint32_t>(std::lround(v * f)); };
    return (c & 0xFF000000) | ch(os::RedOf(c)) << 16 | ch(os::GreenOf(c)) << 8 | ch(os::BlueOf(c));
}

std::vector<std::string> Words(const std::string& text)
{
    std::vector<std::string> words;
    std::string word;
    for (char c : text + ",") {
        if (c == ',' || c == ' ') {
            if (!word.empty())
                words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    return words;
}

bool Has(const std::vector<std::string>& words, const char* word)
{
    return std::find(words.begin(), words.end(), word) != words.end();
}

// A cairo context on a 22-unit canvas over the bitmap.
class Canvas {
public:
    explicit Canvas(os::Bitmap& bitmap)
        : m_bitmap(bitmap)
        , m_cr(cairo_create(bitmap.Surface()))
    {
        cairo_scale(m_cr, bitmap.Width() / double { kCanvas }, bitmap.Height() / double { kCanvas });
        cairo_set_line_cap(m_cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(m_cr, CAIRO_LINE_JOIN_ROUND);
    }
    ~Canvas()
    {
        cairo_destroy(m_cr);
        cairo_surface_flush(m_bitmap.Surface());
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* operator*() const { return m_cr; }

    void Color(os::Argb c)
    {
        cairo_set_source_rgba(
            m_cr, os::RedOf(c) / 255.0, os::GreenOf(c) / 255.0, os::BlueOf(c) / 255.0, os::AlphaOf(c) / 255.0);
    }
    // Fills the current path, and outlines it when `line` is not transparent.
    void Paint(os::Argb fill, os::Argb line = 0, double width = 1)
    {
        if (os::AlphaOf(fill)) {
            Color(fill);
            line ? cairo_fill_preserve(m_cr) : cairo_fill(m_cr);
        }
        if (os::AlphaOf(line)) {
            Color(line);
            cairo_set_line_width(m_cr, width);
            cairo_stroke(m_cr);
        }
        cairo_new_path(m_cr);
    }
    void Stroke(os::Argb line, double width)
    {
        Color(line);
        cairo_set_line_width(m_cr, width);
        cairo_stroke(m_cr);
    }
    void Ellipse(double x, double y, double rx, double ry)
    {
        cairo_save(m_cr);
        cairo_translate(m_cr, x, y);
        cairo_scale(m_cr, rx, ry);
        cairo_new_sub_path(m_cr);
        cairo_arc(m_cr, 0, 0, 1, 0, 2 * kPi);
        cairo_restore(m_cr);
    }
    void Circle(double x, double y, double r) { Ellipse(x, y, r, r); }
    void Rect(double x, double y, double w, double h, double r = 0)
    {
        r = std::min({ r, w / 2, h / 2 });
        if (r <= 0) {
            cairo_rectangle(m_cr, x, y, w, h);
            return;
        }
        cairo_new_sub_path(m_cr);
        cairo_arc(m_cr, x + w - r, y + r, r, -kPi / 2, 0);
        cairo_arc(m_cr, x + w - r, y + h - r, r, 0, kPi / 2);
        cairo_arc(m_cr, x + r, y + h - r, r, kPi / 2, kPi);
        cairo_arc(m_cr, x + r, y + r, r, kPi, 3 * kPi / 2);
        cairo_close_path(m_cr);
    }
    void Poly(std::initializer_list<std::pair<double, double>> points, bool close = true)
    {
        bool first = true;
        for (const auto& [x, y] : points) {
            first ? cairo_move_to(m_cr, x, y) : cairo_line_to(m_cr, x, y);
            first = false;
        }
        if (close)
            cairo_close_path(m_cr);
    }
    void Line(std::initializer_list<std::pair<double, double>> points, os::Argb color, double width = 1.2)
    {
        Poly(points, false);
        Stroke(color, width);
    }
    // An arc of the circle at (x, y), from angle a to b (degrees, clockwise from +x).
    void Arc(double x, double y, double r, double a, double b, os::Argb color, double width = 1.2)
    {
        cairo_new_sub_path(m_cr);
        cairo_arc(m_cr, x, y, r, a * kPi / 180, b * kPi / 180);
        Stroke(color, width);
    }
    void Heart(double x, double y, double s, os::Argb color)
    {
        cairo_move_to(m_cr, x, y + s * 0.9);
        cairo_curve_to(m_cr, x - s * 1.2, y + s * 0.1, x - s * 0.7, y - s * 0.9, x, y - s * 0.25);
        cairo_curve_to(m_cr, x + s * 0.7, y - s * 0.9, x + s * 1.2, y + s * 0.1, x, y + s * 0.9);
        cairo_close_path(m_cr);
        Paint(color);
    }
    void Drop(double x, double y, double s, os::Argb color)
    {
        cairo_move_to(m_cr, x, y - s);
        cairo_curve_to(m_cr, x + s * 0.9, y, x + s * 0.7, y + s, x, y + s);
        cairo_curve_to(m_cr, x - s * 0.7, y + s, x - s * 0.9, y, x, y - s);
        cairo_close_path(m_cr);
        Paint(color);
    }
    void Star(double x, double y, double r, os::Argb fill, os::Argb line = 0)
    {
        for (int i = 0; i < 10; ++i) {
            const double radius = i % 2 ? r * 0.45 : r;
            const double angle = -kPi / 2 + i * kPi / 5;
            const double px = x + radius * std::cos(angle);
            const double py = y + radius * std::sin(angle);
            i ? cairo_line_to(m_cr, px, py) : cairo_move_to(m_cr, px, py);
        }
        cairo_close_path(m_cr);
        Paint(fill, line);
    }
    // A glyph centred on (x, y), `size` canvas units tall.
    void Glyph(const std::u16string& text, double x, double y, double size, os::Argb color, bool bold = true)
    {
        cairo_surface_flush(m_bitmap.Surface());
        const double scale = m_bitmap.Width() / double { kCanvas };
        os::Graphics graphics(m_bitmap);
        os::StringFormat format;
        format.flags = os::StringFormatFlagsNoWrap | os::StringFormatFlagsNoClip;
        format.alignment = os::StringAlignment::Center;
        format.lineAlignment = os::StringAlignment::Center;
        const float box = static_cast<float>(size * 2 * scale);
        graphics.DrawString(text, os::Font(u"돋움", static_cast<float>(size * scale), bold ? os::FontStyleBold : 0),
            os::RectF(static_cast<float>(x * scale - box / 2), static_cast<float>(y * scale - box / 2), box, box),
            format, os::Brush(color));
        cairo_surface_flush(m_bitmap.Surface());
        cairo_surface_mark_dirty(m_bitmap.Surface());
    }

private:
    os::Bitmap& m_bitmap;
    cairo_t* m_cr;
};

// ---- things ----

// Draws a thing of the shape's name filling the canvas; false for an unknown shape.
bool DrawThing(Canvas& c, const std::string& shape, os::Argb color)
{
    cairo_t* cr = *c;
    const auto tint = [&](os::Argb fallback) { return color ? color : fallback; };
    if (shape == "heart") {
        c.Heart(11, 10, 11, tint(kRed));
        c.Ellipse(6.5, 6.5, 1.8, 1.2);
        c.Paint(0x80FFFFFF);
    } else if (shape == "star") {
        c.Star(11, 11.8, 9.5, tint(kGold), Darker(tint(kGold)));
    } else if (shape == "sun") {
        for (int i = 0; i < 8; ++i) {
            const double a = i * kPi / 4;
            c.Line({ { 11 + 7.2 * std::cos(a), 11 + 7.2 * std::sin(a) },
                       { 11 + 9.8 * std::cos(a), 11 + 9.8 * std::sin(a) } },
                kOrange, 1.8);
        }
        c.Circle(11, 11, 5.8);
        c.Paint(kYellow, kOrange);
    } else if (shape == "moon") {
        // A disc with a disc taken out of its upper right.
        cairo_push_group(cr);
        c.Circle(11, 11, 9);
        c.Paint(Darker(tint(kGold)));
        c.Circle(11, 11, 8);
        c.Paint(tint(kGold));
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        c.Circle(16, 7.5, 7.5);
        c.Paint(0xFF000000);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        cairo_pop_group_to_source(cr);
        cairo_paint(cr);
    } else if (shape == "cloud" || shape == "rain" || shape == "bolt") {
        const double top = shape == "cloud" ? 3 : 0;
        const os::Argb fill = shape == "cloud" ? 0xFFDDE7F1 : 0xFFB7C3CF;
        c.Circle(7, 10 + top, 4);
        c.Circle(12, 7.5 + top, 5);
        c.Circle(16.5, 10.5 + top, 3.5);
        c.Rect(4, 10 + top, 15, 4, 2);
        c.Paint(fill, Darker(fill, 0.7));
        c.Circle(7, 10 + top, 3.5);
        c.Circle(12, 7.5 + top, 4.5);
        c.Circle(16.5, 10.5 + top, 3);
        c.Rect(4.5, 10 + top, 14, 3.5, 1.5);
        c.Paint(fill);
        if (shape == "rain") {
            for (double x : { 6.5, 11.0, 15.5 })
                c.Drop(x, 18, 2, kBlue);
        } else if (shape == "bolt") {
            c.Poly({ { 12, 13 }, { 8, 18 }, { 11, 18 }, { 9, 22 }, { 15, 16 }, { 12, 16 }, { 14, 13 } });
            c.Paint(kGold, kOrange, 0.8);
        }
    } else if (shape == "snow") {
        for (int i = 0; i < 3; ++i) {
            const double a = i * kPi / 3;
            const double dx = 9 * std::cos(a), dy = 9 * std::sin(a);
            c.Line({ { 11 - dx, 11 - dy }, { 11 + dx, 11 + dy } }, tint(kBlue), 1.6);
            for (double end : { -1.0, 1.0 }) {
                const double ex = 11 + end * 5.5 * std::cos(a), ey = 11 + end * 5.5 * std::sin(a);
                const double px = 2.2 * std::cos(a + kPi / 2), py = 2.2 * std::sin(a + kPi / 2);
                c.Line({ { ex + px + end * 1.5 * std::cos(a), ey + py + end * 1.5 * std::sin(a) }, { ex, ey },
                           { ex - px + end * 1.5 * std::cos(a), ey - py + end * 1.5 * std::sin(a) } },
                    tint(kBlue), 1.2);
            }
        }
    } else if (shape == "rainbow") {
        const os::Argb bands[] = { 0xFFE8453C, 0xFFF59A23, 0xFFF2D43A, 0xFF5DBB63, 0xFF4FA3E0, 0xFF8E6BD6 };
        for (int i = 0; i < 6; ++i)
            c.Arc(11, 17, 9.5 - i * 1.4, 180, 360, bands[i], 1.5);
        c.Circle(3, 17.5, 2.2);
        c.Circle(19, 17.5, 2.2);
        c.Paint(kWhite, 0xFFD5DCE3, 0.6);
    } else if (shape == "leaf") {
        cairo_move_to(cr, 4, 18);
        cairo_curve_to(cr, 3, 8, 10, 3, 19, 3);
        cairo_curve_to(cr, 19, 12, 13, 19, 4, 18);
        c.Paint(tint(kOrange), Darker(tint(kOrange)));
        c.Line({ { 3, 19.5 }, { 8, 14 }, { 15, 7 } }, Darker(tint(kOrange), 0.6), 1);
    } else if (shape == "flower") {
        for (int i = 0; i < 5; ++i) {
            const double a = -kPi / 2 + i * 2 * kPi / 5;
            c.Circle(11 + 5 * std::cos(a), 10 + 5 * std::sin(a), 3.6);
            c.Paint(tint(kPink), Darker(tint(kPink), 0.85), 0.8);
        }
        c.Circle(11, 10, 2.8);
        c.Paint(kYellow, kOrange, 0.8);
        c.Line({ { 11, 16 }, { 11, 21 } }, kGreen, 1.6);
    } else if (shape == "tree") {
        c.Poly({ { 11, 1.5 }, { 4, 10 }, { 7, 10 }, { 3, 16 }, { 19, 16 }, { 15, 10 }, { 18, 10 } });
        c.Paint(0xFF3E9B4F, 0xFF2E7A3C, 0.8);
        c.Rect(9.5, 16, 3, 4);
        c.Paint(kBrown);
        c.Star(11, 2.5, 2.5, kGold);
        for (auto [x, y] : { std::pair { 8.0, 12.0 }, { 13.5, 8.5 }, { 14.5, 13.5 } }) {
            c.Circle(x, y, 1.1);
            c.Paint(kRed);
        }
    } else if (shape == "clock") {
        c.Circle(11, 11, 9);
        c.Paint(kWhite, tint(kRed), 1.8);
        c.Line({ { 11, 11 }, { 11, 5.5 } }, kInk, 1.4);
        c.Line({ { 11, 11 }, { 15, 13 } }, kInk, 1.4);
    } else if (shape == "bomb") {
        c.Circle(10, 13, 7.5);
        c.Paint(kDark, 0xFF1E252C);
        c.Rect(12.5, 4, 4, 3, 0.8);
        c.Paint(kGrey);
        c.Line({ { 15, 4.5 }, { 17, 2.5 }, { 19, 3 } }, kBrown, 1);
        c.Star(19.5, 2.5, 2.4, kOrange);
        c.Circle(7.5, 10.5, 1.6);
        c.Paint(0x70FFFFFF);
    } else if (shape == "bulb") {
        c.Circle(11, 9, 7);
        c.Paint(tint(kYellow), kOrange);
        c.Rect(8, 15, 6, 5, 1);
        c.Paint(kGrey, Darker(kGrey));
        c.Line({ { 8.5, 17.5 }, { 13.5, 17.5 } }, Darker(kGrey), 0.8);
        c.Arc(11, 9, 4, 200, 260, kWhite, 1.4);
    } else if (shape == "poop") {
        const os::Argb p = 0xFF8A5A35;
        c.Ellipse(11, 17.5, 8.5, 3.5);
        c.Ellipse(11, 12.5, 6.5, 3);
        c.Ellipse(11, 8, 4.5, 2.5);
        c.Poly({ { 9, 6.5 }, { 12, 2 }, { 13.5, 6.5 } });
        c.Paint(p);
        c.Circle(8.5, 15.5, 1.3);
        c.Circle(13.5, 15.5, 1.3);
        c.Paint(kWhite);
        c.Circle(8.5, 15.7, 0.7);
        c.Circle(13.5, 15.7, 0.7);
        c.Paint(kInk);
    } else if (shape == "trash") {
        c.Poly({ { 5, 6 }, { 17, 6 }, { 15.5, 21 }, { 6.5, 21 } });
        c.Paint(tint(kGrey), Darker(tint(kGrey)));
        c.Rect(3.5, 3.5, 15, 2.5, 1);
        c.Rect(9, 1.5, 4, 2.5, 1);
        c.Paint(Darker(tint(kGrey)));
        for (double x : { 8.5, 11.0, 13.5 })
            c.Line({ { x, 9 }, { x, 18 } }, Darker(tint(kGrey), 0.6), 1);
    } else if (shape == "phone") {
        c.Rect(6, 1.5, 10, 19, 2);
        c.Paint(kDark);
        c.Rect(7.2, 4, 7.6, 12, 0.5);
        c.Paint(0xFF8FD3F5);
        c.Circle(11, 18.2, 1);
        c.Paint(kGrey);
    } else if (shape == "pill") {
        cairo_save(cr);
        cairo_translate(cr, 11, 11);
        cairo_rotate(cr, -kPi / 4);
        c.Rect(-9, -3.8, 18, 7.6, 3.8);
        c.Paint(kWhite, 0xFFB0B8C0);
        cairo_rectangle(cr, -9, -3.8, 9, 7.6);
        cairo_clip(cr);
        c.Rect(-9, -3.8, 18, 7.6, 3.8);
        c.Paint(tint(kRed), Darker(tint(kRed)));
        cairo_restore(cr);
    } else if (shape == "laptop" || shape == "tv") {
        if (shape == "tv") {
            c.Line({ { 7, 2 }, { 11, 6 }, { 15, 2 } }, kDark, 1.2);
            c.Rect(2, 5.5, 18, 13, 2);
            c.Paint(tint(kBrown), Darker(tint(kBrown)));
            c.Rect(4, 7.5, 11, 9, 1);
            c.Paint(0xFF8FD3F5, kDark, 0.6);
            c.Circle(17.5, 10, 1);
            c.Circle(17.5, 14, 1);
            c.Paint(kInk);
            c.Line({ { 5, 19 }, { 5, 21 } }, kDark, 1.4);
            c.Line({ { 17, 19 }, { 17, 21 } }, kDark, 1.4);
        } else {
            c.Rect(4, 3, 14, 10.5, 1.2);
            c.Paint(kDark);
            c.Rect(5.3, 4.3, 11.4, 8, 0.5);
            c.Paint(0xFF8FD3F5);
            c.Poly({ { 2, 14 }, { 20, 14 }, { 21.5, 18 }, { 0.5, 18 } });
            c.Paint(kGrey, Darker(kGrey));
        }
    } else if (shape == "camera") {
        c.Rect(2, 6.5, 18, 12.5, 2);
        c.Paint(kDark);
        c.Rect(7, 4, 6, 3, 1);
        c.Paint(kDark);
        c.Circle(11, 12.5, 4.5);
        c.Paint(kGrey, kWhite, 1.2);
        c.Circle(11, 12.5, 2.2);
        c.Paint(0xFF2A6FA8);
        c.Rect(15.5, 8, 3, 2, 0.5);
        c.Paint(kYellow);
    } else if (shape == "money") {
        for (int i = 2; i >= 0; --i) {
            c.Rect(2 + i, 6 + i * 2.5, 18, 9, 1);
            c.Paint(0xFF7BC47F, 0xFF3E8A44, 0.8);
        }
        c.Circle(11, 15.5, 2.6);
        c.Paint(0xFFA5D8A8, 0xFF3E8A44, 0.6);
        c.Glyph(u"₩", 11, 15.5, 3.2, 0xFF2E6B33);
    } else if (shape == "ring") {
        c.Circle(11, 14, 6.5);
        c.Stroke(kGold, 2.2);
        c.Poly({ { 11, 2 }, { 14.5, 5 }, { 11, 9 }, { 7.5, 5 } });
        c.Paint(0xFFBFE9FF, 0xFF5AB8E8, 0.8);
    } else if (shape == "balloon") {
        c.Ellipse(11, 8.5, 6.5, 7.5);
        c.Paint(tint(kRed), Darker(tint(kRed)));
        c.Poly({ { 11, 15.8 }, { 9.5, 17.5 }, { 12.5, 17.5 } });
        c.Paint(Darker(tint(kRed)));
        cairo_move_to(cr, 11, 17.5);
        cairo_curve_to(cr, 9, 19, 13, 20, 11, 22);
        c.Stroke(kGrey, 0.9);
        c.Ellipse(8.5, 5.5, 1.5, 2.2);
        c.Paint(0x80FFFFFF);
    } else if (shape == "present") {
        c.Rect(3, 9, 16, 11, 1);
        c.Paint(tint(kBlue), Darker(tint(kBlue)));
        c.Rect(2, 6.5, 18, 3.5, 1);
        c.Paint(Darker(tint(kBlue), 0.9), Darker(tint(kBlue)));
        c.Rect(9.5, 6.5, 3, 13.5);
        c.Paint(kRed);
        c.Ellipse(8, 4.5, 3, 2);
        c.Ellipse(14, 4.5, 3, 2);
        c.Stroke(kRed, 1.4);
    } else if (shape == "cigar") {
        c.Rect(1.5, 12, 16, 4, 0.5);
        c.Paint(kWhite, 0xFFC9CFD6, 0.6);
        c.Rect(1.5, 12, 5, 4, 0.5);
        c.Paint(kOrange);
        c.Rect(16.5, 12, 2, 4);
        c.Paint(kRed);
        cairo_move_to(cr, 18, 11);
        cairo_curve_to(cr, 16, 8, 21, 6, 18.5, 2);
        c.Stroke(0xFFB0B8C0, 1.1);
    } else if (shape == "cup") {
        c.Rect(4, 8, 11, 11, 2.5);
        c.Paint(kWhite, 0xFFC9CFD6);
        c.Arc(15.5, 12.5, 2.6, -90, 90, 0xFFC9CFD6, 1.4);
        c.Ellipse(9.5, 9, 5, 1.4);
        c.Paint(tint(0xFF7A4A2A));
        for (double x : { 7.5, 11.5 }) {
            cairo_move_to(cr, x, 6.5);
            cairo_curve_to(cr, x - 1.5, 5, x + 1.5, 3.5, x, 1.5);
            c.Stroke(0xFFB0B8C0, 1);
        }
    } else if (shape == "carton") {
        c.Poly({ { 6, 7 }, { 11, 2 }, { 16, 7 }, { 16, 20 }, { 6, 20 } });
        c.Paint(kWhite, 0xFFB0BCC8);
        c.Rect(6, 11, 10, 6);
        c.Paint(tint(kBlue));
        c.Glyph(u"우유", 11, 14, 2.6, kWhite);
    } else if (shape == "bottle") {
        c.Poly({ { 9, 1.5 }, { 13, 1.5 }, { 13, 6 }, { 16, 9.5 }, { 16, 20.5 }, { 6, 20.5 }, { 6, 9.5 }, { 9, 6 } });
        c.Paint(tint(kGreen), Darker(tint(kGreen)));
        c.Rect(6, 11, 10, 6);
        c.Paint(kWhite);
        c.Rect(8.5, 8, 1.6, 10);
        c.Paint(0x40FFFFFF);
    } else if (shape == "mug") {
        c.Rect(4, 6, 11, 14.5, 1.5);
        c.Paint(tint(0xFFF7C548), 0xFFC99A2A);
        c.Arc(15.5, 13, 3, -90, 90, 0xFFC99A2A, 1.6);
        c.Circle(6, 5.5, 2.6);
        c.Circle(9.5, 4.8, 3);
        c.Circle(13, 5.5, 2.6);
        c.Paint(kWhite, 0xFFD8DEE4, 0.6);
    } else if (shape == "apple") {
        c.Circle(8, 12.5, 6.5);
        c.Circle(14, 12.5, 6.5);
        c.Paint(tint(kRed));
        c.Line({ { 11, 7 }, { 11.5, 3 } }, kBrown, 1.3);
        c.Ellipse(14.5, 4, 3, 1.6);
        c.Paint(kGreen);
        c.Ellipse(7, 10, 1.5, 2);
        c.Paint(0x70FFFFFF);
    } else if (shape == "carrot") {
        c.Poly({ { 5, 7 }, { 11, 6 }, { 19, 20 } });
        c.Paint(kOrange, Darker(kOrange));
        c.Line({ { 7.5, 9.5 }, { 9.5, 9 } }, Darker(kOrange), 0.8);
        c.Line({ { 10, 13 }, { 12, 12.5 } }, Darker(kOrange), 0.8);
        c.Line({ { 5.5, 6 }, { 3, 1.5 } }, kGreen, 1.6);
        c.Line({ { 7.5, 6 }, { 7.5, 1 } }, kGreen, 1.6);
        c.Line({ { 9.5, 6 }, { 12, 2 } }, kGreen, 1.6);
    } else if (shape == "pizza") {
        c.Poly({ { 2, 4 }, { 20, 4 }, { 11, 21 } });
        c.Paint(0xFFFFD36B, 0xFFD9A23F);
        c.Rect(1.5, 2, 19, 3.5, 1.7);
        c.Paint(0xFFD9963F);
        for (auto [x, y] : { std::pair { 8.0, 8.0 }, { 14.0, 9.0 }, { 11.0, 14.0 } }) {
            c.Circle(x, y, 1.7);
            c.Paint(kRed);
        }
    } else if (shape == "bowl") {
        c.Ellipse(11, 9.5, 8, 5);
        c.Paint(kWhite, 0xFFD8DEE4);
        c.Poly({ { 2, 11 }, { 20, 11 }, { 17, 18.5 }, { 5, 18.5 } });
        c.Paint(tint(0xFF4F7BC0), Darker(tint(0xFF4F7BC0)));
        c.Rect(7.5, 18.5, 7, 2, 0.5);
        c.Paint(Darker(tint(0xFF4F7BC0)));
    } else if (shape == "burger") {
        c.Ellipse(11, 7.5, 9, 5);
        c.Rect(2, 7.5, 18, 2);
        c.Paint(0xFFE2A04A, 0xFFB97A2E, 0.8);
        c.Rect(1.5, 10, 19, 2, 1);
        c.Paint(kGreen);
        c.Rect(2, 12, 18, 3, 1.5);
        c.Paint(0xFF7A4A2A);
        c.Rect(2.5, 15.5, 17, 4, 2);
        c.Paint(0xFFE2A04A, 0xFFB97A2E, 0.8);
        for (double x : { 7.0, 11.0, 15.0 }) {
            c.Ellipse(x, 5.5, 0.6, 0.4);
            c.Paint(kWhite);
        }
    } else if (shape == "kimbap") {
        c.Circle(11, 11, 9);
        c.Paint(0xFF2E3B2E);
        c.Circle(11, 11, 7.3);
        c.Paint(kWhite);
        c.Circle(8.5, 9.5, 1.7);
        c.Paint(kYellow);
        c.Circle(13, 9, 1.5);
        c.Paint(kOrange);
        c.Circle(11, 13.5, 1.6);
        c.Paint(kGreen);
        c.Circle(13.5, 13, 1.1);
        c.Paint(kPink);
    } else if (shape == "omelet") {
        c.Ellipse(11, 15.5, 10, 4.5);
        c.Paint(kWhite, 0xFFD8DEE4);
        c.Ellipse(11, 12.5, 8, 5.5);
        c.Paint(0xFFFFD54A, 0xFFE0A82A);
        cairo_move_to(cr, 6, 11);
        cairo_curve_to(cr, 9, 9, 12, 13, 16, 10);
        c.Stroke(kRed, 1.4);
    } else if (shape == "cheese") {
        c.Poly({ { 2, 17 }, { 20, 17 }, { 20, 10 }, { 6, 5 } });
        c.Paint(0xFFFFD54A, 0xFFE0A82A);
        for (auto [x, y, r] : { std::tuple { 8.0, 12.0, 1.5 }, { 14.0, 13.5, 1.8 }, { 17.0, 11.0, 0.9 } }) {
            c.Circle(x, y, r);
            c.Paint(0xFFE0A82A);
        }
    } else if (shape == "snack") {
        c.Poly({ { 4, 2 }, { 18, 2 }, { 17, 20 }, { 5, 20 } });
        c.Paint(tint(kRed), Darker(tint(kRed)));
        c.Line({ { 4.5, 4.5 }, { 17.5, 4.5 } }, Darker(tint(kRed)), 0.8);
        cairo_move_to(cr, 7, 13);
        cairo_curve_to(cr, 7, 8, 15, 8, 15, 12);
        cairo_curve_to(cr, 13, 11, 11, 14, 8.5, 14.5);
        c.Paint(0xFFFFB38A, 0xFFE07850, 0.8);
    } else if (shape == "icecream") {
        c.Poly({ { 6, 10 }, { 16, 10 }, { 11, 21 } });
        c.Paint(0xFFE2A04A, 0xFFB97A2E, 0.8);
        c.Circle(11, 7.5, 5.5);
        c.Paint(tint(kPink), Darker(tint(kPink), 0.85));
        c.Circle(12.5, 2.5, 1.4);
        c.Paint(kRed);
    } else if (shape == "cake") {
        c.Rect(3, 10, 16, 10, 1.5);
        c.Paint(0xFFFCE4EC, 0xFFE0A8B8);
        c.Rect(3, 13.5, 16, 2);
        c.Paint(tint(kPink));
        for (double x : { 7.0, 11.0, 15.0 }) {
            c.Rect(x - 0.8, 5, 1.6, 5);
            c.Paint(kBlue);
            c.Drop(x, 3.2, 1.3, kOrange);
        }
    } else if (shape == "fish") {
        c.Ellipse(10, 11, 7.5, 5);
        c.Poly({ { 16, 11 }, { 21, 6 }, { 21, 16 } });
        c.Paint(tint(kBlue), Darker(tint(kBlue)));
        c.Circle(6.5, 10, 1.2);
        c.Paint(kInk);
        c.Arc(10, 11, 3, -60, 60, Darker(tint(kBlue)), 0.8);
    } else if (shape == "snail") {
        c.Rect(2, 15, 18, 4, 2);
        c.Paint(0xFFC8A27A, 0xFF9C7A52, 0.8);
        c.Line({ { 17, 15 }, { 18, 9.5 } }, 0xFF9C7A52, 1);
        c.Line({ { 19, 15 }, { 21, 10 } }, 0xFF9C7A52, 1);
        c.Circle(9.5, 10.5, 6.5);
        c.Paint(tint(kOrange), Darker(tint(kOrange)));
        cairo_move_to(cr, 9.5, 10.5);
        for (double t = 0; t < 4 * kPi; t += 0.2)
            cairo_line_to(cr, 9.5 + t * 0.45 * std::cos(t), 10.5 + t * 0.45 * std::sin(t));
        c.Stroke(Darker(tint(kOrange), 0.6), 0.9);
    } else if (shape == "car" || shape == "taxi" || shape == "bus") {
        const os::Argb body = tint(shape == "taxi" ? kYellow : shape == "bus" ? kGreen : kRed);
        if (shape == "bus") {
            c.Rect(1.5, 4, 19, 13, 2.5);
            c.Paint(body, Darker(body));
            for (double x : { 3.0, 8.0, 13.0 }) {
                c.Rect(x, 6, 4, 4, 0.8);
                c.Paint(0xFF8FD3F5);
            }
            c.Rect(17, 6, 2.5, 8, 0.8);
            c.Paint(0xFF8FD3F5);
        } else {
            c.Poly({ { 5.5, 9 }, { 7.5, 5 }, { 14.5, 5 }, { 16.5, 9 } });
            c.Paint(0xFF8FD3F5, Darker(body), 1);
            c.Rect(1.5, 9, 19, 7, 2.5);
            c.Paint(body, Darker(body));
            c.Circle(4.5, 12, 1);
            c.Paint(kWhite);
            if (shape == "taxi") {
                c.Rect(9, 2.5, 4, 2.5, 0.5);
                c.Paint(kDark);
            }
        }
        for (double x : { 6.0, 16.0 }) {
            c.Circle(x, 17, 2.6);
            c.Paint(kDark, kGrey, 0.8);
        }
    } else if (shape == "scooter") {
        c.Circle(5, 16.5, 3.3);
        c.Circle(17, 16.5, 3.3);
        c.Stroke(kDark, 1.8);
        c.Poly({ { 5, 16 }, { 10, 16 }, { 12, 11 }, { 17, 11 }, { 17, 16 } }, false);
        c.Stroke(tint(kRed), 2.4);
        c.Line({ { 15, 11 }, { 13.5, 4 }, { 17, 3.5 } }, kDark, 1.5);
        c.Rect(6, 9.5, 6, 2, 1);
        c.Paint(kDark);
    } else if (shape == "airplane") {
        cairo_save(cr);
        cairo_translate(cr, 11, 11);
        cairo_rotate(cr, -kPi / 4);
        c.Rect(-10, -1.8, 20, 3.6, 1.8);
        c.Poly({ { -1, -1.5 }, { 3, -1.5 }, { -2, -9.5 }, { -4, -9.5 } });
        c.Poly({ { -1, 1.5 }, { 3, 1.5 }, { -2, 9.5 }, { -4, 9.5 } });
        c.Poly({ { -9, -1 }, { -7, -1 }, { -9.5, -4.5 }, { -10.5, -4.5 } });
        c.Poly({ { -9, 1 }, { -7, 1 }, { -9.5, 4.5 }, { -10.5, 4.5 } });
        c.Paint(tint(0xFF5B8BD9), Darker(tint(0xFF5B8BD9)), 0.8);
        cairo_restore(cr);
    } else if (shape == "footprints") {
        for (auto [x, y, a] : { std::tuple { 6.5, 14.0, -0.25 }, { 15.5, 8.0, 0.25 } }) {
            cairo_save(cr);
            cairo_translate(cr, x, y);
            cairo_rotate(cr, a);
            c.Ellipse(0, 2, 3.6, 5.2);
            c.Paint(tint(kBrown));
            for (int i = 0; i < 4; ++i) {
                c.Circle(-2.7 + i * 1.8, -4.8 - (i == 1 || i == 2 ? 0.6 : 0), 1.05);
                c.Paint(tint(kBrown));
            }
            cairo_restore(cr);
        }
    } else if (shape == "pad") {
        c.Rect(1.5, 6.5, 19, 10, 5);
        c.Paint(tint(kDark));
        c.Line({ { 4.5, 11.5 }, { 8.5, 11.5 } }, kWhite, 1.4);
        c.Line({ { 6.5, 9.5 }, { 6.5, 13.5 } }, kWhite, 1.4);
        c.Circle(14.5, 10, 1.2);
        c.Paint(kRed);
        c.Circle(17, 12.5, 1.2);
        c.Paint(kYellow);
    } else if (shape == "book") {
        c.Poly({ { 1.5, 5 }, { 11, 7 }, { 20.5, 5 }, { 20.5, 18 }, { 11, 20 }, { 1.5, 18 } });
        c.Paint(kWhite, tint(kBlue), 1.6);
        c.Line({ { 11, 7 }, { 11, 20 } }, tint(kBlue), 1);
        for (double y : { 10.0, 13.0 }) {
            c.Line({ { 4, y - 0.5 }, { 8.5, y + 0.5 } }, kGrey, 0.8);
            c.Line({ { 13.5, y + 0.5 }, { 18, y - 0.5 } }, kGrey, 0.8);
        }
    } else if (shape == "shield") {
        c.Poly({ { 3, 4 }, { 19, 4 }, { 21, 8 }, { 11, 20 }, { 1, 8 } });
        c.Paint(kGold, kRed, 1.6);
        c.Glyph(u"S", 11, 9.5, 7, kRed);
    } else if (shape == "sword") {
        cairo_save(cr);
        cairo_translate(cr, 11, 11);
        cairo_rotate(cr, kPi / 4);
        c.Poly({ { -1.5, -10 }, { 1.5, -10 }, { 1.5, 4 }, { 0, 6 }, { -1.5, 4 } });
        c.Paint(0xFFDCE3EA, kGrey, 0.6);
        c.Rect(-4.5, 4, 9, 1.8, 0.8);
        c.Paint(kGold);
        c.Rect(-1, 5.8, 2, 4.2, 0.5);
        c.Paint(kBrown);
        cairo_restore(cr);
    } else if (shape == "wc") {
        c.Rect(1.5, 4, 19, 14, 2.5);
        c.Paint(tint(kBlue));
        c.Glyph(u"WC", 11, 11, 6.5, kWhite);
    } else if (shape == "note") {
        c.Glyph(u"♪", 11, 11, 11, tint(kInk));
    } else {
        return false;
    }
    return true;
}

// ---- faces ----

struct Face {
    os::Argb skin { kYellow };
    os::Argb skin2 { 0 };
    std::string eyes { "dot" };
    std::string mouth { "smile" };
    std::string brows;
    std::string cheeks;
    std::vector<std::string> extras;
    std::vector<std::string> wear;
};

void Eye(Canvas& c, const std::string& kind, double x, double y, bool right)
{
    if (kind == "dot") {
        c.Ellipse(x, y, 1.2, 1.7);
        c.Paint(kInk);
    } else if (kind == "happy") {
        c.Arc(x, y + 1.2, 1.8, 200, 340, kInk, 1.3);
    } else if (kind == "closed") {
        c.Arc(x, y - 0.8, 1.8, 20, 160, kInk, 1.3);
    } else if (kind == "wink") {
        if (right)
            c.Line({ { x - 1.8, y - 1 }, { x + 1.4, y }, { x - 1.8, y + 1 } }, kInk, 1.2);
        else
            Eye(c, "dot", x, y, right);
    } else if (kind == "heart") {
        c.Heart(x, y, 2.4, kRed);
    } else if (kind == "x") {
        c.Line({ { x - 1.4, y - 1.4 }, { x + 1.4, y + 1.4 } }, kInk, 1.2);
        c.Line({ { x - 1.4, y + 1.4 }, { x + 1.4, y - 1.4 } }, kInk, 1.2);
    } else if (kind == "swirl") {
        cairo_move_to(*c, x, y);
        for (double t = 0; t < 3.5 * kPi; t += 0.25)
            cairo_line_to(*c, x + t * 0.2 * std::cos(t), y + t * 0.2 * std::sin(t));
        c.Stroke(kInk, 0.8);
    } else if (kind == "big") {
        c.Ellipse(x, y, 2.2, 2.7);
        c.Paint(kWhite, kInk, 0.8);
        c.Circle(x, y + 0.4, 1.1);
        c.Paint(kInk);
    } else if (kind == "squint") {
        const double d = right ? -1 : 1;
        c.Line({ { x - 1.4 * d, y - 1.3 }, { x + 1.2 * d, y }, { x - 1.4 * d, y + 1.3 } }, kInk, 1.2);
    } else if (kind == "sad") {
        c.Ellipse(x, y + 0.5, 1.1, 1.4);
        c.Paint(kInk);
        const double d = right ? 1 : -1;
        c.Line({ { x - 1.8 * d, y - 1.6 }, { x + 1.2 * d, y - 3 } }, kInk, 1);
    } else if (kind == "half") {
        c.Line({ { x - 1.8, y }, { x + 1.8, y } }, kInk, 1.1);
        c.Arc(x, y, 1.3, 0, 180, kInk, 1.2);
    } else if (kind == "side") {
        c.Ellipse(x, y, 1.9, 2.1);
        c.Paint(kWhite, kInk, 0.7);
        c.Circle(x + 0.9, y + 0.2, 0.9);
        c.Paint(kInk);
    } else if (kind == "line") {
        c.Line({ { x - 1.6, y }, { x + 1.6, y } }, kInk, 1.3);
    }
}

void Mouth(Canvas& c, const std::string& kind)
{
    cairo_t* cr = *c;
    if (kind == "smile") {
        c.Arc(11, 11.5, 4.2, 30, 150, kInk, 1.3);
    } else if (kind == "small") {
        c.Arc(11, 13.5, 2, 30, 150, kInk, 1.1);
    } else if (kind == "laugh" || kind == "open") {
        cairo_move_to(cr, 6.8, 13.8);
        cairo_curve_to(cr, 7.5, 19.5, 14.5, 19.5, 15.2, 13.8);
        cairo_close_path(cr);
        c.Paint(0xFF7A2E22, kInk, 0.8);
        if (kind == "laugh") {
            c.Ellipse(11, 17, 2.5, 1.2);
            c.Paint(0xFFF06A6A);
        }
    } else if (kind == "grin") {
        cairo_move_to(cr, 6.5, 13.5);
        cairo_curve_to(cr, 7.5, 18.5, 14.5, 18.5, 15.5, 13.5);
        cairo_close_path(cr);
        c.Paint(kWhite, kInk, 1);
        c.Line({ { 7, 14.8 }, { 15, 14.8 } }, kInk, 0.6);
    } else if (kind == "frown") {
        c.Arc(11, 18.5, 3.8, 215, 325, kInk, 1.3);
    } else if (kind == "cry" || kind == "shout") {
        c.Ellipse(11, 15.5, kind == "shout" ? 3.6 : 2.8, kind == "shout" ? 2.8 : 2.2);
        c.Paint(0xFF7A2E22, kInk, 0.8);
    } else if (kind == "o") {
        c.Circle(11, 15.5, 1.5);
        c.Paint(0xFF7A2E22, kInk, 0.8);
    } else if (kind == "flat") {
        c.Line({ { 8, 15.2 }, { 14, 15.2 } }, kInk, 1.3);
    } else if (kind == "skew") {
        c.Line({ { 8, 15.8 }, { 14, 14.6 } }, kInk, 1.3);
    } else if (kind == "tongue") {
        c.Arc(11, 11.5, 4.2, 30, 150, kInk, 1.3);
        c.Ellipse(12.5, 16.5, 1.8, 2.3);
        c.Paint(0xFFF06A6A, Darker(0xFFF06A6A), 0.6);
    } else if (kind == "kiss") {
        c.Arc(11, 14.3, 1.1, 270, 90, kInk, 1.1);
        c.Arc(11, 16.5, 1.1, 270, 90, kInk, 1.1);
    } else if (kind == "wavy") {
        c.Line({ { 7.5, 15.5 }, { 9, 14.5 }, { 10.5, 15.5 }, { 12, 14.5 }, { 13.5, 15.5 }, { 14.5, 14.8 } }, kInk, 1.1);
    } else if (kind == "zigzag") {
        c.Rect(7, 13.5, 8, 3.5, 1);
        c.Paint(kWhite, kInk, 0.8);
        c.Line({ { 7.2, 15.2 }, { 8.5, 14 }, { 10, 16.4 }, { 11.5, 14 }, { 13, 16.4 }, { 14.8, 15 } }, kInk, 0.7);
    } else if (kind == "grit") {
        c.Rect(7, 13.5, 8, 3.5, 1);
        c.Paint(kWhite, kInk, 0.8);
        for (double x : { 9.0, 11.0, 13.0 })
            c.Line({ { x, 13.6 }, { x, 16.9 } }, kInk, 0.6);
        c.Line({ { 7.2, 15.25 }, { 14.8, 15.25 } }, kInk, 0.6);
    } else if (kind == "zip") {
        c.Line({ { 7, 15.2 }, { 15, 15.2 } }, kInk, 1.2);
        for (double x : { 8.0, 10.0, 12.0, 14.0 })
            c.Line({ { x, 14.2 }, { x, 16.2 } }, kInk, 0.8);
    } else if (kind == "smirk") {
        c.Arc(12.5, 12.5, 3, 40, 120, kInk, 1.3);
    }
}

void DrawFace(Canvas& c, const Face& face)
{
    cairo_t* cr = *c;
    if (Has(face.wear, "veil")) {
        c.Ellipse(11, 10, 10.5, 10);
        c.Paint(0xD0FFFFFF, 0xFFD8DEE4, 0.6);
    }
    // The head, with its second colour on the right half when it has one.
    c.Circle(11, 11.5, 9.5);
    c.Paint(face.skin, Darker(face.skin), 1);
    if (face.skin2) {
        cairo_save(cr);
        cairo_rectangle(cr, 11, 0, 11, 22);
        cairo_clip(cr);
        c.Circle(11, 11.5, 9.5);
        c.Paint(face.skin2, Darker(face.skin2), 1);
        cairo_restore(cr);
    }
    if (face.cheeks == "yes" || face.cheeks == "strong") {
        const os::Argb blush = face.cheeks == "strong" ? 0xC0F06A8A : 0x70F06A8A;
        c.Ellipse(5.3, 13.5, 2, 1.3);
        c.Ellipse(16.7, 13.5, 2, 1.3);
        c.Paint(blush);
    }
    if (face.brows == "angry") {
        c.Line({ { 5, 6.2 }, { 9, 7.8 } }, kInk, 1.3);
        c.Line({ { 17, 6.2 }, { 13, 7.8 } }, kInk, 1.3);
    } else if (face.brows == "sad") {
        c.Line({ { 5.2, 7.6 }, { 8.8, 6.2 } }, kInk, 1.1);
        c.Line({ { 16.8, 7.6 }, { 13.2, 6.2 } }, kInk, 1.1);
    }
    Eye(c, face.eyes, 7.5, 9.8, false);
    Eye(c, face.eyes, 14.5, 9.8, true);
    Mouth(c, face.mouth);
}

void DrawWear(Canvas& c, const std::string& wear)
{
    cairo_t* cr = *c;
    if (wear == "sunglasses") {
        c.Rect(3.5, 7.5, 6.5, 4.5, 1.8);
        c.Rect(12, 7.5, 6.5, 4.5, 1.8);
        c.Paint(0xFF1E252C);
        c.Line({ { 10, 8.5 }, { 12, 8.5 } }, 0xFF1E252C, 1.2);
        c.Line({ { 4.5, 8.5 }, { 6.5, 8.5 } }, 0x90FFFFFF, 0.8);
    } else if (wear == "glasses") {
        c.Circle(7.5, 9.8, 2.9);
        c.Circle(14.5, 9.8, 2.9);
        c.Stroke(kDark, 0.9);
        c.Line({ { 10.4, 9.6 }, { 11.6, 9.6 } }, kDark, 0.9);
    } else if (wear == "goggles") {
        c.Line({ { 1.5, 9.5 }, { 20.5, 9.5 } }, kDark, 1.6);
        c.Rect(3.5, 6.5, 15, 6, 3);
        c.Paint(0xC08FD3F5, kDark, 1.2);
    } else if (wear == "feather") {
        c.Rect(2.5, 5, 17, 2.5, 1);
        c.Paint(kRed);
        cairo_move_to(cr, 15, 5.5);
        cairo_curve_to(cr, 14, 2, 16, 0, 19, 0);
        cairo_curve_to(cr, 19, 3, 18, 5, 15, 5.5);
        c.Paint(kWhite, kGrey, 0.6);
        c.Line({ { 15, 5.5 }, { 19, 0 } }, kGrey, 0.6);
    } else if (wear == "tophat") {
        c.Rect(3, 3.2, 16, 1.8, 0.9);
        c.Rect(6, -1, 10, 4.5, 0.5);
        c.Paint(0xFF1E252C);
        c.Rect(6, 2, 10, 1);
        c.Paint(kRed);
    } else if (wear == "bowtie") {
        c.Poly({ { 11, 20 }, { 7, 18 }, { 7, 22 } });
        c.Poly({ { 11, 20 }, { 15, 18 }, { 15, 22 } });
        c.Paint(kRed);
        c.Circle(11, 20, 1);
        c.Paint(Darker(kRed));
    } else if (wear == "veil") {
        for (auto [x, y] : { std::pair { 5.0, 3.5 }, { 8.0, 2.5 } }) {
            c.Circle(x, y, 1.5);
            c.Paint(kPink);
        }
    } else if (wear == "batmask") {
        c.Poly({ { 2, 12 }, { 2, 5 }, { 4, 1 }, { 6.5, 4.5 }, { 15.5, 4.5 }, { 18, 1 }, { 20, 5 }, { 20, 12 },
            { 14, 12 }, { 11, 10.5 }, { 8, 12 } });
        c.Paint(0xFF1E252C);
        c.Ellipse(7.5, 9, 1.6, 1);
        c.Ellipse(14.5, 9, 1.6, 1);
        c.Paint(kWhite);
    } else if (wear == "curl") {
        c.Arc(10.5, 4.5, 1.6, 0, 300, 0xFF1E252C, 1.1);
    } else if (wear == "conehat") {
        c.Poly({ { 11, -0.5 }, { 0.5, 6.5 }, { 21.5, 6.5 } });
        c.Paint(0xFFE8C46A, 0xFFB88F3A, 0.8);
    } else if (wear == "mustache") {
        c.Line({ { 11, 13.3 }, { 8.5, 13.8 }, { 6.5, 15.5 } }, kInk, 1);
        c.Line({ { 11, 13.3 }, { 13.5, 13.8 }, { 15.5, 15.5 } }, kInk, 1);
    } else if (wear == "helmet") {
        cairo_arc(cr, 11, 9.5, 9.8, kPi, 2 * kPi);
        cairo_close_path(cr);
        c.Paint(0xFF9AA3AD, 0xFF5E6873, 0.8);
        c.Rect(1, 8.5, 20, 2, 0.8);
        c.Paint(0xFF5E6873);
        c.Poly({ { 9.5, 0.2 }, { 12.5, 0.2 }, { 11, -3 } });
        c.Paint(kRed);
    } else if (wear == "partyhat") {
        c.Poly({ { 11, -0.5 }, { 6, 7 }, { 16, 7 } });
        c.Paint(0xFF8E6BD6, Darker(0xFF8E6BD6), 0.6);
        c.Line({ { 8, 4 }, { 14, 4 } }, kYellow, 1);
        c.Circle(11, 0, 1.4);
        c.Paint(kYellow);
    } else if (wear == "headphones") {
        c.Arc(11, 11, 10, 190, 350, kDark, 1.8);
        c.Rect(0.2, 8.5, 3.2, 7, 1.5);
        c.Rect(18.6, 8.5, 3.2, 7, 1.5);
        c.Paint(kRed, Darker(kRed), 0.6);
    }
}

void DrawExtra(Canvas& c, const std::string& extra)
{
    if (extra == "heart") {
        c.Heart(18.5, 4, 3, kRed);
    } else if (extra == "tear") {
        c.Drop(4.5, 13.5, 1.6, kBlue);
    } else if (extra == "tears") {
        c.Rect(6, 11, 2.2, 9, 1.1);
        c.Rect(13.8, 11, 2.2, 9, 1.1);
        c.Paint(0xC04FA3E0);
    } else if (extra == "sweat") {
        c.Drop(18.5, 5, 2, kBlue);
    } else if (extra == "fire") {
        cairo_t* cr = *c;
        cairo_move_to(cr, 11, -1);
        cairo_curve_to(cr, 16, 3, 19, 8, 15, 10);
        cairo_curve_to(cr, 15, 7, 13, 6, 13, 4);
        cairo_curve_to(cr, 12, 7, 8, 7, 7.5, 10);
        cairo_curve_to(cr, 4, 7, 6, 3, 11, -1);
        cairo_close_path(cr);
        c.Paint(kOrange, kRed, 0.8);
    } else if (extra == "anger") {
        for (int i = 0; i < 4; ++i) {
            const double a = i * 90 + 45;
            const double x = 17.5 + 2.2 * std::cos(a * kPi / 180), y = 4.5 + 2.2 * std::sin(a * kPi / 180);
            c.Arc(x, y, 1.3, a + 90, a + 270, kRed, 1.1);
        }
    } else if (extra == "question") {
        c.Glyph(u"?", 18.5, 4.5, 9, kBlue);
    } else if (extra == "exclaim") {
        c.Rect(17.4, 0.3, 2.4, 5.8, 1.2);
        c.Circle(18.6, 8, 1.25);
        c.Paint(kRed);
    } else if (extra == "zzz") {
        c.Glyph(u"z", 15.5, 4.5, 4.5, kBlue);
        c.Glyph(u"Z", 19, 2.5, 5.5, kBlue);
    } else if (extra == "note") {
        c.Glyph(u"♪", 19, 4, 7, 0xFF8E6BD6);
    } else if (extra == "bandage") {
        cairo_save(*c);
        cairo_translate(*c, 16, 5);
        cairo_rotate(*c, kPi / 4);
        c.Rect(-4, -1.3, 8, 2.6, 0.8);
        c.Rect(-1.3, -4, 2.6, 8, 0.8);
        c.Paint(kWhite, 0xFFD0B8A8, 0.6);
        cairo_restore(*c);
    } else if (extra == "gloom") {
        for (double x : { 7.0, 9.5, 12.0, 14.5 })
            c.Line({ { x, 3.5 }, { x, 6.5 } }, 0xC04FA3E0, 0.9);
    } else if (extra == "shiver") {
        for (double y : { 8.0, 12.0 }) {
            c.Line({ { 0.5, y }, { 1.5, y + 1 } }, kBlue, 0.8);
            c.Line({ { 21.5, y }, { 20.5, y + 1 } }, kBlue, 0.8);
        }
    } else if (extra == "confetti") {
        const std::tuple<double, double, os::Argb> bits[]
            = { { 2.5, 3, kRed }, { 19, 2.5, kBlue }, { 1.5, 17, kGreen }, { 20.5, 15, kOrange } };
        for (const auto& [x, y, color] : bits) {
            c.Rect(x - 0.9, y - 0.9, 1.8, 1.8);
            c.Paint(color);
        }
    } else if (extra == "bubbles") {
        for (auto [x, y, r] : { std::tuple { 18.0, 5.0, 1.8 }, { 20.0, 1.8, 1.1 }, { 16.0, 1.5, 0.8 } }) {
            c.Circle(x, y, r);
            c.Paint(0x60FFFFFF, kBlue, 0.6);
        }
    } else if (extra == "waves") {
        cairo_t* cr = *c;
        cairo_move_to(cr, 0, 16);
        for (double x = 0; x <= 22; x += 0.5)
            cairo_line_to(cr, x, 16 + std::sin(x * 1.2) * 0.9);
        cairo_line_to(cr, 22, 22);
        cairo_line_to(cr, 0, 22);
        cairo_close_path(cr);
        c.Paint(0xD04FA3E0);
    }
}

// ---- animals ----

void DrawAnimal(Canvas& c, ArtSpec& spec)
{
    cairo_t* cr = *c;
    const os::Argb fur = spec.Color("fur", "#B0B6BE");
    const os::Argb light = spec.Color("light", "#FFF4E6");
    const std::string ears = spec.Text("ears", "none");
    const std::string muzzle = spec.Text("muzzle", "none");
    const std::vector<std::string> marks = Words(spec.Text("marks"));
    const std::string eyes = spec.Text("eyes", "dot");
    const os::Argb line = Darker(fur);

    // Ears behind the head.
    if (ears == "round" || ears == "biground") {
        const double r = ears == "biground" ? 4.3 : 3;
        for (double x : { 4.0, 18.0 }) {
            c.Circle(x, 5, r);
            c.Paint(fur, line);
            c.Circle(x, 5, r * 0.55);
            c.Paint(kPink);
        }
    } else if (ears == "pointy") {
        c.Poly({ { 2.5, 9 }, { 3.5, 0.5 }, { 9.5, 4 } });
        c.Poly({ { 19.5, 9 }, { 18.5, 0.5 }, { 12.5, 4 } });
        c.Paint(fur, line);
        c.Poly({ { 4, 6.5 }, { 4.5, 2.5 }, { 7.5, 4.5 } });
        c.Poly({ { 18, 6.5 }, { 17.5, 2.5 }, { 14.5, 4.5 } });
        c.Paint(kPink);
    } else if (ears == "long") {
        for (double x : { 7.5, 14.5 }) {
            c.Ellipse(x, 3.5, 2.6, 6);
            c.Paint(fur, line);
            c.Ellipse(x, 3.8, 1.2, 4.5);
            c.Paint(kPink);
        }
    } else if (ears == "horns") {
        const os::Argb horn = spec.Color("horn", "#F2E6C8");
        c.Poly({ { 4, 6 }, { 1, 0.5 }, { 7, 4 } });
        c.Poly({ { 18, 6 }, { 21, 0.5 }, { 15, 4 } });
        c.Paint(horn, Darker(horn));
    } else if (ears == "side") {
        for (double x : { 2.5, 19.5 }) {
            c.Circle(x, 11, 2.8);
            c.Paint(fur, line);
            c.Circle(x, 11, 1.5);
            c.Paint(light);
        }
    } else if (ears == "wool") {
        for (int i = 0; i < 10; ++i) {
            const double a = i * kPi / 5;
            c.Circle(11 + 8.5 * std::cos(a), 11.5 + 8.5 * std::sin(a), 3);
            c.Paint(fur, Darker(fur, 0.85), 0.6);
        }
    }
    if (ears == "floppy") {
        c.Circle(11, 11.5, 9.5);
        c.Paint(fur, line);
        for (double s : { -1.0, 1.0 }) {
            c.Ellipse(11 + s * 8.5, 10, 2.8, 5.5);
            c.Paint(spec.Color("ear", "#8A5A35"));
        }
    } else if (ears == "wool") {
        c.Ellipse(11, 12, 6.5, 7.5);
        c.Paint(light, Darker(light, 0.8));
    } else if (ears == "frog") {
        for (double x : { 6.5, 15.5 }) {
            c.Circle(x, 6, 3.8);
            c.Paint(fur, line);
        }
        c.Ellipse(11, 13, 9.8, 7.8);
        c.Paint(fur, line);
    } else {
        c.Circle(11, 11.5, 9.5);
        c.Paint(fur, line);
    }
    if (Has(marks, "stripes")) {
        for (double s : { -1.0, 1.0 }) {
            c.Line({ { 11 + s * 9, 9 }, { 11 + s * 6, 10 } }, kInk, 1.2);
            c.Line({ { 11 + s * 9, 13 }, { 11 + s * 6.5, 13 } }, kInk, 1.2);
        }
        c.Line({ { 9.5, 3 }, { 11, 5 }, { 12.5, 3 } }, kInk, 1.2);
    }
    if (Has(marks, "face")) {
        c.Ellipse(11, 12.5, 7, 6.5);
        c.Paint(light);
    }
    if (Has(marks, "mane")) {
        c.Poly({ { 7, 2.5 }, { 11, 0 }, { 15, 2.5 }, { 13, 5 }, { 11, 3.5 }, { 9, 5 } });
        c.Paint(Darker(fur, 0.5));
    }
    if (Has(marks, "comb")) {
        for (double x : { 8.5, 11.0, 13.5 }) {
            c.Circle(x, 2.8, 1.8);
            c.Paint(kRed);
        }
    }
    if (Has(marks, "tuft"))
        c.Line({ { 10, 1 }, { 11, 3 }, { 12.5, 0.5 } }, Darker(fur), 1);
    if (Has(marks, "spikes")) {
        c.Poly({ { 9, 2.5 }, { 11, -0.5 }, { 13, 2.5 } });
        c.Paint(kGold);
    }

    if (eyes == "top") {
        for (double x : { 6.5, 15.5 }) {
            c.Circle(x, 6, 2.2);
            c.Paint(kWhite);
            c.Circle(x, 6.3, 1.1);
            c.Paint(kInk);
        }
    } else {
        Eye(c, eyes, 7.5, 9.8, false);
        Eye(c, eyes, 14.5, 9.8, true);
    }

    if (muzzle == "snout") {
        c.Ellipse(11, 15.5, 5, 3.5);
        c.Paint(light, Darker(light, 0.85), 0.6);
        c.Circle(9.3, 15.5, 0.8);
        c.Circle(12.7, 15.5, 0.8);
        c.Paint(kInk);
    } else if (muzzle == "pig") {
        c.Ellipse(11, 14.5, 3.8, 2.8);
        c.Paint(Darker(fur, 0.9), Darker(fur, 0.7), 0.8);
        c.Ellipse(9.6, 14.5, 0.7, 1.1);
        c.Ellipse(12.4, 14.5, 0.7, 1.1);
        c.Paint(Darker(fur, 0.5));
    } else if (muzzle == "beak") {
        c.Poly({ { 8.5, 13 }, { 13.5, 13 }, { 11, 17 } });
        c.Paint(kOrange, Darker(kOrange), 0.6);
    } else if (muzzle == "nose") {
        c.Ellipse(11, 13.8, 1.8, 1.2);
        c.Paint(spec.Color("nose", "#3B2A1E"));
        c.Arc(9.5, 14.5, 1.5, 20, 160, kInk, 0.9);
        c.Arc(12.5, 14.5, 1.5, 20, 160, kInk, 0.9);
    } else if (muzzle == "cat") {
        c.Poly({ { 10, 13.2 }, { 12, 13.2 }, { 11, 14.4 } });
        c.Paint(kPink);
        c.Arc(10, 14.6, 1, 20, 160, kInk, 0.8);
        c.Arc(12, 14.6, 1, 20, 160, kInk, 0.8);
        for (double s : { -1.0, 1.0 }) {
            c.Line({ { 11 + s * 4, 13.8 }, { 11 + s * 9, 12.8 } }, kInk, 0.6);
            c.Line({ { 11 + s * 4, 14.8 }, { 11 + s * 9, 15.5 } }, kInk, 0.6);
        }
    } else if (muzzle == "smile") {
        c.Arc(11, 10.5, 6.5, 35, 145, kInk, 1.2);
    } else if (muzzle == "tongue") {
        c.Arc(11, 11.5, 4, 40, 140, kInk, 1.1);
        c.Line({ { 11, 15.2 }, { 11, 18.5 } }, kRed, 1);
        c.Line({ { 11, 18.5 }, { 10, 20 } }, kRed, 0.8);
        c.Line({ { 11, 18.5 }, { 12, 20 } }, kRed, 0.8);
    }
    (void)cr;
}

} // namespace

namespace {

// Draws the emoticon of the spec; false (reported) when the spec names something unknown.
bool DrawEmoticon(Canvas& c, ArtSpec& spec)
{
    const std::string kind = spec.Text("kind", "face");
    if (kind == "thing") {
        const std::string shape = spec.Text("shape");
        const os::Argb color = spec.Has("color") ? spec.Color("color", "none") : 0;
        if (!DrawThing(c, shape, color)) {
            spec.Fail("unknown shape " + shape);
            return false;
        }
        return true;
    }
    if (kind == "animal") {
        DrawAnimal(c, spec);
        return true;
    }
    if (kind != "face") {
        spec.Fail("unknown kind " + kind);
        return false;
    }
    Face face;
    face.skin = spec.Color("skin", "#FFD54A");
    face.skin2 = spec.Has("skin2") ? spec.Color("skin2", "none") : 0;
    face.eyes = spec.Text("eyes", "dot");
    face.mouth = spec.Text("mouth", "smile");
    face.brows = spec.Text("brows");
    face.cheeks = spec.Text("cheeks");
    face.extras = Words(spec.Text("extra"));
    face.wear = Words(spec.Text("wear"));
    const std::string badge = spec.Text("badge");
    DrawFace(c, face);
    for (const std::string& wear : face.wear)
        DrawWear(c, wear);
    for (const std::string& extra : face.extras)
        DrawExtra(c, extra);
    if (!badge.empty()) {
        // A thing, half size, in the lower right corner.
        cairo_save(*c);
        cairo_translate(*c, 11.5, 11.5);
        cairo_scale(*c, 0.48, 0.48);
        const bool known = DrawThing(c, badge, 0);
        cairo_restore(*c);
        if (!known) {
            spec.Fail("unknown badge " + badge);
            return false;
        }
    }
    return true;
}

} // namespace

os::Bitmap Emoticon(ArtSpec& spec)
{
    const int size = spec.Int("size", kCanvas);
    os::Bitmap bitmap(size, size);
    bool drawn = false;
    {
        Canvas c(bitmap);
        drawn = DrawEmoticon(c, spec);
    }
    return drawn ? std::move(bitmap) : os::Bitmap();
}

os::Bitmap EmoticonSheet(ArtSpec& spec)
{
    const int columns = spec.Int("columns", 6);
    const int cell = spec.Int("cell", 31);
    const int inset = spec.Int("inset", 4);
    const os::Argb background = spec.Color("fill", "surface");
    const os::Argb grid = spec.Color("grid", "line");
    const os::Argb more = spec.Color("more", "accent");
    std::vector<std::string> cells;
    {
        std::istringstream in(spec.Text("cells"));
        for (std::string word; in >> word;)
            cells.push_back(word);
    }
    if (columns < 1 || cell < 8 || cells.empty()) {
        spec.Fail("a sheet needs columns, a cell size and its cells");
        return {};
    }
    const int rows = (static_cast<int>(cells.size()) + columns - 1) / columns;
    os::Bitmap bitmap(columns * cell, rows * cell);
    os::Graphics graphics(bitmap);
    graphics.Clear(background);
    for (int i = 1; i <= columns; ++i)
        graphics.FillRectangle(os::Brush(grid), os::RectF(i * cell - 1, 0, 1, rows * cell));
    for (int i = 1; i <= rows; ++i)
        graphics.FillRectangle(os::Brush(grid), os::RectF(0, i * cell - 1, columns * cell, 1));
    for (size_t i = 0; i < cells.size(); ++i) {
        const float x = static_cast<float>(static_cast<int>(i) % columns * cell);
        const float y = static_cast<float>(static_cast<int>(i) / columns * cell);
        const std::string& name = cells[i];
        if (name == "-")
            continue;
        if (name == "more") {
            // The way to the full sheet: a round accent button with a plus.
            cairo_t* cr = graphics.Context();
            const double mid = (cell - 1) / 2.0;
            cairo_new_sub_path(cr);
            cairo_arc(cr, x + mid, y + mid, mid - 5, 0, 2 * kPi);
            cairo_set_source_rgba(cr, os::RedOf(more) / 255.0, os::GreenOf(more) / 255.0, os::BlueOf(more) / 255.0, 1);
            cairo_fill(cr);
            cairo_surface_flush(bitmap.Surface());
            graphics.FillRectangle(os::Brush(0xFFFFFFFF), os::RectF(x + mid - 4.5f, y + mid - 1, 10, 2));
            graphics.FillRectangle(os::Brush(0xFFFFFFFF), os::RectF(x + mid - 0.5f, y + mid - 5.5f, 2, 10));
            continue;
        }
        const os::Bitmap* picture = spec.Drawn(name + ".png");
        if (!picture) {
            spec.Fail("the sheet names " + name + ", which is not drawn before it");
            return {};
        }
        graphics.DrawImage(*picture, x + inset, y + inset);
    }
    return bitmap;
}
