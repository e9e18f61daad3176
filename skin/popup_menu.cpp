#include "skin/popup_menu.h"

#include "os/base/process.h"
#include "os/gfx/bitmap.h"
#include "os/gfx/image.h"
#include "os/ui/input.h"
#include "os/ui/system.h"
#include "skin/elements/element_types.h"
#include "skin/host_ctrl.h"
#include "skin/popup_menu_view.h"

#include <algorithm>

namespace {

constexpr int32_t kSeparatorHeight = 12;
constexpr int32_t kRowHeight = 17;
// Room a row needs beside its text: the icon's place, and a submenu's arrow.
constexpr uint32_t kRowPadding = 18;
constexpr uint32_t kNoIconSaving = 13;
constexpr uint32_t kArrowSpace = 12;
constexpr int32_t kIconSize = 10;
constexpr int32_t kIconInset = 3;
constexpr int32_t kTextIndent = 5;
// Where the text is measured, as a row of this size would show it.
constexpr float kMeasureWidth = 200;
constexpr float kMeasureHeight = 50;
constexpr int32_t kTextWidthPadding = 10;
// A new submenu window before its menu sizes it.
constexpr int32_t kSubmenuStartSize = 100;
constexpr int32_t kSubmenuOverlap = 20;
constexpr int32_t kSubmenuLift = 25;

constexpr os::Argb kSeparatorDark = 0xFF55B5D4;
constexpr os::Argb kSeparatorLight = 0xFF5FC9EC;

bool OnThreadOf(os::WindowId window)
{
    return !window || os::WindowThreadId(window) == os::CurrentThreadId();
}

} // namespace

// ---------------------------------------------------------------------------------
// Menu items

CSkinMenuItemCtrl::CSkinMenuItemCtrl()
    : m_format(std::make_unique<os::StringFormat>())
    , m_font(std::make_unique<os::Font>(u"돋움", 11.0f))
{
    m_typeId = kSkinTypeMenuItem;
    m_format->lineAlignment = os::StringAlignment::Center;
}

CSkinMenuItemCtrl::~CSkinMenuItemCtrl() = default;

void CSkinMenuItemCtrl::OnDestroy()
{
    m_data.clear();
}

CSkinPopupMenu* CSkinMenuItemCtrl::Menu() const
{
    return dynamic_cast<CSkinPopupMenu*>(m_parent);
}

void CSkinMenuItemCtrl::SetItem(int32_t kind, uint32_t id, const char16_t* text, const os::Image* icon)
{
    m_dropDown = 0;
    m_kind = kind;
    m_textWidth = 0;
    if (kind == kSeparator) {
        m_bottom.SetRelative(kSeparatorHeight - 1, &m_top);
        return;
    }
    if (kind != kCommand && kind != kSubmenu)
        return;
    m_bottom.SetRelative(kRowHeight - 1, &m_top);
    m_id = id;
    m_icon = icon;
    m_text = text ? text : u"";
    os::StringFormat format = *m_format;
    format.ranges = { { 0, static_cast<int>(m_text.size()) } };
    const os::TextLayout layout(m_text, *m_font, format, os::RectF(0, 0, kMeasureWidth, kMeasureHeight));
    const std::vector<os::RectF> ranges = layout.MeasureRanges();
    m_textWidth = static_cast<int32_t>(ranges.empty() ? 0 : ranges.front().width) + kTextWidthPadding;
}

void CSkinMenuItemCtrl::SetDropDownItem(
    int32_t kind, CSkinDropDownResult* result, int32_t index, const char16_t* text, const os::Image* icon)
{
    SetItem(kind, 0, text, icon);
    m_dropDown = 1;
    m_result = result;
    m_index = index;
}

void CSkinMenuItemCtrl::SetData(const uint8_t* data, uint32_t length)
{
    if (!data || length == 0)
        return;
    m_data.assign(data, data + length);
}

uint32_t CSkinMenuItemCtrl::GetWidth() const
{
    if (m_kind != kCommand && m_kind != kSubmenu)
        return 0;
    uint32_t width = static_cast<uint32_t>(m_textWidth) + kRowPadding;
    if (!m_icon)
        width -= kNoIconSaving;
    if (m_kind == kSubmenu)
        width += kArrowSpace;
    return width;
}

uint32_t CSkinMenuItemCtrl::GetHeight() const
{
    return static_cast<uint32_t>(m_bottom.GetValue() - m_top.GetValue() + 1);
}

