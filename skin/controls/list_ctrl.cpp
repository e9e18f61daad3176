#include "skin/controls/list_ctrl.h"

#include "os/text/collate.h"
#include "os/ui/system.h"
#include "skin/controls/label_ctrl.h"
#include "skin/controls/scroll_ctrl.h"
#include "skin/elements/element_types.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

os::RectF ToRectF(const CSkinRect& r)
{
    return os::RectF(r.x, r.y, r.width, r.height);
}

// The text of a cell that shows one; empty for anything else.
std::u16string CellText(CSkinCtrl* cell)
{
    std::u16string text;
    if (auto* label = dynamic_cast<CSkinTextCtrl*>(cell))
        label->GetText(text);
    return text;
}

// Controls that answer the mouse themselves keep it when they sit in a header.
bool TakesTheMouse(const CSkinCtrl& control)
{
    switch (control.GetType()) {
    case kSkinTypeButton:
    case kSkinTypeCheck:
    case kSkinTypeRadio:
    case kSkinTypeEdit:
    case kSkinTypeMultiEdit:
    case kSkinTypeLink: return true;
    default: return false;
    }
}

} // namespace

// ---------------------------------------------------------------------------------
// Row

CSkinListItemCtrl::CSkinListItemCtrl()
{
    m_typeId = kSkinTypeListItem;
}

CSkinListItemCtrl::~CSkinListItemCtrl() = default;

int CSkinListItemCtrl::LoadProperties(CSkinElement* element)
{
    auto* item = dynamic_cast<CSkinListItemElement*>(element);
    if (!item || element->m_typeId != kSkinTypeListItem || !CSkinCtrl::LoadProperties(element))
        return 0;
    m_backColor = item->m_backgroundColor;
    m_separatorColor = item->m_separatorColor;
    return 1;
}

CSkinCtrl* CSkinListItemCtrl::AddChild(std::unique_ptr<CSkinCtrl> child)
{
    return AddCell(std::move(child), SkinRepaint::Later);
}

std::unique_ptr<CSkinCtrl> CSkinListItemCtrl::RemoveChild(CSkinCtrl* child)
{
    return RemoveCell(child, SkinRepaint::Later);
}

CSkinCtrl* CSkinListItemCtrl::AddCell(std::unique_ptr<CSkinCtrl> cell, SkinRepaint repaint)
{
    if (!cell)
        return nullptr;
    cell->SetFlag(kSkinVisible, SkinFlagState::Set);
    CSkinCtrl* added = AppendChild(std::move(cell));
    if (m_list)
        PlaceCell(*added, m_children.size() - 1);
    if (repaint == SkinRepaint::Now)
        Invalidate();
    return added;
}

std::unique_ptr<CSkinCtrl> CSkinListItemCtrl::RemoveCell(CSkinCtrl* cell, SkinRepaint repaint)
{
    std::unique_ptr<CSkinCtrl> removed = CSkinCtrl::RemoveChild(cell);
    if (!removed)
        return nullptr;
    AlignColumns();
    if (repaint == SkinRepaint::Now)
        Invalidate();
    return removed;
}

void CSkinListItemCtrl::DeleteAllCells()
{
    while (!m_children.empty())
        m_children.front()->Destroy();
}

void CSkinListItemCtrl::PlaceCell(CSkinCtrl& cell, size_t index)
{
    CSkinRect column;
    m_list->GetColumnRect(column, index);
    const int64_t right = m_right.GetValue();
    cell.LeftAnchor().SetAbsolute(SkinWrap32(std::min<int64_t>(right, column.x)));
    cell.RightAnchor().SetAbsolute(SkinWrap32(std::min<int64_t>(right, int64_t { column.x } + column.width)));
}

void CSkinListItemCtrl::AlignColumns()
{
    if (!m_list || !m_list->FindChild(u"list_title"))
        return;
    for (size_t i = 0; i < m_children.size(); ++i)
        PlaceCell(*m_children[i], i);
}

int CSkinListItemCtrl::Compare(CSkinListItemCtrl* other)
{
    return other && m_top.GetValue() > other->m_top.GetValue() ? 1 : 0;
}

int32_t CSkinListItemCtrl::GetHeight()
{
    return SkinWrap32(int64_t { m_bottom.GetValue() } - m_top.GetValue() + 1);
}

int CSkinListItemCtrl::CompareColumn(CSkinListItemCtrl* other, uint32_t column)
{
    if (!other)
        return 0;
    return os::CollateCompare(CellText(GetCell(column)), CellText(other->GetCell(column)));
}

