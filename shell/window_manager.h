#pragma once

// The window manager: frame threads register their frames through it (it places the
// chat-like ones), views of every thread open, place, hide and close windows through it,
// and the main thread asks it to bring the client forward when a second instance starts.
// The frames themselves are listed in the frame registry (frame_registry.h), the popup
// menus and the bubble belong to the shell services (shell_services.h).
//
// One lock guards the manager's flags and placement state; it is never held across a
// call out of the manager. A walk that sends messages to
// frames of other threads takes their window ids from the registry and sends without any
// lock held: the receiving thread unlists its frame when its loop ends, and its close and
// destroy handlers call back here.

#include "os/base/task.h"
#include "os/base/thread_annotations.h"
#include "os/sync/wait.h"
#include "os/ui/window.h"
#include "platform/lock.h"
#include "shell/frame_registry.h"
#include "shell/frame_requests.h"
#include "shell/frames.h"
#include "shell/portal_services.h"
#include "stream/value_types.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class CSkinCtrl;
class CRZUserRefRecord;
class CRZVirtualUserRecord;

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

// The two kinds of toast windows, each counted and stacked on its own.
enum class RZToastStack : int { kGame, kAd };

class CRZWindowManager final {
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
    // Asks the login window to close; once it has gone, the task runs on the window's
    // thread (posted there; at once when there is no login window). A task given before
    // the last one ran replaces it.
    void CloseLoginThen(os::WindowId window, os::Task then);
    // Lists the frame until the registration goes. A chat, guild chat, clan chat or note
    // window is placed first (the first of its kind where the last one was, the others
    // cascaded), and the last of its kind to leave stores its rectangle. A frame listed
    // while a close-all runs or once the run is ending is asked to close at once (extra
    // dialogs excepted).
    [[nodiscard]] CRZFrameRegistration Register(RZFrameList list, CRZFrame& frame);
    // The note box after creation: its stored rectangle, fitted into its monitor.
    void PlaceNoteBox(CRZNoteBoxFrame* frame);

    // Lookups.
    CRZMainFrame* GetMainFrame() const;
    bool IsExiting() const;
    int IsLoggingIn() const;
    // The game key the main window shows, from any thread (zeros without a main frame).
    void GetSelectedGameKey(uint32_t& word1, uint32_t& word2) const;
    // The window of the chat whose session's user key is this one; 0 when none.
    os::WindowId FindChatWindow(const CRZUserKey& key);
    // The window of the file transfer of that key and kind (any kind when anyKind is set).
    os::WindowId FindFileWindow(const CRZUserKey& key, bool anyKind, int kind);
    // The send window of a transfer with that user comes forward and takes the files;
    // false when there is none.
    bool AddFilesToSendWindow(const CRZUserKey& key, const std::vector<std::u16string>& files);
    // The frames, for their own threads and for tests (see CRZFrameRegistry).
    std::vector<CRZFrame*> FramesOf(RZFrameList list) const;
    CRZLoginFrame* GetLoginFrame() const;
    CRZNoteBoxFrame* GetNoteBoxFrame() const;
    CRZConfigFrame* GetConfigFrame() const;
    bool IsNoteBoxOpen() const;

    // The main frame.
    void RestoreMainFrame();
    // Hidden to the tray, or minimised (always, where no tray shows the program's icon).
    void HideMainFrame(bool toTray);
    void ApplyTopMost(bool on);
    void PostToMainFrameQuit();
    void StartMainBlink(int mode);
    // The main frame's WM_DESTROY: the auxiliary frames go, the login, note box and
    // settings frames are asked to close.
    void DestroyShellFrames();
    // A second instance started: the login view, else the settings, else the main view
    // comes forward.
    void BringForward();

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
    int32_t ShowModalBox(
        std::u16string_view text, int32_t kind, os::WindowId parent, int32_t width, int32_t height, int32_t tab = 0);
    int ShowSettings(int32_t tab);
    int ConfirmExit(bool immediate);
    // The exit asked from outside (the desktop's session ends, an interrupt): as the
    // user's exit, without the question. From any thread; when it comes before the main
    // frame exists, the main frame closes as soon as it is made.
    void EndRun();
    void ConfirmLogout();
    int CloseGuildChatsForGame(uint32_t gameCode);

