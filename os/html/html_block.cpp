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
#include <el_td.h>
#include <el_text.h>

#include <gumbo.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <limits>
#include <map>
#include <set>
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
thead, tbody, tfoot { display: table-row-group; vertical-align: middle; }
tr { display: table-row; }
td, th { display: table-cell; vertical-align: middle; }
th { font-weight: bold; text-align: center; }
caption { display: table-caption; }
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

// A table cell that finds its narrowest width once. A table asks each cell for it (a
// layout at a width of one pixel) every time the table itself is laid out, and a table in
// a cell is laid out again for every layout of that cell, so that, asked anew, the time
// grows as a power of the tables' nesting. Nothing in a cell changes its narrowest width:
// the cell, its text and what it holds are laid out once the block is made.
class TableCell final : public litehtml::el_td {
public:
    using el_td::el_td;

    int render(int x, int y, int max_width, bool second_pass) override
    {
        // The table lays the cell out again at its real width before it places it.
        if (max_width != 1 || second_pass)
            return el_td::render(x, y, max_width, second_pass);
        if (m_narrowest < 0)
            m_narrowest = el_td::render(x, y, max_width, second_pass);
        return m_narrowest;
    }

private:
    int m_narrowest { -1 };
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
        if (litehtml::t_strcasecmp(tag, "td") == 0 || litehtml::t_strcasecmp(tag, "th") == 0)
            return std::make_shared<TableCell>(doc);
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

// How the parser treats an element's end tag, for the guard below: which open elements
// above it make the parser ignore the tag (or, for a formatting element, keep a copy of
// it open), so that the guard counts the element open still.
enum class EndRule {
    Formatting, // a, b, font, ...: a copy stays open above any other element
    Scoped, // closes it unless a scope boundary is open above it
    Button, // p: a button is a boundary too
    ListItem, // li: so are lists
    TableScoped, // table parts: only tables, templates and the root are boundaries
    Special, // any other element: ignored above any special element
    OnlyOnTop, // select and template: counted closed only when nothing is open above
    Root, // html, head, body: never open twice, never cut
};

// The parser's lists, as name -> bits.
enum : uint8_t {
    kFormatting = 1,
    kSpecial = 2, // the parser's "special" elements
    kScopeBoundary = 4, // applet, caption, html, marquee, object, table, td, template, th
    kTableBoundary = 8, // html, table, template
    kButton = 16,
    kList = 32, // ol, ul
};
constexpr int kElementKinds = 6;

struct ElementFacts {
    EndRule end { EndRule::Special };
    uint8_t kinds { 0 };
};

ElementFacts FactsOf(std::u16string_view name)
{
    static const std::unordered_map<std::u16string_view, ElementFacts> kFacts = [] {
        std::unordered_map<std::u16string_view, ElementFacts> facts;
        for (std::u16string_view n : { u"a", u"b", u"big", u"code", u"em", u"font", u"i", u"nobr", u"s", u"small",
                 u"strike", u"strong", u"tt", u"u" })
            facts[n] = { EndRule::Formatting, kFormatting };
        for (std::u16string_view n :
            { u"address", u"applet", u"area", u"article", u"aside", u"base", u"basefont", u"bgsound", u"blockquote",
                u"body", u"br", u"button", u"caption", u"center", u"col", u"colgroup", u"dd", u"details", u"dir",
                u"div", u"dl", u"dt", u"embed", u"fieldset", u"figcaption", u"figure", u"footer", u"form", u"frame",
                u"frameset", u"h1", u"h2", u"h3", u"h4", u"h5", u"h6", u"head", u"header", u"hgroup", u"hr", u"html",
                u"iframe", u"img", u"input", u"keygen", u"li", u"link", u"listing", u"main", u"marquee", u"menu",
                u"meta", u"nav", u"noembed", u"noframes", u"noscript", u"object", u"ol", u"p", u"param", u"plaintext",
                u"pre", u"script", u"section", u"select", u"source", u"style", u"summary", u"table", u"tbody", u"td",
                u"template", u"textarea", u"tfoot", u"th", u"thead", u"title", u"tr", u"track", u"ul", u"wbr", u"xmp" })
            facts[n] = { EndRule::Scoped, kSpecial };
        for (std::u16string_view n :
            { u"applet", u"caption", u"html", u"marquee", u"object", u"table", u"td", u"template", u"th" })
            facts[n].kinds |= kScopeBoundary;
        for (std::u16string_view n : { u"html", u"table", u"template" })
            facts[n].kinds |= kTableBoundary;
        facts[u"button"].kinds |= kButton;
        facts[u"ol"].kinds |= kList;
        facts[u"ul"].kinds |= kList;
        facts[u"p"].end = EndRule::Button;
        facts[u"li"].end = EndRule::ListItem;
        for (std::u16string_view n :
            { u"table", u"caption", u"colgroup", u"tbody", u"tfoot", u"thead", u"tr", u"td", u"th" })
            facts[n].end = EndRule::TableScoped;
        facts[u"select"].end = EndRule::OnlyOnTop;
        facts[u"template"].end = EndRule::OnlyOnTop;
        for (std::u16string_view n : { u"html", u"head", u"body" })
            facts[n].end = EndRule::Root;
        return facts;
    }();
    const auto found = kFacts.find(name);
    return found == kFacts.end() ? ElementFacts {} : found->second;
}

// The markup as the guard hands it to the parser: a start tag that would open more than
// maxOpen elements loses its start and end tags. The count never falls below what the
// parser holds open (up to the few elements it adds itself: html, head, body, and a
// table's body and row), so that however the markup is made, the parser never builds a
// tree much deeper than maxOpen: the parser's own time grows with the square of its depth.
// Comments, declarations and the tags of elements whose content is not markup go, as
// LimitHtmlNesting says.
std::u16string GuardParserDepth(std::u16string_view html, size_t maxOpen)
{
    std::u16string out;
    out.reserve(html.size());
    struct Open {
        uint64_t order { 0 };
        bool kept { false };
    };
    // For each element name, its elements counted open, innermost last.
    std::unordered_map<std::u16string, std::vector<Open>> open;
    // The kept elements counted open, by order; and those of each kind.
    std::set<uint64_t> kept;
    std::set<uint64_t> ofKind[kElementKinds];
    std::set<uint64_t> nonFormatting;
    uint64_t order = 0;
    const auto anyAbove = [](const std::set<uint64_t>& set, uint64_t at) { return !set.empty() && *set.rbegin() > at; };
    const auto kind = [&](uint8_t bit) -> std::set<uint64_t>& { return ofKind[std::countr_zero(bit)]; };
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
        const ElementFacts facts = FactsOf(name);
        if (!isEnd) {
            if (IsVoidElement(name)) {
                out.append(tag);
                continue;
            }
            const bool keep = kept.size() < maxOpen;
            open[name].push_back({ ++order, keep });
            if (keep) {
                kept.insert(order);
                for (int k = 0; k < kElementKinds; ++k)
                    if (facts.kinds & (1 << k))
                        ofKind[k].insert(order);
                if (!(facts.kinds & kFormatting))
                    nonFormatting.insert(order);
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
        if (!element.kept) {
            // The parser never saw its start: nor does it see its end.
            found->second.pop_back();
            continue;
        }
        out.append(tag);
        const uint64_t at = element.order;
        bool closes = true;
        switch (facts.end) {
        case EndRule::Formatting: closes = !anyAbove(nonFormatting, at); break;
        case EndRule::Scoped: closes = !anyAbove(kind(kScopeBoundary), at); break;
        case EndRule::Button: closes = !anyAbove(kind(kScopeBoundary), at) && !anyAbove(kind(kButton), at); break;
        case EndRule::ListItem: closes = !anyAbove(kind(kScopeBoundary), at) && !anyAbove(kind(kList), at); break;
        case EndRule::TableScoped: closes = !anyAbove(kind(kTableBoundary), at); break;
        case EndRule::Special: closes = !anyAbove(kind(kSpecial), at); break;
        case EndRule::OnlyOnTop: closes = !anyAbove(kept, at); break;
        case EndRule::Root: closes = true; break;
        }
        // Only the element itself counts closed: whatever the parser closes with it may be
        // open again later (formatting is reopened), and the guard never counts too few.
        if (!closes)
            continue;
        found->second.pop_back();
        kept.erase(at);
        nonFormatting.erase(at);
        for (std::set<uint64_t>& set : ofKind)
            set.erase(at);
    }
    return out;
}

// The guard's bound: far above any depth a block keeps, so that only markup made to be
// deep meets it, and far below the depth at which the parser's time shows.
constexpr size_t kMaxParserOpen = 256;

// Elements that are parts of a table (inside a table that is kept, they stay; inside one
// that is not, they go with it).
bool IsTablePart(std::string_view name)
{
    static constexpr std::string_view kParts[]
        = { "caption", "col", "colgroup", "tbody", "td", "tfoot", "th", "thead", "tr" };
    return std::find(std::begin(kParts), std::end(kParts), name) != std::end(kParts);
}

bool IsVoidElement(std::string_view name)
{
    return IsVoidElement(Utf8ToUtf16(name));
}

void AppendEscaped(std::string& out, std::string_view text, bool attribute)
{
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += attribute ? "<" : "&lt;"; break;
        case '>': out += attribute ? ">" : "&gt;"; break;
        case '"': out += attribute ? "&quot;" : "\""; break;
        default: out += c;
        }
    }
}

