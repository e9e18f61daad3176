// The main pane itself: how it is built, its timers, the login's start and the domain
// sign-on, the look of each login state, the online count and the friend list's place.

#include "views/main/main_pane.h"

#include "client/client.h"
#include "os/registry/registry.h"
#include "os/text/format.h"
#include "os/ui/message_queue.h"
#include "os/ui/system.h"
#include "platform/helpers.h"
#include "platform/system_info.h"
#include "portal/game_descriptor.h"
#include "portal/game_select_ctrl.h"
#include "portal/info_panel_ctrl.h"
#include "protocol/game_catalogue.h"
#include "protocol/status.h"
#include "protocol/utility_requests.h"
#include "shell/app_utilities.h"
#include "shell/frame_registry.h"
#include "shell/frames.h"
#include "shell/options.h"
#include "shell/version_files.h"
#include "shell/window_manager.h"
#include "skin/controls/button_ctrl.h"
#include "skin/controls/control_bar.h"
#include "skin/controls/image_ctrl.h"
#include "skin/controls/label_ctrl.h"
#include "skin/host_ctrl.h"
#include "stream/wide_text.h"
#include "views/main/friend_list_pane.h"
#include "views/main/login_view.h"
#include "views/main/my_status_ctrl.h"

#include <algorithm>
#include <malloc.h>
#include <utility>

namespace {

constexpr uint32_t kRefreshDelayMs = 5000;
constexpr uint32_t kCountOnlineDelayMs = 500;
constexpr char16_t kServerKey[] = u"SOFTWARE\\Zelvo\\ZelvoQuil";

// The controls each login state shows (logging in shows what logged in does).
struct ShownByState {
    const char16_t* name;
    bool loggedOut;
    bool loggedIn;
};
constexpr ShownByState kShownByState[] = {
    { u"btn_login", true, false },
    { u"btn_play", false, true },
    { u"btn_msg", false, true },
    { u"img_vert_msg", false, true },
    { u"btn_info", false, true },
    { u"btn_clan", false, false },
    { u"img_vert_clan", false, false },
};

} // namespace

CRZMainPane::CRZMainPane(CRZFriendModel* friends)
{
    if (friends)
        friends->AddObserver(this);
}

CRZMainPane::~CRZMainPane() = default;

os::WindowId CRZMainPane::ViewWindow() const
{
    CSkinHostCtrl* host = GetHost();
    return host ? host->GetWindowHandle() : 0;
}

CRZMyStatusCtrl* CRZMainPane::GetMyStatus() const
{
    return m_friendList ? m_friendList->FindChild<CRZMyStatusCtrl>(u"my_status") : nullptr;
}

void CRZMainPane::OnAttach(CSkinElement* element)
{
    CSkinPane::OnAttach(element);
    if (!element)
        return;
    // Logged out, the user waits for the login window rather than for this pane: it is
    // asked for before the pane is built.
    const bool loggedOut = IsLoggedOut();
    if (loggedOut)
        StartLoginTimers();
    // The control bar sits in the card's footer band, the friend list below the card (it
    // starts hidden).
    if (auto* bar = CSkinCtrl::CreateFromTemplate(*this, std::make_unique<CSkinControlBarCtrl>(), u"control_panel")) {
        if (CSkinCtrl* frame = FindChild(u"img_frame")) {
            bar->LeftAnchor().SetRelative(20, &frame->LeftAnchor());
            bar->RightAnchor().SetRelative(-20, &frame->RightAnchor());
            bar->BottomAnchor().SetRelative(-16, &frame->BottomAnchor());
            bar->TopAnchor().SetRelative(-(kControlBarHeight - 1), &bar->BottomAnchor());
        }
    }
    m_friendList = CSkinCtrl::CreateFromTemplate(
        *this, std::make_unique<CRZFriendListPane>(GetFriendModel(), kListOverlap), u"friendlist");
    if (m_friendList)
        m_friendList->ShowList(SkinVisibility::Hidden, RZListSlide::Instant);
    if (auto* panel = FindChild<CRZInfoPanelCtrl>(u"txt_panel"))
        panel->SetGameCodeSource([this] { return GetCurrentGameCode(); });
    m_selector = FindChild<CRZGameSelectCtrl>(u"game_select");
    ResetGameSelector(true);
    if (!loggedOut)
        StartLoginTimers();
    Refresh(RZListRebuild::Rebuild, RZPaneRepaint::Invalidate);
    SetTimer(kTimerCountOnline, kCountOnlineDelayMs, SkinTimerKind::OneShot);
    AddTrayIcon(true);
    for (const char16_t* name : { u"img_on", u"img_num1", u"img_num2", u"img_num3" })
        if (CSkinCtrl* control = FindChild(name))
            control->SetTooltipText(u"온라인 유저");
    ShowServerAddress();
}

