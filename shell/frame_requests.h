#pragma once

// Opening top-level windows: the frame types, the messages of the frame-thread manager
// and the requests that travel inside the opening task to the main thread and on to the
// new frame's thread.

#include "os/sync/wait.h"
#include "os/ui/messages.h"
#include "stream/records/category_records.h"
#include "stream/records/note_records.h"
#include "stream/records/user_records.h"

#include <atomic>
#include <concepts>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Thread message of the main thread (both parameters 0); frames are asked for by a task
// posted to it (PostOpenFrame).
constexpr uint32_t WM_RZ_CLOSEALLFRAMES = 0x44B;
// Window messages of the frames and views.
constexpr uint32_t WM_RZ_QUITMAINFRAME = 0x469;
constexpr uint32_t WM_RZ_MAINCOMMAND = 0x4F7; // wParam: the command; lParam: a message pool slot or 0
constexpr uint32_t WM_RZ_TRAYNOTIFY = 0x620;

// The kinds of top-level window, each on a thread of its own.
enum RZFrameType : uint32_t {
    RZFRAME_MAIN = 1,
    RZFRAME_LOGIN = 2,
    RZFRAME_NOTEBOX = 3,
    RZFRAME_CHAT = 4,
    RZFRAME_HTMLPOPUP = 5,
    RZFRAME_HTMLPOPUP_SYNC = 6,
    RZFRAME_MODAL = 7,
    RZFRAME_RECVNOTE = 8,
    RZFRAME_SENTNOTE = 9,
    RZFRAME_SENDNOTE = 10,
    RZFRAME_FORWARDNOTE = 11,
    RZFRAME_RECVFILE = 12,
    RZFRAME_SENDFILE = 13,
    RZFRAME_EXTRA = 14,
    RZFRAME_CONFIG = 15,
    RZFRAME_NEWS = 16,
    RZFRAME_INVITENOTE = 17,
    RZFRAME_GUILDCHAT = 18,
    RZFRAME_CLANCHAT = 19,
};
constexpr uint32_t kFrameTypeFirst = RZFRAME_MAIN;
constexpr uint32_t kFrameTypeLast = RZFRAME_CLANCHAT;

// What a caller that waits for a window gets back: the result is written once, then
// the event is set. Callers and frame threads share the request, so a caller that
// stops waiting never leaves a frame thread writing into a request that is gone.
class RZFrameAnswer {
public:
    RZFrameAnswer() = default;
    RZFrameAnswer(const RZFrameAnswer&) = delete;
    RZFrameAnswer& operator=(const RZFrameAnswer&) = delete;

    // The first call counts; later ones do nothing.
    void Answer(int32_t result);
    bool IsAnswered() const { return m_answered.load(); }
    int32_t Result() const { return m_result.load(); }
    os::Event& Done() { return m_done; }

private:
    std::atomic<bool> m_claimed { false };
    std::atomic<bool> m_answered { false };
    std::atomic<int32_t> m_result { 0 };
    os::Event m_done { false, false };
};

// Kinds of the modal box besides the message box kinds (1 notice, 2 question).
constexpr int32_t RZMODAL_NOTICE = 1;
constexpr int32_t RZMODAL_QUESTION = 2;
constexpr int32_t RZMODAL_EXTRA = 100;
constexpr int32_t RZMODAL_CONFIG = 101;

// The small dialogs of the main window (the extra view).
enum RZExtraDialogKind : uint32_t {
    RZEXTRA_ADDFRIEND = 1,
    RZEXTRA_FRIENDREQUEST = 2,
    RZEXTRA_ADDGROUP = 3,
    RZEXTRA_RENAMEGROUP = 4,
    RZEXTRA_SELECTFRIEND = 5,
    RZEXTRA_ABUSEREPORT = 6,
    RZEXTRA_ABOUT = 7,
    RZEXTRA_SELECTCHARACTER = 9,
    RZEXTRA_SELECTRECEIVERS = 10,
    RZEXTRA_SELECTSERVER = 11,
};

// What an abuse report names: who reports, whom, the evidence, the reported user's game
// and the reported item (a note's serial; 0 for a chat).
struct CRZAccuseRequestStrings {
    std::u16string reporterId;
    std::u16string reporterName;
    std::u16string reportedId;
    std::u16string reportedName;
    std::u16string evidence;
    uint32_t gameCode { 0 };
    uint32_t serial { 0 };
};

// What is reported (the report's kind as the core takes it).
constexpr uint32_t kRZReportNote = 4;
constexpr uint32_t kRZReportChat = 5;