void CSkinListItemCtrl::SetActive(SkinSelection selection)
{
    const int active = selection == SkinSelection::Selected ? 1 : 0;
    if (active == m_active)
        return;
    m_active = active;
    Invalidate();
}

void CSkinListItemCtrl::Draw(os::Graphics& graphics, const CSkinRect&, const CSkinRect&, const CSkinRect& clip)
{
    const CSkinRect r = GetRect();
    const CSkinRect back = IntersectSkinRect(r, clip);
    if (back.IsEmpty())
        return;
    if (os::AlphaOf(m_backColor) != 0)
        graphics.FillRectangle(os::Brush(m_backColor), ToRectF(back));
    if (os::AlphaOf(m_separatorColor) != 0)
        SkinDrawLine(graphics, m_separatorColor, r.x, r.y + r.height - 1, r.x + r.width, r.y + r.height - 1);
}

// ---------------------------------------------------------------------------------
// Content

CSkinListContentCtrl::CSkinListContentCtrl()
{
    m_typeId = kSkinTypeListContent;
}

CSkinListContentCtrl::~CSkinListContentCtrl() = default;

void CSkinListContentCtrl::GetChildrenBounds(CSkinRect& out)
{
    GetRect(out);
}

CSkinListItemCtrl* CSkinListContentCtrl::AddItem(std::unique_ptr<CSkinListItemCtrl> item, SkinRelayout relayout)
{
    if (!item)
        return nullptr;
    item->SetList(m_list);
    item->LeftAnchor().SetRelative(0, &m_left);
    item->RightAnchor().SetRelative(0, &m_right);
    item->SetFlag(kSkinVisible, SkinFlagState::Set);
    CSkinListItemCtrl* added = AppendRow(std::move(item));
    if (relayout == SkinRelayout::Now)
        Relayout(SkinNotify::Tell);
    return added;
}

std::unique_ptr<CSkinListItemCtrl> CSkinListContentCtrl::RemoveItem(CSkinListItemCtrl* item, SkinRelayout relayout)
{
    std::unique_ptr<CSkinListItemCtrl> removed = TakeRow(item);
    if (removed && relayout == SkinRelayout::Now)
        Relayout(SkinNotify::Tell);
    return removed;
}

void CSkinListContentCtrl::OnAttach(CSkinElement* element)
{
    CSkinCtrl::OnAttach(element);
    if (element) {
        CSkinCtrl* grandparent = m_parent ? m_parent->GetParent() : nullptr;
        auto* list = dynamic_cast<CSkinListCtrl*>(grandparent);
        m_list = list && list->GetType() == kSkinTypeList ? list : nullptr;
        if (m_list)
            for (size_t i = 0; i < m_children.size(); ++i) {
                GetItem(i)->SetList(m_list);
                GetItem(i)->AlignColumns();
            }
    }
    Relayout(SkinNotify::Quiet);
}

void CSkinListContentCtrl::Relayout(SkinNotify notify)
{
    const int32_t oldHeight = GetRect().height;
    const int64_t height = StackRows(0, true);
    m_bottom.SetRelative(SkinWrap32(height - 1), &m_top);
    AnnounceLayout(SkinWrap32(height) != oldHeight, notify);
}

void CSkinListContentCtrl::AlignColumns(SkinRepaint repaint)
{
    for (size_t i = 0; i < m_children.size(); ++i)
        GetItem(i)->AlignColumns();
    if (repaint == SkinRepaint::Now)
        Invalidate();
}

void CSkinListContentCtrl::OnNotify(uint32_t code, CSkinCtrl* sender, uintptr_t value)
{
    if (code == kSkinNotifySizeChanged && sender != this) {
        Relayout(SkinNotify::Tell);
        return;
    }
    CSkinCtrl::OnNotify(code, sender, value);
}

// ---------------------------------------------------------------------------------
// Header

CSkinListHeaderCtrl::CSkinListHeaderCtrl()
{
    m_typeId = kSkinTypeListHeader;
}

CSkinListHeaderCtrl::~CSkinListHeaderCtrl() = default;

int CSkinListHeaderCtrl::LoadProperties(CSkinElement* element)
{
    auto* header = dynamic_cast<CSkinListHeaderElement*>(element);
    if (!header || element->m_typeId != kSkinTypeListHeader || !CSkinCtrl::LoadProperties(element))
        return 0;
    m_backColor = header->m_backgroundColor;
    m_bottomLineColor = header->m_bottomLineColor;
    m_dividerColor1 = header->m_dividerColor1;
    m_dividerColor2 = header->m_dividerColor2;
    m_dividerTop = static_cast<int32_t>(header->m_dividerTop);
    m_dividerLength = static_cast<int32_t>(header->m_dividerLength);
    return 1;
}

