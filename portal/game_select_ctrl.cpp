#include "portal/game_select_ctrl.h"

#include "os/gfx/graphics.h"
#include "os/gfx/image.h"
#include "portal/game_descriptor.h"
#include "portal/info_panel_ctrl.h"
#include "portal/shared_image.h"
#include "protocol/game_catalogue.h"
#include "shell/local_settings.h"
#include "shell/options.h"
#include "skin/elements/element.h"

namespace {

// The game shown when none was remembered.

// The cell of the current and of the incoming entry at each step of an animation, by
// direction; -1: that layer is not drawn. Forward, the current game slides out through
// cells 4 to 6 while the next comes in through cells 0 to 2; backward the other way.
struct StepCells {
    int currentForward;
    int currentBackward;
    int incomingForward;
    int incomingBackward;
};
constexpr StepCells kStepCells[CRZGameSelectCtrl::kLastStep + 1] = {
    { 3, 3, -1, -1 },
    { 4, 2, -1, -1 },
    { 5, 1, 0, 6 },
    { 6, 0, 1, 5 },
    { -1, -1, 2, 4 },
    { -1, -1, 3, 3 },
};

const std::u16string& NoGameName()
{
    static const std::u16string none = u"없음";
    return none;
}

} // namespace

CRZGameSelectCtrl::~CRZGameSelectCtrl() = default;

int CRZGameSelectCtrl::LoadProperties(CSkinElement* element)
{
    if (!element || element->m_typeId != kSkinTypeGameSelect)
        return 0;
    return CSkinCtrl::LoadProperties(element);
}

void CRZGameSelectCtrl::OnAttach(CSkinElement* element)
{
    CSkinCtrl::OnAttach(element);
    m_current = 0;
}

int CRZGameSelectCtrl::AddGame(GameCode code)
{
    for (const CRZGameSelectEntry& entry : m_entries)
        if (entry.code == code)
            return 0;
    const CRZGameDescriptorRegistry& registry = CRZGameDescriptorRegistry::GetInstance();
    CRZGameSelectEntry entry;
    entry.code = code;
    if (const char16_t* name = registry.GetResourceName(code, kGameDisplayName))
        entry.displayName = std::u16string(name).substr(0, CRZGameSelectEntry::kMaxNameUnits);
    entry.icon = FindSharedSkinImage(registry.GetResourceName(code, kGameSelectIcon));
    entry.logo = FindSharedSkinImage(registry.GetResourceName(code, kGameSelectLogo));
    entry.greyIcon = FindSharedSkinImage(registry.GetResourceName(code, kGameSelectIconGrey));
    entry.greyLogo = FindSharedSkinImage(registry.GetResourceName(code, kGameSelectLogoGrey));
    m_entries.push_back(std::move(entry));
    ++m_count;
    return 1;
}

int CRZGameSelectCtrl::Reset()
{
    m_entries.clear();
    m_count = 0;
    m_current = 0;
    AddPortalEntry();
    return 1;
}

uint32_t CRZGameSelectCtrl::Neighbour(uint32_t index, bool backward) const
{
    return backward ? (m_count + index - 1) % m_count : (index + 1) % m_count;
}

std::optional<uint32_t> CRZGameSelectCtrl::Incoming() const
{
    if (m_count == 0)
        return std::nullopt;
    if (!m_jump)
        return Neighbour(m_current, m_backward);
    // A list reset while the jump ran no longer holds its target.
    if (m_jumpTarget >= m_count)
        return std::nullopt;
    return m_jumpTarget;
}

void CRZGameSelectCtrl::StartAnimation(int32_t firstStep)
{
    m_timer = SetTimer(kAnimationTimerValue, kAnimationIntervalMs, SkinTimerKind::Repeating);
    m_step = firstStep;
}

void CRZGameSelectCtrl::StopAnimation()
{
    if (m_timer != 0)
        KillTimer(m_timer);
    m_timer = 0;
}

void CRZGameSelectCtrl::RememberCurrent() const
{
    SetLocalInt(kLocalIntLastGame, static_cast<int32_t>(m_entries[m_current].code));
}

void CRZGameSelectCtrl::Move(bool backward, bool animate)
{
    if (m_count < 2)
        return;
    if (animate) {
        m_backward = backward;
        if (m_timer == 0)
            StartAnimation(0);
    }
    Invalidate();
    if (!animate) {
        m_current = Neighbour(m_current, backward);
        RememberCurrent();
        Notify(kGameSelectChanged, 0);
    }
}

