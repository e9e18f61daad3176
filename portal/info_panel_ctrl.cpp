#include "portal/info_panel_ctrl.h"

#include "client/client.h"
#include "os/gfx/font.h"
#include "os/gfx/graphics.h"
#include "os/gfx/image.h"
#include "os/text/format.h"
#include "os/ui/system.h"
#include "platform/helpers.h"
#include "portal/shared_image.h"
#include "protocol/game_catalogue.h"
#include "protocol/status.h"
#include "shell/web_launcher.h"
#include "skin/elements/element.h"

#include <algorithm>
#include <array>
#include <atomic>

namespace {

// The least distance between the end of a scrolling text and its repetition, and what the
// panel keeps clear at its right edge.
constexpr int32_t kMinGap = 16;
constexpr int32_t kRightMargin = 11;

// The scroll accelerates: the step grows with the offset it starts from.
int32_t ScrollStep(int32_t offset)
{
    if (offset <= 1)
        return 1;
    if (offset <= 3)
        return 2;
    if (offset <= 6)
        return 3;
    if (offset <= 10)
        return 4;
    return 5;
}

std::atomic<CRZInfoPanelManager*>& DefaultManager()
{
    static std::atomic<CRZInfoPanelManager*> manager { nullptr };
    return manager;
}

} // namespace

CRZInfoPanelCtrl::CRZInfoPanelCtrl()
{
    m_typeId = kSkinTypeInfoPanel;
}

CRZInfoPanelCtrl::~CRZInfoPanelCtrl() = default;

int CRZInfoPanelCtrl::LoadProperties(CSkinElement* element)
{
    if (!element || element->m_typeId != kSkinTypeInfoPanel)
        return 0;
    return LoadTextElement(element);
}

void CRZInfoPanelCtrl::OnAttach(CSkinElement* element)
{
    CSkinTextCtrl::OnAttach(element);
    for (int32_t type = 0; type < kIconCount; ++type)
        m_icons[static_cast<size_t>(type)] = FindSharedSkinImage(os::Format(u"img_info_%d", type).c_str());
    StartRotationTimer(kRotationMs);
}

CRZInfoPanelManager* CRZInfoPanelCtrl::SetDefaultManager(CRZInfoPanelManager* manager)
{
    return DefaultManager().exchange(manager);
}

CRZInfoPanelManager& CRZInfoPanelCtrl::Manager() const
{
    if (m_manager)
        return *m_manager;
    if (CRZInfoPanelManager* manager = DefaultManager().load())
        return *manager;
    return CRZInfoPanelManager::GetInstance();
}

uint32_t CRZInfoPanelCtrl::CurrentGameCode() const
{
    return m_gameCode ? m_gameCode() : kRZHomePortalGameCode;
}

const os::Image* CRZInfoPanelCtrl::IconOf(int32_t iconType) const
{
    if (iconType < 0 || iconType >= kIconCount)
        return nullptr;
    return m_icons[static_cast<size_t>(iconType)];
}

void CRZInfoPanelCtrl::PrepareEntry(const CRZInfoPanelEntry& entry)
{
    m_shown = entry;
    m_textWidth = 0;
    if (!m_shown.text.empty()) {
        // In a layout without bounds, so the whole line is measured and scrolls into view,
        // whatever the text format says about wrapping and trimming.
        const os::RectF box = os::MeasureString(m_shown.text, GetFont(), os::RectF(), GetStringFormat());
        m_textWidth = static_cast<int32_t>(box.width);
    }
    m_gap = std::max(kMinGap, GetRect().width - m_textWidth - kRightMargin);
}

void CRZInfoPanelCtrl::StartRotationTimer(uint32_t intervalMs)
{
    // Only the latest rotation timer counts; an earlier one would be ignored when it
    // fired, so it goes now.
    if (m_rotationTimer != 0)
        KillTimer(m_rotationTimer);
    m_rotationTimer = SetTimer(kRotationTimer, intervalMs, SkinTimerKind::OneShot);
}

