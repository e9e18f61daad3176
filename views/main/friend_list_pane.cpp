#include "views/main/friend_list_pane.h"

#include "client/client.h"
#include "os/gfx/bitmap.h"
#include "os/gfx/graphics.h"
#include "os/ui/system.h"
#include "os/ui/window.h"
#include "platform/helpers.h"
#include "protocol/game_catalogue.h"
#include "shell/app_utilities.h"
#include "shell/local_settings.h"
#include "shell/options.h"
#include "shell/window_manager.h"
#include "skin/controls/button_ctrl.h"
#include "skin/controls/scroll_ctrl.h"
#include "skin/controls/stack_ctrl.h"
#include "skin/drag_offset.h"
#include "skin/elements/element.h"
#include "skin/guide_ctrl.h"
#include "skin/pane.h"
#include "skin/popup_menu.h"
#include "views/main/guild_tab.h"
#include "views/main/main_pane.h"
#include "views/main/my_status_ctrl.h"

#include <algorithm>

namespace {

// Statistics of the tabs.
constexpr int32_t kStatFriendsTab = 40;
constexpr int32_t kStatGuildTab = 41;

bool NameIs(const CSkinCtrl* control, std::u16string_view name)
{
    if (!control)
        return false;
    const std::u16string& own = control->GetName();
    return own.size() == name.size() && std::equal(own.begin(), own.end(), name.begin(), [](char16_t a, char16_t b) {
        const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
        return lower(a) == lower(b);
    });
}

CSkinAnchor* GuideOf(CSkinCtrl* parent, std::u16string_view name)
{
    auto* guide = parent ? parent->FindChild<CSkinGuideCtrl>(name) : nullptr;
    return guide ? &guide->GuideAnchor() : nullptr;
}

} // namespace

CRZFriendListPane::CRZFriendListPane(CRZFriendModel* friends, int32_t paneOverlap)
    : m_listUpward(GetOptionFlag(kOptionListUpward))
    , m_paneOverlap(paneOverlap)
{
    if (friends)
        friends->AddObserver(this);
}

CRZFriendListPane::~CRZFriendListPane() = default;

int CRZFriendListPane::LoadProperties(CSkinElement* element)
{
    if (!element || element->m_typeId != kSkinTypeCtrl)
        return 0;
    return CSkinCtrl::LoadProperties(element);
}

void CRZFriendListPane::OnAttach(CSkinElement* element)
{
    CSkinCtrl::OnAttach(element);
    const int32_t templateHeight = GetRect().height;
    // The monitor the main window is on; its work area when the monitor tells no size.
    int32_t monitorHeight = 0;
    if (const os::WindowId frame = CRZFrameRegistry::GetInstance().MainWindow()) {
        const os::MonitorInfo monitor = os::MonitorFromRect(os::GetWindowRect(frame));
        monitorHeight = monitor.full.Height() > 0 ? monitor.full.Height() : monitor.work.Height();
    }
    const int32_t stored = GetLocalValue();
    if (monitorHeight > 0 && monitorHeight < stored)
        m_listHeight = monitorHeight - kMonitorMargin;
    else if (stored != 0)
        m_listHeight = std::max(stored, kMinListHeight);
    else
        m_listHeight = templateHeight;
    ShowTab(false, kRZHomePortalGameCode);
}

void CRZFriendListPane::OnDestroy()
{
    if (m_animationTimer)
        KillTimer(m_animationTimer);
    m_animationTimer = 0;
    m_snapshot.reset();
    SetLocalValue(m_listHeight);
    CSkinCtrl::OnDestroy();
}

CSkinStackCtrl* CRZFriendListPane::GetFriendStack() const
{
    CSkinCtrl* panel = FindChild(u"content_friend_pane");
    return panel ? panel->FindChild<CSkinStackCtrl>(u"inner_content") : nullptr;
}

void CRZFriendListPane::GetGameKey(uint32_t& gameCode, uint32_t& characterKey) const
{
    gameCode = 0;
    characterKey = 0;
    if (const auto* pane = dynamic_cast<const CRZMainPane*>(GetParent()))
        pane->GetSelectedGameKey(gameCode, characterKey);
}

