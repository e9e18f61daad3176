#include "shell/window_manager.h"

#include "client/session.h"
#include "os/registry/registry.h"
#include "os/ui/message_queue.h"
#include "os/ui/post_task.h"
#include "os/ui/system.h"
#include "shell/frame_thread_manager.h"
#include "shell/local_settings.h"
#include "shell/message_pool.h"
#include "shell/options.h"
#include "shell/process_objects.h"
#include "shell/registry_functions.h"
#include "shell/shell_services.h"

#include <algorithm>
#include <cstring>
#include <malloc.h>

namespace {

// A saved position: four signed 32-bit values, little-endian.
bool ReadWindowPos(const char16_t* name, os::Rect& rect)
{
    uint8_t bytes[16] {};
    uint32_t size = sizeof(bytes);
    os::RegistryType type {};
    if (!os::RegistryStore(os::RegistryRoot::CurrentUser).QueryValue(kWindowPosKey, name, &type, bytes, &size))
        return false;
    if (type != os::RegistryType::Binary || size != sizeof(bytes))
        return false;
    int32_t values[4];
    for (int i = 0; i < 4; ++i) {
        const uint8_t* at = bytes + 4 * i;
        values[i] = static_cast<int32_t>(at[0] | at[1] << 8 | at[2] << 16 | static_cast<uint32_t>(at[3]) << 24);
    }
    rect = { values[0], values[1], values[2], values[3] };
    return true;
}

void WriteWindowPos(const char16_t* name, const os::Rect& rect)
{
    uint8_t bytes[16];
    const int32_t values[4] = { rect.left, rect.top, rect.right, rect.bottom };
    for (int i = 0; i < 4; ++i) {
        const uint32_t value = static_cast<uint32_t>(values[i]);
        for (int b = 0; b < 4; ++b)
            bytes[4 * i + b] = static_cast<uint8_t>(value >> (8 * b));
    }
    RegWriteTyped(os::RegistryRoot::CurrentUser, kWindowPosKey, name, os::RegistryType::Binary, bytes, sizeof(bytes));
}

bool IsInside(const os::Rect& inner, const os::Rect& outer)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right
        && inner.bottom <= outer.bottom;
}

// Shrinks the rectangle to the area's size and shifts it inside.
void FitInside(os::Rect& rect, const os::Rect& area)
{
    rect.right = rect.left + std::min(rect.Width(), area.Width());
    rect.bottom = rect.top + std::min(rect.Height(), area.Height());
    if (rect.left < area.left)
        rect = rect.Offset(area.left - rect.left, 0);
    if (rect.top < area.top)
        rect = rect.Offset(0, area.top - rect.top);
    if (rect.right > area.right)
        rect = rect.Offset(area.right - rect.right, 0);
    if (rect.bottom > area.bottom)
        rect = rect.Offset(0, area.bottom - rect.bottom);
}

// The user key of a session, as the core tells it: serial from key words 0 and 1, then
// the two game words, then key words 2 and 3.
CRZUserKey SessionUserKey(uint32_t serialKey)
{
    CRZSession session(0);
    session.SetSerialKey(serialKey);
    uint32_t key[4] {};
    uint32_t game[2] {};
    session.GetSessionInfoKey(key[0], key[1], key[2], key[3]);
    session.GetSessionInfoGame(game[0], game[1]);
    CRZUserKey user;
    user.m_serial = CRZSerial64(key[1], key[0]);
    user.m_ownerGameCode = game[0];
    user.m_ownerCharacterKey = game[1];
    user.m_gameCode = key[2];
    user.m_characterKey = key[3];
    return user;
}

} // namespace

bool ClampToWorkArea(int minWidth, int minHeight, os::Rect& rect, int fit)
{
    if (rect.Width() < minWidth)
        rect.right = rect.left + minWidth;
    if (rect.Height() < minHeight)
        rect.bottom = rect.top + minHeight;
    const os::Rect monitor = MonitorAreaOf(rect);
    if (fit == 0) {
        if (IsInside(rect, monitor))
            return false;
        // Back to the area's top-left corner, where panels leave the screen's origin.
        rect = rect.Offset(monitor.left - rect.left, monitor.top - rect.top);
        return true;
    }
    FitInside(rect, monitor);
    return true;
}