void CSkinMenuItemCtrl::Draw(os::Graphics& graphics, const CSkinRect&, const CSkinRect&, const CSkinRect&)
{
    const CSkinRect r = GetRect();
    const int32_t x = r.x, y = r.y, w = r.width, h = r.height;
    if (m_kind == kSeparator) {
        const float left = static_cast<float>(x + 2), right = static_cast<float>(x + w - 2);
        const float middle = static_cast<float>((2 * y + h) / 2);
        graphics.DrawLine(os::Pen { kSeparatorDark }, { left, middle }, { right, middle });
        graphics.DrawLine(os::Pen { kSeparatorLight }, { left, middle + 1 }, { right, middle + 1 });
        return;
    }
    if (m_kind != kCommand && m_kind != kSubmenu)
        return;
    if (m_hover && !m_disabled)
        graphics.FillRectangle(os::Brush(kHighlightColor), os::RectF(x, y, w, h));
    int32_t textX = x;
    if (m_icon) {
        graphics.DrawImage(m_icon->Current(), os::RectF(x + kIconInset, y + kIconInset, kIconSize, kIconSize),
            os::RectF(0, 0, m_icon->Width(), m_icon->Height()));
        textX += kIconSize + kIconInset;
    }
    const os::Argb color = m_disabled ? kDisabledTextColor : kTextColor;
    const int32_t left = textX + kTextIndent;
    if (m_font && m_format)
        graphics.DrawString(
            m_text, *m_font, os::RectF(left, y + 2, x + w - left + 1, h - 2), *m_format, os::Brush(color));
}

void CSkinMenuItemCtrl::SetHover(Highlight highlight)
{
    const int hover = highlight == Highlight::On ? 1 : 0;
    if (m_hover == hover)
        return;
    m_hover = hover;
    Invalidate();
}

void CSkinMenuItemCtrl::OnMouseEnter()
{
    if (CSkinPopupMenu* menu = Menu()) {
        if (m_kind == kSubmenu) {
            menu->OpenSubmenu(m_id, this);
        } else {
            menu->HideSubmenu();
            if (m_host && m_host->GetWindowHandle())
                os::SetFocus(m_host->GetWindowHandle());
        }
        // The mouse takes over from wherever the keyboard left the highlight.
        menu->HighlightItem(this);
    }
    m_hover = 1;
    Invalidate();
}

void CSkinMenuItemCtrl::OnMouseLeave()
{
    SetHover(Highlight::Off);
}

void CSkinMenuItemCtrl::OnMouseLButtonUp(uint32_t, int32_t, int32_t)
{
    Choose();
}

void CSkinMenuItemCtrl::Choose()
{
    if (m_disabled || m_kind != kCommand)
        return;
    if (m_dropDown) {
        // The menu writes the result where it lives.
        Notify(kSkinNotifyCommand, 0);
        return;
    }
    SkinMenuCommand command { m_id, m_data.empty() ? nullptr : m_data.data(), static_cast<uint32_t>(m_data.size()) };
    Notify(kSkinNotifyCommand, reinterpret_cast<uintptr_t>(&command));
}

// ---------------------------------------------------------------------------------
// Owner

SkinMenuOwner::SkinMenuOwner(CSkinCtrl* owner)
    : control(owner)
    , window(owner && owner->GetHost() ? owner->GetHost()->GetWindowHandle() : 0)
{
}

// ---------------------------------------------------------------------------------
// Menu

CSkinPopupMenu::CSkinPopupMenu()
{
    m_typeId = kSkinTypePopupMenu;
}

CSkinPopupMenu::~CSkinPopupMenu() = default;

int CSkinPopupMenu::LoadProperties(CSkinElement* element)
{
    auto* menu = dynamic_cast<CSkinPopupMenuElement*>(element);
    if (!menu || element->m_typeId != kSkinTypePopupMenu || !LoadImageProperties(*menu))
        return 0;
    const auto margin = [](uint32_t value, int32_t& field) {
        if (value != 0)
            field = static_cast<int32_t>(value);
    };
    margin(menu->m_topMargin, m_topMargin);
    margin(menu->m_bottomMargin, m_bottomMargin);
    margin(menu->m_leftMargin, m_leftMargin);
    margin(menu->m_rightMargin, m_rightMargin);
    return 1;
}

