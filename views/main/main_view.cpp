#include "views/main/main_view.h"
#include "portal/announcements.h"

#include "client/client.h"
#include "os/base/clock.h"
#include "os/http/http_client.h"
#include "os/text/encoding.h"
#include "os/text/format.h"
#include "os/ui/input.h"
#include "os/ui/message_queue.h"
#include "os/ui/system.h"
#include "platform/helpers.h"
#include "platform/report_uploader.h"
#include "portal/ad_toast_manager.h"
#include "portal/game_descriptor.h"
#include "portal/game_toast.h"
#include "portal/hot_clip_manager.h"
#include "portal/news_view.h"
#include "portal/toast_holder.h"
#include "portal/toast_show_manager.h"
#include "protocol/chat_room.h"
#include "protocol/game_catalogue.h"
#include "protocol/game_log.h"
#include "protocol/game_session.h"
#include "protocol/messenger_events.h"
#include "protocol/note_type.h"
#include "protocol/status.h"
#include "shell/app_utilities.h"
#include "shell/frame_registry.h"
#include "shell/frame_requests.h"
#include "shell/frames.h"
#include "shell/local_settings.h"
#include "shell/options.h"
#include "shell/process_objects.h"
#include "shell/shell_services.h"
#include "shell/sound_manager.h"
#include "shell/version_files.h"
#include "shell/window_manager.h"
#include "skin/controls/button_ctrl.h"
#include "skin/host_ctrl.h"
#include "skin/owner_thread.h"
#include "stream/wide_text.h"
#include "views/main/friend_list_pane.h"
#include "views/main/friend_tree_items.h"
#include "views/main/login_view.h"
#include "views/main/main_commands.h"
#include "views/main/main_pane.h"
#include "views/main/saved_login.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iterator>
#include <optional>
#include <unistd.h>
#include <utility>

namespace {

constexpr uint32_t kNotifyAdToastCheck = 1;
constexpr uint32_t kNotifyUndoMinimiseAll = 2;
constexpr uint32_t kAuthClosedNetwork = 20014;
constexpr uint32_t kAuthClosedSilent = 20018;
constexpr int32_t kMessengerLoginNewVersion = -5;
constexpr int kTrayStatDoubleClick = 62;
constexpr int kTrayStatRightClick = 61;
constexpr int kTrayStatClick = 60;
// A single click on the tray icon waits, while the screen still holds input for us, this
// long at a time and at most this often, for the second click of a double one.
constexpr uint32_t kTrayInputWaitMs = 20;
constexpr int kTrayInputWaits = 50;
// The custom notices shown as toasts: notify kind 7 (a clear) and 6 (an item).
constexpr uint32_t kNotifyClear = 7;
constexpr uint32_t kNotifyItem = 6;
// A stored advertising date this far ahead is not believed.
constexpr int64_t kAdDateTrustMs = 8LL * 24 * 60 * 60 * 1000;
// The usage snapshot's statistics.
enum : int32_t {
    kStatOption = 90,
    kStatMainPosition = 91,
    kStatListHeight = 92,
    kStatSortMode = 93,
};
// How often the news after a login looks whether the hot clips have come.
constexpr uint32_t kNewsWaitMs = 500;

int64_t MonotonicNs()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// For the start-up benchmark: when the setting (ZQ_FIRST_PICTURE_FD, ZQ_FILLED_LIST_FD)
// names a descriptor its starter opened for us, the monotonic clock's nanoseconds at
// that picture are written there as one line, and the descriptor is closed.
void TellPicture(const char* name)
{
    const char* setting = std::getenv(name);
    if (!setting || !*setting)
        return;
    char* end = nullptr;
    const long fd = std::strtol(setting, &end, 10);
    if (*end || fd < 0 || fd > 1'000'000)
        return;
    char line[32];
    const int size = std::snprintf(line, sizeof line, "%lld\n", static_cast<long long>(MonotonicNs()));
    if (size > 0 && write(static_cast<int>(fd), line, static_cast<size_t>(size)) < 0)
        return;
    close(static_cast<int>(fd));
}

} // namespace

CRZMainAlphaView::CRZMainAlphaView() = default;

CRZMainAlphaView::~CRZMainAlphaView() = default;

CRZMainPane* CRZMainAlphaView::GetPane() const
{
    return m_pane.Get();
}

os::WindowId CRZMainAlphaView::MainFrameWindow() const
{
    return m_hWnd ? os::GetParent(m_hWnd) : 0;
}

