#pragma once

// The two controls the friend tree is made of: a collapsible group header (a status
// group, the default group or one of the user's categories) and one friend. What they
// show, their menus (the main view carries out the commands), the double click on a
// friend, dragging a friend to another group and dropping files on a friend.

#include "os/gfx/font.h"
#include "os/gfx/graphics.h"
#include "os/ui/drag_drop.h"
#include "protocol/status.h"
#include "skin/controls/stack_ctrl.h"
#include "stream/records/user_records.h"
#include "stream/value_types.h"
#include "views/main/friend_model.h"
#include "views/main/group_state_store.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace os {
class Image;
}
class CSkinPopupMenu;
class CSkinSpriteIconCtrl;

// What a group header stands for (its group type, also a word of its saved state's key).
enum RZFriendGroupType : uint32_t {
    kGroupCategory = 0,
    kGroupDefault = 1,
    kGroupInGame = 10,
    kGroupOnline = 11,
    kGroupOffline = 12,
};

// A category's flag byte.
enum RZCategoryFlag : uint8_t {
    kCategoryNoDelete = 0x02,
    kCategoryNoRename = 0x04,
    kCategoryNoTarget = 0x08, // no move or copy goes there
};

// A friend's state flags (the flags word of his record).
enum RZFriendFlag : uint32_t {
    kFriendBlocked = 0x01,
    kFriendUnconfirmed = 0x02, // he has not confirmed the friendship yet
};

// The tree's menus.
constexpr uint32_t kFriendGroupMenu = 201;
constexpr uint32_t kFriendItemMenu = 202;
constexpr uint32_t kFriendMoveMenu = 501;
constexpr uint32_t kFriendCopyMenu = 502;

// Colours of the tree.
constexpr os::Argb kGroupTitleColor = 0xFF757575;
constexpr os::Argb kDropHighlightColor = 0xFFF29D00;
constexpr os::Argb kOnlineTitleColor = 0xFF2A97D5;
constexpr os::Argb kOnlineTextColor = 0xFF595959;
constexpr os::Argb kOfflineColor = 0xFFAFAFAF;

// A dragged friend, clipboard format "RZFriendItemFormat": 28 bytes little-endian, the
// category id of the dragged item (0 for the default group and the status groups), then
// the friend's user key (serial, owner game code and character key, his game code and
// character key).
struct RZFriendItemPayload {
    static constexpr size_t kSize = 28;

    uint32_t categoryId { 0 };
    CRZUserKey key;
};
// The format, registered on first use.
os::DataFormat FriendItemFormat();
std::array<uint8_t, RZFriendItemPayload::kSize> EncodeFriendItemPayload(const RZFriendItemPayload& payload);
// Only exactly 28 bytes are a payload.
std::optional<RZFriendItemPayload> DecodeFriendItemPayload(std::span<const uint8_t> bytes);

// A group title shortened for good once a count follows it: walking from the start, a
// character counts one column (two above code 127) until 23 columns; 21 characters or
// more walked keep 20 and "...", more than 22 columns keep all but the last walked one
// and "...". Titles of 12 characters or fewer stay.
std::u16string ShortenGroupTitle(std::u16string_view title);

class CRZFriendGroupItemCtrl;

// The status text of a friend's line: what he plays or his status, then whether he is
// still to confirm or blocked.
std::u16string FriendStatusText(const CRZFriendInfoRecord& record);
// "(등록 대기중)" and "(차단됨)" for a friend who has not confirmed yet and a blocked one.
std::u16string FriendStateMarks(const CRZFriendInfoRecord& record);

// A collapsible group of the friend tree, made by the tree builder. A group holds one
// light row per friend (his record and category); the friend's line, with its texts,
// pictures and place, is made only when the row comes into view, is hit or is asked
// for, so a list of a hundred thousand costs what the screen shows.
class CRZFriendGroupHeaderCtrl : public CSkinGroupCtrl {
public:
    CRZFriendGroupHeaderCtrl();
    ~CRZFriendGroupHeaderCtrl() override;