CSkinCtrl* CSkinListHeaderCtrl::AddChild(std::unique_ptr<CSkinCtrl> child)
{
    return AddColumn(std::move(child), SkinRepaint::Later);
}

std::unique_ptr<CSkinCtrl> CSkinListHeaderCtrl::RemoveChild(CSkinCtrl* child)
{
    return RemoveColumn(child, SkinRepaint::Later);
}

CSkinCtrl* CSkinListHeaderCtrl::AddColumn(std::unique_ptr<CSkinCtrl> column, SkinRepaint repaint)
{
    if (!column)
        return nullptr;
    column->SetFlag(kSkinVisible, SkinFlagState::Set);
    CSkinCtrl* added = AppendChild(std::move(column));
    if (repaint == SkinRepaint::Now)
        Invalidate();
    return added;
}

std::unique_ptr<CSkinCtrl> CSkinListHeaderCtrl::RemoveColumn(CSkinCtrl* column, SkinRepaint repaint)
{
    std::unique_ptr<CSkinCtrl> removed = CSkinCtrl::RemoveChild(column);
    if (removed && repaint == SkinRepaint::Now)
        Invalidate();
    return removed;
}

void CSkinListHeaderCtrl::DeleteAllColumns()
{
    while (!m_children.empty())
        m_children.front()->Destroy();
}

int32_t CSkinListHeaderCtrl::GetColumnWidth(size_t index) const
{
    const CSkinCtrl* column = GetColumn(index);
    return column ? column->GetRect().width : 0;
}

void CSkinListHeaderCtrl::SetColumnWidth(size_t index, int32_t width)
{
    if (index >= m_children.size())
        return;
    width = std::max(width, kMinColumnWidth);
    CSkinCtrl& resized = *m_children[index];
    const int64_t left = m_left.GetValue();
    const int64_t oldRight = resized.RightAnchor().GetValue();
    const int64_t newRight = int64_t { resized.LeftAnchor().GetValue() } + width - 1;
    const int64_t delta = newRight - oldRight;
    if (delta == 0)
        return;
    // Edges are kept relative to the header's left, so the columns still follow the
    // header; a column stretched to the header's right edge keeps stretching.
    resized.RightAnchor().SetRelative(SkinWrap32(newRight - left), &m_left);
    for (size_t i = index + 1; i < m_children.size(); ++i) {
        CSkinCtrl& column = *m_children[i];
        const int64_t columnLeft = column.LeftAnchor().GetValue();
        const int64_t columnRight = column.RightAnchor().GetValue();
        column.LeftAnchor().SetRelative(SkinWrap32(columnLeft + delta - left), &m_left);
        if (column.RightAnchor().GetFirst() != &m_right)
            column.RightAnchor().SetRelative(SkinWrap32(columnRight + delta - left), &m_left);
    }
    Invalidate();
    if (auto* list = dynamic_cast<CSkinListCtrl*>(m_parent))
        list->OnColumnsChanged();
}

void CSkinListHeaderCtrl::SetSortMark(int32_t column, SkinSortOrder order)
{
    m_sortColumn = column;
    m_sortOrder = order;
    Invalidate();
}

int32_t CSkinListHeaderCtrl::EdgeAt(int32_t x) const
{
    int32_t found = -1;
    int64_t nearest = kGrabDistance + 1;
    for (size_t i = 0; i < m_children.size(); ++i) {
        const int64_t distance = std::abs(int64_t { x } - m_children[i]->RightAnchor().GetValue());
        if (distance < nearest) {
            nearest = distance;
            found = static_cast<int32_t>(i);
        }
    }
    return found;
}

int32_t CSkinListHeaderCtrl::ColumnAt(int32_t x) const
{
    for (size_t i = 0; i < m_children.size(); ++i) {
        const CSkinRect r = m_children[i]->GetRect();
        if (x >= r.x && int64_t { x } < int64_t { r.x } + r.width)
            return static_cast<int32_t>(i);
    }
    return -1;
}

CSkinCtrl* CSkinListHeaderCtrl::HitTest(int32_t x, int32_t y, uint32_t required)
{
    CSkinCtrl* found = CSkinCtrl::HitTest(x, y, required);
    if (!found || found == this || TakesTheMouse(*found))
        return found;
    const bool self
        = (m_flags & kSkinVisible) && (m_flags & required) == required && !(m_flags & kSkinMouseTransparent);
    return self ? this : found;
}

int CSkinListHeaderCtrl::OnSetCursor(int32_t x, int32_t)
{
    if (m_resizing < 0 && EdgeAt(x) < 0)
        return 0;
    os::SetCursorShape(os::CursorShape::SizeWE);
    return 1;
}