void CRZMainAlphaView::ShowBox(const char16_t* text, os::WindowId parent)
{
    CRZWindowManager::GetInstance().ShowModalBox(text, RZMODAL_NOTICE, parent ? parent : MainFrameWindow(), -1, -1);
}

// --- window messages ---

os::LResult CRZMainAlphaView::OnCreate(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled)
{
    CSkinAlphaView::OnCreate(message, wParam, lParam, handled);
    m_host.SetWindowKind(kSkinWindowLayered);
    CRZCategoryLog::GetInstance().SetDumpCallback(this);
    if (m_pane)
        return 0;
    // Files and dragged friends dropped on the window reach the friend list's items.
    m_host.GetDropTarget().Register(m_hWnd);
    m_host.GetDropTarget().AddFormat(os::kFormatFileList);
    m_host.GetDropTarget().AddFormat(FriendItemFormat());
    auto pane = std::make_unique<CRZMainPane>(&m_friends);
    pane->SetStatusSeenHandler([this](uint32_t status) { OnPaneStatusSeen(status); });
    pane->SetGameKeyHandler(
        [this](uint32_t gameCode, uint32_t characterKey) { m_shared.SetGameKey(gameCode, characterKey); });
    const std::optional<uint32_t> domainSignOn = pane->LoginWithDomainArgument(GetProcessCommandLine());
    // A sign-on made before the pane (the command line's) is taken over here; one made in
    // the login window that the pane opens comes through OnAuthLoginSucceeded by itself.
    const bool signedOn
        = domainSignOn == 0u || CRZClient::GetInstance().GetMyStatus() == StatusWord(RZStatus::LoggingIn);
    m_pane = CSkinCtrl::CreateFromTemplate(m_host, std::move(pane), u"main_pane");
    FillFrame();
    if (CRZMainPane* pane = m_pane.Get()) {
        m_host.StartShowAnimation(pane, kSkinAnimFadeIn, 7, 0);
        pane->SetFlag(kSkinVisible, SkinFlagState::Set);
    }
    CRZClient::GetInstance().RegisterCallback(static_cast<uint32_t>(m_hWnd), WM_RZ_EVENT);
    if (signedOn)
        OnAuthLoginSucceeded();
    return 0;
}

os::LResult CRZMainAlphaView::OnDestroy(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled)
{
    CRZClient::GetInstance().ResetCallback(static_cast<uint32_t>(m_hWnd));
    CRZCategoryLog::GetInstance().SetDumpCallback(nullptr);
    m_host.GetDropTarget().Revoke();
    // Nothing is posted to a window that is going.
    CRZToastShowManager::GetInstance().Stop();
    if (CRZMainPane* pane = m_pane.Get())
        pane->Destroy();
    m_shared.SetGameKey(0, 0);
    // A logout page still waiting for its host is left to the program's end, which gives
    // it a short grace once every window is gone; nothing waits for it here.
    m_logoutPage.LeaveToExit();
    return CSkinAlphaView::OnDestroy(message, wParam, lParam, handled);
}

os::LResult CRZMainAlphaView::OnPaint(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled)
{
    const os::LResult result = CSkinAlphaView::OnPaint(message, wParam, lParam, handled);
    TellPictures();
    return result;
}

void CRZMainAlphaView::TellPictures()
{
    if (!m_loggedIn || !os::IsWindowVisible(MainFrameWindow()))
        return;
    if (!m_firstPictureTold) {
        m_firstPictureTold = true;
        TellPicture(kFirstPictureSetting);
    }
    CRZMainPane* pane = m_pane.Get();
    CRZFriendListPane* list = pane ? pane->GetFriendList() : nullptr;
    if (!m_filledListTold && list && list->GetBuildCount() > 0 && list->GetPlacedCount() > 0) {
        m_filledListTold = true;
        TellPicture(kFilledListSetting);
    }
}

bool CRZMainAlphaView::ProcessWindowMessage(
    os::WindowId window, uint32_t message, os::WParam wParam, os::LParam lParam, os::LResult& result, uint32_t mapId)
{
    if (mapId == 0) {
        if (message == WM_RZ_EVENT) {
            HandleEventMessage(static_cast<uint32_t>(wParam), reinterpret_cast<const void*>(lParam));
            result = 0;
            return true;
        }
        if (message == WM_RZ_MAINCOMMAND) {
            bool handled = true;
            result = OnMainCommand(message, wParam, lParam, handled);
            return true;
        }
        if (message == WM_RZ_TRAYNOTIFY) {
            OnTrayNotify(lParam);
            result = 0;
            return true;
        }
        if (message == os::kMsgTaskbarCreated || message == GetTaskbarCreatedMessage()) {
            if (CRZMainPane* pane = m_pane.Get())
                pane->AddTrayIcon(true);
            result = 0;
            return true;
        }
        if (message == GetQuilForwardMessage()) {
            OnQuilForward();
            result = 0;
            return true;
        }
    }
    return CSkinAlphaView::ProcessWindowMessage(window, message, wParam, lParam, result, mapId);
}