void CRZInfoPanelCtrl::StartScroll()
{
    m_offset = 0;
    m_scrollTimer = SetTimer(kScrollTimer, kScrollIntervalMs, SkinTimerKind::Repeating);
}

void CRZInfoPanelCtrl::StopScrollOrSlide()
{
    if (m_scrollTimer != 0)
        KillTimer(m_scrollTimer);
    m_scrollTimer = 0;
}

void CRZInfoPanelCtrl::StartRotation(bool slide)
{
    if (m_next.text.empty()) {
        // Asked again every half second: repainted only when the panel shows something
        // else, so that a panel without notices draws nothing.
        const bool changed = !m_shown.text.empty() || m_shown.iconType != m_next.iconType;
        PrepareEntry(m_next);
        if (changed)
            Invalidate();
        StartRotationTimer(kShortRotationMs);
        return;
    }
    if (slide) {
        m_sliding = true;
        StopScrollOrSlide();
        m_step = 0;
        m_scrollTimer = SetTimer(kSlideTimer, kSlideIntervalMs, SkinTimerKind::Repeating);
        m_offset = 0;
    } else {
        PrepareEntry(m_next);
        Invalidate();
    }
    StartRotationTimer(kRotationMs);
}

void CRZInfoPanelCtrl::ResumeScroll()
{
    if (m_hover && m_scrollTimer == 0)
        StartScroll();
}

void CRZInfoPanelCtrl::OnTimer(uint32_t timerId, uint32_t userValue)
{
    switch (userValue) {
    case kScrollTimer: {
        if (timerId != m_scrollTimer || m_sliding)
            return;
        m_offset += ScrollStep(m_offset);
        const int32_t period = m_textWidth + m_gap;
        m_offset = period != 0 ? m_offset % period : 0;
        Invalidate();
        return;
    }
    case kSlideTimer:
        if (timerId != m_scrollTimer || !m_sliding)
            return;
        m_step += kSlideStep;
        if (m_step >= kLineHeight) {
            m_step = 0;
            StopScrollOrSlide();
            m_sliding = false;
            PrepareEntry(m_next);
        }
        Invalidate();
        ResumeScroll();
        return;
    default:
        if (timerId != m_rotationTimer)
            return;
        m_rotationTimer = 0;
        if (m_hover) {
            // The notice under the mouse stays until the mouse leaves.
            StartRotationTimer(kShortRotationMs);
            return;
        }
        m_next = Manager().GetNextEntry();
        StartRotation(true);
        return;
    }
}

void CRZInfoPanelCtrl::OnMouseEnter()
{
    m_hover = true;
    if (m_scrollTimer == 0)
        StartScroll();
}

void CRZInfoPanelCtrl::OnMouseLeave()
{
    if (!m_sliding) {
        StopScrollOrSlide();
        m_offset = 0;
        Invalidate();
    }
    m_hover = false;
}

void CRZInfoPanelCtrl::OnMouseLButtonDown(uint32_t, int32_t, int32_t)
{
    SendStatInfo(kStatLeftClick, static_cast<int32_t>(CurrentGameCode()), 1, 0);
    OnClick();
}

void CRZInfoPanelCtrl::OnMouseRButtonDown(uint32_t, int32_t, int32_t)
{
    SendStatInfo(kStatRightClick, static_cast<int32_t>(CurrentGameCode()), 1, 0);
    m_next = Manager().GetNextEntry();
    m_offset = 0;
    PrepareEntry(m_next);
    Invalidate();
    StartRotationTimer(m_next.text.empty() ? kShortRotationMs : kRotationMs);
}

int CRZInfoPanelCtrl::OnSetCursor(int32_t, int32_t)
{
    os::SetCursorShape(os::CursorShape::Hand);
    return 1;
}

void CRZInfoPanelCtrl::OnClick()
{
    if (m_shown.link.empty())
        return;
    // Logged in, the portal's own pages open with the user's login.
    const std::u16string address
        = !IsLoggedOutStatus(CRZClient::GetInstance().GetMyStatus()) ? CompletePortalLink(m_shown.link) : m_shown.link;
    if (!address.empty())
        CRZWebLauncher::GetInstance().OpenUrl(address.c_str());
}

