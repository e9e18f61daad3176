#include "shell/frame_thread_manager.h"

#include "os/base/process.h"
#include "os/base/startup_trace.h"
#include "os/shell/message_box.h"
#include "os/ui/message_loop.h"
#include "os/ui/message_queue.h"
#include "os/ui/post_task.h"
#include "platform/category_log.h"
#include "shell/crash_dump.h"
#include "shell/frames.h"
#include "shell/local_settings.h"
#include "shell/message_box.h"
#include "shell/options.h"
#include "shell/shell_services.h"
#include "shell/window_manager.h"
#include "skin/host_ctrl.h"
#include "skin/resource_manager.h"

#include <algorithm>
#include <functional>
#include <optional>

namespace {

void ShowError(const char16_t* text)
{
    os::ShowSystemMessageBox(
        { .text = text, .caption = u"ERROR", .icon = os::MessageBoxIcon::Error, .buttons = os::MessageBoxButtons::Ok });
}

// The dialog frame of the HTML popup: its border and caption around the page.
constexpr int32_t kDialogFrameX = 3;
constexpr int32_t kDialogFrameY = 3;
constexpr int32_t kCaptionHeight = 19;
constexpr int32_t kScrollBarWidth = 17;
constexpr int32_t kScrollBarHeight = 17;

// The message box around its text, and the invitation around its note.
constexpr int32_t kBoxMarginWidth = 100;
constexpr int32_t kBoxMarginHeight = 150;

// The names frame threads go by in debuggers and crash dumps.
const char* FrameThreadName(uint32_t type)
{
    switch (type) {
    case RZFRAME_MAIN: return "MainFrame UI";
    case RZFRAME_LOGIN: return "LoginFrame UI";
    case RZFRAME_NOTEBOX:
    case RZFRAME_RECVNOTE: return "NoteBoxFrame UI";
    case RZFRAME_CHAT: return "ChatFrame UI";
    case RZFRAME_HTMLPOPUP: return "HTMLPopupDlg UI";
    case RZFRAME_HTMLPOPUP_SYNC: return "HTMLPopupInternalDlg UI";
    case RZFRAME_MODAL: return "MessageBox UI";
    case RZFRAME_SENTNOTE: return "SentNoteFrame UI";
    case RZFRAME_SENDNOTE: return "SendNoteFrame UI";
    case RZFRAME_FORWARDNOTE: return "FowardNoteFrame UI";
    case RZFRAME_RECVFILE: return "RecvFileFrame UI";
    case RZFRAME_SENDFILE: return "SendFileFrame UI";
    case RZFRAME_EXTRA: return "ExtraFrame UI";
    case RZFRAME_CONFIG: return "ConfigFrame UI";
    case RZFRAME_NEWS: return "NewsFrame UI";
    case RZFRAME_INVITENOTE: return "InviteNoteFrame UI";
    case RZFRAME_GUILDCHAT: return "GuildChatFrame UI";
    case RZFRAME_CLANCHAT: return "ClanChatFrame UI";
    default: return "NewThread";
    }
}

// The manager whose Run this thread is in: the one that opens the frames asked for.
thread_local CRZFrameThreadManager* t_running = nullptr;

// What the frame thread does with a frame of every type: build, place, show, register,
// run the loop, unregister.
class FrameThread {
public:
    explicit FrameThread(FrameThreadParams& params)
        : m_params(params)
    {
        // Chat and file windows are never topmost.
        const RZFrameType type = params.type;
        const bool neverTopmost = type == RZFRAME_CHAT || type == RZFRAME_RECVFILE || type == RZFRAME_SENDFILE;
        m_band = !neverTopmost && GetOptionFlag(kOptionTopWindow) ? os::ZBand::Topmost : os::ZBand::Normal;
    }

    int Run();

private:
    int Main();
    int Login();
    int NoteBox();
    int Chat();
    int HtmlPopup();
    int HtmlPopupSync();
    int Modal();
    int Note();
    int File();
    int Extra();
    int Config();
    int News();
    int InviteNote();
    int GuildChat();
    int ClanChat();

    template <class Frame, class View, class Request, class KeyAndShow>
    int ChatLike(RZFrameList list, KeyAndShow keyAndShow);

