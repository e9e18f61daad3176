#pragma once

// The process-wide registry of the top-level frames: frame threads register and
// unregister their frames here, views of every thread find, open, place, hide and close
// windows through it, and the main thread asks it to bring the client forward when a
// second instance starts.
//
// One lock guards the single-frame pointers, the lists, the flags and the placement
// state. A walk that sends messages to frames of other threads copies the window handles
// under the lock and sends after releasing it: the receiving thread unregisters its frame
// (taking the lock) when its loop ends, and its close and destroy handlers call back here.

#include "os/sync/wait.h"
#include "os/ui/window.h"
#include "platform/lock.h"
#include "shell/frame_requests.h"
#include "shell/frames.h"
#include "shell/portal_services.h"
#include "stream/value_types.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class CSkinCtrl;
class CRZUserRefRecord;
class CRZVirtualUserRecord;

// The frame lists, in the manager's order.
enum RZFrameList : int {
    kChatFrames,
    kGuildChatFrames,
    kClanChatFrames,
    kFileFrames,
    kNoteFrames,
    kInviteFrames,
    kExtraFrames,
    kMessageBoxFrames,
    kNewsFrames,
    kHtmlPopupFrames,
    kFrameListCount
};

// The registry values of the saved window positions (16 bytes: left, top, right, bottom).
constexpr char16_t kWindowPosKey[] = u"Software\\Zelvo\\ZelvoQuil";
constexpr char16_t kChatWindowPosValue[] = u"ChatWindowPos";
constexpr char16_t kNoteWindowPosValue[] = u"NoteWindowPos";
constexpr int kCascadeStep = 32;
constexpr int kChatMinWidth = 350;
constexpr int kChatMinHeight = 350;
constexpr int kNoteMinWidth = 360;
constexpr int kNoteMinHeight = 249;
constexpr int kNoteBoxMinWidth = 750;
constexpr int kNoteBoxMinHeight = 450;
// How long a close-all waits for a login in progress to finish.
constexpr uint32_t kLoginFinishWaitMs = 8000;

// Enlarges the rectangle to the minimum size, then (fit 0) moves it to the screen origin
// unless it lies wholly on its monitor, or (fit 1) shrinks it to the monitor and shifts
// it inside. True when the rectangle changed.
bool ClampToWorkArea(int minWidth, int minHeight, os::Rect& rect, int fit);

// Where a popup menu of that size opens at the screen point: to the right of and below
// the point, or to its left or above it where it would reach the far edge of the monitor
// the point lies on.
os::Point PlacePopupMenu(os::Point point, int width, int height);

// The two kinds of toast windows, each counted and stacked on its own.
enum class RZToastStack : int { kGame, kAd };

class CRZWindowManagerBase {
public:
    virtual ~CRZWindowManagerBase() = default;
    virtual CRZMainFrame* GetMainFrame() const = 0;
};

class CRZWindowManager final : public CRZWindowManagerBase {
public:
    // Made on first use and kept for the life of the process.
    static CRZWindowManager& GetInstance();
    // Forgets every frame, flag and placement state, for a new run of the frame-thread
    // manager. Only while no frame thread runs.
    void Reset();

    // Registration, each on the frame's own thread.
    // Stores the main frame and makes the popup-menu frames and the bubble frame on its
    // thread; false when the bubble frame could not be made.
    bool SetMainFrame(CRZMainFrame* frame);
    // The main frame's thread, once its loop has ended.
    void ForgetMainFrame(CRZMainFrame* frame);
    void SetLoginFrame(CRZLoginFrame* frame);
    void SetNoteBoxFrame(CRZNoteBoxFrame* frame);
    void SetConfigFrame(CRZConfigFrame* frame);
    // forget: the frame's WM_DESTROY forgets it; else WM_CLOSE is posted to it.
    void CloseLogin(bool forget);
    void CloseNoteBox(bool forget);
    void CloseSettings(bool forget);
    void RegisterChat(CRZFrame* frame);
    void RegisterGuildChat(CRZFrame* frame);
    void RegisterClanChat(CRZFrame* frame);
    void RegisterNote(CRZFrame* frame);
    // The invitation, file transfer, extra dialog, message box, news and HTML popup lists.
    void RegisterFrame(RZFrameList list, CRZFrame* frame);
    void UnregisterChat(CRZFrame* frame);
    void UnregisterGuildChat(CRZFrame* frame);
    void UnregisterClanChat(CRZFrame* frame);
    void UnregisterNote(CRZFrame* frame);
    void UnregisterFrame(RZFrameList list, CRZFrame* frame);
    void UnregisterNoteBox(CRZFrame*) { }
    // The note box after creation: its stored rectangle, fitted into its monitor.
    void PlaceNoteBox(CRZNoteBoxFrame* frame);

