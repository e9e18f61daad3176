#pragma once

#include "os/gfx/font.h"
#include "os/gfx/graphics.h"
#include "skin/controls/list_support.h"
#include "skin/ctrl.h"
#include "skin/elements/element.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace os {
class Image;
}
class CSkinGroupCtrl;

// One entry of a group: a name, a status text after it, a rank picture and an
// optional check mark. The friend list derives its friend entries from it.
class CSkinGroupItemCtrl : public CSkinCtrl {
public:
    // What an entry built from a template shows until its owner fills it in: the
    // status of a friend playing a game, and that game's sample rank picture.
    static constexpr const char16_t* kSampleStatus = u"(레이싱)";
    static constexpr const char16_t* kSampleRankImage = u"img_rank_racing";
    // The height of an entry made in code.
    static constexpr int32_t kDefaultHeight = 22;

    CSkinGroupItemCtrl();
    ~CSkinGroupItemCtrl() override;

    // Accepts only group item elements (type 23).
    int LoadProperties(CSkinElement* element) override;
    // Takes its place in its group (left and right edges with the group's, its own
    // height); builds no children. Under anything but a group it stays hidden.
    void OnAttach(CSkinElement* element) override;
    void OnDestroy() override;
    void Draw(os::Graphics& graphics, const CSkinRect& window, const CSkinRect& parent, const CSkinRect& clip) override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    void OnMouseLButtonDown(uint32_t keys, int32_t x, int32_t y) override;
    void OnMouseLButtonUp(uint32_t keys, int32_t x, int32_t y) override;

    // 1 when this entry sorts after the other one: its name is greater in the user's
    // collation, or, with equal names, its status text is.
    virtual int Compare(CSkinGroupItemCtrl* other);

    int32_t GetHeight() const { return m_height; }
    // The check box's look for a mouse state (the check box states 1 to 6; the
    // checked state picks the checked or unchecked form); nothing when not checkable.
    void SetVisualState(int32_t mouseState, SkinRepaint repaint);
    // Does not repaint.
    void SetCheck(SkinCheck check);
    int GetCheck() const { return m_checked; }
    int32_t GetVisualState() const { return m_visual; }
    int IsCheckable() const { return m_check != nullptr; }

    const std::u16string& GetItemName() const { return m_itemName; }
    const std::u16string& GetStatus() const { return m_status; }
    // Neither repaints.
    void SetItemName(std::u16string name);
    void SetStatus(std::u16string status);

protected:
    // Borrowed from the shared resources.
    const os::Image* m_check { nullptr };
    const os::Image* m_rank { nullptr };
    int32_t m_visual { 1 };
    int m_checked { 0 };
    int32_t m_height { kDefaultHeight };
    int32_t m_checkX { 4 };
    int32_t m_checkY { 6 };
    int32_t m_checkWidth { 12 };
    int32_t m_checkHeight { 12 };
    int32_t m_iconX { 17 };
    int32_t m_iconY { 0 };
    int32_t m_iconWidth { 21 };
    int32_t m_iconHeight { 21 };
    int32_t m_nameX { 43 };
    int32_t m_textY { 8 };
    int32_t m_nameGap { 4 };
    int32_t m_textHeight { 12 };
    // Measured the first time the name is drawn.
    int32_t m_nameWidth { 0 };
    os::StringFormat m_format;
    os::Font m_nameFont;
    os::Font m_statusFont;
    os::Brush m_nameBrush { 0xFF595959 };
    os::Brush m_statusBrush { 0xFF595959 };
    os::Pen m_bottomPen { os::Brush(0xFFF4F4F4), 1 };

private:
    // A text as last laid out to be drawn, kept while what it is laid out from holds: an
    // entry is drawn again far more often than its texts change (its neighbour's status
    // changed, a hover), and laying a text out is most of what drawing it costs.
    struct LaidText {
        std::u16string text;
        std::optional<os::Font> font;
        os::StringFormat format;
        os::RectF rect;
        std::unique_ptr<os::TextLayout> layout;
    };
    const os::TextLayout& Laid(LaidText& laid, const std::u16string& text, const os::Font& font, const os::RectF& rect);