    int Loop() { return m_loop.Run(); }
    // The start-up most frames share: the window made, put in its band, readied by
    // `beforeShow` when given, shown in front; then the loop runs, the frame listed in
    // `list` (once shown) when one is given. 0 when no window came.
    int ShowAndRun(CRZFrame& frame, os::ShowCommand show, std::optional<RZFrameList> list = std::nullopt,
        const std::function<void()>& beforeShow = nullptr)
    {
        const os::WindowId window = frame.Create();
        if (!window)
            return 0;
        os::TraceStartup("window made");
        ApplyZ(window);
        if (beforeShow)
            beforeShow();
        ShowAndFront(window, show);
        os::TraceStartup("window shown");
        return list ? LoopListed(*list, frame) : Loop();
    }
    // Runs the loop with the frame in the window manager's list for as long as it lasts.
    int LoopListed(RZFrameList list, CRZFrame& frame)
    {
        const CRZFrameRegistration listed = CRZWindowManager::GetInstance().Register(list, frame);
        return Loop();
    }
    void ApplyZ(os::WindowId window) { os::SetZBand(window, m_band); }
    static void ShowAndFront(os::WindowId window, os::ShowCommand command)
    {
        // The main window kept above would cover what opens under it, whatever the window
        // and wherever it placed itself: it opens beside the main window instead.
        if (command != os::ShowCommand::Minimize && UnderMainWindow(window, os::GetWindowRect(window)))
            MoveBesideMainWindow(window);
        os::ShowWindow(window, command);
        // Showing, restoring and maximising activate the window already: a second
        // activation would take it back from a window the user clicked meanwhile.
        if (command == os::ShowCommand::ShowNoActivate)
            os::SetForegroundWindow(window);
    }
    // Gives the window the size of the rectangle, keeping its place.
    static void SizeTo(os::WindowId window, const os::Rect& size)
    {
        const os::Rect rect = os::GetWindowRect(window);
        os::MoveWindow(window, { rect.left, rect.top, rect.left + size.Width(), rect.top + size.Height() });
    }
    static os::ShowCommand ShownUnlessFullScreen(os::ShowCommand command)
    {
        return IsFullScreenAppActive() ? os::ShowCommand::Minimize : command;
    }

