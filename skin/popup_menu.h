#pragma once

#include "os/gfx/font.h"
#include "os/gfx/graphics.h"
#include "os/ui/window.h"
#include "skin/controls/image_ctrl.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace os {
class Image;
}

class CSkinPopupMenu;
class CSkinPopupMenuFrame;

// Menu ids: the id under which an owner fills a menu. Root menus show in the view's
// "popupmenu_pane", submenus in "popupsubmenu_pane"; ids above kSkinLastMiddleMenuId are
// submenus opened from other submenus.
constexpr uint32_t kSkinLastRootMenuId = 100;
constexpr uint32_t kSkinLastMiddleMenuId = 500;

// Where a drop-down list writes the row the user chose. It lives in the pane that opened
// the list, and is written on that pane's thread, while the menu's owner control lives;
// then the owner hears of the choice through SetOnChosen's function, on that thread.
class CSkinDropDownResult {
public:
    void SetOnChosen(std::function<void()> onChosen) { m_onChosen = std::move(onChosen); }
    void NotifyChosen() const
    {
        if (m_onChosen)
            m_onChosen();
    }
    void SetSelected(SkinSelection selection) { m_selected = selection == SkinSelection::Selected ? 1 : 0; }
    int IsSelected() const { return m_selected; }
    void SetIndex(int32_t index) { m_index = index; }
    int32_t GetIndex() const { return m_index; }
    // The chosen item's data: borrowed from the item, valid until the menu opens again.
    void SetData(const uint8_t* data) { m_data = data; }
    const uint8_t* GetData() const { return m_data; }
    void SetDataLength(uint32_t length) { m_length = length; }
    uint32_t GetDataLength() const { return m_length; }

private:
    int m_selected { 0 };
    int32_t m_index { 0 };
    const uint8_t* m_data { nullptr };
    uint32_t m_length { 0 };
    std::function<void()> m_onChosen;
};

// What a chosen command item tells its menu (kSkinNotifyCommand's value).
struct SkinMenuCommand {
    uint32_t command { 0 };
    const uint8_t* data { nullptr };
    uint32_t length { 0 };
};

// One row of a popup menu, built in code by the menu's owner: a separator, a command or
// a submenu, with an optional 10 x 10 icon.
class CSkinMenuItemCtrl : public CSkinCtrl {
public:
    enum Kind : int32_t { kUnset = 0, kSeparator = 1, kCommand = 2, kSubmenu = 3 };
    // A disabled row is drawn greyed and cannot be chosen or reached by the keyboard.
    enum class Availability { Enabled, Disabled };
    // The highlight of the row under the mouse or the keyboard's choice.
    enum class Highlight { Off, On };
    static constexpr os::Argb kTextColor = 0xFFFFFFFF;
    static constexpr os::Argb kDisabledTextColor = 0xFF8D8D8D;
    static constexpr os::Argb kHighlightColor = 0xFF007FA9;

    CSkinMenuItemCtrl();
    ~CSkinMenuItemCtrl() override;

    // Items never come from templates.
    int LoadProperties(CSkinElement*) override { return 0; }
    void OnDestroy() override;
    void Draw(os::Graphics& graphics, const CSkinRect& window, const CSkinRect& parent, const CSkinRect& clip) override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    void OnMouseLButtonUp(uint32_t keys, int32_t x, int32_t y) override;

    // `id`: the command (kCommand) or the submenu's menu id (kSubmenu). The icon is
    // borrowed and must outlive the item. Measures the text.
    void SetItem(int32_t kind, uint32_t id, const char16_t* text, const os::Image* icon);
    // A row of a drop-down list: a click writes `index` into the result.
    void SetDropDownItem(
        int32_t kind, CSkinDropDownResult* result, int32_t index, const char16_t* text, const os::Image* icon);
    // A copy of the bytes goes with the command; nothing for no bytes.
    void SetData(const uint8_t* data, uint32_t length);
    void SetDisabled(Availability availability) { m_disabled = availability == Availability::Disabled ? 1 : 0; }

    // 0 for a separator or an unset item; else what the row needs: the text, the icon's
    // place and, for a submenu, its arrow.
    uint32_t GetWidth() const;
    uint32_t GetHeight() const;

    int32_t GetKind() const { return m_kind; }
    uint32_t GetId() const { return m_id; }
    const std::u16string& GetText() const { return m_text; }
    int32_t GetTextWidth() const { return m_textWidth; }
    int IsDisabled() const { return m_disabled; }
    int IsHovered() const { return m_hover; }
    int IsDropDown() const { return m_dropDown; }
    CSkinDropDownResult* GetDropDownResult() const { return m_result; }
    int32_t GetDropDownIndex() const { return m_index; }
    const std::vector<uint8_t>& GetData() const { return m_data; }
    // A command or submenu row that is not disabled: what the keyboard can reach.
    bool IsSelectable() const { return (m_kind == kCommand || m_kind == kSubmenu) && !m_disabled; }

    // Chooses the row as a click does: a command (or drop-down row) goes to the menu.
    void Choose();
    void SetHover(Highlight highlight);

private:
    CSkinPopupMenu* Menu() const;