CRZWindowManager& CRZWindowManager::GetInstance()
{
    static CRZWindowManager* manager = new CRZWindowManager(); // kept for the life of the process
    return *manager;
}

void CRZWindowManager::Reset()
{
    m_frames.Reset();
    CRZShellServices::GetInstance().Reset();
    os::MutexLock hold(m_lock);
    m_closeAllEvent.reset();
    m_afterLoginWindow = 0;
    m_afterLogin = {};
    m_exiting = false;
    m_noteBoxOpen = false;
    m_gameToasts = 0;
    m_adToasts = 0;
    m_lastToastCorners = {};
    m_chatPlacement = {};
    m_notePlacement = {};
}

// --- registration ---

bool CRZWindowManager::SetMainFrame(CRZMainFrame* frame)
{
    m_frames.SetMainFrame(frame);
    // The run was asked to end before its main frame was made: it ends at once.
    if (IsExiting() && frame)
        os::Post(frame->GetHandle(), os::kMsgClose, CRZMainFrame::kCloseAtOnce);
    // The auxiliary frames live on the main frame's thread, hidden until asked for.
    return CRZShellServices::GetInstance().CreateFrames(frame ? frame->GetHandle() : 0);
}

void CRZWindowManager::ForgetMainFrame(CRZMainFrame* frame)
{
    m_frames.ForgetMainFrame(frame);
}

void CRZWindowManager::SetLoginFrame(CRZLoginFrame* frame)
{
    m_frames.SetLoginFrame(frame);
    CloseIfExiting(frame);
}

void CRZWindowManager::SetNoteBoxFrame(CRZNoteBoxFrame* frame)
{
    m_frames.SetNoteBoxFrame(frame);
    CloseIfExiting(frame);
}

void CRZWindowManager::SetConfigFrame(CRZConfigFrame* frame)
{
    m_frames.SetConfigFrame(frame);
    CloseIfExiting(frame);
}

void CRZWindowManager::CloseIfExiting(const CRZFrame* frame)
{
    // Set after the run's close-all looked for it: nothing else would close it, and the
    // close-all would wait for its thread for ever. Posted, as its window is still being made.
    if (frame && IsExiting())
        os::Post(frame->GetHandle(), os::kMsgClose);
}

void CRZWindowManager::CloseLogin(bool forget)
{
    if (forget) {
        m_frames.ForgetLoginFrame();
        RunAfterLogin();
        return;
    }
    if (const os::WindowId window = m_frames.LoginWindow())
        os::Post(window, os::kMsgClose);
}

void CRZWindowManager::CloseLoginThen(os::WindowId window, os::Task then)
{
    {
        os::MutexLock hold(m_lock);
        m_afterLoginWindow = window;
        m_afterLogin = std::move(then);
    }
    if (const os::WindowId login = m_frames.LoginWindow())
        os::Post(login, os::kMsgClose);
    else
        RunAfterLogin(); // gone already (or never there)
}

void CRZWindowManager::RunAfterLogin()
{
    os::WindowId window = 0;
    os::Task then;
    {
        os::MutexLock hold(m_lock);
        window = std::exchange(m_afterLoginWindow, 0);
        then = std::move(m_afterLogin);
    }
    if (then)
        os::PostTask(window, std::move(then));
}

void CRZWindowManager::CloseNoteBox(bool forget)
{
    if (m_frames.NoteBoxWindow()) {
        os::MutexLock hold(m_lock);
        m_noteBoxOpen = false;
    }
    if (forget) {
        m_frames.ForgetNoteBoxFrame();
        return;
    }
    if (const os::WindowId window = m_frames.NoteBoxWindow())
        os::Post(window, os::kMsgClose);
}