void CRZMainPane::OnDestroy()
{
    AddTrayIcon(false);
    CSkinPane::OnDestroy();
}

// --- timers ---

void CRZMainPane::OnTimer(uint32_t timerId, uint32_t userValue)
{
    switch (userValue) {
    case kTimerRefresh:
        if (CRZFriendModel* friends = GetFriendModel())
            friends->MarkStale();
        Refresh(RZListRebuild::Rebuild, RZPaneRepaint::Invalidate);
        break;
    case kTimerTrayAnimation: StepTrayAnimation(timerId); break;
    case kTimerReleaseMemory:
        // What a large read freed, tens of megabytes of copies, the heap would keep for
        // reuse until the next one.
        m_releaseTimer = 0;
        malloc_trim(0);
        break;
    case kTimerCountOnline:
        // The first build after start-up.
        if (IsLoggedIn()) {
            if (m_friendList)
                m_friendList->Refresh(m_selectedGame, m_selectedCharacter, GetOptionFlag(kOptionShowOffline));
            if (const CRZFriendModel* friends = GetFriendModel())
                SetOnlineCount(friends->GetOnlineCount());
            Invalidate();
        }
        break;
    default: break;
    }
    CSkinPane::OnTimer(timerId, userValue);
}

void CRZMainPane::TellDomainFailureThenOpenLogin(uint32_t result)
{
    // Once the window is up: the box over it, then the way in by hand.
    const SkinWeakPtr<CRZMainPane> self(this);
    os::PostToOwnerThread(ViewWindow(), [self, result] {
        if (!self)
            return;
        CRZWindowManager& manager = CRZWindowManager::GetInstance();
        manager.ShowModalBox(CRZLoginPane::AuthFailureText(result), RZMODAL_NOTICE,
            CRZFrameRegistry::GetInstance().MainWindow(), -1, -1);
        if (self && !manager.IsExiting())
            manager.OpenLogin(1);
    });
}

void CRZMainPane::StartLoginTimers()
{
    CRZClient::GetInstance().ReloadMyInfo();
    if (IsLoggedOut()) {
        // At start-up the login window is asked for at once: it is made beside the rest of
        // the main window, which it hides.
        if (m_openLoginOnce) {
            m_openLoginOnce = false;
            if (const uint32_t failure = std::exchange(m_domainFailure, 0))
                TellDomainFailureThenOpenLogin(failure);
            else
                CRZWindowManager::GetInstance().OpenLogin(1);
        }
        return;
    }
    m_loginTick = os::TickCount();
    SetTimer(kTimerRefresh, kRefreshDelayMs, SkinTimerKind::OneShot);
    // The games of the selector, then the one the user looked at last.
    ResetGameSelector(true);
    if (m_selector) {
        std::vector<CRZGameCodeRecord> games;
        CRZGameDescriptorRegistry::GetInstance().GetSelectorGames(games);
        for (const CRZGameCodeRecord& game : games)
            m_selector->AddGame(game.m_gameCode);
        ShowNeighbourGames();
        m_selector->SelectSavedGame();
    }
}

// --- the look of each state ---

void CRZMainPane::SetShown(const char16_t* name, bool shown)
{
    if (CSkinCtrl* control = FindChild(name))
        control->SetFlag(kSkinVisible, shown ? SkinFlagState::Set : SkinFlagState::Clear);
}

