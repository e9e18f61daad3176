#include "views/main/main_pane.h"
#include "portal/announcements.h"

#include "client/client.h"
#include "os/gfx/graphics.h"
#include "os/gfx/image.h"
#include "os/registry/registry.h"
#include "os/text/format.h"
#include "os/ui/input.h"
#include "os/ui/message_queue.h"
#include "os/ui/system.h"
#include "platform/helpers.h"
#include "platform/system_info.h"
#include "portal/game_descriptor.h"
#include "portal/game_select_ctrl.h"
#include "portal/game_toast.h"
#include "portal/info_panel_ctrl.h"
#include "protocol/game_catalogue.h"
#include "protocol/status.h"
#include "protocol/utility_requests.h"
#include "shell/app_utilities.h"
#include "shell/frame_registry.h"
#include "shell/frame_requests.h"
#include "shell/options.h"
#include "shell/shell_services.h"
#include "shell/sound_manager.h"
#include "shell/url_table.h"
#include "shell/version_files.h"
#include "shell/web_launcher.h"
#include "shell/window_manager.h"
#include "skin/controls/button_ctrl.h"
#include "skin/controls/control_bar.h"
#include "skin/controls/image_ctrl.h"
#include "skin/controls/label_ctrl.h"
#include "skin/host_ctrl.h"
#include "skin/popup_menu.h"
#include "skin/resource_manager.h"
#include "views/main/friend_list_pane.h"
#include "views/main/login_view.h"
#include "views/main/main_commands.h"
#include "views/main/main_view.h"
#include "views/main/my_status_ctrl.h"

#include <algorithm>
#include <array>
#include <set>
#include <utility>

const uint32_t kTrayAnimation[kTrayAnimationModes][kTrayAnimationFrames] = {
    { 211, 212, 213, 214, 215, 216, 215, 216, 215, 216, 217, 218, 219, 219 },
    { 231, 232, 233, 234, 235, 236, 235, 236, 235, 236, 237, 238, 239, 239 },
    { 221, 222, 223, 224, 225, 226, 225, 226, 225, 226, 227, 228, 229, 229 },
    { 241, 242, 243, 244, 245, 246, 245, 246, 245, 246, 247, 248, 249, 249 },
};

uint32_t TrayIconOfStatus(uint32_t status)
{
    switch (AsStatus(status)) {
    case RZStatus::Online:
    case RZStatus::LoggingIn: return kTrayIconOnline;
    case RZStatus::Busy: return kTrayIconBusy;
    case RZStatus::Away: return kTrayIconAway;
    default: return kTrayIconOffline;
    }
}