    // Lookups.
    CRZMainFrame* GetMainFrame() const override;
    bool IsExiting() const;
    bool IsBubbleVisible() const;
    int IsLoggingIn() const;
    void GetSelectedGameKey(uint32_t& word1, uint32_t& word2) const;
    // The chat frame whose session's user key is this one; null when none.
    CRZFrame* FindChatFrame(const CRZUserKey& key);
    // The file frame of that key and kind (any kind when anyKind is set).
    CRZFileFrame* FindFileFrame(const CRZUserKey& key, bool anyKind, int kind);
    // Frames open in a list (a copy).
    std::vector<CRZFrame*> FramesOf(RZFrameList list) const;
    CRZLoginFrame* GetLoginFrame() const;
    CRZNoteBoxFrame* GetNoteBoxFrame() const;
    CRZConfigFrame* GetConfigFrame() const;
    CRZPopupMenuFrame* GetPopupMenuFrame(int index) const;
    CRZBubbleFrame* GetBubbleFrame() const;
    bool IsNoteBoxOpen() const;

    // The main frame.
    void RestoreMainFrame();
    void HideMainFrame(bool toTray);
    void ApplyTopMost(bool on);
    void PostToMainFrameQuit();
    void StartMainBlink(int mode);
    // A command chosen in a popup menu: WM_RZ_MAINCOMMAND to the main view, its data in
    // a slot of the message pool (lParam 0 without data).
    void PostMainCommand(uint32_t command, std::span<const uint8_t> data);
    // The main frame's WM_DESTROY: the auxiliary frames go, the login, note box and
    // settings frames are asked to close.
    void DestroyShellFrames();
    // A second instance started: the login view, else the settings, else the main view
    // comes forward.
    void BringForward();

    // Popup menus and the bubble, on the main frame's thread (the bubble also from the
    // hosts of other threads, which it runs on the main frame's thread for).
    int ShowPopupMenu(uint32_t menuId, CSkinCtrl* owner, int32_t x, int32_t y, bool screen);
    void HidePopupMenus();
    void HideBubble();
    int ShowBubble(std::u16string_view text, int32_t x, int32_t y, os::WindowId insertAfter);

    // Closing.
    void CloseChildFrames(os::WindowId window);
    void CloseChat(const CRZUserKey& key);
    void CloseFileFrames(const CRZUserKey& key);
    // Logout and exit, on the main frame's thread: closes every frame but the main one and
    // returns once their threads have ended. True when its event was closed.
    bool CloseAllFrames();
    // The main thread: only the main frame's thread is left.
    void SignalAllClosed();
    bool IsClosingAll() const;

    // Openers that post (window_manager_openers.cpp). Each returns 1 unless said otherwise.
    int OpenChat(uint32_t serialKey, bool minimised);
    int OpenGuildChat(uint32_t roomKey);
    int OpenClanChat(uint32_t keyLow, uint32_t keyHigh);
    int OpenNoteBox();
    int OpenLogin(uint32_t value);
    int OpenRecvFile(std::unique_ptr<RZFileTransferRequest> request);
    int OpenSendFile(std::unique_ptr<RZFileTransferRequest> request);
    int OpenSendNote(uint32_t gameCode, uint32_t count, const char16_t* name);
    int OpenSendNoteTo(uint32_t gameCode, const char16_t* senderName, const char16_t* receiverName);
    int OpenNote(const CRZNoteInfo2Record& note);
    int OpenForwardNote(const CRZNoteInfo2Record& note);
    int OpenInviteNote(const CRZNoteInfo2Record& note); // 0
    int OpenRecvNote(const CRZNoteInfo2Record& note, int32_t index);
    int ShowHtmlPopup(
        const char16_t* title, const char16_t* url, int32_t width, int32_t height, int32_t scroll, int32_t lastWord);
    // Waits (serving sends) for the popup's answer.
    int32_t ShowHtmlPopupSync(int32_t width, int32_t height);

    // Settings and questions.
    // Runs a modal box on a thread of its own; the calling thread keeps painting and
    // handling its timers, core events, main commands and tray notices meanwhile.
    int32_t ShowModalBox(std::u16string_view text, int32_t kind, os::WindowId parent, int32_t width, int32_t height,
        std::unique_ptr<RZExtraDialogRequest> extra = nullptr, int32_t tab = 0);
    int ShowSettings(int32_t tab);
    int ConfirmExit(bool immediate);
    // The exit asked from outside (the desktop's session ends, an interrupt): as the
    // user's exit, without the question. From any thread; when it comes before the main
    // frame exists, the main frame closes as soon as it is made.
    void EndRun();
    void ConfirmLogout();
    int CloseGuildChatsForGame(uint32_t gameCode);