void CRZMainPane::SetGameHomeText(uint32_t gameCode)
{
    auto* home = FindChild<CSkinTextCtrl>(u"btn_gamehome");
    if (!home)
        return;
    if (gameCode == kRZHomePortalGameCode)
        home->SetText(u"젤보 메인페이지", SkinRepaint::Later);
    else
        home->SetText(os::Format(u"%s 홈페이지", GetGameShortName(gameCode)).c_str(), SkinRepaint::Later);
}

void CRZMainPane::SelectGuild(uint64_t guildKey)
{
    if (m_friendList)
        m_friendList->SelectGuild(guildKey);
}

void CRZMainPane::ShowFriendList(SkinVisibility visibility, RZListSlide slide)
{
    if (m_friendList)
        m_friendList->ShowList(visibility, slide);
}

void CRZMainPane::SetListUpward(bool on)
{
    m_listShift.reset(); // the window goes where the other way puts it
    if (m_friendList)
        m_friendList->SetListUpward(on);
}

void CRZMainPane::RebuildGuildTab(int value)
{
    if (m_friendList && IsLoggedIn())
        m_friendList->BuildGuildTab(m_selectedGame, m_selectedCharacter, value != 0);
}

int32_t CRZMainPane::GetFriendListHeight() const
{
    if (!m_friendList || !m_friendList->IsListShown())
        return 0;
    const os::WindowId frame = GetFrameWindow();
    return frame ? std::max(os::GetWindowRect(frame).Height() - m_windowHeight, 0) : 0;
}

void CRZMainPane::FitToFriendList()
{
    const os::WindowId frame = GetFrameWindow();
    if (!frame || !m_friendList)
        return;
    const os::Rect rect = os::GetWindowRect(frame);
    const int32_t panel = m_windowHeight;
    int32_t height = panel;
    if (m_friendList->IsListShown()) {
        const CSkinRect list = m_friendList->GetRect();
        if (m_friendList->IsListUpward())
            height = std::max(panel, list.height + panel - kListOverlap);
        else
            height = std::max(panel, list.y + list.height);
    }
    const bool upward = m_friendList->IsListUpward();
    // The control panel's top-left corner in a rectangle of the window.
    const auto panelAt = [&](const os::Rect& r) { return os::Point { r.left, upward ? r.bottom - panel : r.top }; };
    // Where the window was moved for the list, if it still stands there.
    std::optional<ListShift> shift = std::exchange(m_listShift, std::nullopt);
    if (shift && shift->after != panelAt(rect))
        shift.reset();
    const bool backFromShift = height == panel && shift;
    if (height == rect.Height() && !backFromShift) {
        m_listShift = shift;
        return;
    }
    // Upward the bottom edge stays, downward the top.
    os::Rect next = upward ? os::Rect { rect.left, rect.bottom - height, rect.right, rect.bottom }
                           : os::Rect { rect.left, rect.top, rect.right, rect.top + height };
    if (backFromShift) {
        // The list closed: the window goes back to where it was before.
        next = next.Offset(shift->before.x - shift->after.x, shift->before.y - shift->after.y);
    } else if (height > panel) {
        // But an open list stays on the screen: near the edge it opens towards, the window
        // moves back from that edge, the control panel with it.
        const os::Rect area = MonitorAreaOf(rect);
        const os::Rect unshifted = next;
        if (next.bottom > area.bottom)
            next = next.Offset(0, std::max(area.bottom - next.bottom, area.top - next.top));
        else if (next.top < area.top)
            next = next.Offset(0, std::min(area.top - next.top, area.bottom - next.bottom));
        if (shift || next != unshifted)
            m_listShift = ListShift { shift ? shift->before : panelAt(unshifted), panelAt(next) };
    }
    os::MoveWindow(frame, next);
}

int32_t CRZMainPane::GetControlPanelHeight() const
{
    return m_windowHeight;
}