bool CRZFriendListPane::HasCharacterFor(uint32_t gameCode) const
{
    std::vector<CRZVirtualUserRecord> characters;
    GetMyCharacters(characters, gameCode);
    return !characters.empty();
}

void CRZFriendListPane::SetShown(const char16_t* name, bool shown)
{
    if (CSkinCtrl* control = FindChild(name))
        control->SetFlag(kSkinVisible, shown ? SkinFlagState::Set : SkinFlagState::Clear);
}

void CRZFriendListPane::SetButtonState(const char16_t* name, int32_t state)
{
    if (auto* button = FindChild<CSkinButtonCtrl>(name))
        button->SetState(state, SkinRepaint::Later);
}

void CRZFriendListPane::SetCheckVisual(const char16_t* name, int32_t visual)
{
    if (auto* box = FindChild<CSkinCheckCtrl>(name))
        box->SetVisualState(visual, SkinRepaint::Later);
}

void CRZFriendListPane::NotifyParent()
{
    if (m_parent)
        m_parent->OnNotify(kSkinNotifySizeChanged, this, 0);
}

// --- my status ---

void CRZFriendListPane::UpdateMyStatus(uint32_t gameCode, uint32_t characterKey)
{
    auto* line = FindChild<CRZMyStatusCtrl>(u"my_status");
    if (!line)
        return;
    line->SetStatus(CRZClient::GetInstance().GetMyStatus());
    line->SetGame(gameCode, 0);
    line->SetNickname(u"알수없음");
    std::vector<CRZVirtualUserRecord> characters;
    GetMyCharacters(characters, gameCode);
    for (const CRZVirtualUserRecord& c : characters) {
        if (c.m_gameCode == gameCode && c.m_characterKey == characterKey) {
            line->SetGame(gameCode, c.m_serverCode);
            line->SetNickname(c.m_characterName);
            break;
        }
    }
}

// --- refreshing ---

uint32_t CRZFriendListPane::Refresh(uint32_t gameCode, uint32_t characterKey, bool showOffline)
{
    m_showOffline = showOffline;
    return BuildFriendTree(gameCode, characterKey);
}

void CRZFriendListPane::OnFriendsReplaced()
{
    if (const CRZFriendModel* friends = GetFriendModel())
        Refresh(friends->GetGameCode(), friends->GetCharacterKey(), GetOptionFlag(kOptionShowOffline));
}

void CRZFriendListPane::OnFriendChanged(const RZFriendChange& change)
{
    RefreshFriend(change.after);
}

void CRZFriendListPane::SelectGuild(uint64_t guildKey)
{
    m_guildPerGame[static_cast<uint32_t>(guildKey >> 32)] = guildKey;
}

void CRZFriendListPane::RefreshScroll(const char16_t* name)
{
    CSkinScrollCtrl* panel = nullptr;
    // The guild tab's panels sit inside its two content panes.
    for (const char16_t* holder :
        { static_cast<const char16_t*>(nullptr), u"content_guild_pane", u"content_noguild_pane" }) {
        CSkinCtrl* in = holder ? FindChild(holder) : this;
        if (in && (panel = in->FindChild<CSkinScrollCtrl>(name)))
            break;
    }
    if (!panel)
        return;
    panel->UpdateThumb();
    if (m_scrollToTop)
        panel->ScrollToTop(SkinRepaint::Later);
    else
        panel->ApplyScroll(SkinRepaint::Later);
}

void CRZFriendListPane::SwitchContent()
{
    RefreshScroll(u"content_friend_pane");
    RefreshScroll(u"content_guild_memberlist");
    RefreshScroll(u"content_noguild");
}

// --- tabs, buttons, sort boxes and grips ---

void CRZFriendListPane::OnTabClicked(bool guildTab)
{
    uint32_t gameCode = 0;
    uint32_t characterKey = 0;
    GetGameKey(gameCode, characterKey);
    SendStatInfo(guildTab ? kStatGuildTab : kStatFriendsTab, static_cast<int32_t>(gameCode), 1, 0);
    ShowTab(guildTab, gameCode);
    SwitchContent();
    Invalidate();
}

