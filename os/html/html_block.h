#pragma once

#include "os/gfx/geometry.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace os {

class Bitmap;
class Graphics;

// The pictures of a block, found by their address ("src") when the block is laid out
// and drawn. The block never keeps one beyond the call.
class HtmlPictures {
public:
    virtual ~HtmlPictures() = default;
    // Null for an address the owner does not know: the picture takes no room.
    virtual const Bitmap* Picture(std::u16string_view src) = 0;
    // What the picture stands for in the block's text (copied with it); none by default.
    virtual std::u16string PictureText(std::u16string_view) { return {}; }
};

// One small HTML page of our own markup (no scripts, no style sheets of its own, no
// outside resources), laid out with litehtml at a width and drawn with cairo and pango.
// Our own short style sheet gives the elements their looks; a <font> tag's face, colour
// and size count; Hangul and CJK text breaks between any two characters, and a long run
// of other characters between any two as well, so that nothing runs past the width.
//
// A block belongs to the thread that made it (litehtml and pango are not shared between
// threads): make, lay out, draw and drop it there.
class HtmlBlock {
public:
    // `pictures` (may be null) must outlive the block.
    HtmlBlock(std::u16string_view html, HtmlPictures* pictures);
    ~HtmlBlock();
    HtmlBlock(const HtmlBlock&) = delete;
    HtmlBlock& operator=(const HtmlBlock&) = delete;

    // Lays the block out at the width; its height in pixels.
    int Layout(int width);
    int Width() const { return m_width; }
    int Height() const { return m_height; }

    // Draws the block with its top-left corner at (x, y) of the graphics' coordinates;
    // only what meets `clip` (block coordinates) need be drawn.
    void Draw(Graphics& graphics, float x, float y, const RectF& clip) const;

    // The text as the block shows it, in order: words and the spaces between them, a line
    // feed for each <br>, each picture as its PictureText.
    const std::u16string& Text() const { return m_text; }
    // The index into Text() nearest to the point (block coordinates): the gap between two
    // characters that the point is closest to on the line it is on.
    size_t IndexAt(float x, float y) const;
    // The boxes that cover Text()[from, to), one per piece of a line.
    std::vector<RectF> RangeBoxes(size_t from, size_t to) const;
    // The address of the link under the point; empty when there is none.
    std::u16string LinkAt(float x, float y) const;

    struct Impl;

private:
    struct Piece;
    void CollectPieces();

    std::unique_ptr<Impl> m;
    HtmlPictures* m_pictures { nullptr };
    int m_width { 0 };
    int m_height { 0 };
    std::u16string m_text;
    std::vector<Piece> m_pieces;
};

// The style sheet every block starts from (exposed for the tests of the looks).
extern const char kHtmlStyleSheet[];

// How deep a block's elements may nest, as the parser builds them; our own markup is a
// few levels deep. litehtml's time and memory grow with the square of the nesting, so
// that deep markup, from however small a slip, would cost the program all its memory.
// Room for kMaxHtmlTableNesting tables (four levels each: the table, its body, a row and
// a cell) and what their innermost cell holds.
constexpr size_t kMaxHtmlNesting = 40;
// How many of those may be tables, or elements with a style attribute (which may make
// them tables, rows or cells). Each level of table layout lays its content out again.
constexpr size_t kMaxHtmlTableNesting = 8;
// How many elements a block keeps: litehtml spends some microseconds on each.
constexpr size_t kMaxHtmlElements = 16384;

// The markup as a block hands it to litehtml: parsed as a browser parses it, then written
// again (every element closed, attributes quoted) with what the limits allow. An element
// below `maxDepth` levels, or past kMaxHtmlElements, loses its tags (its text and children
// stay, one level up); a table below `maxTableDepth` levels of tables goes with all its
// parts (its text stays), and an element with a style of its own there loses the style.
// Comments, declarations and processing instructions become text; the tags of elements
// whose content the parser would not read as markup (scripts, styles, frames, titles,
// text areas, SVG and MathML) go, leaving their content. Whatever the markup, the parser
// never works on more than a few hundred levels.
std::u16string LimitHtmlNesting(
    std::u16string_view html, size_t maxDepth = kMaxHtmlNesting, size_t maxTableDepth = kMaxHtmlTableNesting);

} // namespace os