    FrameThreadParams& m_params; // its request is taken by the frame
    os::ZBand m_band;
    os::MessageLoop m_loop;
};

int FrameThread::Run()
{
    SetThreadName(kCurrentThread, FrameThreadName(m_params.type));
    os::TraceStartup("frame thread");
    os::MessageLoop::Register(&m_loop);
    int result = 0;
    switch (m_params.type) {
    case RZFRAME_MAIN: result = Main(); break;
    case RZFRAME_LOGIN: result = Login(); break;
    case RZFRAME_NOTEBOX: result = NoteBox(); break;
    case RZFRAME_CHAT: result = Chat(); break;
    case RZFRAME_HTMLPOPUP: result = HtmlPopup(); break;
    case RZFRAME_HTMLPOPUP_SYNC: result = HtmlPopupSync(); break;
    case RZFRAME_MODAL: result = Modal(); break;
    case RZFRAME_RECVNOTE:
    case RZFRAME_SENTNOTE:
    case RZFRAME_SENDNOTE:
    case RZFRAME_FORWARDNOTE: result = Note(); break;
    case RZFRAME_RECVFILE:
    case RZFRAME_SENDFILE: result = File(); break;
    case RZFRAME_EXTRA: result = Extra(); break;
    case RZFRAME_CONFIG: result = Config(); break;
    case RZFRAME_NEWS: result = News(); break;
    case RZFRAME_INVITENOTE: result = InviteNote(); break;
    case RZFRAME_GUILDCHAT: result = GuildChat(); break;
    case RZFRAME_CLANCHAT: result = ClanChat(); break;
    default: break; // an unknown type builds nothing
    }
    os::MessageLoop::Unregister(&m_loop);
    // The frame's windows are gone: the skin pictures only they showed are not kept.
    CSkinResourceManager::GetInstance()->ReleaseUnusedPictures();
    return result;
}

int FrameThread::Main()
{
    CRZMainFrame frame(CRZFrameViews::Build<IRZMainView>());
    const os::WindowId window = frame.Create();
    if (!window)
        return 0;
    os::TraceStartup("main window made");
    // The stored rectangle, moved (not resized) onto its monitor; an empty one leaves the
    // window where it was made.
    os::Rect stored;
    GetLocalRect(stored, kLocalRectMain);
    const os::Rect monitor = MonitorAreaOf(stored);
    int left = std::max(stored.left, monitor.left);
    left -= std::max(0, left + stored.Width() - monitor.right);
    int top = std::max(stored.top, monitor.top);
    top -= std::max(0, top + stored.Height() - monitor.bottom);
    if (stored.right != left && stored.bottom != top) {
        const os::Rect rect = os::GetWindowRect(window);
        os::MoveWindow(window, { left, top, left + rect.Width(), top + rect.Height() });
        ApplyZ(window);
    }
    // A login window asked for while the window was made has it hidden and disabled:
    // it comes back when that window goes.
    if (os::IsWindowEnabled(window))
        ShowAndFront(window, m_params.show);
    const int result = Loop();
    CRZWindowManager::GetInstance().ForgetMainFrame(&frame);
    return result;
}

int FrameThread::Login()
{
    std::unique_ptr<IRZLoginView> view = CRZFrameViews::Build<IRZLoginView>();
    if (view)
        view->SetLoginValue(m_params.request.Value());
    CRZLoginFrame frame(std::move(view));
    return ShowAndRun(frame, m_params.show);
}

int FrameThread::NoteBox()
{
    CRZNoteBoxFrame frame(CRZFrameViews::Build<IRZNoteBoxView>());
    return ShowAndRun(
        frame, m_params.show, std::nullopt, [&frame] { CRZWindowManager::GetInstance().PlaceNoteBox(&frame); });
}

// The chat-like windows: sized from local rectangle 1 and placed by their registration,
// then given their key and shown; they leave the window manager when their loop ends.
template <class Frame, class View, class Request, class KeyAndShow>
int FrameThread::ChatLike(RZFrameList list, KeyAndShow keyAndShow)
{
    std::unique_ptr<Request> request = m_params.request.TakeOwned<Request>();
    Frame frame(CRZFrameViews::Build<View>());
    const os::WindowId window = request ? frame.Create() : 0;
    if (!window)
        return 0;
    // The size the user left such a window at; the first one keeps its pane's size.
    os::Rect size;
    GetLocalRect(size, kLocalRectChat);
    if (!size.IsEmpty())
        SizeTo(window, size);
    ApplyZ(window);
    const CRZFrameRegistration listed = CRZWindowManager::GetInstance().Register(list, frame);
    keyAndShow(*frame.GetView(), *request, window);
    request.reset();
    return Loop();
}

int FrameThread::Chat()
{
    return ChatLike<CRZChatFrame, IRZChatView, RZChatRequest>(
        kChatFrames, [this](IRZChatView& view, const RZChatRequest& request, os::WindowId window) {
            view.SetSerialKey(request.serialKey);
            if (request.minimised) {
                os::ShowWindow(window, os::ShowCommand::Minimize);
                view.SetNotifyOnFirstMessage();
            } else {
                ShowAndFront(window, m_params.show);
            }
        });
}

int FrameThread::GuildChat()
{
    return ChatLike<CRZGuildChatFrame, IRZGuildChatView, RZGuildChatRequest>(
        kGuildChatFrames, [](IRZGuildChatView& view, const RZGuildChatRequest& request, os::WindowId window) {
            view.SetChatRoom(request.roomKey);
            ShowAndFront(window, os::ShowCommand::Show);
        });
}

int FrameThread::ClanChat()
{
    return ChatLike<CRZClanChatFrame, IRZClanChatView, RZClanChatRequest>(
        kClanChatFrames, [](IRZClanChatView& view, const RZClanChatRequest& request, os::WindowId window) {
            view.SetClanKey(request.keyLow, request.keyHigh);
            ShowAndFront(window, os::ShowCommand::Show);
        });
}

int FrameThread::HtmlPopup()
{
    std::unique_ptr<RZHtmlPopupRequest> request = m_params.request.TakeOwned<RZHtmlPopupRequest>();
    std::unique_ptr<IRZHtmlPopupView> view = CRZFrameViews::Build<IRZHtmlPopupView>();
    if (!request)
        return 0;
    if (view)
        view->SetRequest(*request);
    const RZHtmlPopupRequest shape = *request;
    request.reset();
    CRZHtmlPopupDlg frame(std::move(view));
    const os::WindowId window = frame.Create();
    if (!window)
        return 0;
    const int32_t width = shape.width + 2 * kDialogFrameX + (shape.scroll ? kScrollBarWidth : 0);
    const int32_t height = shape.height + 2 * kDialogFrameY + kCaptionHeight + (shape.scroll ? kScrollBarHeight : 0);
    SizeTo(window, { 0, 0, width, height });
    ShowAndFront(window, os::ShowCommand::Show);
    return LoopListed(kHtmlPopupFrames, frame);
}

int FrameThread::HtmlPopupSync()
{
    std::shared_ptr<RZHtmlPopupSyncRequest> request = m_params.request.TakeShared<RZHtmlPopupSyncRequest>();
    if (!request)
        return 0;
    int result = 0;
    if (std::unique_ptr<IRZHtmlPopupView> view = CRZFrameViews::Build<IRZHtmlPopupView>()) {
        view->SetSyncRequest(request->width, request->height, [request](int32_t answer) { request->Answer(answer); });
        CRZHtmlPopupDlg frame(std::move(view));
        if (const os::WindowId window = frame.Create()) {
            SizeTo(window, { 0, 0, request->width, request->height });
            ShowAndFront(window, os::ShowCommand::Show);
            // Listed with the other popups, so that a close-all closes it too (its caller
            // waits for it, and the close-all for its caller).
            const CRZFrameRegistration listed = CRZWindowManager::GetInstance().Register(kHtmlPopupFrames, frame);
            result = Loop();
        }
    }
    // A window that went without answering (or never came) still answers its caller.
    request->Answer(0);
    return result;
}

int FrameThread::Modal()
{
    std::shared_ptr<RZModalBoxRequest> request = m_params.request.TakeShared<RZModalBoxRequest>();
    if (!request)
        return 0;
    CRZWindowManager& manager = CRZWindowManager::GetInstance();
    const os::ShowCommand show = IsFullScreenAppActive() ? os::ShowCommand::ShowNoActivate : m_params.show;
    int result = 0;
    if (request->kind == RZMODAL_EXTRA || request->kind == RZMODAL_CONFIG)
        SetThreadName(
            kCurrentThread, request->kind == RZMODAL_EXTRA ? "NoteBox_ExtraFrame UI" : "MessageBox_ConfigFrame UI");
    if (request->kind == RZMODAL_EXTRA) {
        // The dialog works in the request until its window has gone (with the frame, at
        // the end of this block); the asking thread reads it only once answered.
        std::unique_ptr<IRZExtraView> view = CRZFrameViews::Build<IRZExtraView>();
        if (view && request->extra)
            view->SetRequest(*request->extra);
        CRZExtraFrame frame(std::move(view));
        if (const os::WindowId window = frame.Create(request->parent)) {
            const CRZFrameRegistration listed = manager.Register(kExtraFrames, frame);
            ApplyZ(window);
            ShowAndFront(window, show);
            result = Loop();
        }
    } else if (request->kind == RZMODAL_CONFIG) {
        CRZConfigFrame frame(CRZFrameViews::Build<IRZConfigView>());
        result = ShowAndRun(frame, m_params.show, std::nullopt, [&] { frame.GetView()->SelectTab(request->tab); });
    } else {
        CRZMessageBoxFrame frame(std::make_unique<CRZMessageBoxView>());
        if (const os::WindowId window = frame.Create(request->parent)) {
            CRZMessageBoxView* view = frame.GetView();
            view->SetContent(request->text.c_str(), request->kind);
            int32_t width = request->width;
            int32_t height = request->height;
            if (width == -1 || height == -1) {
                view->GetTextSize(width, height);
                width += kBoxMarginWidth;
                height += kBoxMarginHeight;
            }
            const CRZFrameRegistration listed = manager.Register(kMessageBoxFrames, frame);
            ApplyZ(window);
            os::MoveWindow(window, { 0, 0, width, height });
            CenterOnOwnerOrMonitor(window, request->parent, RZCentring::kMainMonitor);
            ShowAndFront(window, show);
            result = Loop();
        }
    }
    // Answered whatever happened: a box that could not be made answers 0.
    request->Answer(result);
    return result;
}

int FrameThread::Note()
{
    const RZFrameType type = m_params.type;
    std::unique_ptr<IRZNoteView> view = CRZFrameViews::Build<IRZNoteView>();
    if (type == RZFRAME_SENDNOTE) {
        std::unique_ptr<RZSendNoteRequest> request = m_params.request.TakeOwned<RZSendNoteRequest>();
        if (!request)
            return 0;
        if (view) {
            view->SetKind(3);
            view->SetReceiver(request->gameCode, request->count);
            view->SetText(request->receiver);
        }
    } else {
        std::unique_ptr<RZNoteRequest> request = m_params.request.TakeOwned<RZNoteRequest>();
        if (!request)
            return 0;
        if (view) {
            view->SetKind(type == RZFRAME_RECVNOTE ? 1 : type == RZFRAME_SENTNOTE ? 2 : 4);
            view->SetNote(request->note);
            if (type == RZFRAME_RECVNOTE)
                view->SetIndex(request->index);
        }
    }
    CRZNoteFrame frame(std::move(view));
    const os::WindowId window = frame.Create();
    if (!window)
        return 0;
    os::Rect size;
    GetNoteWindowRect(size);
    SizeTo(window, size);
    ApplyZ(window);
    const CRZFrameRegistration listed = CRZWindowManager::GetInstance().Register(kNoteFrames, frame);
    if (type == RZFRAME_SENTNOTE)
        ApplyZ(window);
    ShowAndFront(window, type == RZFRAME_RECVNOTE ? ShownUnlessFullScreen(m_params.show) : m_params.show);
    return Loop();
}

int FrameThread::File()
{
    const bool receive = m_params.type == RZFRAME_RECVFILE;
    std::unique_ptr<IRZFileTransferView> view = CRZFrameViews::Build<IRZFileTransferView>();
    std::unique_ptr<RZFileTransferRequest> request = m_params.request.TakeOwned<RZFileTransferRequest>();
    if (view)
        view->SetRequest(receive ? 0 : 1, std::move(request));
    CRZFileFrame frame(std::move(view));
    return ShowAndRun(frame, receive ? ShownUnlessFullScreen(m_params.show) : m_params.show, kFileFrames);
}

int FrameThread::Extra()
{
    // Made before the frame, so that it outlives the dialog's window.
    std::unique_ptr<RZExtraDialogRequest> request = m_params.request.TakeOwned<RZExtraDialogRequest>();
    std::unique_ptr<IRZExtraView> view = CRZFrameViews::Build<IRZExtraView>();
    if (!request)
        return 0;
    if (view)
        view->SetRequest(*request);
    CRZExtraFrame frame(std::move(view));
    return ShowAndRun(frame, m_params.show, kExtraFrames);
}

int FrameThread::Config()
{
    CRZConfigFrame frame(CRZFrameViews::Build<IRZConfigView>());
    return ShowAndRun(frame, m_params.show);
}

int FrameThread::News()
{
    std::unique_ptr<RZNewsPopupRequest> request = m_params.request.TakeOwned<RZNewsPopupRequest>();
    std::unique_ptr<IRZNewsView> view = CRZFrameViews::Build<IRZNewsView>();
    if (!request)
        return 0;
    if (view)
        view->SetRequest(request->value1, request->value2, request->url, request->closeLog, request->pauseLog);
    request.reset();
    CRZNewsFrame frame(std::move(view));
    const os::WindowId window = frame.Create();
    if (!window)
        return 0;
    ApplyZ(window);
    // Centred as it comes, the news would hide the main window the user has just logged
    // in to: where it would cover part of it, it opens beside it (where the main window is
    // when they show).
    frame.ShowWhenMainWindowFree([window] {
        if (OverMainWindow(window, os::GetWindowRect(window)))
            MoveBesideMainWindow(window);
        ShowAndFront(window, os::ShowCommand::Show);
    });
    return LoopListed(kNewsFrames, frame);
}

int FrameThread::InviteNote()
{
    std::unique_ptr<RZNoteRequest> request = m_params.request.TakeOwned<RZNoteRequest>();
    if (!request)
        return 0;
    const CRZNoteInfo2Record note = request->note;
    request.reset();
    CRZInviteNoteFrame frame(CRZFrameViews::Build<IRZInviteView>());
    const os::WindowId window = frame.Create();
    if (!window)
        return 0;
    ApplyZ(window);
    const CRZFrameRegistration listed = CRZWindowManager::GetInstance().Register(kInviteFrames, frame);
    frame.GetView()->SetText(note);
    uint32_t width = 0;
    uint32_t height = 0;
    frame.GetView()->GetKey(width, height);
    SizeTo(window, { 0, 0, static_cast<int>(width) + kBoxMarginWidth, static_cast<int>(height) + kBoxMarginHeight });
    CenterOnOwnerOrMonitor(window, 0, RZCentring::kMainMonitor);
    ShowAndFront(window, m_params.show);
    return Loop();
}

} // namespace