void CRZWindowManager::CloseSettings(bool forget)
{
    if (forget) {
        m_frames.ForgetConfigFrame();
        return;
    }
    const os::WindowId window = m_frames.ConfigWindow();
    if (!window)
        return;
    os::Post(window, os::kMsgClose);
    const os::WindowId mainWindow = m_frames.MainWindow();
    if (mainWindow && os::IsWindowVisible(mainWindow))
        os::EnableWindow(mainWindow, true);
}

void CRZWindowManager::CloseIfClosingAll(os::WindowId window)
{
    // Once the run is ending, a frame listed after its close-all would keep it waiting.
    if (IsClosingAll() || IsExiting())
        os::Send(window, os::kMsgClose);
}

namespace {

bool IsChatLike(RZFrameList list)
{
    return list == kChatFrames || list == kGuildChatFrames || list == kClanChatFrames || list == kNoteFrames;
}

} // namespace

void CRZWindowManager::PlaceChatLike(RZFrameList list, os::WindowId window)
{
    const bool note = list == kNoteFrames;
    const int minWidth = note ? kNoteMinWidth : kChatMinWidth;
    const int minHeight = note ? kNoteMinHeight : kChatMinHeight;
    os::Rect rect = os::GetWindowRect(window);
    const bool placed = os::IsWindow(window);
    // The count and the cascade under the lock; the windows asked about without it.
    bool first = false;
    os::Point cascade;
    {
        os::MutexLock hold(m_lock);
        Placement& placement = note ? m_notePlacement : m_chatPlacement;
        first = ++placement.count == 1;
        if (!placed)
            return;
        if (!first) {
            placement.cascade.x += kCascadeStep;
            placement.cascade.y += kCascadeStep;
            cascade = placement.cascade;
        }
    }
    int fit = 0;
    if (first) {
        os::Rect stored;
        if (ReadWindowPos(note ? kNoteWindowPosValue : kChatWindowPosValue, stored)) {
            rect = stored;
            os::MutexLock hold(m_lock);
            (note ? m_notePlacement : m_chatPlacement).lastStored = stored;
        } else if (rect.left == 0 && rect.top == 0) {
            // Never placed before: beside the main window, not in the screen's corner.
            rect = BesideMainWindow(std::max(rect.Width(), minWidth), std::max(rect.Height(), minHeight));
        }
        fit = 1;
    } else {
        rect = rect.Offset(cascade.x - rect.left, cascade.y - rect.top);
    }
    if (ClampToWorkArea(minWidth, minHeight, rect, fit)) {
        os::MutexLock hold(m_lock);
        (note ? m_notePlacement : m_chatPlacement).cascade = { rect.left, rect.top };
    }
    // Where the main window kept above would cover it (its input, say): beside the main
    // window, as a window never placed before opens.
    if (UnderMainWindow(window, rect))
        rect = BesideMainWindow(rect.Width(), rect.Height());
    rect = AwayFromTwins(window, rect, MonitorAreaOf(rect));
    os::MoveWindow(window, rect);
}

void CRZWindowManager::ChatLikeLeft(RZFrameList list)
{
    const bool note = list == kNoteFrames;
    os::Rect toWrite;
    {
        os::MutexLock hold(m_lock);
        Placement& placement = note ? m_notePlacement : m_chatPlacement;
        if (placement.count-- != 1)
            return;
        // The last one of its kind: its rectangle, as the frames stored it on closing.
        os::Rect rect;
        if (note)
            GetNoteWindowRect(rect);
        else
            GetLocalRect(rect, kLocalRectChat);
        if (rect == placement.lastStored)
            return;
        placement.lastStored = rect;
        toWrite = rect;
    }
    WriteWindowPos(note ? kNoteWindowPosValue : kChatWindowPosValue, toWrite);
}