    void Draw(os::Graphics& graphics, const CSkinRect& window, const CSkinRect& parent, const CSkinRect& clip) override;
    void OnMouseRButtonUp(uint32_t keys, int32_t x, int32_t y) override;
    void OnMenuPopup(uint32_t menuId, CSkinPopupMenu* menu) override;
    // Its own size change (expanded or collapsed) is remembered in the group-state store.
    void OnNotify(uint32_t code, CSkinCtrl* sender, uintptr_t value) override;
    int CanAcceptDrop(const SkinDataFormat& format) override;
    int OnDragEnter(const SkinDataFormat& format, const SkinDataMedium& medium, uint32_t& effect) override;
    void OnDragLeave() override;
    int OnDrop(const SkinDataFormat& format, const SkinDataMedium& medium, uint32_t& effect) override;
    // The larger kind sorts after; equal kinds by title.
    int Compare(CSkinGroupCtrl* other) override;
    // A line made elsewhere joins as the last row, made already.
    CSkinGroupItemCtrl* AddItem(std::unique_ptr<CSkinGroupItemCtrl> item, SkinRelayout relayout) override;
    // A line that leaves takes its row with it.
    std::unique_ptr<CSkinCtrl> RemoveChild(CSkinCtrl* child) override;
    void OnDestroy() override;

    // The friend as the last row, his line not made yet (no relayout: the builder sorts
    // the group after filling it).
    void AddFriend(RZFriendPtr record, uint32_t categoryId);
    // Room for that many rows in all, so that a group filled to a known size holds no more.
    void ReserveFriends(size_t count);
    // The rows of that friend take his new record (the model's, or a copy of their own
    // when it is another) and their lines show it; the group is sorted again, and his
    // rows and those he passed on the way to his new place are repainted. False when he
    // has none here. His row is found by his key and moved to its new place by a binary
    // search: the order is the one a full stable sort of the group would give.
    bool UpdateFriend(const CRZFriendInfoRecord& record);
    // Whether he has a row here.
    bool HoldsFriend(const CRZUserKey& key) const;
    // Whether his row here showed him online when it last took his record; nothing when
    // he has none.
    std::optional<bool> WasFriendOnline(const CRZUserKey& key) const;
    // The friends held, whether their lines are made or not (hides the base's count of
    // made lines).
    size_t GetItemCount() const { return m_order.size(); }
    // How many friends are online (kept as the rows change, not counted again).
    size_t GetOnlineItemCount() const { return m_onlineRows; }
    // How many lines are made.
    size_t GetMadeItemCount() const { return m_children.size(); }
    // The friend of that row.
    const CRZFriendInfoRecord* GetFriendRecord(size_t index) const;

    // kind: the sort rank; the owner key is the list's (game code, character key).
    void SetAttributes(uint32_t kind, uint32_t groupType, uint32_t categoryId, uint8_t categoryFlags,
        uint32_t ownerGameCode, uint32_t ownerCharacterKey);
    // Handed over to the stack as its last group, then titled (SetTitle). The header, borrowed.
    static CRZFriendGroupHeaderCtrl* AddToStack(
        CSkinStackCtrl& stack, std::unique_ptr<CRZFriendGroupHeaderCtrl> header, std::u16string title);
    // Anchored to the stack's edges, titled, expanded, with the group icon. The stack
    // owns its groups, so joining it is AddToStack's (or CSkinStackCtrl::AddItem's).
    void SetTitle(CSkinCtrl* stack, std::u16string title);
    // Now: a new text repaints the title.
    void SetCountText(std::u16string text, SkinRepaint repaint = SkinRepaint::Later);
    // Expanded as stored for this group; an unknown group is stored as expanded.
    void LoadExpandedState();

    uint32_t GetKind() const { return m_kind; }
    uint32_t GetGroupType() const { return m_groupType; }
    uint32_t GetCategoryId() const { return m_categoryId; }
    uint8_t GetCategoryFlags() const { return m_categoryFlags; }
    uint32_t GetOwnerGameCode() const { return m_ownerGameCode; }
    uint32_t GetOwnerCharacterKey() const { return m_ownerCharacterKey; }
    const std::u16string& GetCountText() const { return m_countText; }
    // How many friends the group holds, those the tree leaves out (offline, hidden) too;
    // a group with any cannot be deleted.
    void SetMemberCount(size_t count) { m_memberCount = count; }
    size_t GetMemberCount() const { return std::max(m_memberCount, GetItemCount()); }
    bool IsDropHighlighted() const { return m_dropHighlight; }
    // The line of that row, made when it was not.
    CRZFriendGroupItemCtrl* GetFriendItem(size_t index) const;
    // The key of this group in the group-state store (the user's own serial from the client).
    CRZGroupStateKey GetStateKey() const;