    // The extra dialogs.
    int AskAddFriend(uintptr_t record, uintptr_t value, os::WindowId parent, const char16_t* text);
    int ShowFriendRequest(const CRZNewFriendRequestRecord& record);
    int AskAddGroup(uintptr_t word1, uintptr_t word2, os::WindowId parent);
    int AskRenameGroup(uintptr_t group, os::WindowId parent);
    bool AskSelectFriend(uintptr_t word1, uintptr_t word2, uintptr_t data, uintptr_t t1, os::WindowId parent);
    bool AskAbuseReport(uintptr_t value, uintptr_t data, os::WindowId parent);
    int ShowAbout();
    bool AskSelectCharacter(uintptr_t data, os::WindowId parent);
    bool AskSelectReceivers(uintptr_t word1, uintptr_t word2, uintptr_t data, uintptr_t t1, os::WindowId parent);
    // The server picker of a game: its answer (-1 cancelled), and in `server` (when given)
    // the code of the server the user chose.
    int32_t AskSelectServer(uintptr_t value, os::WindowId parent, int32_t* server = nullptr);

    // Toasts and news.
    // Queues a game toast (the name line, lines 1 to 3, the game's and the event's
    // shared images); the toast takes the data over. Nothing while a full-screen program
    // is in front.
    int ShowGameToast(int32_t kind, const char16_t* name, const char16_t* line1, const char16_t* line2,
        const char16_t* line3, CSkinCtrl* gameImage, CSkinCtrl* eventImage, RZGameToastData data = {});
    int ShowAdToast(int32_t kind, uintptr_t imageRecord, uint32_t delayMs, const char16_t* link, const char16_t* text,
        int32_t value);
    int OpenNewsPopup(int32_t value1, int32_t value2, const char16_t* url);
    int OpenGameProfile(uint32_t gameCode, const char16_t* unused, const char16_t* id, int32_t value);
    int OpenGameProfileOf(const CRZVirtualUserRecord& user);
    int OpenGuildProfile(uint32_t gameCode, uint32_t guildKeyLow, uint32_t guildKeyHigh, uint32_t memberKeyLow,
        uint32_t memberKeyHigh, const char16_t* characterName);

    // The note box's view, on the caller's thread.
    void RefreshNoteList();
    void RefreshRejectList();
    void SetNoteBoxFilter(uint32_t gameCode);

    // The toast windows' counts and the corner of the last toast of each kind.
    std::atomic<int32_t>& OpenGameToasts() { return m_gameToasts; }
    std::atomic<int32_t>& OpenAdToasts() { return m_adToasts; }
    std::atomic<int32_t>& OpenToasts(RZToastStack stack)
    {
        return stack == RZToastStack::kGame ? m_gameToasts : m_adToasts;
    }
    void SetLastToastCorner(RZToastStack stack, os::Point corner);
    os::Point GetLastToastCorner(RZToastStack stack) const;

private:
    CRZWindowManager() = default;

    struct Placement {
        int count { 0 };
        os::Point cascade;
        os::Rect lastStored;
    };
    void RegisterChatLike(RZFrameList list, CRZFrame* frame, bool appendAfterCloseCheck);
    void UnregisterChatLike(RZFrameList list, CRZFrame* frame);
    // Sends WM_CLOSE to the frame while a close-all runs.
    void CloseIfClosingAll(CRZFrame* frame);
    bool IsListedLocked(RZFrameList list, const CRZFrame* frame) const;
    // Any frame of these lists is open.
    bool AnyOpen(std::initializer_list<RZFrameList> lists) const;
    bool IsEnabledWindow(os::WindowId window) const;
    void CloseOwned(RZFrameList list, os::WindowId owner);

    mutable CSLock m_lock;
    CRZMainFrame* m_mainFrame { nullptr };
    std::unique_ptr<CRZPopupMenuFrame> m_popupMenus[2];
    std::unique_ptr<CRZBubbleFrame> m_bubble;
    CRZLoginFrame* m_loginFrame { nullptr };
    CRZNoteBoxFrame* m_noteBoxFrame { nullptr };
    CRZConfigFrame* m_configFrame { nullptr };
    std::array<std::vector<CRZFrame*>, kFrameListCount> m_lists;
    std::shared_ptr<os::Event> m_closeAllEvent;
    bool m_exiting { false };
    bool m_mainRaisedForMenu { false };
    bool m_noteBoxOpen { false };
    std::atomic<int32_t> m_gameToasts { 0 };
    std::atomic<int32_t> m_adToasts { 0 };
    std::array<os::Point, 2> m_lastToastCorners {}; // by RZToastStack
    Placement m_chatPlacement;
    Placement m_notePlacement;
};