CRZFrameRegistration CRZWindowManager::Register(RZFrameList list, CRZFrame& frame)
{
    if (m_frames.IsListed(list, frame))
        return {};
    const os::WindowId window = frame.GetHandle();
    if (!IsChatLike(list)) {
        CRZFrameRegistration registration = m_frames.Add(list, frame);
        if (list != kExtraFrames)
            CloseIfClosingAll(window);
        return registration;
    }
    PlaceChatLike(list, window);
    auto left = [this, list] { ChatLikeLeft(list); };
    // A guild chat is listed only after the close-all check, which the others follow.
    if (list == kGuildChatFrames) {
        CloseIfClosingAll(window);
        return m_frames.Add(list, frame, left);
    }
    CRZFrameRegistration registration = m_frames.Add(list, frame, left);
    CloseIfClosingAll(window);
    return registration;
}

void CRZWindowManager::PlaceNoteBox(CRZNoteBoxFrame* frame)
{
    os::Rect rect;
    GetNoteBoxRect(rect);
    if (rect.Width() < kNoteBoxMinWidth)
        rect.right = rect.left + kNoteBoxMinWidth;
    if (rect.Height() < kNoteBoxMinHeight)
        rect.bottom = rect.top + kNoteBoxMinHeight;
    FitInside(rect, MonitorAreaOf(rect));
    {
        os::MutexLock hold(m_lock);
        m_chatPlacement.cascade = { rect.left, rect.top };
    }
    os::MoveWindow(frame->GetHandle(), rect);
    CloseIfClosingAll(frame->GetHandle());
}

// --- lookups ---

CRZMainFrame* CRZWindowManager::GetMainFrame() const
{
    return m_frames.GetMainFrame();
}

bool CRZWindowManager::IsExiting() const
{
    os::MutexLock hold(m_lock);
    return m_exiting;
}

int CRZWindowManager::IsLoggingIn() const
{
    int loggingIn = 0;
    m_frames.ReadLoginView([&](IRZLoginView& view) { loggingIn = view.IsLoggingIn(); });
    return loggingIn;
}

void CRZWindowManager::GetSelectedGameKey(uint32_t& word1, uint32_t& word2) const
{
    word1 = 0;
    word2 = 0;
    m_frames.ReadMainView([&](const CRZMainViewShared& shared) { shared.GetGameKey(word1, word2); });
}

os::WindowId CRZWindowManager::FindChatWindow(const CRZUserKey& key)
{
    // The sessions' keys are asked from the core without the lock held.
    const auto chats = m_frames.Collect<CRZChatFrame>(kChatFrames, [](IRZChatView& view) { return view.GetSession(); });
    for (const auto& [window, serialKey] : chats) {
        if (SessionUserKey(serialKey) == key)
            return window;
    }
    return 0;
}

os::WindowId CRZWindowManager::FindFileWindow(const CRZUserKey& key, bool anyKind, int kind)
{
    const auto files = m_frames.Collect<CRZFileFrame>(
        kFileFrames, [](IRZFileTransferView& view) { return std::pair(view.GetKind(), view.GetTransferKey()); });
    for (const auto& [window, file] : files) {
        if ((anyKind || file.first == kind) && SessionUserKey(file.second) == key)
            return window;
    }
    return 0;
}

bool CRZWindowManager::AddFilesToSendWindow(const CRZUserKey& key, const std::vector<std::u16string>& files)
{
    const os::WindowId window = FindFileWindow(key, false, IRZFileTransferView::kSendWindow);
    return window && m_frames.RunOnFrame<CRZFileFrame>(kFileFrames, window, [&files](CRZFileFrame& frame) {
        frame.ActivateWithRequest(files);
    });
}

std::vector<CRZFrame*> CRZWindowManager::FramesOf(RZFrameList list) const
{
    return m_frames.FramesOf(list);
}

CRZLoginFrame* CRZWindowManager::GetLoginFrame() const
{
    return m_frames.GetLoginFrame();
}

CRZNoteBoxFrame* CRZWindowManager::GetNoteBoxFrame() const
{
    return m_frames.GetNoteBoxFrame();
}

