#include "os/html/html_block.h"

#include "os/gfx/bitmap.h"
#include "os/gfx/font.h"
#include "os/gfx/graphics.h"
#include "os/gfx/text_engine.h"
#include "os/text/ascii.h"
#include "os/text/encoding.h"

#include <cairo.h>
#include <pango/pangocairo.h>

// litehtml's element headers need its main header first.
#include <litehtml.h>

#include <el_image.h>
#include <el_space.h>
#include <el_text.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <map>
#include <unordered_map>

namespace os {

// Our own style sheet: only the elements our pages use, with the looks a browser gives
// them.
const char kHtmlStyleSheet[] = R"css(
html, body, div, p, table { display: block; }
head, style, script, meta, title { display: none; }
body { margin: 0; color: #000000; font-family: "돋움"; font-size: 12px; line-height: normal; }
p { margin-top: 1em; margin-bottom: 1em; }
table { display: table; border-collapse: separate; border-spacing: 0; }
tr { display: table-row; }
td { display: table-cell; vertical-align: middle; }
b, strong { font-weight: bold; }
i, em { font-style: italic; }
u { text-decoration: underline; }
s, strike { text-decoration: line-through; }
a, font, span { display: inline; }
a[href] { color: #0000FF; text-decoration: underline; cursor: pointer; }
img { display: inline-block; vertical-align: middle; }
br { display: block; }
)css";

namespace {

// A font as litehtml asks for it: a face, size and style, measured by pango.
struct HtmlFont {
    PangoFontDescription* description { nullptr };
    // The documents that use it now: a font stays with the thread's container, so that
    // the next block finds its metrics and measured words ready.
    int users { 0 };
    int ascent { 0 };
    int descent { 0 };
    bool underline { false };
    bool strikeout { false };
    // The words measured with it, shaped once for measuring and drawing: chat rows repeat
    // the same few words (and every Hangul syllable is a word of its own).
    struct Word {
        PangoLayout* layout { nullptr };
        int width { 0 };
    };
    std::unordered_map<std::string, Word> words;

    ~HtmlFont()
    {
        ForgetWords();
        if (description)
            pango_font_description_free(description);
    }
    void ForgetWords()
    {
        for (auto& [text, word] : words)
            g_object_unref(word.layout);
        words.clear();
    }
};

constexpr size_t kMaxCachedWords = 2048;
// Fonts kept for the thread's next blocks, beyond those in use.
constexpr size_t kMaxKeptFonts = 32;
// Past this many characters, a run without a break opportunity breaks anywhere.
constexpr size_t kLongRun = 16;

uint32_t DecodeUtf8(const char*& p)
{
    const auto byte = [&](int i) { return static_cast<unsigned char>(p[i]); };
    const unsigned char c = byte(0);
    if (c < 0x80) {
        ++p;
        return c;
    }
    int length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    uint32_t value = length == 4 ? c & 0x07 : length == 3 ? c & 0x0F : c & 0x1F;
    int i = 1;
    for (; i < length && (byte(i) & 0xC0) == 0x80; ++i)
        value = (value << 6) | (byte(i) & 0x3F);
    p += i;
    return i == length ? value : 0xFFFD;
}

// Characters after any of which a line may break, as in Korean and CJK text.
bool BreaksAround(uint32_t c)
{
    return (c >= 0x1100 && c <= 0x11FF) // Hangul jamo
        || (c >= 0x2E80 && c <= 0x9FFF) // CJK radicals, punctuation, kana, compatibility jamo, ideographs
        || (c >= 0xA960 && c <= 0xA97F) || (c >= 0xAC00 && c <= 0xD7FF) // Hangul syllables and jamo
        || (c >= 0xF900 && c <= 0xFAFF) // compatibility ideographs
        || (c >= 0xFF00 && c <= 0xFFEF) // full-width forms
        || (c >= 0x20000 && c <= 0x3FFFF);
}

std::string FirstFamily(const char* list)
{
    std::string family = list ? list : "";
    family = family.substr(0, family.find(','));
    const auto strip = [](char ch) { return ch == ' ' || ch == '\'' || ch == '"' || ch == '\t'; };
    while (!family.empty() && strip(family.front()))
        family.erase(family.begin());
    while (!family.empty() && strip(family.back()))
        family.pop_back();
    return family;
}

void SetColor(cairo_t* cr, const litehtml::web_color& c)
{
    cairo_set_source_rgba(cr, c.red / 255.0, c.green / 255.0, c.blue / 255.0, c.alpha / 255.0);
}

// <font face color size>: litehtml's own element takes the colour only.
class FontElement final : public litehtml::html_tag {
public:
    using html_tag::html_tag;

    void parse_attributes() override
    {
        // The tag's own style attribute wins over its other attributes, as in a browser.
        const std::string inlineStyle = get_attr("style", "");
        const char* face = get_attr("face");
        if (face && !Sets(inlineStyle, "font-family"))
            m_style.add_property("font-family", face, nullptr, false, this);
        const char* color = get_attr("color");
        if (color && !Sets(inlineStyle, "color"))
            m_style.add_property("color", color, nullptr, false, this);
        const char* size = get_attr("size");
        if (size && !Sets(inlineStyle, "font-size")) {
            static const char* const kSizes[] = { "10px", "13px", "16px", "18px", "24px", "32px", "48px" };
            const int n = std::atoi(size);
            const int step = (size[0] == '+' || size[0] == '-') ? 3 + n : n;
            m_style.add_property("font-size", kSizes[std::clamp(step, 1, 7) - 1], nullptr, false, this);
        }
        html_tag::parse_attributes();
    }

private:
    // Whether the declarations set the property.
    static bool Sets(const std::string& declarations, std::string_view property)
    {
        size_t start = 0;
        while (start < declarations.size()) {
            const size_t end = std::min(declarations.find(';', start), declarations.size());
            std::string name = declarations.substr(start, declarations.find(':', start) - start);
            name.erase(0, name.find_first_not_of(" \t\r\n"));
            name.erase(name.find_last_not_of(" \t\r\n") + 1);
            if (name.size() == property.size()
                && std::equal(name.begin(), name.end(), property.begin(),
                    [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; }))
                return true;
            start = end + 1;
        }
        return false;
    }
};

} // namespace

// The drawing side of litehtml for the calling thread: fonts through pango on the
// thread's own context, pictures from the block being laid out or drawn.
class HtmlContainer final : public litehtml::document_container {
public:
    HtmlContainer() { m_context.load_master_stylesheet(kHtmlStyleSheet); }

    litehtml::context& Context() { return m_context; }
    // The block being worked on, for its pictures and its cairo context.
    void Begin(HtmlPictures* pictures, cairo_t* cr)
    {
        m_pictures = pictures;
        m_cr = cr;
    }

    const Bitmap* PictureOf(const char* src)
    {
        return m_pictures && src ? m_pictures->Picture(Utf8ToUtf16(src)) : nullptr;
    }

    // The word shaped in the font on our own context, as it is measured and drawn.
    const HtmlFont::Word& WordOf(HtmlFont& font, const char* text)
    {
        const auto found = font.words.find(text);
        if (found != font.words.end())
            return found->second;
        if (font.words.size() >= kMaxCachedWords)
            font.ForgetWords();
        PangoLayout* layout = pango_layout_new(ThreadPangoContext());
        pango_layout_set_font_description(layout, font.description);
        pango_layout_set_text(layout, text, -1);
        PangoRectangle logical;
        pango_layout_get_extents(layout, nullptr, &logical);
        return font.words.emplace(text, HtmlFont::Word { layout, PANGO_PIXELS_CEIL(logical.width) }).first->second;
    }

    litehtml::uint_ptr create_font(const char* faceName, int size, int weight, litehtml::font_style italic,
        unsigned int decoration, litehtml::font_metrics* fm) override
    {
        int style = weight >= 600 ? FontStyleBold : FontStyleRegular;
        if (italic == litehtml::fontStyleItalic)
            style |= FontStyleItalic;
        const FontKey key { FirstFamily(faceName), size, style, decoration };
        std::unique_ptr<HtmlFont>& font = m_fonts[key];
        if (!font) {
            font = std::make_unique<HtmlFont>();
            const Font face(Utf8ToUtf16(key.family), float(size), style);
            font->description = pango_font_description_copy(face.Description());
            font->underline = decoration & litehtml::font_decoration_underline;
            font->strikeout = decoration & litehtml::font_decoration_linethrough;
            PangoFontMetrics* metrics = pango_context_get_metrics(ThreadPangoContext(), font->description, nullptr);
            font->ascent = PANGO_PIXELS_CEIL(pango_font_metrics_get_ascent(metrics));
            font->descent = PANGO_PIXELS_CEIL(pango_font_metrics_get_descent(metrics));
            pango_font_metrics_unref(metrics);
        }
        ++font->users;
        if (fm) {
            fm->ascent = font->ascent;
            fm->descent = font->descent;
            fm->height = font->ascent + font->descent;
            fm->x_height = std::max(1, font->ascent / 2);
            fm->draw_spaces = italic == litehtml::fontStyleItalic || decoration != 0;
        }
        return reinterpret_cast<litehtml::uint_ptr>(font.get());
    }

    void delete_font(litehtml::uint_ptr handle) override
    {
        --reinterpret_cast<HtmlFont*>(handle)->users;
        // A page may name any face and size: fonts no block uses go once there are many.
        if (m_fonts.size() > kMaxKeptFonts)
            std::erase_if(m_fonts, [](const auto& entry) { return entry.second->users <= 0; });
    }

    int text_width(const char* text, litehtml::uint_ptr handle) override
    {
        return WordOf(*reinterpret_cast<HtmlFont*>(handle), text).width;
    }

    void draw_text(litehtml::uint_ptr hdc, const char* text, litehtml::uint_ptr handle, litehtml::web_color color,
        const litehtml::position& pos) override
    {
        auto* cr = reinterpret_cast<cairo_t*>(hdc);
        auto& font = *reinterpret_cast<HtmlFont*>(handle);
        // The glyphs as they were measured: the same fonts and metrics.
        PangoLayout* layout = WordOf(font, text).layout;
        SetColor(cr, color);
        const double baseline = pos.bottom() - font.descent;
        cairo_move_to(cr, pos.x, baseline);
        pango_cairo_show_layout_line(cr, pango_layout_get_line_readonly(layout, 0));
        if (font.underline)
            cairo_rectangle(cr, pos.x, baseline + 1, pos.width, 1);
        if (font.strikeout)
            cairo_rectangle(cr, pos.x, baseline - font.ascent / 3.0, pos.width, 1);
        if (font.underline || font.strikeout)
            cairo_fill(cr);
    }

    int pt_to_px(int pt) const override { return pt * 96 / 72; }
    int get_default_font_size() const override { return 12; }
    const char* get_default_font_name() const override { return "돋움"; }
    void draw_list_marker(litehtml::uint_ptr, const litehtml::list_marker&) override { }
    void load_image(const char*, const char*, bool) override { }

    void get_image_size(const char* src, const char*, litehtml::size& size) override
    {
        const Bitmap* picture = PictureOf(src);
        size.width = picture ? picture->Width() : 0;
        size.height = picture ? picture->Height() : 0;
    }

    void draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) override
    {
        auto* cr = reinterpret_cast<cairo_t*>(hdc);
        cairo_save(cr);
        cairo_rectangle(cr, bg.clip_box.x, bg.clip_box.y, bg.clip_box.width, bg.clip_box.height);
        cairo_clip(cr);
        if (bg.color.alpha) {
            SetColor(cr, bg.color);
            cairo_paint(cr);
        }
        if (const Bitmap* picture = bg.image.empty() ? nullptr : PictureOf(bg.image.c_str())) {
            const int width = bg.image_size.width > 0 ? bg.image_size.width : picture->Width();
            const int height = bg.image_size.height > 0 ? bg.image_size.height : picture->Height();
            cairo_translate(cr, bg.position_x, bg.position_y);
            cairo_scale(
                cr, double(width) / std::max(picture->Width(), 1), double(height) / std::max(picture->Height(), 1));
            cairo_set_source_surface(cr, picture->Surface(), 0, 0);
            cairo_paint(cr);
        }
        cairo_restore(cr);
    }

    void draw_borders(
        litehtml::uint_ptr hdc, const litehtml::borders& borders, const litehtml::position& box, bool) override
    {
        auto* cr = reinterpret_cast<cairo_t*>(hdc);
        const auto side = [&](const litehtml::border& b, double x, double y, double w, double h) {
            if (b.width <= 0 || b.style == litehtml::border_style_none || b.style == litehtml::border_style_hidden)
                return;
            SetColor(cr, b.color);
            cairo_rectangle(cr, x, y, w, h);
            cairo_fill(cr);
        };
        side(borders.top, box.x, box.y, box.width, borders.top.width);
        side(borders.bottom, box.x, box.bottom() - borders.bottom.width, box.width, borders.bottom.width);
        side(borders.left, box.x, box.y, borders.left.width, box.height);
        side(borders.right, box.right() - borders.right.width, box.y, borders.right.width, box.height);
    }

    void set_caption(const char*) override { }
    void set_base_url(const char*) override { }
    void link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) override { }
    void on_anchor_click(const char*, const litehtml::element::ptr&) override { }
    void set_cursor(const char*) override { }