    // The extra dialogs. The asking ones run as a modal box of kind 100 (see ShowModalBox)
    // and hand what the user chose to their callback, which runs on the asking thread
    // before they return, and only when the user confirmed.
    // Runs the dialog of the request and returns its answer (1 done, -1 cancelled, 0 when
    // no dialog could be shown). Once the dialog answered, `answered` runs here with the
    // answer and the request as the dialog left it.
    using ExtraAnswered = std::function<void(int32_t answer, RZExtraDialogRequest& request)>;
    int32_t RunExtraDialog(
        std::unique_ptr<RZExtraDialogRequest> request, os::WindowId parent, const ExtraAnswered& answered = {});
    int AskAddFriend(uint32_t gameCode, uint32_t characterKey, os::WindowId parent, const char16_t* presetId);
    int ShowFriendRequest(const CRZNewFriendRequestRecord& record);
    int AskAddGroup(uint32_t gameCode, uint32_t characterKey, os::WindowId parent);
    int AskRenameGroup(uint32_t categoryId, os::WindowId parent);
    // The friends whose serials `leaveOut` holds are not offered.
    bool AskSelectFriend(uint32_t gameCode, uint32_t characterKey, bool onlineOnly, os::WindowId parent,
        const std::function<void(std::vector<CRZFriendInfoRecord>)>& chosen, std::vector<uint64_t> leaveOut = {});
    // True when the report went out.
    bool AskAbuseReport(uint32_t reportKind, CRZAccuseRequestStrings strings, os::WindowId parent);
    int ShowAbout();
    bool AskSelectCharacter(os::WindowId parent, const std::function<void(const CRZUserRefRecord&)>& chosen);
    // The picker starts from `receivers` (the first ten).
    bool AskSelectReceivers(uint32_t gameCode, uint32_t characterKey, bool onlineOnly,
        std::vector<std::u16string> receivers, os::WindowId parent,
        const std::function<void(std::vector<std::u16string>)>& chosen);
    // The server picker of a game: its answer (-1 cancelled); when the user chose a server,
    // `chosen` takes its code.
    int32_t AskSelectServer(
        uint32_t gameCode, os::WindowId parent, const std::function<void(int32_t server)>& chosen = {});

    // News and profiles.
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
    // Places a chat-like window and counts it in its placement.
    void PlaceChatLike(RZFrameList list, os::WindowId window);
    // The last chat-like window of its kind left: its rectangle is stored.
    void ChatLikeLeft(RZFrameList list);
    // Sends WM_CLOSE to the window while a close-all runs or once the run is ending.
    void CloseIfClosingAll(os::WindowId window);
    // Posts WM_CLOSE to a single frame set once the run is ending.
    void CloseIfExiting(const CRZFrame* frame);
    void CloseOwned(RZFrameList list, os::WindowId owner);
    // Runs the box of the request on a thread of its own and waits for its answer (see
    // ShowModalBox).
    int32_t RunModalBox(const std::shared_ptr<RZModalBoxRequest>& request);
    // Posts the task waiting for the login window to go, if there is one.
    void RunAfterLogin();

    CRZFrameRegistry& m_frames { CRZFrameRegistry::GetInstance() };
    mutable os::Mutex m_lock; // never held across a call out of the manager
    std::shared_ptr<os::Event> m_closeAllEvent GUARDED_BY(m_lock);
    os::WindowId m_afterLoginWindow GUARDED_BY(m_lock) { 0 };
    os::Task m_afterLogin GUARDED_BY(m_lock);
    bool m_exiting GUARDED_BY(m_lock) { false };
    bool m_noteBoxOpen GUARDED_BY(m_lock) { false };
    std::atomic<int32_t> m_gameToasts { 0 };
    std::atomic<int32_t> m_adToasts { 0 };
    std::array<os::Point, 2> m_lastToastCorners GUARDED_BY(m_lock) {}; // by RZToastStack
    Placement m_chatPlacement GUARDED_BY(m_lock);
    Placement m_notePlacement GUARDED_BY(m_lock);
};