void CRZFriendListPane::ShowTab(bool guildTab, uint32_t gameCode)
{
    SetButtonState(u"btn_tab_friends", guildTab ? 1 : 0);
    SetButtonState(u"btn_tab_guild", guildTab ? 0 : 1);
    const int32_t boxes = guildTab ? CSkinCheckBase::kVisualDisabled : CSkinCheckBase::kVisualNormal;
    SetCheckVisual(u"chk_sortstatus", boxes);
    SetCheckVisual(u"chk_sortgroup", boxes);
    const int32_t adding = !guildTab && HasCharacterFor(gameCode) ? 1 : 0;
    SetButtonState(u"btn_adduser", adding);
    SetButtonState(u"btn_addgroup", adding);
    ShowFriendsTabControls(!guildTab);
    SetShown(u"content_friend_pane", !guildTab);
    const bool hasGuild = m_currentGuild.m_guildSerial.GetValue() != 0;
    SetShown(u"content_guild_pane", guildTab && hasGuild);
    SetShown(u"content_noguild_pane", guildTab && !hasGuild);
    m_currentTab = guildTab ? 1 : 0;
    if (guildTab)
        MakeGuildLines();
}

// The sorting, the add buttons and the line under them belong to the friends tab: the guild
// tab shows only its own, in their place.
void CRZFriendListPane::ShowFriendsTabControls(bool shown)
{
    for (const char16_t* name : { u"chk_sortstatus", u"txt_sortstatus", u"chk_sortgroup", u"txt_sortgroup",
             u"btn_adduser", u"btn_addgroup", u"img_friendlist_line" })
        SetShown(name, shown);
}

void CRZFriendListPane::OnSortBox(CSkinCtrl* box, uintptr_t checked)
{
    auto* check = dynamic_cast<CSkinCheckCtrl*>(box);
    if (!check)
        return;
    if (!checked) {
        // The two boxes are a pair of radio buttons: the checked one stays checked.
        check->SetCheck(SkinCheck::Checked, SkinRepaint::Now);
        return;
    }
    SetSortMode(NameIs(box, u"chk_sortstatus") ? kSortByState : kSortByGroup);
    if (const CRZFriendModel* friends = GetFriendModel())
        BuildFriendTree(friends->GetGameCode(), friends->GetCharacterKey());
}

void CRZFriendListPane::OnGrip(uint32_t code, CSkinCtrl* grip)
{
    if (code == kSkinNotifyGripBegin) {
        m_savedHeight = m_listHeight;
        return;
    }
    int32_t dx = 0;
    int32_t dy = 0;
    if (auto* source = dynamic_cast<CSkinDragOffsetSource*>(grip))
        source->GetDragOffset(dx, dy);
    int32_t height = NameIs(grip, u"grip_vert_top") ? m_savedHeight - dy : m_savedHeight + dy;
    height = std::max(height, kMinListHeight);
    SetBottom(height);
    SwitchContent();
    NotifyParent();
    if (code == kSkinNotifyGripEnd)
        m_listHeight = height;
}

void CRZFriendListPane::OnNotify(uint32_t code, CSkinCtrl* sender, uintptr_t value)
{
    if (sender && sender != this) {
        if (code == kSkinNotifyClicked) {
            if (NameIs(sender, u"btn_tab_friends") || NameIs(sender, u"btn_tab_guild")) {
                OnTabClicked(NameIs(sender, u"btn_tab_guild"));
                return;
            }
            uint32_t gameCode = 0;
            uint32_t characterKey = 0;
            GetGameKey(gameCode, characterKey);
            CRZWindowManager& manager = CRZWindowManager::GetInstance();
            const os::WindowId owner = CRZFrameRegistry::GetInstance().MainWindow();
            if (NameIs(sender, u"btn_adduser"))
                manager.AskAddFriend(gameCode, characterKey, owner, nullptr);
            else if (NameIs(sender, u"btn_addgroup"))
                manager.AskAddGroup(gameCode, characterKey, owner);
            else
                OnGuildButton(sender->GetName());
        } else if (code == kSkinNotifyValueChanged
            && (NameIs(sender, u"chk_sortstatus") || NameIs(sender, u"chk_sortgroup"))) {
            OnSortBox(sender, value);
        } else if ((code == kSkinNotifyGripBegin || code == kSkinNotifyGripMove || code == kSkinNotifyGripEnd)
            && (NameIs(sender, u"grip_vert_bottom") || NameIs(sender, u"grip_vert_top"))) {
            OnGrip(code, sender);
            return;
        }
    }
    CSkinCtrl::OnNotify(code, sender, value);
}

