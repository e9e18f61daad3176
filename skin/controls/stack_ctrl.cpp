#include "skin/controls/stack_ctrl.h"

#include "os/gfx/image.h"
#include "os/text/collate.h"
#include "skin/controls/image_ctrl.h"
#include "skin/controls/list_support.h"
#include "skin/elements/element_types.h"
#include "skin/host_ctrl.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr os::Argb kSelectedItemColor = 0xFFE0F1FB;

// Every entry and header starts from the same fonts: copies share one description.
const os::Font& ItemFont()
{
    static const os::Font font(u"돋움", 11.0f);
    return font;
}
const os::Font& TitleFont()
{
    static const os::Font font(u"돋움", 12.0f, os::FontStyleBold);
    return font;
}

// The height of a one-line text box: the layout's own, or the font's line when that is
// taller (the faces installed here have taller lines than the layout's sizes allow for, and
// a box cut to the layout's height clips the bottom of every glyph that reaches down).
float LineBox(const os::Font& font, int32_t height)
{
    return std::max(static_cast<float>(height), std::ceil(font.LineHeight()));
}

os::RectF ToRectF(const CSkinRect& r)
{
    return os::RectF(r.x, r.y, r.width, r.height);
}

bool Meets(const CSkinRect& a, const CSkinRect& b)
{
    return !IntersectSkinRect(a, b).IsEmpty();
}

// One cell of a picture of seven equal cells (the check box layout), scaled into place.
void DrawCheckCell(os::Graphics& graphics, const os::Image& picture, int32_t cell, const CSkinRect& dest)
{
    const int32_t cellWidth = picture.Width() / 7;
    graphics.DrawImage(picture.Current(), ToRectF(dest), os::RectF(cell * cellWidth, 0, cellWidth, picture.Height()));
}

