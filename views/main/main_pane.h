#pragma once

// The pane of the main window ("main_pane"): the user's own line, the game's home page,
// the note and information buttons, the online-friend count, the play or login button,
// the tray icon and its animations, the main and tray menus, the keys of the window, and
// the look of each login state. It lives on the main frame's thread.

#include "os/gfx/bitmap.h"
#include "skin/pane.h"
#include "stream/records/category_records.h"
#include "stream/records/user_records.h"
#include "views/main/friend_list_pane.h"
#include "views/main/friend_model.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class CRZFriendListPane;
class CRZGameSelectCtrl;
class CRZMyStatusCtrl;

// The tray icon's resources: one per own status, and four rows of notice animation.
enum RZTrayIconId : uint32_t {
    kTrayIconAway = 206,
    kTrayIconBusy = 207,
    kTrayIconOffline = 208,
    kTrayIconOnline = 209,
};
constexpr uint32_t kTrayIconUid = 100;
constexpr int kTrayAnimationModes = 4;
constexpr int kTrayAnimationFrames = 14;
// The icon of each animation frame, by mode.
extern const uint32_t kTrayAnimation[kTrayAnimationModes][kTrayAnimationFrames];
// The tray icon of an own status.
uint32_t TrayIconOfStatus(uint32_t status);

// The pane's timers (their user values).
enum RZMainPaneTimer : uint32_t {
    kTimerRefresh = 102,
    kTimerTrayAnimation = 103,
    kTimerCountOnline = 104,
    kTimerReleaseMemory = 105,
};

// What a refresh does beside the look of the login state: the friend list built again
// (and the online count read again), and the pane painted again.
enum class RZListRebuild { Keep, Rebuild };
enum class RZPaneRepaint { Skip, Invalidate };

// The pane shows the friend model's online count and announces its friends' changes
// (sounds and game toasts).
class CRZMainPane : public CSkinPane, public CRZFriendModelObserver {
public:
    // Friend toasts of logins and game starts stay quiet this long after the login.
    static constexpr uint32_t kQuietAfterLoginMs = 10'000;
    // How far the friend list's card reaches under the pane's (their shadows overlap and
    // the two cards stand a few pixels apart).
    static constexpr int32_t kListOverlap = 26;
    // The online count's digit images, most significant first; the first two show only
    // for counts of 1,000 and more.
    static constexpr const char16_t* kCountDigits[]
        = { u"img_num_tk", u"img_num_k", u"img_num1", u"img_num2", u"img_num3" };
    static constexpr uint32_t kMaxOnlineCount = 99'999;
    static constexpr int32_t kOnlineMarkGap = 18;
    static constexpr int32_t kControlBarHeight = 40;
    // A read of the friend list this large leaves that many freed copies behind: the
    // memory goes back to the system as soon as the pane is idle after it (its timer
    // waits until nothing else is queued).
    static constexpr size_t kLargeFriendList = 10'000;
    static constexpr uint32_t kReleaseMemoryDelayMs = 100;

    explicit CRZMainPane(CRZFriendModel* friends = nullptr);
    ~CRZMainPane() override;

    void OnAttach(CSkinElement* element) override;
    void OnDestroy() override;
    void OnTimer(uint32_t timerId, uint32_t userValue) override;
    void OnMouseRButtonUp(uint32_t keys, int32_t x, int32_t y) override;
    void OnKeyDown(uint32_t virtualKey, uint32_t repeat, uint32_t scanCode, int extended, int previous) override;
    void OnMenuPopup(uint32_t menuId, CSkinPopupMenu* menu) override;
    void OnNotify(uint32_t code, CSkinCtrl* sender, uintptr_t value) override;

    // The look of the current login state.
    void Refresh(RZListRebuild rebuild, RZPaneRepaint repaint);
    void StartLoginTimers();
    void UpdateNoteButton();
    void ShowServerAddress();
    void ResetGameSelector(bool toPortal);
    // The sign-on of a start with "-domain:" on the command line: the value after it
    // authenticates (as a ticket); the result, nothing without one. A refused sign-on is
    // told in a box before the login window opens after start-up.
    std::optional<uint32_t> LoginWithDomainArgument(std::u16string_view commandLine);
    // The refresh of a logged-in state saw the core's own status (the main view's state
    // follows it).
    void SetStatusSeenHandler(std::function<void(uint32_t)> handler) { m_statusSeen = std::move(handler); }
    // Told the game key (game code, character key) each time the pane sets it.
    void SetGameKeyHandler(std::function<void(uint32_t, uint32_t)> handler) { m_gameKeyChanged = std::move(handler); }
    // The friend model: a friend's change announces itself, the count shows.
    void OnFriendChanged(const RZFriendChange& change) override;
    void OnOnlineCountChanged(uint32_t count) override;
    void OnFriendListRead(size_t records) override;
    // Whether memory is to be given back (a large read of the friend list came).
    bool IsMemoryReleaseDue() const { return m_releaseTimer != 0; }
    void ShowFriendList(SkinVisibility visibility, RZListSlide slide);
    void RebuildGuildTab(int value);
    void SelectCharacter(uint32_t gameCode, uint32_t characterKey);
    void SelectGuild(uint64_t guildKey);
    void SetOnlineCount(uint32_t count);

