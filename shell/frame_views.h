#pragma once

// What the frames ask of the views they host, and the registry through which the folders
// above the shell (views/, portal/) supply those views at start-up. A frame of a kind
// whose view is not registered is not created: its thread ends at once (and a waiting
// caller is answered 0).

#include "os/base/thread_annotations.h"
#include "os/ui/message_loop.h"
#include "os/ui/window.h"
#include "shell/frame_requests.h"
#include "skin/view.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

class CSkinCtrl;

enum class RZViewKind : int {
    kMain,
    kLogin,
    kNoteBox,
    kChat,
    kGuildChat,
    kClanChat,
    kNote,
    kFileTransfer,
    kExtra,
    kConfig,
    kNews,
    kInvite,
    kHtmlPopup,
    kCount
};

// The child window that fills a frame. Its frame creates its window with ViewHandler()
// as a child filling the client area, offers it every message of the thread before
// dispatch and asks it to repaint.
class IRZFrameView {
public:
    virtual ~IRZFrameView() = default;
    virtual os::WindowHandler& ViewHandler() = 0;
    // True consumes the message (the frame's message filter).
    virtual bool PreTranslateMessage(os::Message& message) = 0;
    virtual void Redraw() = 0;
};

// What the tray icon blinks for (IRZMainView::StartTrayAnimation), each with an
// animation of its own.
enum RZTrayBlink : int {
    kRZTrayBlinkChat = 0,
    kRZTrayBlinkGift = 1,
    kRZTrayBlinkNote = 2,
};

// What other threads may read of the main view: the game key its pane shows (game code,
// character key; zeros without a pane). The view's own thread writes it whenever the pane
// changes it; a reader takes it whole, under the copy's own lock.
class CRZMainViewShared {
public:
    void SetGameKey(uint32_t gameCode, uint32_t characterKey);
    void GetGameKey(uint32_t& gameCode, uint32_t& characterKey) const;

private:
    mutable os::Mutex m_mutex;
    uint32_t m_gameCode GUARDED_BY(m_mutex) { 0 };
    uint32_t m_characterKey GUARDED_BY(m_mutex) { 0 };
};

// The main window's view: it receives WM_RZ_MAINCOMMAND synchronously, WM_COMMAND and
// "TaskbarCreated" posted on by the frame, and "QuilForward" from a second instance.
// Everything but GetShared belongs to the main frame's thread.
class IRZMainView : public IRZFrameView {
public:
    static constexpr RZViewKind kKind = RZViewKind::kMain;
    // What other threads may read; it lives as long as the view.
    virtual const CRZMainViewShared& GetShared() const = 0;
    virtual void StartTrayAnimation(int mode) = 0;
    virtual void ShowMainWindow() = 0;
    // Ends with the main frame hidden to the tray.
    virtual void StartHideToTray() = 0;
    // Ends by posting WM_RZ_QUITMAINFRAME to the main frame.
    virtual void StartHideAnimation() = 0;
    virtual int32_t GetFriendListHeight() = 0;
    virtual int32_t GetControlPanelHeight() = 0;
    virtual void SetListUpward(bool on) = 0;
    virtual void ResetAfterLogout() = 0;
    virtual void ResetAfterDisconnect() = 0;
    // The frame became visible, showing the picture the see-through view last gave it
    // (no paint follows).
    virtual void OnFrameShown() { }
    // The frame came back from being minimised (the desktop or the program restored it).
    virtual void OnFrameRestored() { }
};

// The login window's view ("LoginForward" is posted to it). It sets and resets the main
// frame's login-finished event.
class IRZLoginView : public IRZFrameView {
public:
    static constexpr RZViewKind kKind = RZViewKind::kLogin;
    // Before the window is created: the value given to OpenLogin.
    virtual void SetLoginValue(uint32_t value) = 0;
    // Asked from other threads.
    virtual int IsLoggingIn() = 0;
};

// The note box. Its operations run on the caller's thread.
class IRZNoteBoxView : public IRZFrameView {
public:
    static constexpr RZViewKind kKind = RZViewKind::kNoteBox;
    virtual void RefreshNoteList() = 0;
    virtual void RefreshRejectList() = 0;
    virtual void SetFilter(uint32_t gameCode) = 0;
};

// The conversations. Their keys are asked from other threads.
class IRZChatView : public IRZFrameView {
public:
    static constexpr RZViewKind kKind = RZViewKind::kChat;
    virtual void SetSerialKey(uint32_t serialKey) = 0;
    virtual uint32_t GetSession() = 0; // the session's serial key
    virtual void SetNotifyOnFirstMessage() = 0;
};

class IRZGuildChatView : public IRZFrameView {
public:
    static constexpr RZViewKind kKind = RZViewKind::kGuildChat;
    virtual void SetChatRoom(uint32_t roomKey) = 0;
    virtual uint32_t GetChatRoomKey() = 0;
    // The room's game code.
    virtual uint32_t GetGameCode() = 0;
};

