#include "views/conversation/html_document.h"

#include "os/gfx/bitmap.h"
#include "os/gfx/graphics.h"
#include "os/gfx/image.h"
#include "os/text/encoding.h"
#include "skin/resource_manager.h"
#include "views/conversation/emoticons.h"

#include <algorithm>
#include <cairo.h>
#include <utility>

namespace {

// The table's own style gives its text this size (font-size:12).
constexpr std::u16string_view kFontSize = u"12px";
// CELLPADDING of the page's table.
constexpr std::u16string_view kCellPadding = u"2px";
// How many rows keep their laid-out document besides those in view (the last ones used):
// a laid-out row costs tens of kilobytes, ten chats of a thousand rows would hold much.
constexpr size_t kSpareRows = 16;
// A row taller than this is drawn straight into the window, without a picture of its own.
constexpr int32_t kMaxRowPicture = 2048;
constexpr os::Argb kSelection = 0x603875D7;

struct Tag {
    std::u16string name; // lower case
    std::vector<std::pair<std::u16string, std::u16string>> attributes; // names lower case

    const std::u16string* Find(std::u16string_view attribute) const
    {
        for (const auto& [name, value] : attributes)
            if (name == attribute)
                return &value;
        return nullptr;
    }
};

char16_t Lower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c;
}

bool IsSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f';
}

// The opening tags of a page of ours, in order, with their attributes (quoted with
// either quote or bare).
std::vector<Tag> ScanTags(std::u16string_view html)
{
    std::vector<Tag> tags;
    size_t i = 0;
    while ((i = html.find(u'<', i)) != std::u16string_view::npos) {
        ++i;
        if (i >= html.size() || html[i] == u'/' || html[i] == u'!')
            continue;
        Tag tag;
        while (i < html.size() && !IsSpace(html[i]) && html[i] != u'>' && html[i] != u'/')
            tag.name += Lower(html[i++]);
        for (;;) {
            while (i < html.size() && (IsSpace(html[i]) || html[i] == u'/'))
                ++i;
            if (i >= html.size() || html[i] == u'>')
                break;
            std::u16string name;
            while (i < html.size() && !IsSpace(html[i]) && html[i] != u'=' && html[i] != u'>')
                name += Lower(html[i++]);
            std::u16string value;
            if (i < html.size() && html[i] == u'=') {
                ++i;
                if (i < html.size() && (html[i] == u'"' || html[i] == u'\'')) {
                    const char16_t quote = html[i++];
                    const size_t end = std::min(html.find(quote, i), html.size());
                    value = html.substr(i, end - i);
                    i = std::min(end + 1, html.size());
                } else {
                    while (i < html.size() && !IsSpace(html[i]) && html[i] != u'>')
                        value += html[i++];
                }
            }
            tag.attributes.emplace_back(std::move(name), std::move(value));
        }
        tags.push_back(std::move(tag));
    }
    return tags;
}

// The tables of some HTML, with their rows and cells (their ids only).
std::vector<CRZHtmlDocument::Table> TablesOf(std::u16string_view html)
{
    std::vector<CRZHtmlDocument::Table> tables;
    for (const Tag& tag : ScanTags(html)) {
        const std::u16string* id = tag.Find(u"id");
        if (tag.name == u"table")
            tables.push_back({ id ? *id : std::u16string(), {} });
        else if (tag.name == u"tr" && !tables.empty())
            tables.back().rows.push_back({ id ? *id : std::u16string(), {} });
        else if (tag.name == u"td" && !tables.empty() && !tables.back().rows.empty())
            tables.back().rows.back().cells.push_back({ id ? *id : std::u16string(), {}, {} });
    }
    return tables;
}

int32_t Number(const std::u16string* text)
{
    int32_t value = 0;
    for (size_t i = 0; text && i < text->size() && (*text)[i] >= u'0' && (*text)[i] <= u'9' && value < 10000; ++i)
        value = value * 10 + ((*text)[i] - u'0');
    return value;
}

