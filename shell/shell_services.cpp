#include "shell/shell_services.h"

#include "os/base/process.h"
#include "os/ui/message_queue.h"
#include "os/ui/system.h"
#include "shell/frame_registry.h"
#include "shell/frames.h"
#include "shell/message_pool.h"
#include "shell/options.h"

namespace {

// The menus shown in the second menu window, which may open while a general one shows.
bool IsSecondWindowMenu(uint32_t menuId)
{
    return menuId >= 300 && menuId <= 304;
}

// Ids above this are submenus, which show themselves.
constexpr uint32_t kLastTopMenuId = 500;

bool IsEnabledWindow(os::WindowId window)
{
    return window && os::IsWindowEnabled(window);
}

} // namespace

os::Point PlacePopupMenu(os::Point point, int width, int height)
{
    const os::Rect monitor = SkinAreaOrPrimaryWork(os::MonitorFromPoint(point).full);
    os::Point at = point;
    if (point.x + width >= monitor.right)
        at.x = point.x - width;
    if (point.y + height >= monitor.bottom)
        at.y = point.y - height;
    return at;
}

CRZShellServices& CRZShellServices::GetInstance()
{
    static CRZShellServices* services = new CRZShellServices(); // kept for the life of the process
    return *services;
}

CRZShellServices::CRZShellServices() = default;
CRZShellServices::~CRZShellServices() = default;

void CRZShellServices::Reset()
{
    os::MutexLock hold(m_mutex);
    m_popupMenus[0].reset();
    m_popupMenus[1].reset();
    m_bubble.reset();
    m_mainRaisedForMenu = false;
}

bool CRZShellServices::CreateFrames(os::WindowId mainWindow)
{
    std::unique_ptr<CRZPopupMenuFrame> menus[2];
    for (int i = 0; i < 2; ++i) {
        menus[i] = std::make_unique<CRZPopupMenuFrame>();
        if (!menus[i]->Create(i == 0 ? mainWindow : 0))
            menus[i].reset();
    }
    auto bubble = std::make_unique<CRZBubbleFrame>();
    const bool made = bubble->Create() != 0;
    if (!made)
        bubble.reset();
    os::MutexLock hold(m_mutex);
    m_popupMenus[0] = std::move(menus[0]);
    m_popupMenus[1] = std::move(menus[1]);
    m_bubble = std::move(bubble);
    return made;
}

void CRZShellServices::DestroyFrames()
{
    std::unique_ptr<CRZPopupMenuFrame> menus[2];
    std::unique_ptr<CRZBubbleFrame> bubble;
    {
        os::MutexLock hold(m_mutex);
        menus[0] = std::move(m_popupMenus[0]);
        menus[1] = std::move(m_popupMenus[1]);
        bubble = std::move(m_bubble);
    }
    for (auto& menu : menus) {
        if (menu)
            os::DestroyWindow(menu->GetHandle());
    }
    if (bubble)
        os::DestroyWindow(bubble->GetHandle());
}

CRZPopupMenuFrame* CRZShellServices::GetPopupMenuFrame(int index) const
{
    os::MutexLock hold(m_mutex);
    return index == 0 || index == 1 ? m_popupMenus[index].get() : nullptr;
}

CRZBubbleFrame* CRZShellServices::GetBubbleFrame() const
{
    os::MutexLock hold(m_mutex);
    return m_bubble.get();
}

