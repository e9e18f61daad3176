#include "skin/controls/multi_edit_ctrl.h"

#include "os/ui/input.h"
#include "skin/elements/element_types.h"

#include <algorithm>
#include <cmath>

namespace {

// Layouts kept for the lines used lately (the screen's and the caret's); the others
// keep only their height.
constexpr size_t kKeptLayouts = 256;
// More lines than this to measure at once (a new text, a new width) are measured
// without keeping their layouts.
constexpr size_t kMeasureKeeping = kKeptLayouts / 2;

os::StringFormat MultiLineFormat()
{
    os::StringFormat format;
    format.trimming = os::StringTrimming::None;
    return format;
}

// Each box's row: boxes of one row share their top.
bool SameRow(const os::RectF& a, const os::RectF& b)
{
    return std::fabs(a.y - b.y) < 0.5f;
}

} // namespace

CSkinMultiEditCtrl::CSkinMultiEditCtrl()
    : CSkinEditBase(kSkinTypeMultiEdit, MultiLineFormat())
{
    m_lines.push_back({});
}

CSkinMultiEditCtrl::~CSkinMultiEditCtrl() = default;

int CSkinMultiEditCtrl::LoadProperties(CSkinElement* element)
{
    auto* edit = dynamic_cast<CSkinMultiEditElement*>(element);
    if (!edit || element->m_typeId != kSkinTypeMultiEdit || !CSkinCtrl::LoadProperties(element))
        return 0;
    // Only the template's alignments count: lines always wrap and are never trimmed.
    LoadEditFields(*edit, MultiLineFormat());
    SetText(edit->m_text);
    return 1;
}

void CSkinMultiEditCtrl::SetText(std::u16string_view text)
{
    ResetText(text);
    m_scroll = 0;
}

void CSkinMultiEditCtrl::OnEnter()
{
    TypeText(u"\n");
}

std::u16string SkinLineFeeds(std::u16string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'\r')
            out += text[i];
        else if (i + 1 >= text.size() || text[i + 1] != u'\n')
            out += u'\n';
    }
    return out;
}

std::u16string CSkinMultiEditCtrl::PastedText(std::u16string clipboard) const
{
    // Our lines end in line feeds, whatever the clipboard's end in.
    return SkinLineFeeds(clipboard);
}

// ---- lines ----

size_t CSkinMultiEditCtrl::LineOf(size_t index) const
{
    const auto after = std::upper_bound(
        m_lines.begin(), m_lines.end(), index, [](size_t at, const Line& line) { return at < line.start; });
    return after == m_lines.begin() ? 0 : static_cast<size_t>(after - m_lines.begin()) - 1;
}

size_t CSkinMultiEditCtrl::LineAt(float y)
{
    Measure();
    const auto end = m_tops.begin() + static_cast<std::ptrdiff_t>(m_lines.size());
    const auto after = std::upper_bound(m_tops.begin(), end, y);
    return after == m_tops.begin() ? 0 : static_cast<size_t>(after - m_tops.begin()) - 1;
}

void CSkinMultiEditCtrl::OnTextReplaced(size_t at, size_t removed, size_t inserted)
{
    const size_t oldLength = m_text.size() + removed - inserted;
    size_t first = 0, last = m_lines.size() - 1;
    size_t regionStart = 0, regionEnd = m_text.size();
    if (at != 0 || removed != oldLength) {
        // Lines from the one the change starts in to the one it ends in (old indexes).
        first = LineOf(at);
        last = LineOf(at + removed);
        regionStart = m_lines[first].start;
        regionEnd = m_lines[last].start + m_lines[last].length + inserted - removed;
    }
    std::vector<Line> fresh;
    for (size_t start = regionStart;;) {
        const size_t feed = m_text.find(u'\n', start);
        const size_t end = feed == std::u16string::npos || feed > regionEnd ? regionEnd : feed;
        Line line;
        line.start = start;
        line.length = end - start;
        fresh.push_back(std::move(line));
        if (end == regionEnd)
            break;
        start = end + 1;
    }
    for (size_t i = first; i <= last; ++i)
        if (m_lines[i].layout)
            --m_liveLayouts;
    const auto from = m_lines.begin() + static_cast<std::ptrdiff_t>(first);
    const auto to = m_lines.begin() + static_cast<std::ptrdiff_t>(last) + 1;
    if (fresh.size() == last - first + 1) {
        std::move(fresh.begin(), fresh.end(), from);
    } else {
        const auto after = m_lines.erase(from, to);
        m_lines.insert(after, std::make_move_iterator(fresh.begin()), std::make_move_iterator(fresh.end()));
    }
    for (size_t i = first + fresh.size(); i < m_lines.size(); ++i)
        m_lines[i].start = m_lines[i].start + inserted - removed;
    m_topsValid = std::min(m_topsValid, first);
}

void CSkinMultiEditCtrl::ForgetLayouts()
{
    for (Line& line : m_lines)
        line.layout.reset();
    m_liveLayouts = 0;
}