bool PostOpenFrame(RZFrameType type, RZFrameRequest request)
{
    const uint32_t mainThread = GetMainThreadId();
    return mainThread && os::PostTaskToThread(mainThread, [type, request = std::move(request)]() mutable {
        if (t_running)
            t_running->AddThread(u"", os::ShowCommand::Show, "NewThread", type, std::move(request));
    });
}

void ReportFailedWait(std::u16string_view where)
{
    CRZCategoryLog::GetInstance().Write(1, u"%s: the wait failed, no longer waiting", std::u16string(where).c_str());
}

CRZFrameThreadManager::CRZFrameThreadManager()
{
    m_previousServices = SetSkinShellServices(&CRZShellServices::GetInstance());
}

CRZFrameThreadManager::~CRZFrameThreadManager()
{
    SetSkinShellServices(m_previousServices);
}

void CRZFrameThreadManager::AddWaitHandle(os::Waitable* handle)
{
    if (m_count < kMaxHandles)
        m_slots[m_count++].handle = handle;
}

bool CRZFrameThreadManager::StartThread(os::Thread& thread, std::function<int()> body)
{
    return thread.Start(std::move(body));
}

int CRZFrameThreadManager::Wait(std::span<os::Waitable* const> handles)
{
    return os::WaitAny(handles, os::kInfinite, true);
}