CSkinCtrl* CSkinPopupMenu::AddChild(std::unique_ptr<CSkinCtrl> child)
{
    if (!child || child->GetType() != kSkinTypeMenuItem)
        return nullptr;
    auto* item = static_cast<CSkinMenuItemCtrl*>(child.release());
    return AddItem(std::unique_ptr<CSkinMenuItemCtrl>(item), SkinRelayout::Later);
}

void CSkinPopupMenu::OnDestroy()
{
    m_submenuFrame.reset();
    CSkinImageCtrl::OnDestroy();
}

CSkinMenuItemCtrl* CSkinPopupMenu::AddItem(std::unique_ptr<CSkinMenuItemCtrl> item, SkinRelayout relayout)
{
    if (!item)
        return nullptr;
    item->SetFlag(kSkinVisible, SkinFlagState::Set);
    auto* added = static_cast<CSkinMenuItemCtrl*>(CSkinCtrl::AddChild(std::move(item)));
    if (relayout == SkinRelayout::Now)
        Relayout(WindowSize::Fit);
    return added;
}

std::unique_ptr<CSkinMenuItemCtrl> CSkinPopupMenu::RemoveItem(CSkinMenuItemCtrl* item, SkinRelayout relayout)
{
    std::unique_ptr<CSkinCtrl> removed = RemoveChild(item);
    if (relayout == SkinRelayout::Now)
        Relayout(WindowSize::Fit);
    return std::unique_ptr<CSkinMenuItemCtrl>(static_cast<CSkinMenuItemCtrl*>(removed.release()));
}

void CSkinPopupMenu::DeleteAllItems()
{
    while (!m_children.empty())
        m_children.front()->Destroy();
}

std::vector<CSkinMenuItemCtrl*> CSkinPopupMenu::Items() const
{
    std::vector<CSkinMenuItemCtrl*> items;
    for (const auto& child : m_children)
        items.push_back(static_cast<CSkinMenuItemCtrl*>(child.get()));
    return items;
}

int CSkinPopupMenu::Open(uint32_t menuId)
{
    m_menuId = menuId;
    HideSubmenu();
    DeleteAllItems();
    Fill();
    Relayout(WindowSize::Fit);
    return 1;
}

void CSkinPopupMenu::Fill()
{
    const SkinMenuOwner owner = m_owner;
    if (OnThreadOf(owner.window)) {
        if (CSkinCtrl* control = owner.control.Get())
            control->OnMenuPopup(m_menuId, this);
        return;
    }
    // The owner's tree belongs to its own thread: it fills a menu of its own there, out of
    // every tree, whose rows then move here.
    CSkinPopupMenu rows;
    rows.m_menuId = m_menuId;
    rows.m_owner = owner;
    os::RunOnOwnerThread(owner.window, [&] {
        if (CSkinCtrl* control = owner.control.Get())
            control->OnMenuPopup(m_menuId, &rows);
    });
    while (!rows.m_children.empty()) {
        std::unique_ptr<CSkinCtrl> row = rows.RemoveChild(rows.m_children.front().get());
        AddChild(std::move(row));
    }
}

void CSkinPopupMenu::Relayout(WindowSize window)
{
    int32_t y = m_topMargin;
    uint32_t widest = 0;
    for (CSkinMenuItemCtrl* item : Items()) {
        item->TopAnchor().SetRelative(y, &m_top);
        item->LeftAnchor().SetRelative(m_leftMargin, &m_left);
        item->RightAnchor().SetRelative(-m_rightMargin, &m_right);
        widest = std::max(widest, item->GetWidth());
        y += static_cast<int32_t>(item->GetHeight());
    }
    const int32_t height = y + m_bottomMargin;
    const int32_t width = m_leftMargin + m_rightMargin + static_cast<int32_t>(widest);
    // The menu's own extent, as its anchors were last set here.
    const int32_t nowHeight = m_bottom.GetValue() - m_top.GetValue();
    const int32_t nowWidth = m_right.GetValue() - m_left.GetValue();
    if (height != nowHeight || width != nowWidth) {
        m_bottom.SetRelative(height, &m_top);
        m_right.SetRelative(width, &m_left);
    }
    if (window == WindowSize::Keep || !m_host || !m_host->GetWindowHandle())
        return;
    // The window is compared, not the extent: the root and submenu panes share their window,
    // which the other pane may have sized for its own menu since this one last showed.
    const os::Rect frame = os::GetWindowRect(m_host->GetFrameHandle());
    const int32_t windowWidth = std::max(width, m_leftBorder + m_rightBorder);
    const int32_t windowHeight = std::max(height, m_topBorder + m_bottomBorder);
    if (frame.Width() == windowWidth && frame.Height() == windowHeight) {
        Invalidate();
        return;
    }
    m_host->SetWindowRect({ frame.left, frame.top, frame.left + windowWidth, frame.top + windowHeight });
}