void CRZFriendListPane::OnMenuPopup(uint32_t menuId, CSkinPopupMenu* menu)
{
    if (menuId == kGuildMenu)
        FillGuildMenu(menu);
}

// --- showing, hiding and the slide ---

void CRZFriendListPane::SetBottom(int32_t height)
{
    m_bottom.SetRelative(std::max(height, 1) - 1, &m_top);
}

void CRZFriendListPane::LayoutForDirection(bool show, bool animate)
{
    SetShown(u"img_friendlist_bg", !m_listUpward);
    SetShown(u"grip_vert_bottom", !m_listUpward);
    SetShown(u"img_friendlist_bg_up", m_listUpward);
    SetShown(u"grip_vert_top", m_listUpward);
    CSkinAnchor* topOffset = GuideOf(this, u"anc_top_offset");
    CSkinAnchor* bottomOffset = GuideOf(this, u"anc_bottom_offset");
    CSkinAnchor* paneOffset = GuideOf(m_parent, u"anc_top_offset");
    if (m_listUpward) {
        m_top.SetAbsolute(0);
        if (topOffset)
            topOffset->SetRelative(kGripBand, &m_top);
        if (bottomOffset)
            bottomOffset->SetRelative(kGripBand, &m_bottom);
        if (paneOffset) {
            if (show || animate)
                paneOffset->SetRelative(-(m_paneOverlap - 1), &m_bottom);
            else
                paneOffset->SetAbsolute(0);
        }
    } else {
        // Below the main pane, over the foot of its card.
        const auto* pane = dynamic_cast<const CSkinPane*>(m_parent);
        m_top.SetAbsolute(pane ? pane->GetWindowHeight() - m_paneOverlap : 0);
        if (topOffset)
            topOffset->SetRelative(0, &m_top);
        if (bottomOffset)
            bottomOffset->SetRelative(0, &m_bottom);
        if (m_parent)
            m_parent->TopAnchor().SetAbsolute(0);
        if (paneOffset)
            paneOffset->SetAbsolute(0);
    }
}

int CRZFriendListPane::ShowList(SkinVisibility visibility, RZListSlide slide)
{
    const bool show = visibility == SkinVisibility::Shown;
    const bool animate = slide == RZListSlide::Animated;
    if (m_animationState != kIdle)
        return 0;
    LayoutForDirection(show, animate);
    if (!animate) {
        if (show) {
            SetFlag(kSkinVisible, SkinFlagState::Set);
            SetBottom(m_listHeight);
            SetFlag(kSnapshotFlag, SkinFlagState::Clear);
            SwitchContent();
        } else {
            SetFlag(kSkinVisible, SkinFlagState::Clear);
            SetBottom(1);
        }
        NotifyParent();
        if (m_parent)
            m_parent->Invalidate();
        return 1;
    }
    SetFlag(kSkinVisible, SkinFlagState::Set);
    TakeSnapshot();
    if (show) {
        m_animationState = kOpening;
        m_animationStep = 10;
    } else {
        m_animationState = kClosing;
        m_animationStep = 95;
    }
    SetBottom(m_listHeight * m_animationStep / 100);
    m_animationTimer = SetTimer(kAnimationTimer, kAnimationIntervalMs, SkinTimerKind::Repeating);
    SetFlag(kSnapshotFlag, SkinFlagState::Set);
    NotifyParent();
    if (m_parent)
        m_parent->Invalidate();
    return 1;
}