const os::TextLayout& CSkinMultiEditCtrl::LayoutOf(size_t index)
{
    Line& line = m_lines[index];
    line.used = ++m_useClock;
    if (line.layout)
        return *line.layout;
    if (m_liveLayouts >= kKeptLayouts) {
        // The older half goes; what the current operation uses is all recent.
        std::vector<uint64_t> stamps;
        for (const Line& kept : m_lines)
            if (kept.layout)
                stamps.push_back(kept.used);
        const auto middle = stamps.begin() + static_cast<std::ptrdiff_t>(stamps.size() / 2);
        std::nth_element(stamps.begin(), middle, stamps.end());
        for (Line& kept : m_lines)
            if (kept.layout && kept.used < *middle) {
                kept.layout.reset();
                --m_liveLayouts;
            }
    }
    const std::u16string shown = ShownText(std::u16string_view(m_text).substr(line.start, line.length));
    line.layout = std::make_unique<os::TextLayout>(shown, *m_font, *m_format, os::RectF(0, 0, m_measuredWidth, 0));
    ++m_liveLayouts;
    return *line.layout;
}

void CSkinMultiEditCtrl::Measure()
{
    const float width = std::max(LayoutRect().width, 0.0f);
    if (width != m_measuredWidth || m_measuredStyle != m_styleVersion) {
        ForgetLayouts();
        for (Line& line : m_lines)
            line.height = -1;
        m_topsValid = 0;
        m_measuredWidth = width;
        m_measuredStyle = m_styleVersion;
        m_emptyLine = EmptyLineBox(os::RectF(0, 0, width, 0));
    }
    if (m_topsValid >= m_lines.size() && m_tops.size() == m_lines.size() + 1)
        return;
    m_tops.resize(m_lines.size() + 1);
    m_tops[0] = 0;
    const bool keep = m_lines.size() - m_topsValid <= kMeasureKeeping;
    for (size_t i = m_topsValid; i < m_lines.size(); ++i) {
        Line& line = m_lines[i];
        if (line.height < 0) {
            if (line.length == 0) {
                line.height = m_emptyLine.height;
            } else if (keep) {
                line.height = LayoutOf(i).Bounds().height;
            } else {
                const std::u16string shown = ShownText(std::u16string_view(m_text).substr(line.start, line.length));
                line.height = os::TextLayout(shown, *m_font, *m_format, os::RectF(0, 0, width, 0)).Bounds().height;
            }
        }
        m_tops[i + 1] = m_tops[i] + line.height;
    }
    m_topsValid = m_lines.size();
}

float CSkinMultiEditCtrl::TextTop()
{
    Measure();
    const os::RectF rect = LayoutRect();
    const float total = m_tops.back();
    float offset = 0;
    if (total < rect.height) {
        if (m_format->lineAlignment == os::StringAlignment::Center)
            offset = std::round((rect.height - total) / 2);
        else if (m_format->lineAlignment == os::StringAlignment::Far)
            offset = rect.height - total;
    }
    return rect.y + offset - m_scroll;
}

// ---- places ----

os::RectF CSkinMultiEditCtrl::PlaceOf(size_t index)
{
    Measure();
    const size_t number = LineOf(index);
    const Line& line = m_lines[number];
    const float top = m_tops[number];
    if (line.length == 0)
        return { m_emptyLine.x, top + m_emptyLine.y, 0, m_emptyLine.height };
    const std::vector<os::RectF>& boxes = LayoutOf(number).CharacterBoxes();
    const size_t offset = std::min(index - line.start, line.length);
    if (offset < boxes.size() && offset < line.length)
        return { boxes[offset].x, top + boxes[offset].y, 0, boxes[offset].height };
    const os::RectF& last = boxes.back();
    return { last.Right(), top + last.y, 0, last.height };
}

size_t CSkinMultiEditCtrl::IndexAtText(float x, float y)
{
    Measure();
    if (y < 0)
        return 0;
    if (y >= m_tops.back())
        return m_text.size();
    const size_t number = LineAt(y);
    const Line& line = m_lines[number];
    if (line.length == 0)
        return line.start;
    const float local = y - m_tops[number];
    const std::vector<os::RectF>& boxes = LayoutOf(number).CharacterBoxes();
    const size_t count = std::min(boxes.size(), line.length);
    // The row holding the height (the last row below them all).
    size_t rowFirst = 0;
    for (size_t i = 1; i < count && local >= boxes[rowFirst].Bottom(); ++i)
        if (!SameRow(boxes[i], boxes[rowFirst]))
            rowFirst = i;
    size_t rowEnd = rowFirst;
    while (rowEnd < count && SameRow(boxes[rowEnd], boxes[rowFirst]))
        ++rowEnd;
    for (size_t i = rowFirst; i < rowEnd; ++i)
        if (x < boxes[i].x + boxes[i].width / 2)
            return Snap(line.start + i);
    // Past a wrapped row's end is its last character (the next row starts after it).
    return rowEnd >= count ? line.start + line.length : Snap(line.start + rowEnd - 1);
}

