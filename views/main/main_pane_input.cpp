// What the user does to the main pane: its buttons, its keys, the right click's main
// menu and the tray menu, and the hide to the tray.

#include "views/main/main_pane.h"

#include "os/ui/input.h"
#include "portal/game_select_ctrl.h"
#include "portal/info_panel_ctrl.h"
#include "shell/app_utilities.h"
#include "shell/frame_registry.h"
#include "shell/frame_requests.h"
#include "shell/options.h"
#include "shell/shell_services.h"
#include "shell/window_manager.h"
#include "skin/controls/button_ctrl.h"
#include "skin/host_ctrl.h"
#include "skin/popup_menu.h"
#include "views/main/main_commands.h"
#include "views/main/main_pane_stats.h"

#include <algorithm>

namespace {

constexpr char16_t kMaintenanceText[] = u"친구 리스트 서비스 점검중입니다. 잠시 후에 다시 시도해 주십시오.";

} // namespace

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
        ShowFriendList(m_friendList->IsListShown() ? SkinVisibility::Hidden : SkinVisibility::Shown,
            GetOptionFlag(kOptionNoAnimation) ? RZListSlide::Instant : RZListSlide::Animated);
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
        Refresh(RZListRebuild::Rebuild, RZPaneRepaint::Invalidate);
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
        SendMainPaneStat(kStatClose);
        HideWithAnimation(true);
    } else if (is(u"btn_minimize")) {
        SendMainPaneStat(kStatMinimise);
        HideWithAnimation(false);
    } else if (is(u"btn_play")) {
        if (IsLoggedOut()) {
            OpenLogin();
            return;
        }
        SendMainPaneStat(kStatPlayButton, static_cast<int32_t>(GetCurrentGameCode()));
        Play();
    } else if (is(u"btn_login")) {
        OpenLogin();
    } else if (is(u"btn_left") || is(u"btn_right")) {
        SendMainPaneStat(kStatSelectorButtons);
        MoveGameSelector(is(u"btn_left"));
        CRZShellServices::GetInstance().HideBubble();
    } else if (is(u"btn_config")) {
        SendMainPaneStat(kStatSettings);
        manager.ShowSettings(0);
    } else if (is(u"btn_userlist")) {
        if (IsLoggedOut()) {
            m_showFriendListAfterLogin = true;
            OpenLogin();
        } else if (IsLoggingIn()) {
            ShowMaintenanceBox();
        } else {
            SendMainPaneStat(kStatListButton);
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
        SendMainPaneStat(kStatNotes, static_cast<int32_t>(m_selectedGame));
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
            SendMainPaneStat(kStatPlayKey, static_cast<int32_t>(GetCurrentGameCode()));
            Play();
        }
        return;
    case os::kVkSpace:
    case os::kVkDown:
        if (IsLoggingIn()) {
            ShowMaintenanceBox();
        } else if (IsLoggedIn()) {
            SendMainPaneStat(kStatListKey);
            ToggleFriendList();
        }
        return;
    case os::kVkEscape:
        SendMainPaneStat(kStatEscape);
        HideWithAnimation(true);
        return;
    case os::kVkLeft:
    case os::kVkRight:
        SendMainPaneStat(kStatSelectorKeys);
        MoveGameSelector(virtualKey == os::kVkLeft);
        return;
    case os::kVkUp: CRZWindowManager::GetInstance().ShowSettings(0); return;
    default: break;
    }
    if (virtualKey == os::kVkF4 && (os::GetKeyState(os::kVkMenu) & 0x8000)) {
        SendMainPaneStat(kStatAltF4);
        HideWithAnimation(true);
        return;
    }
    CSkinPane::OnKeyDown(virtualKey, repeat, scanCode, extended, previous);
}

void CRZMainPane::OnMouseRButtonUp(uint32_t keys, int32_t x, int32_t y)
{
    SendMainPaneStat(kStatRightClick);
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