class IRZClanChatView : public IRZFrameView {
public:
    static constexpr RZViewKind kKind = RZViewKind::kClanChat;
    virtual void SetClanKey(uint32_t keyLow, uint32_t keyHigh) = 0;
    virtual uint64_t GetClanKey() = 0;
};

// The note windows: kind 1 received, 2 sent, 3 new, 4 forward.
class IRZNoteView : public IRZFrameView {
public:
    static constexpr RZViewKind kKind = RZViewKind::kNote;
    virtual void SetKind(int kind) = 0;
    virtual void SetNote(const CRZNoteInfo2Record& note) = 0;
    virtual void SetIndex(int32_t index) = 0;
    virtual void SetReceiver(uint32_t gameCode, uint32_t count) = 0;
    virtual void SetText(const char16_t* receiverText) = 0;
};

// The file transfer windows: kind 0 receive, 1 send.
class IRZFileTransferView : public IRZFrameView {
public:
    static constexpr RZViewKind kKind = RZViewKind::kFileTransfer;
    static constexpr int kReceiveWindow = 0;
    static constexpr int kSendWindow = 1;
    virtual void SetRequest(int kind, std::unique_ptr<RZFileTransferRequest> request) = 0;
    virtual int GetKind() = 0;
    virtual void AddFiles(const std::vector<std::u16string>& files) = 0;
    // The transfer's session serial key; asked from other threads.
    virtual uint32_t GetTransferKey() = 0;
};

// The small dialogs; the box closes its frame with WM_CLOSE whose wParam is the answer.
class IRZExtraView : public IRZFrameView {
public:
    static constexpr RZViewKind kKind = RZViewKind::kExtra;
    // Before the window is made, on the frame's thread. The request outlives the window;
    // the dialog may leave its result in it.
    virtual void SetRequest(RZExtraDialogRequest& request) = 0;
    virtual uint32_t GetKind() = 0;
};

// The settings; closes its frame with WM_CLOSE whose wParam is 1 when applied.
class IRZConfigView : public IRZFrameView {
public:
    static constexpr RZViewKind kKind = RZViewKind::kConfig;
    virtual void SelectTab(int32_t tab) = 0;
};

class IRZNewsView : public IRZFrameView {
public:
    static constexpr RZViewKind kKind = RZViewKind::kNews;
    virtual void SetRequest(int32_t value1, int32_t value2, const std::u16string& url, const std::u16string& closeLog,
        const std::u16string& pauseLog)
        = 0;
};

class IRZInviteView : public IRZFrameView {
public:
    static constexpr RZViewKind kKind = RZViewKind::kInvite;
    virtual void SetText(const CRZNoteInfo2Record& note) = 0;
    // The width and height of the invitation's text.
    virtual void GetKey(uint32_t& width, uint32_t& height) = 0;
};

// The HTML popup dialog: the page of a request, or the synchronous popup whose answer
// goes to its waiting caller (through `answer`, valid while the window lives).
class IRZHtmlPopupView : public IRZFrameView {
public:
    static constexpr RZViewKind kKind = RZViewKind::kHtmlPopup;
    virtual void SetRequest(const RZHtmlPopupRequest& request) = 0;
    virtual void SetSyncRequest(int32_t width, int32_t height, std::function<void(int32_t)> answer) = 0;
};

// A skinned view that is also a frame view: views/ derive their views from it.
template <class Interface, class SkinView = CSkinAlphaView> class CRZSkinFrameView : public SkinView, public Interface {
public:
    os::WindowHandler& ViewHandler() override { return *this; }
    bool PreTranslateMessage(os::Message& message) override { return SkinView::PreTranslateMessage(message); }
    void Redraw() override { SkinView::Redraw(); }
};

// The registry of views by kind. Each builder makes a new view of its interface.
class CRZFrameViews {
public:
    template <class View> static void Register(std::function<std::unique_ptr<View>()> builder)
    {
        static_assert(std::is_base_of_v<IRZFrameView, View>);
        if (!builder) {
            Set(View::kKind, nullptr);
            return;
        }
        Set(View::kKind, [builder = std::move(builder)]() -> std::unique_ptr<IRZFrameView> { return builder(); });
    }
    // A new view, or null when none is registered or the builder made none.
    template <class View> static std::unique_ptr<View> Build()
    {
        std::unique_ptr<IRZFrameView> view = Make(View::kKind);
        return std::unique_ptr<View>(static_cast<View*>(view.release()));
    }
    static bool IsRegistered(RZViewKind kind);
    // Forgets every builder.
    static void Clear();

private:
    using Builder = std::function<std::unique_ptr<IRZFrameView>()>;
    static void Set(RZViewKind kind, Builder builder);
    static std::unique_ptr<IRZFrameView> Make(RZViewKind kind);
};