    std::u16string m_itemName;
    std::u16string m_status;
    LaidText m_laidName;
    LaidText m_laidStatus;
    // The texts' collation keys, made when first sorted: a list is sorted again and again.
    std::string m_nameKey;
    std::string m_statusKey;
    bool m_keysMade { false };
};

// A collapsible group header with its entries below it: a title, an expand arrow
// animated over its steps, an optional check mark. The friend list derives its group
// headers from it.
//
// States: 1 collapsed, 2 collapsing, 3 expanded, 4 expanding; 2 and 3 count as
// expanded. A click while collapsed or expanded animates the arrow one step per tick
// and changes the height only at the end, with one kSkinNotifySizeChanged.
class CSkinGroupCtrl : public CSkinRowsCtrl<CSkinGroupItemCtrl, kSkinTypeGroupItem> {
public:
    enum State : int32_t { kCollapsed = 1, kCollapsing = 2, kExpanded = 3, kExpanding = 4 };
    enum CheckVisual : int32_t { kUnchecked = 1, kUncheckedPressed = 2, kChecked = 3, kCheckedPressed = 4 };
    // What sorting does to a group without entries: it stays as it is, or collapses.
    enum class EmptyGroup { Keep, Collapse };
    // Whether the group shows its entries (SetExpanded).
    enum class Expansion { Collapsed, Expanded };
    static constexpr uint32_t kAnimationTimerValue = 100;
    static constexpr uint32_t kAnimationIntervalMs = 50;
    static constexpr const char16_t* kEmptyText = u"비어있음";

    CSkinGroupCtrl();
    ~CSkinGroupCtrl() override;

    // Accepts only group elements (type 22).
    int LoadProperties(CSkinElement* element) override;
    void OnAttach(CSkinElement* element) override;
    void OnDestroy() override;
    void Draw(os::Graphics& graphics, const CSkinRect& window, const CSkinRect& parent, const CSkinRect& clip) override;
    void OnTimer(uint32_t timerId, uint32_t userValue) override;
    void OnMouseLButtonDown(uint32_t keys, int32_t x, int32_t y) override;
    void OnMouseLButtonUp(uint32_t keys, int32_t x, int32_t y) override;
    // kSkinNotifyValueChanged: the group's own mark checks every entry; an entry
    // unchecked clears the group's mark. It stops here.
    void OnNotify(uint32_t code, CSkinCtrl* sender, uintptr_t value) override;

    // 1 when this group sorts after the other one: its title is greater in the user's
    // collation.
    virtual int Compare(CSkinGroupCtrl* other);

    // The entry as the last one; shown only while the group counts as expanded.
    CSkinGroupItemCtrl* AddItem(std::unique_ptr<CSkinGroupItemCtrl> item, SkinRelayout relayout) override;
    std::unique_ptr<CSkinGroupItemCtrl> RemoveItem(CSkinGroupItemCtrl* item, SkinRelayout relayout);
    // Places the entries below the header; when told, a change of their total height
    // while expanded climbs as kSkinNotifySizeChanged (else the group repaints).
    void RelayoutItems(SkinNotify notify);
    // By the entries' Compare. A group without entries collapses instead when `empty`
    // says so.
    void Sort(EmptyGroup empty, SkinSortOrder order, SkinNotify notify);
    void ShowItems(SkinVisibility visibility);
    // Without animation; the entries' visibility and the layout are the caller's.
    void SetExpanded(Expansion expansion);
    int IsExpanded() const { return m_state == kCollapsing || m_state == kExpanded; }
    int32_t GetState() const { return m_state; }
    int32_t GetArrowStep() const { return m_step; }
    int32_t GetHeight() const;
    int32_t GetItemsHeight() const { return m_itemsHeight; }
    // The band of the title and the arrow above the entries.
    int32_t GetHeaderHeight() const { return m_headerHeight; }
    // That band where the group stands, in the coordinates of its rectangle.
    CSkinRect HeaderRect() const
    {
        const CSkinRect r = GetRect();
        return { r.x, r.y, r.width, m_headerHeight };
    }
    void SetCheck(SkinCheck check);
    int GetCheck() const { return m_checked; }
    void SetCheckVisual(int32_t visual);
    int32_t GetCheckVisual() const { return m_visual; }
    int IsCheckable() const { return m_check != nullptr; }