std::string ElementName(const GumboElement& element)
{
    if (element.tag != GUMBO_TAG_UNKNOWN)
        return gumbo_normalized_tagname(element.tag);
    GumboStringPiece original = element.original_tag;
    gumbo_tag_from_original_text(&original);
    return AsciiLower(std::string_view(original.data ? original.data : "", original.length));
}

// Writes the parsed tree back as markup that parses to the same tree, keeping at most
// maxDepth levels of elements, maxTables levels of tables and kMaxHtmlElements elements:
// what lies deeper (or comes later) goes in with its parent (its text stays), a table with
// all its parts, and an element with a style of its own (which may make it a table) loses
// that style.
class BoundedWriter {
public:
    BoundedWriter(size_t maxDepth, size_t maxTables)
        : m_maxDepth(maxDepth)
        , m_maxTables(maxTables)
    {
    }

    std::string Write(const GumboNode* root)
    {
        Children(root->v.document.children, 0, 0, false);
        return std::move(m_out);
    }

private:
    // A table takes four levels (table, its body, a row and a cell) before its content.
    static constexpr size_t kTableLevels = 4;

    void Children(const GumboVector& children, size_t depth, size_t tables, bool inFlatTable)
    {
        for (unsigned i = 0; i < children.length; ++i)
            Node(static_cast<const GumboNode*>(children.data[i]), depth, tables, inFlatTable);
    }