void CRZInfoPanelCtrl::GetClipRegion(os::Region& region)
{
    const CSkinRect r = GetRect();
    region.MakeEmpty();
    region.Union(r.x, r.y, r.width, r.height);
}

void CRZInfoPanelCtrl::DrawIcon(os::Graphics& graphics, int32_t iconType, int32_t x, int32_t y) const
{
    if (const os::Image* icon = IconOf(iconType))
        graphics.DrawImage(
            icon->Current(), os::RectF(x, y, kIconWidth, kIconHeight), os::RectF(0, 0, kIconWidth, kIconHeight));
}

void CRZInfoPanelCtrl::DrawLine(
    os::Graphics& graphics, const std::u16string& text, const os::RectF& layout, LineEnd end) const
{
    if (text.empty() || layout.IsEmpty())
        return;
    if (end == LineEnd::Whole) {
        graphics.DrawString(text, GetFont(), layout, GetStringFormat(), GetBrush());
        return;
    }
    // A line longer than the panel ends at its last whole character (the panel's edge
    // would cut a Hangul syllable down to its first letters).
    os::StringFormat format = GetStringFormat();
    format.trimming = os::StringTrimming::Character;
    graphics.DrawString(text, GetFont(), layout, format, GetBrush());
}

void CRZInfoPanelCtrl::Draw(os::Graphics& graphics, const CSkinRect&, const CSkinRect&, const CSkinRect&)
{
    const CSkinRect r = GetRect();
    const os::Region saved = graphics.GetClip();
    // Nothing of a sliding or scrolling line leaves the panel.
    graphics.IntersectClip(os::RectF(r.x, r.y, r.width, r.height));
    // The width a line may take before the panel's edge; a pixel is kept clear, so that
    // the last character's ink is not clipped either.
    const int32_t room = r.width - kTextLeft - 1;
    if (m_sliding) {
        const int32_t top = r.y - m_step;
        DrawIcon(graphics, m_shown.iconType, r.x + 1, top);
        DrawLine(graphics, m_shown.text, os::RectF(r.x + kTextLeft, top + 1, room, r.height), LineEnd::Fitted);
        DrawIcon(graphics, m_next.iconType, r.x + 1, top + kLineHeight);
        DrawLine(
            graphics, m_next.text, os::RectF(r.x + kTextLeft, top + kLineHeight + 1, room, r.height), LineEnd::Fitted);
    } else if (m_offset == 0 && m_textWidth >= room) {
        // At rest: the start of the line, up to a whole character; it scrolls under the mouse.
        DrawIcon(graphics, m_shown.iconType, r.x + 1, r.y);
        DrawLine(graphics, m_shown.text, os::RectF(r.x + kTextLeft, r.y + 1, room, r.height), LineEnd::Fitted);
    } else {
        DrawIcon(graphics, m_shown.iconType, r.x + 1, r.y);
        graphics.IntersectClip(os::RectF(r.x + kTextLeft, r.y, r.width - kTextLeft, r.height));
        // The measured width is cut to whole pixels; the layout keeps the pixel it lost,
        // so the text is never wrapped or trimmed in its own box.
        const int32_t left = r.x - m_offset + kTextLeft;
        DrawLine(graphics, m_shown.text, os::RectF(left, r.y + 1, m_textWidth + 1, r.height), LineEnd::Whole);
        DrawLine(graphics, m_shown.text, os::RectF(left + m_textWidth + m_gap, r.y + 1, m_textWidth + 1, r.height),
            LineEnd::Whole);
    }
    graphics.SetClip(saved);
}

void RegisterInfoPanelControl()
{
    RegisterSkinControl(
        kSkinTypeInfoPanel, +[]() -> std::unique_ptr<CSkinCtrl> { return std::make_unique<CRZInfoPanelCtrl>(); });
}
