#include "os/gfx/font.h"

#include "os/gfx/graphics.h"
#include "os/gfx/text_engine.h"
#include "os/text/encoding.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace os {

extern const char kFontsConf[]; // os/gfx/fonts.conf, compiled in

namespace {

const char kEllipsis[] = "\xE2\x80\xA6"; // U+2026

FcConfig* SharedFontConfig()
{
    static FcConfig* config = [] {
        FcConfig* own = FcConfigCreate();
        if (own && FcConfigParseAndLoadFromMemory(own, reinterpret_cast<const FcChar8*>(kFontsConf), FcTrue)
            && FcConfigBuildFonts(own))
            return own;
        if (own)
            FcConfigDestroy(own);
        return FcInitLoadConfigAndFonts(); // the machine's own setup, better than no text
    }();
    return config;
}

// Pango font maps and contexts are not safe to share between threads; each UI thread
// has one of its own over the one shared font configuration, used by no other thread
// while it lives.
struct TextEngine {
    PangoFontMap* map { nullptr };
    PangoContext* context { nullptr };

    TextEngine()
    {
        map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
        pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map), SharedFontConfig());
        pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(map), 96);
        context = pango_font_map_create_context(map);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
        cairo_font_options_set_subpixel_order(options, CAIRO_SUBPIXEL_ORDER_DEFAULT);
        pango_cairo_context_set_font_options(context, options);
        cairo_font_options_destroy(options);
        // Fallback fonts for Han characters depend on the language: pin it.
        pango_context_set_language(context, pango_language_from_string("ko"));
        pango_context_set_base_dir(context, PANGO_DIRECTION_LTR);
    }
    ~TextEngine()
    {
        g_object_unref(context);
        g_object_unref(map);
    }
    TextEngine(const TextEngine&) = delete;
    TextEngine& operator=(const TextEngine&) = delete;
};

// Set on the thread of PrepareTextEngine: its engine, once given back, is the one prepared.
thread_local bool t_preparing = false;

// The engines of threads that have ended, for new threads to take up: a window opened
// on a new thread then lays out its first text with fonts already loaded and shaped
// instead of loading them all again. Never destroyed: a thread may end at exit.
class SpareEngines {
public:
    // Waits for an engine being prepared (PrepareTextEngine) rather than make a second.
    std::unique_ptr<TextEngine> Take()
    {
        std::unique_lock hold(m_lock);
        m_changed.wait(hold, [&] { return !m_engines.empty() || m_preparing == 0 || t_preparing; });
        if (m_engines.empty())
            return std::make_unique<TextEngine>();
        std::unique_ptr<TextEngine> engine = std::move(m_engines.back());
        m_engines.pop_back();
        return engine;
    }
    void Give(std::unique_ptr<TextEngine> engine, bool prepared)
    {
        {
            std::lock_guard hold(m_lock);
            // As many as threads that lay out text at once, about; more are let go.
            if (m_engines.size() < kKept)
                m_engines.push_back(std::move(engine));
            if (prepared)
                --m_preparing;
        }
        m_changed.notify_all();
    }
    void Preparing(int change)
    {
        {
            std::lock_guard hold(m_lock);
            m_preparing += change;
        }
        m_changed.notify_all();
    }

private:
    static constexpr size_t kKept = 8;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::unique_ptr<TextEngine>> m_engines;
    int m_preparing { 0 };
};

SpareEngines& Spares()
{
    static SpareEngines* const spares = new SpareEngines;
    return *spares;
}

class ThreadEngine {
public:
    ThreadEngine()
        : m_engine(Spares().Take())
    {
    }
    ~ThreadEngine() { Spares().Give(std::move(m_engine), t_preparing); }
    ThreadEngine(const ThreadEngine&) = delete;
    ThreadEngine& operator=(const ThreadEngine&) = delete;

    TextEngine& Get() { return *m_engine; }

private:
    std::unique_ptr<TextEngine> m_engine;
};

TextEngine& Engine()
{
    thread_local ThreadEngine engine;
    return engine.Get();
}