os::Argb Colour(const std::u16string* text, os::Argb fallback)
{
    if (!text || text->size() != 7 || (*text)[0] != u'#')
        return fallback;
    uint32_t rgb = 0;
    for (size_t i = 1; i < 7; ++i) {
        const char16_t c = Lower((*text)[i]);
        const int digit = c >= u'0' && c <= u'9' ? c - u'0' : c >= u'a' && c <= u'f' ? c - u'a' + 10 : -1;
        if (digit < 0)
            return fallback;
        rgb = rgb << 4 | uint32_t(digit);
    }
    return 0xFF000000u | rgb;
}

} // namespace

CRZHtmlDocument::CRZHtmlDocument(std::u16string_view page)
    : m_page(page)
{
    for (const Tag& tag : ScanTags(page)) {
        if (tag.name == u"body") {
            m_margin = Number(tag.Find(u"leftmargin"));
            m_background = Colour(tag.Find(u"bgcolor"), m_background);
        } else if (tag.name == u"font" && m_face.empty()) {
            if (const std::u16string* face = tag.Find(u"face"))
                m_face = *face;
        }
    }
    m_tables = TablesOf(page);
    if (!m_tables.empty())
        m_rows.resize(m_tables[0].rows.size());
    m_tops.assign(1, m_margin);
}

CRZHtmlDocument::~CRZHtmlDocument() = default;

const CRZHtmlDocument::Table* CRZHtmlDocument::FindTable(std::u16string_view id) const
{
    for (const Table& table : m_tables)
        if (table.id == id)
            return &table;
    return nullptr;
}

CRZHtmlDocument::Table* CRZHtmlDocument::FindTableOf(std::u16string_view id)
{
    return const_cast<Table*>(FindTable(id));
}

const CRZHtmlDocument::Cell& CRZHtmlDocument::CellOf(size_t row) const
{
    static const Cell kEmpty;
    const Row& it = m_tables[0].rows[row];
    return it.cells.empty() ? kEmpty : it.cells[0];
}

std::u16string CRZHtmlDocument::RowMarkup(const Cell& cell) const
{
    std::u16string style = u"font-family:'" + m_face + u"';font-size:" + std::u16string(kFontSize) + u";padding:"
        + std::u16string(kCellPadding) + u";";
    const auto add = [&](std::u16string_view property, const std::u16string& value) {
        if (!value.empty())
            style += std::u16string(property) + u":" + value + u";";
    };
    add(u"padding-left", cell.style.paddingLeft);
    add(u"background-color", cell.style.backgroundColor);
    add(u"border", cell.style.border);
    add(u"padding", cell.style.padding);
    return u"<html><body><div style=\"" + style + u"\">" + cell.innerHtml + u"</div></body></html>";
}

std::u16string CRZHtmlDocument::VisibleText(std::u16string_view html)
{
    os::HtmlBlock block(u"<html><body><div>" + std::u16string(html) + u"</div></body></html>", nullptr);
    block.Layout(1 << 16);
    return block.Text();
}

void CRZHtmlDocument::AppendRow(std::u16string_view tableId, std::u16string_view cellHtml, const RZHtmlCellStyle& style)
{
    Table* table = FindTableOf(tableId);
    if (!table)
        return;
    Cell cell { {}, std::u16string(cellHtml), style };
    if (table == &m_tables[0])
        m_rows.emplace_back();
    table->rows.push_back({ {}, { std::move(cell) } });
}

void CRZHtmlDocument::SetInnerHtml(std::u16string_view id, std::u16string_view html)
{
    for (size_t t = 0; t < m_tables.size(); ++t)
        for (size_t r = 0; r < m_tables[t].rows.size(); ++r)
            for (Cell& cell : m_tables[t].rows[r].cells)
                if (cell.id == id) {
                    cell.innerHtml = html;
                    if (t == 0) {
                        m_rows[r] = {};
                        m_firstUnmeasured = std::min(m_firstUnmeasured, r);
                        m_cache.erase(r);
                        m_uses.remove(r);
                        RowsChanged(r);
                    }
                    return;
                }
}