    void transform_text(std::string& text, litehtml::text_transform tt) override
    {
        for (char& c : text) {
            if (tt == litehtml::text_transform_uppercase && c >= 'a' && c <= 'z')
                c = char(c - 'a' + 'A');
            else if (tt == litehtml::text_transform_lowercase && c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        }
    }

    void import_css(std::string&, const std::string&, std::string&) override { }

    void set_clip(const litehtml::position& pos, const litehtml::border_radiuses&, bool, bool) override
    {
        if (!m_cr)
            return;
        cairo_save(m_cr);
        cairo_rectangle(m_cr, pos.x, pos.y, pos.width, pos.height);
        cairo_clip(m_cr);
    }

    void del_clip() override
    {
        if (m_cr)
            cairo_restore(m_cr);
    }

    void get_client_rect(litehtml::position& client) const override { client = { 0, 0, 1 << 20, 1 << 20 }; }

    std::shared_ptr<litehtml::element> create_element(
        const char* tag, const litehtml::string_map&, const std::shared_ptr<litehtml::document>& doc) override
    {
        if (litehtml::t_strcasecmp(tag, "font") == 0)
            return std::make_shared<FontElement>(doc);
        return nullptr;
    }

    void get_media_features(litehtml::media_features& media) const override
    {
        media.type = litehtml::media_type_screen;
        media.width = media.device_width = 1 << 20;
        media.height = media.device_height = 1 << 20;
        media.color = 8;
        media.resolution = 96;
    }

    void get_language(std::string& language, std::string& culture) const override
    {
        language = "ko";
        culture = "KR";
    }

    // Words for the line breaker: white space apart, each Hangul or CJK character a word
    // of its own, and a run of anything else longer than kLongRun one word per character.
    void split_text(const char* text, const std::function<void(const char*)>& onWord,
        const std::function<void(const char*)>& onSpace) override
    {
        std::string word;
        size_t characters = 0;
        std::vector<size_t> starts;
        const auto flush = [&] {
            if (word.empty())
                return;
            if (characters <= kLongRun) {
                onWord(word.c_str());
            } else {
                starts.push_back(word.size());
                for (size_t i = 0; i + 1 < starts.size(); ++i)
                    onWord(word.substr(starts[i], starts[i + 1] - starts[i]).c_str());
            }
            word.clear();
            starts.clear();
            characters = 0;
        };
        for (const char* p = text; *p;) {
            const char* begin = p;
            const uint32_t c = DecodeUtf8(p);
            const std::string unit(begin, p);
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
                flush();
                onSpace(unit.c_str());
            } else if (BreaksAround(c)) {
                flush();
                onWord(unit.c_str());
            } else {
                starts.push_back(word.size());
                word += unit;
                ++characters;
            }
        }
        flush();
    }

private:
    struct FontKey {
        std::string family;
        int size { 0 };
        int style { 0 };
        unsigned decoration { 0 };

