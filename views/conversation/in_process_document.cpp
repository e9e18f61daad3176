#include "views/conversation/in_process_document.h"

#include "os/text/ascii.h"
#include "os/ui/input.h"
#include "os/ui/message_queue.h"
#include "os/ui/system.h"

#include <algorithm>

namespace {

// Posted to the document's own window: take the page in.
constexpr uint32_t kMsgTakeInPage = os::kMsgUser + 1;

struct Tag {
    std::u16string name; // upper case; "/TD" for a closing tag
    std::u16string_view text; // from "<" to ">"
    size_t end { 0 }; // just past ">"
};

// The tag that begins at html[at] ("<"), its end found outside quoted values.
bool ReadTag(std::u16string_view html, size_t at, Tag& tag)
{
    size_t i = at + 1;
    std::u16string name;
    if (i < html.size() && html[i] == u'/')
        name += html[i++];
    while (i < html.size() && ((html[i] >= u'a' && html[i] <= u'z') || (html[i] >= u'A' && html[i] <= u'Z')))
        name += os::AsciiToUpper(html[i++]);
    char16_t quote = 0;
    for (; i < html.size(); ++i) {
        const char16_t c = html[i];
        if (quote) {
            quote = c == quote ? 0 : quote;
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'>') {
            tag.name = std::move(name);
            tag.text = html.substr(at, i + 1 - at);
            tag.end = i + 1;
            return true;
        }
    }
    return false;
}

// The value of an attribute of a tag (case-insensitive name), quoted or not.
std::u16string Attribute(std::u16string_view tag, std::u16string_view wanted)
{
    size_t i = 1;
    while (i < tag.size() && tag[i] != u' ' && tag[i] != u'\t' && tag[i] != u'\n' && tag[i] != u'>')
        ++i; // the tag's name
    while (i < tag.size()) {
        while (i < tag.size() && (tag[i] == u' ' || tag[i] == u'\t' || tag[i] == u'\n'))
            ++i;
        const size_t nameStart = i;
        while (i < tag.size() && tag[i] != u'=' && tag[i] != u' ' && tag[i] != u'>')
            ++i;
        const std::u16string_view name = tag.substr(nameStart, i - nameStart);
        if (name.empty()) {
            ++i;
            continue;
        }
        std::u16string_view value;
        if (i < tag.size() && tag[i] == u'=') {
            ++i;
            if (i < tag.size() && (tag[i] == u'"' || tag[i] == u'\'')) {
                const char16_t quote = tag[i++];
                const size_t end = std::min(tag.find(quote, i), tag.size());
                value = tag.substr(i, end - i);
                i = end + 1;
            } else {
                const size_t start = i;
                while (i < tag.size() && tag[i] != u' ' && tag[i] != u'>')
                    ++i;
                value = tag.substr(start, i - start);
            }
        }
        if (os::AsciiEqualNoCase(name, wanted))
            return std::u16string(value);
    }
    return {};
}

// The tables of a piece of HTML with their rows and cells, and the body's attributes.
struct ParsedPage {
    std::vector<CRZInProcessHtmlDocument::Table> tables;
    std::u16string scroll;
    std::u16string topMargin;
};

ParsedPage ParsePage(std::u16string_view html)
{
    ParsedPage page;
    size_t cellStart = std::u16string_view::npos;
    Tag tag;
    for (size_t at = html.find(u'<'); at != std::u16string_view::npos; at = html.find(u'<', at)) {
        if (!ReadTag(html, at, tag))
            break;
        auto& tables = page.tables;
        if (tag.name == u"BODY") {
            page.scroll = Attribute(tag.text, u"SCROLL");
            page.topMargin = Attribute(tag.text, u"TOPMARGIN");
        } else if (tag.name == u"TABLE") {
            tables.push_back({ Attribute(tag.text, u"ID"), {} });
        } else if (tag.name == u"TR" && !tables.empty()) {
            tables.back().rows.push_back({ Attribute(tag.text, u"ID"), {} });
        } else if (tag.name == u"TD" && !tables.empty() && !tables.back().rows.empty()) {
            tables.back().rows.back().cells.push_back({ Attribute(tag.text, u"ID"), {}, {} });
            cellStart = tag.end;
        } else if (tag.name == u"/TD" && cellStart != std::u16string_view::npos) {
            tables.back().rows.back().cells.back().innerHtml = html.substr(cellStart, at - cellStart);
            cellStart = std::u16string_view::npos;
        }
        at = tag.end;
    }
    return page;
}

int32_t Pixels(std::u16string_view value)
{
    int32_t n = 0;
    for (char16_t c : value) {
        if (c < u'0' || c > u'9')
            break;
        n = n * 10 + (c - u'0');
    }
    return n;
}

// The shown text, with each picture as one wide character (for measuring).
std::u16string ShownText(std::u16string_view html, bool picturesAsWide)
{
    std::u16string out;
    Tag tag;
    for (size_t i = 0; i < html.size();) {
        const char16_t c = html[i];
        if (c == u'<' && ReadTag(html, i, tag)) {
            if (tag.name == u"BR")
                out += u'\n';
            else if (tag.name == u"IMG" && picturesAsWide)
                out += u'\u3000';
            i = tag.end;
            continue;
        }
        if (c == u'&') {
            static constexpr std::pair<std::u16string_view, char16_t> kEntities[] = { { u"&amp;", u'&' },
                { u"&lt;", u'<' }, { u"&gt;", u'>' }, { u"&nbsp;", u' ' }, { u"&quot;", u'"' }, { u"&#39;", u'\'' } };
            bool decoded = false;
            for (const auto& [entity, character] : kEntities) {
                if (html.substr(i, entity.size()) == entity) {
                    out += character;
                    i += entity.size();
                    decoded = true;
                    break;
                }
            }
            if (decoded)
                continue;
        }
        out += c;
        ++i;
    }
    return out;
}

} // namespace