uint32_t CRZFrameThreadManager::AddThread(
    std::u16string commandLine, os::ShowCommand show, std::string_view, RZFrameType type, RZFrameRequest request)
{
    // Threads that ended while the queue was being served still hold their slots.
    for (uint32_t slot = m_count; m_count >= kMaxHandles && slot-- > 1;) {
        if (m_slots[slot].thread && m_slots[slot].thread->IsFinished())
            OnThreadEnded(slot);
    }
    if (m_count >= kMaxHandles) {
        ShowError(u"Cannot Create ANY MORE Threads!!!");
        return 0; // the request goes here, unserved
    }
    auto params = std::make_unique<FrameThreadParams>();
    params->commandLine = std::move(commandLine);
    params->show = show;
    params->type = type;
    params->request = std::move(request);
    auto thread = std::make_unique<os::Thread>();
    // The thread takes the parameters only once it runs; until then they are ours (and go
    // with the body when no thread starts).
    auto shared = std::make_shared<std::unique_ptr<FrameThreadParams>>(std::move(params));
    auto running = std::make_shared<os::Event>(true, false);
    const bool started = StartThread(*thread, [shared, running] {
        // The new thread shows activity from its first moment (a message of its own that
        // its loop takes), so that whoever waits for the UI threads to settle waits for it.
        os::Post(0, os::kMsgNull);
        running->Set();
        return RunThread(std::move(*shared));
    });
    if (!started) {
        ShowError(u"Cannot Create Thread!!!");
        shared->reset();
        return 0;
    }
    running->Wait();
    const uint32_t id = thread->Id();
    Slot& slot = m_slots[m_count++];
    slot.handle = thread->Handle();
    slot.thread = std::move(thread);
    return id;
}