        auto operator<=>(const FontKey&) const = default;
    };

    litehtml::context m_context;
    std::map<FontKey, std::unique_ptr<HtmlFont>> m_fonts;
    HtmlPictures* m_pictures { nullptr };
    cairo_t* m_cr { nullptr };
};

namespace {

HtmlContainer& Container()
{
    // The thread's text engine is made first, so that it outlives the layouts the
    // container keeps: it goes to another thread once this one ends.
    ThreadPangoContext();
    thread_local HtmlContainer container;
    return container;
}

} // namespace

struct HtmlBlock::Impl {
    litehtml::document::ptr document;
};

// A run of text (a word, a space, a line break or a picture) where the layout put it.
struct HtmlBlock::Piece {
    RectF box;
    size_t start { 0 }; // in m_text
    std::u16string text;
    HtmlFont* font { nullptr }; // null for a picture or a line break
    std::weak_ptr<litehtml::element> element;
};

namespace {

bool IsAsciiLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// White space as the tokenizer sees it (a carriage return is a line feed to it).
bool IsTagSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\f' || c == u'\r';
}

// Elements without content: they never stay open.
bool IsVoidElement(std::u16string_view name)
{
    static constexpr std::u16string_view kVoid[]
        = { u"area", u"base", u"basefont", u"bgsound", u"br", u"col", u"embed", u"frame", u"hr", u"image", u"img",
              u"input", u"keygen", u"link", u"meta", u"param", u"source", u"track", u"wbr" };
    return std::find(std::begin(kVoid), std::end(kVoid), name) != std::end(kVoid);
}

