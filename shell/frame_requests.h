#pragma once

// Opening top-level windows: the frame types, the messages of the frame-thread manager
// and the requests that travel with WM_RZ_OPENFRAME to the main thread and on to the
// new frame's thread.

#include "os/sync/wait.h"
#include "os/ui/messages.h"
#include "stream/records/category_records.h"
#include "stream/records/note_records.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

// Thread messages of the main thread (wParam the frame type, lParam the request).
constexpr uint32_t WM_RZ_OPENFRAME = 0x441;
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

// What an extra dialog is opened with; whatever its opener does not set is 0.
struct RZExtraDialogRequest {
    uint32_t kind { 0 };
    uintptr_t word1 { 0 }; // a record pointer for the add-friend dialog
    uintptr_t word2 { 0 };
    CRZNewFriendRequestRecord record;
    uintptr_t trailing[4] {}; // t1 to t4
};

// What an abuse report names (AskAbuseReport's data, read while the dialog runs): who
// reports, whom, the evidence, the reported user's game and the reported item (a note's
// serial; 0 for a chat).
struct CRZAccuseRequestStrings {
    std::u16string reporterId;
    std::u16string reporterName;
    std::u16string reportedId;
    std::u16string reportedName;
    std::u16string evidence;
    uint32_t gameCode { 0 };
    uint32_t serial { 0 };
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
    std::unique_ptr<RZExtraDialogRequest> extra; // kind 100; the frame thread takes it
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

// The request of a frame type as the message parameter: an owned request travels as its
// pointer, a shared one as a pointer to a heap holder of its shared pointer. Whoever
// takes the parameter takes the request.
template <class Request> os::LParam ToFrameParam(std::unique_ptr<Request> request)
{
    return reinterpret_cast<os::LParam>(request.release());
}
template <class Request> os::LParam ToFrameParam(std::shared_ptr<Request> request)
{
    return reinterpret_cast<os::LParam>(new std::shared_ptr<Request>(std::move(request)));
}
template <class Request> std::unique_ptr<Request> TakeOwnedFrameParam(os::LParam param)
{
    return std::unique_ptr<Request>(reinterpret_cast<Request*>(param));
}
template <class Request> std::shared_ptr<Request> TakeSharedFrameParam(os::LParam param)
{
    std::unique_ptr<std::shared_ptr<Request>> holder(reinterpret_cast<std::shared_ptr<Request>*>(param));
    return holder ? std::move(*holder) : nullptr;
}

// A request that will never reach its window (the main thread is gone, no thread could
// be started): frees what it owns, and answers a waiting caller with 0 ("failed").
void ReleaseFrameRequest(uint32_t frameType, os::LParam param);

// The thread that every WM_RZ_OPENFRAME goes to: the one running the frame-thread
// manager (0 while none runs).
void SetMainThreadId(uint32_t threadId);
uint32_t GetMainThreadId();

// Posts WM_RZ_OPENFRAME to the main thread; when that fails the request is released.
bool PostOpenFrame(RZFrameType type, os::LParam param);