    // Whether a dragged friend may go into this group (the payload already decoded).
    bool AcceptsFriend(const RZFriendItemPayload& payload) const;

protected:
    bool HasEntries() const override { return !m_order.empty(); }
    int64_t LayOutEntries(int64_t first) override;
    // Online before offline; then by name, then by status text (the lines' order).
    void SortEntries(SkinSortOrder order) override;
    // The rows in the band, their lines made first.
    void GetChildRows(int32_t top, int32_t bottom, size_t& first, size_t& end) const override;

private:
    // A friend held: the rows stay where they were added (a row's number is its slot);
    // m_order lists them in the group's order, and each knows its place there.
    struct Row {
        RZFriendPtr record;
        // Its line once made; it clears itself when the line goes.
        SkinWeakPtr<CRZFriendGroupItemCtrl> item;
        uint32_t categoryId { 0 };
        // Its place in m_order.
        uint32_t place : 31 { 0 };
        // Online when it last took his record (the model changes its records in place).
        uint32_t online : 1 { 0 };
    };
    // What orders a row: online first, then the name's collation key, then the status
    // text's rank among the few texts there are.
    struct SortKey {
        bool online { false };
        std::string name;
        uint8_t statusRank { 0 };
    };
    static SortKey SortKeyOf(const CRZFriendInfoRecord& record);
    static bool KeyBefore(const SortKey& a, const SortKey& b);
    const Row& RowAt(size_t place) const { return m_rows[m_order[place]]; }
    // Sorts the whole group by the rows' records, stable.
    void SortAll(SkinSortOrder order);
    // Moves the row at `from` to where the group's order puts it now that its record
    // changed, the others sorted already; its new place.
    size_t MoveToPlace(size_t from);
    // The places in [first, last] took other rows: their made lines follow, and those
    // lines keep the order of their places.
    void ReplaceMadeItems(size_t first, size_t last, size_t moved, size_t to);
    // The rows of that friend (the same friend twice in a group is rare); `visit` says
    // whether to go on.
    template <class Visit> void ForEachRowOf(const CRZUserKey& key, Visit visit) const;
    std::vector<uint32_t> RowsOf(const CRZUserKey& key) const;
    void IndexRow(uint32_t slot);
    void Reindex();
    CRZFriendGroupItemCtrl* MakeItem(size_t index);
    // The made lines placed by their rows, in the rows' order.
    void PlaceMadeItems();
    void SetDropHighlight(bool on);
    // The title shortened once, when a count follows it.
    void CutTitleOnce();

    std::vector<Row> m_rows;
    std::vector<uint32_t> m_order;
    // The rows by their friend's key: open addressing over row slots, kNoRow for a free
    // cell; at most half full.
    static constexpr uint32_t kNoRow = UINT32_MAX;
    std::vector<uint32_t> m_index;
    size_t m_onlineRows { 0 };
    // The rows are in ascending order (the last sort was ascending and no row came since).
    bool m_sortedAscending { false };
    // Where the first row's line goes below the top (the last layout's).
    int64_t m_firstRowTop { 0 };

    uint32_t m_kind { 0 };
    uint32_t m_categoryId { 0 };
    uint8_t m_categoryFlags { 0 };
    uint32_t m_ownerGameCode { 0 };
    uint32_t m_ownerCharacterKey { 0 };
    std::u16string m_countText;
    size_t m_memberCount { 0 };
    uint32_t m_groupType { kGroupCategory };
    bool m_cutPending { true };
    bool m_dropHighlight { false };
    std::optional<RZFriendItemPayload> m_dragged;
};

// One friend in a group of the tree.
class CRZFriendGroupItemCtrl : public CSkinGroupItemCtrl {
public:
    // Shares the friend model's record (which changes in place), or holds a copy.
    CRZFriendGroupItemCtrl(RZFriendPtr record, uint32_t categoryId);
    CRZFriendGroupItemCtrl(const CRZFriendInfoRecord& record, uint32_t categoryId);
    ~CRZFriendGroupItemCtrl() override;