void CSkinPopupMenu::OpenSubmenu(uint32_t submenuId, CSkinMenuItemCtrl* item)
{
    if (!item || !m_host || !m_host->GetWindowHandle())
        return;
    if (m_submenuFrame && os::IsWindowVisible(m_submenuFrame->GetHandle()) && item == m_openItem.Get())
        return;
    const CSkinRect at = item->GetRect();
    const os::Point corner = os::ClientToScreen(m_host->GetWindowHandle(), { at.x + at.width, at.y });
    const os::Rect target { corner.x, corner.y, corner.x + kSubmenuStartSize, corner.y + kSubmenuStartSize };
    // The monitor the submenu opens on, not always the primary one.
    const os::Rect work = SkinAreaOrPrimaryWork(os::MonitorFromRect(target).work);
    m_submenuOpen = 1;

    const os::WindowId ownFrame = m_host->GetFrameHandle();
    if (!m_submenuFrame) {
        auto frame = std::make_unique<CSkinPopupMenuFrame>();
        if (!frame->Create(ownFrame, target)) {
            m_submenuOpen = 0;
            return;
        }
        m_submenuFrame = std::move(frame);
    }
    const os::WindowId window = m_submenuFrame->GetHandle();
    CSkinPopupMenuView& view = m_submenuFrame->GetView();
    view.SetHideSuppressed(CSkinPopupMenuView::Hiding::Suppressed);
    os::ShowWindow(window, os::ShowCommand::Hide);
    os::MoveWindow(window, target);
    view.SetMenuOwner(m_owner);
    view.SetParentMenu(this);
    view.ShowMenu(submenuId);

    os::Rect placed = os::GetWindowRect(window);
    if (placed.right >= work.right)
        placed = placed.Offset(-(2 * placed.Width() - kSubmenuOverlap), 0);
    if (placed.bottom >= work.bottom)
        placed = placed.Offset(0, -placed.Height() + kSubmenuLift);
    os::MoveWindow(window, placed);
    // Above this menu, in its band.
    os::SetZBand(window, os::GetZBand(ownFrame));
    m_submenuFrame->Show();
    view.SetHideSuppressed(CSkinPopupMenuView::Hiding::OnFocusLoss);
    m_openItem = item;
}

void CSkinPopupMenu::HideSubmenu()
{
    if (m_submenuFrame) {
        CSkinPopupMenuView& view = m_submenuFrame->GetView();
        view.SetHideSuppressed(CSkinPopupMenuView::Hiding::Suppressed);
        view.HideSubmenus();
        os::ShowWindow(m_submenuFrame->GetHandle(), os::ShowCommand::Hide);
        view.SetHideSuppressed(CSkinPopupMenuView::Hiding::OnFocusLoss);
    }
    m_submenuOpen = 0;
    m_openItem = nullptr;
}

void CSkinPopupMenu::HideAll()
{
    // Every menu of the chain goes, from this one down to the root (whose own submenu
    // window holds the rest).
    CSkinPopupMenu* menu = this;
    while (CSkinPopupMenu* parent = menu->GetParentMenu()) {
        menu->HideSubmenu();
        menu = parent;
    }
    menu->HideSubmenu();
    if (ISkinShellServices* shell = GetSkinShellServices())
        shell->HidePopupMenus();
}

void CSkinPopupMenu::OnNotify(uint32_t code, CSkinCtrl* sender, uintptr_t value)
{
    if (code != kSkinNotifyCommand)
        return;
    if (const auto* command = reinterpret_cast<const SkinMenuCommand*>(value)) {
        if (ISkinShellServices* shell = GetSkinShellServices())
            shell->PostMainCommand(command->command, { command->data, command->length });
    } else if (auto* item = dynamic_cast<CSkinMenuItemCtrl*>(sender); item && item->IsDropDown()) {
        StoreDropDownChoice(*item);
    }
    HideAll();
}

