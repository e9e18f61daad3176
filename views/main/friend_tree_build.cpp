// The friend tree of the friend list: the friends of one game key, grouped by their
// online state or by the user's own groups, as the sort option says.
#include "os/text/format.h"
#include "protocol/game_catalogue.h"
#include "protocol/status.h"
#include "shell/app_utilities.h"
#include "skin/controls/button_ctrl.h"
#include "skin/controls/stack_ctrl.h"
#include "skin/host_ctrl.h"
#include "views/main/friend_list_pane.h"
#include "views/main/friend_tree_items.h"
#include "views/main/group_state_store.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace {

// A header's sort rank in each view.
enum : uint32_t {
    kKindInGame = 1,
    kKindOnline = 2,
    kKindOffline = 3,
    kKindDefaultGroup = 1,
    kKindCategory = 2,
};

const std::vector<RZFriendCategory> kNoCategories;
const std::vector<RZFriendPtr> kNoFriends;

} // namespace

void CRZFriendListPane::SetSortMode(int mode)
{
    CRZFriendSortOption::GetInstance().Set(mode);
}

uint32_t CRZFriendListPane::BuildFriendTree(uint32_t gameCode, uint32_t characterKey)
{
    // Every item repaints as it is made: the window is drawn once, at the end.
    const CSkinRedrawBatch batch(GetHost());
    ++m_buildCount;
    m_treeGameCode = gameCode;
    m_treeCharacterKey = characterKey;
    CSkinStackCtrl* stack = GetFriendStack();
    auto* byState = FindChild<CSkinCheckCtrl>(u"chk_sortstatus");
    auto* byGroup = FindChild<CSkinCheckCtrl>(u"chk_sortgroup");
    if (stack && byState && byGroup) {
        stack->DeleteAllItems();
        // Each friend placed, once per place: counted once each at the end.
        std::vector<const CRZFriendInfoRecord*> placed;
        const CRZFriendModel* friends = GetFriendModel();
        const std::vector<RZFriendPtr>& ungrouped = friends ? friends->GetUngrouped() : kNoFriends;
        const std::vector<RZFriendCategory>& categories = friends ? friends->GetCategories() : kNoCategories;
        const auto belongs = [&](const CRZUserKey& key) {
            return key.m_ownerGameCode == gameCode && key.m_ownerCharacterKey == characterKey;
        };
        const auto shown = [this](const CRZFriendInfoRecord& f) { return m_showOffline || IsOnlineStatus(f.m_status); };
        const auto newHeader = [&](uint32_t kind, uint32_t type, uint32_t category, uint8_t flags,
                                   std::u16string title) {
            auto made = std::make_unique<CRZFriendGroupHeaderCtrl>();
            made->SetAttributes(kind, type, category, flags, gameCode, characterKey);
            CRZFriendGroupHeaderCtrl* header = CRZFriendGroupHeaderCtrl::AddToStack(*stack, std::move(made), title);
            if (header)
                header->LoadExpandedState();
            return header;
        };
        // Places one friend in a group.
        const auto place = [&](CRZFriendGroupHeaderCtrl* header, const RZFriendPtr& f, uint32_t category) {
            if (!header)
                return;
            header->AddFriend(f, category);
            placed.push_back(f.get());
        };

        if (CRZFriendSortOption::GetInstance().Get() == CRZFriendSortOption::kByState) {
            byState->SetCheck(SkinCheck::Checked, SkinRepaint::Later);
            byGroup->SetCheck(SkinCheck::Unchecked, SkinRepaint::Later);
            CRZFriendGroupHeaderCtrl* inGame
                = gameCode != kRZHomePortalGameCode ? newHeader(kKindInGame, kGroupInGame, 0, 0, u"게임중") : nullptr;
            CRZFriendGroupHeaderCtrl* online = newHeader(kKindOnline, kGroupOnline, 0, 0, u"온라인");
            CRZFriendGroupHeaderCtrl* offline = newHeader(kKindOffline, kGroupOffline, 0, 0, u"오프라인");
            const auto placeByState = [&](const RZFriendPtr& f, uint32_t category) {
                switch (StateGroupOf(*f)) {
                case kGroupInGame: place(inGame, f, category); break;
                case kGroupOnline: place(online, f, category); break;
                default: place(offline, f, category); break;
                }
            };
            for (const RZFriendPtr& f : ungrouped)
                if (belongs(f->m_key) && shown(*f))
                    placeByState(f, 0);
            const auto isPlaced = [&](const CRZUserKey& key) {
                for (const CRZFriendGroupHeaderCtrl* header : { inGame, online, offline })
                    if (header && header->HoldsFriend(key))
                        return true;
                return false;
            };
            for (const RZFriendCategory& group : categories) {
                const CRZCategoryInfoRecord& c = group.info;
                if (c.m_ownerGameCode != gameCode || c.m_ownerCharacterKey != characterKey)
                    continue;
                for (const RZFriendPtr& f : group.friends)
                    if (shown(*f) && !isPlaced(f->m_key))
                        placeByState(f, c.m_categoryId);
            }
            for (CRZFriendGroupHeaderCtrl* header : { inGame, online, offline }) {
                if (!header)
                    continue;
                header->Sort(CSkinGroupCtrl::EmptyGroup::Keep, SkinSortOrder::Ascending, SkinNotify::Quiet);
                SetCountText(*header);
            }
            if (offline)
                offline->SetFlag(kSkinVisible, m_showOffline ? SkinFlagState::Set : SkinFlagState::Clear);
        } else {
            byState->SetCheck(SkinCheck::Unchecked, SkinRepaint::Later);
            byGroup->SetCheck(SkinCheck::Checked, SkinRepaint::Later);
            std::vector<CRZFriendGroupHeaderCtrl*> groups;
            CRZFriendGroupHeaderCtrl* defaultGroup = nullptr;
            for (const RZFriendPtr& f : ungrouped) {
                if (!belongs(f->m_key))
                    continue;
                if (!defaultGroup)
                    defaultGroup = newHeader(kKindDefaultGroup, kGroupDefault, 0, 0, u"기본 친구");
                if (shown(*f))
                    place(defaultGroup, f, 0);
            }
            if (defaultGroup)
                groups.push_back(defaultGroup);
            for (const RZFriendCategory& members : categories) {
                const CRZCategoryInfoRecord& c = members.info;
                if (c.m_ownerGameCode != gameCode || c.m_ownerCharacterKey != characterKey)
                    continue;
                CRZFriendGroupHeaderCtrl* group = newHeader(kKindCategory, kGroupCategory, c.m_categoryId, c.m_flags,
                    std::u16string(c.m_name, std::find(c.m_name, c.m_name + std::size(c.m_name), u'\0')));
                if (group)
                    group->ReserveFriends(members.friends.size());
                for (const RZFriendPtr& f : members.friends)
                    if (shown(*f))
                        place(group, f, c.m_categoryId);
                if (group) {
                    group->SetMemberCount(members.friends.size());
                    groups.push_back(group);
                }
            }
            for (CRZFriendGroupHeaderCtrl* group : groups) {
                group->Sort(CSkinGroupCtrl::EmptyGroup::Keep, SkinSortOrder::Ascending, SkinNotify::Quiet);
                SetCountText(*group);
            }
        }
        stack->Sort(SkinSortOrder::Ascending, SkinNotify::Tell);
        // The model holds each friend once: the same record wherever he is placed.
        std::sort(placed.begin(), placed.end());
        placed.erase(std::unique(placed.begin(), placed.end()), placed.end());
        m_placedCount = placed.size();
        m_onlineCount = static_cast<uint32_t>(std::count_if(
            placed.begin(), placed.end(), [](const CRZFriendInfoRecord* f) { return IsOnlineStatus(f->m_status); }));
    }

    BuildGuildTab(gameCode, characterKey, false);
    const bool hasCharacter = HasCharacterFor(gameCode);
    if (stack)
        stack->SetFlag(kSkinVisible, hasCharacter ? SkinFlagState::Set : SkinFlagState::Clear);
    const int32_t adding = hasCharacter && m_currentTab == 0 ? 1 : 0;
    SetButtonState(u"btn_adduser", adding);
    SetButtonState(u"btn_addgroup", adding);
    SwitchContent();
    Invalidate();
    return m_onlineCount;
}

