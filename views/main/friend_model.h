#pragma once

// The friends of the main window: one owner of what the core last reported (the user's
// categories with their friends, and the friends outside every category). It applies
// the core's refreshes and each friend's changes, decides once whether a friend is
// online, in game and changed, and tells its observers: the friend list, the online
// count and the toasts. Each friend is held once, however many categories hold him; the
// friend tree's items share the records rather than copy them.
//
// It lives on the main frame's thread and is touched only there; observers are called
// there, synchronously, in the order they were added.

#include "stream/records/category_records.h"
#include "stream/records/user_records.h"

#include <compare>
#include <cstdint>
#include <memory>
#include <vector>

class CRZFriendModel;

// A friend's identity: his user key as one ordered value.
struct RZPlacedFriendKey {
    uint64_t serial { 0 };
    uint32_t words[4] {};
    auto operator<=>(const RZPlacedFriendKey&) const = default;
};
RZPlacedFriendKey PlacedKeyOf(const CRZUserKey& key);

// A friend as the model holds him. The model changes the record in place when the core
// reports a change, so every holder sees the new one.
using RZFriendPtr = std::shared_ptr<const CRZFriendInfoRecord>;

// One of the user's categories and the friends in it, in the core's order.
struct RZFriendCategory {
    CRZCategoryInfoRecord info;
    std::vector<RZFriendPtr> friends;
};

// What one friend's change changed. `after` is the record the model now holds.
struct RZFriendChange {
    const CRZFriendInfoRecord& before;
    const CRZFriendInfoRecord& after;
    bool wasOnline { false };
    bool isOnline { false };
    // His online state, in-game flag or game text changed: what the list shows of him.
    bool relevant { false };
};

// Observers stop observing when they are destroyed; a model that goes first lets them go.
class CRZFriendModelObserver {
public:
    virtual ~CRZFriendModelObserver();
    CRZFriendModelObserver(const CRZFriendModelObserver&) = delete;
    CRZFriendModelObserver& operator=(const CRZFriendModelObserver&) = delete;

    // A refresh found other friends or categories than those held: everything was replaced.
    virtual void OnFriendsReplaced() { }
    // One friend's record changed (a change that changes nothing is not told).
    virtual void OnFriendChanged(const RZFriendChange& /*change*/) { }
    // The core's list was read, whatever it held: that many records (a friend in several
    // places counts once for each).
    virtual void OnFriendListRead(size_t /*records*/) { }
    // The number of online friends of the model's game key changed.
    virtual void OnOnlineCountChanged(uint32_t /*count*/) { }

    // The model observed, null once it is gone.
    CRZFriendModel* GetFriendModel() const { return m_model; }

protected:
    CRZFriendModelObserver() = default;

private:
    friend class CRZFriendModel;
    CRZFriendModel* m_model { nullptr };
};

class CRZFriendModel {
public:
    CRZFriendModel() = default;
    ~CRZFriendModel();
    CRZFriendModel(const CRZFriendModel&) = delete;
    CRZFriendModel& operator=(const CRZFriendModel&) = delete;

    // In game: online with the in-game flag set.
    static bool IsInGame(const CRZFriendInfoRecord& record);

    void AddObserver(CRZFriendModelObserver* observer);
    void RemoveObserver(CRZFriendModelObserver* observer);

    // The core said the friend list changed (or a new login began): the next Load reads it.
    void MarkStale() { m_stale = true; }
    bool IsStale() const { return m_stale; }
    // Reads the core's friend list when stale; true when what is held changed (observers
    // were told OnFriendsReplaced). A list that shows the same keeps the records held,
    // updated in place. A failed read holds nothing.
    bool LoadIfStale();
    // Takes the lists as the core gave them (the same rules as a read).
    bool Replace(std::vector<CRZCategoryFriendsRecord> categories, std::vector<CRZFriendInfoRecord> friends);
    // A friend's new record from the core. A friend not held, or a record that changes
    // nothing, is ignored (the core repeats every online friend after the login).
    void ApplyFriendChange(const CRZFriendInfoRecord& record);

    // The game key (game code, character key) whose friends the online count counts:
    // the friends outside every category with that key, and those of its categories.
    void SetGameKey(uint32_t gameCode, uint32_t characterKey);
    uint32_t GetGameCode() const { return m_gameCode; }
    uint32_t GetCharacterKey() const { return m_characterKey; }
    uint32_t GetOnlineCount() const { return m_onlineCount; }

    const std::vector<RZFriendCategory>& GetCategories() const { return m_categories; }
    const std::vector<RZFriendPtr>& GetUngrouped() const { return m_ungrouped; }
    // The distinct friends held.
    size_t GetFriendCount() const { return m_index.size(); }
    // The friend held under that key; null when none.
    RZFriendPtr Find(const CRZUserKey& key) const;

private:
    struct Held {
        RZPlacedFriendKey key;
        RZFriendPtr record;
        // One of the friends of the game key.
        bool counted { false };
    };
    Held* FindHeld(const RZPlacedFriendKey& key);
    // A read that shows what is held (place by place) leaves the records held, each of
    // them taking the values read that the list does not show; false for any other.
    bool KeepIfShownAlike(std::vector<CRZCategoryFriendsRecord>& categories, std::vector<CRZFriendInfoRecord>& friends);
    void Recount();
    void SetOnlineCount(uint32_t count);
    void TellOnlineCount();
    // Runs `tell` for each observer. Observers may come and go during the round; one that
    // went (an earlier observer's call destroyed it) is not told.
    template <class Tell> void TellObservers(Tell tell);

    std::vector<CRZFriendModelObserver*> m_observers;
    std::vector<RZFriendCategory> m_categories;
    std::vector<RZFriendPtr> m_ungrouped;
    // Each distinct friend once, sorted by key.
    std::vector<Held> m_index;
    bool m_stale { true };
    uint32_t m_gameCode { 0 };
    uint32_t m_characterKey { 0 };
    uint32_t m_onlineCount { 0 };
};