    void Node(const GumboNode* node, size_t depth, size_t tables, bool inFlatTable)
    {
        switch (node->type) {
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_CDATA:
        case GUMBO_NODE_WHITESPACE: AppendEscaped(m_out, std::string_view(node->v.text.text), false); return;
        // A template's content is never shown (and written anywhere else, it would be).
        case GUMBO_NODE_TEMPLATE:
        case GUMBO_NODE_COMMENT:
        case GUMBO_NODE_DOCUMENT: return;
        case GUMBO_NODE_ELEMENT: break;
        }
        const GumboElement& element = node->v.element;
        const std::string name = ElementName(element);
        const bool table = element.tag == GUMBO_TAG_TABLE;
        const bool styled = gumbo_get_attribute(&element.attributes, "style") != nullptr;
        bool unwrap = depth >= m_maxDepth || m_elements >= kMaxHtmlElements
            || element.tag_namespace != GUMBO_NAMESPACE_HTML || (inFlatTable && IsTablePart(name));
        if (table) {
            unwrap = unwrap || tables >= m_maxTables || depth + kTableLevels > m_maxDepth;
            inFlatTable = unwrap;
        }
        if (unwrap) {
            Children(element.children, depth, tables, inFlatTable);
            return;
        }
        ++m_elements;
        // A table, or an element that may be made one by its style, is a level of tables.
        const bool tableLevel = table || styled;
        const bool dropStyle = styled && !table && tables >= m_maxTables;
        m_out += '<';
        m_out += name;
        for (unsigned i = 0; i < element.attributes.length; ++i) {
            const auto* attribute = static_cast<const GumboAttribute*>(element.attributes.data[i]);
            const std::string_view attributeName(attribute->name);
            // A name the parser took from broken markup (quotes, '<' or '=' in it) names
            // nothing we draw.
            if ((dropStyle && attributeName == "style") || attributeName.find_first_of("\"'<=") != std::string::npos)
                continue;
            m_out += ' ';
            m_out += attributeName;
            m_out += "=\"";
            AppendEscaped(m_out, attribute->value, true);
            m_out += '"';
        }
        m_out += '>';
        if (IsVoidElement(name))
            return;
        // The parser drops a line feed right after these start tags: one of the text's
        // own goes after ours.
        if ((name == "pre" || name == "listing" || name == "textarea") && element.children.length > 0) {
            const auto* first = static_cast<const GumboNode*>(element.children.data[0]);
            if ((first->type == GUMBO_NODE_TEXT || first->type == GUMBO_NODE_WHITESPACE)
                && first->v.text.text[0] == '\n')
                m_out += '\n';
        }
        Children(element.children, depth + 1, tables + (tableLevel && !dropStyle), inFlatTable);
        m_out += "</";
        m_out += name;
        m_out += '>';
    }

    const size_t m_maxDepth;
    const size_t m_maxTables;
    size_t m_elements { 0 };
    std::string m_out;
};

// The markup a block lays out, in UTF-8: see LimitHtmlNesting.
std::string BoundedMarkup(std::u16string_view html, size_t maxDepth, size_t maxTableDepth)
{
    const std::string guarded = Utf16ToUtf8(GuardParserDepth(html, kMaxParserOpen));
    GumboOutput* parsed = gumbo_parse_with_options(&kGumboDefaultOptions, guarded.data(), guarded.size());
    std::string bounded = BoundedWriter(maxDepth, maxTableDepth).Write(parsed->document);
    gumbo_destroy_output(&kGumboDefaultOptions, parsed);
    return bounded;
}

} // namespace

std::u16string LimitHtmlNesting(std::u16string_view html, size_t maxDepth, size_t maxTableDepth)
{
    return Utf8ToUtf16(BoundedMarkup(html, maxDepth, maxTableDepth));
}

HtmlBlock::HtmlBlock(std::u16string_view html, HtmlPictures* pictures)
    : m(std::make_unique<Impl>())
    , m_pictures(pictures)
{
    HtmlContainer& container = Container();
    container.Begin(m_pictures, nullptr);
    m->document = litehtml::document::createFromString(
        BoundedMarkup(html, kMaxHtmlNesting, kMaxHtmlTableNesting).c_str(), &container, &container.Context());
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