// Elements whose content the parser reads otherwise than as markup (as raw text, or as
// foreign content): we give it none of them.
bool IsOtherContentElement(std::u16string_view name)
{
    static constexpr std::u16string_view kOther[] = { u"iframe", u"math", u"noembed", u"noframes", u"noscript",
        u"plaintext", u"script", u"style", u"svg", u"textarea", u"title", u"xmp" };
    return std::find(std::begin(kOther), std::end(kOther), name) != std::end(kOther);
}

// Where the tag whose name begins at html[at] ends: just past its ">", by the tag states
// of the HTML tokenizer (a ">" in a quoted attribute value does not end it); npos when
// the markup ends first, and the parser drops the tag. `styled` tells whether the tag
// has a style attribute.
size_t TagEnd(std::u16string_view html, size_t at, bool& styled)
{
    // The states of the attributes that may follow the tag's name.
    enum class State {
        BeforeName,
        Name,
        AfterName,
        SelfClosing,
        BeforeValue,
        DoubleQuoted,
        SingleQuoted,
        Unquoted,
        AfterQuoted
    };
    size_t i = at;
    while (i < html.size() && !IsTagSpace(html[i]) && html[i] != u'/' && html[i] != u'>')
        ++i;
    State state = State::BeforeName;
    styled = false;
    size_t nameStart = i;
    const auto nameEnds
        = [&](size_t end) { styled |= AsciiLower(html.substr(nameStart, end - nameStart)) == u"style"; };
    for (; i < html.size(); ++i) {
        const char16_t c = html[i];
        const bool quoted = state == State::DoubleQuoted || state == State::SingleQuoted;
        if (c == u'>' && !quoted) {
            if (state == State::Name)
                nameEnds(i);
            return i + 1;
        }
        const bool space = IsTagSpace(c);
        const State was = state;
        switch (state) {
        case State::BeforeName:
        case State::SelfClosing: // "/" not before ">" is nothing
        case State::AfterQuoted:
            state = c == u'/' ? State::SelfClosing : space ? State::BeforeName : State::Name;
            break;
        case State::Name:
        case State::AfterName:
            state = c == u'/' ? State::SelfClosing
                : c == u'='   ? State::BeforeValue
                : space       ? State::AfterName
                              : State::Name;
            break;
        case State::BeforeValue:
            state = c == u'"' ? State::DoubleQuoted
                : c == u'\''  ? State::SingleQuoted
                : space       ? State::BeforeValue
                              : State::Unquoted;
            break;
        case State::DoubleQuoted:
        case State::SingleQuoted:
            if (c == (state == State::DoubleQuoted ? u'"' : u'\''))
                state = State::AfterQuoted;
            break;
        case State::Unquoted:
            if (space)
                state = State::BeforeName;
            break;
        }
        if (was != State::Name && state == State::Name)
            nameStart = i;
        else if (was == State::Name && state != State::Name)
            nameEnds(i);
    }
    return std::u16string_view::npos;
}