CRZInProcessHtmlDocument::CRZInProcessHtmlDocument(os::WindowId parent, IRZHtmlDocumentSite& site)
    : m_site(site)
{
    m_window = os::CreateWindow(*this, { .parent = parent, .visible = parent != 0 });
}

CRZInProcessHtmlDocument::~CRZInProcessHtmlDocument()
{
    if (m_window)
        os::DestroyWindow(m_window);
}

os::LResult CRZInProcessHtmlDocument::OnMessage(os::WindowId, uint32_t message, os::WParam wParam, os::LParam)
{
    switch (message) {
    case kMsgTakeInPage: TakeInPage(); break;
    case os::kMsgLButtonDown:
        // A web view takes the keyboard focus when clicked, and copies on Ctrl+C.
        os::SetFocus(m_window);
        m_site.OnDocumentClicked();
        break;
    case os::kMsgKeyDown:
        if ((wParam == 'C' || wParam == 'c') && (os::GetKeyState(os::kVkControl) & 0x8000))
            CopySelection();
        break;
    case os::kMsgNcDestroy: m_window = 0; break;
    default: break;
    }
    return 0;
}

void CRZInProcessHtmlDocument::SetBounds(const os::Rect& rect)
{
    if (m_window)
        os::MoveWindow(m_window, rect);
}

void CRZInProcessHtmlDocument::SetVisible(bool visible)
{
    if (m_window)
        os::ShowWindow(m_window, visible ? os::ShowCommand::ShowNoActivate : os::ShowCommand::Hide);
}

void CRZInProcessHtmlDocument::LoadHtml(std::u16string_view html)
{
    m_html = html;
    m_ready = false;
    m_tables.clear();
    if (m_window)
        os::Post(m_window, kMsgTakeInPage);
}

void CRZInProcessHtmlDocument::TakeInPage()
{
    ParsedPage page = ParsePage(m_html);
    m_tables = std::move(page.tables);
    m_scrollAttribute = page.scroll.empty() ? u"yes" : page.scroll;
    m_margin = Pixels(page.topMargin);
    m_scrollTop = 0;
    m_ready = true;
    m_site.OnDocumentReady();
}

const CRZInProcessHtmlDocument::Table* CRZInProcessHtmlDocument::FindTable(std::u16string_view id) const
{
    for (const Table& table : m_tables)
        if (table.id == id)
            return &table;
    return nullptr;
}

CRZInProcessHtmlDocument::Cell* CRZInProcessHtmlDocument::FindCell(std::u16string_view id)
{
    for (Table& table : m_tables)
        for (Row& row : table.rows)
            for (Cell& cell : row.cells)
                if (cell.id == id)
                    return &cell;
    return nullptr;
}

void CRZInProcessHtmlDocument::AppendRow(
    std::u16string_view tableId, std::u16string_view cellHtml, const RZHtmlCellStyle& style)
{
    if (!m_ready)
        return;
    for (Table& table : m_tables) {
        if (table.id == tableId) {
            table.rows.push_back({ {}, { Cell { {}, std::u16string(cellHtml), style } } });
            return;
        }
    }
}

void CRZInProcessHtmlDocument::SetInnerHtml(std::u16string_view id, std::u16string_view html)
{
    Cell* cell = m_ready ? FindCell(id) : nullptr;
    if (!cell)
        return;
    cell->innerHtml = html;
    for (Table& table : m_tables)
        for (Row& row : table.rows)
            row.measuredWidth = -1;
}