void CRZHtmlDocument::SetOuterHtml(std::u16string_view id, std::u16string_view html)
{
    Table* table = FindTableOf(id);
    if (!table)
        return;
    std::vector<Table> replacement = TablesOf(html);
    if (replacement.empty())
        return;
    *table = std::move(replacement[0]);
    if (table == &m_tables[0]) {
        Clear();
        m_rows.resize(table->rows.size());
    }
}

void CRZHtmlDocument::RemoveFirstRows(std::u16string_view tableId, size_t count)
{
    Table* table = FindTableOf(tableId);
    if (!table)
        return;
    count = std::min(count, table->rows.size());
    if (count == 0)
        return;
    table->rows.erase(table->rows.begin(), table->rows.begin() + std::ptrdiff_t(count));
    if (table != &m_tables[0])
        return;
    // A user who scrolled away keeps the same text in view.
    if (!m_keepEnd) {
        ContentHeight();
        m_top = std::max<int64_t>(m_top - (m_tops[count] - m_tops[0]), 0);
    }
    m_rows.erase(m_rows.begin(), m_rows.begin() + std::ptrdiff_t(count));
    m_firstUnmeasured = m_firstUnmeasured > count ? m_firstUnmeasured - count : 0;
    RowsChanged(0);
    // The kept layouts under their rows' new numbers.
    std::unordered_map<size_t, CacheEntry> cache;
    for (auto use = m_uses.begin(); use != m_uses.end();) {
        auto found = m_cache.find(*use);
        if (*use < count) {
            use = m_uses.erase(use);
            continue;
        }
        *use -= count;
        cache.emplace(*use, CacheEntry { std::move(found->second.layout), use });
        ++use;
    }
    m_cache = std::move(cache);
    // A place in a dropped row moves to the first row that remains.
    for (RZHtmlTextPos* at : { &m_anchor, &m_focus })
        *at = at->row < count ? RZHtmlTextPos {} : RZHtmlTextPos { at->row - count, at->index };
}

void CRZHtmlDocument::Clear()
{
    m_rows.clear();
    m_firstUnmeasured = 0;
    m_cache.clear();
    m_uses.clear();
    m_anchor = m_focus = {};
    m_keepEnd = true;
    m_top = 0;
    RowsChanged(0);
}

void CRZHtmlDocument::RowsChanged(size_t from)
{
    m_topsValid = std::min(m_topsValid, from);
}

int32_t CRZHtmlDocument::TextWidth() const
{
    return std::max(1, m_viewWidth - 2 * m_margin - (m_barShown ? m_barWidth : 0));
}

void CRZHtmlDocument::SetViewSize(int32_t width, int32_t height)
{
    m_viewWidth = std::max(width, 0);
    m_viewHeight = std::max(height, 0);
}

CRZHtmlDocument::Layout& CRZHtmlDocument::LayoutOf(size_t row)
{
    const int32_t width = TextWidth();
    auto found = m_cache.find(row);
    if (found == m_cache.end()) {
        m_uses.push_front(row);
        found = m_cache.emplace(row, CacheEntry { nullptr, m_uses.begin() }).first;
    } else {
        m_uses.splice(m_uses.begin(), m_uses, found->second.use);
    }
    std::shared_ptr<Layout>& layout = found->second.layout;
    if (!layout) {
        const Cell& cell = CellOf(row);
        for (const auto& [other, entry] : m_cache)
            if (entry.layout && other != row) {
                const Cell& kept = CellOf(other);
                if (kept.innerHtml == cell.innerHtml && kept.style == cell.style) {
                    layout = entry.layout;
                    break;
                }
            }
        if (!layout)
            layout = std::make_shared<Layout>(
                Layout { std::make_unique<os::HtmlBlock>(RowMarkup(cell), static_cast<os::HtmlPictures*>(this)), {} });
    }
    os::HtmlBlock& block = *layout->block;
    if (block.Width() != width) {
        block.Layout(width);
        layout->picture.reset();
    }
    RowState& state = m_rows[row];
    if (state.width != width || state.height != block.Height()) {
        if (state.height != block.Height())
            RowsChanged(row + 1);
        state.width = width;
        state.height = block.Height();
    }
    return *layout;
}