CRZConfigFrame* CRZWindowManager::GetConfigFrame() const
{
    return m_frames.GetConfigFrame();
}

bool CRZWindowManager::IsNoteBoxOpen() const
{
    os::MutexLock hold(m_lock);
    return m_noteBoxOpen;
}

// --- the main frame ---

void CRZWindowManager::RestoreMainFrame()
{
    if (IsExiting())
        return;
    const os::WindowId window = m_frames.MainWindow();
    if (!window)
        return;
    os::EnableWindow(window, true);
    os::ShowWindow(window, os::IsMinimized(window) ? os::ShowCommand::Restore : os::ShowCommand::Show);
    os::SetForegroundWindow(window);
}

void CRZWindowManager::HideMainFrame(bool toTray)
{
    CRZShellServices& services = CRZShellServices::GetInstance();
    services.HideBubble();
    services.HidePopupMenus();
    const os::WindowId window = m_frames.MainWindow();
    if (!window)
        return;
    os::EnableWindow(window, true);
    // Without a tray to bring it back from, a window hidden there would be lost: it goes
    // to the taskbar instead.
    if (!toTray || !os::TrayShowsIcons()) {
        os::ShowWindow(window, os::ShowCommand::Minimize);
        return;
    }
    os::ShowWindow(window, os::ShowCommand::Hide);
    malloc_trim(0);
}

void CRZWindowManager::ApplyTopMost(bool on)
{
    std::vector<os::WindowId> windows = m_frames.WindowsOf(kNoteFrames);
    for (os::WindowId window : { m_frames.LoginWindow(), m_frames.NoteBoxWindow(), m_frames.MainWindow() }) {
        if (window)
            windows.push_back(window);
    }
    for (os::WindowId window : windows) {
        if (on)
            os::SetForegroundWindow(window);
        os::SetZBand(window, on ? os::ZBand::Topmost : os::ZBand::Normal);
    }
}

void CRZWindowManager::PostToMainFrameQuit()
{
    if (const os::WindowId window = m_frames.MainWindow())
        os::Post(window, WM_RZ_QUITMAINFRAME);
}

void CRZWindowManager::StartMainBlink(int mode)
{
    // The view belongs to the main frame's thread: the animation starts there.
    m_frames.RunOnMainFrame([mode](CRZMainFrame& frame) { frame.GetView()->StartTrayAnimation(mode); });
}

void CRZWindowManager::DestroyShellFrames()
{
    // The main frame is going too.
    m_frames.SetMainFrame(nullptr);
    CRZShellServices::GetInstance().DestroyFrames();
    for (os::WindowId window : { m_frames.LoginWindow(), m_frames.NoteBoxWindow(), m_frames.ConfigWindow() }) {
        if (window)
            os::Send(window, os::kMsgClose);
    }
}

void CRZWindowManager::BringForward()
{
    if (const os::WindowId login = m_frames.LoginViewWindow())
        os::Post(login, GetLoginForwardMessage());
    else if (const os::WindowId settings = m_frames.ConfigWindow())
        os::SetForegroundWindow(settings);
    else if (const os::WindowId mainView = m_frames.MainViewWindow())
        os::Post(mainView, GetQuilForwardMessage());
}

// --- closing ---

void CRZWindowManager::CloseOwned(RZFrameList list, os::WindowId owner)
{
    os::WindowId window = 0;
    for (os::WindowId listed : m_frames.WindowsOf(list)) {
        if (os::GetOwner(listed) == owner) {
            window = listed;
            break;
        }
    }
    if (!window)
        return;
    if (list == kExtraFrames)
        CloseChildFrames(window);
    os::Send(window, os::kMsgClose);
}

void CRZWindowManager::CloseChildFrames(os::WindowId window)
{
    if (!window)
        return;
    CloseOwned(kMessageBoxFrames, window);
    CloseOwned(kExtraFrames, window);
}