// What an extra dialog is opened with: one type per kind (below), a value that the
// dialog's thread takes over. A dialog that answers with more than its number leaves
// that in its request; the window manager hands the request back to the asking thread
// once the dialog has answered, and the asker's callback reads it there. Nothing of the
// asker's is reached from the dialog's thread.
class RZExtraDialogRequest {
public:
    virtual ~RZExtraDialogRequest() = default;
    RZExtraDialogRequest(const RZExtraDialogRequest&) = delete;
    RZExtraDialogRequest& operator=(const RZExtraDialogRequest&) = delete;

    RZExtraDialogKind Kind() const { return m_kind; }
    // The request as the type of its kind; null when it is of another kind.
    template <class Request> Request* As() { return m_kind == Request::kKind ? static_cast<Request*>(this) : nullptr; }
    template <class Request> const Request* As() const
    {
        return m_kind == Request::kKind ? static_cast<const Request*>(this) : nullptr;
    }

protected:
    explicit RZExtraDialogRequest(RZExtraDialogKind kind)
        : m_kind(kind)
    {
    }
    RZExtraDialogRequest(RZExtraDialogRequest&&) = default;
    RZExtraDialogRequest& operator=(RZExtraDialogRequest&&) = default;

private:
    RZExtraDialogKind m_kind;
};

template <RZExtraDialogKind DialogKind> struct RZExtraDialogOf : RZExtraDialogRequest {
    static constexpr RZExtraDialogKind kKind = DialogKind;
    RZExtraDialogOf()
        : RZExtraDialogRequest(DialogKind)
    {
    }
};

// Asks a user of the game key to become a friend; the id may come preset.
struct RZAddFriendRequest final : RZExtraDialogOf<RZEXTRA_ADDFRIEND> {
    uint32_t gameCode { 0 };
    uint32_t characterKey { 0 };
    char16_t presetId[32] {}; // as long as a login id
};

// A friend request that arrived: accept or reject.
struct RZConfirmFriendRequest final : RZExtraDialogOf<RZEXTRA_FRIENDREQUEST> {
    CRZNewFriendRequestRecord record;
};

// The name of a new friend group of the game key.
struct RZAddGroupRequest final : RZExtraDialogOf<RZEXTRA_ADDGROUP> {
    uint32_t gameCode { 0 };
    uint32_t characterKey { 0 };
};

// The new name of a friend group.
struct RZRenameGroupRequest final : RZExtraDialogOf<RZEXTRA_RENAMEGROUP> {
    uint32_t categoryId { 0 };
};

// Friends of the game key to choose; `chosen` holds them once the user confirmed.
struct RZSelectFriendRequest final : RZExtraDialogOf<RZEXTRA_SELECTFRIEND> {
    uint32_t gameCode { 0 };
    uint32_t characterKey { 0 };
    bool onlineOnly { false };
    std::vector<uint64_t> leaveOut; // the serials of friends not offered (a chat's members)
    std::vector<CRZFriendInfoRecord> chosen;
};

// The report form of a note or a chat (kRZReportNote, kRZReportChat).
struct RZAbuseReportRequest final : RZExtraDialogOf<RZEXTRA_ABUSEREPORT> {
    uint32_t reportKind { 0 };
    CRZAccuseRequestStrings strings;
};

struct RZAboutRequest final : RZExtraDialogOf<RZEXTRA_ABOUT> { };

// One of the user's own characters; `chosen` follows the user's choice.
struct RZSelectCharacterRequest final : RZExtraDialogOf<RZEXTRA_SELECTCHARACTER> {
    CRZUserRefRecord chosen;
};

// The receivers of a note among the friends and guild members of the game key: the
// dialog starts from `receivers` and, once the user confirmed, leaves its list there.
struct RZSelectReceiversRequest final : RZExtraDialogOf<RZEXTRA_SELECTRECEIVERS> {
    uint32_t gameCode { 0 };
    uint32_t characterKey { 0 };
    bool onlineOnly { false };
    std::vector<std::u16string> receivers;
};

// The server of a game about to start; `server` is the chosen server's code (-1 none).
struct RZSelectServerRequest final : RZExtraDialogOf<RZEXTRA_SELECTSERVER> {
    uint32_t gameCode { 0 };
    int32_t server { -1 };
};

// A modal box: a message box (kinds 1 and 2), an extra dialog (100) or the settings
// (101). The asking thread waits for the answer while the box runs on its own thread.
struct RZModalBoxRequest : RZFrameAnswer {
    std::u16string text;
    int32_t kind { 0 };
    int32_t width { -1 }; // -1 and -1: the message box sizes itself to its text
    int32_t height { -1 };
    os::WindowId parent { 0 }; // disabled while the box runs; owner of message boxes and extra dialogs
    int32_t tab { 0 }; // kind 101
    // Kind 100: the dialog's thread reads and fills it while the dialog runs; the asking
    // thread takes it back once the box has answered.
    std::unique_ptr<RZExtraDialogRequest> extra;
};