os::LResult CRZMainAlphaView::OnTimer(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled)
{
    if (wParam == kNewsTimer) {
        // The news once the hot clips have come (or failed to), and not while a box or a
        // dialog asks something over the main window: a notice at the login stays in
        // front, readable, until it is answered.
        if (CRZHotClipManager::GetInstance().IsLoading() || !MainWindowFree())
            return 0;
        os::KillTimer(m_hWnd, kNewsTimer);
        OpenNewsAfterLogin();
        return 0;
    }
    if (wParam == kTrayClickTimer) {
        os::KillTimer(m_hWnd, kTrayClickTimer);
        // The second click may have come in time and not yet reached us: decide once the
        // input the screen holds has been handed over.
        if (m_trayPressed && m_trayClickWaits < kTrayInputWaits && os::InputPending()) {
            ++m_trayClickWaits;
            os::SetTimer(m_hWnd, kTrayClickTimer, kTrayInputWaitMs);
            return 0;
        }
        if (m_trayPressed) {
            SendStatInfo(kTrayStatClick, kRZProgramGameCode, 1, 0);
            CRZShellServices::GetInstance().ShowPopupMenu(kTrayMenu, m_pane.Get(), 0, 0, false);
        }
        m_trayPressed = false;
        return 0;
    }
    return CSkinAlphaView::OnTimer(message, wParam, lParam, handled);
}

void CRZMainAlphaView::OnTrayNotify(os::LParam mouseMessage)
{
    switch (static_cast<uint32_t>(mouseMessage)) {
    case os::kMsgLButtonDown: m_trayPressed = true; break;
    case os::kMsgLButtonUp:
        if (m_trayPressed) {
            m_trayClickWaits = 0;
            // A second click may follow within the double-click time the person set.
            os::SetTimer(m_hWnd, kTrayClickTimer, os::DoubleClickTime() + 10);
        }
        break;
    case os::kMsgLButtonDblClk:
        m_trayPressed = false;
        os::KillTimer(m_hWnd, kTrayClickTimer);
        SendStatInfo(kTrayStatDoubleClick, kRZProgramGameCode, 1, 0);
        CRZWindowManager::GetInstance().BringForward();
        break;
    case os::kMsgRButtonUp:
        SendStatInfo(kTrayStatRightClick, kRZProgramGameCode, 1, 0);
        CRZShellServices::GetInstance().ShowPopupMenu(kTrayMenu, m_pane.Get(), 0, 0, false);
        break;
    default: break;
    }
}

void CRZMainAlphaView::OnQuilForward()
{
    const os::WindowId frame = MainFrameWindow();
    if (!frame)
        return;
    os::EnableWindow(frame, true);
    if (!os::IsWindowVisible(frame) || os::IsMinimized(frame)) {
        ShowMainWindow();
        return;
    }
    os::ShowWindow(frame, os::ShowCommand::Show);
    os::SetForegroundWindow(frame);
}

// --- what the frame and the window manager ask ---

void CRZMainAlphaView::GetSelectedGameKey(uint32_t& gameCode, uint32_t& characterKey)
{
    CheckSkinOwnerThread(m_hWnd, "CRZMainAlphaView::GetSelectedGameKey");
    gameCode = 0;
    characterKey = 0;
    if (CRZMainPane* pane = m_pane.Get())
        pane->GetSelectedGameKey(gameCode, characterKey);
}

uint32_t CRZMainAlphaView::GetCurrentGameCode()
{
    CheckSkinOwnerThread(m_hWnd, "CRZMainAlphaView::GetCurrentGameCode");
    CRZMainPane* pane = m_pane.Get();
    return pane ? pane->GetCurrentGameCode() : 0;
}

void CRZMainAlphaView::StartTrayAnimation(int mode)
{
    if (!m_hWnd)
        return;
    // The pane and its timers belong to the main frame's thread.
    os::PostToOwnerThread(m_hWnd, [this, mode] {
        if (CRZMainPane* pane = m_pane.Get())
            pane->StartTrayAnimation(mode);
    });
}

