#pragma once

#include "os/gfx/geometry.h"
#include "os/html/html_block.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace os {
class Bitmap;
class Graphics;
} // namespace os

// The page of a history control: the page template's one table, whose rows (one cell
// each) the control adds, drawn by the program itself. Each row is a small document of
// its own (os::HtmlBlock), laid out at the page's width when it is first needed and
// again when the width changed; only the rows near the view keep their laid-out
// document and picture, the others only their HTML and height, so that a history of
// many thousand rows costs little more than its text. The page keeps its end in view
// as rows arrive, unless the user scrolled away from it.
//
// Used on the thread of the control's window only.

// The styles the histories give a cell; empty ones are not set.
struct RZHtmlCellStyle {
    std::u16string paddingLeft; // "10px"
    std::u16string backgroundColor; // "#F5FAE7"
    std::u16string border; // "1px solid #DEF197"
    std::u16string padding; // "3px"

    bool operator==(const RZHtmlCellStyle&) const = default;
};

// The page's heights and its scroll position, in pixels: as wide as the content, which
// may grow past what 32 bits hold.
struct RZHtmlScroll {
    int64_t scrollHeight { 0 };
    int32_t clientHeight { 0 };
    int64_t scrollTop { 0 };
};

// A place in the page's text: a row and an index into that row's text.
struct RZHtmlTextPos {
    size_t row { 0 };
    size_t index { 0 };

    auto operator<=>(const RZHtmlTextPos&) const = default;
};

class CRZHtmlDocument final : private os::HtmlPictures {
public:
    struct Cell {
        std::u16string id;
        std::u16string innerHtml;
        RZHtmlCellStyle style;
    };
    struct Row {
        std::u16string id;
        std::vector<Cell> cells;
    };
    struct Table {
        std::u16string id;
        std::deque<Row> rows; // the oldest go from the front
    };

    // Takes the page template: the body's margin, background and font (its <FONT FACE>),
    // and its table with the rows it already holds.
    explicit CRZHtmlDocument(std::u16string_view page);
    ~CRZHtmlDocument() override;

    // The changes. One whose element is missing changes nothing.
    // A row of one cell at the end of the table of that id.
    void AppendRow(std::u16string_view tableId, std::u16string_view cellHtml, const RZHtmlCellStyle& style);
    // The inner HTML of the cell of that id.
    void SetInnerHtml(std::u16string_view id, std::u16string_view html);
    // The table of that id replaced by the table given (its id and rows).
    void SetOuterHtml(std::u16string_view id, std::u16string_view html);
    // The first `count` rows of the table of that id dropped (all of them when it has
    // fewer). What is in view and what is selected stay where they are in the rows that
    // remain.
    void RemoveFirstRows(std::u16string_view tableId, size_t count);

    // What the page holds.
    const std::vector<Table>& Tables() const { return m_tables; }
    const Table* FindTable(std::u16string_view id) const;
    const std::u16string& LoadedHtml() const { return m_page; }
    // The text of some HTML as a row shows it (tags gone, <br> a line feed).
    static std::u16string VisibleText(std::u16string_view html);

    // The view: its size, and the scroll bar's width when it shows.
    void SetViewSize(int32_t width, int32_t height);
    void SetScrollBarWidth(int32_t width) { m_barWidth = width; }
    // Heights as a browser gives them for the body, the rows laid out as needed.
    RZHtmlScroll Scroll();
    // "yes" while the scroll bar shows (the text is taller than the view), else "no".
    const std::u16string& ScrollAttribute() const { return m_scrollAttribute; }
    // Keeps the end in view from now on (until the user scrolls away).
    void ScrollToEnd();
    // Scrolls to a position (clamped); at the bottom the end is kept in view again.
    void ScrollTo(int64_t top);
    bool KeepsEnd() const { return m_keepEnd; }
    // The width the rows are laid out at.
    int32_t TextWidth() const;