    void OnDestroy() override { }
    // The chosen friend's row stays lit when the list is built again (say, under the menu
    // its click opened) until another control is chosen.
    void OnActiveChanged(CSkinCtrl* oldCtrl, CSkinCtrl* newCtrl) override;
    void Draw(os::Graphics& graphics, const CSkinRect& window, const CSkinRect& parent, const CSkinRect& clip) override;
    void DrawOverlay(
        os::Graphics& graphics, const CSkinRect& window, const CSkinRect& parent, const CSkinRect& clip) override;
    // Online on both sides: a chat (blocked friends get a box); else a note.
    void OnMouseLButtonDblClick(uint32_t keys, int32_t x, int32_t y) override;
    void OnMouseRButtonUp(uint32_t keys, int32_t x, int32_t y) override;
    void OnMenuPopup(uint32_t menuId, CSkinPopupMenu* menu) override;
    // Files dropped on an online friend.
    int CanAcceptDrop(const SkinDataFormat& format) override;
    int OnDragEnter(const SkinDataFormat& format, const SkinDataMedium& medium, uint32_t& effect) override;
    void OnDragLeave() override;
    int OnDrop(const SkinDataFormat& format, const SkinDataMedium& medium, uint32_t& effect) override;
    // "RZFriendItemFormat" with the item's category id and the friend's user key.
    int GetDragData(SkinDataFormat& format, std::vector<uint8_t>& bytes) override;
    // Online before offline; then by title, then by second text.
    int Compare(CSkinGroupItemCtrl* other) override;

    // Handed over to the header as its last item (no relayout: the builder sorts the
    // group after filling it), marked as a drag source and refreshed. Borrowed.
    static CRZFriendGroupItemCtrl* AddToGroup(
        CRZFriendGroupHeaderCtrl& header, std::unique_ptr<CRZFriendGroupItemCtrl> item);
    // A copy of its own; call Refresh after.
    void SetRecord(const CRZFriendInfoRecord& record);
    // The look from the record; repaints.
    void Refresh();

    const CRZFriendInfoRecord& GetRecord() const { return *m_record; }
    uint32_t GetCategoryId() const { return m_categoryId; }
    bool IsOnline() const { return IsOnlineStatus(m_record->m_status); }
    bool IsBlocked() const { return (m_record->m_stateFlags & kFriendBlocked) != 0; }
    void SetDropHighlight(bool on);
    bool IsDropHighlighted() const { return m_dropHighlight; }
    const os::Image* GetBadge() const { return m_badge; }
    const os::Image* GetEventIcon() const { return m_eventIcon; }
    const os::Image* GetLevelDigits() const { return m_digits; }
    int32_t GetLevel() const { return m_level; }
    // The sprite's game code and cell (0, 0 before the first refresh).
    uint32_t GetIconGameCode() const;
    uint32_t GetIconCell() const;
    os::Argb GetTitleColor() const { return m_nameBrush.Color(); }
    os::Argb GetTextColor() const { return m_statusBrush.Color(); }
    bool IsTitleBold() const;

    // The checks a file drop makes, in order; the text of the first failure, or nothing
    // when every path may be sent. At most the first 128 paths count.
    static std::optional<std::u16string> CheckDroppedFiles(const std::vector<std::u16string>& paths);

private:
    friend class CRZFriendGroupHeaderCtrl;
    // The look from the record, without a repaint.
    void Fill();
    void FillMoveMenu(uint32_t menuId, CSkinPopupMenu* menu);
    void DropFiles(const std::vector<std::u16string>& paths);

    RZFriendPtr m_record;
    uint32_t m_categoryId { 0 };
    CSkinSpriteIconCtrl* m_icon { nullptr };
    // Borrowed from the shared resources.
    const os::Image* m_badge { nullptr };
    const os::Image* m_eventIcon { nullptr };
    const os::Image* m_digits { nullptr };
    int32_t m_level { 0 };
    bool m_showsLevel { false };
    bool m_dropHighlight { false };
};