const os::Image* SharedPicture(std::u16string_view name)
{
    CSkinImageCtrl* shared = FindSharedImage(name);
    return shared ? shared->GetImage() : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------
// Entry

CSkinGroupItemCtrl::CSkinGroupItemCtrl()
    : m_nameFont(ItemFont())
    , m_statusFont(ItemFont())
{
    m_typeId = kSkinTypeGroupItem;
}

CSkinGroupItemCtrl::~CSkinGroupItemCtrl() = default;

int CSkinGroupItemCtrl::LoadProperties(CSkinElement* element)
{
    auto* item = dynamic_cast<CSkinGroupItemElement*>(element);
    if (!item || element->m_typeId != kSkinTypeGroupItem || !CSkinCtrl::LoadProperties(element))
        return 0;
    SetItemName(item->m_nameText);
    SetStatus(kSampleStatus);
    if ((m_check = SharedPicture(item->m_checkImage))) {
        m_iconX += m_checkX + m_checkWidth;
        m_nameX += m_checkX + m_checkWidth;
    }
    // The template's rank picture is only a placeholder for the sample one; the
    // template itself stays as loaded.
    m_rank = SharedPicture(kSampleRankImage);
    return 1;
}

void CSkinGroupItemCtrl::OnAttach(CSkinElement*)
{
    auto* group = dynamic_cast<CSkinGroupCtrl*>(m_parent);
    if (!group || group->GetType() != kSkinTypeGroup) {
        // Only a group places an entry.
        m_flags &= ~kSkinVisible;
        return;
    }
    m_left.SetRelative(0, &group->LeftAnchor());
    m_right.SetRelative(0, &group->RightAnchor());
    m_bottom.SetRelative(m_height - 1, &m_top);
}

void CSkinGroupItemCtrl::OnDestroy()
{
    m_check = nullptr;
    m_rank = nullptr;
    m_laidName.layout.reset();
    m_laidStatus.layout.reset();
}

void CSkinGroupItemCtrl::SetItemName(std::u16string name)
{
    // The same name keeps its measured width and collation key.
    if (name == m_itemName)
        return;
    m_itemName = std::move(name);
    m_nameWidth = 0;
    m_keysMade = false;
}

void CSkinGroupItemCtrl::SetStatus(std::u16string status)
{
    if (status == m_status)
        return;
    m_status = std::move(status);
    m_keysMade = false;
}

int CSkinGroupItemCtrl::Compare(CSkinGroupItemCtrl* other)
{
    if (!other)
        return 0;
    for (CSkinGroupItemCtrl* item : { this, other })
        if (!item->m_keysMade) {
            item->m_nameKey = os::CollationKey(item->m_itemName);
            item->m_statusKey = os::CollationKey(item->m_status);
            item->m_keysMade = true;
        }
    if (m_nameKey != other->m_nameKey)
        return m_nameKey > other->m_nameKey ? 1 : 0;
    return m_statusKey > other->m_statusKey ? 1 : 0;
}

void CSkinGroupItemCtrl::SetVisualState(int32_t mouseState, SkinRepaint repaint)
{
    if (!m_check)
        return;
    int32_t visual = 1;
    if (mouseState == 2 || mouseState == 5)
        visual = m_checked ? 5 : 2;
    else if (mouseState == 3 || mouseState == 6)
        visual = m_checked ? 6 : 3;
    else if (m_checked && (mouseState == 1 || mouseState == 4))
        visual = 4;
    if (visual == m_visual)
        return;
    m_visual = visual;
    if (repaint == SkinRepaint::Now)
        Invalidate();
}

void CSkinGroupItemCtrl::SetCheck(SkinCheck check)
{
    m_checked = check == SkinCheck::Checked ? 1 : 0;
    SetVisualState(m_visual, SkinRepaint::Later);
}

void CSkinGroupItemCtrl::OnMouseEnter()
{
    if (m_check)
        SetVisualState(m_checked ? 5 : 2, SkinRepaint::Now);
}

void CSkinGroupItemCtrl::OnMouseLeave()
{
    if (m_check)
        SetVisualState(m_checked ? 4 : 1, SkinRepaint::Now);
}

void CSkinGroupItemCtrl::OnMouseLButtonDown(uint32_t, int32_t, int32_t)
{
    if (m_check)
        SetVisualState(m_checked ? 6 : 3, SkinRepaint::Now);
}

void CSkinGroupItemCtrl::OnMouseLButtonUp(uint32_t, int32_t, int32_t)
{
    if (!m_check || (m_visual != 3 && m_visual != 6))
        return;
    m_checked = !m_checked;
    SetVisualState(m_checked ? 5 : 2, SkinRepaint::Now);
    Notify(kSkinNotifyValueChanged, static_cast<uintptr_t>(m_checked));
}

namespace {

bool SameFont(const os::Font& a, const os::Font& b)
{
    return a.Face() == b.Face() && a.Size() == b.Size() && a.Style() == b.Style() && a.Unit() == b.Unit();
}

bool SameFormat(const os::StringFormat& a, const os::StringFormat& b)
{
    return a.flags == b.flags && a.alignment == b.alignment && a.lineAlignment == b.lineAlignment
        && a.trimming == b.trimming
        && std::equal(a.ranges.begin(), a.ranges.end(), b.ranges.begin(), b.ranges.end(),
            [](const os::CharacterRange& x, const os::CharacterRange& y) {
                return x.first == y.first && x.length == y.length;
            });
}

bool SameRect(const os::RectF& a, const os::RectF& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

} // namespace

const os::TextLayout& CSkinGroupItemCtrl::Laid(
    LaidText& laid, const std::u16string& text, const os::Font& font, const os::RectF& rect)
{
    if (laid.layout && laid.text == text && SameFont(*laid.font, font) && SameFormat(laid.format, m_format)
        && SameRect(laid.rect, rect))
        return *laid.layout;
    laid.layout = std::make_unique<os::TextLayout>(text, font, m_format, rect);
    laid.text = text;
    laid.font = font;
    laid.format = m_format;
    laid.rect = rect;
    return *laid.layout;
}

void CSkinGroupItemCtrl::Draw(os::Graphics& graphics, const CSkinRect&, const CSkinRect&, const CSkinRect& clip)
{
    const CSkinRect r = GetRect();
    if (!Meets(r, clip))
        return;
    const int32_t L = r.x, T = r.y, R = m_right.GetValue(), B = m_bottom.GetValue();
    if (m_host && m_host->GetActiveCtrl() == this)
        graphics.FillRectangle(os::Brush(kSelectedItemColor), ToRectF(r));

    const int32_t nameLeft = L + m_nameX;
    const os::RectF nameRect(nameLeft, T + m_textY, R - nameLeft - 10, m_textHeight);
    if (!m_itemName.empty() && m_nameWidth == 0)
        m_nameWidth
            = static_cast<int32_t>(os::MeasureString(m_itemName, m_nameFont, os::RectF(0, 0, 200, 20), m_format).width);
    const int32_t statusLeft = nameLeft + m_nameWidth + m_nameGap;
    const os::RectF statusRect(statusLeft, T + m_textY, R - 5 - statusLeft, m_textHeight);

    if (m_check)
        DrawCheckCell(graphics, *m_check, std::clamp(m_visual - 1, 0, 6),
            { L + m_checkX, T + m_checkY, m_checkWidth, m_checkHeight });
    if (m_rank)
        graphics.DrawImage(m_rank->Current(), os::RectF(L + m_iconX, T + m_iconY, m_iconWidth, m_iconHeight),
            os::RectF(0, 0, m_iconWidth, m_iconHeight));
    if (!m_itemName.empty())
        Laid(m_laidName, m_itemName, m_nameFont, nameRect).Draw(graphics, m_nameBrush);
    if (!m_status.empty())
        Laid(m_laidStatus, m_status, m_statusFont, statusRect).Draw(graphics, m_statusBrush);
    graphics.DrawLine(m_bottomPen, os::PointF { float(L), float(B) }, os::PointF { float(R), float(B) });
}

// ---------------------------------------------------------------------------------
// Group

CSkinGroupCtrl::CSkinGroupCtrl()
    : m_titleFont(TitleFont())
    , m_emptyFont(ItemFont())
{
    m_typeId = kSkinTypeGroup;
    m_flags |= kSkinActivatable;
}

CSkinGroupCtrl::~CSkinGroupCtrl() = default;

int CSkinGroupCtrl::LoadProperties(CSkinElement* element)
{
    auto* group = dynamic_cast<CSkinGroupElement*>(element);
    if (!group || element->m_typeId != kSkinTypeGroup || !CSkinCtrl::LoadProperties(element))
        return 0;
    const bool expanded = group->m_expanded != 0;
    m_state = expanded ? kExpanded : kCollapsed;
    m_step = expanded ? 0 : m_arrowSteps - 1;
    SetTitle(group->m_headerText);
    if ((m_check = SharedPicture(group->m_checkImage))) {
        m_arrowX += m_checkX + m_checkWidth;
        m_textX += m_checkX + m_checkWidth;
    }
    m_arrow = SharedPicture(group->m_arrowImage);
    ShowItems(expanded ? SkinVisibility::Shown : SkinVisibility::Hidden);
    return 1;
}

void CSkinGroupCtrl::OnDestroy()
{
    m_check = nullptr;
    m_arrow = nullptr;
}

void CSkinGroupCtrl::OnAttach(CSkinElement* element)
{
    CSkinCtrl::OnAttach(element);
    RelayoutItems(SkinNotify::Quiet);
    m_bottom.SetRelative(GetHeight(), &m_top);
}

CSkinGroupItemCtrl* CSkinGroupCtrl::AddItem(std::unique_ptr<CSkinGroupItemCtrl> item, SkinRelayout relayout)
{
    if (!item)
        return nullptr;
    item->SetFlag(kSkinVisible, IsExpanded() ? SkinFlagState::Set : SkinFlagState::Clear);
    // An entry made in code gets its place here as one attached from a template does.
    item->LeftAnchor().SetRelative(0, &m_left);
    item->RightAnchor().SetRelative(0, &m_right);
    item->BottomAnchor().SetRelative(item->GetHeight() - 1, &item->TopAnchor());
    CSkinGroupItemCtrl* added = AppendRow(std::move(item));
    if (relayout == SkinRelayout::Now)
        RelayoutItems(SkinNotify::Tell);
    return added;
}

std::unique_ptr<CSkinGroupItemCtrl> CSkinGroupCtrl::RemoveItem(CSkinGroupItemCtrl* item, SkinRelayout relayout)
{
    std::unique_ptr<CSkinGroupItemCtrl> removed = TakeRow(item);
    if (removed && relayout == SkinRelayout::Now)
        RelayoutItems(SkinNotify::Tell);
    return removed;
}

int32_t CSkinGroupCtrl::GetHeight() const
{
    if (!IsExpanded())
        return m_headerHeight;
    if (!HasEntries())
        return m_headerHeight + m_emptyHeight;
    return SkinWrap32(int64_t { m_headerHeight } + m_gap + m_bottomPadding + m_itemsHeight);
}

void CSkinGroupCtrl::RelayoutItems(SkinNotify notify)
{
    const int32_t old = m_itemsHeight;
    m_itemsHeight = SkinWrap32(LayOutEntries(int64_t { m_headerHeight } + m_gap + 1));
    AnnounceLayout(IsExpanded() && m_itemsHeight != old, notify);
}

void CSkinGroupCtrl::Sort(EmptyGroup empty, SkinSortOrder order, SkinNotify notify)
{
    if (!HasEntries() && empty == EmptyGroup::Collapse) {
        SetExpanded(Expansion::Collapsed);
        RelayoutItems(notify);
        return;
    }
    SortEntries(order);
    RelayoutItems(notify);
}

void CSkinGroupCtrl::ShowItems(SkinVisibility visibility)
{
    const SkinFlagState state = visibility == SkinVisibility::Shown ? SkinFlagState::Set : SkinFlagState::Clear;
    for (const auto& item : m_children)
        item->SetFlag(kSkinVisible, state);
}

void CSkinGroupCtrl::SetExpanded(Expansion expansion)
{
    const bool expanded = expansion == Expansion::Expanded;
    m_state = expanded ? kExpanded : kCollapsed;
    m_step = expanded ? 0 : m_arrowSteps - 1;
    // An animation under way would go on ticking for nothing.
    if (m_timerId)
        KillTimer(std::exchange(m_timerId, 0));
}

void CSkinGroupCtrl::SetTitle(std::u16string title)
{
    m_title = std::move(title);
    m_titleKey.clear();
}

int CSkinGroupCtrl::Compare(CSkinGroupCtrl* other)
{
    if (!other)
        return 0;
    for (CSkinGroupCtrl* group : { this, other })
        if (group->m_titleKey.empty() && !group->m_title.empty())
            group->m_titleKey = os::CollationKey(group->m_title);
    return m_titleKey > other->m_titleKey ? 1 : 0;
}

void CSkinGroupCtrl::SetCheckVisual(int32_t visual)
{
    if (!m_check)
        return;
    int32_t next = kUnchecked;
    if (!m_checked)
        next = visual == kUncheckedPressed || visual == kCheckedPressed ? kUncheckedPressed : kUnchecked;
    else if (visual == kUnchecked || visual == kChecked)
        next = kChecked;
    else if (visual == kUncheckedPressed || visual == kCheckedPressed)
        next = kCheckedPressed;
    if (next == m_visual)
        return;
    m_visual = next;
    Invalidate();
}

void CSkinGroupCtrl::SetCheck(SkinCheck check)
{
    m_checked = check == SkinCheck::Checked ? 1 : 0;
    SetCheckVisual(m_visual);
}

bool CSkinGroupCtrl::InCheckBox(int32_t x, int32_t y) const
{
    return m_check && x >= m_checkX && x <= m_checkX + m_checkWidth && y >= m_checkY && y <= m_checkY + m_checkHeight;
}

void CSkinGroupCtrl::OnMouseLButtonDown(uint32_t, int32_t x, int32_t y)
{
    if (!InCheckBox(x, y))
        return;
    const int32_t visual = m_checked ? kCheckedPressed : kUncheckedPressed;
    if (visual == m_visual)
        return;
    m_visual = visual;
    Invalidate();
}

void CSkinGroupCtrl::OnMouseLButtonUp(uint32_t, int32_t x, int32_t y)
{
    const bool pressed = m_visual == kUncheckedPressed || m_visual == kCheckedPressed;
    if (InCheckBox(x, y)) {
        if (!pressed)
            return;
        m_checked = !m_checked;
        SetCheckVisual(kUnchecked);
        Notify(kSkinNotifyValueChanged, static_cast<uintptr_t>(m_checked));
        return;
    }
    // A press on the box released elsewhere leaves the box as it was.
    if (pressed)
        SetCheckVisual(kUnchecked);
    if (!m_host || m_host->GetActiveCtrl() != this)
        return;
    if (m_state == kCollapsed)
        StartAnimation(kExpanding, m_arrowSteps - 2);
    else if (m_state == kExpanded)
        StartAnimation(kCollapsing, 1);
}

void CSkinGroupCtrl::StartAnimation(int32_t state, int32_t step)
{
    m_state = state;
    m_step = step;
    if (!m_timerId)
        m_timerId = SetTimer(kAnimationTimerValue, kAnimationIntervalMs, SkinTimerKind::Repeating);
    InvalidateRect({ 0, 0, GetRect().width, m_headerHeight });
}

void CSkinGroupCtrl::OnTimer(uint32_t, uint32_t)
{
    const auto finish = [this](int32_t state, SkinVisibility show) {
        if (m_timerId)
            KillTimer(std::exchange(m_timerId, 0));
        m_state = state;
        ShowItems(show);
        Notify(kSkinNotifySizeChanged, 0);
    };
    if (m_state == kCollapsing) {
        if (m_step < m_arrowSteps - 1) {
            ++m_step;
            InvalidateRect({ 0, 0, GetRect().width, m_headerHeight });
        } else {
            finish(kCollapsed, SkinVisibility::Hidden);
        }
    } else if (m_state == kExpanding) {
        if (m_step > 0) {
            --m_step;
            InvalidateRect({ 0, 0, GetRect().width, m_headerHeight });
        } else {
            finish(kExpanded, SkinVisibility::Shown);
        }
    } else if (m_timerId) {
        KillTimer(std::exchange(m_timerId, 0));
    }
}

void CSkinGroupCtrl::OnNotify(uint32_t code, CSkinCtrl* sender, uintptr_t value)
{
    if (code != kSkinNotifyValueChanged) {
        CSkinCtrl::OnNotify(code, sender, value);
        return;
    }
    if (sender == this) {
        for (size_t i = 0; i < m_children.size(); ++i)
            GetItem(i)->SetCheck(value != 0 ? SkinCheck::Checked : SkinCheck::Unchecked);
        Invalidate();
    } else if (value == 0 && sender && sender->GetParent() == this) {
        m_checked = 0;
        SetCheckVisual(m_visual);
    }
}

void CSkinGroupCtrl::Draw(os::Graphics& graphics, const CSkinRect&, const CSkinRect&, const CSkinRect& clip)
{
    const CSkinRect r = GetRect();
    const int32_t L = r.x, T = r.y, R = m_right.GetValue();
    if (Meets(HeaderRect(), clip)) {
        if (m_check) {
            static constexpr int32_t kCellOfVisual[] = { 0, 2, 3, 5 };
            DrawCheckCell(graphics, *m_check, kCellOfVisual[std::clamp(m_visual, 1, 4) - 1],
                { L + m_checkX, T + m_checkY, m_checkWidth, m_checkHeight });
        }
        if (m_arrow)
            graphics.DrawImage(m_arrow->Current(), os::RectF(L + m_arrowX, T + m_arrowY, m_arrowWidth, m_arrowHeight),
                os::RectF(m_arrowWidth * m_step, 0, m_arrowWidth, m_arrowHeight));
        graphics.DrawString(m_title, m_titleFont,
            os::RectF(L + m_textX, T + m_textY, r.width - m_arrowWidth - 2, LineBox(m_titleFont, m_textHeight)),
            m_format, m_titleBrush);
    }
    if (m_state != kCollapsing && m_state != kExpanded)
        return;
    // A row repainted below (a member's status) draws none of it.
    const int32_t line = T + m_headerHeight - 2;
    if (Meets({ std::min(L, R), line, std::abs(R - L) + 1, 2 }, clip)) {
        SkinDrawLine(graphics, m_lineColor1, L, line, R, line);
        SkinDrawLine(graphics, m_lineColor2, L, line + 1, R, line + 1);
    }
    if (!HasEntries()) {
        const float height = LineBox(m_emptyFont, 12);
        if (Meets({ L + m_textX, T + m_headerHeight + 6, 150, static_cast<int32_t>(std::ceil(height)) }, clip))
            graphics.DrawString(kEmptyText, m_emptyFont, os::RectF(L + m_textX, T + m_headerHeight + 6, 150, height),
                m_format, m_emptyBrush);
    }
}

// ---------------------------------------------------------------------------------
// Stack

CSkinStackCtrl::CSkinStackCtrl()
{
    m_typeId = kSkinTypeStack;
}

CSkinStackCtrl::~CSkinStackCtrl() = default;

void CSkinStackCtrl::GetChildrenBounds(CSkinRect& out)
{
    GetRect(out);
}

void CSkinStackCtrl::OnAttach(CSkinElement* element)
{
    CSkinCtrl::OnAttach(element);
    Relayout(SkinNotify::Quiet);
}

CSkinGroupCtrl* CSkinStackCtrl::AddItem(std::unique_ptr<CSkinGroupCtrl> group, SkinRelayout relayout)
{
    if (!group)
        return nullptr;
    group->SetFlag(kSkinVisible, SkinFlagState::Set);
    // As wide as the stack unless its template says otherwise (attached after this).
    group->LeftAnchor().SetRelative(0, &m_left);
    group->RightAnchor().SetRelative(0, &m_right);
    CSkinGroupCtrl* added = AppendRow(std::move(group));
    if (relayout == SkinRelayout::Now)
        Relayout(SkinNotify::Tell);
    return added;
}

std::unique_ptr<CSkinGroupCtrl> CSkinStackCtrl::RemoveItem(CSkinGroupCtrl* group, SkinRelayout relayout)
{
    std::unique_ptr<CSkinGroupCtrl> removed = TakeRow(group);
    if (removed && relayout == SkinRelayout::Now)
        Relayout(SkinNotify::Tell);
    return removed;
}

void CSkinStackCtrl::Relayout(SkinNotify notify)
{
    const int32_t oldHeight = GetRect().height;
    const int64_t height = StackRows(0, true);
    m_bottom.SetRelative(SkinWrap32(height - 1), &m_top);
    AnnounceLayout(SkinWrap32(height) != oldHeight, notify);
}

void CSkinStackCtrl::Sort(SkinSortOrder order, SkinNotify notify)
{
    SortRows(order);
    Relayout(notify);
}

void CSkinStackCtrl::DeleteAllItems()
{
    while (!m_children.empty())
        m_children.front()->Destroy();
}

void CSkinStackCtrl::OnNotify(uint32_t code, CSkinCtrl* sender, uintptr_t value)
{
    if (code == kSkinNotifySizeChanged && sender != this) {
        Relayout(SkinNotify::Tell);
        return;
    }
    CSkinCtrl::OnNotify(code, sender, value);
}