size_t CSkinMultiEditCtrl::KeyTarget(uint32_t virtualKey)
{
    switch (virtualKey) {
    case os::kVkHome: {
        const size_t feed = m_caret == 0 ? std::u16string::npos : m_text.rfind(u'\n', m_caret - 1);
        return feed == std::u16string::npos ? 0 : feed + 1;
    }
    case os::kVkEnd: return std::min(m_text.find(u'\n', m_caret), m_text.size());
    case os::kVkUp:
    case os::kVkDown:
    case os::kVkPrior:
    case os::kVkNext: {
        const os::RectF place = PlaceOf(m_caret);
        const float middle = place.y + place.height / 2;
        const float page = std::max(LayoutRect().height, place.height);
        switch (virtualKey) {
        case os::kVkUp: return IndexAtText(place.x, middle - place.height);
        case os::kVkDown: return IndexAtText(place.x, middle + place.height);
        case os::kVkPrior: m_scroll -= page; return IndexAtText(place.x, middle - page);
        default: m_scroll += page; return IndexAtText(place.x, middle + page);
        }
    }
    default: return kNoIndex;
    }
}

size_t CSkinMultiEditCtrl::IndexAtPoint(float x, float y)
{
    Measure();
    // Above the first line or below the last, the mouse points into that line.
    const float top = TextTop();
    const float inText = std::clamp(y - top, 0.0f, std::max(m_tops.back() - 0.5f, 0.0f));
    return IndexAtText(x - LayoutRect().x, inText);
}

// ---- drawing ----

void CSkinMultiEditCtrl::PrepareView()
{
    Measure();
    const os::RectF rect = LayoutRect();
    const float most = std::max(m_tops.back() - rect.height, 0.0f);
    if (m_focused) {
        const os::RectF caret = PlaceOf(m_caret);
        if (caret.y < m_scroll)
            m_scroll = caret.y;
        else if (caret.Bottom() > m_scroll + rect.height)
            m_scroll = caret.Bottom() - rect.height;
    }
    m_scroll = std::clamp(m_scroll, 0.0f, most);
}

void CSkinMultiEditCtrl::DrawShownText(os::Graphics& graphics, const os::Brush& brush)
{
    const os::RectF rect = LayoutRect();
    const float top = TextTop();
    const os::Region saved = graphics.GetClip();
    graphics.IntersectClip(rect);
    const float visibleTop = rect.y - top;
    const float visibleBottom = visibleTop + rect.height;
    for (size_t i = LineAt(std::max(visibleTop, 0.0f)); i < m_lines.size() && m_tops[i] < visibleBottom; ++i) {
        if (m_lines[i].length == 0)
            continue;
        const float y = top + m_tops[i];
        graphics.TranslateTransform(rect.x, y);
        LayoutOf(i).Draw(graphics, brush);
        graphics.TranslateTransform(-rect.x, -y);
    }
    graphics.SetClip(saved);
}

os::RectF CSkinMultiEditCtrl::CaretBox()
{
    const os::RectF place = PlaceOf(m_caret);
    return { LayoutRect().x + place.x, TextTop() + place.y, 0, place.height };
}

std::vector<os::RectF> CSkinMultiEditCtrl::RangeBoxes(size_t first, size_t end)
{
    std::vector<os::RectF> out;
    if (first >= end)
        return out;
    const os::RectF rect = LayoutRect();
    const float top = TextTop();
    // Only the lines on the screen matter.
    const size_t from = std::max(LineOf(first), LineAt(std::max(rect.y - top, 0.0f)));
    const size_t to = std::min(LineOf(end), LineAt(rect.Bottom() - top));
    for (size_t i = from; i <= to; ++i) {
        const size_t start = m_lines[i].start;
        const size_t length = m_lines[i].length;
        const float y = top + m_tops[i];
        const size_t a = std::max(first, start) - start;
        const size_t b = std::min(end, start + length) - start;
        os::RectF row;
        bool open = false;
        if (a < b) {
            const std::vector<os::RectF>& boxes = LayoutOf(i).CharacterBoxes();
            for (size_t k = a; k < b && k < boxes.size(); ++k) {
                const os::RectF& box = boxes[k];
                if (open && SameRow(row, box)) {
                    const float left = std::min(row.x, box.x);
                    row.width = std::max(row.Right(), box.Right()) - left;
                    row.x = left;
                    continue;
                }
                if (open)
                    out.push_back({ rect.x + row.x, y + row.y, row.width, row.height });
                row = box;
                open = true;
            }
        }
        // A selected line feed shows as a space after the line.
        if (end > start + length) {
            const float width = m_emptyLine.width;
            if (open) {
                row.width += width;
            } else {
                const os::RectF place = PlaceOf(start + length);
                row = { place.x, place.y - m_tops[i], width, place.height };
                open = true;
            }
        }
        if (open)
            out.push_back({ rect.x + row.x, y + row.y, row.width, row.height });
    }
    return out;
}