uint32_t CRZFrameThreadManager::RemoveThread(uint32_t slot)
{
    if (slot >= m_count)
        return m_count;
    --m_count;
    if (slot != m_count)
        m_slots[slot] = std::move(m_slots[m_count]);
    m_slots[m_count] = Slot {};
    return m_count;
}

void CRZFrameThreadManager::OnThreadEnded(uint32_t slot)
{
    if (m_slots[slot].thread)
        m_slots[slot].thread->Join();
    RemoveThread(slot);
    if (m_closeAllPending && m_count < 3) {
        CRZWindowManager::GetInstance().SignalAllClosed();
        m_closeAllPending = false;
    }
}

void CRZFrameThreadManager::HandleQueue()
{
    os::Message message;
    while (os::Peek(message, os::PeekMode::Keep)) {
        if (message.window == 0 && message.message == WM_RZ_CLOSEALLFRAMES) {
            m_closeAllPending = true;
            if (m_count < 3) {
                CRZWindowManager::GetInstance().SignalAllClosed();
                m_closeAllPending = false;
            }
        } else if (message.window == 0 && message.message != os::kMsgNull) {
            // A frame asked for (PostOpenFrame's task): the queue shows work until the new
            // thread does, so that whoever waits for the UI threads to settle waits for
            // it; a null message holds the place while the task starts the thread.
            os::Post(0, os::kMsgNull);
            os::Peek(message, os::PeekMode::Remove);
            os::Dispatch(message);
            continue;
        }
        os::Peek(message, os::PeekMode::Remove);
    }
}