// Elements that may be laid out as parts of a table: the table elements, and any element
// with a style of its own, which may make it a table, a row or a cell.
bool MayBeTablePart(std::u16string_view name, bool styled)
{
    static constexpr std::u16string_view kTable[]
        = { u"caption", u"colgroup", u"table", u"tbody", u"td", u"tfoot", u"th", u"thead", u"tr" };
    return styled || std::find(std::begin(kTable), std::end(kTable), name) != std::end(kTable);
}

} // namespace

std::u16string LimitHtmlNesting(std::u16string_view html, size_t maxDepth, size_t maxTableDepth)
{
    std::u16string out;
    out.reserve(html.size());
    // For each element name, its elements still open, innermost last.
    struct Open {
        bool kept { false };
        bool tablePart { false };
    };
    std::unordered_map<std::u16string, std::vector<Open>> open;
    size_t depth = 0;
    size_t tableDepth = 0;
    size_t i = 0;
    while (i < html.size()) {
        const size_t lt = html.find(u'<', i);
        if (lt == std::u16string_view::npos) {
            out.append(html.substr(i));
            break;
        }
        out.append(html.substr(i, lt - i));
        const bool isEnd = lt + 1 < html.size() && html[lt + 1] == u'/';
        const size_t nameAt = lt + (isEnd ? 2 : 1);
        if (nameAt >= html.size() || !IsAsciiLetter(html[nameAt])) {
            // Not a tag: a comment, a declaration or a "<" of the text, which stays text.
            out += u"&lt;";
            i = lt + 1;
            continue;
        }
        bool styled = false;
        const size_t close = TagEnd(html, nameAt, styled);
        if (close == std::u16string_view::npos)
            break;
        size_t nameEnd = nameAt;
        while (nameEnd < close && !IsTagSpace(html[nameEnd]) && html[nameEnd] != u'/' && html[nameEnd] != u'>')
            ++nameEnd;
        const std::u16string name = AsciiLower(html.substr(nameAt, nameEnd - nameAt));
        const std::u16string_view tag = html.substr(lt, close - lt);
        i = close;
        if (IsOtherContentElement(name))
            continue;
        if (!isEnd) {
            if (IsVoidElement(name)) {
                out.append(tag);
                continue;
            }
            const bool tablePart = MayBeTablePart(name, styled);
            const bool keep = depth < maxDepth && (!tablePart || tableDepth < maxTableDepth);
            open[name].push_back({ keep, keep && tablePart });
            if (keep) {
                ++depth;
                tableDepth += tablePart;
                out.append(tag);
            }
            continue;
        }
        const auto found = open.find(name);
        if (found == open.end() || found->second.empty()) {
            // Nothing of that name is open: the parser ignores it, or makes an empty element.
            out.append(tag);
            continue;
        }
        const Open element = found->second.back();
        found->second.pop_back();
        if (element.kept) {
            --depth;
            tableDepth -= element.tablePart;
            out.append(tag);
        }
    }
    return out;
}