// UTF-8 for pango, with the byte offset of every UTF-16 code unit (and of the end); both
// units of a surrogate pair start at the same byte.
std::string ToUtf8(std::u16string_view text, std::vector<int>* byteOf = nullptr)
{
    std::string out = Utf16ToUtf8(text);
    // Pango stops at NUL; a space keeps the offsets.
    std::replace(out.begin(), out.end(), '\0', ' ');
    if (byteOf) {
        byteOf->assign(text.size() + 1, 0);
        int byte = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            (*byteOf)[i] = byte;
            const char16_t c = text[i];
            const bool pair
                = c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
            if (pair) {
                (*byteOf)[++i] = byte;
                byte += 4;
            } else {
                byte += c < 0x80 ? 1 : c < 0x800 ? 2 : 3; // a lone surrogate becomes U+FFFD
            }
        }
        (*byteOf)[text.size()] = byte;
    }
    return out;
}

float ToPixels(int pangoUnits)
{
    return float(pangoUnits) / PANGO_SCALE;
}

PangoAttrList* StyleAttributes(int style)
{
    PangoAttrList* list = pango_attr_list_new();
    if (style & FontStyleUnderline)
        pango_attr_list_insert(list, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (style & FontStyleStrikeout)
        pango_attr_list_insert(list, pango_attr_strikethrough_new(TRUE));
    return list;
}

PangoLayout* NewLayout(const Font& font, const char* text, int length)
{
    PangoLayout* layout = pango_layout_new(Engine().context);
    pango_layout_set_font_description(layout, font.Description());
    if (font.Style() & (FontStyleUnderline | FontStyleStrikeout)) {
        PangoAttrList* attributes = StyleAttributes(font.Style());
        pango_layout_set_attributes(layout, attributes);
        pango_attr_list_unref(attributes);
    }
    pango_layout_set_text(layout, text, length);
    return layout;
}

// Grows the box to hold another; zero-width boxes (empty lines, line breaks) count.
void Include(std::optional<RectF>& bounds, const RectF& box)
{
    if (!bounds) {
        bounds = box;
        return;
    }
    const float l = std::min(bounds->x, box.x), t = std::min(bounds->y, box.y);
    bounds = RectF { l, t, std::max(bounds->Right(), box.Right()) - l, std::max(bounds->Bottom(), box.Bottom()) - t };
}

bool IsTrailingSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

PangoContext* ThreadPangoContext()
{
    return Engine().context;
}

// ---- Font ----

Font::Font(std::u16string_view face, float size, int style, FontUnit unit)
    : m_face(face)
    , m_size(size)
    , m_style(style)
    , m_unit(unit)
{
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, ToUtf8(m_face).c_str());
    pango_font_description_set_absolute_size(description, std::max(PixelSize(), 0.0f) * PANGO_SCALE);
    pango_font_description_set_weight(description, (style & FontStyleBold) ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(description, (style & FontStyleItalic) ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    m_description.reset(description, pango_font_description_free);
}

float Font::PixelSize() const
{
    return m_unit == FontUnit::Point ? m_size * 96.0f / 72.0f : m_size;
}

float Font::LineHeight() const
{
    // The height of a laid-out line, so that it agrees with TextLayout's line boxes.
    PangoLayout* layout = NewLayout(*this,
        "\xEA\xB0\x80"
        "Ag",
        -1); // "가Ag"
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    g_object_unref(layout);
    return ToPixels(logical.height);
}

std::u16string Font::ResolvedFamily() const
{
    TextEngine& engine = Engine();
    PangoFont* font = pango_font_map_load_font(engine.map, engine.context, Description());
    if (!font)
        return {};
    PangoFontDescription* described = pango_font_describe(font);
    const char* name = pango_font_description_get_family(described);
    std::u16string family = name ? Utf8ToUtf16(name) : std::u16string();
    pango_font_description_free(described);
    g_object_unref(font);
    return family;
}

// ---- TextLayout ----

struct TextLayout::Impl {
    struct Line {
        int index { 0 }; // line of the full layout
        PangoLayout* trimmed { nullptr }; // owned replacement for a trimmed line
        float x { 0 }; // left edge, in the rectangle's coordinates
        float top { 0 }; // top edge relative to the full layout's top
        float width { 0 };
        float height { 0 };
        float baseline { 0 }; // from the line's top
    };

    std::u16string_view::size_type length { 0 };
    std::string utf8;
    std::vector<int> byteOf;
    RectF rect;
    StringFormat format;
    Font font;
    PangoLayout* layout { nullptr };
    std::vector<Line> lines; // shown lines
    float shiftY { 0 }; // full-layout y -> rectangle coordinates
    mutable std::vector<RectF> boxes;
    mutable bool boxesReady { false };

    explicit Impl(const Font& f)
        : font(f)
    {
    }
    ~Impl()
    {
        for (Line& line : lines)
            if (line.trimmed)
                g_object_unref(line.trimmed);
        if (layout)
            g_object_unref(layout);
    }

    // Width of the line without trailing white space (unless it is to be measured).
    float LineWidth(PangoLayoutLine* line) const
    {
        int end = line->start_index + line->length;
        if (!(format.flags & StringFormatFlagsMeasureTrailingSpaces))
            while (end > line->start_index && IsTrailingSpace(utf8[size_t(end - 1)]))
                --end;
        if (end == line->start_index)
            return 0;
        int x = 0;
        pango_layout_line_index_to_x(line, end, FALSE, &x);
        return std::fabs(ToPixels(x));
    }

    PangoLayout* Trim(PangoLayoutLine* line, float maxWidth, bool more) const;
    void ComputeBoxes() const;
};

// The shown form of a line that overflows the width, or that is the last one shown
// while more text follows.
PangoLayout* TextLayout::Impl::Trim(PangoLayoutLine* line, float maxWidth, bool more) const
{
    const StringTrimming trimming = format.trimming;
    const bool ellipsis = trimming == StringTrimming::EllipsisCharacter || trimming == StringTrimming::EllipsisWord
        || trimming == StringTrimming::EllipsisPath;
    const int start = line->start_index;
    int end = start + line->length;
    while (end > start && (utf8[size_t(end - 1)] == '\n' || utf8[size_t(end - 1)] == '\r'))
        --end;
    const std::string text = utf8.substr(size_t(start), size_t(end - start));

    if (trimming == StringTrimming::EllipsisPath) {
        PangoLayout* out = NewLayout(font, text.c_str(), int(text.size()));
        pango_layout_set_width(out, int(maxWidth * PANGO_SCALE));
        pango_layout_set_ellipsize(out, PANGO_ELLIPSIZE_MIDDLE);
        if (!more || pango_layout_is_ellipsized(out))
            return out;
        g_object_unref(out); // fits, but text follows: fall back to an ellipsis at the end
    }

    float suffixWidth = 0;
    if (ellipsis) {
        PangoLayout* probe = NewLayout(font, kEllipsis, -1);
        PangoRectangle logical;
        pango_layout_get_extents(probe, nullptr, &logical);
        suffixWidth = ToPixels(logical.width);
        g_object_unref(probe);
    }
    // The longest prefix, ending at a character (or word) boundary, that fits with the suffix.
    int attrCount = 0;
    const PangoLogAttr* attrs = pango_layout_get_log_attrs_readonly(layout, &attrCount);
    const int firstChar = int(g_utf8_pointer_to_offset(utf8.c_str(), utf8.c_str() + start));
    auto longestFit = [&](bool byWord) {
        int best = start;
        int charIndex = firstChar;
        for (int byte = start; byte <= end;) {
            const bool boundary = byte == end || !byWord || (charIndex < attrCount && attrs[charIndex].is_line_break);
            if (boundary) {
                int x = 0;
                pango_layout_line_index_to_x(line, byte, FALSE, &x);
                if (std::fabs(ToPixels(x)) + suffixWidth > maxWidth + 0.01f)
                    break;
                best = byte;
            }
            if (byte == end)
                break;
            byte = int(g_utf8_next_char(utf8.c_str() + byte) - utf8.c_str());
            ++charIndex;
        }
        return best;
    };
    const bool byWord = trimming == StringTrimming::Word || trimming == StringTrimming::EllipsisWord;
    int best = longestFit(byWord);
    if (byWord && best == start) // a single word longer than the line is cut by characters
        best = longestFit(false);
    int cut = best;
    if (best < end) // a cut between words leaves no space hanging before it (or before the "…")
        while (cut > start && IsTrailingSpace(utf8[size_t(cut - 1)]))
            --cut;
    std::string shown = utf8.substr(size_t(start), size_t(cut - start));
    if (ellipsis && (best < end || more))
        shown += kEllipsis;
    return NewLayout(font, shown.c_str(), int(shown.size()));
}

TextLayout::TextLayout(std::u16string_view text, const Font& font, const StringFormat& format, const RectF& rect)
    : m(std::make_unique<Impl>(font))
{
    m->length = text.size();
    m->utf8 = ToUtf8(text, &m->byteOf);
    m->rect = rect;
    m->format = format;
    m->layout = NewLayout(font, m->utf8.c_str(), int(m->utf8.size()));
    const bool wrap = !(format.flags & StringFormatFlagsNoWrap) && rect.width > 0;
    if (wrap) {
        pango_layout_set_width(m->layout, int(rect.width * PANGO_SCALE));
        pango_layout_set_wrap(m->layout, PANGO_WRAP_WORD_CHAR);
    }
    if (text.empty())
        return;

    // Every line of the full layout, with its place.
    struct Placed {
        PangoLayoutLine* line;
        float top, height, baseline;
    };
    std::vector<Placed> all;
    PangoLayoutIter* iter = pango_layout_get_iter(m->layout);
    do {
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        const float top = ToPixels(logical.y);
        all.push_back({ pango_layout_iter_get_line_readonly(iter), top, ToPixels(logical.height),
            ToPixels(pango_layout_iter_get_baseline(iter)) - top });
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);

    // Which lines show: those that fit the height. The first line always shows; a partly
    // visible line shows (clipped) only when nothing trims and whole lines are not required.
    size_t shown = all.size();
    if (rect.height > 0) {
        const bool partial = format.trimming == StringTrimming::None && !(format.flags & StringFormatFlagsLineLimit);
        shown = 0;
        while (shown < all.size()) {
            const float bottom = all[shown].top + all[shown].height - all[0].top;
            const bool fits = bottom <= rect.height + 0.01f;
            if (!fits && shown > 0 && !(partial && all[shown].top - all[0].top < rect.height))
                break;
            ++shown;
            if (!fits)
                break;
        }
    }
    const bool more = shown < all.size();

    float blockTop = all[0].top;
    float blockBottom = all[shown - 1].top + all[shown - 1].height;
    for (size_t i = 0; i < shown; ++i) {
        Impl::Line line;
        line.index = int(i);
        line.top = all[i].top;
        line.height = all[i].height;
        line.baseline = all[i].baseline;
        line.width = m->LineWidth(all[i].line);
        const bool overflows = rect.width > 0 && line.width > rect.width + 0.01f;
        const bool lastWithMore = more && i + 1 == shown;
        if (format.trimming != StringTrimming::None && rect.width > 0 && (overflows || lastWithMore)) {
            PangoLayout* trimmed = m->Trim(all[i].line, rect.width, lastWithMore);
            if (trimmed) {
                line.trimmed = trimmed;
                PangoRectangle logical;
                pango_layout_get_extents(trimmed, nullptr, &logical);
                line.width = ToPixels(logical.width);
            }
        }
        m->lines.push_back(line);
    }

    auto offset = [](StringAlignment alignment, float room, float size) {
        float free = room > 0 ? room - size : -size;
        switch (alignment) {
        case StringAlignment::Near: return 0.0f;
        case StringAlignment::Center: return std::round(free / 2);
        case StringAlignment::Far: return std::round(free);
        }
        return 0.0f;
    };
    for (Impl::Line& line : m->lines)
        line.x = rect.x + offset(format.alignment, rect.width, line.width);
    m->shiftY = rect.y - blockTop + offset(format.lineAlignment, rect.height, blockBottom - blockTop);
}

TextLayout::~TextLayout() = default;

RectF TextLayout::Bounds() const
{
    std::optional<RectF> bounds;
    for (const Impl::Line& line : m->lines)
        Include(bounds, { line.x, line.top + m->shiftY, line.width, line.height });
    return bounds.value_or(RectF { m->rect.x, m->rect.y, 0.0f, 0.0f });
}

int TextLayout::LineCount() const
{
    return int(m->lines.size());
}

void TextLayout::Impl::ComputeBoxes() const
{
    boxes.assign(length, RectF {});
    boxesReady = true;
    if (length == 0)
        return;
    std::vector<int> unitOfByte(utf8.size() + 1, -1);
    for (size_t i = 0; i < length; ++i)
        if (i == 0 || byteOf[i] != byteOf[i - 1])
            unitOfByte[size_t(byteOf[i])] = int(i);
    std::vector<bool> seen(length, false);

    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    PangoLayoutLine* current = pango_layout_iter_get_line_readonly(iter);
    size_t lineIndex = 0;
    do {
        PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
        if (line != current) {
            current = line;
            ++lineIndex;
        }
        if (lineIndex >= lines.size())
            break; // lines not shown keep empty boxes
        const int byte = pango_layout_iter_get_index(iter);
        if (byte < 0 || size_t(byte) >= utf8.size() || unitOfByte[size_t(byte)] < 0)
            continue;
        const size_t unit = size_t(unitOfByte[size_t(byte)]);
        PangoRectangle r;
        pango_layout_iter_get_char_extents(iter, &r);
        float x = ToPixels(r.x), w = ToPixels(r.width);
        if (w < 0) {
            x += w;
            w = -w;
        }
        // Boxes take the line's top and height, whatever font drew the character.
        const Line& shown = lines[lineIndex];
        const RectF box { shown.x + x, shown.top + shiftY, w, shown.height };
        boxes[unit] = box;
        seen[unit] = true;
        if (unit + 1 < length && byteOf[unit + 1] == byteOf[unit]) {
            boxes[unit + 1] = box; // the low half of a surrogate pair
            seen[unit + 1] = true;
        }
    } while (pango_layout_iter_next_char(iter));
    pango_layout_iter_free(iter);

    // Line breaks and other units pango gives no box: an empty box where the previous one ends.
    for (size_t i = 0; i < length; ++i)
        if (!seen[i] && i > 0 && seen[i - 1] && boxes[i - 1].height > 0) {
            const RectF& prev = boxes[i - 1];
            boxes[i] = { prev.Right(), prev.y, 0.0f, prev.height };
            seen[i] = true;
        }
}

const std::vector<RectF>& TextLayout::CharacterBoxes() const
{
    if (!m->boxesReady)
        m->ComputeBoxes();
    return m->boxes;
}

RectF TextLayout::CharacterBox(size_t index) const
{
    const std::vector<RectF>& boxes = CharacterBoxes();
    return index < boxes.size() ? boxes[index] : RectF {};
}

RectF TextLayout::RangeBounds(size_t first, size_t length) const
{
    const std::vector<RectF>& boxes = CharacterBoxes();
    std::optional<RectF> bounds;
    for (size_t i = first; i < boxes.size() && i - first < length; ++i)
        if (boxes[i].height > 0)
            Include(bounds, boxes[i]);
    return bounds.value_or(RectF {});
}

std::vector<RectF> TextLayout::MeasureRanges() const
{
    std::vector<RectF> out;
    for (const CharacterRange& range : m->format.ranges)
        out.push_back(
            range.first < 0 || range.length <= 0 ? RectF {} : RangeBounds(size_t(range.first), size_t(range.length)));
    return out;
}

void TextLayout::Draw(Graphics& graphics, const Brush& brush) const
{
    if (m->lines.empty())
        return;
    cairo_t* cr = graphics.Context();
    cairo_save(cr);
    if (!(m->format.flags & StringFormatFlagsNoClip) && (m->rect.width > 0 || m->rect.height > 0)) {
        constexpr double far = 1 << 22;
        const double l = m->rect.width > 0 ? m->rect.x : -far, r = m->rect.width > 0 ? m->rect.Right() : far;
        const double t = m->rect.height > 0 ? m->rect.y : -far, b = m->rect.height > 0 ? m->rect.Bottom() : far;
        cairo_rectangle(cr, l, t, r - l, b - t);
        cairo_clip(cr);
    }
    graphics.SetSource(brush);
    // Underlines and strike-outs are thin rectangles: an aliased fill could miss every pixel.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
    for (const Impl::Line& line : m->lines) {
        PangoLayoutLine* shown = line.trimmed ? pango_layout_get_line_readonly(line.trimmed, 0)
                                              : pango_layout_get_line_readonly(m->layout, line.index);
        cairo_move_to(cr, line.x, line.top + m->shiftY + line.baseline);
        pango_cairo_show_layout_line(cr, shown);
    }
    cairo_restore(cr);
}

RectF MeasureString(std::u16string_view text, const Font& font, const RectF& layout, const StringFormat& format)
{
    return TextLayout(text, font, format, layout).Bounds();
}

void Graphics::DrawString(
    std::u16string_view text, const Font& font, const RectF& layout, const StringFormat& format, const Brush& brush)
{
    TextLayout(text, font, format, layout).Draw(*this, brush);
}

namespace {

// The folders of the program's own font setup, each ending in '/'. Never destroyed: the
// display thread may still release pages while the process exits.
const std::vector<std::string>& FontFolders()
{
    static const auto* const folders = new std::vector<std::string>([] {
        std::vector<std::string> list;
        FcStrList* dirs = FcConfigGetFontDirs(SharedFontConfig());
        while (const FcChar8* dir = dirs ? FcStrListNext(dirs) : nullptr) {
            std::string folder = reinterpret_cast<const char*>(dir);
            if (!folder.empty() && folder.back() != '/')
                folder += '/';
            list.push_back(std::move(folder));
        }
        if (dirs)
            FcStrListDone(dirs);
        return list;
    }());
    return *folders;
}

} // namespace

size_t ReleaseFontPages()
{
    const std::vector<std::string>& folders = FontFolders();
    FILE* maps = std::fopen("/proc/self/maps", "re");
    if (!maps)
        return 0;
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    size_t released = 0;
    char line[4096 + 128];
    while (std::fgets(line, sizeof line, maps)) {
        unsigned long start = 0, end = 0;
        char perms[8] = {};
        int pathAt = 0;
        if (std::sscanf(line, "%lx-%lx %7s %*s %*s %*s %n", &start, &end, perms, &pathAt) < 3 || !pathAt)
            continue;
        // Read-only private mappings only: nothing in them was ever written, so dropping
        // their pages loses nothing.
        if (std::strcmp(perms, "r--p") != 0)
            continue;
        std::string_view path(line + pathAt);
        if (!path.empty() && path.back() == '\n')
            path.remove_suffix(1);
        const bool font = std::any_of(
            folders.begin(), folders.end(), [&](const std::string& folder) { return path.starts_with(folder); });
        if (!font || end <= start || start % page)
            continue;
        if (madvise(reinterpret_cast<void*>(start), end - start, MADV_DONTNEED) == 0)
            released += (end - start) / 1024;
    }
    std::fclose(maps);
    return released;
}

void PrepareTextEngine()
{
    Spares().Preparing(1);
    try {
        std::thread([] {
            pthread_setname_np(pthread_self(), "zq-fonts");
            t_preparing = true;
            // Loads the font configuration, the skin's usual face and its shaping.
            MeasureString(u"로그인 ZelvoQuil 0123", Font(u"돋움", 12.0f), RectF(0, 0, 1000, 100), StringFormat {});
        }).detach();
    } catch (const std::system_error&) {
        Spares().Preparing(-1); // no thread: the first window prepares its own
    }
}

} // namespace os
