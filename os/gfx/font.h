#pragma once

#include "os/gfx/geometry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

typedef struct _PangoFontDescription PangoFontDescription;

namespace os {

class Brush;
class Graphics;

// Style bits, as the skin data stores them.
enum FontStyle : int {
    FontStyleRegular = 0,
    FontStyleBold = 1,
    FontStyleItalic = 2,
    FontStyleUnderline = 4,
    FontStyleStrikeout = 8,
};

enum class FontUnit {
    Pixel,
    Point, // 1/72 inch on a 96-per-inch surface
};

// A face, size and style. Faces are looked up in the program's own font setup
// (os/gfx/fonts.conf): the Korean faces the skins name map to installed fonts, and an
// unknown face falls back to the generic sans-serif family.
class Font {
public:
    Font(std::u16string_view face, float size, int style = FontStyleRegular, FontUnit unit = FontUnit::Pixel);

    const std::u16string& Face() const { return m_face; }
    float Size() const { return m_size; }
    int Style() const { return m_style; }
    FontUnit Unit() const { return m_unit; }
    float PixelSize() const;
    Font WithStyle(int style) const { return Font(m_face, m_size, style, m_unit); }

    // The distance between the baselines of two lines, in pixels.
    float LineHeight() const;
    // The family of the installed font that draws this face.
    std::u16string ResolvedFamily() const;

    const PangoFontDescription* Description() const { return m_description.get(); }

private:
    std::u16string m_face;
    float m_size;
    int m_style;
    FontUnit m_unit;
    std::shared_ptr<PangoFontDescription> m_description;
};

// Layout flags, with the values the skin data stores.
enum StringFormatFlags : uint32_t {
    StringFormatFlagsMeasureTrailingSpaces = 0x800, // trailing spaces count in widths and alignment
    StringFormatFlagsNoWrap = 0x1000,
    StringFormatFlagsLineLimit = 0x2000, // only whole lines are shown
    StringFormatFlagsNoClip = 0x4000, // text may spill out of the layout rectangle
};

enum class StringAlignment { Near = 0, Center = 1, Far = 2 };

// What happens to text that does not fit: with "Character" or "Word" the last shown line
// ends at the last whole character or word that fits; the ellipsis kinds add "…" there;
// "Path" keeps both ends and puts "…" in the middle.
enum class StringTrimming {
    None = 0,
    Character = 1,
    Word = 2,
    EllipsisCharacter = 3,
    EllipsisWord = 4,
    EllipsisPath = 5
};

struct CharacterRange {
    int first { 0 };
    int length { 0 };
};

// How text is laid out in a rectangle. The defaults are those of the generic default format.
struct StringFormat {
    uint32_t flags { 0 };
    StringAlignment alignment { StringAlignment::Near }; // horizontal
    StringAlignment lineAlignment { StringAlignment::Near }; // vertical
    StringTrimming trimming { StringTrimming::Character };
    std::vector<CharacterRange> ranges; // measured by TextLayout::MeasureRanges
};

// One text laid out in a rectangle with a font and format, ready to be measured and drawn.
// Positions are in the same coordinates as the rectangle. A width or height of 0 or less
// means "unlimited" on that side; alignment is then about the rectangle's edge.
// Indexes are UTF-16 code units. A layout is used on the thread that made it.
class TextLayout {
public:
    TextLayout(std::u16string_view text, const Font& font, const StringFormat& format, const RectF& layout);
    ~TextLayout();
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;

    // The box of the text as shown (after wrapping, line limits and trimming);
    // (x, y, 0, 0) of the rectangle for an empty text.
    RectF Bounds() const;
    // Lines shown.
    int LineCount() const;
    // The box of one code unit (both units of a surrogate pair share one); an empty
    // rectangle past the end or on a line that is not shown.
    RectF CharacterBox(size_t index) const;
    const std::vector<RectF>& CharacterBoxes() const;
    // The bounding box of the shown characters of a range (empty when none is shown).
    RectF RangeBounds(size_t first, size_t length) const;
    // RangeBounds of every range of the format.
    std::vector<RectF> MeasureRanges() const;

    void Draw(Graphics& graphics, const Brush& brush) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

// TextLayout(...).Bounds().
RectF MeasureString(std::u16string_view text, const Font& font, const RectF& layout, const StringFormat& format);

// Gives back the pages of the font files that the text engines have mapped. They map each
// file whole and read it in place: a glyph drawn brings in the 64 KB around it, so a few
// dozen Korean glyphs keep most of a 4 MB file resident. The files are only ever read, so
// the pages are read again from the page cache when a glyph needs them next; any thread
// may call this at any time. Returns the size in kilobytes of the mappings let go of.
size_t ReleaseFontPages();

// Prepares a text engine on a thread of its own (the font configuration read, the usual
// face loaded and shaped), for the first thread that lays out text to take up, which
// waits for it instead of preparing one of its own. Called at start, so that this runs
// beside the rest of the start-up instead of before the first window's first text.
void PrepareTextEngine();

} // namespace os