void CSkinListHeaderCtrl::OnMouseLButtonDown(uint32_t, int32_t x, int32_t)
{
    const int32_t windowX = SkinWrap32(int64_t { x } + m_left.GetValue());
    m_resizing = EdgeAt(windowX);
    m_pressed = -1;
    if (m_resizing >= 0) {
        m_pressX = windowX;
        m_pressWidth = GetColumnWidth(static_cast<size_t>(m_resizing));
        SetCapture();
        return;
    }
    m_pressed = ColumnAt(windowX);
}

void CSkinListHeaderCtrl::OnMouseMove(uint32_t, int32_t x, int32_t)
{
    // The header holds the capture while resizing, so the point is local.
    if (m_resizing < 0)
        return;
    const int64_t windowX = int64_t { x } + m_left.GetValue();
    SetColumnWidth(static_cast<size_t>(m_resizing), SkinWrap32(m_pressWidth + windowX - m_pressX));
}

void CSkinListHeaderCtrl::OnMouseLButtonUp(uint32_t, int32_t x, int32_t)
{
    if (m_resizing >= 0) {
        m_resizing = -1;
        ReleaseCapture();
        return;
    }
    const int32_t pressed = std::exchange(m_pressed, -1);
    if (pressed < 0 || ColumnAt(SkinWrap32(int64_t { x } + m_left.GetValue())) != pressed)
        return;
    const SkinSortOrder order = pressed == m_sortColumn && m_sortOrder == SkinSortOrder::Ascending
        ? SkinSortOrder::Descending
        : SkinSortOrder::Ascending;
    if (auto* list = dynamic_cast<CSkinListCtrl*>(m_parent))
        list->SortByColumn(static_cast<uint32_t>(pressed), order, SkinNotify::Tell);
    else
        SetSortMark(pressed, order);
}

void CSkinListHeaderCtrl::Draw(os::Graphics& graphics, const CSkinRect&, const CSkinRect&, const CSkinRect& clip)
{
    const CSkinRect r = GetRect();
    if (IntersectSkinRect(r, clip).IsEmpty())
        return;
    if (os::AlphaOf(m_backColor) != 0)
        graphics.FillRectangle(os::Brush(m_backColor), ToRectF(r));
    if (os::AlphaOf(m_bottomLineColor) != 0)
        SkinDrawLine(graphics, m_bottomLineColor, r.x, r.y + r.height - 1, r.x + r.width - 1, r.y + r.height - 1);
    const int32_t top = r.y + m_dividerTop;
    const int32_t bottom = top + m_dividerLength - 1;
    for (size_t i = 1; i < m_children.size(); ++i) {
        const int32_t d = m_children[i]->LeftAnchor().GetValue();
        SkinDrawLine(graphics, m_dividerColor1, d - 2, top, d - 2, bottom);
        SkinDrawLine(graphics, m_dividerColor2, d - 1, top, d - 1, bottom);
    }
    // The sort mark: a small triangle at the sorted column's right, pointing up when
    // ascending.
    if (const CSkinCtrl* sorted = m_sortColumn >= 0 ? GetColumn(static_cast<size_t>(m_sortColumn)) : nullptr) {
        const CSkinRect column = sorted->GetRect();
        const int32_t centre = column.x + column.width - 9;
        const int32_t markTop = r.y + (r.height - 4) / 2;
        for (int32_t row = 0; row < 4; ++row) {
            const int32_t half = m_sortOrder == SkinSortOrder::Ascending ? row : 3 - row;
            SkinDrawLine(graphics, m_dividerColor1, centre - half, markTop + row, centre + half, markTop + row);
        }
    }
}

// ---------------------------------------------------------------------------------
// List box

CSkinListCtrl::CSkinListCtrl()
{
    m_typeId = kSkinTypeList;
}

CSkinListCtrl::~CSkinListCtrl() = default;

int CSkinListCtrl::LoadProperties(CSkinElement* element)
{
    auto* list = dynamic_cast<CSkinListElement*>(element);
    if (!list || element->m_typeId != kSkinTypeList || !CSkinCtrl::LoadProperties(element))
        return 0;
    m_borderColor = list->m_borderColor;
    m_borderWidth = list->m_borderWidth;
    return 1;
}

void CSkinListCtrl::OnAttach(CSkinElement* element)
{
    CSkinCtrl::OnAttach(element);
    if (!element)
        return;
    CSkinCtrl* scroll = FindChild(u"list_scroll");
    auto* content = scroll ? scroll->FindChild<CSkinListContentCtrl>(u"inner_content") : nullptr;
    if (!content)
        return;
    m_content = content;
    content->Relayout(SkinNotify::Quiet);
    content->AlignColumns(SkinRepaint::Later);
}