void CRZInProcessHtmlDocument::SetOuterHtml(std::u16string_view id, std::u16string_view html)
{
    if (!m_ready)
        return;
    for (auto it = m_tables.begin(); it != m_tables.end(); ++it) {
        if (it->id != id)
            continue;
        ParsedPage page = ParsePage(html);
        it = m_tables.erase(it);
        m_tables.insert(it, page.tables.begin(), page.tables.end());
        m_selectionCount = 0;
        m_scrollTop = std::min(m_scrollTop, std::max(0, ContentHeight() - os::GetClientRect(m_window).Height()));
        return;
    }
}

int32_t CRZInProcessHtmlDocument::RowHeight(const Row& row, int32_t width) const
{
    if (row.measuredWidth == width)
        return row.height;
    int32_t height = 0;
    for (const Cell& cell : row.cells) {
        const int32_t padding = Pixels(cell.style.padding);
        const int32_t border = Pixels(cell.style.border);
        const int32_t room
            = std::max(kCharWidth, width - 2 * (kCellPadding + padding + border) - Pixels(cell.style.paddingLeft));
        int32_t lines = 0;
        int32_t lineWidth = 0;
        for (char16_t c : ShownText(cell.innerHtml, true) + u'\n') {
            if (c == u'\n') {
                lines += std::max(1, (lineWidth + room - 1) / room);
                lineWidth = 0;
            } else {
                lineWidth += c >= 0x1100 ? 2 * kCharWidth : kCharWidth;
            }
        }
        height = std::max(height, lines * kLineHeight + 2 * (kCellPadding + padding + border));
    }
    row.measuredWidth = width;
    row.height = height;
    return height;
}

int32_t CRZInProcessHtmlDocument::ContentHeight() const
{
    const int32_t width
        = os::GetClientRect(m_window).Width() - 2 * m_margin - (m_scrollAttribute == u"yes" ? kScrollBarWidth : 0);
    int32_t height = 2 * m_margin;
    for (const Table& table : m_tables)
        for (const Row& row : table.rows)
            height += RowHeight(row, width);
    return height;
}

RZHtmlScroll CRZInProcessHtmlDocument::Scroll() const
{
    return {
        .scrollHeight = ContentHeight(), .clientHeight = os::GetClientRect(m_window).Height(), .scrollTop = m_scrollTop
    };
}

void CRZInProcessHtmlDocument::ReadBodyScroll(std::function<void(const RZHtmlScroll&)> done)
{
    if (m_ready && done)
        done(Scroll());
}

void CRZInProcessHtmlDocument::ReadBodyScrollAttribute(std::function<void(const std::u16string&)> done)
{
    if (m_ready && done)
        done(m_scrollAttribute);
}

void CRZInProcessHtmlDocument::SetBodyScrollAttribute(std::u16string_view value)
{
    if (m_ready)
        m_scrollAttribute = value;
}

void CRZInProcessHtmlDocument::SetBodyScrollTop(int32_t top)
{
    if (!m_ready)
        return;
    const int32_t most = std::max(0, ContentHeight() - os::GetClientRect(m_window).Height());
    m_scrollTop = std::clamp(top, 0, most);
}

void CRZInProcessHtmlDocument::ReadPicturesLoading(std::function<void(bool)> done)
{
    if (m_ready && done)
        done(false);
}

void CRZInProcessHtmlDocument::SelectRows(size_t first, size_t count)
{
    m_selectionFirst = first;
    m_selectionCount = count;
}

std::u16string CRZInProcessHtmlDocument::SelectedText() const
{
    std::u16string text;
    if (m_tables.empty())
        return text;
    const std::vector<Row>& rows = m_tables.front().rows;
    const size_t end
        = m_selectionCount > rows.size() ? rows.size() : std::min(rows.size(), m_selectionFirst + m_selectionCount);
    for (size_t i = m_selectionFirst; i < end; ++i) {
        if (!text.empty())
            text += u"\r\n";
        for (const Cell& cell : rows[i].cells)
            text += VisibleText(cell.innerHtml);
    }
    return text;
}

void CRZInProcessHtmlDocument::CopySelection()
{
    if (const std::u16string text = SelectedText(); !text.empty())
        os::SetClipboardText(text);
}

std::u16string CRZInProcessHtmlDocument::VisibleText(std::u16string_view html)
{
    return ShownText(html, false);
}

void CRZInProcessHtmlDocument::ClickLink(std::u16string_view url)
{
    if (!m_site.OnNewWindow(url))
        m_openedWindows.emplace_back(url);
}
