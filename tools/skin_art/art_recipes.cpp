// The recipes of the skin's pictures. One look for all of them: flat light surfaces,
// thin borders, one accent colour, rounded corners, and a soft shadow under layered
// windows (frames). Shapes are drawn with cairo (antialiased), text with the program's
// own font setup, so Korean text comes out in the mapped Korean faces.
#include "os/gfx/font.h"
#include "os/gfx/graphics.h"
#include "os/text/encoding.h"
#include "tools/skin_art/art.h"
#include "tools/skin_art/recipes.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>

void RoundedRectPath(cairo_t* cr, double x, double y, double w, double h, double r)
{
    r = std::min({ r, w / 2, h / 2 });
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -std::numbers::pi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, std::numbers::pi / 2);
    cairo_arc(cr, x + r, y + h - r, r, std::numbers::pi / 2, std::numbers::pi);
    cairo_arc(cr, x + r, y + r, r, std::numbers::pi, 3 * std::numbers::pi / 2);
    cairo_close_path(cr);
}

void SetSourceArgb(cairo_t* cr, os::Argb c)
{
    cairo_set_source_rgba(
        cr, os::RedOf(c) / 255.0, os::GreenOf(c) / 255.0, os::BlueOf(c) / 255.0, os::AlphaOf(c) / 255.0);
}

namespace {

constexpr char16_t kFace[] = u"돋움";

// A cairo context over a bitmap, for one drawing step.
class Pen {
public:
    explicit Pen(os::Bitmap& bitmap)
        : m_surface(bitmap.Surface())
        , m_cr(cairo_create(m_surface))
    {
    }
    ~Pen()
    {
        cairo_destroy(m_cr);
        cairo_surface_flush(m_surface);
    }
    Pen(const Pen&) = delete;
    Pen& operator=(const Pen&) = delete;

    cairo_t* operator*() const { return m_cr; }