    // Tray: add (true) or delete the icon; its picture; the notice animation (modes 0 to 3,
    // others ignored).
    void AddTrayIcon(bool add);
    void SetTrayIcon(uint32_t iconId);
    void StartTrayAnimation(int mode);
    uint32_t GetTrayIconId() const { return m_trayIconId; }
    int GetTrayAnimationMode() const { return m_animMode; }
    bool IsTrayAnimating() const { return m_animTimer != 0; }

    // Accessors for the main view. The current game is the game selector's (the portal
    // without one).
    uint32_t GetCurrentGameCode() const;
    CRZGameSelectCtrl* GetGameSelector() const { return m_selector; }
    void GetSelectedGameKey(uint32_t& gameCode, uint32_t& characterKey) const;
    int32_t GetFriendListHeight() const;
    int32_t GetControlPanelHeight() const;
    void SetListUpward(bool on);
    // Where the friend list's top stands when it opens downward.
    int32_t GetListTop() const { return m_windowHeight - kListOverlap; }
    CRZFriendListPane* GetFriendList() const { return m_friendList; }
    void SetHideToTray(bool toTray) { m_hideToTray = toTray; }
    bool GetHideToTray() const { return m_hideToTray; }
    void ClearShowFriendListFlag() { m_showFriendListAfterLogin = false; }
    bool GetShowFriendListFlag() const { return m_showFriendListAfterLogin; }
    void ForgetChoices();
    uint32_t GetOnlineCount() const { return m_onlineCount; }
    const std::u16string& GetCharacterName() const { return m_characterName; }
    CRZMyStatusCtrl* GetMyStatus() const;

private:
    // The sounds and game toasts of one friend's change, each kind at most once.
    void AnnounceFriendChange(const RZFriendChange& change);
    void OpenLogin();
    // One game on or back in the selector, animated unless the no-animation option is on.
    void MoveGameSelector(bool backward);
    // The previous and next games' names on the control bar's "btn_left" and "btn_right".
    void ShowNeighbourGames();
    void Play();
    void OpenGameHome();
    void ShowInfo();
    void ToggleFriendList();
    // The window's height for the friend list (shown or not, upward or downward): an open
    // list stays on the screen, the window moved back from the edge it opens towards, and
    // back where it was once the list closes.
    void FitToFriendList();
    void HideWithAnimation(bool toTray);
    void ShowMaintenanceBox();
    void SetShown(const char16_t* name, bool shown);
    void SetGameHomeText(uint32_t gameCode);
    // The notice panel: the status line (empty: none) among the game's notices, the next
    // one sliding in.
    void ShowNotices(uint32_t gameCode, const char16_t* status);
    // One step of the tray's notice animation; the last one ends it on the own status.
    void StepTrayAnimation(uint32_t timerId);
    std::shared_ptr<const os::Bitmap> TrayPicture(uint32_t iconId);
    os::WindowId ViewWindow() const;
    void TellDomainFailureThenOpenLogin(uint32_t result);
    void SetSelectedGameKey(uint32_t gameCode, uint32_t characterKey);

    std::function<void(uint32_t)> m_statusSeen;
    std::function<void(uint32_t, uint32_t)> m_gameKeyChanged;
    uint32_t m_selectedGame { 0 };
    uint32_t m_selectedCharacter { 0 };
    uint32_t m_onlineCount { 0 };
    uint32_t m_trayIconId { kTrayIconOffline };
    bool m_trayAdded { false };
    std::u16string m_characterName;
    bool m_hideToTray { true };
    bool m_openLoginOnce { true };
    uint32_t m_domainFailure { 0 }; // the refused sign-on's result, until it is told
    uint32_t m_loginTick { 0 };
    bool m_showFriendListAfterLogin { false };
    // A child of the pane, built from "friendlist".
    CRZFriendListPane* m_friendList { nullptr };
    // Where the control panel stood before the open list moved the window off a screen
    // edge, and where the list left it: the window goes back when the list closes, unless
    // it was moved meanwhile.
    struct ListShift {
        os::Point before;
        os::Point after;
    };
    std::optional<ListShift> m_listShift;
    // A child of the pane ("game_select"), null when the template has none.
    CRZGameSelectCtrl* m_selector { nullptr };
    uint32_t m_animTimer { 0 };
    uint32_t m_releaseTimer { 0 };
    int m_animFrame { 0 };
    int m_animMode { 0 };
    std::map<uint32_t, uint32_t> m_characterPerGame;
    std::map<uint32_t, std::shared_ptr<const os::Bitmap>> m_trayPictures;
};