void CRZWindowManager::CloseChat(const CRZUserKey& key)
{
    const os::WindowId window = FindChatWindow(key);
    if (!window)
        return;
    CloseChildFrames(window);
    os::Send(window, os::kMsgClose);
}

void CRZWindowManager::CloseFileFrames(const CRZUserKey& key)
{
    const auto files
        = m_frames.Collect<CRZFileFrame>(kFileFrames, [](IRZFileTransferView& view) { return view.GetTransferKey(); });
    for (auto it = files.rbegin(); it != files.rend(); ++it) {
        if (SessionUserKey(it->second) == key) {
            CloseChildFrames(it->first);
            os::Send(it->first, os::kMsgClose);
        }
    }
}

bool CRZWindowManager::CloseAllFrames()
{
    // On the main frame's thread its frame lasts as long as this call; elsewhere (an end
    // asked before the main frame exists) there is none to wait for.
    CRZMainFrame* mainFrame = m_frames.MainFrameHere();
    const os::WindowId login = m_frames.LoginWindow();
    const bool loggingIn = IsLoggingIn() != 0;
    if (login && loggingIn && mainFrame) {
        const int waited = os::WaitServingSends({ &mainFrame->LoginDone() }, kLoginFinishWaitMs);
        if (waited == os::kWaitFailed)
            ReportFailedWait(u"CRZWindowManager::CloseAllFrames (login)");
        // A login that did not finish in time must not keep the close-all waiting.
        if (const os::WindowId still = m_frames.LoginWindow())
            os::Send(still, os::kMsgClose);
    } else if (login) {
        os::Send(login, os::kMsgClose);
    }

    auto event = std::make_shared<os::Event>(false, false);
    {
        os::MutexLock hold(m_lock);
        m_closeAllEvent = event;
    }
    // Read after the event is set out: a main thread that stops serving frames from here
    // on answers it (CRZFrameThreadManager::Run).
    const bool asked = os::PostToThread(GetMainThreadId(), WM_RZ_CLOSEALLFRAMES);

    std::vector<os::WindowId> windows;
    auto addList = [&](RZFrameList list) {
        const std::vector<os::WindowId> listed = m_frames.WindowsOf(list);
        windows.insert(windows.end(), listed.rbegin(), listed.rend());
    };
    auto addOne = [&](os::WindowId window) {
        if (window)
            windows.push_back(window);
    };
    addList(kMessageBoxFrames);
    addOne(m_frames.ConfigWindow());
    addOne(m_frames.NoteBoxWindow());
    for (RZFrameList list : { kExtraFrames, kFileFrames, kHtmlPopupFrames, kChatFrames, kGuildChatFrames,
             kClanChatFrames, kNoteFrames, kInviteFrames, kNewsFrames })
        addList(list);
    for (os::WindowId window : windows)
        os::Send(window, os::kMsgClose);

    if (asked) {
        if (os::WaitServingSends({ event.get() }, os::kInfinite) == os::kWaitFailed)
            ReportFailedWait(u"CRZWindowManager::CloseAllFrames");
    }
    os::MutexLock hold(m_lock);
    m_closeAllEvent.reset();
    return true;
}

void CRZWindowManager::SignalAllClosed()
{
    std::shared_ptr<os::Event> event;
    {
        os::MutexLock hold(m_lock);
        event = m_closeAllEvent;
    }
    if (event)
        event->Set();
}

bool CRZWindowManager::IsClosingAll() const
{
    os::MutexLock hold(m_lock);
    return m_closeAllEvent != nullptr;
}

void CRZWindowManager::SetLastToastCorner(RZToastStack stack, os::Point corner)
{
    os::MutexLock hold(m_lock);
    m_lastToastCorners[static_cast<size_t>(stack)] = corner;
}

os::Point CRZWindowManager::GetLastToastCorner(RZToastStack stack) const
{
    os::MutexLock hold(m_lock);
    return m_lastToastCorners[static_cast<size_t>(stack)];
}
