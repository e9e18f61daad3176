#pragma once

// The view of the main window (thread "MainFrame UI"): it owns the main pane, receives
// the general messenger events of the core, every main command, the tray icon's mouse
// messages and the hand-over of a second program start, and carries the login
// lifecycle on the window side: what follows a successful authentication, a logout and
// a lost connection, and how the messenger login's failures are shown.

#include "client/event_handler.h"
#include "platform/category_log.h"
#include "shell/frame_views.h"
#include "skin/view.h"
#include "views/main/friend_model.h"
#include "views/main/logout_page.h"

#include <atomic>
#include <cstdint>

class CRZMainPane;

// The setting that names a descriptor for the main window's first picture after the
// first login (the start-up benchmark opens it): the monotonic clock's nanoseconds at
// that moment are written there as one line.
constexpr char kFirstPictureSetting[] = "ZQ_FIRST_PICTURE_FD";
// The same for the first picture once the friend list holds the friends of the login.
constexpr char kFilledListSetting[] = "ZQ_FILLED_LIST_FD";

class CRZMainAlphaView final : public CRZSkinFrameView<IRZMainView, CSkinAlphaView>,
                               public CRZMessengerEventHandler,
                               public CRZCategoryLogDumpCallback {
public:
    static constexpr uint32_t kTrayClickTimer = 100;
    // Waits after the messenger login for the hot clips before the news shows.
    static constexpr uint32_t kNewsTimer = 101;

    CRZMainAlphaView();
    ~CRZMainAlphaView() override;

    // The steps after a successful authentication; called on the login window's thread,
    // they run on the main frame's thread while the caller waits.
    void OnAuthLoginSucceeded();

    // IRZMainView.
    const CRZMainViewShared& GetShared() const override { return m_shared; }
    void StartTrayAnimation(int mode) override;
    void ShowMainWindow() override;
    void StartHideToTray() override;
    void StartHideAnimation() override;
    int32_t GetFriendListHeight() override;
    int32_t GetControlPanelHeight() override;
    void SetListUpward(bool on) override;
    void ResetAfterLogout() override;
    void ResetAfterDisconnect() override;

    // The pane's game key and the game it shows, on the main frame's thread only (Debug
    // builds check it); other threads read the shared copy.
    void GetSelectedGameKey(uint32_t& gameCode, uint32_t& characterKey);
    uint32_t GetCurrentGameCode();
    uint32_t GetLoginKey() const { return m_loginKey.load(); }
    uint32_t GetViewState() const { return m_viewState; }
    CRZMainPane* GetPane() const;
    const CRZFriendModel& GetFriendModel() const { return m_friends; }

    // The category log was dumped: the core hears of it.
    void OnCategoryLogDumped(uint16_t category) override;

    // Events.
    void OnMessengerReplyEvent(CRZMessengerReplyEvent& event) override;
    void OnAuthConnectionClosedEvent(CRZAuthConnectionClosedEvent& event) override;
    void OnMsgConnectionClosedEvent(CRZMsgConnectionClosedEvent& event) override;
    void OnRefreshEvent(CRZRefreshEvent& event) override;
    void OnSpecialEvent(CRZSpecialEvent& event) override;
    void OnRequestNewFriendEvent(CRZRequestNewFriendEvent& event) override;
    void OnServerMessageEvent(CRZServerMessageEvent& event) override;
    void OnCustomMessageEvent(CRZCustomMessageEvent& event) override;
    void OnGuildOnlineInfoExEvent(CRZGuildOnlineInfoExEvent& event) override;
    void OnFriendInfoChangedEvent(CRZFriendInfoChangedEvent& event) override;
    void OnNotifyEvent(CRZNotifyEvent& event) override;
    void OnCustomNotifyEvent(CRZCustomNotifyEvent& event) override;
    void OnNoteInfoEvent(CRZNoteInfoEvent& event) override;
    // An attendance of 0x10000 switches the usage statistics on and sends a snapshot of
    // the settings.
    void OnAttendanceEventEvent(CRZAttendanceEventEvent& event) override;
    void OnLogReportSyncEvent(CRZLogReportSyncEvent& event) override;
    void OnCRChatRoomCreatedExEvent(CRZCRChatRoomCreatedExEvent& event) override;
    void OnGSSessionCreatedEvent(CRZGSSessionCreatedEvent& event) override;

    // The text a messenger login result shows; null for success and for codes that show
    // nothing.
    static const char16_t* MessengerLoginFailureText(int32_t code);

protected:
    bool ProcessWindowMessage(os::WindowId window, uint32_t message, os::WParam wParam, os::LParam lParam,
        os::LResult& result, uint32_t mapId) override;
    os::LResult OnCreate(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled) override;
    os::LResult OnDestroy(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled) override;
    os::LResult OnPaint(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled) override;
    // A news popup that waited for the window opens once it shows.
    void OnFrameShown() override;
    // A window restored after the minimise button's fade shows its pane again.
    void OnFrameRestored() override;
    // After a picture reached the screen: tells the start-up probes (when they listen) of
    // the first logged-in picture and of the first one with a filled friend list.
    void TellPictures();
    os::LResult OnTimer(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled) override;
    os::LResult OnMainCommand(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled) override;

private:
    void OnTrayNotify(os::LParam mouseMessage);
    void OnQuilForward();
    void ShowBox(const char16_t* text, os::WindowId parent = 0);
    os::WindowId MainFrameWindow() const;
    void RequestLogoutPage();
    void CheckAdToasts();
    void SendUsageSnapshot();
    // Once per authentication, after the messenger login: the news popup, once the main
    // window shows.
    void OpenNewsAfterLogin();
    bool MainWindowShows() const;
    // The window came up: news that waited for it is looked at again.
    void WaitForNewsAgain();
    // The pane's refresh saw the core's status: the view state follows it, and a return
    // to online from busy, away or logged-in-elsewhere checks the advertising toasts.
    void OnPaneStatusSeen(uint32_t status);

    // Main commands (main_view_commands.cpp).
    void ProcessMyStatusCommand(uint32_t command);
    void ProcessFriendCommand(uint32_t command, os::LParam ticket);
    void ProcessGuildMemberCommand(uint32_t command, os::LParam ticket);
    void ProcessUserCommand(uint32_t command, os::LParam ticket);

    // The friends of the login; the pane and its friend list observe them.
    CRZFriendModel m_friends;
    // Follows the pane's game key.
    CRZMainViewShared m_shared;
    // The host owns the pane.
    SkinWeakPtr<CRZMainPane> m_pane;
    bool m_trayPressed { false };
    // Looks made since the click's time ran out at input not yet handed over.
    int m_trayClickWaits { 0 };
    uint32_t m_viewState { 0 };
    std::atomic<uint32_t> m_loginKey { 0 };
    // The first login was made and the window's first picture since then is to be told.
    bool m_loggedIn { false };
    bool m_firstPictureTold { false };
    bool m_filledListTold { false };
    // The news popup is still to open after this authentication's messenger login.
    bool m_newsPending { false };
    // It was due while the window was in the tray or minimised: it waits for the window.
    bool m_newsWaitsForWindow { false };
    CRZLogoutPage m_logoutPage;
};
