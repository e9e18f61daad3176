#include "shell/window_manager.h"

#include "client/session.h"
#include "os/registry/registry.h"
#include "os/ui/message_queue.h"
#include "os/ui/system.h"
#include "shell/frame_thread_manager.h"
#include "shell/local_settings.h"
#include "shell/message_pool.h"
#include "shell/options.h"
#include "shell/process_objects.h"
#include "shell/registry_functions.h"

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

os::Rect MonitorAt(os::Point point)
{
    return SkinAreaOrPrimaryWork(os::MonitorFromPoint(point).full);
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
    user.m_word1 = game[0];
    user.m_word2 = game[1];
    user.m_word3 = key[2];
    user.m_word4 = key[3];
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

os::Point PlacePopupMenu(os::Point point, int width, int height)
{
    const os::Rect monitor = MonitorAt(point);
    os::Point at = point;
    if (point.x + width >= monitor.right)
        at.x = point.x - width;
    if (point.y + height >= monitor.bottom)
        at.y = point.y - height;
    return at;
}

CRZWindowManager& CRZWindowManager::GetInstance()
{
    static CRZWindowManager* manager = new CRZWindowManager(); // kept for the life of the process
    return *manager;
}

void CRZWindowManager::Reset()
{
    CSAutoLock hold(&m_lock);
    m_mainFrame = nullptr;
    m_popupMenus[0].reset();
    m_popupMenus[1].reset();
    m_bubble.reset();
    m_loginFrame = nullptr;
    m_noteBoxFrame = nullptr;
    m_configFrame = nullptr;
    for (auto& list : m_lists)
        list.clear();
    m_closeAllEvent.reset();
    m_exiting = false;
    m_mainRaisedForMenu = false;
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
    bool exiting = false;
    {
        CSAutoLock hold(&m_lock);
        m_mainFrame = frame;
        exiting = m_exiting;
    }
    // The run was asked to end before its main frame was made: it ends at once.
    if (exiting && frame)
        os::Post(frame->GetHandle(), os::kMsgClose);
    // The auxiliary frames live on the main frame's thread, hidden until asked for.
    std::unique_ptr<CRZPopupMenuFrame> menus[2];
    for (int i = 0; i < 2; ++i) {
        menus[i] = std::make_unique<CRZPopupMenuFrame>();
        if (!menus[i]->Create(i == 0 && frame ? frame->GetHandle() : 0))
            menus[i].reset();
    }
    auto bubble = std::make_unique<CRZBubbleFrame>();
    const bool made = bubble->Create() != 0;
    if (!made)
        bubble.reset();
    CSAutoLock hold(&m_lock);
    m_popupMenus[0] = std::move(menus[0]);
    m_popupMenus[1] = std::move(menus[1]);
    m_bubble = std::move(bubble);
    return made;
}

void CRZWindowManager::ForgetMainFrame(CRZMainFrame* frame)
{
    CSAutoLock hold(&m_lock);
    if (m_mainFrame == frame)
        m_mainFrame = nullptr;
}

void CRZWindowManager::SetLoginFrame(CRZLoginFrame* frame)
{
    CSAutoLock hold(&m_lock);
    if (!m_loginFrame)
        m_loginFrame = frame;
}

void CRZWindowManager::SetNoteBoxFrame(CRZNoteBoxFrame* frame)
{
    CSAutoLock hold(&m_lock);
    if (!m_noteBoxFrame)
        m_noteBoxFrame = frame;
}

void CRZWindowManager::SetConfigFrame(CRZConfigFrame* frame)
{
    CSAutoLock hold(&m_lock);
    if (!m_configFrame)
        m_configFrame = frame;
}

namespace {

// Under the lock: forgets the stored frame, or gives the window to ask to close.
template <class Frame> os::WindowId ForgetOrWindow(Frame*& stored, bool forget)
{
    if (!stored || !forget)
        return stored ? stored->GetHandle() : 0;
    stored = nullptr;
    return 0;
}

} // namespace

void CRZWindowManager::CloseLogin(bool forget)
{
    os::WindowId window = 0;
    {
        CSAutoLock hold(&m_lock);
        window = ForgetOrWindow(m_loginFrame, forget);
    }
    if (window)
        os::Post(window, os::kMsgClose);
}

void CRZWindowManager::CloseNoteBox(bool forget)
{
    os::WindowId window = 0;
    {
        CSAutoLock hold(&m_lock);
        if (m_noteBoxFrame)
            m_noteBoxOpen = false;
        window = ForgetOrWindow(m_noteBoxFrame, forget);
    }
    if (window)
        os::Post(window, os::kMsgClose);
}

void CRZWindowManager::CloseSettings(bool forget)
{
    os::WindowId window = 0;
    os::WindowId mainWindow = 0;
    {
        CSAutoLock hold(&m_lock);
        window = ForgetOrWindow(m_configFrame, forget);
        mainWindow = m_mainFrame ? m_mainFrame->GetHandle() : 0;
    }
    if (!window)
        return;
    os::Post(window, os::kMsgClose);
    if (mainWindow && os::IsWindowVisible(mainWindow))
        os::EnableWindow(mainWindow, true);
}

bool CRZWindowManager::IsListedLocked(RZFrameList list, const CRZFrame* frame) const
{
    const auto& frames = m_lists[list];
    return std::find(frames.begin(), frames.end(), frame) != frames.end();
}

void CRZWindowManager::CloseIfClosingAll(CRZFrame* frame)
{
    if (IsClosingAll())
        os::Send(frame->GetHandle(), os::kMsgClose);
}

void CRZWindowManager::RegisterChatLike(RZFrameList list, CRZFrame* frame, bool appendAfterCloseCheck)
{
    const bool note = list == kNoteFrames;
    const os::WindowId window = frame->GetHandle();
    os::Rect rect = os::GetWindowRect(window);
    const bool placed = os::IsWindow(window);
    {
        CSAutoLock hold(&m_lock);
        if (IsListedLocked(list, frame))
            return;
        Placement& placement = note ? m_notePlacement : m_chatPlacement;
        ++placement.count;
        if (placed) {
            int fit = 0;
            if (placement.count == 1) {
                os::Rect stored;
                if (ReadWindowPos(note ? kNoteWindowPosValue : kChatWindowPosValue, stored)) {
                    rect = stored;
                    placement.lastStored = stored;
                } else if (rect.left == 0 && rect.top == 0) {
                    // Never placed before: beside the main window, not in the screen's corner.
                    rect = BesideMainWindow(std::max(rect.Width(), note ? kNoteMinWidth : kChatMinWidth),
                        std::max(rect.Height(), note ? kNoteMinHeight : kChatMinHeight));
                }
                fit = 1;
            } else {
                placement.cascade.x += kCascadeStep;
                placement.cascade.y += kCascadeStep;
                rect = rect.Offset(placement.cascade.x - rect.left, placement.cascade.y - rect.top);
            }
            if (ClampToWorkArea(
                    note ? kNoteMinWidth : kChatMinWidth, note ? kNoteMinHeight : kChatMinHeight, rect, fit))
                placement.cascade = { rect.left, rect.top };
            rect = AwayFromTwins(window, rect, MonitorAreaOf(rect));
        }
        if (!appendAfterCloseCheck)
            m_lists[list].push_back(frame);
    }
    if (placed)
        os::MoveWindow(window, rect);
    CloseIfClosingAll(frame);
    if (appendAfterCloseCheck) {
        CSAutoLock hold(&m_lock);
        m_lists[list].push_back(frame);
    }
}

void CRZWindowManager::RegisterChat(CRZFrame* frame)
{
    RegisterChatLike(kChatFrames, frame, false);
}

void CRZWindowManager::RegisterGuildChat(CRZFrame* frame)
{
    RegisterChatLike(kGuildChatFrames, frame, true);
}

void CRZWindowManager::RegisterClanChat(CRZFrame* frame)
{
    RegisterChatLike(kClanChatFrames, frame, false);
}

void CRZWindowManager::RegisterNote(CRZFrame* frame)
{
    RegisterChatLike(kNoteFrames, frame, false);
}

void CRZWindowManager::RegisterFrame(RZFrameList list, CRZFrame* frame)
{
    {
        CSAutoLock hold(&m_lock);
        if (!IsListedLocked(list, frame))
            m_lists[list].push_back(frame);
    }
    if (list != kExtraFrames)
        CloseIfClosingAll(frame);
}

void CRZWindowManager::UnregisterChatLike(RZFrameList list, CRZFrame* frame)
{
    const bool note = list == kNoteFrames;
    os::Rect toWrite;
    {
        CSAutoLock hold(&m_lock);
        auto& frames = m_lists[list];
        auto it = std::find(frames.begin(), frames.end(), frame);
        if (it == frames.end())
            return;
        frames.erase(it);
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

void CRZWindowManager::UnregisterChat(CRZFrame* frame)
{
    UnregisterChatLike(kChatFrames, frame);
}

void CRZWindowManager::UnregisterGuildChat(CRZFrame* frame)
{
    UnregisterChatLike(kGuildChatFrames, frame);
}

void CRZWindowManager::UnregisterClanChat(CRZFrame* frame)
{
    UnregisterChatLike(kClanChatFrames, frame);
}

void CRZWindowManager::UnregisterNote(CRZFrame* frame)
{
    UnregisterChatLike(kNoteFrames, frame);
}

void CRZWindowManager::UnregisterFrame(RZFrameList list, CRZFrame* frame)
{
    CSAutoLock hold(&m_lock);
    auto& frames = m_lists[list];
    auto it = std::find(frames.begin(), frames.end(), frame);
    if (it != frames.end())
        frames.erase(it);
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
        CSAutoLock hold(&m_lock);
        m_chatPlacement.cascade = { rect.left, rect.top };
    }
    os::MoveWindow(frame->GetHandle(), rect);
    CloseIfClosingAll(frame);
}

// --- lookups ---

CRZMainFrame* CRZWindowManager::GetMainFrame() const
{
    CSAutoLock hold(&m_lock);
    return m_mainFrame;
}

bool CRZWindowManager::IsExiting() const
{
    CSAutoLock hold(&m_lock);
    return m_exiting;
}

bool CRZWindowManager::IsBubbleVisible() const
{
    CSAutoLock hold(&m_lock);
    return m_bubble && os::IsWindowVisible(m_bubble->GetHandle());
}

int CRZWindowManager::IsLoggingIn() const
{
    CSAutoLock hold(&m_lock);
    return m_loginFrame ? m_loginFrame->GetView()->IsLoggingIn() : 0;
}

void CRZWindowManager::GetSelectedGameKey(uint32_t& word1, uint32_t& word2) const
{
    word1 = 0;
    word2 = 0;
    CSAutoLock hold(&m_lock);
    if (m_mainFrame)
        m_mainFrame->GetView()->GetSelectedGameKey(word1, word2);
}

CRZFrame* CRZWindowManager::FindChatFrame(const CRZUserKey& key)
{
    // The sessions' keys are asked from the core without the lock held.
    std::vector<std::pair<os::WindowId, uint32_t>> chats;
    {
        CSAutoLock hold(&m_lock);
        for (CRZFrame* frame : m_lists[kChatFrames])
            chats.emplace_back(frame->GetHandle(), static_cast<CRZChatFrame*>(frame)->GetView()->GetSession());
    }
    for (const auto& [window, serialKey] : chats) {
        if (SessionUserKey(serialKey) == key) {
            CSAutoLock hold(&m_lock);
            for (CRZFrame* frame : m_lists[kChatFrames]) {
                if (frame->GetHandle() == window)
                    return frame;
            }
        }
    }
    return nullptr;
}

CRZFileFrame* CRZWindowManager::FindFileFrame(const CRZUserKey& key, bool anyKind, int kind)
{
    struct Candidate {
        os::WindowId window;
        int kind;
        uint32_t serialKey;
    };
    std::vector<Candidate> files;
    {
        CSAutoLock hold(&m_lock);
        for (CRZFrame* frame : m_lists[kFileFrames]) {
            IRZFileTransferView* view = static_cast<CRZFileFrame*>(frame)->GetView();
            files.push_back({ frame->GetHandle(), view->GetKind(), view->GetTransferKey() });
        }
    }
    for (const Candidate& file : files) {
        if ((anyKind || file.kind == kind) && SessionUserKey(file.serialKey) == key) {
            CSAutoLock hold(&m_lock);
            for (CRZFrame* frame : m_lists[kFileFrames]) {
                if (frame->GetHandle() == file.window)
                    return static_cast<CRZFileFrame*>(frame);
            }
        }
    }
    return nullptr;
}

std::vector<CRZFrame*> CRZWindowManager::FramesOf(RZFrameList list) const
{
    CSAutoLock hold(&m_lock);
    return m_lists[list];
}

CRZLoginFrame* CRZWindowManager::GetLoginFrame() const
{
    CSAutoLock hold(&m_lock);
    return m_loginFrame;
}

CRZNoteBoxFrame* CRZWindowManager::GetNoteBoxFrame() const
{
    CSAutoLock hold(&m_lock);
    return m_noteBoxFrame;
}

CRZConfigFrame* CRZWindowManager::GetConfigFrame() const
{
    CSAutoLock hold(&m_lock);
    return m_configFrame;
}

CRZPopupMenuFrame* CRZWindowManager::GetPopupMenuFrame(int index) const
{
    CSAutoLock hold(&m_lock);
    return index == 0 || index == 1 ? m_popupMenus[index].get() : nullptr;
}

CRZBubbleFrame* CRZWindowManager::GetBubbleFrame() const
{
    CSAutoLock hold(&m_lock);
    return m_bubble.get();
}

bool CRZWindowManager::IsNoteBoxOpen() const
{
    CSAutoLock hold(&m_lock);
    return m_noteBoxOpen;
}

bool CRZWindowManager::AnyOpen(std::initializer_list<RZFrameList> lists) const
{
    CSAutoLock hold(&m_lock);
    for (RZFrameList list : lists) {
        if (!m_lists[list].empty())
            return true;
    }
    return false;
}

// --- the main frame ---

void CRZWindowManager::RestoreMainFrame()
{
    os::WindowId window = 0;
    {
        CSAutoLock hold(&m_lock);
        if (m_exiting || !m_mainFrame)
            return;
        window = m_mainFrame->GetHandle();
    }
    os::EnableWindow(window, true);
    os::ShowWindow(window, os::IsMinimized(window) ? os::ShowCommand::Restore : os::ShowCommand::Show);
    os::SetForegroundWindow(window);
}

void CRZWindowManager::HideMainFrame(bool toTray)
{
    HideBubble();
    HidePopupMenus();
    os::WindowId window = 0;
    {
        CSAutoLock hold(&m_lock);
        if (!m_mainFrame)
            return;
        window = m_mainFrame->GetHandle();
    }
    os::EnableWindow(window, true);
    if (!toTray) {
        os::ShowWindow(window, os::ShowCommand::Minimize);
        return;
    }
    os::ShowWindow(window, os::ShowCommand::Hide);
    malloc_trim(0);
}

void CRZWindowManager::ApplyTopMost(bool on)
{
    std::vector<os::WindowId> windows;
    {
        CSAutoLock hold(&m_lock);
        for (CRZFrame* frame : m_lists[kNoteFrames])
            windows.push_back(frame->GetHandle());
        for (CRZFrame* frame : { static_cast<CRZFrame*>(m_loginFrame), static_cast<CRZFrame*>(m_noteBoxFrame),
                 static_cast<CRZFrame*>(m_mainFrame) }) {
            if (frame)
                windows.push_back(frame->GetHandle());
        }
    }
    for (os::WindowId window : windows) {
        if (on)
            os::SetForegroundWindow(window);
        os::SetZBand(window, on ? os::ZBand::Topmost : os::ZBand::Normal);
    }
}

void CRZWindowManager::PostToMainFrameQuit()
{
    if (CRZMainFrame* frame = GetMainFrame())
        os::Post(frame->GetHandle(), WM_RZ_QUITMAINFRAME);
}

void CRZWindowManager::StartMainBlink(int mode)
{
    CRZMainFrame* frame = GetMainFrame();
    const os::WindowId window = frame ? frame->GetHandle() : 0;
    // The view belongs to the main frame's thread: the animation starts there.
    os::RunOnOwnerThread(window, [this, mode] {
        if (CRZMainFrame* main = GetMainFrame())
            main->GetView()->StartTrayAnimation(mode);
    });
}

void CRZWindowManager::PostMainCommand(uint32_t command, std::span<const uint8_t> data)
{
    CRZMainFrame* frame = GetMainFrame();
    const os::WindowId view = frame ? frame->GetViewHandle() : 0;
    if (!view)
        return;
    // A ticket, not a slot: 0 is "no data", and a slot that comes round again before
    // the view reads it gives nothing rather than another command's data.
    const uint32_t ticket = CRZMessagePool::GetInstance().StoreTicket(data.data(), static_cast<uint32_t>(data.size()));
    os::Post(view, WM_RZ_MAINCOMMAND, command, static_cast<os::LParam>(ticket));
}

void CRZWindowManager::DestroyShellFrames()
{
    std::unique_ptr<CRZPopupMenuFrame> menus[2];
    std::unique_ptr<CRZBubbleFrame> bubble;
    std::vector<os::WindowId> toClose;
    {
        CSAutoLock hold(&m_lock);
        // The main frame is going too.
        m_mainFrame = nullptr;
        menus[0] = std::move(m_popupMenus[0]);
        menus[1] = std::move(m_popupMenus[1]);
        bubble = std::move(m_bubble);
        for (CRZFrame* frame : { static_cast<CRZFrame*>(m_loginFrame), static_cast<CRZFrame*>(m_noteBoxFrame),
                 static_cast<CRZFrame*>(m_configFrame) }) {
            if (frame)
                toClose.push_back(frame->GetHandle());
        }
    }
    for (auto& menu : menus) {
        if (menu)
            os::DestroyWindow(menu->GetHandle());
    }
    if (bubble)
        os::DestroyWindow(bubble->GetHandle());
    for (os::WindowId window : toClose)
        os::Send(window, os::kMsgClose);
}

void CRZWindowManager::BringForward()
{
    os::WindowId login = 0;
    os::WindowId settings = 0;
    os::WindowId mainView = 0;
    {
        CSAutoLock hold(&m_lock);
        if (m_loginFrame)
            login = m_loginFrame->GetViewHandle();
        else if (m_configFrame)
            settings = m_configFrame->GetHandle();
        else if (m_mainFrame)
            mainView = m_mainFrame->GetViewHandle();
    }
    if (login)
        os::Post(login, GetLoginForwardMessage());
    else if (settings)
        os::SetForegroundWindow(settings);
    else if (mainView)
        os::Post(mainView, GetQuilForwardMessage());
}

// --- popup menus and the bubble ---

int CRZWindowManager::ShowPopupMenu(uint32_t menuId, CSkinCtrl* owner, int32_t x, int32_t y, bool screen)
{
    CRZMainFrame* mainFrame = GetMainFrame();
    const os::WindowId mainWindow = mainFrame ? mainFrame->GetHandle() : 0;
    os::Point point { x, y };
    if (x == 0 && y == 0)
        point = os::GetCursorPos();
    else if (!screen && mainWindow)
        point = os::ClientToScreen(mainWindow, point);
    if (menuId > 500)
        return 0; // submenus show themselves
    const bool general = menuId != 2 && !(menuId >= 300 && menuId <= 304);
    CRZPopupMenuFrame* menu = GetPopupMenuFrame(menuId >= 300 && menuId <= 304 ? 1 : 0);
    if (!menu || (general && !(mainWindow && os::IsWindowEnabled(mainWindow))))
        return 0;
    CRZPopupMenuView* view = menu->GetView();
    view->SetOwner(owner);
    view->SetParentMenu(nullptr);
    view->ShowMenu(menuId);
    const os::WindowId window = menu->GetHandle();
    const os::Rect client = os::GetClientRect(window);
    // Within the monitor the menu opens on.
    const os::Point at = PlacePopupMenu(point, client.Width(), client.Height());
    if (general && !GetOptionFlag(kOptionTopWindow) && mainWindow) {
        os::SetForegroundWindow(mainWindow);
        os::SetZBand(mainWindow, os::ZBand::Topmost);
        CSAutoLock hold(&m_lock);
        m_mainRaisedForMenu = true;
    }
    os::ShowWindow(window, os::ShowCommand::Hide);
    os::SetForegroundWindow(window);
    os::SetZBand(window, os::ZBand::Topmost);
    os::MoveWindow(window, { at.x, at.y, at.x + client.Width(), at.y + client.Height() });
    menu->Show();
    return general ? 1 : 0;
}

void CRZWindowManager::HidePopupMenus()
{
    os::WindowId menus[2] {};
    os::WindowId mainWindow = 0;
    bool lower = false;
    {
        CSAutoLock hold(&m_lock);
        for (int i = 0; i < 2; ++i)
            menus[i] = m_popupMenus[i] ? m_popupMenus[i]->GetHandle() : 0;
        if (m_mainRaisedForMenu && !GetOptionFlag(kOptionTopWindow)) {
            m_mainRaisedForMenu = false;
            lower = true;
            mainWindow = m_mainFrame ? m_mainFrame->GetHandle() : 0;
        }
    }
    for (os::WindowId menu : menus) {
        if (menu)
            os::ShowWindow(menu, os::ShowCommand::Hide);
    }
    if (lower && mainWindow)
        os::SetZBand(mainWindow, os::ZBand::Normal);
}

void CRZWindowManager::HideBubble()
{
    os::WindowId bubble = 0;
    {
        CSAutoLock hold(&m_lock);
        bubble = m_bubble ? m_bubble->GetHandle() : 0;
    }
    if (bubble)
        os::ShowWindow(bubble, os::ShowCommand::Hide);
}

bool CRZWindowManager::IsEnabledWindow(os::WindowId window) const
{
    return window && os::IsWindowEnabled(window);
}

int CRZWindowManager::ShowBubble(std::u16string_view text, int32_t x, int32_t y, os::WindowId insertAfter)
{
    os::WindowId bubbleWindow = 0;
    {
        CSAutoLock hold(&m_lock);
        bubbleWindow = m_bubble ? m_bubble->GetHandle() : 0;
    }
    if (!bubbleWindow)
        return 0;
    // The bubble's panes belong to the main frame's thread: the work is done there.
    int shown = 0;
    const std::u16string copy(text);
    os::RunOnOwnerThread(bubbleWindow, [&] {
        os::WindowId mainWindow = 0;
        os::WindowId settings = 0;
        os::WindowId menus[2] {};
        CRZBubbleFrame* bubble = nullptr;
        {
            CSAutoLock hold(&m_lock);
            bubble = m_bubble.get();
            mainWindow = m_mainFrame ? m_mainFrame->GetHandle() : 0;
            settings = m_configFrame ? m_configFrame->GetHandle() : 0;
            for (int i = 0; i < 2; ++i)
                menus[i] = m_popupMenus[i] ? m_popupMenus[i]->GetHandle() : 0;
        }
        if (!bubble || (!IsEnabledWindow(mainWindow) && !IsEnabledWindow(settings)))
            return;
        for (os::WindowId menu : menus) {
            if (menu && os::IsWindowVisible(menu))
                return;
        }
        // The view shows the text in its pane, kept on its monitor and above the window
        // the text belongs to (topmost when the user keeps the windows on top).
        shown = bubble->GetView()->ShowText(copy, x, y, insertAfter, GetOptionFlag(kOptionTopWindow) != 0);
    });
    return shown;
}

// --- closing ---

void CRZWindowManager::CloseOwned(RZFrameList list, os::WindowId owner)
{
    os::WindowId window = 0;
    {
        CSAutoLock hold(&m_lock);
        for (CRZFrame* frame : m_lists[list]) {
            if (os::GetOwner(frame->GetHandle()) == owner) {
                window = frame->GetHandle();
                break;
            }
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
    CRZFrame* frame = FindChatFrame(key);
    const os::WindowId window = frame ? frame->GetHandle() : 0;
    if (!window)
        return;
    CloseChildFrames(window);
    os::Send(window, os::kMsgClose);
}

void CRZWindowManager::CloseFileFrames(const CRZUserKey& key)
{
    std::vector<std::pair<os::WindowId, uint32_t>> files;
    {
        CSAutoLock hold(&m_lock);
        for (CRZFrame* frame : m_lists[kFileFrames])
            files.emplace_back(frame->GetHandle(), static_cast<CRZFileFrame*>(frame)->GetView()->GetTransferKey());
    }
    for (auto it = files.rbegin(); it != files.rend(); ++it) {
        if (SessionUserKey(it->second) == key) {
            CloseChildFrames(it->first);
            os::Send(it->first, os::kMsgClose);
        }
    }
}

bool CRZWindowManager::CloseAllFrames()
{
    os::WindowId login = 0;
    bool loggingIn = false;
    CRZMainFrame* mainFrame = nullptr;
    {
        CSAutoLock hold(&m_lock);
        mainFrame = m_mainFrame;
        if (m_loginFrame) {
            login = m_loginFrame->GetHandle();
            loggingIn = m_loginFrame->GetView()->IsLoggingIn() != 0;
        }
    }
    if (login && loggingIn && mainFrame) {
        const int waited = os::WaitServingSends({ &mainFrame->LoginDone() }, kLoginFinishWaitMs);
        if (waited == os::kWaitFailed)
            ReportFailedWait(u"CRZWindowManager::CloseAllFrames (login)");
        // A login that did not finish in time must not keep the close-all waiting.
        if (CRZLoginFrame* still = GetLoginFrame())
            os::Send(still->GetHandle(), os::kMsgClose);
    } else if (login) {
        os::Send(login, os::kMsgClose);
    }

    auto event = std::make_shared<os::Event>(false, false);
    {
        CSAutoLock hold(&m_lock);
        m_closeAllEvent = event;
    }
    const bool asked = os::PostToThread(GetMainThreadId(), WM_RZ_CLOSEALLFRAMES);

    std::vector<os::WindowId> windows;
    {
        CSAutoLock hold(&m_lock);
        auto addList = [&](RZFrameList list) {
            for (auto it = m_lists[list].rbegin(); it != m_lists[list].rend(); ++it)
                windows.push_back((*it)->GetHandle());
        };
        auto addOne = [&](CRZFrame* frame) {
            if (frame)
                windows.push_back(frame->GetHandle());
        };
        addList(kMessageBoxFrames);
        addOne(m_configFrame);
        addOne(m_noteBoxFrame);
        for (RZFrameList list : { kExtraFrames, kFileFrames, kHtmlPopupFrames, kChatFrames, kGuildChatFrames,
                 kClanChatFrames, kNoteFrames, kInviteFrames, kNewsFrames })
            addList(list);
    }
    for (os::WindowId window : windows)
        os::Send(window, os::kMsgClose);

    if (asked) {
        if (os::WaitServingSends({ event.get() }, os::kInfinite) == os::kWaitFailed)
            ReportFailedWait(u"CRZWindowManager::CloseAllFrames");
    }
    CSAutoLock hold(&m_lock);
    m_closeAllEvent.reset();
    return true;
}

void CRZWindowManager::SignalAllClosed()
{
    std::shared_ptr<os::Event> event;
    {
        CSAutoLock hold(&m_lock);
        event = m_closeAllEvent;
    }
    if (event)
        event->Set();
}

bool CRZWindowManager::IsClosingAll() const
{
    CSAutoLock hold(&m_lock);
    return m_closeAllEvent != nullptr;
}

void CRZWindowManager::SetLastToastCorner(RZToastStack stack, os::Point corner)
{
    CSAutoLock hold(&m_lock);
    m_lastToastCorners[static_cast<size_t>(stack)] = corner;
}

os::Point CRZWindowManager::GetLastToastCorner(RZToastStack stack) const
{
    CSAutoLock hold(&m_lock);
    return m_lastToastCorners[static_cast<size_t>(stack)];
}