void CRZMainAlphaView::ShowMainWindow()
{
    const os::WindowId frame = MainFrameWindow();
    if (!frame)
        return;
    os::ShowWindow(frame, os::IsMinimized(frame) ? os::ShowCommand::Restore : os::ShowCommand::Show);
    if (CRZMainFrame* main = CRZWindowManager::GetInstance().GetMainFrame())
        main->KeepOnScreen();
    if (CRZMainPane* pane = m_pane.Get()) {
        m_host.StartShowAnimation(pane, kSkinAnimFadeOut, 10, 1);
        pane->SetFlag(kSkinVisible, SkinFlagState::Set);
    }
    os::SetForegroundWindow(frame);
}

void CRZMainAlphaView::OnFrameShown()
{
    TellPictures();
    WaitForNewsAgain();
}

void CRZMainAlphaView::OnFrameRestored()
{
    WaitForNewsAgain();
    const int state = m_host.GetAnimationState();
    if (state != kSkinAnimFadeOut && state != kSkinAnimZoomOut)
        return;
    if (CRZMainPane* pane = m_pane.Get()) {
        m_host.StartShowAnimation(pane, kSkinAnimFadeOut, 10, 1);
        pane->SetFlag(kSkinVisible, SkinFlagState::Set);
    }
}

void CRZMainAlphaView::StartHideToTray()
{
    if (CRZMainPane* pane = m_pane.Get()) {
        pane->SetHideToTray(true);
        if (m_host.StartHideAnimation(pane, kSkinAnimFadeOut, 10, 1))
            return;
    }
    CRZWindowManager::GetInstance().HideMainFrame(true);
}

void CRZMainAlphaView::StartHideAnimation()
{
    if (CRZMainPane* pane = m_pane.Get())
        if (m_host.StartHideAnimation(pane, kSkinAnimFadeOut, 7, 0))
            return;
    CRZWindowManager::GetInstance().PostToMainFrameQuit();
}

int32_t CRZMainAlphaView::GetFriendListHeight()
{
    CRZMainPane* pane = m_pane.Get();
    return pane ? pane->GetFriendListHeight() : 0;
}

int32_t CRZMainAlphaView::GetControlPanelHeight()
{
    CRZMainPane* pane = m_pane.Get();
    return pane ? pane->GetControlPanelHeight() : 0;
}

void CRZMainAlphaView::SetListUpward(bool on)
{
    if (CRZMainPane* pane = m_pane.Get())
        pane->SetListUpward(on);
}

// --- the login lifecycle ---

void CRZMainAlphaView::OnAuthLoginSucceeded()
{
    const os::WindowId view = m_hWnd;
    if (!view)
        return;
    // The pane belongs to the main frame's thread: the steps run there, in order, while
    // the login window's thread waits.
    os::RunOnOwnerThread(view, [this] {
        CRZWindowManager& manager = CRZWindowManager::GetInstance();
        CRZMainFrame* frame = manager.GetMainFrame();
        CRZMainPane* pane = m_pane.Get();
        if (pane)
            pane->ShowServerAddress();
        if (frame)
            frame->ResetLoginDone();
        CRZClient& client = CRZClient::GetInstance();
        client.RequestNews();
        manager.CloseLogin(false);
        m_friends.MarkStale();
        if (pane) {
            pane->StartLoginTimers();
            pane->Refresh(RZListRebuild::Rebuild, RZPaneRepaint::Invalidate);
            pane->ClearShowFriendListFlag();
            pane->UpdateNoteButton();
        }
        CRZToastShowManager::GetInstance().Start();
        CRZHotClipManager::GetInstance().Load();
        m_newsPending = true;
        m_newsWaitsForWindow = false;
        client.LoginMessenger(0x7FFFFFFF);
        m_viewState = StatusWord(RZStatus::Online);
        m_loginKey = client.GetMySerialHigh();
        m_loggedIn = true;
        if (frame)
            frame->SetLoginDone();
    });
}