    void Color(os::Argb color)
    {
        cairo_set_source_rgba(m_cr, os::RedOf(color) / 255.0, os::GreenOf(color) / 255.0, os::BlueOf(color) / 255.0,
            os::AlphaOf(color) / 255.0);
    }
    void RoundedRect(double x, double y, double w, double h, double r) { RoundedRectPath(m_cr, x, y, w, h, r); }
    void Fill(os::Argb color)
    {
        Color(color);
        cairo_fill(m_cr);
    }
    // A one-pixel line inside the path's rectangle (x, y, w, h), crisp on whole pixels.
    void Outline(double x, double y, double w, double h, double r, os::Argb color, double width = 1)
    {
        RoundedRect(x + width / 2, y + width / 2, w - width, h - width, std::max(0.0, r - width / 2));
        Color(color);
        cairo_set_line_width(m_cr, width);
        cairo_stroke(m_cr);
    }
    void Line(std::initializer_list<std::pair<double, double>> points, double width, os::Argb color)
    {
        bool first = true;
        for (const auto& [x, y] : points) {
            if (first)
                cairo_move_to(m_cr, x, y);
            else
                cairo_line_to(m_cr, x, y);
            first = false;
        }
        Color(color);
        cairo_set_line_width(m_cr, width);
        cairo_set_line_cap(m_cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(m_cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(m_cr);
    }

private:
    cairo_surface_t* m_surface;
    cairo_t* m_cr;
};

// Blurs an 8-bit mask in place: three box passes each way approach a Gaussian. Integer
// arithmetic keeps the result the same everywhere.
void BoxBlur(std::vector<uint8_t>& mask, int width, int height, int radius)
{
    if (radius < 1)
        return;
    std::vector<uint8_t> line;
    const auto pass = [&](int count, int length, auto at) {
        for (int i = 0; i < count; ++i) {
            line.assign(static_cast<size_t>(length), 0);
            for (int j = 0; j < length; ++j)
                line[static_cast<size_t>(j)] = *at(i, j);
            uint32_t sum = 0;
            for (int j = -radius; j <= radius; ++j)
                sum += (j >= 0 && j < length) ? line[static_cast<size_t>(j)] : 0;
            const uint32_t span = static_cast<uint32_t>(2 * radius + 1);
            for (int j = 0; j < length; ++j) {
                *at(i, j) = static_cast<uint8_t>((sum + span / 2) / span);
                const int out = j - radius;
                const int in = j + radius + 1;
                sum -= (out >= 0) ? line[static_cast<size_t>(out)] : 0;
                sum += (in < length) ? line[static_cast<size_t>(in)] : 0;
            }
        }
    };
    for (int round = 0; round < 3; ++round) {
        pass(height, width, [&](int y, int x) { return &mask[static_cast<size_t>(y * width + x)]; });
        pass(width, height, [&](int x, int y) { return &mask[static_cast<size_t>(y * width + x)]; });
    }
}

// A soft shadow of a rounded rectangle, drawn under whatever the bitmap holds.
void Shadow(os::Bitmap& bitmap, double x, double y, double w, double h, double r, int blur, os::Argb color)
{
    const int width = bitmap.Width();
    const int height = bitmap.Height();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    RoundedRectPath(cr, x, y, w, h, r);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);

    const int stride = cairo_image_surface_get_stride(surface);
    uint8_t* data = cairo_image_surface_get_data(surface);
    std::vector<uint8_t> mask(static_cast<size_t>(width * height));
    for (int row = 0; row < height; ++row)
        std::copy_n(data + row * stride, width, mask.begin() + row * width);
    BoxBlur(mask, width, height, std::max(1, blur / 3));
    for (int row = 0; row < height; ++row)
        std::copy_n(mask.begin() + row * width, width, data + row * stride);
    cairo_surface_mark_dirty(surface);

    Pen pen(bitmap);
    cairo_set_operator(*pen, CAIRO_OPERATOR_DEST_OVER);
    pen.Color(color);
    cairo_mask_surface(*pen, surface, 0, 0);
    cairo_surface_destroy(surface);
}

void Text(os::Bitmap& bitmap, const std::string& text, const os::RectF& box, float size, int style, os::Argb color)
{
    os::Graphics graphics(bitmap);
    os::StringFormat format;
    format.flags = os::StringFormatFlagsNoWrap | os::StringFormatFlagsNoClip;
    format.alignment = os::StringAlignment::Center;
    format.lineAlignment = os::StringAlignment::Center;
    graphics.DrawString(os::Utf8ToUtf16(text), os::Font(kFace, size, style), box, format, os::Brush(color));
    cairo_surface_flush(bitmap.Surface());
}

// The nine-piece background of a layered window or panel: a rounded card with a soft
// shadow around it, optionally a header and a footer band of their own colour.
os::Bitmap Frame(ArtSpec& spec)
{
    const int width = spec.Int("width", 48);
    const int height = spec.Int("height", 48);
    const int margin = spec.Int("margin", 0);
    const int blur = spec.Int("blur", margin);
    const double offsetY = spec.Number("offset_y", 0);
    const double radius = spec.Number("radius", 6);
    const os::Argb fill = spec.Color("fill", "surface");
    const os::Argb shadow = spec.Color("shadow", "shadow");
    const os::Argb border = spec.Color("border", "none");
    const int header = spec.Int("header", 0);
    const os::Argb headerFill = spec.Color("header_fill", "surface");
    const int footer = spec.Int("footer", 0);
    const os::Argb footerFill = spec.Color("footer_fill", "surface");
    const os::Argb footerLine = spec.Color("footer_line", "none");
    if (width <= 2 * margin || height <= 2 * margin + header + footer) {
        spec.Fail("the card does not fit inside the margins");
        return {};
    }

    os::Bitmap bitmap(width, height);
    const double x = margin;
    const double y = margin;
    const double w = width - 2 * margin;
    const double h = height - 2 * margin;
    {
        Pen pen(bitmap);
        pen.RoundedRect(x, y, w, h, radius);
        cairo_clip(*pen);
        pen.RoundedRect(x, y, w, h, radius);
        pen.Fill(fill);
        if (header > 0) {
            cairo_rectangle(*pen, x, y, w, header);
            pen.Fill(headerFill);
        }
        if (footer > 0) {
            cairo_rectangle(*pen, x, y + h - footer, w, footer);
            pen.Fill(footerFill);
            cairo_rectangle(*pen, x, y + h - footer, w, 1);
            pen.Fill(footerLine);
        }
    }
    if (os::AlphaOf(border)) {
        Pen pen(bitmap);
        pen.Outline(x, y, w, h, radius, border);
    }
    if (margin > 0 && os::AlphaOf(shadow))
        Shadow(bitmap, x, y + offsetY, w, h, radius, blur, shadow);
    return bitmap;
}

struct ButtonLook {
    os::Argb fill;
    os::Argb border;
    os::Argb ink; // text or glyph
};

constexpr const char* kGlyphs[] = { "close", "minimize", "left", "right", "up", "down", "gear", "people" };

bool IsGlyph(const std::string& name)
{
    return std::find(std::begin(kGlyphs), std::end(kGlyphs), name) != std::end(kGlyphs);
}

// A line-drawn symbol centred in the box (x, y, w, h).
void Glyph(Pen& pen, const std::string& glyph, double x, double y, double w, double h, os::Argb ink)
{
    const double cx = x + w / 2.0;
    const double cy = y + h / 2.0;
    const double s = std::min(w, h);
    if (glyph == "close") {
        const double arm = s * 0.17;
        pen.Line({ { cx - arm, cy - arm }, { cx + arm, cy + arm } }, 1.4, ink);
        pen.Line({ { cx - arm, cy + arm }, { cx + arm, cy - arm } }, 1.4, ink);
    } else if (glyph == "minimize") {
        const double arm = s * 0.2;
        pen.Line({ { cx - arm, cy + 0.5 }, { cx + arm, cy + 0.5 } }, 1.4, ink);
    } else if (glyph == "left" || glyph == "right" || glyph == "up" || glyph == "down") {
        // A chevron pointing that way.
        const double arm = s * 0.16;
        const double dir = glyph == "left" || glyph == "up" ? -1 : 1;
        if (glyph == "left" || glyph == "right")
            pen.Line({ { cx - dir * arm * 0.6, cy - arm }, { cx + dir * arm * 0.6, cy },
                         { cx - dir * arm * 0.6, cy + arm } },
                1.6, ink);
        else
            pen.Line({ { cx - arm, cy - dir * arm * 0.6 }, { cx, cy + dir * arm * 0.6 },
                         { cx + arm, cy - dir * arm * 0.6 } },
                1.6, ink);
    } else if (glyph == "gear") {
        const double outer = s * 0.27;
        const double inner = s * 0.18;
        for (int tooth = 0; tooth < 8; ++tooth) {
            const double angle = tooth * std::numbers::pi / 4;
            pen.Line({ { cx + inner * std::cos(angle), cy + inner * std::sin(angle) },
                         { cx + outer * std::cos(angle), cy + outer * std::sin(angle) } },
                2.2, ink);
        }
        cairo_new_sub_path(*pen);
        cairo_arc(*pen, cx, cy, inner, 0, 2 * std::numbers::pi);
        pen.Color(ink);
        cairo_set_line_width(*pen, 1.6);
        cairo_stroke(*pen);
        cairo_arc(*pen, cx, cy, s * 0.06, 0, 2 * std::numbers::pi);
        pen.Fill(ink);
    } else if (glyph == "people") {
        // Two heads and shoulders, the one behind a little smaller.
        const auto person = [&](double px, double scale) {
            const double head = s * 0.085 * scale;
            cairo_new_sub_path(*pen);
            cairo_arc(*pen, px, cy - s * 0.09 * scale, head, 0, 2 * std::numbers::pi);
            pen.Fill(ink);
            cairo_new_sub_path(*pen);
            cairo_arc(*pen, px, cy + s * 0.2 * scale, s * 0.16 * scale, std::numbers::pi, 2 * std::numbers::pi);
            cairo_close_path(*pen);
            pen.Fill(ink);
        };
        person(cx + s * 0.1, 0.85);
        person(cx - s * 0.06, 1.0);
    }
}

// The looks of a style, state by state: normal, hover, pressed, toggled, disabled.
std::vector<ButtonLook> ButtonLooks(ArtSpec& spec, const std::string& style)
{
    const os::Argb none = 0;
    if (style == "primary") {
        const os::Argb ink = spec.Color("ink", "on_accent");
        return { { spec.Color("accent", "accent"), none, ink }, { spec.Color("hover", "accent_hover"), none, ink },
            { spec.Color("pressed", "accent_pressed"), none, ink },
            { spec.Color("pressed", "accent_pressed"), none, ink },
            { spec.Color("disabled", "accent_disabled"), none, ink } };
    }
    if (style == "secondary") {
        const os::Argb ink = spec.Color("ink", "text");
        const os::Argb line = spec.Color("border", "line_strong");
        return { { spec.Color("fill", "surface"), line, ink }, { spec.Color("hover", "hover"), line, ink },
            { spec.Color("pressed", "pressed"), line, ink }, { spec.Color("pressed", "pressed"), line, ink },
            { spec.Color("disabled", "surface_alt"), spec.Color("border", "line"),
                spec.Color("ink_disabled", "text_disabled") } };
    }
    if (style == "ghost") {
        const os::Argb ink = spec.Color("ink", "text_muted");
        const os::Argb strong = spec.Color("ink_hover", "text");
        return { { none, none, ink }, { spec.Color("hover", "hover"), none, strong },
            { spec.Color("pressed", "pressed"), none, strong }, { spec.Color("pressed", "pressed"), none, strong },
            { none, none, spec.Color("ink_disabled", "text_disabled") } };
    }
    if (style == "tab") {
        // A tab: plain while it can be chosen, tinted in the accent once chosen (the
        // chosen tab shows its disabled frame, which takes no clicks).
        const os::Argb ink = spec.Color("ink", "text_muted");
        const os::Argb strong = spec.Color("ink_hover", "text");
        return { { spec.Color("fill", "surface_alt"), none, ink }, { spec.Color("hover", "hover"), none, strong },
            { spec.Color("pressed", "pressed"), none, strong }, { spec.Color("pressed", "pressed"), none, strong },
            { spec.Color("chosen", "accent_tint"), none, spec.Color("ink_chosen", "accent") } };
    }
    spec.Fail("unknown style " + style);
    return {};
}

// One button's face in one state at (x, 0).
void ButtonFace(
    Pen& pen, const ButtonLook& look, const std::string& glyph, double x, int width, int height, double radius)
{
    if (os::AlphaOf(look.fill)) {
        pen.RoundedRect(x, 0, width, height, radius);
        pen.Fill(look.fill);
    }
    if (os::AlphaOf(look.border))
        pen.Outline(x, 0, width, height, radius, look.border);
    if (!glyph.empty())
        Glyph(pen, glyph, x, 0, width, height, look.ink);
}

// A button's frames side by side, in the order its template names them: normal, hover,
// pressed, toggled, and disabled when there are five; with six, the last two blink.
os::Bitmap Button(ArtSpec& spec)
{
    const int width = spec.Int("width", 72);
    const int height = spec.Int("height", 28);
    const int states = spec.Int("states", 4);
    const double radius = spec.Number("radius", 4);
    const std::string style = spec.Text("style", "secondary");
    const std::string label = spec.Text("text");
    const std::string glyph = spec.Text("glyph");
    const double fontSize = spec.Number("font_size", 12);
    if (states < 4 || states > 6) {
        spec.Fail("a button has 4, 5 or 6 states");
        return {};
    }
    if (label.empty() == glyph.empty()) {
        spec.Fail("a button shows a text or a glyph");
        return {};
    }
    if (!glyph.empty() && !IsGlyph(glyph)) {
        spec.Fail("unknown glyph " + glyph);
        return {};
    }

    std::vector<ButtonLook> looks = ButtonLooks(spec, style);
    if (looks.empty())
        return {};
    if (states == 6) {
        // A blinking button: the last two frames alternate between the accent and the
        // normal look (its template plays them as the toggled range).
        const os::Argb ink = spec.Color("blink_ink", "on_accent");
        looks[4] = { spec.Color("blink", "accent"), 0, ink };
        looks.push_back(looks[0]);
    }

    os::Bitmap bitmap(width * states, height);
    for (int state = 0; state < states; ++state) {
        const ButtonLook& look = looks[static_cast<size_t>(state)];
        const double x = state * width;
        {
            Pen pen(bitmap);
            ButtonFace(pen, look, glyph, x, width, height, radius);
        }
        if (!label.empty()) {
            // One pixel down while pressed, so the press is felt.
            const double shift = state == 2 ? 1 : 0;
            Text(bitmap, label, os::RectF(x, shift, width, height), static_cast<float>(fontSize), os::FontStyleBold,
                look.ink);
        }
    }
    return bitmap;
}

// A row of glyph buttons drawn as one picture per button pressed: frame n shows every
// button as it normally looks and the n-th one pressed (a control bar's pressed
// background, which stands in for its buttons while one is held down).
os::Bitmap ButtonRow(ArtSpec& spec)
{
    const int width = spec.Int("width", 28);
    const int height = spec.Int("height", 28);
    const int gap = spec.Int("gap", 4);
    const double radius = spec.Number("radius", 4);
    const std::string style = spec.Text("style", "ghost");
    const std::string list = spec.Text("glyphs");
    std::vector<std::string> glyphs;
    for (size_t at = 0; at <= list.size();) {
        const size_t comma = std::min(list.find(',', at), list.size());
        glyphs.push_back(list.substr(at, comma - at));
        at = comma + 1;
    }
    for (const std::string& glyph : glyphs) {
        if (!IsGlyph(glyph)) {
            spec.Fail("unknown glyph " + glyph);
            return {};
        }
    }
    const std::vector<ButtonLook> looks = ButtonLooks(spec, style);
    if (looks.empty())
        return {};
    const int count = static_cast<int>(glyphs.size());
    const int frameWidth = count * width + (count - 1) * gap;
    os::Bitmap bitmap(frameWidth * count, height);
    Pen pen(bitmap);
    for (int frame = 0; frame < count; ++frame)
        for (int button = 0; button < count; ++button)
            ButtonFace(pen, looks[button == frame ? 2 : 0], glyphs[static_cast<size_t>(button)],
                frame * frameWidth + button * (width + gap), width, height, radius);
    return bitmap;
}

// A flat band: one colour, with an optional line along its top edge.
os::Bitmap Strip(ArtSpec& spec)
{
    const int width = spec.Int("width", 8);
    const int height = spec.Int("height", 8);
    const os::Argb fill = spec.Color("fill", "surface_alt");
    const os::Argb topLine = spec.Color("top_line", "none");
    os::Bitmap bitmap(width, height);
    Pen pen(bitmap);
    cairo_rectangle(*pen, 0, 0, width, height);
    pen.Fill(fill);
    if (os::AlphaOf(topLine)) {
        cairo_rectangle(*pen, 0, 0, width, 1);
        pen.Fill(topLine);
    }
    return bitmap;
}

// Check box and radio marks: seven cells, in the order of the controls' visual states:
// normal, hover, pressed, checked, checked and hover, checked and pressed, disabled.
os::Bitmap Marks(ArtSpec& spec)
{
    const std::string shape = spec.Text("shape", "check");
    const int cell = spec.Int("cell", 16);
    const double box = spec.Number("box", 14);
    const os::Argb surface = spec.Color("fill", "surface");
    const os::Argb line = spec.Color("border", "line_strong");
    const os::Argb accent = spec.Color("accent", "accent");
    const os::Argb hover = spec.Color("accent_hover", "accent_hover");
    const os::Argb pressed = spec.Color("accent_pressed", "accent_pressed");
    const os::Argb tint = spec.Color("tint", "accent_tint");
    const os::Argb mark = spec.Color("mark", "on_accent");
    const os::Argb disabledFill = spec.Color("disabled", "surface_alt");
    const os::Argb disabledLine = spec.Color("disabled_border", "line");
    if (shape != "check" && shape != "radio") {
        spec.Fail("unknown shape " + shape);
        return {};
    }
    struct Look {
        os::Argb fill;
        os::Argb border;
        bool checked;
    };
    const Look looks[7]
        = { { surface, line, false }, { surface, accent, false }, { tint, accent, false }, { accent, accent, true },
              { hover, hover, true }, { pressed, pressed, true }, { disabledFill, disabledLine, false } };

    os::Bitmap bitmap(cell * 7, cell);
    for (int state = 0; state < 7; ++state) {
        const Look& look = looks[state];
        const double x = state * cell + (cell - box) / 2;
        const double y = (cell - box) / 2;
        const double radius = shape == "radio" ? box / 2 : 3;
        Pen pen(bitmap);
        pen.RoundedRect(x, y, box, box, radius);
        pen.Fill(look.fill);
        pen.Outline(x, y, box, box, radius, look.border);
        if (!look.checked)
            continue;
        if (shape == "radio") {
            cairo_arc(*pen, x + box / 2, y + box / 2, box * 0.2, 0, 2 * std::numbers::pi);
            pen.Fill(mark);
        } else {
            pen.Line({ { x + box * 0.25, y + box * 0.52 }, { x + box * 0.43, y + box * 0.7 },
                         { x + box * 0.76, y + box * 0.32 } },
                1.8, mark);
        }
    }
    return bitmap;
}

// A scroll bar's track or thumb: a slim pill drawn along a vertical picture, cut by its
// template into a top cap, a stretched middle and a bottom cap.
os::Bitmap Scroll(ArtSpec& spec)
{
    const std::string part = spec.Text("part", "thumb");
    const int width = spec.Int("width", 10);
    const int height = spec.Int("height", 24);
    const double thickness = spec.Number("thickness", 6);
    const os::Argb fill = spec.Color("fill", part == "track" ? "scroll_track" : "scroll_thumb");
    if (part != "track" && part != "thumb") {
        spec.Fail("a scroll picture is the track or the thumb");
        return {};
    }
    os::Bitmap bitmap(width, height);
    Pen pen(bitmap);
    pen.RoundedRect((width - thickness) / 2, 1, thickness, height - 2, thickness / 2);
    pen.Fill(fill);
    return bitmap;
}

// The steps of a group's expand arrow, 16 pixels a cell: the first points down
// (expanded), the last right (collapsed). One step alone is the arrow pointing right.
os::Bitmap Arrow(ArtSpec& spec)
{
    const int cell = spec.Int("cell", 16);
    const int steps = spec.Int("steps", 4);
    const os::Argb color = spec.Color("color", "text_muted");
    if (steps < 1) {
        spec.Fail("an arrow has at least one step");
        return {};
    }
    os::Bitmap bitmap(cell * steps, cell);
    for (int step = 0; step < steps; ++step) {
        const double angle = steps == 1 ? -std::numbers::pi / 2 : -std::numbers::pi / 2 * step / (steps - 1);
        const double cx = step * cell + cell / 2.0;
        const double cy = cell / 2.0;
        const auto at = [&](double px, double py) {
            return std::pair { cx + px * std::cos(angle) - py * std::sin(angle),
                cy + px * std::sin(angle) + py * std::cos(angle) };
        };
        Pen pen(bitmap);
        const auto [x1, y1] = at(-3.5, -1.5);
        const auto [x2, y2] = at(0, 2);
        const auto [x3, y3] = at(3.5, -1.5);
        pen.Line({ { x1, y1 }, { x2, y2 }, { x3, y3 } }, 1.6, color);
    }
    return bitmap;
}

// A presence mark: a filled dot, with a sign for the states that need one.
os::Bitmap Status(ArtSpec& spec)
{
    const int size = spec.Int("size", 12);
    const std::string state = spec.Text("state", "online");
    if (state != "online" && state != "away" && state != "busy" && state != "offline" && state != "game") {
        spec.Fail("unknown state " + state);
        return {};
    }
    const os::Argb color = spec.Color("color", state);
    const os::Argb sign = spec.Color("sign", "on_accent");
    os::Bitmap bitmap(size, size);
    Pen pen(bitmap);
    const double c = size / 2.0;
    const double r = size / 2.0 - 1;
    if (state == "offline") {
        cairo_arc(*pen, c, c, r - 1, 0, 2 * std::numbers::pi);
        pen.Color(color);
        cairo_set_line_width(*pen, 2);
        cairo_stroke(*pen);
        return bitmap;
    }
    cairo_arc(*pen, c, c, r, 0, 2 * std::numbers::pi);
    pen.Fill(color);
    if (state == "busy")
        pen.Line({ { c - r * 0.5, c }, { c + r * 0.5, c } }, 1.6, sign);
    else if (state == "away")
        pen.Line({ { c, c - r * 0.55 }, { c, c }, { c + r * 0.45, c + r * 0.3 } }, 1.3, sign);
    else if (state == "game") {
        // A play sign: the friend is in a game.
        cairo_move_to(*pen, c - r * 0.3, c - r * 0.45);
        cairo_line_to(*pen, c + r * 0.5, c);
        cairo_line_to(*pen, c - r * 0.3, c + r * 0.45);
        cairo_close_path(*pen);
        pen.Fill(sign);
    }
    return bitmap;
}

// The filled part of a progress bar: a pill in the accent colour, its ends kept and its
// middle stretched.
os::Bitmap Bar(ArtSpec& spec)
{
    const int width = spec.Int("width", 12);
    const int height = spec.Int("height", 8);
    const os::Argb fill = spec.Color("fill", "accent");
    os::Bitmap bitmap(width, height);
    Pen pen(bitmap);
    pen.RoundedRect(0, 0, width, height, height / 2.0);
    pen.Fill(fill);
    return bitmap;
}

// A game's icon sheet for the friend and guild lines: 21-pixel cells in one row, each
// the game's tile with its mark; the cells (classes or ranks) are the tile lightened step
// by step. With `mark_at` bottom the mark sits low, leaving the top to the level digits.
// The portal's sheet (`person` yes) shows a person, in colour and then greyed (online,
// offline).
os::Bitmap Sheet(ArtSpec& spec)
{
    constexpr int kCell = 21;
    const int cells = spec.Int("cells", 10);
    const os::Argb color = spec.Color("color", "accent");
    const os::Argb ink = spec.Color("ink", "on_accent");
    const os::Argb offline = spec.Color("offline", "offline");
    const std::string mark = spec.Text("mark");
    const bool person = spec.Text("person", "no") == "yes";
    const bool low = spec.Text("mark_at", "middle") == "bottom";
    if (cells < 1 || cells > 10 || (mark.empty() && !person)) {
        spec.Fail("a sheet has 1 to 10 cells and a mark or a person");
        return {};
    }
    os::Bitmap bitmap(kCell * cells, kCell);
    for (int cell = 0; cell < cells; ++cell) {
        const double x = cell * kCell;
        os::Argb fill = color;
        if (person && cell == 1)
            fill = offline;
        else if (!person) {
            const double f = 0.07 * cell;
            const auto ch = [&](int v) { return static_cast<uint32_t>(std::lround(v + (255 - v) * f)); };
            fill = (color & 0xFF000000) | ch(os::RedOf(color)) << 16 | ch(os::GreenOf(color)) << 8
                | ch(os::BlueOf(color));
        }
        {
            Pen pen(bitmap);
            pen.RoundedRect(x + 1, 1, kCell - 2, kCell - 2, 5);
            pen.Fill(fill);
            if (person)
                Glyph(pen, "people", x, 0, kCell, kCell + 2, ink);
        }
        if (!person)
            Text(bitmap, mark, low ? os::RectF(x, 9, kCell, 12) : os::RectF(x, 0, kCell, kCell), low ? 9.0f : 11.0f,
                os::FontStyleBold, ink);
    }
    return bitmap;
}

// A five-pointed star's outline around (cx, cy), its points at `outer`.
void StarPath(Pen& pen, double cx, double cy, double outer)
{
    const double inner = outer * 0.45;
    for (int i = 0; i < 10; ++i) {
        const double angle = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
        const double r = i % 2 ? inner : outer;
        if (i == 0)
            cairo_move_to(*pen, cx + r * std::cos(angle), cy + r * std::sin(angle));
        else
            cairo_line_to(*pen, cx + r * std::cos(angle), cy + r * std::sin(angle));
    }
    cairo_close_path(*pen);
}

// A rank badge: a five-pointed star on a rounded tile.
os::Bitmap Badge(ArtSpec& spec)
{
    const int size = spec.Int("size", 21);
    const os::Argb tile = spec.Color("fill", "rank");
    const os::Argb star = spec.Color("star", "on_accent");
    os::Bitmap bitmap(size, size);
    Pen pen(bitmap);
    const double s = size;
    pen.RoundedRect(1, 1, s - 2, s - 2, s * 0.25);
    pen.Fill(tile);
    StarPath(pen, s / 2.0, s / 2.0 + 0.5, s * 0.32);
    pen.Fill(star);
    return bitmap;
}

// A small sign: a shape drawn in the ink, on a rounded tile of the fill colour when one
// is given. Shapes: up (a level gained), double_up (a grade gained), star (a new class),
// swords (a fight's level), card (a licence), check (a chosen menu row), info (an "i"
// for notices), play (a game started) and none (a blank picture, for menu rows without
// an icon). A picture taller than the sign (height) keeps the sign at its top.
os::Bitmap Mark(ArtSpec& spec)
{
    const int size = spec.Int("size", 12);
    const int height = spec.Int("height", size);
    const std::string shape = spec.Text("shape", "none");
    const bool tile = spec.Has("fill");
    const os::Argb fill = spec.Color("fill", "accent");
    const os::Argb ink = spec.Color("ink", "on_accent");
    static constexpr const char* kShapes[]
        = { "up", "double_up", "star", "swords", "card", "check", "info", "play", "grip", "none" };
    if (std::find(std::begin(kShapes), std::end(kShapes), shape) == std::end(kShapes)) {
        spec.Fail("unknown shape " + shape);
        return {};
    }
    if (height < size) {
        spec.Fail("a sign's picture is at least as tall as the sign");
        return {};
    }
    os::Bitmap bitmap(size, height);
    Pen pen(bitmap);
    const double s = size;
    const double c = s / 2.0;
    if (tile) {
        pen.RoundedRect(0, 0, s, s, s * 0.25);
        pen.Fill(fill);
    }
    const double w = std::max(1.2, s * 0.12);
    if (shape == "up") {
        pen.Line({ { c, s * 0.78 }, { c, s * 0.26 } }, w, ink);
        pen.Line({ { c - s * 0.24, s * 0.48 }, { c, s * 0.24 }, { c + s * 0.24, s * 0.48 } }, w, ink);
    } else if (shape == "double_up") {
        pen.Line({ { c - s * 0.26, s * 0.5 }, { c, s * 0.24 }, { c + s * 0.26, s * 0.5 } }, w, ink);
        pen.Line({ { c - s * 0.26, s * 0.76 }, { c, s * 0.5 }, { c + s * 0.26, s * 0.76 } }, w, ink);
    } else if (shape == "star") {
        StarPath(pen, c, c + 0.5, s * 0.36);
        pen.Fill(ink);
    } else if (shape == "swords") {
        pen.Line({ { s * 0.24, s * 0.24 }, { s * 0.76, s * 0.76 } }, w, ink);
        pen.Line({ { s * 0.76, s * 0.24 }, { s * 0.24, s * 0.76 } }, w, ink);
        pen.Line({ { s * 0.2, s * 0.56 }, { s * 0.44, s * 0.8 } }, w, ink);
        pen.Line({ { s * 0.8, s * 0.56 }, { s * 0.56, s * 0.8 } }, w, ink);
    } else if (shape == "card") {
        pen.Outline(s * 0.18, s * 0.26, s * 0.64, s * 0.48, 1.5, ink, w * 0.8);
        pen.Line({ { s * 0.32, s * 0.42 }, { s * 0.5, s * 0.42 } }, w * 0.8, ink);
        pen.Line({ { s * 0.32, s * 0.58 }, { s * 0.68, s * 0.58 } }, w * 0.8, ink);
    } else if (shape == "check") {
        pen.Line({ { s * 0.18, s * 0.52 }, { s * 0.4, s * 0.74 }, { s * 0.82, s * 0.28 } }, w * 1.2, ink);
    } else if (shape == "info") {
        cairo_arc(*pen, c, s * 0.27, std::max(0.9, s * 0.09), 0, 2 * std::numbers::pi);
        pen.Fill(ink);
        pen.Line({ { c, s * 0.45 }, { c, s * 0.78 } }, w * 1.3, ink);
    } else if (shape == "play") {
        cairo_move_to(*pen, s * 0.36, s * 0.26);
        cairo_line_to(*pen, s * 0.76, s * 0.5);
        cairo_line_to(*pen, s * 0.36, s * 0.74);
        cairo_close_path(*pen);
        pen.Fill(ink);
    } else if (shape == "grip") {
        // A corner grip: dots on a three-by-three grid, those on and below the diagonal
        // from the top right to the bottom left, clear of the window's rounded corner.
        const int step = size / 4, dot = std::max(1, size / 6);
        const auto at = [&](int cell) { return size - 2 - dot - step * (2 - cell); };
        for (int row = 0; row < 3; ++row)
            for (int column = 2 - row; column < 3; ++column)
                cairo_rectangle(*pen, at(column), at(row), dot, dot);
        pen.Fill(ink);
    }
    return bitmap;
}

// The program's mark: a speech bubble on an accent tile; on a bare background (the
// tray) the bubble alone in the accent colour.
os::Bitmap Icon(ArtSpec& spec)
{
    const int size = spec.Int("size", 48);
    const bool tile = spec.Text("tile", "yes") == "yes";
    const os::Argb accent = spec.Color("accent", "accent");
    const os::Argb ink = spec.Color("ink", "on_accent");
    os::Bitmap bitmap(size, size);
    Pen pen(bitmap);
    const double s = size;
    if (tile) {
        pen.RoundedRect(0, 0, s, s, s * 0.22);
        pen.Fill(accent);
    }
    const os::Argb bubble = tile ? ink : accent;
    const double inset = tile ? s * 0.2 : s * 0.06;
    const double bx = inset;
    const double by = inset;
    const double bw = s - 2 * inset;
    const double bh = bw * 0.72;
    pen.RoundedRect(bx, by, bw, bh, bh * 0.38);
    cairo_move_to(*pen, bx + bw * 0.22, by + bh - 1);
    cairo_line_to(*pen, bx + bw * 0.16, by + bh + bw * 0.2);
    cairo_line_to(*pen, bx + bw * 0.44, by + bh - 1);
    cairo_close_path(*pen);
    pen.Fill(bubble);
    if (size >= 20) {
        // Three dots of a message being written.
        const os::Argb dots = tile ? accent : ink;
        for (int i = -1; i <= 1; ++i) {
            cairo_arc(*pen, bx + bw / 2 + i * bw * 0.22, by + bh / 2, std::max(1.0, s * 0.05), 0, 2 * std::numbers::pi);
            pen.Fill(dots);
        }
    }
    return bitmap;
}

// Ten digits side by side, "0" to "9", each in a cell of the given size.
os::Bitmap Digits(ArtSpec& spec)
{
    const int cell = spec.Int("cell", 9);
    const int height = spec.Int("height", 14);
    const double fontSize = spec.Number("font_size", 11);
    const os::Argb ink = spec.Color("ink", "text");
    os::Bitmap bitmap(cell * 10, height);
    for (int digit = 0; digit < 10; ++digit)
        Text(bitmap, std::string(1, static_cast<char>('0' + digit)), os::RectF(digit * cell, 0, cell, height),
            static_cast<float>(fontSize), os::FontStyleBold, ink);
    return bitmap;
}

// The tray's mark: the program's bubble in the accent colour with a presence dot in its
// corner (state online, busy, away or offline), or an animation strip of `frames` cells
// in which a ring of the `glow` colour swells and fades around the bubble.
os::Bitmap Tray(ArtSpec& spec)
{
    const int size = spec.Int("size", 22);
    const int frames = spec.Int("frames", 1);
    const std::string state = spec.Text("state", "");
    const os::Argb accent = spec.Color("accent", "accent");
    const os::Argb ink = spec.Color("ink", "on_accent");
    const os::Argb glow = spec.Color("glow", "accent");
    if (frames < 1 || frames > 32) {
        spec.Fail("a tray strip has 1 to 32 frames");
        return {};
    }
    if (!state.empty() && state != "online" && state != "away" && state != "busy" && state != "offline") {
        spec.Fail("unknown state " + state);
        return {};
    }
    const os::Argb dot = state.empty() ? 0 : spec.Color("dot", state);
    os::Bitmap bitmap(size * frames, size);
    Pen pen(bitmap);
    const double s = size;
    for (int frame = 0; frame < frames; ++frame) {
        const double x0 = frame * s;
        if (frames > 1) {
            // The ring's strength rises and falls once over the strip.
            const double phase = std::sin(std::numbers::pi * (frame + 1) / (frames + 1));
            const os::Argb ring
                = (static_cast<os::Argb>(std::lround(os::AlphaOf(glow) * phase)) << 24) | (glow & 0xFFFFFF);
            pen.RoundedRect(x0, 0, s, s, s * 0.3);
            pen.Fill(ring);
        }
        const double inset = s * 0.12;
        const double bw = s - 2 * inset;
        const double bh = bw * 0.72;
        pen.RoundedRect(x0 + inset, inset, bw, bh, bh * 0.38);
        cairo_move_to(*pen, x0 + inset + bw * 0.22, inset + bh - 1);
        cairo_line_to(*pen, x0 + inset + bw * 0.16, inset + bh + bw * 0.2);
        cairo_line_to(*pen, x0 + inset + bw * 0.44, inset + bh - 1);
        cairo_close_path(*pen);
        pen.Fill(frames > 1 && frame % 2 ? ink : accent);
        if (os::AlphaOf(dot)) {
            const double r = s * 0.2;
            cairo_arc(*pen, x0 + s - r - 0.5, s - r - 0.5, r + 1, 0, 2 * std::numbers::pi);
            pen.Fill(ink);
            cairo_arc(*pen, x0 + s - r - 0.5, s - r - 0.5, r, 0, 2 * std::numbers::pi);
            pen.Fill(dot);
        }
    }
    return bitmap;
}

} // namespace

os::Bitmap DrawArt(ArtSpec& spec)
{
    struct Recipe {
        const char* tag;
        os::Bitmap (*draw)(ArtSpec&);
    };
    static constexpr Recipe kRecipes[] = {
        { "frame", &Frame },
        { "button", &Button },
        { "button_row", &ButtonRow },
        { "strip", &Strip },
        { "marks", &Marks },
        { "scroll", &Scroll },
        { "arrow", &Arrow },
        { "status", &Status },
        { "bar", &Bar },
        { "icon", &Icon },
        { "badge", &Badge },
        { "mark", &Mark },
        { "sheet", &Sheet },
        { "emoticon", &Emoticon },
        { "emoticon_sheet", &EmoticonSheet },
        { "game_tile", &GameTile },
        { "digits", &Digits },
        { "tray", &Tray },
        { "toast_band", &ToastBand },
        { "banner", &Banner },
    };
    for (const Recipe& recipe : kRecipes)
        if (spec.recipe == recipe.tag)
            return recipe.draw(spec);
    spec.Fail("unknown recipe");
    return {};
}