    int32_t m_kind { kUnset };
    std::u16string m_text;
    int32_t m_textWidth { 0 };
    int m_disabled { 0 };
    int m_hover { 0 };
    uint32_t m_id { 0 };
    std::vector<uint8_t> m_data;
    const os::Image* m_icon { nullptr };
    std::unique_ptr<os::StringFormat> m_format;
    std::unique_ptr<os::Font> m_font;
    int m_dropDown { 0 };
    CSkinDropDownResult* m_result { nullptr };
    int32_t m_index { 0 };
};

// Who fills a menu: a control, and the window it lives in (its tree is touched only on
// that window's thread). Taken on the owner's thread.
struct SkinMenuOwner {
    SkinMenuOwner() = default;
    explicit SkinMenuOwner(CSkinCtrl* owner);

    SkinWeakPtr<CSkinCtrl> control;
    os::WindowId window { 0 };
};

// A popup menu (template type 16): a nine-piece background picture with the rows its
// owner adds each time it opens, stacked inside the margins. It sizes its window to the
// rows, opens submenus in a window of its own when the pointer rests on a submenu row,
// hands a chosen command to the main window through the shell, and closes. The keyboard
// moves through the rows (Up, Down, Home, End), chooses (Enter, Space), opens a submenu
// (Right) and closes one (Left, Escape).
class CSkinPopupMenu : public CSkinImageCtrl {
public:
    CSkinPopupMenu();
    ~CSkinPopupMenu() override;

    // Accepts only popup menu elements (type 16), read as images; margins of 0 keep the
    // defaults.
    int LoadProperties(CSkinElement* element) override;
    // Only menu items join; anything else (a template's children) is dropped.
    CSkinCtrl* AddChild(std::unique_ptr<CSkinCtrl> child) override;
    void OnDestroy() override;
    void OnNotify(uint32_t code, CSkinCtrl* sender, uintptr_t value) override;
    void OnKeyDown(uint32_t virtualKey, uint32_t repeat, uint32_t scanCode, int extended, int previous) override;

    // Nothing when the item is there already.
    CSkinMenuItemCtrl* AddItem(std::unique_ptr<CSkinMenuItemCtrl> item, SkinRelayout relayout);
    std::unique_ptr<CSkinMenuItemCtrl> RemoveItem(CSkinMenuItemCtrl* item, SkinRelayout relayout);
    void DeleteAllItems();
    std::vector<CSkinMenuItemCtrl*> Items() const;

    // Empties the menu and has its owner fill it for the id (on the owner's thread), then
    // lays it out and sizes the window. 1.
    int Open(uint32_t menuId);
    // Whether Relayout fits the menu's window to the rows.
    enum class WindowSize { Keep, Fit };
    // Stacks the rows and, when the window is to fit, sizes it to them (keeping its top-left
    // corner) unless it has their size already.
    void Relayout(WindowSize window);
    void OpenSubmenu(uint32_t submenuId, CSkinMenuItemCtrl* item);
    void HideSubmenu();
    // Closes this menu with every menu above and below it in its chain, then the shell's
    // menu windows.
    void HideAll();

    // Marks the row (or none) as the current one; clears the others.
    void HighlightItem(CSkinMenuItemCtrl* item);
    CSkinMenuItemCtrl* GetHighlightedItem() const;
    // The first row the keyboard can reach becomes the current one.
    void HighlightFirst();

    void SetOwner(const SkinMenuOwner& owner) { m_owner = owner; }
    const SkinMenuOwner& GetOwner() const { return m_owner; }
    void SetParentMenu(CSkinPopupMenu* menu) { m_parentMenu = menu; }
    CSkinPopupMenu* GetParentMenu() const { return m_parentMenu.Get(); }
    int IsSubmenuOpen() const { return m_submenuOpen; }
    uint32_t GetMenuId() const { return m_menuId; }
    CSkinMenuItemCtrl* GetOpenItem() const { return m_openItem.Get(); }
    CSkinPopupMenuFrame* GetSubmenuFrame() const { return m_submenuFrame.get(); }

    int32_t GetTopMargin() const { return m_topMargin; }
    int32_t GetBottomMargin() const { return m_bottomMargin; }
    int32_t GetLeftMargin() const { return m_leftMargin; }
    int32_t GetRightMargin() const { return m_rightMargin; }

private:
    void Fill();
    // The drop-down row's choice, written where the result lives.
    void StoreDropDownChoice(const CSkinMenuItemCtrl& item);
    void MoveHighlight(int step);
    // Opens the row's submenu from the keyboard, with its first row current.
    void EnterSubmenu(CSkinMenuItemCtrl* item);
    // Back from a submenu to the menu it came from.
    void ReturnToParent();

    uint32_t m_menuId { 1 };
    SkinMenuOwner m_owner;
    int32_t m_topMargin { 5 };
    int32_t m_bottomMargin { 14 };
    int32_t m_leftMargin { 22 };
    int32_t m_rightMargin { 7 };
    std::unique_ptr<CSkinPopupMenuFrame> m_submenuFrame;
    SkinWeakPtr<CSkinMenuItemCtrl> m_openItem;
    SkinWeakPtr<CSkinPopupMenu> m_parentMenu;
    int m_submenuOpen { 0 };
};