    // Draws the view with its top-left corner at (x, y): the background and the rows in
    // view, with the selection; `clip` in the same coordinates. The scroll bar is the
    // control's.
    void Draw(os::Graphics& graphics, int32_t x, int32_t y, const os::RectF& clip);

    // Points in view coordinates.
    RZHtmlTextPos PositionAt(int32_t x, int32_t y);
    std::u16string LinkAt(int32_t x, int32_t y);
    void Select(RZHtmlTextPos anchor, RZHtmlTextPos focus);
    RZHtmlTextPos SelectionAnchor() const { return m_anchor; }
    // The word (or run of white space) at the point.
    void SelectWordAt(int32_t x, int32_t y);
    // Whole rows (all of them with count -1, none with 0).
    void SelectRows(size_t first, size_t count);
    bool HasSelection() const { return m_anchor != m_focus; }
    // Whether the place lies inside the selection.
    bool IsSelected(RZHtmlTextPos at) const
    {
        return HasSelection() && at >= std::min(m_anchor, m_focus) && at < std::max(m_anchor, m_focus);
    }
    // The selected text: rows joined by CR LF.
    std::u16string SelectedText();

    // The number of rows whose laid-out document is kept now.
    size_t CachedRowCount() const { return m_cache.size(); }

private:
    // A row of the first table as laid out; its document is made from its cell only when
    // it is laid out, so that a row out of view costs its cell and these.
    struct RowState {
        int32_t width { -1 }; // laid out at this width; -1 never
        int32_t height { 0 };
    };
    // A laid-out row and its picture, shared by the kept rows of the same cell (the
    // line naming the sender repeats with every message).
    struct Layout {
        std::unique_ptr<os::HtmlBlock> block;
        std::unique_ptr<os::Bitmap> picture;
    };
    struct CacheEntry {
        std::shared_ptr<Layout> layout;
        std::list<size_t>::iterator use;
    };

    // os::HtmlPictures: the emoticons, from the skin package.
    const os::Bitmap* Picture(std::u16string_view src) override;
    std::u16string PictureText(std::u16string_view src) override;

    Table* FindTableOf(std::u16string_view id);
    // The row's cell, an empty one for a row without cells.
    const Cell& CellOf(size_t row) const;
    std::u16string RowMarkup(const Cell& cell) const;
    void RowsChanged(size_t from);
    void Clear();
    // The layout of a row at the text width, kept among the cached ones.
    Layout& LayoutOf(size_t row);
    os::HtmlBlock& BlockOf(size_t row) { return *LayoutOf(row).block; }
    void Measure(size_t row);
    // Every row never measured, measured; the scroll bar decided.
    void Update();
    int64_t ContentHeight() const;
    int64_t MaxTop() const;
    int64_t TopNow();
    size_t RowAtY(int64_t y) const;
    void Evict();

    std::u16string m_page;
    std::vector<Table> m_tables;
    std::vector<RowState> m_rows; // the rows of the first table
    size_t m_firstUnmeasured { 0 }; // rows from here on may never have been measured
    std::vector<int64_t> m_tops; // each row's top in the content, from the body's top
    size_t m_topsValid { 0 };
    std::u16string m_face;
    os::Argb m_background { 0xFFFFFFFF };
    int32_t m_margin { 0 };
    int32_t m_viewWidth { 0 };
    int32_t m_viewHeight { 0 };
    int32_t m_barWidth { 0 };
    bool m_barShown { false };
    std::u16string m_scrollAttribute { u"no" };
    bool m_keepEnd { true };
    int64_t m_top { 0 };
    RZHtmlTextPos m_anchor;
    RZHtmlTextPos m_focus;
    uint64_t m_generation { 0 }; // bumped when the rows are replaced
    std::unordered_map<size_t, CacheEntry> m_cache;
    size_t m_shownRows { 0 }; // rows in view when last drawn
    std::list<size_t> m_uses; // most recent first
    std::unordered_map<int, std::unique_ptr<os::Bitmap>> m_pictures;
};
