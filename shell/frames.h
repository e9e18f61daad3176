#pragma once

// The top-level windows. A frame lives on its frame thread (see frame_thread_manager.h),
// hosts exactly one view as a child filling its client area, gives the window its
// caption, remembers its rectangle for the local settings, and ends its thread's loop
// when it is destroyed. The popup-menu and bubble frames are auxiliary frames on the
// main frame's thread.

#include "os/sync/wait.h"
#include "os/ui/message_loop.h"
#include "os/ui/window.h"
#include "shell/frame_views.h"
#include "skin/popup_menu_view.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Window messages the frames handle that the window layer does not name itself.
constexpr uint32_t kMsgEndSession = 0x0016; // wParam: the session ends
constexpr uint32_t kMsgDisplayChange = 0x007E;
constexpr uint32_t kMsgSysCommand = 0x0112; // wParam: the command
constexpr uint32_t kSysCommandRestore = 0xF120;

// The main frame's timers and the auto-away commands it posts to the main view.
constexpr uint32_t RZTIMER_AUTOAWAY = 100;
constexpr uint32_t RZTIMER_TRIMMEMORY = 101;
constexpr uint32_t kAutoAwayCheckMs = 10'000;
constexpr uint32_t kAutoAwayBackCheckMs = 1'000;
constexpr uint32_t kTrimFirstMs = 10'000;
constexpr uint32_t kTrimAgainMs = 600'000;
constexpr os::WParam kMainCommandSetOnline = 109;
constexpr os::WParam kMainCommandSetAway = 110;

// The area placements keep to: the work area of the monitor nearest to the rectangle
// (what panels leave), or the primary work area when no monitor is known.
os::Rect MonitorAreaOf(const os::Rect& rect);
// The area of the main window's monitor (the primary one while there is no main window).
os::Rect MainMonitorArea();
// Where a window of the size opens next to the main window: right of it when it fits the
// main window's work area, else left of it, level with its top; in the middle of the area
// when neither side has room or the main window is not shown.
os::Rect BesideMainWindow(int width, int height);
// Whether the main window, shown and kept above the window (which is not), would cover
// part of the rectangle.
bool UnderMainWindow(os::WindowId window, const os::Rect& rect);
// Whether the rectangle shares part of the screen with the shown main window (another
// window than the main window itself).
bool OverMainWindow(os::WindowId window, const os::Rect& rect);
// Whether nothing of ours asks the user something over the main window: it is enabled,
// and no box or dialog is open (one may hold it without disabling it: a box that came
// while the login window still held it).
bool MainWindowFree();
// Moves the window beside the main window, level with its top, where it then covers no
// part of it: right of it, else left of it, each a step further from the main window past
// any window of ours whose corner is there (the send window the receive window follows);
// false when neither side has such a place, and the window stays.
bool MoveBesideMainWindow(os::WindowId window);
// Which way the cascade steps: down and right, or down and left (away from a window on the
// right).
enum class RZCascade { kRightward, kLeftward };
// The rectangle moved on by the cascade step while another shown top-level window of the
// program has its top-left corner exactly there or lies wholly inside it, so that no window
// hides another whole (its owner may be covered, as a dialog covers what it belongs to);
// a step that would leave the area starts again at the area's top corner it steps away from
// (the top-left corner stepping rightward).
os::Rect AwayFromTwins(os::WindowId window, os::Rect rect, const os::Rect& area, os::WindowId owner = 0,
    RZCascade way = RZCascade::kRightward);

// Where a frame class centres itself when its window is created.
enum class RZCentring {
    kNone, // its thread places it
    kStandard, // on the visible, not minimised owner, else in the primary work area
    kMainMonitor, // CenterOnOwnerOrMonitor, else on the main frame's monitor (the primary one without it)
    kCursorMonitor, // CenterOnOwnerOrMonitor, else on the cursor's monitor
};

// Centres a top-level window on its owner when that is visible and not minimised (kept
// within the owner's monitor), else on the fallback monitor; a child window centres in
// its parent's client area. Neither size nor z-order change.
void CenterOnOwnerOrMonitor(os::WindowId window, os::WindowId owner, RZCentring fallback);

// What the frame classes differ in (one constant row per class, in frames.cpp).
struct RZFrameClass {
    enum class Stored { kNone, kChatRect, kNoteBoxRect, kNoteWindowRect };
    enum class Hook { kNone, kLogin, kNoteBox, kConfig };

    const char16_t* caption; // null: none
    bool layered;
    bool remembers; // keeps its rectangle after each move
    Stored stored; // where WM_CLOSE stores that rectangle
    RZCentring centring;
    bool closesWithCode; // WM_CLOSE's wParam ends the loop (the boxes)
    bool fillsOnSize; // the view follows the frame's size
    bool idleHandler;
    Hook hook; // registers in WM_CREATE, forgets itself in WM_DESTROY
    // The window's icons: the program's, the conversations', or none (the auxiliary frames).
    enum class Icons { kNone, kProgram, kChat };
    Icons icons { Icons::kProgram };
};