// The synchronous HTML popup: the dialog answers it, or its thread answers 0 when the
// window goes without answering.
struct RZHtmlPopupSyncRequest : RZFrameAnswer {
    int32_t width { 0 };
    int32_t height { 0 };
};

struct RZHtmlPopupRequest {
    char16_t title[1024] {};
    char16_t url[1024] {};
    int32_t width { 0 };
    int32_t height { 0 };
    int32_t scroll { 0 };
    int32_t lastWord { 0 };
};

struct RZNewsPopupRequest {
    int32_t value1 { 0 };
    int32_t value2 { 0 };
    std::u16string closeLog;
    std::u16string pauseLog;
    char16_t url[1024] {};
};

struct RZSendNoteRequest {
    uint32_t gameCode { 0 };
    uint32_t count { 0 };
    char16_t sender[64] {};
    char16_t receiver[64] {};
};

// The received, sent, forwarded and invitation notes: a copy of the note, and for a
// received note its index.
struct RZNoteRequest {
    CRZNoteInfo2Record note;
    int32_t index { 0 };
};

struct RZChatRequest {
    uint32_t serialKey { 0 };
    uint32_t minimised { 0 };
};

struct RZGuildChatRequest {
    uint32_t roomKey { 0 };
};

struct RZClanChatRequest {
    uint32_t keyLow { 0 };
    uint32_t keyHigh { 0 };
};

// The file transfer windows' request: the session the window shows. The transfer view
// owns it once the window is built (and may derive its own request from this one).
class RZFileTransferRequest {
public:
    explicit RZFileTransferRequest(uint32_t sessionKey = 0)
        : serialKey(sessionKey)
    {
    }
    virtual ~RZFileTransferRequest() = default;

    uint32_t serialKey { 0 };
};

// What a frame is opened with: nothing, a plain value (the login window's), a request
// that the frame thread takes over, or one that it shares with a caller waiting for the
// answer. Move-only: it travels inside the task that opens the frame, and one destroyed
// before its frame thread took it (the main thread went, no thread could be started)
// frees what it owns and answers a waiting caller 0 ("failed").
class RZFrameRequest {
public:
    RZFrameRequest() = default;
    explicit RZFrameRequest(uint32_t value)
        : m_value(value)
    {
    }
    template <class Request>
    RZFrameRequest(std::unique_ptr<Request> request) // NOLINT(google-explicit-constructor): a request is one
        : m_held(request ? std::make_unique<Owned<Request>>(std::move(request)) : nullptr)
    {
    }
    template <std::derived_from<RZFrameAnswer> Request>
    RZFrameRequest(std::shared_ptr<Request> request) // NOLINT(google-explicit-constructor)
        : m_held(request ? std::make_unique<Shared<Request>>(std::move(request)) : nullptr)
    {
    }
    RZFrameRequest(RZFrameRequest&&) noexcept = default;
    RZFrameRequest& operator=(RZFrameRequest&&) noexcept = default;
    RZFrameRequest(const RZFrameRequest&) = delete;
    RZFrameRequest& operator=(const RZFrameRequest&) = delete;

    uint32_t Value() const { return m_value; }
    // The request, when it is one of this type and not taken yet; null otherwise.
    template <class Request> std::unique_ptr<Request> TakeOwned()
    {
        auto* owned = dynamic_cast<Owned<Request>*>(m_held.get());
        return owned ? std::move(owned->request) : nullptr;
    }
    template <class Request> std::shared_ptr<Request> TakeShared()
    {
        auto* shared = dynamic_cast<Shared<Request>*>(m_held.get());
        return shared ? std::move(shared->request) : nullptr;
    }

private:
    struct Held {
        virtual ~Held() = default;
    };
    template <class Request> struct Owned final : Held {
        explicit Owned(std::unique_ptr<Request> given)
            : request(std::move(given))
        {
        }
        std::unique_ptr<Request> request;
    };
    template <class Request> struct Shared final : Held {
        explicit Shared(std::shared_ptr<Request> given)
            : request(std::move(given))
        {
        }
        ~Shared() override
        {
            if (request)
                request->Answer(0);
        }
        std::shared_ptr<Request> request;
    };

    uint32_t m_value { 0 };
    std::unique_ptr<Held> m_held;
};

// The thread that every frame is asked of: the one running the frame-thread manager (0
// while none runs).
void SetMainThreadId(uint32_t threadId);
uint32_t GetMainThreadId();

// Asks the main thread for a frame of the type: posts it the task that opens the frame,
// carrying the request. False when no main thread runs (the request is then destroyed).
bool PostOpenFrame(RZFrameType type, RZFrameRequest request = {});