HtmlBlock::HtmlBlock(std::u16string_view html, HtmlPictures* pictures)
    : m(std::make_unique<Impl>())
    , m_pictures(pictures)
{
    HtmlContainer& container = Container();
    container.Begin(m_pictures, nullptr);
    m->document = litehtml::document::createFromString(
        Utf16ToUtf8(LimitHtmlNesting(html)).c_str(), &container, &container.Context());
    container.Begin(nullptr, nullptr);
}

HtmlBlock::~HtmlBlock()
{
    // The document's fonts go back through the container of this thread.
    m->document.reset();
}

int HtmlBlock::Layout(int width)
{
    m_width = std::max(width, 1);
    HtmlContainer& container = Container();
    container.Begin(m_pictures, nullptr);
    m->document->render(m_width);
    container.Begin(nullptr, nullptr);
    m_height = m->document->height();
    CollectPieces();
    return m_height;
}

void HtmlBlock::Draw(Graphics& graphics, float x, float y, const RectF& clip) const
{
    cairo_t* cr = graphics.Context();
    HtmlContainer& container = Container();
    cairo_save(cr);
    cairo_translate(cr, x, y);
    container.Begin(m_pictures, cr);
    const litehtml::position area(int(std::floor(clip.x)), int(std::floor(clip.y)), int(std::ceil(clip.width)) + 1,
        int(std::ceil(clip.height)) + 1);
    m->document->draw(reinterpret_cast<litehtml::uint_ptr>(cr), 0, 0, &area);
    container.Begin(nullptr, nullptr);
    cairo_restore(cr);
    graphics.Target().MarkDirty();
}