void CRZGameSelectCtrl::SelectSavedGame()
{
    const int32_t saved = GetLocalInt(kLocalIntLastGame);
    const GameCode code = saved == 0 ? kRZFarmGameCode : static_cast<GameCode>(saved);
    uint32_t index = 0;
    while (index < m_count && m_entries[index].code != code)
        ++index;
    if (index == m_count || index == m_current)
        return;
    m_jumpTarget = index;
    m_jump = true;
    StopAnimation();
    StartAnimation(GetOptionFlag(kOptionNoAnimation) ? kLastStep : 0);
}

void CRZGameSelectCtrl::ReturnToPortal()
{
    if (m_current == 0) {
        Reset();
        return;
    }
    if (m_timer != 0)
        return;
    m_jumpTarget = 0;
    m_jump = true;
    StartAnimation(GetOptionFlag(kOptionNoAnimation) ? kLastStep : 0);
    m_resetAfter = true;
}

void CRZGameSelectCtrl::OnTimer(uint32_t timerId, uint32_t)
{
    if (m_timer == 0 || timerId != m_timer)
        return;
    if (m_step < kLastStep) {
        ++m_step;
        Invalidate();
        return;
    }
    m_step = 0;
    StopAnimation();
    if (m_count > 0) {
        if (m_jump) {
            if (const std::optional<uint32_t> target = Incoming())
                m_current = *target;
            m_jumpTarget = 0;
            m_jump = false;
        } else {
            m_current = Neighbour(m_current, m_backward);
        }
        if (m_resetAfter) {
            // Back at the portal: the list shrinks to it, and the remembered game stays.
            m_resetAfter = false;
            Reset();
            Notify(kGameSelectChanged, 0);
            Invalidate();
            return;
        }
        RememberCurrent();
    }
    Notify(kGameSelectChanged, 0);
    Invalidate();
}

void CRZGameSelectCtrl::OnMouseEnter()
{
    m_hover = true;
    Invalidate();
}

void CRZGameSelectCtrl::OnMouseLeave()
{
    m_hover = false;
    Invalidate();
}

void CRZGameSelectCtrl::SetGreyed(bool greyed)
{
    if (greyed == m_greyed)
        return;
    m_greyed = greyed;
    Invalidate();
}

GameCode CRZGameSelectCtrl::GetCurrentGameCode() const
{
    return m_current < m_count ? m_entries[m_current].code : kRZHomePortalGameCode;
}

const std::u16string& CRZGameSelectCtrl::GetPrevGameName() const
{
    return m_count == 0 ? NoGameName() : m_entries[Neighbour(m_current, true)].displayName;
}

const std::u16string& CRZGameSelectCtrl::GetNextGameName() const
{
    return m_count == 0 ? NoGameName() : m_entries[Neighbour(m_current, false)].displayName;
}

void CRZGameSelectCtrl::DrawLayer(
    os::Graphics& graphics, const CSkinRect& rect, const CRZGameSelectEntry& entry, int cell) const
{
    const os::Image* image
        = m_hover ? (m_greyed ? entry.greyLogo : entry.logo) : (m_greyed ? entry.greyIcon : entry.icon);
    if (!image)
        return;
    const int sourceCell = m_hover ? 0 : cell;
    graphics.DrawImage(image->Current(), os::RectF(rect.x, rect.y, rect.width, rect.height),
        os::RectF(sourceCell * kCellSize, 0, kCellSize, kCellSize));
}

void CRZGameSelectCtrl::Draw(os::Graphics& graphics, const CSkinRect&, const CSkinRect&, const CSkinRect&)
{
    if (m_count == 0 || m_current >= m_count)
        return;
    const CSkinRect rect = GetRect();
    const StepCells& cells = kStepCells[m_step];
    const int current = m_backward ? cells.currentBackward : cells.currentForward;
    if (current >= 0)
        DrawLayer(graphics, rect, m_entries[m_current], current);
    const int incoming = m_backward ? cells.incomingBackward : cells.incomingForward;
    if (const std::optional<uint32_t> index = Incoming(); index && incoming >= 0)
        DrawLayer(graphics, rect, m_entries[*index], incoming);
}

void RegisterPortalControls()
{
    RegisterSkinControl(
        kSkinTypeGameSelect, +[]() -> std::unique_ptr<CSkinCtrl> { return std::make_unique<CRZGameSelectCtrl>(); });
    RegisterInfoPanelControl();
}