int CRZShellServices::ShowPopupMenu(uint32_t menuId, CSkinCtrl* owner, int32_t x, int32_t y, bool screen)
{
    const os::WindowId mainWindow = CRZFrameRegistry::GetInstance().MainWindow();
    os::Point point { x, y };
    if (x == 0 && y == 0)
        point = os::GetCursorPos();
    else if (!screen && mainWindow)
        point = os::ClientToScreen(mainWindow, point);
    if (menuId > kLastTopMenuId)
        return 0;
    const bool general = menuId != 2 && !IsSecondWindowMenu(menuId);
    const int index = IsSecondWindowMenu(menuId) ? 1 : 0;
    const CRZPopupMenuFrame* asked = GetPopupMenuFrame(index);
    if (!asked || (general && !IsEnabledWindow(mainWindow)))
        return 0;
    // The owner is taken here, on its own thread; the menu is shown on the thread of its
    // window (the main frame's), which may be repainting it: a dialog on a thread of its
    // own asks from there.
    const SkinMenuOwner menuOwner(owner);
    const os::WindowId window = asked->GetHandle();
    bool shown = false;
    const auto show = [&] {
        CRZPopupMenuFrame* menu = GetPopupMenuFrame(index);
        if (!menu || menu->GetHandle() != window)
            return; // gone meanwhile
        // A tooltip showing would stay over the menu (none shows while it is up).
        if (IsBubbleVisible())
            HideBubble();
        CRZPopupMenuView* view = menu->GetView();
        view->SetMenuOwner(menuOwner);
        view->SetParentMenu(nullptr);
        view->ShowMenu(menuId);
        const os::Rect client = os::GetClientRect(window);
        // Within the monitor the menu opens on.
        const os::Point at = PlacePopupMenu(point, client.Width(), client.Height());
        if (general && !GetOptionFlag(kOptionTopWindow) && mainWindow) {
            os::SetForegroundWindow(mainWindow);
            os::SetZBand(mainWindow, os::ZBand::Topmost);
            os::MutexLock hold(m_mutex);
            m_mainRaisedForMenu = true;
        }
        os::ShowWindow(window, os::ShowCommand::Hide);
        os::SetForegroundWindow(window);
        os::SetZBand(window, os::ZBand::Topmost);
        os::MoveWindow(window, { at.x, at.y, at.x + client.Width(), at.y + client.Height() });
        menu->Show();
        shown = true;
    };
    if (os::WindowThreadId(window) == os::CurrentThreadId())
        show();
    else
        os::RunOnOwnerThread(window, show);
    return shown && general ? 1 : 0;
}

void CRZShellServices::HidePopupMenus()
{
    os::WindowId menus[2] {};
    bool lower = false;
    {
        os::MutexLock hold(m_mutex);
        for (int i = 0; i < 2; ++i)
            menus[i] = m_popupMenus[i] ? m_popupMenus[i]->GetHandle() : 0;
        if (m_mainRaisedForMenu && !GetOptionFlag(kOptionTopWindow)) {
            m_mainRaisedForMenu = false;
            lower = true;
        }
    }
    for (os::WindowId menu : menus) {
        if (menu)
            os::ShowWindow(menu, os::ShowCommand::Hide);
    }
    const os::WindowId mainWindow = lower ? CRZFrameRegistry::GetInstance().MainWindow() : 0;
    if (mainWindow)
        os::SetZBand(mainWindow, os::ZBand::Normal);
}

void CRZShellServices::HideBubble()
{
    os::WindowId bubble = 0;
    {
        os::MutexLock hold(m_mutex);
        bubble = m_bubble ? m_bubble->GetHandle() : 0;
    }
    if (bubble)
        os::ShowWindow(bubble, os::ShowCommand::Hide);
}

int CRZShellServices::IsBubbleVisible()
{
    os::MutexLock hold(m_mutex);
    return m_bubble && os::IsWindowVisible(m_bubble->GetHandle()) ? 1 : 0;
}

int CRZShellServices::TryShowBubble(std::u16string_view text, int32_t x, int32_t y, os::WindowId insertAfter)
{
    os::WindowId bubbleWindow = 0;
    {
        os::MutexLock hold(m_mutex);
        bubbleWindow = m_bubble ? m_bubble->GetHandle() : 0;
    }
    if (!bubbleWindow)
        return 0;
    // The bubble's panes belong to the main frame's thread: the work is done there.
    int shown = 0;
    const std::u16string copy(text);
    os::RunOnOwnerThread(bubbleWindow, [&] {
        CRZFrameRegistry& frames = CRZFrameRegistry::GetInstance();
        if (!IsEnabledWindow(frames.MainWindow()) && !IsEnabledWindow(frames.ConfigWindow()))
            return;
        os::WindowId menus[2] {};
        CRZBubbleFrame* bubble = nullptr;
        {
            os::MutexLock hold(m_mutex);
            bubble = m_bubble.get();
            for (int i = 0; i < 2; ++i)
                menus[i] = m_popupMenus[i] ? m_popupMenus[i]->GetHandle() : 0;
        }
        if (!bubble)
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

int CRZShellServices::IsNoAnimation()
{
    return GetOptionFlag(kOptionNoAnimation) ? 1 : 0;
}

void CRZShellServices::PostMainCommand(uint32_t command, std::span<const uint8_t> data)
{
    const os::WindowId view = CRZFrameRegistry::GetInstance().MainViewWindow();
    if (!view)
        return;
    // A ticket, not a slot: 0 is "no data", and a slot that comes round again before
    // the view reads it gives nothing rather than another command's data.
    const uint32_t ticket = CRZMessagePool::GetInstance().StoreTicket(data.data(), static_cast<uint32_t>(data.size()));
    os::Post(view, WM_RZ_MAINCOMMAND, command, static_cast<os::LParam>(ticket));
}