void CSkinPopupMenu::StoreDropDownChoice(const CSkinMenuItemCtrl& item)
{
    CSkinDropDownResult* result = item.GetDropDownResult();
    if (!result)
        return;
    const int32_t index = item.GetDropDownIndex();
    const uint8_t* data = item.GetData().empty() ? nullptr : item.GetData().data();
    const auto length = static_cast<uint32_t>(item.GetData().size());
    const SkinWeakPtr<CSkinCtrl> owner = m_owner.control;
    const auto store = [=] {
        // The result goes with the owner's pane: a pane gone meanwhile hears nothing.
        if (!owner)
            return;
        result->SetSelected(SkinSelection::Selected);
        result->SetIndex(index);
        result->SetData(data);
        result->SetDataLength(length);
        result->NotifyChosen();
    };
    // The result lives in the owner's pane.
    if (OnThreadOf(m_owner.window))
        store();
    else
        os::RunOnOwnerThread(m_owner.window, store);
}

void CSkinPopupMenu::HighlightItem(CSkinMenuItemCtrl* item)
{
    for (CSkinMenuItemCtrl* row : Items())
        row->SetHover(row == item ? CSkinMenuItemCtrl::Highlight::On : CSkinMenuItemCtrl::Highlight::Off);
}

CSkinMenuItemCtrl* CSkinPopupMenu::GetHighlightedItem() const
{
    for (CSkinMenuItemCtrl* row : Items())
        if (row->IsHovered())
            return row;
    return nullptr;
}

void CSkinPopupMenu::HighlightFirst()
{
    HighlightItem(nullptr);
    MoveHighlight(1);
}

void CSkinPopupMenu::MoveHighlight(int step)
{
    const std::vector<CSkinMenuItemCtrl*> rows = Items();
    const auto count = static_cast<int>(rows.size());
    if (count == 0)
        return;
    const auto current = std::find(rows.begin(), rows.end(), GetHighlightedItem());
    int at = current == rows.end() ? (step > 0 ? -1 : count) : static_cast<int>(current - rows.begin());
    for (int tried = 0; tried < count; ++tried) {
        at = (at + step + count) % count;
        if (rows[static_cast<size_t>(at)]->IsSelectable()) {
            HighlightItem(rows[static_cast<size_t>(at)]);
            return;
        }
    }
}

void CSkinPopupMenu::EnterSubmenu(CSkinMenuItemCtrl* item)
{
    OpenSubmenu(item->GetId(), item);
    if (!m_submenuFrame || !m_submenuOpen)
        return;
    CSkinPopupMenuView& view = m_submenuFrame->GetView();
    if (CSkinPopupMenu* pane = view.PaneFor(view.GetMenuId()))
        pane->HighlightFirst();
    if (view.GetHandle())
        os::SetFocus(view.GetHandle());
}

void CSkinPopupMenu::ReturnToParent()
{
    CSkinPopupMenu* parent = GetParentMenu();
    if (!parent)
        return;
    parent->HideSubmenu();
    if (CSkinHostCtrl* host = parent->GetHost(); host && host->GetWindowHandle())
        os::SetFocus(host->GetWindowHandle());
}

void CSkinPopupMenu::OnKeyDown(uint32_t key, uint32_t, uint32_t, int, int)
{
    CSkinMenuItemCtrl* current = GetHighlightedItem();
    switch (key) {
    case os::kVkDown: MoveHighlight(1); break;
    case os::kVkUp: MoveHighlight(-1); break;
    case os::kVkHome: HighlightFirst(); break;
    case os::kVkEnd:
        HighlightItem(nullptr);
        MoveHighlight(-1);
        break;
    case os::kVkReturn:
    case os::kVkSpace:
        if (!current)
            break;
        if (current->GetKind() == CSkinMenuItemCtrl::kSubmenu && current->IsSelectable())
            EnterSubmenu(current);
        else
            current->Choose();
        break;
    case os::kVkRight:
        if (current && current->GetKind() == CSkinMenuItemCtrl::kSubmenu && current->IsSelectable())
            EnterSubmenu(current);
        break;
    case os::kVkLeft: ReturnToParent(); break;
    case os::kVkEscape:
        if (GetParentMenu())
            ReturnToParent();
        else
            HideAll();
        break;
    default: break;
    }
}
