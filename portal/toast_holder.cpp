#include "portal/toast_holder.h"

#include "os/ui/message_queue.h"
#include "os/ui/messages.h"

#include <algorithm>
#include <mutex>

namespace {

// The open toast windows and their holders, in the order they opened.
std::mutex g_openLock;
std::vector<std::pair<os::WindowId, CRZToastHolderWnd*>> g_open;

} // namespace

CRZToastHolderWnd::CRZToastHolderWnd(std::unique_ptr<CSkinView> view)
    : m_view(std::move(view))
{
}

CRZToastHolderWnd::~CRZToastHolderWnd() = default;

os::WindowId CRZToastHolderWnd::Open(std::unique_ptr<CRZToastHolderWnd> holder)
{
    if (!holder)
        return 0;
    const os::WindowId foreground = os::GetForegroundWindow();
    const os::WindowId focus = os::GetFocus();
    os::CreateParams params;
    params.layered = true;
    params.band = os::ZBand::Topmost;
    // The window owns the holder: its last message deletes it, also when the creation is
    // refused (the window is made, then destroyed again).
    CRZToastHolderWnd* owned = holder.release();
    const os::WindowId window = os::CreateWindow(*owned, params);
    if (!window)
        return 0;
    owned->m_view->Redraw();
    os::ShowWindow(window, os::ShowCommand::ShowNoActivate);
    if (foreground && os::GetForegroundWindow() != foreground)
        os::SetForegroundWindow(foreground);
    if (focus && os::GetFocus() != focus)
        os::SetFocus(focus);
    return window;
}

CRZToastHolderWnd* CRZToastHolderWnd::Find(os::WindowId window)
{
    std::lock_guard<std::mutex> hold(g_openLock);
    for (const auto& [id, holder] : g_open)
        if (id == window)
            return holder;
    return nullptr;
}

std::vector<os::WindowId> CRZToastHolderWnd::OpenWindows()
{
    std::lock_guard<std::mutex> hold(g_openLock);
    std::vector<os::WindowId> windows;
    for (const auto& entry : g_open)
        windows.push_back(entry.first);
    return windows;
}

void CRZToastHolderWnd::CloseAll()
{
    for (os::WindowId window : OpenWindows())
        os::Send(window, os::kMsgClose);
}

os::LResult CRZToastHolderWnd::OnMessage(os::WindowId window, uint32_t message, os::WParam, os::LParam lParam)
{
    switch (message) {
    case os::kMsgCreate: {
        m_hWnd = window;
        {
            std::lock_guard<std::mutex> hold(g_openLock);
            g_open.emplace_back(window, this);
        }
        const os::Rect client = os::GetClientRect(window);
        const os::WindowId view = os::CreateWindow(*m_view, { .parent = window, .rect = client, .visible = true });
        if (!view)
            return -1;
        // The pane sized the window to its template while the view was being made.
        const os::Rect sized = os::GetWindowRect(window);
        os::MoveWindow(view, { 0, 0, sized.Width(), sized.Height() });
        return 0;
    }
    case os::kMsgSize:
        if (const os::WindowId view = m_view->GetHandle())
            os::MoveWindow(view, { 0, 0, os::LowWord(lParam) & 0xFFFF, os::HighWord(lParam) & 0xFFFF });
        return 0;
    case os::kMsgSetFocus:
        if (const os::WindowId view = m_view->GetHandle())
            os::SetFocus(view);
        return 0;
    case os::kMsgClose: os::DestroyWindow(window); return 0;
    case os::kMsgNcDestroy: {
        {
            std::lock_guard<std::mutex> hold(g_openLock);
            std::erase_if(g_open, [this](const auto& entry) { return entry.second == this; });
        }
        delete this; // the view's window went with ours
        return 0;
    }
    default: return 0;
    }
}

CRZGameToastHolderWnd::CRZGameToastHolderWnd()
    : CRZToastHolderWnd(std::make_unique<CRZGameToastView>())
{
}

CRZAdToastHolderWnd::CRZAdToastHolderWnd()
    : CRZToastHolderWnd(std::make_unique<CRZAdToastView>())
{
}
