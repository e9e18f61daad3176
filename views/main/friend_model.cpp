#include "views/main/friend_model.h"

#include "client/client.h"
#include "protocol/status.h"

#include <algorithm>
#include <set>
#include <string_view>

namespace {

// What the friend tree shows of a friend.
bool SameFriend(const CRZFriendInfoRecord& a, const CRZFriendInfoRecord& b)
{
    return a.m_key == b.m_key && a.m_status == b.m_status && a.m_stateFlags == b.m_stateFlags
        && a.m_inGame == b.m_inGame && a.m_classLevel == b.m_classLevel
        && std::u16string_view(a.m_nickname) == std::u16string_view(b.m_nickname)
        && std::u16string_view(a.m_gameText) == std::u16string_view(b.m_gameText);
}

bool SameFriends(const std::vector<RZFriendPtr>& a, const std::vector<RZFriendPtr>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
        [](const RZFriendPtr& x, const RZFriendPtr& y) { return x == y || SameFriend(*x, *y); });
}

// What the tree shows of a category.
bool SameCategory(const CRZCategoryInfoRecord& a, const CRZCategoryInfoRecord& b)
{
    return a.m_categoryId == b.m_categoryId && a.m_ownerGameCode == b.m_ownerGameCode
        && a.m_ownerCharacterKey == b.m_ownerCharacterKey && a.m_flags == b.m_flags
        && std::u16string_view(a.m_name) == std::u16string_view(b.m_name);
}

bool SameCategories(const std::vector<RZFriendCategory>& a, const std::vector<RZFriendCategory>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
        [](const auto& x, const auto& y) { return SameCategory(x.info, y.info) && SameFriends(x.friends, y.friends); });
}

// The records held against those of a read, place by place.
bool SameAsRead(const std::vector<RZFriendPtr>& held, const std::vector<CRZFriendInfoRecord>& read)
{
    return std::equal(held.begin(), held.end(), read.begin(), read.end(),
        [](const RZFriendPtr& x, const CRZFriendInfoRecord& y) { return SameFriend(*x, y); });
}

// The model made every record it holds itself, not const: it alone changes them.
CRZFriendInfoRecord& Mutable(const RZFriendPtr& held)
{
    return const_cast<CRZFriendInfoRecord&>(*held);
}

// An offline friend plays nothing, whatever his record says.
void Normalise(CRZFriendInfoRecord& record)
{
    if (!IsOnlineStatus(record.m_status))
        record.m_inGame = 0;
}

} // namespace

RZPlacedFriendKey PlacedKeyOf(const CRZUserKey& key)
{
    return { key.m_serial.GetValue(),
        { key.m_ownerGameCode, key.m_ownerCharacterKey, key.m_gameCode, key.m_characterKey } };
}

CRZFriendModelObserver::~CRZFriendModelObserver()
{
    if (m_model)
        m_model->RemoveObserver(this);
}

CRZFriendModel::~CRZFriendModel()
{
    for (CRZFriendModelObserver* observer : m_observers)
        observer->m_model = nullptr;
}

bool CRZFriendModel::IsInGame(const CRZFriendInfoRecord& record)
{
    return record.m_inGame != 0 && IsOnlineStatus(record.m_status);
}

template <class Tell> void CRZFriendModel::TellObservers(Tell tell)
{
    for (CRZFriendModelObserver* observer : std::vector(m_observers))
        if (std::find(m_observers.begin(), m_observers.end(), observer) != m_observers.end())
            tell(*observer);
}

void CRZFriendModel::AddObserver(CRZFriendModelObserver* observer)
{
    if (!observer || observer->m_model == this)
        return;
    if (observer->m_model)
        observer->m_model->RemoveObserver(observer);
    m_observers.push_back(observer);
    observer->m_model = this;
}

void CRZFriendModel::RemoveObserver(CRZFriendModelObserver* observer)
{
    const auto found = std::find(m_observers.begin(), m_observers.end(), observer);
    if (found == m_observers.end())
        return;
    m_observers.erase(found);
    observer->m_model = nullptr;
}

bool CRZFriendModel::LoadIfStale()
{
    if (!m_stale)
        return false;
    std::vector<CRZCategoryFriendsRecord> categories;
    std::vector<CRZFriendInfoRecord> friends;
    CRZClient::GetInstance().GetFriendListByKey(0, 0, categories, friends);
    size_t records = friends.size();
    for (const CRZCategoryFriendsRecord& category : categories)
        records += category.m_friends.size();
    const bool replaced = Replace(std::move(categories), std::move(friends));
    TellObservers([records](CRZFriendModelObserver& observer) { observer.OnFriendListRead(records); });
    return replaced;
}