void CRZMainAlphaView::ResetAfterDisconnect()
{
    CRZMainPane* pane = m_pane.Get();
    if (!pane)
        return;
    if (!CRZFrameRegistry::GetInstance().LoginWindow()) {
        pane->ResetGameSelector(false);
        pane->ForgetChoices();
    }
    CRZToastShowManager::GetInstance().Stop();
    CRZAdToastManager::GetInstance().Cancel();
    // The toasts on the screen go too: a friend's news, a chat to open, a promotion picked
    // for the user are the login's.
    CRZToastHolderWnd::CloseAll();
    pane->Refresh(RZListRebuild::Rebuild, RZPaneRepaint::Invalidate);
    pane->ShowFriendList(SkinVisibility::Hidden, RZListSlide::Instant);
}

void CRZMainAlphaView::ResetAfterLogout()
{
    ForgetLogin();
    if (CRZMainPane* pane = m_pane.Get()) {
        pane->Refresh(RZListRebuild::Rebuild, RZPaneRepaint::Invalidate);
        pane->ShowFriendList(SkinVisibility::Hidden, RZListSlide::Instant);
    }
    m_viewState = StatusWord(RZStatus::LoggedOut);
}

void CRZMainAlphaView::OnPaneStatusSeen(uint32_t status)
{
    const uint32_t old = m_viewState;
    const RZStatus was = AsStatus(old);
    if (old != status && (was == RZStatus::Busy || was == RZStatus::Away || was == RZStatus::LoggedInOther)
        && AsStatus(status) == RZStatus::Online)
        CheckAdToasts();
    m_viewState = status;
}

void CRZMainAlphaView::CheckAdToasts()
{
    // The list is loaded at most once a day: a shown toast stores tomorrow's midnight.
    std::u16string stored;
    GetOptionString(stored, kOptionAdToastDate);
    // -1 stands for a date that cannot be read (none stored, or out of range).
    const int64_t next = stored.empty() ? -1 : os::FromCalendar(ParseDateTime(stored)).value_or(-1);
    const int64_t now = os::FromCalendar(os::LocalTime()).value_or(-1);
    if (next >= 0 && now >= 0 && now <= next && next - now < kAdDateTrustMs)
        return;
    CRZAdToastManager::GetInstance().Load();
}

void CRZMainAlphaView::OnCategoryLogDumped(uint16_t category)
{
    CRZClient::GetInstance().LogReportSync(category);
}

// --- events ---

const char16_t* CRZMainAlphaView::MessengerLoginFailureText(int32_t code)
{
    switch (code) {
    case 0:
    case 1: return nullptr;
    case -2:
    case -3: return u"입력하신 아이디 또는 비밀번호가 정확하지 않습니다.\n\n확인 후 다시 시도해주세요.";
    case -4: return u"모듈 업데이트 실패\n\n 다시 실행해 주세요.";
    case -5: return u"새로운 버전이 존재합니다.\n\n 패치를 시작합니다.";
    case -6:
        return u"서비스 점검중 입니다.\n\n 점검 시간이 끝난 후 이용해 주세요.\n 점검 시간은 홈페이지를 참고해 주세요";
    case -7: return u"이미 다른 아이디로 젤보\n 웹페이지에 로그인 중입니다.";
    case -9: return u"현재 아이디는 본인 아님이 확인되어\n\n 사용하실 수 없습니다.";
    case -10: return u"관리자에 의해 아이디 사용이\n\n 영구정지되었습니다.";
    case -11: return u"경고로 인하여 아이디 사용이\n\n 제한되었습니다.";
    case -12: return u"잘못된 비밀 번호\n\n아이디 정보 보호를 위해\n10분간 로그인을 중지합니다.";
    case -15: return u"특정 IP 및 운영체제에서는 로그인을 할 수 없습니다.\n 자세한 내용은 고객센터에 문의하세요.";
    default: return nullptr;
    }
}