namespace {

constexpr uint32_t kTrayAnimationMs = 200;
constexpr uint32_t kRefreshDelayMs = 5000;
constexpr uint32_t kCountOnlineDelayMs = 500;
constexpr char16_t kMaintenanceText[] = u"친구 리스트 서비스 점검중입니다. 잠시 후에 다시 시도해 주십시오.";
constexpr char16_t kServerKey[] = u"SOFTWARE\\Zelvo\\ZelvoQuil";
constexpr char16_t kTrayTip[] = u"ZelvoQuil";

// Statistics of the pane's buttons and keys.
enum : int32_t {
    kStatGameHome = 20,
    kStatInfo = 21,
    kStatNotes = 22,
    kStatSettings = 25,
    kStatPlayButton = 26,
    kStatPlayKey = 27,
    kStatSelectorButtons = 28,
    kStatSelectorKeys = 29,
    kStatListKey = 30,
    kStatListButton = 31,
    kStatAltF4 = 32,
    kStatEscape = 33,
    kStatClose = 34,
    kStatMinimise = 35,
    kStatRightClick = 36,
};

// The server dialog's answer that starts the game on the server the user chose.
constexpr int32_t kServerDialogFixedServer = 2;

// The start argument that names a server of the game: "+server_name" and the server's
// name; empty for a server the game does not have.
std::u16string LaunchServerArgument(uint32_t gameCode, int32_t server)
{
    const std::u16string& name = CRZGameDescriptorRegistry::GetInstance().GetServerName(gameCode, server);
    return name.empty() ? std::u16string() : u"+server_name " + name;
}

void Stat(int32_t category, int32_t gameCode = kRZProgramGameCode)
{
    SendStatInfo(category, gameCode, 1, 0);
}

// The shared picture of a status or an animation frame: a tray icon id names a row
// (its tens) and a cell (its units) of the skin's tray strips.
const os::Image* SharedImage(const char16_t* name)
{
    auto* image = dynamic_cast<CSkinImageCtrl*>(CSkinResourceManager::GetInstance()->FindSharedResource(name));
    return image ? image->GetImage() : nullptr;
}

const char16_t* TrayStripName(uint32_t iconId, int& cell)
{
    cell = 0;
    switch (iconId) {
    case kTrayIconOnline: return u"img_tray_online";
    case kTrayIconBusy: return u"img_tray_busy";
    case kTrayIconAway: return u"img_tray_away";
    case kTrayIconOffline: return u"img_tray_offline";
    default: break;
    }
    cell = static_cast<int>(iconId % 10) - 1;
    if (cell < 0)
        return nullptr;
    switch (iconId / 10) {
    case 21: return u"img_tray_blink_login";
    case 22: return u"img_tray_blink_message";
    case 23: return u"img_tray_blink_note";
    case 24: return u"img_tray_blink_guild";
    default: return nullptr;
    }
}

std::u16string TextOf(const char16_t* text, size_t capacity)
{
    return std::u16string(text, std::find(text, text + capacity, u'\0'));
}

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
    m_friendList
        = CSkinCtrl::CreateFromTemplate(*this, std::make_unique<CRZFriendListPane>(GetFriendModel()), u"friendlist");
    if (m_friendList)
        m_friendList->ShowList(false, false);
    if (auto* panel = FindChild<CRZInfoPanelCtrl>(u"txt_panel"))
        panel->SetGameCodeSource([this] { return GetCurrentGameCode(); });
    m_selector = FindChild<CRZGameSelectCtrl>(u"game_select");
    ResetGameSelector(true);
    if (!loggedOut)
        StartLoginTimers();
    Refresh(true, true);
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

// --- tray ---

std::shared_ptr<const os::Bitmap> CRZMainPane::TrayPicture(uint32_t iconId)
{
    if (auto it = m_trayPictures.find(iconId); it != m_trayPictures.end())
        return it->second;
    int cell = 0;
    const char16_t* name = TrayStripName(iconId, cell);
    const os::Image* strip = name ? SharedImage(name) : nullptr;
    if (!strip || strip->Height() <= 0)
        return nullptr;
    const int size = strip->Height();
    if ((cell + 1) * size > strip->Width())
        return nullptr;
    auto picture = std::make_shared<os::Bitmap>(size, size);
    {
        os::Graphics graphics(*picture);
        graphics.DrawImage(strip->Current(), os::RectF(0, 0, static_cast<float>(size), static_cast<float>(size)),
            os::RectF(static_cast<float>(cell * size), 0, static_cast<float>(size), static_cast<float>(size)));
    }
    m_trayPictures[iconId] = picture;
    return picture;
}

void CRZMainPane::AddTrayIcon(bool add)
{
    const os::WindowId window = ViewWindow();
    if (!window)
        return;
    if (!add) {
        if (m_trayAdded)
            os::TrayRemove(window, kTrayIconUid);
        m_trayAdded = false;
        return;
    }
    os::TrayIcon icon { window, kTrayIconUid, WM_RZ_TRAYNOTIFY, kTrayTip, TrayPicture(m_trayIconId) };
    // The tray came back: the icon is new there.
    os::TrayRemove(window, kTrayIconUid);
    m_trayAdded = os::TrayAdd(icon);
}

void CRZMainPane::SetTrayIcon(uint32_t iconId)
{
    m_trayIconId = iconId;
    const os::WindowId window = ViewWindow();
    if (!window || !m_trayAdded)
        return;
    os::TrayChange({ window, kTrayIconUid, WM_RZ_TRAYNOTIFY, kTrayTip, TrayPicture(iconId) });
}

void CRZMainPane::StartTrayAnimation(int mode)
{
    if (mode < 0 || mode >= kTrayAnimationModes)
        return;
    if (!m_animTimer)
        m_animTimer = SetTimer(kTimerTrayAnimation, kTrayAnimationMs, SkinTimerKind::Repeating);
    m_animFrame = 0;
    m_animMode = mode;
}

// --- timers ---

void CRZMainPane::OnTimer(uint32_t timerId, uint32_t userValue)
{
    switch (userValue) {
    case kTimerRefresh:
        if (CRZFriendModel* friends = GetFriendModel())
            friends->MarkStale();
        Refresh(true, true);
        break;
    case kTimerTrayAnimation:
        if (m_animFrame < kTrayAnimationFrames) {
            SetTrayIcon(kTrayAnimation[m_animMode][m_animFrame]);
            ++m_animFrame;
            break;
        }
        KillTimer(timerId);
        m_animTimer = 0;
        m_animFrame = 0;
        SetTrayIcon(TrayIconOfStatus(CRZClient::GetInstance().GetMyStatus()));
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
    CRZUserDetailRecord me;
    CRZClient::GetInstance().GetMyInfo(me);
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

uint32_t CRZMainPane::GetCurrentGameCode() const
{
    return m_selector ? m_selector->GetCurrentGameCode() : kRZHomePortalGameCode;
}

void CRZMainPane::GetSelectedGameKey(uint32_t& gameCode, uint32_t& characterKey) const
{
    gameCode = m_selectedGame;
    characterKey = m_selectedCharacter;
}

void CRZMainPane::ResetGameSelector(bool toPortal)
{
    if (m_selector) {
        if (toPortal)
            m_selector->Reset();
        else
            m_selector->ReturnToPortal();
    }
    ShowNeighbourGames();
}

void CRZMainPane::ShowNeighbourGames()
{
    CSkinCtrl* bar = FindChild(u"control_panel");
    if (!m_selector || !bar)
        return;
    if (CSkinCtrl* left = bar->FindChild(u"btn_left"))
        left->SetTooltipText(m_selector->GetPrevGameName().c_str());
    if (CSkinCtrl* right = bar->FindChild(u"btn_right"))
        right->SetTooltipText(m_selector->GetNextGameName().c_str());
}

void CRZMainPane::MoveGameSelector(bool backward)
{
    if (m_selector)
        m_selector->Move(backward, !GetOptionFlag(kOptionNoAnimation));
}

void CRZMainPane::ForgetChoices()
{
    m_characterPerGame.clear();
    if (m_friendList)
        m_friendList->ForgetGuildChoices();
}

void CRZMainPane::SelectCharacter(uint32_t gameCode, uint32_t characterKey)
{
    m_characterPerGame[gameCode] = characterKey;
}

void CRZMainPane::SelectGuild(uint64_t guildKey)
{
    if (m_friendList)
        m_friendList->SelectGuild(guildKey);
}

void CRZMainPane::ShowFriendList(bool show, bool animate)
{
    if (m_friendList)
        m_friendList->ShowList(show, animate);
}

void CRZMainPane::SetListUpward(bool on)
{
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
    if (height == rect.Height())
        return;
    // Upward the bottom edge stays, downward the top.
    if (m_friendList->IsListUpward())
        os::MoveWindow(frame, { rect.left, rect.bottom - height, rect.right, rect.bottom });
    else
        os::MoveWindow(frame, { rect.left, rect.top, rect.right, rect.top + height });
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
    m_onlineCount = count;
    const bool counting = !IsLoggedOut();
    const uint32_t shown = std::min(count, kMaxOnlineCount);
    constexpr size_t kDigits = std::size(kCountDigits);
    size_t first = kDigits - 3;
    for (uint32_t rest = shown / 1000; rest > 0; rest /= 10)
        --first;
    uint32_t rest = shown;
    CSkinCtrl* leading = nullptr;
    for (size_t i = kDigits; i-- > 0;) {
        auto* image = FindChild<CSkinAniImageCtrl>(kCountDigits[i]);
        const uint32_t digit = rest % 10;
        rest /= 10;
        if (!image)
            continue;
        image->SetFlag(kSkinVisible, counting && i >= first ? SkinFlagState::Set : SkinFlagState::Clear);
        image->SelectFrame(digit, SkinRepaint::Now);
        if (i >= first)
            leading = image;
    }
    CSkinCtrl* mark = FindChild(u"img_on");
    if (!mark)
        return;
    mark->SetFlag(kSkinVisible, counting ? SkinFlagState::Set : SkinFlagState::Clear);
    if (leading)
        mark->LeftAnchor().SetRelative(-kOnlineMarkGap, &leading->LeftAnchor());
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

void CRZMainPane::Refresh(bool rebuildList, bool repaint)
{
    const CSkinRedrawBatch batch(GetHost());
    const uint32_t current = GetCurrentGameCode();
    CRZUserDetailRecord me;
    CRZClient::GetInstance().GetMyInfo(me);
    const uint32_t status = CRZClient::GetInstance().GetMyStatus();
    auto* play = FindChild<CSkinButtonCtrl>(u"btn_play");
    auto* login = FindChild<CSkinButtonCtrl>(u"btn_login");
    if (m_selector)
        m_selector->SetGreyed(IsLoggedOut());
    if (IsLoggedOut()) {
        for (const char16_t* name :
            { u"btn_msg", u"img_vert_msg", u"btn_info", u"btn_clan", u"img_vert_clan", u"btn_play" })
            SetShown(name, false);
        SetShown(u"btn_login", true);
        if (login)
            login->SetToggled(CSkinButtonCtrl::Toggle::On, SkinPlayback::Once);
        if (auto* home = FindChild<CSkinTextCtrl>(u"btn_gamehome"))
            home->SetText(u"젤보 메인", SkinRepaint::Later);
        ShowNotices(current, u"로그인을 해 주세요.");
        SetOnlineCount(0);
        m_selectedGame = current;
        m_selectedCharacter = 0;
        m_characterName.clear();
        ShowFriendList(false, false);
    } else {
        for (const char16_t* name : { u"btn_play", u"btn_msg", u"btn_info", u"img_vert_msg" })
            SetShown(name, true);
        for (const char16_t* name : { u"btn_login", u"btn_clan", u"img_vert_clan" })
            SetShown(name, false);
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
                m_selectedGame = current;
                m_selectedCharacter = key;
                m_characterName = chosen ? TextOf(chosen->m_characterName, std::size(chosen->m_characterName)) : u"";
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
    if (repaint)
        Invalidate();
}

// --- buttons, keys and menus ---

void CRZMainPane::OpenLogin()
{
    CRZWindowManager::GetInstance().OpenLogin(0);
}

void CRZMainPane::HideWithAnimation(bool toTray)
{
    m_hideToTray = toTray;
    CSkinHostCtrl* host = GetHost();
    // While another animation runs the host refuses a hide: the window goes at once.
    if (!host || !host->StartHideAnimation(this, kSkinAnimFadeOut, 10, 1))
        CRZWindowManager::GetInstance().HideMainFrame(toTray);
}

void CRZMainPane::ShowMaintenanceBox()
{
    CRZWindowManager& manager = CRZWindowManager::GetInstance();
    CRZMainFrame* frame = manager.GetMainFrame();
    manager.ShowModalBox(kMaintenanceText, RZMODAL_NOTICE, frame ? frame->GetHandle() : 0, -1, -1);
}

void CRZMainPane::ToggleFriendList()
{
    if (m_friendList)
        ShowFriendList(!m_friendList->IsListShown(), !GetOptionFlag(kOptionNoAnimation));
}

namespace {

// What a friend's change announces: the game toast's kind and lines, its toast and sound
// options (the sound's index goes with the sound option).
struct FriendToast {
    int kind;
    const char16_t* line1;
    const char16_t* line2;
    int toastOption;
    int soundOption;
    int sound;
};
constexpr FriendToast kLoginToast { kRZToastFriendOnline, u"님이", u"로그인 하셨습니다.", kOptionLoginMessage,
    kOptionLoginSound, kRZSoundFriendLogin };
constexpr FriendToast kGameStartToast { kRZToastGameStart, u"님이 게임을", u"시작하였습니다.", kOptionGameMessage,
    kOptionGameSound, kRZSoundGameStart };
constexpr FriendToast kEventToasts[] = {
    { kRZToastLevelUp, u"님께서 ", u"레벨업 하셨습니다.", kOptionLevelUpMessage, kOptionLevelUpSound, kRZSoundLevelUp },
    { kRZToastLicence, u"님이 라이센스를.", u"취득하셨습니다.", kOptionLevelUpMessage, kOptionLevelUpSound,
        kRZSoundLevelUp },
    { kRZToastPvpLevelUp, u"님이 PvP", u"레벨업 하셨습니다.", kOptionLevelUpMessage, kOptionLevelUpSound,
        kRZSoundLevelUp },
    { kRZToastDungeonGradeUp, u"님이 던전", u"등급업 하셨습니다.", kOptionLevelUpMessage, kOptionLevelUpSound,
        kRZSoundLevelUp },
    { kRZToastJobChange, u"님께서", u"전직을 하셨습니다.", kOptionLevelUpMessage, kOptionLevelUpSound,
        kRZSoundLevelUp },
};

} // namespace

void CRZMainPane::AnnounceFriendChange(const RZFriendChange& change)
{
    const CRZFriendInfoRecord& before = change.before;
    const CRZFriendInfoRecord& after = change.after;
    std::set<int> fired;
    const uint32_t game = after.m_key.m_gameCode;
    const bool settled = os::TickCount() - m_loginTick > kQuietAfterLoginMs;
    const auto announce = [&](const FriendToast& toast, CSkinCtrl* eventImage) {
        if (!fired.insert(toast.kind).second)
            return;
        if (GetOptionFlag(toast.soundOption))
            if (CRZSoundManager* sounds = CRZSoundManager::GetInstance())
                sounds->PlayByIndex(toast.sound);
        if (!GetOptionFlag(toast.toastOption))
            return;
        char16_t name[128];
        os::FormatTo(name, u"%s@%s", after.m_loginId, GetGameShortName(game).c_str());
        ShowGameToast(toast.kind, name, toast.line1, toast.line2, u"", GetGameToastImage(game), eventImage,
            { std::make_unique<CRZFriendInfoRecord>(after), std::nullopt });
    };
    // A login is announced for the friend whose own game key is the one the pane shows, not
    // for every entry of the shown list: the list's owner key is ours, not his.
    if (!change.wasOnline && change.isOnline && after.m_key.m_gameCode == m_selectedGame
        && after.m_key.m_characterKey == m_selectedCharacter && settled)
        announce(kLoginToast, nullptr);
    const CRZGameDescriptorRegistry& games = CRZGameDescriptorRegistry::GetInstance();
    for (int kind : games.GetRisenEventToasts(game, before.m_stateFlags, after.m_stateFlags))
        for (const FriendToast& toast : kEventToasts)
            if (toast.kind == kind)
                announce(toast, nullptr);
    if (!before.m_inGame && after.m_inGame && game != kRZHomePortalGameCode && settled && games.IsRegistered(game))
        announce(kGameStartToast, GetGameStartImage(game));
}

void CRZMainPane::OnFriendChanged(const RZFriendChange& change)
{
    AnnounceFriendChange(change);
    Invalidate();
}

void CRZMainPane::OnOnlineCountChanged(uint32_t count)
{
    // The count shows only once logged in; the refresh of the login state sets it then.
    if (IsLoggedIn())
        SetOnlineCount(count);
}

void CRZMainPane::OpenGameHome()
{
    if (IsLoggedOut()) {
        if (auto entry = CRZUrlTable::GetInstance().GetUrlInfo(u"MainHome"); entry && !entry->url.empty())
            CRZWebLauncher::GetInstance().OpenUrl(entry->url.c_str());
        Stat(kStatGameHome, kRZHomePortalGameCode);
        return;
    }
    const uint32_t code = GetCurrentGameCode();
    Stat(kStatGameHome, static_cast<int32_t>(code));
    if (code == kRZHomePortalGameCode) {
        auto entry = CRZUrlTable::GetInstance().GetUrlInfo(u"zelvo");
        char16_t url[1024] {};
        if (entry && !entry->url.empty()
            && CRZClient::GetInstance().GetUrlExByUrl(entry->url.c_str(), 0, 0, kRZUrlCompletionPortal, url))
            CRZWebLauncher::GetInstance().OpenUrl(url);
        return;
    }
    CRZWebLauncher::GetInstance().OpenServiceUrl(2, code, 0, 1, nullptr);
}

void CRZMainPane::ShowInfo()
{
    const uint32_t code = GetCurrentGameCode();
    if (IsLoggingIn()) {
        Stat(kStatInfo, static_cast<int32_t>(code));
        ShowMaintenanceBox();
        return;
    }
    if (!IsLoggedIn())
        return;
    Stat(kStatInfo, static_cast<int32_t>(code));
    CRZWindowManager& manager = CRZWindowManager::GetInstance();
    if (m_characterName.empty()) {
        CRZMainFrame* frame = manager.GetMainFrame();
        manager.ShowModalBox(
            u"캐릭터가 아직 생성되지 않았습니다.", RZMODAL_NOTICE, frame ? frame->GetHandle() : 0, -1, -1);
        return;
    }
    const std::u16string id = CRZClient::GetInstance().GetMyLoginId().Get();
    manager.OpenGameProfile(m_selectedGame, id.c_str(), m_characterName.c_str(), 1);
}

void CRZMainPane::Play()
{
    const uint32_t code = GetCurrentGameCode();
    CRZWindowManager& manager = CRZWindowManager::GetInstance();
    CRZMainFrame* frame = manager.GetMainFrame();
    const os::WindowId mainWindow = frame ? frame->GetHandle() : 0;
    if (code == kRZHomePortalGameCode) {
        OpenGameHome();
        return;
    }
    CRZClient& client = CRZClient::GetInstance();
    if (!client.IsQRTInstalled()) {
        if (manager.ShowModalBox(u"Zelvo Game Manager가 설치되지 않았습니다.\n설치 후 다시 실행해 주세요.\n\n확인을 "
                                 u"누르시면, 설치 페이지로 이동합니다.",
                RZMODAL_QUESTION, mainWindow, -1, -1)
            == 1) {
            if (auto entry = CRZUrlTable::GetInstance().GetUrlInfo(u"qrt_install_guide"); entry && !entry->url.empty())
                manager.ShowHtmlPopup(
                    entry->title.c_str(), entry->url.c_str(), entry->width, entry->height, entry->scroll, 0);
        }
        return;
    }
    // Too young for the game: its home page instead.
    const int32_t ageLimit = GetGameAgeLimit(code);
    if (ageLimit > 0 && client.GetMyAge() < static_cast<uint32_t>(ageLimit)) {
        if (manager.ShowModalBox(
                os::Format(u"%s은(는) %d세 미만 유저는 플레이 할 수 없습니다.\n\n홈페이지로 이동합니다.",
                    GetGameFullName(code), ageLimit),
                RZMODAL_NOTICE, mainWindow, -1, -1)
            != 0)
            CRZWebLauncher::GetInstance().OpenServiceUrl(2, code, 0, 1, nullptr);
        return;
    }
    const CRZGameDescriptorRegistry& games = CRZGameDescriptorRegistry::GetInstance();
    std::u16string argument;
    if (games.AsksServerBeforeLaunch(code)) {
        int32_t server = -1;
        const int32_t answer
            = manager.AskSelectServer(code, mainWindow, [&server](int32_t chosen) { server = chosen; });
        if (answer == -1)
            return;
        if (answer == kServerDialogFixedServer)
            argument = LaunchServerArgument(code, server);
    }
    if (games.HasGuildChat(code))
        manager.CloseGuildChatsForGame(code);
    PrepareGameLaunch(true, true);
    client.ExecuteQRTLauncher(code, 1, argument.c_str(), 0, nullptr, 0);
}

void CRZMainPane::OnNotify(uint32_t code, CSkinCtrl* sender, uintptr_t value)
{
    CSkinPane::OnNotify(code, sender, value);
    CRZWindowManager& manager = CRZWindowManager::GetInstance();
    if (code == kSkinNotifySizeChanged && sender && sender == m_friendList) {
        FitToFriendList();
        return;
    }
    if (code == CRZGameSelectCtrl::kGameSelectChanged && sender && sender == m_selector) {
        // Another game: the window turns to it.
        ShowNeighbourGames();
        Refresh(true, true);
        return;
    }
    if (code == kSkinNotifyHideDone) {
        // The host tells the pane that its hide animation ended.
        if (sender && sender == GetHost()) {
            if (value == 0)
                manager.PostToMainFrameQuit();
            else
                manager.HideMainFrame(m_hideToTray);
        }
        return;
    }
    if (code != kSkinNotifyClicked || !sender)
        return;
    const std::u16string& name = sender->GetName();
    const auto is = [&name](std::u16string_view other) {
        return name.size() == other.size()
            && std::equal(name.begin(), name.end(), other.begin(), [](char16_t a, char16_t b) {
                   return (a < 128 ? std::tolower(a) : a) == (b < 128 ? std::tolower(b) : b);
               });
    };
    if (is(u"btn_close")) {
        Stat(kStatClose);
        HideWithAnimation(true);
    } else if (is(u"btn_minimize")) {
        Stat(kStatMinimise);
        HideWithAnimation(false);
    } else if (is(u"btn_play")) {
        if (IsLoggedOut()) {
            OpenLogin();
            return;
        }
        Stat(kStatPlayButton, static_cast<int32_t>(GetCurrentGameCode()));
        Play();
    } else if (is(u"btn_login")) {
        OpenLogin();
    } else if (is(u"btn_left") || is(u"btn_right")) {
        Stat(kStatSelectorButtons);
        MoveGameSelector(is(u"btn_left"));
        CRZShellServices::GetInstance().HideBubble();
    } else if (is(u"btn_config")) {
        Stat(kStatSettings);
        manager.ShowSettings(0);
    } else if (is(u"btn_userlist")) {
        if (IsLoggedOut()) {
            m_showFriendListAfterLogin = true;
            OpenLogin();
        } else if (IsLoggingIn()) {
            ShowMaintenanceBox();
        } else {
            Stat(kStatListButton);
            ToggleFriendList();
        }
    } else if (is(u"btn_gamehome")) {
        OpenGameHome();
    } else if (is(u"btn_info")) {
        ShowInfo();
    } else if (is(u"btn_notice")) {
        if (auto* panel = FindChild<CRZInfoPanelCtrl>(u"txt_panel"))
            panel->OnClick();
    } else if (is(u"btn_msg")) {
        Stat(kStatNotes, static_cast<int32_t>(m_selectedGame));
        if (auto* button = dynamic_cast<CSkinButtonCtrl*>(sender))
            button->SetToggled(CSkinButtonCtrl::Toggle::Off, SkinPlayback::Once);
        manager.OpenNoteBox();
    }
}

void CRZMainPane::OnKeyDown(uint32_t virtualKey, uint32_t repeat, uint32_t scanCode, int extended, int previous)
{
    switch (virtualKey) {
    case os::kVkReturn:
        if (IsLoggedOut()) {
            OpenLogin();
        } else {
            Stat(kStatPlayKey, static_cast<int32_t>(GetCurrentGameCode()));
            Play();
        }
        return;
    case os::kVkSpace:
    case os::kVkDown:
        if (IsLoggingIn()) {
            ShowMaintenanceBox();
        } else if (IsLoggedIn()) {
            Stat(kStatListKey);
            ToggleFriendList();
        }
        return;
    case os::kVkEscape:
        Stat(kStatEscape);
        HideWithAnimation(true);
        return;
    case os::kVkLeft:
    case os::kVkRight:
        Stat(kStatSelectorKeys);
        MoveGameSelector(virtualKey == os::kVkLeft);
        return;
    case os::kVkUp: CRZWindowManager::GetInstance().ShowSettings(0); return;
    default: break;
    }
    if (virtualKey == os::kVkF4 && (os::GetKeyState(os::kVkMenu) & 0x8000)) {
        Stat(kStatAltF4);
        HideWithAnimation(true);
        return;
    }
    CSkinPane::OnKeyDown(virtualKey, repeat, scanCode, extended, previous);
}

void CRZMainPane::OnMouseRButtonUp(uint32_t keys, int32_t x, int32_t y)
{
    Stat(kStatRightClick);
    CRZShellServices::GetInstance().ShowPopupMenu(kMainMenu, this, 0, 0, false);
    CSkinPane::OnMouseRButtonUp(keys, x, y);
}

void CRZMainPane::OnMenuPopup(uint32_t menuId, CSkinPopupMenu* menu)
{
    if (!menu || (menuId != kMainMenu && menuId != kTrayMenu))
        return;
    CRZWindowManager& manager = CRZWindowManager::GetInstance();
    const auto add = [menu](int32_t kind, uint32_t command, const char16_t* text, bool disabled = false) {
        auto item = std::make_unique<CSkinMenuItemCtrl>();
        item->SetItem(kind, command, text, nullptr);
        item->SetDisabled(
            disabled ? CSkinMenuItemCtrl::Availability::Disabled : CSkinMenuItemCtrl::Availability::Enabled);
        menu->AddItem(std::move(item), SkinRelayout::Later);
    };
    if (menuId == kTrayMenu)
        add(CSkinMenuItemCtrl::kCommand, RZCMD_SHOW, u"열기");
    const CRZFrameRegistry& frames = CRZFrameRegistry::GetInstance();
    if (!frames.LoginWindow()) {
        const bool settingsOpen = frames.ConfigWindow() != 0;
        if (IsLoggedOut())
            add(CSkinMenuItemCtrl::kCommand, RZCMD_LOGIN, u"로그인", settingsOpen);
        else
            add(CSkinMenuItemCtrl::kCommand, RZCMD_LOGOUT, u"로그아웃", settingsOpen);
    }
    add(CSkinMenuItemCtrl::kCommand, RZCMD_SETTINGS, u"환경설정", manager.IsLoggingIn() != 0);
    add(CSkinMenuItemCtrl::kSeparator, 0, nullptr);
    add(CSkinMenuItemCtrl::kCommand, RZCMD_HELP, u"도움말");
    add(CSkinMenuItemCtrl::kCommand, RZCMD_ABOUT, u"ZelvoQuil 정보");
    add(CSkinMenuItemCtrl::kSeparator, 0, nullptr);
    add(CSkinMenuItemCtrl::kCommand, RZCMD_EXIT, u"ZelvoQuil 종료");
}