void CRZHtmlDocument::Measure(size_t row)
{
    BlockOf(row);
}

void CRZHtmlDocument::Update()
{
    // New rows are measured now; rows laid out at another width keep that height until
    // they come into view, except in a short history, where measuring them is cheap.
    constexpr size_t kShortHistory = 256;
    const auto measure = [&] {
        const int32_t width = TextWidth();
        const bool all = m_rows.size() <= kShortHistory;
        for (size_t i = all ? 0 : m_firstUnmeasured; i < m_rows.size(); ++i)
            if (m_rows[i].width < 0 || (m_rows[i].width != width && all))
                Measure(i);
        m_firstUnmeasured = m_rows.size();
    };
    measure();
    if (m_viewHeight > 0 && m_barWidth > 0) {
        const bool taller = ContentHeight() > m_viewHeight;
        if (taller != m_barShown) {
            m_barShown = taller;
            measure();
        }
    }
    m_scrollAttribute = m_barShown ? u"yes" : u"no";
    Evict();
}

int64_t CRZHtmlDocument::ContentHeight() const
{
    auto& tops = const_cast<std::vector<int64_t>&>(m_tops);
    auto& valid = const_cast<size_t&>(m_topsValid);
    tops.resize(m_rows.size() + 1);
    tops[0] = m_margin;
    for (size_t i = valid; i < m_rows.size(); ++i)
        tops[i + 1] = tops[i] + m_rows[i].height;
    valid = m_rows.size();
    return tops[m_rows.size()] + m_margin;
}

int64_t CRZHtmlDocument::MaxTop() const
{
    return std::max<int64_t>(ContentHeight() - m_viewHeight, 0);
}

int64_t CRZHtmlDocument::TopNow()
{
    const int64_t maxTop = MaxTop();
    return m_keepEnd ? maxTop : std::clamp<int64_t>(m_top, 0, maxTop);
}

RZHtmlScroll CRZHtmlDocument::Scroll()
{
    Update();
    return { ContentHeight(), m_viewHeight, TopNow() };
}

void CRZHtmlDocument::ScrollToEnd()
{
    m_keepEnd = true;
}

void CRZHtmlDocument::ScrollTo(int64_t top)
{
    const int64_t maxTop = MaxTop();
    m_top = std::clamp<int64_t>(top, 0, maxTop);
    m_keepEnd = m_top >= maxTop;
}

size_t CRZHtmlDocument::RowAtY(int64_t y) const
{
    ContentHeight();
    // The last row whose top is at or above y.
    const auto after = std::upper_bound(m_tops.begin(), m_tops.begin() + int64_t(m_rows.size()), y);
    return after == m_tops.begin() ? 0 : size_t(after - m_tops.begin() - 1);
}

void CRZHtmlDocument::Evict()
{
    while (m_cache.size() > m_shownRows + kSpareRows) {
        m_cache.erase(m_uses.back());
        m_uses.pop_back();
    }
}