// The skin's shared pictures of the frames' icons, small and big.
struct RZFrameIconNames {
    const char16_t* small;
    const char16_t* big;
};
constexpr RZFrameIconNames kProgramIconNames { u"img_program_icon_small", u"img_program_icon" };
constexpr RZFrameIconNames kChatIconNames { u"img_chat_icon_small", u"img_chat_icon" };
// Gives the window the icons of its frame class from the skin package (a picture the
// package lacks stays unset).
void SetFrameIcons(os::WindowId window, RZFrameClass::Icons icons);

// A top-level frame. The view is built before the window (the frame thread hands it the
// request first); Create makes the window and the view's window.
class CRZFrame : public os::WindowHandler, public os::MessageFilter, public os::IdleHandler {
public:
    CRZFrame(const RZFrameClass& frameClass, std::unique_ptr<IRZFrameView> view);
    ~CRZFrame() override;
    CRZFrame(const CRZFrame&) = delete;
    CRZFrame& operator=(const CRZFrame&) = delete;

    // Creates the hidden window at the default place, on the calling thread; 0 when the
    // window or its view could not be made.
    os::WindowId Create(os::WindowId owner = 0);

    // Read from other threads (the window manager's lists); 0 once the window is gone.
    os::WindowId GetHandle() const { return m_hWnd.load(); }
    os::WindowId GetViewHandle() const { return m_viewWindow.load(); }
    IRZFrameView* GetFrameView() const { return m_view.get(); }
    const RZFrameClass& GetFrameClass() const { return m_class; }
    // The rectangle remembered for the local settings; empty until the first move.
    const os::Rect& GetRememberedRect() const { return m_rect; }
    // Repaints the view.
    void OnViewIdle();

    os::LResult OnMessage(os::WindowId window, uint32_t message, os::WParam wParam, os::LParam lParam) override;
    bool PreTranslateMessage(os::Message& message) override;
    bool OnIdle() override { return false; }

protected:
    // The frame's own messages; `handled` false passes a message on to the default.
    virtual os::LResult HandleMessage(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled);
    virtual int OnCreate();
    virtual void OnClose(os::WParam wParam);
    virtual void OnDestroy();
    // The auxiliary frames live on another frame's loop and end none.
    virtual bool EndsLoop() const { return true; }

    // Creates the view's window filling the client area and joins the thread's loop.
    bool CreateView();
    void DestroyView();
    void StoreRect();

    const RZFrameClass& m_class;
    std::unique_ptr<IRZFrameView> m_view;
    std::atomic<os::WindowId> m_hWnd { 0 };
    std::atomic<os::WindowId> m_viewWindow { 0 };
    os::Rect m_rect;
    os::WParam m_closeCode { 0 };
    os::MessageLoop* m_loop { nullptr };
};

template <class View> class CRZFrameWith : public CRZFrame {
public:
    CRZFrameWith(const RZFrameClass& frameClass, std::unique_ptr<View> view)
        : CRZFrame(frameClass, std::move(view))
    {
    }
    View* GetView() const { return static_cast<View*>(GetFrameView()); }
};

// The main window: the process-wide timers (auto-away, memory trim), closing to the tray,
// the exit path and the commands it hands to the main view.
class CRZMainFrame final : public CRZFrameWith<IRZMainView> {
public:
    // The close's parameter of an exit asked from outside: the window goes at once, without
    // the fade of the user's exit (the session that ends waits for us).
    static constexpr os::WParam kCloseAtOnce = 1;

    explicit CRZMainFrame(std::unique_ptr<IRZMainView> view);
    // A window still there goes with the main frame's own handling (the auxiliary frames).
    ~CRZMainFrame() override;

    // The login-finished event (manual reset, set at first): the login view resets it while
    // it logs in; the close-all waits for it.
    void SetLoginDone() { m_loginDone.Set(); }
    void ResetLoginDone() { m_loginDone.Reset(); }
    os::Event& LoginDone() { return m_loginDone; }
    void SetListUpward(bool on);
    // Moves the window so that its control-panel strip lies on its monitor, and remembers
    // the moved rectangle.
    void KeepOnScreen();
    const os::Rect& GetAcceptedArea() const { return m_acceptedArea; }

protected:
    os::LResult HandleMessage(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled) override;
    int OnCreate() override;
    void OnClose(os::WParam wParam) override;
    void OnDestroy() override;

private:
    void OnTimer(uint32_t id);
    void OnWindowPosChanged(const os::WindowPos* pos);
    void ComputeAcceptedArea();
    os::Rect ControlPanelStrip(const os::Rect& rect);
    // The main window's place as the local settings keep it. Start-up puts the window,
    // its control panel alone, at the stored top; so the stored top is where the panel
    // stands, below the list when the list opens upward.
    os::Rect StoredRect(const os::Rect& rect);