// By state a group counts its friends, by group its friends online and, while offline
// friends are shown, all of them.
void CRZFriendListPane::SetCountText(CRZFriendGroupHeaderCtrl& header, SkinRepaint repaint) const
{
    const auto online = static_cast<int32_t>(header.GetOnlineItemCount());
    const auto total = static_cast<int32_t>(header.GetItemCount());
    const uint32_t type = header.GetGroupType();
    if (type == kGroupInGame || type == kGroupOnline || type == kGroupOffline)
        header.SetCountText(os::Format(u"(%d)", total), repaint);
    else if (m_showOffline)
        header.SetCountText(os::Format(u"(%d/%d)", online, total), repaint);
    else
        header.SetCountText(os::Format(u"(%d)", online), repaint);
}

CRZFriendGroupHeaderCtrl* CRZFriendListPane::FindPlaced(const CRZUserKey& key) const
{
    const CSkinStackCtrl* stack = GetFriendStack();
    for (size_t g = 0; stack && g < stack->GetItemCount(); ++g) {
        auto* header = stack->GetItem<CRZFriendGroupHeaderCtrl>(g);
        if (header && header->HoldsFriend(key))
            return header;
    }
    return nullptr;
}

// The group a by-state build puts a shown friend in.
uint32_t CRZFriendListPane::StateGroupOf(const CRZFriendInfoRecord& record) const
{
    if (m_treeGameCode != kRZHomePortalGameCode && record.m_inGame && IsOnlineStatus(record.m_status))
        return kGroupInGame;
    return IsShownOnlineStatus(record.m_status) ? kGroupOnline : kGroupOffline;
}