void CRZHtmlDocument::Draw(os::Graphics& graphics, int32_t x, int32_t y, const os::RectF& clip)
{
    Update();
    cairo_t* cr = graphics.Context();
    cairo_save(cr);
    cairo_rectangle(cr, clip.x, clip.y, clip.width, clip.height);
    cairo_clip(cr);
    cairo_rectangle(cr, x, y, m_viewWidth - (m_barShown ? m_barWidth : 0), m_viewHeight);
    cairo_clip(cr);
    cairo_set_source_rgb(
        cr, os::RedOf(m_background) / 255.0, os::GreenOf(m_background) / 255.0, os::BlueOf(m_background) / 255.0);
    cairo_paint(cr);

    // Rows coming into view at another width are laid out again, which may move those
    // below them; twice is enough for the view to settle.
    int64_t top = TopNow();
    size_t first = 0, end = 0;
    for (int pass = 0; pass < 3; ++pass) {
        top = TopNow();
        first = RowAtY(top);
        end = first;
        bool changed = false;
        for (; end < m_rows.size() && m_tops[end] < top + m_viewHeight; ++end) {
            const int32_t before = m_rows[end].height;
            if (m_rows[end].width != TextWidth()) {
                Measure(end);
                changed |= m_rows[end].height != before;
                ContentHeight();
            }
        }
        if (!changed)
            break;
    }

    const RZHtmlTextPos from = std::min(m_anchor, m_focus);
    const RZHtmlTextPos to = std::max(m_anchor, m_focus);
    const int32_t width = TextWidth();
    m_shownRows = end - first;
    std::vector<const Layout*> shown;
    for (size_t row = first; row < end; ++row) {
        Layout& layout = LayoutOf(row);
        shown.push_back(&layout);
        const os::HtmlBlock& block = *layout.block;
        const float rowX = float(x + m_margin);
        const float rowY = float(y + m_tops[row] - top);
        if (block.Height() <= kMaxRowPicture) {
            std::unique_ptr<os::Bitmap>& picture = layout.picture;
            if (!picture || picture->Width() != width || picture->Height() != std::max(block.Height(), 1)) {
                // On the page's background, so that it is copied as it stands.
                picture = std::make_unique<os::Bitmap>(width, std::max(block.Height(), 1));
                os::Graphics canvas(*picture);
                canvas.Clear(m_background);
                block.Draw(canvas, 0, 0, os::RectF(0, 0, width, block.Height()));
            }
            cairo_save(cr);
            cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
            cairo_set_source_surface(cr, picture->Surface(), rowX, rowY);
            cairo_rectangle(cr, rowX, rowY, picture->Width(), picture->Height());
            cairo_fill(cr);
            cairo_restore(cr);
        } else {
            block.Draw(graphics, rowX, rowY, os::RectF(clip.x - rowX, clip.y - rowY, clip.width, clip.height));
        }
        if (HasSelection() && row >= from.row && row <= to.row) {
            const size_t begin = row == from.row ? from.index : 0;
            const size_t stop = row == to.row ? to.index : block.Text().size();
            cairo_set_source_rgba(cr, os::RedOf(kSelection) / 255.0, os::GreenOf(kSelection) / 255.0,
                os::BlueOf(kSelection) / 255.0, os::AlphaOf(kSelection) / 255.0);
            for (const os::RectF& box : block.RangeBoxes(begin, stop))
                cairo_rectangle(cr, rowX + box.x, rowY + box.y, box.width, box.height);
            cairo_fill(cr);
        }
    }
    cairo_restore(cr);
    graphics.Target().MarkDirty();
    // Pictures are kept for the rows in view only; the others keep their layout.
    for (auto& [row, entry] : m_cache)
        if ((row < first || row >= end) && std::find(shown.begin(), shown.end(), entry.layout.get()) == shown.end())
            entry.layout->picture.reset();
    Evict();
}

RZHtmlTextPos CRZHtmlDocument::PositionAt(int32_t x, int32_t y)
{
    Update();
    if (m_rows.empty())
        return {};
    const int64_t contentY = int64_t(y) + TopNow();
    if (contentY < m_tops[0])
        return {};
    if (contentY >= m_tops[m_rows.size()]) {
        const size_t last = m_rows.size() - 1;
        return { last, BlockOf(last).Text().size() };
    }
    const size_t row = RowAtY(contentY);
    os::HtmlBlock& block = BlockOf(row);
    return { row, block.IndexAt(float(x - m_margin), float(contentY - m_tops[row])) };
}