void HtmlBlock::CollectPieces()
{
    m_pieces.clear();
    m_text.clear();
    // White space the layout dropped (at the ends of lines) still parts two words in the
    // text, once; none is kept at the text's ends or after a line break.
    bool pendingSpace = false;
    const auto add = [&](const litehtml::element::ptr& el, std::u16string text, HtmlFont* font) {
        if (pendingSpace && !m_text.empty() && m_text.back() != u' ' && m_text.back() != u'\n' && text != u"\n") {
            m_pieces.push_back({ RectF(), m_text.size(), u" ", nullptr, {} });
            m_text += u' ';
        }
        pendingSpace = false;
        const litehtml::position at = el->get_placement();
        Piece piece { RectF(float(at.x), float(at.y), float(at.width), float(at.height)), m_text.size(),
            std::move(text), font, el };
        m_text += piece.text;
        m_pieces.push_back(std::move(piece));
    };
    // Depth first, in document order, without recursion.
    std::vector<litehtml::element::ptr> pending { m->document->root() };
    while (!pending.empty()) {
        const litehtml::element::ptr el = std::move(pending.back());
        pending.pop_back();
        if (!el || el->get_display() == litehtml::display_none)
            continue;
        const bool space = dynamic_cast<litehtml::el_space*>(el.get()) != nullptr;
        if (el->skip()) {
            pendingSpace |= space;
            continue;
        }
        if (space) {
            add(el, u" ", reinterpret_cast<HtmlFont*>(el->get_font()));
        } else if (dynamic_cast<litehtml::el_text*>(el.get())) {
            std::string text;
            el->get_text(text);
            add(el, Utf8ToUtf16(text), reinterpret_cast<HtmlFont*>(el->get_font()));
        } else if (el->is_break()) {
            add(el, u"\n", nullptr);
        } else if (dynamic_cast<litehtml::el_image*>(el.get())) {
            const char* src = el->get_attr("src");
            add(el, m_pictures && src ? m_pictures->PictureText(Utf8ToUtf16(src)) : std::u16string(), nullptr);
        }
        for (size_t i = el->get_children_count(); i > 0; --i)
            pending.push_back(el->get_child(int(i - 1)));
    }
}

