#include "views/main/friend_tree_items.h"

#include "client/client.h"
#include "os/gfx/image.h"
#include "os/text/collate.h"
#include "os/text/encoding.h"
#include "platform/category_log.h"
#include "platform/helpers.h"
#include "portal/game_descriptor.h"
#include "protocol/game_catalogue.h"
#include "shell/app_utilities.h"
#include "shell/frame_requests.h"
#include "shell/frames.h"
#include "shell/shell_services.h"
#include "shell/window_manager.h"
#include "skin/controls/sprite_icon.h"
#include "skin/drag_drop.h"
#include "skin/host_ctrl.h"
#include "skin/popup_menu.h"
#include "stream/records/category_records.h"
#include "stream/records/session_records.h"
#include "stream/stream_buffer.h"
#include "stream/stream_writer.h"
#include "stream/wide_text.h"
#include "views/main/file_sending.h"
#include "views/main/game_marks.h"
#include "views/main/main_commands.h"

#include <algorithm>
#include <optional>
#include <type_traits>

namespace {

// Statistics of the tree.
constexpr int32_t kStatFriendChat = 42;
constexpr int32_t kStatGroupMenu = 48;
constexpr int32_t kStatFriendMenu = 49;

// Title shortening: the columns walked, the longest whole title, what a long one keeps.
constexpr size_t kTitleKeptWhole = 12;
constexpr int kTitleColumns = 23;
constexpr size_t kTitleManyWalked = 21;
constexpr size_t kTitleCutLength = 20;
constexpr int kTitleWideColumns = 22;

// A file drop: how many paths are looked at.
constexpr size_t kMaxDroppedFiles = 128;

// The event icon of a friend's flags: the first bit set in this order.
struct EventIcon {
    uint32_t bit;
    const char16_t* name;
};
constexpr EventIcon kEventIcons[] = {
    { kGameEventLicence, u"icon_license" },
    { kGameEventPvpLevelUp, u"icon_pvp" },
    { kGameEventJobChange, u"icon_class" },
    { kGameEventLevelUpSecond, u"icon_levelup" },
    { kGameEventDungeonGradeUp, u"icon_gradeup" },
    { kGameEventLevelUp, u"icon_levelup" },
};

void PutU32(uint8_t* at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t GetU32(const uint8_t* at)
{
    return uint32_t { at[0] } | uint32_t { at[1] } << 8 | uint32_t { at[2] } << 16 | uint32_t { at[3] } << 24;
}

// The two faces of a friend's line; copies share one description, and a tree of a
// thousand friends refreshes them all.
bool OwnOffline()
{
    return !IsOnlineStatus(CRZClient::GetInstance().GetMyStatus());
}

os::WindowId MainWindow()
{
    return CRZFrameRegistry::GetInstance().MainWindow();
}

void ShowNotice(std::u16string_view text)
{
    CRZWindowManager::GetInstance().ShowModalBox(text, RZMODAL_NOTICE, MainWindow(), -1, -1);
}

bool SameKey(const CRZFriendInfoRecord& a, const CRZUserKey& key)
{
    return a.m_key == key;
}

// A record of the item's own, as the model would hold it: an offline friend plays nothing.
RZFriendPtr OwnCopy(const CRZFriendInfoRecord& record)
{
    auto copy = std::make_shared<CRZFriendInfoRecord>(record);
    if (!IsOnlineStatus(copy->m_status))
        copy->m_inGame = 0;
    return copy;
}

// A friend's status text is one of a few (FriendStatusText): what it starts with (his
// game or his status, or nothing) and the marks that follow. Its kind names it:
// bits 0-1 the start, bit 2 unconfirmed, bit 3 blocked.
enum : uint8_t {
    kTextPlaying = 1,
    kTextBusy = 2,
    kTextAway = 3,
    kTextUnconfirmed = 4,
    kTextBlocked = 8,
    kTextKinds = 16,
};

uint8_t StatusTextKind(const CRZFriendInfoRecord& record)
{
    // An offline friend plays nothing, whatever his record says.
    uint8_t kind = 0;
    const RZStatus status = AsStatus(record.m_status);
    if (IsOnlineStatus(record.m_status) && record.m_inGame && record.m_key.m_gameCode != kRZHomePortalGameCode)
        kind = kTextPlaying;
    else if (status == RZStatus::Busy)
        kind = kTextBusy;
    else if (status == RZStatus::Away)
        kind = kTextAway;
    if (record.m_stateFlags & kFriendUnconfirmed)
        kind |= kTextUnconfirmed;
    if (record.m_stateFlags & kFriendBlocked)
        kind |= kTextBlocked;
    return kind;
}

std::u16string StatusTextOfKind(uint8_t kind)
{
    std::u16string text;
    switch (kind & 3) {
    case kTextPlaying: text = u"(게임중)"; break;
    case kTextBusy: text = u"(" + GetStatusName(StatusWord(RZStatus::Busy)) + u")"; break;
    case kTextAway: text = u"(" + GetStatusName(StatusWord(RZStatus::Away)) + u")"; break;
    default: break;
    }
    if (kind & kTextUnconfirmed)
        text += u"(등록 대기중)";
    if (kind & kTextBlocked)
        text += u"(차단됨)";
    return text;
}

// Where a friend's status text sorts among all of them: the order of their collation
// keys, equal keys equal ranks. The user's collation is set for the process.
uint8_t StatusTextRank(const CRZFriendInfoRecord& record)
{
    static const std::array<uint8_t, kTextKinds> ranks = [] {
        std::array<std::string, kTextKinds> keys;
        for (uint8_t kind = 0; kind < kTextKinds; ++kind)
            keys[kind] = os::CollationKey(StatusTextOfKind(kind));
        std::array<uint8_t, kTextKinds> rank {};
        for (uint8_t kind = 0; kind < kTextKinds; ++kind)
            rank[kind] = static_cast<uint8_t>(
                std::count_if(keys.begin(), keys.end(), [&](const std::string& key) { return key < keys[kind]; }));
        return rank;
    }();
    return ranks[StatusTextKind(record)];
}

} // namespace

// ---------------------------------------------------------------------------------
// Shared pieces

os::DataFormat FriendItemFormat()
{
    static const os::DataFormat format = os::RegisterDataFormat(u"RZFriendItemFormat");
    return format;
}

std::array<uint8_t, RZFriendItemPayload::kSize> EncodeFriendItemPayload(const RZFriendItemPayload& payload)
{
    std::array<uint8_t, RZFriendItemPayload::kSize> bytes {};
    PutU32(&bytes[0], payload.categoryId);
    PutU32(&bytes[4], payload.key.m_serial.GetLow());
    PutU32(&bytes[8], payload.key.m_serial.GetHigh());
    PutU32(&bytes[12], payload.key.m_ownerGameCode);
    PutU32(&bytes[16], payload.key.m_ownerCharacterKey);
    PutU32(&bytes[20], payload.key.m_gameCode);
    PutU32(&bytes[24], payload.key.m_characterKey);
    return bytes;
}

std::optional<RZFriendItemPayload> DecodeFriendItemPayload(std::span<const uint8_t> bytes)
{
    if (bytes.size() != RZFriendItemPayload::kSize)
        return std::nullopt;
    RZFriendItemPayload payload;
    payload.categoryId = GetU32(&bytes[0]);
    payload.key.m_serial = CRZSerial64::FromValue(uint64_t { GetU32(&bytes[8]) } << 32 | GetU32(&bytes[4]));
    payload.key.m_ownerGameCode = GetU32(&bytes[12]);
    payload.key.m_ownerCharacterKey = GetU32(&bytes[16]);
    payload.key.m_gameCode = GetU32(&bytes[20]);
    payload.key.m_characterKey = GetU32(&bytes[24]);
    return payload;
}

std::u16string ShortenGroupTitle(std::u16string_view title)
{
    if (title.size() <= kTitleKeptWhole)
        return std::u16string(title);
    size_t walked = 0;
    int columns = 0;
    while (walked < title.size() && columns < kTitleColumns)
        columns += title[walked++] > 127 ? 2 : 1;
    size_t keep = title.size();
    if (walked >= kTitleManyWalked)
        keep = kTitleCutLength;
    else if (columns > kTitleWideColumns)
        keep = walked - 1;
    else
        return std::u16string(title);
    // Never half a surrogate pair.
    if (keep > 0 && title[keep - 1] >= 0xD800 && title[keep - 1] <= 0xDBFF)
        --keep;
    return std::u16string(title.substr(0, keep)) + u"...";
}

// ---------------------------------------------------------------------------------
// Group header

CRZFriendGroupHeaderCtrl::CRZFriendGroupHeaderCtrl() = default;

CRZFriendGroupHeaderCtrl::~CRZFriendGroupHeaderCtrl() = default;

void CRZFriendGroupHeaderCtrl::SetAttributes(uint32_t kind, uint32_t groupType, uint32_t categoryId,
    uint8_t categoryFlags, uint32_t ownerGameCode, uint32_t ownerCharacterKey)
{
    m_kind = kind;
    m_groupType = groupType;
    m_categoryId = categoryId;
    m_categoryFlags = categoryFlags;
    m_ownerGameCode = ownerGameCode;
    m_ownerCharacterKey = ownerCharacterKey;
}

CRZFriendGroupHeaderCtrl* CRZFriendGroupHeaderCtrl::AddToStack(
    CSkinStackCtrl& stack, std::unique_ptr<CRZFriendGroupHeaderCtrl> header, std::u16string title)
{
    if (!header)
        return nullptr;
    CRZFriendGroupHeaderCtrl* added = header.get();
    if (!stack.AddItem(std::move(header), SkinRelayout::Later))
        return nullptr;
    added->SetTitle(&stack, std::move(title));
    return added;
}

void CRZFriendGroupHeaderCtrl::SetTitle(CSkinCtrl* stack, std::u16string title)
{
    if (stack) {
        m_left.SetRelative(0, &stack->LeftAnchor());
        m_right.SetRelative(0, &stack->RightAnchor());
    }
    CSkinGroupCtrl::SetTitle(std::move(title));
    m_arrow = SharedSkinImage(u"img_group_ext_icon");
    SetExpanded(Expansion::Expanded);
    ShowItems(SkinVisibility::Shown);
    RelayoutItems(SkinNotify::Quiet);
}

void CRZFriendGroupHeaderCtrl::SetCountText(std::u16string text, SkinRepaint repaint)
{
    if (text == m_countText)
        return;
    m_countText = std::move(text);
    if (repaint == SkinRepaint::Now)
        InvalidateRect({ 0, 0, GetRect().width, m_headerHeight });
}

CRZGroupStateKey CRZFriendGroupHeaderCtrl::GetStateKey() const
{
    return { CRZClient::GetInstance().GetMySerialHigh(), m_ownerGameCode, m_ownerCharacterKey, m_groupType,
        m_categoryId };
}

void CRZFriendGroupHeaderCtrl::LoadExpandedState()
{
    const CRZGroupStateKey key = GetStateKey();
    int expanded = 1;
    if (!GetGroupExpanded(key, expanded))
        SetGroupExpanded(key, 1);
    SetExpanded(expanded ? Expansion::Expanded : Expansion::Collapsed);
    ShowItems(IsExpanded() ? SkinVisibility::Shown : SkinVisibility::Hidden);
    RelayoutItems(SkinNotify::Quiet);
}

void CRZFriendGroupHeaderCtrl::OnNotify(uint32_t code, CSkinCtrl* sender, uintptr_t value)
{
    if (code == kSkinNotifySizeChanged && sender == this) {
        const CRZGroupStateKey key = GetStateKey();
        EraseGroupState(key);
        SetGroupExpanded(key, IsExpanded());
    }
    CSkinGroupCtrl::OnNotify(code, sender, value);
}

CRZFriendGroupItemCtrl* CRZFriendGroupHeaderCtrl::GetFriendItem(size_t index) const
{
    if (index >= m_order.size())
        return nullptr;
    if (CRZFriendGroupItemCtrl* made = RowAt(index).item)
        return made;
    // Making a line changes what the group holds, not what it shows.
    return const_cast<CRZFriendGroupHeaderCtrl*>(this)->MakeItem(index);
}

const CRZFriendInfoRecord* CRZFriendGroupHeaderCtrl::GetFriendRecord(size_t index) const
{
    return index < m_order.size() ? RowAt(index).record.get() : nullptr;
}

void CRZFriendGroupHeaderCtrl::ReserveFriends(size_t count)
{
    m_rows.reserve(count);
    m_order.reserve(count);
}

void CRZFriendGroupHeaderCtrl::AddFriend(RZFriendPtr record, uint32_t categoryId)
{
    if (!record)
        return;
    const auto slot = static_cast<uint32_t>(m_rows.size());
    Row& row = m_rows.emplace_back();
    row.record = std::move(record);
    row.categoryId = categoryId;
    row.place = static_cast<uint32_t>(m_order.size());
    row.online = IsOnlineStatus(row.record->m_status);
    m_onlineRows += row.online;
    m_order.push_back(slot);
    m_sortedAscending = false;
    IndexRow(slot);
}

CSkinGroupItemCtrl* CRZFriendGroupHeaderCtrl::AddItem(std::unique_ptr<CSkinGroupItemCtrl> item, SkinRelayout relayout)
{
    auto* line = dynamic_cast<CRZFriendGroupItemCtrl*>(item.get());
    if (!line)
        return nullptr; // a friend group holds friends only
    line->SetDropHighlight(m_dropHighlight);
    RZFriendPtr record = line->m_record;
    const uint32_t categoryId = line->m_categoryId;
    CSkinGroupItemCtrl* added = CSkinGroupCtrl::AddItem(std::move(item), SkinRelayout::Later);
    if (!added)
        return nullptr;
    AddFriend(std::move(record), categoryId);
    m_rows.back().item = line;
    if (relayout == SkinRelayout::Now)
        RelayoutItems(SkinNotify::Tell);
    return added;
}

std::unique_ptr<CSkinCtrl> CRZFriendGroupHeaderCtrl::RemoveChild(CSkinCtrl* child)
{
    std::unique_ptr<CSkinCtrl> removed = CSkinGroupCtrl::RemoveChild(child);
    if (!removed)
        return removed;
    const auto gone
        = std::find_if(m_rows.begin(), m_rows.end(), [&](const Row& row) { return row.item.Get() == child; });
    if (gone == m_rows.end())
        return removed;
    // Rare (a line taken out on its own): the rows are numbered again.
    const auto slot = static_cast<uint32_t>(gone - m_rows.begin());
    m_onlineRows -= gone->online;
    m_order.erase(m_order.begin() + gone->place);
    m_rows.erase(gone);
    for (uint32_t& at : m_order)
        at -= at > slot ? 1 : 0;
    for (size_t i = 0; i < m_order.size(); ++i)
        m_rows[m_order[i]].place = static_cast<uint32_t>(i);
    Reindex();
    return removed;
}

void CRZFriendGroupHeaderCtrl::OnDestroy()
{
    // The lines leave one by one next; the rows need not follow them.
    m_rows = {};
    m_order = {};
    m_index = {};
    m_onlineRows = 0;
    CSkinGroupCtrl::OnDestroy();
}

CRZFriendGroupItemCtrl* CRZFriendGroupHeaderCtrl::MakeItem(size_t index)
{
    Row& row = m_rows[m_order[index]];
    auto made = std::make_unique<CRZFriendGroupItemCtrl>(row.record, row.categoryId);
    CRZFriendGroupItemCtrl* line = made.get();
    if (!CSkinGroupCtrl::AddItem(std::move(made), SkinRelayout::Later))
        return nullptr;
    row.item = line;
    line->SetFlag(kSkinDragSource, SkinFlagState::Set);
    line->m_dropHighlight = m_dropHighlight;
    line->Fill();
    // In its row's place, and among the made lines in the rows' order.
    line->TopAnchor().SetRelative(
        SkinWrap32(m_firstRowTop + static_cast<int64_t>(index) * CSkinGroupItemCtrl::kDefaultHeight), &m_top);
    const auto last = std::prev(m_children.end());
    const auto place = std::upper_bound(m_children.begin(), last, line->TopAnchor().GetRawValue(),
        [](int32_t at, const auto& other) { return at < other->TopAnchor().GetRawValue(); });
    std::rotate(place, last, m_children.end());
    return line;
}

// --- the rows by key ---

namespace {

size_t HashOfKey(const CRZUserKey& key)
{
    // The words mixed as one 64-bit value (splitmix's finaliser).
    uint64_t h = key.m_serial.GetValue();
    for (const uint32_t word : { key.m_ownerGameCode, key.m_ownerCharacterKey, key.m_gameCode, key.m_characterKey })
        h = (h ^ word) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 27;
    return static_cast<size_t>(h);
}

} // namespace

void CRZFriendGroupHeaderCtrl::IndexRow(uint32_t slot)
{
    if (m_rows.size() * 2 > m_index.size()) {
        Reindex();
        return;
    }
    const size_t mask = m_index.size() - 1;
    for (size_t at = HashOfKey(m_rows[slot].record->m_key) & mask;; at = (at + 1) & mask)
        if (m_index[at] == kNoRow) {
            m_index[at] = slot;
            return;
        }
}

void CRZFriendGroupHeaderCtrl::Reindex()
{
    size_t cells = 16;
    while (cells < m_rows.size() * 2)
        cells *= 2;
    m_index.assign(cells, kNoRow);
    const size_t mask = cells - 1;
    for (uint32_t slot = 0; slot < m_rows.size(); ++slot) {
        size_t at = HashOfKey(m_rows[slot].record->m_key) & mask;
        while (m_index[at] != kNoRow)
            at = (at + 1) & mask;
        m_index[at] = slot;
    }
}

template <class Visit> void CRZFriendGroupHeaderCtrl::ForEachRowOf(const CRZUserKey& key, Visit visit) const
{
    if (m_index.empty())
        return;
    const size_t mask = m_index.size() - 1;
    for (size_t at = HashOfKey(key) & mask; m_index[at] != kNoRow; at = (at + 1) & mask)
        if (m_rows[m_index[at]].record->m_key == key && !visit(m_index[at]))
            return;
}

std::vector<uint32_t> CRZFriendGroupHeaderCtrl::RowsOf(const CRZUserKey& key) const
{
    std::vector<uint32_t> rows;
    ForEachRowOf(key, [&](uint32_t slot) {
        rows.push_back(slot);
        return true;
    });
    return rows;
}

bool CRZFriendGroupHeaderCtrl::HoldsFriend(const CRZUserKey& key) const
{
    return WasFriendOnline(key).has_value();
}

std::optional<bool> CRZFriendGroupHeaderCtrl::WasFriendOnline(const CRZUserKey& key) const
{
    std::optional<bool> online;
    ForEachRowOf(key, [&](uint32_t slot) {
        online = m_rows[slot].online != 0;
        return false;
    });
    return online;
}

// --- the order ---

CRZFriendGroupHeaderCtrl::SortKey CRZFriendGroupHeaderCtrl::SortKeyOf(const CRZFriendInfoRecord& record)
{
    return { IsOnlineStatus(record.m_status), os::CollationKey(record.m_nickname.String()), StatusTextRank(record) };
}

bool CRZFriendGroupHeaderCtrl::KeyBefore(const SortKey& a, const SortKey& b)
{
    // As the lines order themselves: online first, then by name, then by status text.
    if (a.online != b.online)
        return a.online;
    if (a.name != b.name)
        return a.name < b.name;
    return a.statusRank < b.statusRank;
}

void CRZFriendGroupHeaderCtrl::SortEntries(SkinSortOrder order)
{
    SortAll(order);
}

void CRZFriendGroupHeaderCtrl::SortAll(SkinSortOrder order)
{
    // The keys live only as long as the sort: a status change moves one row by a binary
    // search that keys the few rows it meets.
    std::vector<SortKey> keys;
    keys.reserve(m_rows.size());
    for (const Row& row : m_rows)
        keys.push_back(SortKeyOf(*row.record));
    if (order == SkinSortOrder::Ascending)
        std::stable_sort(
            m_order.begin(), m_order.end(), [&](uint32_t a, uint32_t b) { return KeyBefore(keys[a], keys[b]); });
    else
        std::stable_sort(
            m_order.begin(), m_order.end(), [&](uint32_t a, uint32_t b) { return KeyBefore(keys[b], keys[a]); });
    for (size_t i = 0; i < m_order.size(); ++i)
        m_rows[m_order[i]].place = static_cast<uint32_t>(i);
    m_sortedAscending = order == SkinSortOrder::Ascending;
    // A group filled row by row may hold room for twice its rows.
    if (m_rows.capacity() > m_rows.size() + m_rows.size() / 4) {
        m_rows.shrink_to_fit();
        m_order.shrink_to_fit();
    }
}

size_t CRZFriendGroupHeaderCtrl::MoveToPlace(size_t from)
{
    const size_t others = m_order.size() - 1;
    const SortKey moved = SortKeyOf(*RowAt(from).record);
    // The other rows, in order, as if the moved one were out.
    const auto other = [&](size_t i) -> const CRZFriendInfoRecord& { return *RowAt(i < from ? i : i + 1).record; };
    // Most changes leave the row between its neighbours (none sorts after it before it,
    // nor before it after it): it stays.
    if ((from == 0 || !KeyBefore(moved, SortKeyOf(other(from - 1))))
        && (from == others || !KeyBefore(SortKeyOf(other(from)), moved)))
        return from;
    // A stable sort keeps the row among those equal to it where it stood: after the equal
    // ones before it, before the equal ones after it.
    size_t low = 0;
    size_t high = others;
    while (low < high) {
        const size_t mid = low + (high - low) / 2;
        if (KeyBefore(SortKeyOf(other(mid)), moved))
            low = mid + 1;
        else
            high = mid;
    }
    size_t to = low;
    if (from > low) {
        // Equal rows are rare: walk them.
        size_t equalEnd = low;
        while (equalEnd < others && equalEnd < from && !KeyBefore(moved, SortKeyOf(other(equalEnd))))
            ++equalEnd;
        to = equalEnd;
    }
    if (to < from)
        std::rotate(m_order.begin() + to, m_order.begin() + from, m_order.begin() + from + 1);
    else if (to > from)
        std::rotate(m_order.begin() + from, m_order.begin() + from + 1, m_order.begin() + to + 1);
    for (size_t i = std::min(from, to); i <= std::max(from, to); ++i)
        m_rows[m_order[i]].place = static_cast<uint32_t>(i);
    return to;
}

void CRZFriendGroupHeaderCtrl::ReplaceMadeItems(size_t first, size_t last, size_t moved, size_t to)
{
    if (m_children.empty() || first == last)
        return;
    constexpr int64_t height = CSkinGroupItemCtrl::kDefaultHeight;
    // The moved row's line among the made lines, found by its old place.
    auto line = m_children.end();
    if (CRZFriendGroupItemCtrl* made = RowAt(to).item) {
        const int32_t top = made->TopAnchor().GetRawValue();
        line = std::lower_bound(m_children.begin(), m_children.end(), top,
            [](const auto& other, int32_t at) { return other->TopAnchor().GetRawValue() < at; });
        if (line == m_children.end() || line->get() != made)
            line = std::find_if(m_children.begin(), m_children.end(), [&](const auto& c) { return c.get() == made; });
    }
    for (size_t i = first; i <= last; ++i)
        if (CRZFriendGroupItemCtrl* made = RowAt(i).item)
            made->TopAnchor().SetRelative(SkinWrap32(m_firstRowTop + static_cast<int64_t>(i) * height), &m_top);
    if (line == m_children.end())
        return; // the other lines kept their order among themselves
    // Painting and hit testing look the made lines up by their places.
    const int32_t top = (*line)->TopAnchor().GetRawValue();
    if (to > moved) {
        const auto end = std::partition_point(
            std::next(line), m_children.end(), [top](const auto& c) { return c->TopAnchor().GetRawValue() < top; });
        std::rotate(line, std::next(line), end);
    } else {
        const auto begin = std::partition_point(
            m_children.begin(), line, [top](const auto& c) { return c->TopAnchor().GetRawValue() < top; });
        std::rotate(begin, line, std::next(line));
    }
}

bool CRZFriendGroupHeaderCtrl::UpdateFriend(const CRZFriendInfoRecord& record)
{
    const std::vector<uint32_t> slots = RowsOf(record.m_key);
    if (slots.empty())
        return false;
    // The rows from the first place he had to the last he has now: his own and those he
    // passed on his way.
    size_t first = m_order.size();
    size_t last = 0;
    for (const uint32_t slot : slots) {
        Row& row = m_rows[slot];
        first = std::min<size_t>(first, row.place);
        last = std::max<size_t>(last, row.place);
        if (row.record.get() != &record)
            row.record = OwnCopy(record);
        const bool online = IsOnlineStatus(row.record->m_status);
        m_onlineRows = m_onlineRows - row.online + online;
        row.online = online;
        if (CRZFriendGroupItemCtrl* line = row.item) {
            line->m_record = row.record;
            line->Fill();
        }
    }
    if (slots.size() == 1 && m_sortedAscending) {
        const size_t from = m_rows[slots.front()].place;
        const size_t to = MoveToPlace(from);
        ReplaceMadeItems(std::min(from, to), std::max(from, to), from, to);
        first = std::min(first, to);
        last = std::max(last, to);
    } else {
        Sort(EmptyGroup::Keep, SkinSortOrder::Ascending, SkinNotify::Quiet);
        for (const uint32_t slot : slots) {
            first = std::min<size_t>(first, m_rows[slot].place);
            last = std::max<size_t>(last, m_rows[slot].place);
        }
    }
    if (IsExpanded()) {
        constexpr int64_t height = CSkinGroupItemCtrl::kDefaultHeight;
        InvalidateRect({ 0, SkinWrap32(m_firstRowTop + static_cast<int64_t>(first) * height), GetRect().width,
            SkinWrap32(static_cast<int64_t>(last - first + 1) * height) });
    }
    return true;
}

int64_t CRZFriendGroupHeaderCtrl::LayOutEntries(int64_t first)
{
    m_firstRowTop = first;
    PlaceMadeItems();
    return static_cast<int64_t>(m_order.size()) * CSkinGroupItemCtrl::kDefaultHeight;
}

void CRZFriendGroupHeaderCtrl::PlaceMadeItems()
{
    if (m_children.empty())
        return;
    for (size_t i = 0; i < m_order.size(); ++i)
        if (CRZFriendGroupItemCtrl* line = RowAt(i).item)
            line->TopAnchor().SetRelative(
                SkinWrap32(m_firstRowTop + static_cast<int64_t>(i) * CSkinGroupItemCtrl::kDefaultHeight), &m_top);
    // Painting and hit testing look the made lines up by their places.
    std::stable_sort(m_children.begin(), m_children.end(),
        [](const auto& a, const auto& b) { return a->TopAnchor().GetRawValue() < b->TopAnchor().GetRawValue(); });
}

void CRZFriendGroupHeaderCtrl::GetChildRows(int32_t top, int32_t bottom, size_t& first, size_t& end) const
{
    first = end = 0;
    if (!IsExpanded() || m_order.empty() || bottom < top)
        return;
    constexpr int64_t height = CSkinGroupItemCtrl::kDefaultHeight;
    const int64_t rowsTop = int64_t { m_top.GetValue() } + m_firstRowTop;
    const auto rowAt = [&](int64_t y) {
        const int64_t below = y - rowsTop;
        return below >= 0 ? below / height : -1;
    };
    const auto count = static_cast<int64_t>(m_order.size());
    const int64_t from = std::clamp<int64_t>(rowAt(top), 0, count);
    const int64_t to = std::clamp<int64_t>(rowAt(bottom) + 1, 0, count);
    auto* self = const_cast<CRZFriendGroupHeaderCtrl*>(this);
    for (auto i = static_cast<size_t>(from); i < static_cast<size_t>(to); ++i)
        if (!RowAt(i).item)
            self->MakeItem(i);
    SkinRowsInBand(m_children, top, bottom, first, end);
}

int CRZFriendGroupHeaderCtrl::Compare(CSkinGroupCtrl* other)
{
    auto* header = dynamic_cast<CRZFriendGroupHeaderCtrl*>(other);
    if (header && header->m_kind != m_kind)
        return m_kind > header->m_kind ? 1 : 0;
    return CSkinGroupCtrl::Compare(other);
}

void CRZFriendGroupHeaderCtrl::CutTitleOnce()
{
    if (!m_cutPending || m_countText.empty())
        return;
    m_cutPending = false;
    std::u16string cut = ShortenGroupTitle(GetTitle());
    if (cut != GetTitle())
        CSkinGroupCtrl::SetTitle(std::move(cut));
}

void CRZFriendGroupHeaderCtrl::Draw(
    os::Graphics& graphics, const CSkinRect& window, const CSkinRect& parent, const CSkinRect& clip)
{
    CutTitleOnce();
    if (m_countText.empty() || IntersectSkinRect(HeaderRect(), clip).IsEmpty()) {
        CSkinGroupCtrl::Draw(graphics, window, parent, clip);
        return;
    }
    // The base draws the title it holds: for the drawing only, the count follows it.
    std::u16string title = GetTitle();
    CSkinGroupCtrl::SetTitle(title + u" " + m_countText);
    CSkinGroupCtrl::Draw(graphics, window, parent, clip);
    CSkinGroupCtrl::SetTitle(std::move(title));
}

void CRZFriendGroupHeaderCtrl::OnMouseRButtonUp(uint32_t keys, int32_t x, int32_t y)
{
    SendStatInfo(kStatGroupMenu, kRZProgramGameCode, 1, 0);
    CRZShellServices::GetInstance().ShowPopupMenu(kFriendGroupMenu, this, 0, 0, false);
    CSkinGroupCtrl::OnMouseRButtonUp(keys, x, y);
}

void CRZFriendGroupHeaderCtrl::OnMenuPopup(uint32_t menuId, CSkinPopupMenu* menu)
{
    if (menuId != kFriendGroupMenu || !menu)
        return;
    const std::vector<uint8_t> group = CRZCommandData().U32(m_categoryId).Bytes();
    const bool noCategory = m_categoryId == 0;
    AddMenuItem(*menu, CSkinMenuItemCtrl::kCommand, RZCMD_GROUP_RENAME, u"그룹 이름 바꾸기", u"icon_null",
        noCategory || (m_categoryFlags & kCategoryNoRename), group);
    AddMenuItem(*menu, CSkinMenuItemCtrl::kCommand, RZCMD_GROUP_DELETE, u"그룹 삭제", u"icon_null",
        noCategory || GetMemberCount() > 0 || (m_categoryFlags & kCategoryNoDelete), group);
    AddMenuItem(*menu, CSkinMenuItemCtrl::kSeparator, 0, nullptr);
    AddMenuItem(*menu, CSkinMenuItemCtrl::kCommand, RZCMD_GROUP_ADD, u"그룹 추가하기", u"icon_null", false, group);
    AddMenuItem(*menu, CSkinMenuItemCtrl::kSeparator, 0, nullptr);
    const int mode = CRZFriendSortOption::GetInstance().Get();
    AddMenuItem(*menu, CSkinMenuItemCtrl::kCommand, RZCMD_SORT_BY_STATUS, u"상태로 정렬",
        mode == CRZFriendSortOption::kByState ? u"icon_checked" : u"icon_null");
    AddMenuItem(*menu, CSkinMenuItemCtrl::kCommand, RZCMD_SORT_BY_GROUP, u"그룹으로 정렬",
        mode == CRZFriendSortOption::kByGroup ? u"icon_checked" : u"icon_null");
}

bool CRZFriendGroupHeaderCtrl::AcceptsFriend(const RZFriendItemPayload& payload) const
{
    if (payload.key.m_serial.GetValue() == 0 || m_categoryId == 0 || payload.categoryId == m_categoryId)
        return false;
    return !HoldsFriend(payload.key);
}

void CRZFriendGroupHeaderCtrl::SetDropHighlight(bool on)
{
    m_dropHighlight = on;
    m_titleBrush = os::Brush(on ? kDropHighlightColor : kGroupTitleColor);
    for (const Row& row : m_rows)
        if (CRZFriendGroupItemCtrl* line = row.item)
            line->SetDropHighlight(on);
    Invalidate();
}

int CRZFriendGroupHeaderCtrl::CanAcceptDrop(const SkinDataFormat& format)
{
    return format.format == FriendItemFormat() ? 1 : 0;
}

int CRZFriendGroupHeaderCtrl::OnDragEnter(const SkinDataFormat& format, const SkinDataMedium& medium, uint32_t&)
{
    if (format.format != FriendItemFormat())
        return 0;
    m_dragged = DecodeFriendItemPayload(medium.bytes);
    if (!m_dragged || !AcceptsFriend(*m_dragged)) {
        m_dragged.reset();
        return 0;
    }
    SetDropHighlight(true);
    return 1;
}

void CRZFriendGroupHeaderCtrl::OnDragLeave()
{
    m_dragged.reset();
    if (m_dropHighlight)
        SetDropHighlight(false);
}

int CRZFriendGroupHeaderCtrl::OnDrop(const SkinDataFormat& format, const SkinDataMedium& medium, uint32_t& effect)
{
    std::optional<RZFriendItemPayload> payload;
    if (format.format == FriendItemFormat())
        payload = DecodeFriendItemPayload(medium.bytes);
    int result = 0;
    if (payload && AcceptsFriend(*payload)) {
        CRZClient& client = CRZClient::GetInstance();
        if (payload->categoryId == 0 || (effect & os::kDropCopy))
            client.AddFriendToCategory(payload->key, m_categoryId, 0);
        else
            client.MoveFriendCategory(payload->key, payload->categoryId, m_categoryId, 0);
        result = 1;
    }
    OnDragLeave();
    return result;
}

// ---------------------------------------------------------------------------------
// Friend

CRZFriendGroupItemCtrl::CRZFriendGroupItemCtrl(RZFriendPtr record, uint32_t categoryId)
    : m_record(record ? std::move(record) : std::make_shared<CRZFriendInfoRecord>())
    , m_categoryId(categoryId)
{
    SetFlag(kSkinOverlay, SkinFlagState::Set);
    // A friend's row is chosen by a click, the one that opens its menu too, and stays lit.
    SetFlag(kSkinActivatable, SkinFlagState::Set);
    m_icon = AddClassIcon(*this, m_iconX, m_iconWidth, m_iconHeight);
}

CRZFriendGroupItemCtrl::CRZFriendGroupItemCtrl(const CRZFriendInfoRecord& record, uint32_t categoryId)
    : CRZFriendGroupItemCtrl(OwnCopy(record), categoryId)
{
}

void CRZFriendGroupItemCtrl::SetRecord(const CRZFriendInfoRecord& record)
{
    m_record = OwnCopy(record);
}

CRZFriendGroupItemCtrl::~CRZFriendGroupItemCtrl() = default;

CRZFriendGroupItemCtrl* CRZFriendGroupItemCtrl::AddToGroup(
    CRZFriendGroupHeaderCtrl& header, std::unique_ptr<CRZFriendGroupItemCtrl> item)
{
    if (!item)
        return nullptr;
    CRZFriendGroupItemCtrl* added = item.get();
    if (!header.AddItem(std::move(item), SkinRelayout::Later))
        return nullptr;
    added->SetFlag(kSkinDragSource, SkinFlagState::Set);
    added->Refresh();
    return added;
}

uint32_t CRZFriendGroupItemCtrl::GetIconGameCode() const
{
    return m_icon ? m_icon->GetGameCode() : 0;
}

uint32_t CRZFriendGroupItemCtrl::GetIconCell() const
{
    return m_icon ? m_icon->GetCell() : 0;
}

bool CRZFriendGroupItemCtrl::IsTitleBold() const
{
    return (m_nameFont.Style() & os::FontStyleBold) != 0;
}

std::u16string FriendStatusText(const CRZFriendInfoRecord& record)
{
    return StatusTextOfKind(StatusTextKind(record));
}

std::u16string FriendStateMarks(const CRZFriendInfoRecord& record)
{
    std::u16string text;
    if (record.m_stateFlags & kFriendUnconfirmed)
        text += u"(등록 대기중)";
    if (record.m_stateFlags & kFriendBlocked)
        text += u"(차단됨)";
    return text;
}

void CRZFriendGroupItemCtrl::Refresh()
{
    Fill();
    Invalidate();
}

void CRZFriendGroupItemCtrl::Fill()
{
    const bool online = IsOnline();
    // The name's width, measured once, holds while its font does.
    os::Font nameFont = LineFont(online);
    if (nameFont.Face() != m_nameFont.Face() || nameFont.Size() != m_nameFont.Size()
        || nameFont.Style() != m_nameFont.Style() || nameFont.Unit() != m_nameFont.Unit())
        m_nameWidth = 0;
    m_nameFont = std::move(nameFont);
    m_statusFont = LineFont(false);
    m_nameBrush = os::Brush(online ? kOnlineTitleColor : kOfflineColor);
    m_statusBrush = os::Brush(online ? kOnlineTextColor : kOfflineColor);
    const uint32_t gameCode = m_record->m_key.m_gameCode;
    const RZStatus status = AsStatus(m_record->m_status);
    const char16_t* badge = nullptr;
    if (online && m_record->m_inGame && gameCode != kRZHomePortalGameCode)
        badge = u"icon_status_game";
    else if (status == RZStatus::Busy || status == RZStatus::Away)
        badge = status == RZStatus::Busy ? u"icon_status_busy" : u"icon_status_away";
    else if (status == RZStatus::ShownOffline || status == RZStatus::LoggedOut)
        badge = u"icon_status_offline";
    SetItemName(m_record->m_nickname.String());
    SetStatus(FriendStatusText(*m_record));
    m_badge = badge ? SharedSkinImage(badge) : nullptr;

    m_eventIcon = nullptr;
    for (const EventIcon& icon : kEventIcons)
        if (m_record->m_stateFlags & icon.bit) {
            m_eventIcon = SharedSkinImage(icon.name);
            break;
        }

    m_showsLevel = CRZGameDescriptorRegistry::GetInstance().ShowsLevel(gameCode);
    const RZGameMark mark = GameMarkOf(gameCode, m_record->m_classLevel, online ? 0 : 1);
    if (m_icon)
        m_icon->SetCell(gameCode, mark.cell);
    m_level = mark.level;
    m_digits = mark.digits;
}

void CRZFriendGroupItemCtrl::SetDropHighlight(bool on)
{
    if (m_dropHighlight == on)
        return;
    m_dropHighlight = on;
    Invalidate();
}

namespace {

// The friend chosen last in the list, by his key: the rows are made again whenever the
// list is built. The main window's thread alone touches it.
// The background the list draws under its chosen entry.
constexpr os::Argb kChosenRowColor = 0xFFE0F1FB;

std::optional<RZPlacedFriendKey>& ChosenFriend()
{
    static std::optional<RZPlacedFriendKey> chosen;
    return chosen;
}

} // namespace

void CRZFriendGroupItemCtrl::OnActiveChanged(CSkinCtrl* oldCtrl, CSkinCtrl* newCtrl)
{
    CSkinGroupItemCtrl::OnActiveChanged(oldCtrl, newCtrl);
    if (newCtrl == this)
        ChosenFriend() = PlacedKeyOf(m_record->m_key);
    else if (oldCtrl == this)
        ChosenFriend().reset();
}

void CRZFriendGroupItemCtrl::Draw(
    os::Graphics& graphics, const CSkinRect& window, const CSkinRect& parent, const CSkinRect& clip)
{
    // The row chosen before the list was built again, while nothing else has been chosen.
    if (m_host && !m_host->GetActiveCtrl() && ChosenFriend() == PlacedKeyOf(m_record->m_key)) {
        const CSkinRect r = GetRect();
        graphics.FillRectangle(os::Brush(kChosenRowColor), os::RectF(r.x, r.y, r.width, r.height));
    }
    if (m_dropHighlight) {
        const os::Brush name = std::exchange(m_nameBrush, os::Brush(kDropHighlightColor));
        const os::Brush status = std::exchange(m_statusBrush, os::Brush(kDropHighlightColor));
        CSkinGroupItemCtrl::Draw(graphics, window, parent, clip);
        m_nameBrush = name;
        m_statusBrush = status;
    } else {
        CSkinGroupItemCtrl::Draw(graphics, window, parent, clip);
    }
    if (m_eventIcon) {
        const CSkinRect r = GetRect();
        graphics.DrawImage(
            m_eventIcon->Current(), static_cast<float>(r.x + r.width - m_eventIcon->Width()), static_cast<float>(r.y));
    }
}

void CRZFriendGroupItemCtrl::DrawOverlay(os::Graphics& graphics, const CSkinRect&, const CSkinRect&, const CSkinRect&)
{
    const CSkinRect r = GetRect();
    if (m_badge)
        DrawStatusBadge(graphics, *m_badge, r.x + m_iconX, r.y + m_iconY);
    if (m_showsLevel && m_digits)
        DrawLevelDigits(graphics, *m_digits, m_record->m_key.m_gameCode, m_level, r.x + m_iconX, r.y + m_iconY);
}

int CRZFriendGroupItemCtrl::Compare(CSkinGroupItemCtrl* other)
{
    auto* item = dynamic_cast<CRZFriendGroupItemCtrl*>(other);
    if (item && item->IsOnline() != IsOnline())
        return IsOnline() ? 0 : 1;
    return CSkinGroupItemCtrl::Compare(other);
}

void CRZFriendGroupItemCtrl::OnMouseLButtonDblClick(uint32_t, int32_t, int32_t)
{
    CRZWindowManager& manager = CRZWindowManager::GetInstance();
    if (!IsOnline() || OwnOffline()) {
        manager.OpenSendNote(
            m_record->m_key.m_ownerGameCode, m_record->m_key.m_ownerCharacterKey, m_record->m_nickname);
        return;
    }
    if (IsBlocked()) {
        ShowNotice(u"차단된 친구와는 대화할 수 없습니다.");
        return;
    }
    SendStatInfo(kStatFriendChat, static_cast<int32_t>(m_record->m_key.m_gameCode), 1, 0);
    CRZCategoryLog::GetInstance().Write(1, u"%s, RequestChatSession\r\n\tszLoginID = %s\r\n\tszNickName = %s",
        u"CRZFriendGroupItemCtrl::OnMouseLButtonDblClick", m_record->m_loginId, m_record->m_nickname);
    CRZClient::GetInstance().RequestChatSessionEx(m_record->m_key);
}

void CRZFriendGroupItemCtrl::OnMouseRButtonUp(uint32_t keys, int32_t x, int32_t y)
{
    SendStatInfo(kStatFriendMenu, kRZProgramGameCode, 1, 0);
    CRZShellServices::GetInstance().ShowPopupMenu(kFriendItemMenu, this, 0, 0, false);
    CSkinGroupItemCtrl::OnMouseRButtonUp(keys, x, y);
}

void CRZFriendGroupItemCtrl::OnMenuPopup(uint32_t menuId, CSkinPopupMenu* menu)
{
    if (!menu)
        return;
    if (menuId == kFriendMoveMenu || menuId == kFriendCopyMenu) {
        FillMoveMenu(menuId, menu);
        return;
    }
    if (menuId != kFriendItemMenu)
        return;
    CRZFriendInfoRecord record = *m_record; // written by the record's own transfer
    const std::vector<uint8_t> data = CRZCommandData().Record(record).U32(m_categoryId).Bytes();
    const bool online = IsOnline();
    const bool blocked = IsBlocked();
    const auto add = [&](uint32_t command, const char16_t* text, bool disabled) {
        AddMenuItem(*menu, CSkinMenuItemCtrl::kCommand, command, text, nullptr, disabled, data);
    };
    add(RZCMD_FRIEND_CHAT, u"대화하기", !online || OwnOffline() || blocked);
    add(RZCMD_FRIEND_SENDFILE, u"파일보내기", !online || blocked);
    add(RZCMD_FRIEND_SENDNOTE, u"쪽지보내기", false);
    add(RZCMD_FRIEND_INFO, u"친구정보보기",
        !CRZGameDescriptorRegistry::GetInstance().HasFriendInfo(m_record->m_key.m_gameCode));
    add(RZCMD_FRIEND_BLOCK, blocked ? u"차단 해제" : u"차단", false);
    add(RZCMD_FRIEND_DELETE, u"삭제", false);
    AddMenuItem(*menu, CSkinMenuItemCtrl::kSubmenu, kFriendMoveMenu, u"다른 그룹으로 이동 ▶");
    AddMenuItem(*menu, CSkinMenuItemCtrl::kSubmenu, kFriendCopyMenu, u"다른 그룹으로 복사 ▶");
}

void CRZFriendGroupItemCtrl::FillMoveMenu(uint32_t menuId, CSkinPopupMenu* menu)
{
    std::vector<CRZCategoryFriendsRecord> categories;
    std::vector<CRZFriendInfoRecord> friends;
    CRZClient::GetInstance().GetFriendList(true, categories, friends);
    CRZFriendInfoRecord record = *m_record; // written by the record's own transfer
    const CRZUserKey& key = m_record->m_key;
    const auto holds = [&key](const std::vector<CRZFriendInfoRecord>& list) {
        return std::any_of(list.begin(), list.end(), [&key](const CRZFriendInfoRecord& f) { return SameKey(f, key); });
    };
    bool found = holds(friends);
    uint32_t source = 0;
    std::vector<uint32_t> holders;
    for (const CRZCategoryFriendsRecord& category : categories)
        if (holds(category.m_friends)) {
            found = true;
            source = category.m_categoryId;
            holders.push_back(category.m_categoryId);
        }
    size_t added = 0;
    if (found) {
        const uint32_t command = menuId == kFriendMoveMenu ? RZCMD_FRIEND_MOVE : RZCMD_FRIEND_COPY;
        for (const CRZCategoryFriendsRecord& category : categories) {
            if (category.m_ownerGameCode != key.m_ownerGameCode
                || category.m_ownerCharacterKey != key.m_ownerCharacterKey || (category.m_flags & kCategoryNoTarget)
                || std::find(holders.begin(), holders.end(), category.m_categoryId) != holders.end())
                continue;
            const std::u16string name = RZWideString(category.m_name);
            AddMenuItem(*menu, CSkinMenuItemCtrl::kCommand, command, name.c_str(), nullptr, false,
                CRZCommandData().Record(record).U32(source).U32(category.m_categoryId).Bytes());
            ++added;
        }
    }
    if (added == 0)
        AddMenuItem(*menu, CSkinMenuItemCtrl::kCommand, 0, u"대상 그룹 없음");
}

int CRZFriendGroupItemCtrl::GetDragData(SkinDataFormat& format, std::vector<uint8_t>& bytes)
{
    format.format = FriendItemFormat();
    const auto payload = EncodeFriendItemPayload({ m_categoryId, m_record->m_key });
    bytes.assign(payload.begin(), payload.end());
    return 1;
}

int CRZFriendGroupItemCtrl::CanAcceptDrop(const SkinDataFormat& format)
{
    return format.format == os::kFormatFileList ? 1 : 0;
}

int CRZFriendGroupItemCtrl::OnDragEnter(const SkinDataFormat& format, const SkinDataMedium&, uint32_t&)
{
    if (format.format != os::kFormatFileList || !IsOnline())
        return 0;
    SetDropHighlight(true);
    return 1;
}

void CRZFriendGroupItemCtrl::OnDragLeave()
{
    SetDropHighlight(false);
}

int CRZFriendGroupItemCtrl::OnDrop(const SkinDataFormat& format, const SkinDataMedium& medium, uint32_t&)
{
    int result = 0;
    if (format.format == os::kFormatFileList)
        if (std::optional<std::vector<std::u16string>> paths = os::DecodeFileList(medium.bytes)) {
            DropFiles(*paths);
            result = 1;
        }
    SetDropHighlight(false);
    return result;
}

std::optional<std::u16string> CRZFriendGroupItemCtrl::CheckDroppedFiles(const std::vector<std::u16string>& paths)
{
    const size_t count = std::min(paths.size(), kMaxDroppedFiles);
    for (size_t i = 0; i < count; ++i)
        if (std::optional<std::u16string> failure = CheckFileToSend(paths[i]))
            return failure;
    return std::nullopt;
}

void CRZFriendGroupItemCtrl::DropFiles(const std::vector<std::u16string>& paths)
{
    if (IsBlocked()) {
        ShowNotice(u"차단된 친구에게는 파일을 전송할 수 없습니다.");
        return;
    }
    const std::vector<std::u16string> first(paths.begin(), paths.begin() + std::min(paths.size(), kMaxDroppedFiles));
    // Only a send window takes more files; a receive window with the friend has no use for them.
    if (CRZWindowManager::GetInstance().AddFilesToSendWindow(m_record->m_key, first))
        return;
    if (std::optional<std::u16string> failure = CheckDroppedFiles(first)) {
        ShowNotice(*failure);
        return;
    }
    if (!first.empty())
        CRZClient::GetInstance().RequestFileUploadSessionEx(m_record->m_key, ToFilePathRecords(first));
}