CSkinListHeaderCtrl* CSkinListCtrl::GetHeader() const
{
    return FindChild<CSkinListHeaderCtrl>(u"list_title");
}

void CSkinListCtrl::UpdateScroll(SkinRelayout relayout)
{
    CSkinListContentCtrl* content = m_content;
    if (!content)
        return;
    if (relayout == SkinRelayout::Now)
        content->Relayout(SkinNotify::Quiet);
    content->AlignColumns(SkinRepaint::Later);
    if (auto* scroll = FindChild<CSkinScrollCtrl>(u"list_scroll")) {
        scroll->UpdateThumb();
        // The thumb may have been pulled back: the rows follow it, and show.
        scroll->ApplyScroll(SkinRepaint::Now);
    }
}

CSkinListItemCtrl* CSkinListCtrl::AddItem(std::unique_ptr<CSkinListItemCtrl> item)
{
    CSkinListContentCtrl* content = m_content;
    return content ? content->AddItem(std::move(item), SkinRelayout::Later) : nullptr;
}

std::unique_ptr<CSkinListItemCtrl> CSkinListCtrl::RemoveItem(CSkinListItemCtrl* item)
{
    CSkinListContentCtrl* content = m_content;
    return content ? content->RemoveItem(item, SkinRelayout::Later) : nullptr;
}

void CSkinListCtrl::DeleteAllItems()
{
    CSkinListContentCtrl* content = m_content;
    if (!content)
        return;
    while (CSkinListItemCtrl* item = content->GetItem(0))
        item->Destroy();
}

void CSkinListCtrl::SortItems(SkinSortOrder order, SkinNotify notify)
{
    CSkinListContentCtrl* content = m_content;
    if (!content)
        return;
    content->SortRows(order);
    content->Relayout(notify);
}

void CSkinListCtrl::SortByColumn(uint32_t column, SkinSortOrder order, SkinNotify notify)
{
    CSkinListContentCtrl* content = m_content;
    if (!content)
        return;
    content->OrderRows([column, order](CSkinListItemCtrl* a, CSkinListItemCtrl* b) {
        const int compared = a->CompareColumn(b, column);
        return order == SkinSortOrder::Ascending ? compared < 0 : compared > 0;
    });
    if (CSkinListHeaderCtrl* header = GetHeader())
        header->SetSortMark(static_cast<int32_t>(column), order);
    content->Relayout(notify);
}

size_t CSkinListCtrl::GetItemCount() const
{
    const CSkinListContentCtrl* content = m_content;
    return content ? content->GetItemCount() : 0;
}

CSkinListItemCtrl* CSkinListCtrl::GetItem(size_t index) const
{
    const CSkinListContentCtrl* content = m_content;
    return content ? content->GetItem(index) : nullptr;
}

void CSkinListCtrl::SetAllActive(SkinSelection selection)
{
    for (size_t i = 0; i < GetItemCount(); ++i)
        GetItem(i)->SetActive(selection);
}

int CSkinListCtrl::HasActiveItem() const
{
    for (size_t i = 0; i < GetItemCount(); ++i)
        if (GetItem(i)->IsActive())
            return 1;
    return 0;
}

void CSkinListCtrl::GetColumnRect(CSkinRect& out, size_t index)
{
    out = {};
    if (CSkinCtrl* header = FindChild(u"list_title")) {
        if (index < header->Children().size()) {
            const CSkinRect column = header->Children()[index]->GetRect();
            out.x = column.x;
            out.width = column.width;
        }
        return;
    }
    out.width = kDefaultColumnWidth;
    out.x = SkinWrap32(int64_t(index) * (kDefaultColumnWidth + 2));
}

void CSkinListCtrl::OnColumnsChanged()
{
    if (CSkinListContentCtrl* content = m_content)
        content->AlignColumns(SkinRepaint::Now);
}

void CSkinListCtrl::Draw(os::Graphics& graphics, const CSkinRect&, const CSkinRect&, const CSkinRect& clip)
{
    if (os::AlphaOf(m_borderColor) == 0)
        return;
    const CSkinRect r = GetRect();
    if (IntersectSkinRect(r, clip).IsEmpty())
        return;
    const int64_t b = m_borderWidth / 2;
    graphics.DrawRectangle(os::Pen { os::Brush(m_borderColor), static_cast<float>(m_borderWidth) },
        os::RectF(r.x + b, r.y + b, r.width - 2 * b - 1, r.height - 2 * b - 1));
}