std::u16string CRZHtmlDocument::LinkAt(int32_t x, int32_t y)
{
    Update();
    const int64_t contentY = int64_t(y) + TopNow();
    if (m_rows.empty() || contentY < m_tops[0] || contentY >= m_tops[m_rows.size()])
        return {};
    const size_t row = RowAtY(contentY);
    return BlockOf(row).LinkAt(float(x - m_margin), float(contentY - m_tops[row]));
}

void CRZHtmlDocument::Select(RZHtmlTextPos anchor, RZHtmlTextPos focus)
{
    m_anchor = anchor;
    m_focus = focus;
}

void CRZHtmlDocument::SelectWordAt(int32_t x, int32_t y)
{
    const RZHtmlTextPos at = PositionAt(x, y);
    if (m_rows.empty())
        return;
    const std::u16string& text = BlockOf(at.row).Text();
    const auto space = [&](size_t i) { return IsSpace(text[i]); };
    // The character under the point is the one after the nearest gap, or before it at
    // the end of the text.
    size_t index = std::min(at.index, text.empty() ? 0 : text.size() - 1);
    size_t begin = index, end = index;
    if (!text.empty()) {
        const bool inSpace = space(index);
        while (begin > 0 && space(begin - 1) == inSpace)
            --begin;
        while (end < text.size() && space(end) == inSpace)
            ++end;
    }
    m_anchor = { at.row, begin };
    m_focus = { at.row, end };
}

void CRZHtmlDocument::SelectRows(size_t first, size_t count)
{
    if (count == 0 || first >= m_rows.size()) {
        m_anchor = m_focus = {};
        return;
    }
    const size_t last = count == size_t(-1) ? m_rows.size() - 1 : std::min(first + count - 1, m_rows.size() - 1);
    m_anchor = { first, 0 };
    m_focus = { last, BlockOf(last).Text().size() };
}

std::u16string CRZHtmlDocument::SelectedText()
{
    if (!HasSelection() || m_rows.empty())
        return {};
    const RZHtmlTextPos from = std::min(m_anchor, m_focus);
    const RZHtmlTextPos to = std::max(m_anchor, m_focus);
    std::u16string text;
    for (size_t row = from.row; row <= to.row && row < m_rows.size(); ++row) {
        const std::u16string all = BlockOf(row).Text();
        Evict();
        const size_t begin = std::min(row == from.row ? from.index : 0, all.size());
        const size_t stop = std::min(row == to.row ? to.index : all.size(), all.size());
        if (row != from.row)
            text += u"\r\n";
        if (stop > begin)
            text += all.substr(begin, stop - begin);
    }
    Evict();
    return text;
}

const os::Bitmap* CRZHtmlDocument::Picture(std::u16string_view src)
{
    const int index = EmoticonOfAddress(src);
    if (index < 0)
        return nullptr;
    auto found = m_pictures.find(index);
    if (found == m_pictures.end()) {
        std::unique_ptr<os::Bitmap> picture;
        if (std::unique_ptr<CSkinFileStream> bytes
            = CSkinResourceManager::GetInstance()->OpenFileStream(EmoticonPictureFile(size_t(index))))
            if (std::unique_ptr<os::Image> image = os::Image::Decode(bytes->data(), bytes->size()))
                picture = std::make_unique<os::Bitmap>(image->Current().Clone());
        found = m_pictures.emplace(index, std::move(picture)).first;
    }
    return found->second.get();
}

std::u16string CRZHtmlDocument::PictureText(std::u16string_view src)
{
    const int index = EmoticonOfAddress(src);
    return index < 0 ? std::u16string() : std::u16string(EmoticonCodes[size_t(index)]);
}
