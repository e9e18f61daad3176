#pragma once

#include "os/ui/window.h"
#include "skin/popup_menu.h"
#include "skin/view.h"

#include <cstdint>
#include <functional>

// The view of a popup menu's window: layered, without tooltips, holding the root menu
// pane ("popupmenu_pane") and the submenu pane ("popupsubmenu_pane"), of which the one
// for the menu id shown is visible. It closes the menus when the focus leaves for a
// window that is not part of them (another of our windows, or another program's).
//
// The public calls may come from any thread: they run on the view's own thread, so
// that the menu's tree is touched there only.
class CSkinPopupMenuView : public CSkinAlphaView {
public:
    // Whether the menu hides when its window loses the focus (to anything but its own
    // submenu or the menu it came from), or stays while its windows are moved about.
    enum class Hiding { OnFocusLoss, Suppressed };

    CSkinPopupMenuView();
    ~CSkinPopupMenuView() override;

    // Call on the owner's thread: the owner is taken there.
    void SetOwner(CSkinCtrl* owner) { SetMenuOwner(SkinMenuOwner(owner)); }
    void SetMenuOwner(const SkinMenuOwner& owner);
    void SetParentMenu(CSkinPopupMenu* menu);
    void SetHideSuppressed(Hiding hiding);
    uint32_t GetMenuId() const { return m_menuId; }
    // Shows the pane for the id and has its owner fill it; the window takes its size.
    void ShowMenu(uint32_t menuId);
    void HideSubmenus();

    CSkinPopupMenu* GetRootPane() const { return m_rootPane.Get(); }
    CSkinPopupMenu* GetSubmenuPane() const { return m_submenuPane.Get(); }
    // The pane a menu id shows in.
    CSkinPopupMenu* PaneFor(uint32_t menuId) const;

    bool ProcessWindowMessage(os::WindowId window, uint32_t message, os::WParam wParam, os::LParam lParam,
        os::LResult& result, uint32_t mapId) override;

protected:
    os::LResult OnCreate(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled) override;
    os::LResult OnDestroy(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled) override;
    // wParam: the window that receives the focus.
    virtual os::LResult OnKillFocus(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled);

private:
    void OnViewThread(const std::function<void()>& call);

    uint32_t m_menuId { 0 };
    // Both belong to the host.
    SkinWeakPtr<CSkinPopupMenu> m_rootPane;
    SkinWeakPtr<CSkinPopupMenu> m_submenuPane;
    SkinMenuOwner m_owner;
    SkinWeakPtr<CSkinPopupMenu> m_parentMenu;
    Hiding m_hiding { Hiding::OnFocusLoss };
};

// A window for one popup menu view: a hidden, layered top-level window on the thread that
// creates it, above its owner, its view filling it; the focus it gets goes to the view.
// Submenus open in one; the shell may show its root menus in them too.
class CSkinPopupMenuFrame : public os::WindowHandler {
public:
    CSkinPopupMenuFrame();
    // Destroys the window when it is still there (on its thread).
    ~CSkinPopupMenuFrame() override;
    CSkinPopupMenuFrame(const CSkinPopupMenuFrame&) = delete;
    CSkinPopupMenuFrame& operator=(const CSkinPopupMenuFrame&) = delete;

    // 0 when the window could not be made.
    os::WindowId Create(os::WindowId owner, const os::Rect& screen);
    // Fades the menu in (20 percent a step), shows and activates the window, repaints;
    // from any thread.
    void Show();
    // Repaints the view.
    void OnViewIdle() { m_view.Redraw(); }

    os::WindowId GetHandle() const { return m_hWnd; }
    CSkinPopupMenuView& GetView() { return m_view; }

    os::LResult OnMessage(os::WindowId window, uint32_t message, os::WParam wParam, os::LParam lParam) override;

private:
    CSkinPopupMenuView m_view;
    os::WindowId m_hWnd { 0 };
};