void CRZMainAlphaView::OnMessengerReplyEvent(CRZMessengerReplyEvent& event)
{
    CRZClient& client = CRZClient::GetInstance();
    CRZUserDetailRecord me;
    client.GetMyInfo(me);
    const int32_t code = event.m_replyCode;
    const char16_t* text = MessengerLoginFailureText(code);
    if (!text) {
        // Success, or a code without a text: a success while logged in, or an unknown code
        // while logging in, shows nothing; while logged out the login failed.
        if (!IsLoggedOut()) {
            if ((code == 0 || code == 1) && m_newsPending)
                os::SetTimer(m_hWnd, kNewsTimer, kNewsWaitMs);
            return;
        }
        text = u"로그인에 실패했습니다.";
    }
    if (CRZMainPane* pane = m_pane.Get())
        pane->ClearShowFriendListFlag();
    CRZCategoryLog::GetInstance().Write(
        1, u"%s, Messenger login fail - %s", u"CRZMainAlphaView::OnMessengerReplyEvent", text);
    CRZWindowManager& manager = CRZWindowManager::GetInstance();
    CRZFrameRegistry& frames = CRZFrameRegistry::GetInstance();
    const os::WindowId login = frames.LoginWindow();
    const int32_t answer = manager.ShowModalBox(text, RZMODAL_NOTICE, login ? login : MainFrameWindow(), -1, -1);
    if (answer == 0)
        return;
    if (code == kMessengerLoginNewVersion) {
        // The new client comes from the portal's download page; nothing is run here.
        manager.CloseLogin(false);
        manager.ConfirmExit(true);
        if (CheckQRTInstalled())
            StartPatch();
        return;
    }
    // The login view belongs to its own thread: it is enabled there.
    frames.RunOnLoginFrame([](CRZLoginFrame& frame) {
        if (auto* view = dynamic_cast<CRZLoginView*>(frame.GetView()))
            view->EnableLogin();
    });
}

void CRZMainAlphaView::OnAuthConnectionClosedEvent(CRZAuthConnectionClosedEvent& event)
{
    CRZCategoryLog::GetInstance().Write(
        1, u"%s, Auth connection closed", u"CRZMainAlphaView::OnAuthConnectionClosedEvent");
    CRZUserDetailRecord me;
    CRZClient::GetInstance().GetMyInfo(me);
    if (!IsLoggedOut())
        return;
    ResetAfterDisconnect();
    const uint32_t code = event.m_reasonCode;
    if (code == kAuthClosedNetwork)
        ShowBox(u"프록시,사설네트워크 등의 네트워크 환경으로 로그인이 해제 되었습니다.\n 관리자에게 문의 하시기 "
                u"바랍니다.");
    if (code != kAuthClosedSilent) {
        CRZReportUploader::GetInstance().Enqueue(3, GetCurrentGameCode(), m_loginKey.load(), 5001, code, nullptr);
        m_loginKey = 0;
    }
}

void CRZMainAlphaView::OnMsgConnectionClosedEvent(CRZMsgConnectionClosedEvent&)
{
    CRZCategoryLog::GetInstance().Write(
        1, u"%s, Messenger connection closed", u"CRZMainAlphaView::OnMsgConnectionClosedEvent");
    CRZUserDetailRecord me;
    CRZClient::GetInstance().GetMyInfo(me);
    if (IsLoggingIn()) {
        if (CRZMainPane* pane = m_pane.Get()) {
            pane->Refresh(RZListRebuild::Rebuild, RZPaneRepaint::Invalidate);
            pane->ShowFriendList(SkinVisibility::Hidden, RZListSlide::Instant);
        }
        m_viewState = StatusWord(RZStatus::LoggedOut);
    } else if (IsLoggedOut()) {
        ResetAfterLogout();
        ResetAfterDisconnect();
    }
    RequestLogoutPage();
}

void CRZMainAlphaView::OnRefreshEvent(CRZRefreshEvent& event)
{
    CRZMainPane* pane = m_pane.Get();
    CRZWindowManager& manager = CRZWindowManager::GetInstance();
    switch (event.m_refreshKind) {
    case kRZRefreshFriends:
        m_friends.MarkStale();
        if (pane)
            pane->Refresh(RZListRebuild::Keep, RZPaneRepaint::Invalidate);
        break;
    case kRZRefreshFriendsAndRejected:
        m_friends.MarkStale();
        if (pane)
            pane->Refresh(RZListRebuild::Rebuild, RZPaneRepaint::Invalidate);
        manager.RefreshRejectList();
        break;
    case kRZRefreshGuilds:
        if (pane)
            pane->RebuildGuildTab(0);
        break;
    case kRZRefreshNotes:
    case kRZRefreshNotesToo: manager.RefreshNoteList(); break;
    default: break;
    }
}

void CRZMainAlphaView::OnSpecialEvent(CRZSpecialEvent& event)
{
    if (event.m_specialKind == 1)
        CRZWindowManager::GetInstance().ConfirmExit(false);
    else if (event.m_specialKind == 2 || event.m_specialKind == 3)
        os::Post(m_hWnd, GetQuilForwardMessage());
}

void CRZMainAlphaView::OnRequestNewFriendEvent(CRZRequestNewFriendEvent& event)
{
    CRZWindowManager::GetInstance().ShowFriendRequest(event.m_record);
}