bool CRZFriendListPane::NeedsRebuild(const CRZFriendInfoRecord& record) const
{
    if (record.m_key.m_ownerGameCode != m_treeGameCode || record.m_key.m_ownerCharacterKey != m_treeCharacterKey)
        return false; // a friend of another list
    const bool online = IsOnlineStatus(record.m_status);
    const bool shown = m_showOffline || online;
    const CRZFriendGroupHeaderCtrl* placed = FindPlaced(record.m_key);
    if ((placed != nullptr) != shown)
        return true; // he appears or goes
    if (!placed)
        return false;
    if (CRZFriendSortOption::GetInstance().Get() != CRZFriendSortOption::kByState)
        return false;
    // By state: whether he stays in the group he is in.
    return placed->GetGroupType() != StateGroupOf(record);
}

// Rebuilds exactly when a full build would show another tree than the one updated in
// place: when the friend appears or goes, or changes groups. Everything else, the
// groups' counts included, is updated in place. The model's relevance says less than
// that (a friend moving between the online and the offline group by state without
// changing his online state would stay where he was), so it is not asked.
uint32_t CRZFriendListPane::RefreshFriend(const CRZFriendInfoRecord& record)
{
    if (NeedsRebuild(record)) {
        uint32_t gameCode = 0;
        uint32_t characterKey = 0;
        GetGameKey(gameCode, characterKey);
        return BuildFriendTree(gameCode, characterKey);
    }
    CSkinStackCtrl* stack = GetFriendStack();
    if (!stack)
        return m_onlineCount;
    const CSkinRedrawBatch batch(GetHost());
    std::optional<bool> wasOnline;
    // What changed is repainted, no more: his rows (and those he passed to his new
    // place) and the counts in the titles of his groups.
    for (size_t g = 0; g < stack->GetItemCount(); ++g) {
        auto* header = stack->GetItem<CRZFriendGroupHeaderCtrl>(g);
        if (!header)
            continue;
        const std::optional<bool> was = header->WasFriendOnline(record.m_key);
        if (header->UpdateFriend(record)) {
            wasOnline = wasOnline ? wasOnline : was;
            SetCountText(*header, SkinRepaint::Now);
        }
    }
    // He counts once however many groups hold him.
    if (wasOnline && *wasOnline != IsOnlineStatus(record.m_status))
        m_onlineCount = *wasOnline ? m_onlineCount - 1 : m_onlineCount + 1;
    return m_onlineCount;
}