void CRZFriendListPane::TakeSnapshot()
{
    const CSkinRect own = GetRect();
    const int32_t width = std::max(own.width, 1);
    const int32_t height = std::max(m_listHeight, 1);
    if (!m_snapshot || m_snapshot->Height() != height || m_snapshot->Width() != width)
        m_snapshot = std::make_unique<os::Bitmap>(width, height);
    // The whole panel at its full height, children included; the anchors come back after.
    const CSkinAnchor savedBottom = m_bottom;
    SetBottom(height);
    SetFlag(kSnapshotFlag, SkinFlagState::Clear);
    const CSkinRect full = GetRect();
    {
        os::Graphics graphics(*m_snapshot);
        graphics.Clear(0);
        graphics.TranslateTransform(static_cast<float>(-full.x), static_cast<float>(-full.y));
        Paint(graphics, full, full, full);
    }
    m_bottom = savedBottom;
}

void CRZFriendListPane::Draw(os::Graphics& graphics, const CSkinRect&, const CSkinRect&, const CSkinRect& clip)
{
    if (m_animationState == kIdle || !m_snapshot)
        return;
    const CSkinRect own = GetRect();
    const int32_t shown = std::min(own.height, m_snapshot->Height());
    if (shown <= 0)
        return;
    // Opening upward the panel shows its top part, downward its bottom part.
    const int32_t sourceY = m_listUpward ? 0 : m_snapshot->Height() - shown;
    const os::Region saved = graphics.GetClip();
    graphics.SetClip(os::Region(clip.x, clip.y, clip.width, clip.height));
    graphics.DrawImage(*m_snapshot, os::RectF(own.x, own.y, own.width, shown),
        os::RectF(0, static_cast<float>(sourceY), own.width, shown));
    graphics.SetClip(saved);
}

void CRZFriendListPane::EndAnimation()
{
    if (m_animationTimer)
        KillTimer(m_animationTimer);
    m_animationTimer = 0;
    m_animationState = kIdle;
    m_animationStep = 0;
    m_snapshot.reset();
}

void CRZFriendListPane::OnTimer(uint32_t timerId, uint32_t userValue)
{
    if (userValue != kAnimationTimer || timerId != m_animationTimer) {
        CSkinCtrl::OnTimer(timerId, userValue);
        return;
    }
    switch (m_animationState) {
    case kOpening:
        m_animationStep += 10;
        if (m_animationStep < 100) {
            SetBottom(m_listHeight * m_animationStep / 100);
        } else {
            SetBottom(m_listHeight);
            m_animationStep = 0;
            m_animationState = kSettling;
        }
        break;
    case kSettling:
        m_animationStep += 1;
        if (m_animationStep < 10 && !m_listUpward) {
            SetBottom(m_listHeight - kBounce[m_animationStep - 1]);
        } else {
            SetBottom(m_listHeight);
            EndAnimation();
            SetFlag(kSnapshotFlag, SkinFlagState::Clear);
            SwitchContent();
        }
        break;
    case kClosing:
        m_animationStep -= 10;
        if (m_animationStep > 0) {
            SetBottom(m_listHeight * m_animationStep / 100);
        } else {
            SetBottom(1);
            EndAnimation();
            SetFlag(kSnapshotFlag, SkinFlagState::Clear);
            SetFlag(kSkinVisible, SkinFlagState::Clear);
            if (CSkinAnchor* paneOffset = GuideOf(m_parent, u"anc_top_offset"))
                paneOffset->SetAbsolute(0);
        }
        break;
    default: EndAnimation(); break;
    }
    NotifyParent();
    if (m_parent)
        m_parent->Invalidate();
}

void CRZFriendListPane::SetListUpward(bool on)
{
    if (on == m_listUpward)
        return;
    m_listUpward = on;
    ShowList(IsListShown() ? SkinVisibility::Shown : SkinVisibility::Hidden, RZListSlide::Instant);
    if (m_parent)
        m_parent->Invalidate();
}