namespace {

// The x offsets of every gap of a piece's text, from its start (UTF-16 indexes).
std::vector<float> GapOffsets(const std::u16string& text, HtmlFont* font, float width)
{
    std::vector<float> gaps(text.size() + 1, 0.0f);
    if (!font) {
        for (size_t i = 1; i <= text.size(); ++i)
            gaps[i] = width;
        return gaps;
    }
    const std::string utf8 = Utf16ToUtf8(text);
    PangoLayout* layout = pango_layout_new(ThreadPangoContext());
    pango_layout_set_font_description(layout, font->description);
    pango_layout_set_text(layout, utf8.c_str(), int(utf8.size()));
    int byte = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        const bool pair = c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size();
        byte += pair ? 4 : c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
        PangoRectangle at;
        pango_layout_index_to_pos(layout, std::min(byte, int(utf8.size())), &at);
        const float x = byte >= int(utf8.size()) ? width : float(at.x) / PANGO_SCALE;
        if (pair)
            gaps[++i] = x;
        gaps[i + 1] = x;
    }
    g_object_unref(layout);
    return gaps;
}

} // namespace

size_t HtmlBlock::IndexAt(float x, float y) const
{
    if (m_pieces.empty())
        return 0;
    // The line: the pieces whose rows hold y, else the nearest row above or below.
    const Piece* best = nullptr;
    float bestVertical = std::numeric_limits<float>::max();
    float bestHorizontal = std::numeric_limits<float>::max();
    for (const Piece& piece : m_pieces) {
        if (piece.box.height <= 0 || piece.text == u"\n")
            continue;
        const float vertical = y < piece.box.y ? piece.box.y - y
            : y >= piece.box.Bottom()          ? y - piece.box.Bottom() + 1
                                               : 0.0f;
        const float horizontal = x < piece.box.x ? piece.box.x - x
            : x >= piece.box.Right()             ? x - piece.box.Right() + 1
                                                 : 0.0f;
        if (vertical < bestVertical || (vertical == bestVertical && horizontal < bestHorizontal)) {
            best = &piece;
            bestVertical = vertical;
            bestHorizontal = horizontal;
        }
    }
    if (!best)
        return y <= 0 ? 0 : m_text.size();
    const std::vector<float> gaps = GapOffsets(best->text, best->font, best->box.width);
    const float offset = x - best->box.x;
    size_t nearest = 0;
    for (size_t i = 1; i < gaps.size(); ++i)
        if (std::fabs(gaps[i] - offset) < std::fabs(gaps[nearest] - offset))
            nearest = i;
    return best->start + nearest;
}

std::vector<RectF> HtmlBlock::RangeBoxes(size_t from, size_t to) const
{
    std::vector<RectF> boxes;
    for (const Piece& piece : m_pieces) {
        const size_t end = piece.start + piece.text.size();
        if (piece.text.empty() || end <= from || piece.start >= to || piece.box.width <= 0)
            continue;
        const std::vector<float> gaps = GapOffsets(piece.text, piece.font, piece.box.width);
        const float left = gaps[std::max(from, piece.start) - piece.start];
        const float right = gaps[std::min(to, end) - piece.start];
        if (right > left)
            boxes.emplace_back(piece.box.x + left, piece.box.y, right - left, piece.box.height);
    }
    return boxes;
}

std::u16string HtmlBlock::LinkAt(float x, float y) const
{
    for (const Piece& piece : m_pieces) {
        if (x < piece.box.x || y < piece.box.y || x >= piece.box.Right() || y >= piece.box.Bottom())
            continue;
        for (litehtml::element::ptr el = piece.element.lock(); el; el = el->parent()) {
            const char* tag = el->get_tagName();
            if (tag && litehtml::t_strcasecmp(tag, "a") == 0)
                if (const char* href = el->get_attr("href"))
                    return Utf8ToUtf16(href);
        }
    }
    return {};
}

} // namespace os