bool CRZFriendModel::KeepIfShownAlike(
    std::vector<CRZCategoryFriendsRecord>& categories, std::vector<CRZFriendInfoRecord>& friends)
{
    if (categories.size() != m_categories.size() || !SameAsRead(m_ungrouped, friends))
        return false;
    for (size_t c = 0; c < categories.size(); ++c)
        if (!SameCategory(m_categories[c].info, categories[c])
            || !SameAsRead(m_categories[c].friends, categories[c].m_friends))
            return false;
    // A friend held for several places takes the first record read for him, as a
    // replacing read holds him; a record equal to the one held is left as it is.
    size_t places = m_ungrouped.size();
    for (const RZFriendCategory& category : m_categories)
        places += category.friends.size();
    const bool shared = m_index.size() < places;
    std::set<const CRZFriendInfoRecord*> taken;
    const auto take = [&](const RZFriendPtr& held, CRZFriendInfoRecord& read) {
        if (shared && !taken.insert(held.get()).second)
            return;
        if (!(*held == read))
            Mutable(held) = std::move(read);
    };
    for (size_t i = 0; i < friends.size(); ++i)
        take(m_ungrouped[i], friends[i]);
    for (size_t c = 0; c < categories.size(); ++c)
        for (size_t i = 0; i < categories[c].m_friends.size(); ++i)
            take(m_categories[c].friends[i], categories[c].m_friends[i]);
    return true;
}

