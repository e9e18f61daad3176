#include "skin/popup_menu_view.h"

#include "os/base/process.h"
#include "os/ui/input_trace.h"

// ---------------------------------------------------------------------------------
// View

CSkinPopupMenuView::CSkinPopupMenuView() = default;

CSkinPopupMenuView::~CSkinPopupMenuView() = default;

void CSkinPopupMenuView::OnViewThread(const std::function<void()>& call)
{
    // Before the window exists nobody else can reach the view.
    if (!m_hWnd || os::WindowThreadId(m_hWnd) == os::CurrentThreadId())
        call();
    else
        os::RunOnOwnerThread(m_hWnd, call);
}

void CSkinPopupMenuView::SetMenuOwner(const SkinMenuOwner& owner)
{
    OnViewThread([&] { m_owner = owner; });
}

void CSkinPopupMenuView::SetParentMenu(CSkinPopupMenu* menu)
{
    OnViewThread([&] { m_parentMenu = menu; });
}

void CSkinPopupMenuView::SetHideSuppressed(Hiding hiding)
{
    OnViewThread([&] { m_hiding = hiding; });
}

CSkinPopupMenu* CSkinPopupMenuView::PaneFor(uint32_t menuId) const
{
    return menuId <= kSkinLastRootMenuId ? m_rootPane.Get() : m_submenuPane.Get();
}

void CSkinPopupMenuView::ShowMenu(uint32_t menuId)
{
    OnViewThread([&] {
        CSkinPopupMenu* shown = PaneFor(menuId);
        for (CSkinPopupMenu* pane : { m_rootPane.Get(), m_submenuPane.Get() })
            if (pane)
                pane->SetFlag(kSkinVisible, pane == shown ? SkinFlagState::Set : SkinFlagState::Clear);
        m_menuId = menuId;
        if (!shown)
            return;
        // The keys reach the menu shown.
        m_host.SetMainPane(shown);
        shown->SetOwner(m_owner);
        shown->SetParentMenu(m_parentMenu.Get());
        shown->Open(menuId);
    });
}

void CSkinPopupMenuView::HideSubmenus()
{
    OnViewThread([&] {
        for (CSkinPopupMenu* pane : { m_rootPane.Get(), m_submenuPane.Get() })
            if (pane)
                pane->HideSubmenu();
    });
}

bool CSkinPopupMenuView::ProcessWindowMessage(
    os::WindowId window, uint32_t message, os::WParam wParam, os::LParam lParam, os::LResult& result, uint32_t mapId)
{
    if (mapId == 0 && message == os::kMsgKillFocus) {
        bool handled = true;
        result = OnKillFocus(message, wParam, lParam, handled);
        if (handled)
            return true;
    }
    return CSkinAlphaView::ProcessWindowMessage(window, message, wParam, lParam, result, mapId);
}

os::LResult CSkinPopupMenuView::OnCreate(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled)
{
    CSkinAlphaView::OnCreate(message, wParam, lParam, handled);
    if (!m_rootPane) {
        m_host.SetWindowKind(kSkinWindowLayeredNoTips);
        if (CSkinPopupMenu* root
            = CSkinCtrl::CreateFromTemplate(m_host, std::make_unique<CSkinPopupMenu>(), u"popupmenu_pane")) {
            root->SetFlag(kSkinVisible, SkinFlagState::Set);
            m_rootPane = root;
        }
    }
    if (!m_submenuPane) {
        if (CSkinPopupMenu* submenu
            = CSkinCtrl::CreateFromTemplate(m_host, std::make_unique<CSkinPopupMenu>(), u"popupsubmenu_pane")) {
            submenu->SetFlag(kSkinVisible, SkinFlagState::Clear);
            m_submenuPane = submenu;
        }
    }
    return 0;
}

os::LResult CSkinPopupMenuView::OnDestroy(uint32_t, os::WParam, os::LParam, bool&)
{
    for (CSkinPopupMenu* pane : { m_rootPane.Get(), m_submenuPane.Get() })
        if (pane)
            pane->Destroy();
    return 0;
}

os::LResult CSkinPopupMenuView::OnKillFocus(uint32_t, os::WParam wParam, os::LParam, bool&)
{
    const auto gaining = static_cast<os::WindowId>(wParam);
    CSkinPopupMenu* pane = PaneFor(m_menuId);
    if (gaining == m_hWnd || m_hiding == Hiding::Suppressed || !pane || pane->IsSubmenuOpen())
        return 0;
    // Back to the menu this one came from: that menu carries on, and decides.
    if (CSkinPopupMenu* parent = m_parentMenu.Get()) {
        if (CSkinHostCtrl* host = parent->GetHost())
            if (gaining && (gaining == host->GetWindowHandle() || gaining == host->GetFrameHandle()))
                return 0;
    }
    // Anywhere else, another program included: the whole chain of menus closes.
    ZQ_INPUT_TRACE("menu %u closes: the focus went to %u", m_hWnd, gaining);
    pane->HideAll();
    return 0;
}

// ---------------------------------------------------------------------------------
// Frame

CSkinPopupMenuFrame::CSkinPopupMenuFrame() = default;

CSkinPopupMenuFrame::~CSkinPopupMenuFrame()
{
    if (m_hWnd)
        os::DestroyWindow(m_hWnd);
}

os::WindowId CSkinPopupMenuFrame::Create(os::WindowId owner, const os::Rect& screen)
{
    os::CreateParams params;
    params.owner = owner;
    params.rect = screen;
    params.layered = true;
    if (!os::CreateWindow(*this, params))
        return 0;
    if (!m_view.GetHandle()) {
        os::DestroyWindow(m_hWnd);
        return 0;
    }
    return m_hWnd;
}

void CSkinPopupMenuFrame::Show()
{
    if (!m_hWnd)
        return;
    os::RunOnOwnerThread(m_hWnd, [this] {
        m_view.Host().StartShowAnimation(nullptr, 1, 20, 0);
        os::ShowWindow(m_hWnd, os::ShowCommand::Show);
        m_view.Redraw();
    });
}

os::LResult CSkinPopupMenuFrame::OnMessage(os::WindowId window, uint32_t message, os::WParam, os::LParam)
{
    switch (message) {
    case os::kMsgCreate: {
        m_hWnd = window;
        const os::Rect rect = os::GetWindowRect(window);
        os::CreateWindow(m_view, { .parent = window, .rect = { 0, 0, rect.Width(), rect.Height() }, .visible = true });
        return 0;
    }
    case os::kMsgSetFocus:
        // The view takes the keys.
        if (m_view.GetHandle())
            os::SetFocus(m_view.GetHandle());
        return 0;
    case os::kMsgClose:
        // Asked to close (its window destroyed by another program, say): the menus close,
        // the window stays for the next submenu.
        if (CSkinPopupMenu* pane = m_view.PaneFor(m_view.GetMenuId()))
            pane->HideAll();
        else
            os::ShowWindow(window, os::ShowCommand::Hide);
        return 0;
    case os::kMsgNcDestroy: m_hWnd = 0; return 0;
    default: return 0;
    }
}