    os::Rect m_acceptedArea;
    bool m_listUpward { false };
    bool m_minimised { false };
    os::Event m_loginDone { true, true };
    // The auto-away check: whether we went away, and when.
    bool m_away { false };
    uint32_t m_awayTick { 0 };
};

class CRZLoginFrame final : public CRZFrameWith<IRZLoginView> {
public:
    explicit CRZLoginFrame(std::unique_ptr<IRZLoginView> view);

protected:
    os::LResult HandleMessage(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled) override;
};

class CRZNoteBoxFrame final : public CRZFrameWith<IRZNoteBoxView> {
public:
    explicit CRZNoteBoxFrame(std::unique_ptr<IRZNoteBoxView> view);
};

class CRZChatFrame final : public CRZFrameWith<IRZChatView> {
public:
    explicit CRZChatFrame(std::unique_ptr<IRZChatView> view);
};

class CRZGuildChatFrame final : public CRZFrameWith<IRZGuildChatView> {
public:
    explicit CRZGuildChatFrame(std::unique_ptr<IRZGuildChatView> view);
};

class CRZClanChatFrame final : public CRZFrameWith<IRZClanChatView> {
public:
    explicit CRZClanChatFrame(std::unique_ptr<IRZClanChatView> view);
};

class CRZNoteFrame final : public CRZFrameWith<IRZNoteView> {
public:
    explicit CRZNoteFrame(std::unique_ptr<IRZNoteView> view);
};

class CRZFileFrame final : public CRZFrameWith<IRZFileTransferView> {
public:
    explicit CRZFileFrame(std::unique_ptr<IRZFileTransferView> view);
    // Brings the window back and gives its view more files (reusing an open send window).
    void ActivateWithRequest(const std::vector<std::u16string>& files);
};

class CRZExtraFrame final : public CRZFrameWith<IRZExtraView> {
public:
    explicit CRZExtraFrame(std::unique_ptr<IRZExtraView> view);
};

class CRZConfigFrame final : public CRZFrameWith<IRZConfigView> {
public:
    explicit CRZConfigFrame(std::unique_ptr<IRZConfigView> view);
};

class CRZMessageBoxView;
class CRZMessageBoxFrame final : public CRZFrame {
public:
    explicit CRZMessageBoxFrame(std::unique_ptr<CRZMessageBoxView> view);
    CRZMessageBoxView* GetView() const;
};

class CRZInviteNoteFrame final : public CRZFrameWith<IRZInviteView> {
public:
    explicit CRZInviteNoteFrame(std::unique_ptr<IRZInviteView> view);
};

// The news after the login. They never come over a box or dialog that holds the main
// window (disabled for it): what that asks stays in front, readable, until it is answered.
class CRZNewsFrame final : public CRZFrameWith<IRZNewsView> {
public:
    explicit CRZNewsFrame(std::unique_ptr<IRZNewsView> view);
    // Runs `show` (on the frame's thread) now, or once the main window is free again.
    void ShowWhenMainWindowFree(std::function<void()> show);

protected:
    os::LResult HandleMessage(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled) override;

private:
    void ShowIfMainWindowFree();

    static constexpr uint32_t kMainWindowFreeTimer = 1;
    static constexpr uint32_t kMainWindowFreeCheckMs = 250;
    std::function<void()> m_show;
};

class CRZHtmlPopupDlg final : public CRZFrameWith<IRZHtmlPopupView> {
public:
    explicit CRZHtmlPopupDlg(std::unique_ptr<IRZHtmlPopupView> view);
};

// The popup menus and the tooltip bubble: hidden windows on the main frame's thread,
// made by the window manager when the main frame registers.
// The popup menu view of the skin as a frame view.
class CRZPopupMenuView final : public CRZSkinFrameView<IRZFrameView, CSkinPopupMenuView> { };

class CRZPopupMenuFrame final : public CRZFrame {
public:
    CRZPopupMenuFrame();
    CRZPopupMenuView* GetView() const { return static_cast<CRZPopupMenuView*>(GetFrameView()); }
    // Shows and activates the window with the view's show animation (20 steps).
    void Show();

protected:
    bool EndsLoop() const override { return false; }
    // The window lives as long as the main frame: closed (its window destroyed by another
    // program, say), the menu closes as a click elsewhere closes it.
    void OnClose(os::WParam wParam) override;
};

// The bubble view as a frame view.
class CRZBubbleView final : public CRZSkinFrameView<IRZFrameView, CSkinBubbleView> { };

class CRZBubbleFrame final : public CRZFrame {
public:
    CRZBubbleFrame();
    CRZBubbleView* GetView() const { return static_cast<CRZBubbleView*>(GetFrameView()); }

protected:
    bool EndsLoop() const override { return false; }
    // Closed, the bubble hides: it lives as long as the main frame.
    void OnClose(os::WParam wParam) override;
};