void CRZMainAlphaView::OnServerMessageEvent(CRZServerMessageEvent& event)
{
    const uint32_t kind = event.m_record.m_messageWord;
    if (kind >= 1 && kind <= 4)
        ShowBox(event.m_record.m_messageText);
}

void CRZMainAlphaView::OnCustomMessageEvent(CRZCustomMessageEvent& event)
{
    const uint32_t kind = event.m_record.m_messageWord;
    if (kind == 2 || kind == 3)
        ShowBox(event.m_record.m_messageText);
}

void CRZMainAlphaView::OnGuildOnlineInfoExEvent(CRZGuildOnlineInfoExEvent&)
{
    if (CRZMainPane* pane = m_pane.Get())
        pane->RebuildGuildTab(0);
}

void CRZMainAlphaView::OnFriendInfoChangedEvent(CRZFriendInfoChangedEvent& event)
{
    const CSkinRedrawBatch batch(&m_host);
    m_friends.ApplyFriendChange(event.m_friend);
}

void CRZMainAlphaView::OnNotifyEvent(CRZNotifyEvent& event)
{
    if (event.m_notifyKind == kNotifyAdToastCheck) {
        CheckAdToasts();
    } else if (event.m_notifyKind == kNotifyUndoMinimiseAll) {
        const uint32_t game = event.m_notifyCode;
        if (game != kRZMessengerGameCode && game != kRZProgramGameCode && game != kRZPortalSiteGameCode)
            ShowDesktop(false);
    }
}

void CRZMainAlphaView::OnCustomNotifyEvent(CRZCustomNotifyEvent& event)
{
    const CRZCustomNotifyRecord& notice = event.m_record;
    const uint32_t kind = notice.m_kind;
    if (kind != kNotifyClear && kind != kNotifyItem)
        return;
    if (GetOptionFlag(kOptionLevelUpSound))
        if (CRZSoundManager* sounds = CRZSoundManager::GetInstance())
            sounds->PlayByIndex(kRZSoundLevelUp);
    if (!GetOptionFlag(kOptionLevelUpMessage))
        return;
    // At most three lines; empty pieces (blank lines) are skipped.
    std::u16string lines[3];
    size_t count = 0;
    const std::u16string_view text(
        notice.m_notifyText, RZWideLength(notice.m_notifyText, std::size(notice.m_notifyText)));
    for (size_t at = 0; at <= text.size() && count < 3;) {
        const size_t end = std::min(text.find(u'\n', at), text.size());
        if (end > at)
            lines[count++] = std::u16string(text.substr(at, end - at));
        at = end + 1;
    }
    const uint32_t game = notice.m_gameCode;
    char16_t id[128];
    os::FormatTo(id, u"%s@%s", notice.m_senderId, GetGameShortName(game).c_str());
    ShowGameToast(kind == kNotifyClear ? kRZToastNoticeClear : kRZToastNoticeItem, id, lines[0].c_str(),
        lines[1].c_str(), lines[2].c_str(), GetGameToastImage(game), nullptr);
}

void CRZMainAlphaView::OnNoteInfoEvent(CRZNoteInfoEvent& event)
{
    const CRZNoteInfo2Record& note = event.m_record;
    CRZWindowManager& manager = CRZWindowManager::GetInstance();
    int soundOption = -1;
    const auto openOrBlink = [&](int openOption) {
        if (GetOptionFlag(openOption)) {
            manager.OpenRecvNote(note, 0);
        } else if (CRZMainPane* pane = m_pane.Get()) {
            pane->UpdateNoteButton();
            if (auto* button = pane->FindChild<CSkinButtonCtrl>(u"btn_msg"))
                button->SetToggled(CSkinButtonCtrl::Toggle::On, SkinPlayback::Loop);
        }
    };
    const RZNoteType type = AsNoteType(note.m_type);
    if (type == RZNoteType::Gift) {
        manager.StartMainBlink(kRZTrayBlinkGift);
        openOrBlink(kOptionGiftMessage);
        soundOption = kOptionGiftSound;
    } else if (type == RZNoteType::GameInvitation
        || (type == RZNoteType::GuildNotice
            && AsGuildNoticeType(note.m_subType) == RZGuildNoticeType::GuildWarInvitation)) {
        if (GetOptionInt(kOptionGameInviteReception) != 3
            && CRZGameDescriptorRegistry::GetInstance().HasGameInvite(note.m_sender.m_serial.GetLow()))
            manager.OpenInviteNote(note);
    } else if (type == RZNoteType::GuildChatInvitation) {
        manager.OpenInviteNote(note);
    } else {
        manager.StartMainBlink(kRZTrayBlinkNote);
        openOrBlink(kOptionNoteMessage);
        soundOption = kOptionNoteSound;
    }
    if (soundOption >= 0 && GetOptionFlag(soundOption))
        if (CRZSoundManager* sounds = CRZSoundManager::GetInstance())
            sounds->PlayByIndex(kRZSoundNote);
}