int CRZFrameThreadManager::Run(std::u16string commandLine, os::ShowCommand show)
{
    t_running = this;
    os::Message message;
    os::Peek(message, os::PeekMode::Keep); // the queue exists from here on
    if (m_count == 0) {
        m_ownForwardEvent = std::make_unique<os::Event>();
        AddWaitHandle(m_ownForwardEvent.get());
    }
    SetMainThreadId(os::CurrentThreadId());
    AddThread(std::move(commandLine), show, "MainFrame", RZFRAME_MAIN, {});
    const int started = static_cast<int>(m_count);
    while (m_count > 1) {
        os::Waitable* handles[kMaxHandles];
        for (uint32_t i = 0; i < m_count; ++i)
            handles[i] = m_slots[i].handle;
        const int result = Wait(std::span<os::Waitable* const>(handles, m_count));
        if (result == 0) {
            if (CRZFrameRegistry::GetInstance().MainWindow())
                CRZWindowManager::GetInstance().BringForward();
        } else if (result > 0 && static_cast<uint32_t>(result) < m_count) {
            OnThreadEnded(static_cast<uint32_t>(result));
        } else if (result == os::kWaitQueue) {
            HandleQueue();
        } else if (result == os::kWaitFailed) {
            // Looping again would spin on the same failure.
            ReportFailedWait(u"CRZFrameThreadManager::Run");
            break;
        }
    }
    SetMainThreadId(0);
    // A close-all that reached this thread as it stopped serving frames (an end request
    // from outside as the run ends) is answered: no frame is left to close.
    CRZWindowManager::GetInstance().SignalAllClosed();
    t_running = nullptr;
    // Frames asked for meanwhile will never open: their tasks find no manager, and their
    // requests go (a waiting caller is answered 0).
    while (os::Peek(message, os::PeekMode::Remove))
        os::Dispatch(message);
    return started;
}

void CRZFrameThreadManager::JoinThreads()
{
    for (uint32_t i = 0; i < m_count; ++i) {
        if (m_slots[i].thread)
            m_slots[i].thread->Join();
    }
}

int CRZFrameThreadManager::RunThread(std::unique_ptr<FrameThreadParams> params)
{
    if (!params)
        return 0;
    FrameThread thread(*params);
    return thread.Run();
}