    const std::u16string& GetTitle() const { return m_title; }
    void SetTitle(std::u16string title);

protected:
    // A group may hold more entries than it has made (a long list makes them as they come
    // into view): whether it holds any, the entries placed from `first` below its top
    // with their total height, and the entries put in order. By default, the made ones.
    virtual bool HasEntries() const { return !m_children.empty(); }
    virtual int64_t LayOutEntries(int64_t first) { return StackRows(first, false); }
    virtual void SortEntries(SkinSortOrder order) { SortRows(order); }

    bool InCheckBox(int32_t x, int32_t y) const;
    void StartAnimation(int32_t state, int32_t step);

    // Borrowed from the shared resources.
    const os::Image* m_check { nullptr };
    const os::Image* m_arrow { nullptr };
    int32_t m_state { kCollapsed };
    int32_t m_visual { kUnchecked };
    int m_checked { 0 };
    int32_t m_step { 0 };
    uint32_t m_timerId { 0 };
    int32_t m_checkX { 4 };
    int32_t m_checkY { 3 };
    int32_t m_checkWidth { 12 };
    int32_t m_checkHeight { 12 };
    int32_t m_arrowX { 3 };
    int32_t m_arrowY { 0 };
    int32_t m_arrowWidth { 16 };
    int32_t m_arrowHeight { 16 };
    int32_t m_arrowSteps { 5 };
    int32_t m_textX { 21 };
    int32_t m_textY { 3 };
    int32_t m_textHeight { 12 };
    int32_t m_headerHeight { 20 };
    int32_t m_gap { 0 };
    int32_t m_bottomPadding { 10 };
    int32_t m_emptyHeight { 30 };
    int32_t m_itemsHeight { 0 };
    os::StringFormat m_format;
    os::Font m_titleFont;
    os::Font m_emptyFont;
    os::Brush m_titleBrush { 0xFF757575 };
    os::Brush m_emptyBrush { 0xFF757575 };
    os::Argb m_lineColor1 { 0xFFA8E3F2 };
    os::Argb m_lineColor2 { 0xFFDDF4FB };

private:
    std::u16string m_title;
    std::string m_titleKey; // made when first sorted
};

// Group headers stacked top-down; the stack grows with them. The friend list's
// content: its groups and entries may number in the thousands, so layout moves only
// the groups (entries follow their group) and painting and hit testing visit only
// what is on the screen.
class CSkinStackCtrl : public CSkinRowsCtrl<CSkinGroupCtrl, kSkinTypeGroup> {
public:
    CSkinStackCtrl();
    ~CSkinStackCtrl() override;

    // Its own rectangle: the scroll panel measures the stacked groups.
    void GetChildrenBounds(CSkinRect& out) override;
    void OnAttach(CSkinElement* element) override;
    // A group that changed its height (kSkinNotifySizeChanged) is stacked again here.
    void OnNotify(uint32_t code, CSkinCtrl* sender, uintptr_t value) override;

    // The group as the last one, as wide as the stack unless its template says otherwise.
    CSkinGroupCtrl* AddItem(std::unique_ptr<CSkinGroupCtrl> group, SkinRelayout relayout) override;
    std::unique_ptr<CSkinGroupCtrl> RemoveItem(CSkinGroupCtrl* group, SkinRelayout relayout);
    // Stacks the groups in order; when told, a change of the total height climbs as
    // kSkinNotifySizeChanged (else the stack repaints).
    void Relayout(SkinNotify notify);
    // By the groups' Compare.
    void Sort(SkinSortOrder order, SkinNotify notify);
    void DeleteAllItems();
};