void CRZMainAlphaView::OnAttendanceEventEvent(CRZAttendanceEventEvent& event)
{
    if (event.m_attendanceWord == CRZAttendanceEventEvent::kStatisticsOn)
        SendUsageSnapshot();
}

void CRZMainAlphaView::SendUsageSnapshot()
{
    SetStatInfoEnabled(1);
    os::Rect main;
    GetLocalRect(main, kLocalRectMain);
    SendStatInfo(kStatMainPosition, kRZProgramGameCode, main.left, main.top);
    SendStatInfo(kStatListHeight, kRZProgramGameCode, GetLocalValue(), 0);
    SendStatInfo(kStatSortMode, kRZProgramGameCode, GetLocalInt(kLocalIntSortMode), 0);
    for (int i = 0; i < kOptionFlagCount; ++i)
        SendStatInfo(kStatOption, kRZProgramGameCode, i, GetOptionFlag(i) ? 1 : 0);
    for (int i = 0; i < kOptionIntCount; ++i)
        SendStatInfo(kStatOption, kRZProgramGameCode, kOptionFlagCount + i, GetOptionInt(i));
}

bool CRZMainAlphaView::MainWindowShows() const
{
    const os::WindowId frame = MainFrameWindow();
    return frame && os::IsWindowVisible(frame) && !os::IsMinimized(frame);
}

void CRZMainAlphaView::WaitForNewsAgain()
{
    if (std::exchange(m_newsWaitsForWindow, false) && m_newsPending)
        os::SetTimer(m_hWnd, kNewsTimer, kNewsWaitMs);
}

void CRZMainAlphaView::OpenNewsAfterLogin()
{
    if (!m_newsPending || !IsLoggedIn()) {
        m_newsPending = false;
        return;
    }
    // A main window kept in the tray (or minimised) at start has nothing for the news to
    // stand beside: it waits until the user first brings the window up.
    if (!MainWindowShows()) {
        m_newsWaitsForWindow = true;
        return;
    }
    m_newsPending = false;
    // Usually the hot clip chosen at login; when none suits the user, the event site's
    // page. A portal that could not be reached shows nothing.
    CRZWindowManager& manager = CRZWindowManager::GetInstance();
    if (!CRZHotClipManager::GetInstance().HasReadList())
        return;
    if (!manager.OpenNewsPopup(kRZHomePortalGameCode, 0, nullptr))
        manager.OpenNewsPopup(kRZHomePortalGameCode, 0, NewsEventPopupUrl().c_str());
}

void CRZMainAlphaView::OnLogReportSyncEvent(CRZLogReportSyncEvent& event)
{
    CRZCategoryLog::GetInstance().Dump(event.m_category, false);
}

void CRZMainAlphaView::OnCRChatRoomCreatedExEvent(CRZCRChatRoomCreatedExEvent& event)
{
    CRZWindowManager::GetInstance().OpenGuildChat(event.GetKey());
}

void CRZMainAlphaView::OnGSSessionCreatedEvent(CRZGSSessionCreatedEvent& event)
{
    CRZWindowManager& manager = CRZWindowManager::GetInstance();
    switch (event.m_info.m_sessionKind) {
    case RZSessionFileUpload: manager.OpenSendFile(std::make_unique<RZFileTransferRequest>(event.GetKey())); return;
    case RZSessionFileDownload: manager.OpenRecvFile(std::make_unique<RZFileTransferRequest>(event.GetKey())); return;
    case RZSessionChat: break;
    default: return;
    }
    CRZCategoryLog::GetInstance().Write(1, u"%s, CRZGSSessionCreatedEvent\r\n\tuSerialKey = %d\r\n\tbByMsgRecv = %d)",
        u"CRZMainAlphaView::OnGSSessionCreatedEvent", static_cast<int32_t>(event.GetKey()),
        static_cast<int32_t>(event.m_byMsgRecv));
    manager.OpenChat(event.GetKey(), event.m_byMsgRecv != 0);
}

void CRZMainAlphaView::RequestLogoutPage()
{
    m_logoutPage.Request();
}