bool CRZFriendModel::Replace(std::vector<CRZCategoryFriendsRecord> categories, std::vector<CRZFriendInfoRecord> friends)
{
    m_stale = false;
    for (CRZFriendInfoRecord& record : friends)
        Normalise(record);
    for (CRZCategoryFriendsRecord& category : categories)
        for (CRZFriendInfoRecord& record : category.m_friends)
            Normalise(record);
    // The same list read again (the pane reads it a while after the login, and at every
    // refresh the core asks for) costs no copy of it.
    if (KeepIfShownAlike(categories, friends))
        return false;
    // Each friend once: the first record met under his key stands for every place he has.
    std::vector<Held> index;
    index.reserve(friends.size());
    const auto hold = [&](CRZFriendInfoRecord& record) {
        auto made = std::make_shared<CRZFriendInfoRecord>(std::move(record));
        index.push_back({ PlacedKeyOf(made->m_key), made, false });
        return RZFriendPtr(std::move(made));
    };
    std::vector<RZFriendPtr> ungrouped;
    ungrouped.reserve(friends.size());
    for (CRZFriendInfoRecord& record : friends)
        ungrouped.push_back(hold(record));
    friends = {};
    std::vector<RZFriendCategory> grouped;
    grouped.reserve(categories.size());
    for (CRZCategoryFriendsRecord& category : categories) {
        RZFriendCategory& group = grouped.emplace_back();
        group.info = static_cast<const CRZCategoryInfoRecord&>(category);
        group.friends.reserve(category.m_friends.size());
        for (CRZFriendInfoRecord& record : category.m_friends)
            group.friends.push_back(hold(record));
        category.m_friends = {};
    }
    std::stable_sort(index.begin(), index.end(), [](const Held& a, const Held& b) { return a.key < b.key; });
    // Later records of a friend met before give way to the first.
    std::vector<std::pair<const CRZFriendInfoRecord*, RZFriendPtr>> merged;
    for (size_t i = 1; i < index.size(); ++i) {
        size_t first = i - 1;
        while (i < index.size() && index[i].key == index[first].key)
            merged.emplace_back(index[i++].record.get(), index[first].record);
    }
    if (!merged.empty()) {
        std::sort(merged.begin(), merged.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        const auto firstOf = [&](RZFriendPtr& held) {
            const auto found = std::lower_bound(merged.begin(), merged.end(), held.get(),
                [](const auto& entry, const CRZFriendInfoRecord* record) { return entry.first < record; });
            if (found != merged.end() && found->first == held.get())
                held = found->second;
        };
        for (RZFriendPtr& held : ungrouped)
            firstOf(held);
        for (RZFriendCategory& group : grouped)
            for (RZFriendPtr& held : group.friends)
                firstOf(held);
        index.erase(
            std::unique(index.begin(), index.end(), [](const Held& a, const Held& b) { return a.key == b.key; }),
            index.end());
    }

    if (SameCategories(m_categories, grouped) && SameFriends(m_ungrouped, ungrouped)) {
        // What the list shows stays: the records held (and shared) take the new values.
        const auto refresh = [](const std::vector<RZFriendPtr>& held, const std::vector<RZFriendPtr>& fresh) {
            for (size_t i = 0; i < held.size(); ++i)
                if (held[i] != fresh[i])
                    Mutable(held[i]) = *fresh[i];
        };
        refresh(m_ungrouped, ungrouped);
        for (size_t c = 0; c < m_categories.size(); ++c)
            refresh(m_categories[c].friends, grouped[c].friends);
        return false;
    }
    m_categories = std::move(grouped);
    m_ungrouped = std::move(ungrouped);
    m_index = std::move(index);
    Recount();
    TellObservers([](CRZFriendModelObserver& observer) { observer.OnFriendsReplaced(); });
    // Told even when it is the same figure: it is the count of another list.
    TellOnlineCount();
    return true;
}

CRZFriendModel::Held* CRZFriendModel::FindHeld(const RZPlacedFriendKey& key)
{
    const auto found = std::lower_bound(
        m_index.begin(), m_index.end(), key, [](const Held& held, const RZPlacedFriendKey& k) { return held.key < k; });
    return found != m_index.end() && found->key == key ? &*found : nullptr;
}

RZFriendPtr CRZFriendModel::Find(const CRZUserKey& key) const
{
    const Held* held = const_cast<CRZFriendModel*>(this)->FindHeld(PlacedKeyOf(key));
    return held ? held->record : nullptr;
}

void CRZFriendModel::ApplyFriendChange(const CRZFriendInfoRecord& event)
{
    Held* held = FindHeld(PlacedKeyOf(event.m_key));
    if (!held)
        return;
    CRZFriendInfoRecord record = event;
    Normalise(record);
    CRZFriendInfoRecord& stored = Mutable(held->record);
    if (stored == record)
        return;
    const CRZFriendInfoRecord before = std::move(stored);
    stored = std::move(record);
    const RZFriendChange change { before, stored, IsOnlineStatus(before.m_status), IsOnlineStatus(stored.m_status),
        before.m_inGame != stored.m_inGame || IsOnlineStatus(before.m_status) != IsOnlineStatus(stored.m_status)
            || std::u16string_view(before.m_gameText) != std::u16string_view(stored.m_gameText) };
    // The record stays alive for the observers even when one of them rebuilds its tree.
    const RZFriendPtr keep = held->record;
    uint32_t count = m_onlineCount;
    if (held->counted && change.wasOnline != change.isOnline)
        count = change.isOnline ? count + 1 : count - 1;
    TellObservers([&change](CRZFriendModelObserver& observer) { observer.OnFriendChanged(change); });
    SetOnlineCount(count);
}

void CRZFriendModel::SetGameKey(uint32_t gameCode, uint32_t characterKey)
{
    if (gameCode == m_gameCode && characterKey == m_characterKey)
        return;
    m_gameCode = gameCode;
    m_characterKey = characterKey;
    const uint32_t before = m_onlineCount;
    Recount();
    const uint32_t count = m_onlineCount;
    m_onlineCount = before;
    SetOnlineCount(count);
}

void CRZFriendModel::Recount()
{
    for (Held& held : m_index)
        held.counted = false;
    const auto count = [&](const RZFriendPtr& record) {
        if (Held* held = FindHeld(PlacedKeyOf(record->m_key)))
            held->counted = true;
    };
    for (const RZFriendPtr& record : m_ungrouped)
        if (record->m_key.m_ownerGameCode == m_gameCode && record->m_key.m_ownerCharacterKey == m_characterKey)
            count(record);
    for (const RZFriendCategory& category : m_categories)
        if (category.info.m_ownerGameCode == m_gameCode && category.info.m_ownerCharacterKey == m_characterKey)
            for (const RZFriendPtr& record : category.friends)
                count(record);
    m_onlineCount = static_cast<uint32_t>(std::count_if(m_index.begin(), m_index.end(),
        [](const Held& held) { return held.counted && IsOnlineStatus(held.record->m_status); }));
}

void CRZFriendModel::SetOnlineCount(uint32_t count)
{
    if (count == m_onlineCount)
        return;
    m_onlineCount = count;
    TellOnlineCount();
}

void CRZFriendModel::TellOnlineCount()
{
    const uint32_t count = m_onlineCount;
    TellObservers([count](CRZFriendModelObserver& observer) { observer.OnOnlineCountChanged(count); });
}