void CRZMainPane::SetOnlineCount(uint32_t count)
{
    // Three digits at least, as many as the count has beyond that (whole up to 99,999);
    // the online mark stands before the first digit shown. Logged out nobody is counted:
    // neither the mark nor any figure shows.
    // What changed is repainted, as one picture: the digits that changed or came or went,
    // and the mark where it was and where it is.
    const CSkinRedrawBatch batch(GetHost());
    m_onlineCount = count;
    const bool counting = !IsLoggedOut();
    const uint32_t shown = std::min(count, kMaxOnlineCount);
    constexpr size_t kDigits = std::size(kCountDigits);
    size_t first = kDigits - 3;
    for (uint32_t rest = shown / 1000; rest > 0; rest /= 10)
        --first;
    const auto show = [](CSkinCtrl& control, bool shown) {
        if (((control.GetFlags() & kSkinVisible) != 0) == shown)
            return;
        control.SetFlag(kSkinVisible, shown ? SkinFlagState::Set : SkinFlagState::Clear);
        control.Invalidate();
    };
    uint32_t rest = shown;
    CSkinCtrl* leading = nullptr;
    for (size_t i = kDigits; i-- > 0;) {
        auto* image = FindChild<CSkinAniImageCtrl>(kCountDigits[i]);
        const uint32_t digit = rest % 10;
        rest /= 10;
        if (!image)
            continue;
        show(*image, counting && i >= first);
        image->SelectFrame(digit, SkinRepaint::Now);
        if (i >= first)
            leading = image;
    }
    CSkinCtrl* mark = FindChild(u"img_on");
    if (!mark)
        return;
    show(*mark, counting);
    if (!leading)
        return;
    const bool moves = mark->LeftAnchor().GetValue() != leading->LeftAnchor().GetValue() - kOnlineMarkGap;
    if (moves)
        mark->Invalidate();
    mark->LeftAnchor().SetRelative(-kOnlineMarkGap, &leading->LeftAnchor());
    if (moves)
        mark->Invalidate();
}

void CRZMainPane::UpdateNoteButton()
{
    if (auto* button = FindChild<CSkinButtonCtrl>(u"btn_msg"))
        button->SetToggled(
            CRZClient::GetInstance().GetCount() > 0 ? CSkinButtonCtrl::Toggle::On : CSkinButtonCtrl::Toggle::Off,
            SkinPlayback::Loop);
}

void CRZMainPane::ShowServerAddress()
{
    char16_t address[256] {};
    uint32_t size = sizeof(address) - sizeof(char16_t);
    os::RegistryType type {};
    const bool found
        = os::RegistryStore(os::RegistryRoot::LocalMachine).QueryValue(kServerKey, u"ServerIP", &type, address, &size);
    auto* ip = FindChild<CSkinTextCtrl>(u"txt_IPAddress");
    auto* version = FindChild<CSkinTextCtrl>(u"txt_version");
    if (ip) {
        ip->SetText(found ? address : u"", SkinRepaint::Later);
        ip->SetFlag(kSkinVisible, found ? SkinFlagState::Set : SkinFlagState::Clear);
    }
    if (version) {
        const uint64_t module = GetModuleVersion64(nullptr);
        version->SetText(os::Format(u"ver %d", static_cast<int32_t>(module & 0xFFFF)).c_str(), SkinRepaint::Later);
        version->SetFlag(kSkinVisible, found ? SkinFlagState::Set : SkinFlagState::Clear);
    }
}

std::optional<uint32_t> CRZMainPane::LoginWithDomainArgument(std::u16string_view commandLine)
{
    const std::u16string ticket = GetDomainArgument(commandLine);
    if (ticket.empty())
        return std::nullopt;
    const uint32_t result = CRZClient::GetInstance().LoginAuthWithTicket(ticket.c_str(), 0);
    m_domainFailure = result;
    return result;
}

void CRZMainPane::ShowNotices(uint32_t gameCode, const char16_t* status)
{
    auto* panel = FindChild<CRZInfoPanelCtrl>(u"txt_panel");
    if (!panel)
        return;
    CRZInfoPanelManager& notices = panel->Manager();
    notices.SetStatusText(status, u"");
    notices.SetCategory(gameCode);
    panel->SetEntry(notices.GetNextEntry());
    panel->StartRotation(true);
}

void CRZMainPane::Refresh(RZListRebuild rebuild, RZPaneRepaint repaint)
{
    const bool rebuildList = rebuild == RZListRebuild::Rebuild;
    const CSkinRedrawBatch batch(GetHost());
    const uint32_t current = GetCurrentGameCode();
    CRZClient::GetInstance().ReloadMyInfo();
    const uint32_t status = CRZClient::GetInstance().GetMyStatus();
    auto* play = FindChild<CSkinButtonCtrl>(u"btn_play");
    auto* login = FindChild<CSkinButtonCtrl>(u"btn_login");
    if (m_selector)
        m_selector->SetGreyed(IsLoggedOut());
    const bool loggedOut = IsLoggedOut();
    for (const ShownByState& control : kShownByState)
        SetShown(control.name, loggedOut ? control.loggedOut : control.loggedIn);
    if (loggedOut) {
        if (login)
            login->SetToggled(CSkinButtonCtrl::Toggle::On, SkinPlayback::Once);
        if (auto* home = FindChild<CSkinTextCtrl>(u"btn_gamehome"))
            home->SetText(u"젤보 메인", SkinRepaint::Later);
        ShowNotices(current, u"로그인을 해 주세요.");
        SetOnlineCount(0);
        SetSelectedGameKey(current, 0);
        m_characterName.clear();
        ShowFriendList(SkinVisibility::Hidden, RZListSlide::Instant);
    } else {
        if (play)
            play->SetToggled(CSkinButtonCtrl::Toggle::Off, SkinPlayback::Once);
        if (IsLoggingIn()) {
            ShowNotices(current, u"");
            SetGameHomeText(current);
            SetOnlineCount(0);
        } else {
            std::vector<CRZVirtualUserRecord> characters;
            GetMyCharacters(characters, current);
            const CRZVirtualUserRecord* chosen = nullptr;
            if (auto it = m_characterPerGame.find(current); it != m_characterPerGame.end())
                for (const CRZVirtualUserRecord& c : characters)
                    if (c.m_characterKey == it->second)
                        chosen = &c;
            if (!chosen && !characters.empty())
                chosen = &characters.front();
            const uint32_t key = chosen ? chosen->m_characterKey : 0;
            if (current != m_selectedGame || key != m_selectedCharacter || m_characterName.empty()) {
                SetSelectedGameKey(current, key);
                m_characterName = chosen ? RZWideString(chosen->m_characterName) : u"";
                ShowNotices(current, chosen ? u"" : u"해당 게임에 대한 유저데이터가 존재하지 않습니다.");
                SetGameHomeText(current);
                SetShown(u"btn_clan", false);
                SetShown(u"img_vert_clan", false);
                if (auto* info = FindChild<CSkinButtonCtrl>(u"btn_info"))
                    info->SetState(
                        CRZGameDescriptorRegistry::GetInstance().HasFriendInfo(current) ? 1 : 0, SkinRepaint::Later);
            }
            // The friend list read again once the core said it changed: a list that
            // changed rebuilds the tree even when the caller asked for no rebuild.
            CRZFriendModel* friends = GetFriendModel();
            bool rebuilt = false;
            if (friends) {
                friends->SetGameKey(m_selectedGame, m_selectedCharacter);
                rebuilt = friends->LoadIfStale();
            }
            if (m_statusSeen)
                m_statusSeen(status);
            if (rebuildList && !rebuilt && m_friendList)
                m_friendList->Refresh(m_selectedGame, m_selectedCharacter, GetOptionFlag(kOptionShowOffline));
            if (friends && (rebuildList || rebuilt))
                SetOnlineCount(friends->GetOnlineCount());
            if (m_showFriendListAfterLogin) {
                ToggleFriendList();
                m_showFriendListAfterLogin = false;
            }
        }
    }
    if (m_friendList)
        m_friendList->UpdateMyStatus(m_selectedGame, m_selectedCharacter);
    if (!m_animTimer)
        SetTrayIcon(TrayIconOfStatus(status));
    else
        m_trayIconId = TrayIconOfStatus(status);
    if (repaint == RZPaneRepaint::Invalidate)
        Invalidate();
}
